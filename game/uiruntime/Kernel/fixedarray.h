// uiruntime/Kernel/fixedarray.h
#pragma once
#include <cstdint>
#include <type_traits>

#include "uiruntime/Kernel/akassert.h"

namespace Praxa {

// A fixed number of records in place; a full array refuses further records.
template <class T, int32_t Capacity>
class CFixedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // False (reported) when full; nothing is stored then.
    [[nodiscard]] bool Push(const T& record) {
        if (!AK_CHECK(m_Count < Capacity, "trying to push too many objects onto CFixedArray")) return false;
        m_Records[m_Count++] = record;
        return true;
    }
    // Removes the record at index; later records move down one place.
    void Remove(int32_t index) {
        if (!AK_CHECK(index >= 0 && index < m_Count, "")) return;
        for (int32_t i = index; i + 1 < m_Count; ++i) m_Records[i] = m_Records[i + 1];
        --m_Count;
    }
    // Removes the record at index in constant time; the last record takes its place.
    void RemoveUnordered(int32_t index) {
        if (!AK_CHECK(index >= 0 && index < m_Count, "")) return;
        m_Records[index] = m_Records[--m_Count];
    }
    // Null for an index outside the records in use.
    const T* At(int32_t index) const {
        if (!AK_CHECK(index >= 0 && index < m_Count, "")) return nullptr;
        return &m_Records[index];
    }
    int32_t GetCount() const { return m_Count; }
    static constexpr int32_t GetCapacity() { return Capacity; }
    void Clear() { m_Count = 0; }

private:
    T m_Records[Capacity] = {};
    int32_t m_Count = 0;
};

}  // namespace Praxa
