// uiruntime/Kernel/akarray.h
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memorymanager.h"

namespace Praxa {

// The runtime's growable array of plain records; its name tags its allocations, growth 1.2.
template <class T>
class CArray {
    static_assert(std::is_trivially_copyable_v<T>, "CArray moves its records with memcpy");

public:
    explicit CArray(const char* name = "CArray<T>") { std::snprintf(m_Name, sizeof m_Name, "%s", name); }
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    ~CArray() { Clear(true); }

    // False when the larger block cannot be had; the array is unchanged then.
    [[nodiscard]] bool Push(const T& record) {
        if (m_Count == m_Capacity && !Grow(size_t(float(m_Count) * m_Growth) + 1)) return false;
        m_Data[m_Count++] = record;
        return true;
    }
    [[nodiscard]] bool Reserve(size_t capacity) { return capacity <= m_Capacity || Grow(capacity); }
    // Removes the record at index keeping the order of the rest.
    void Remove(size_t index) {
        if (!AK_CHECK(index < m_Count, "")) return;
        std::memmove(m_Data + index, m_Data + index + 1, (m_Count - index - 1) * sizeof(T));
        --m_Count;
        std::memset(static_cast<void*>(m_Data + m_Count), 0, sizeof(T));
    }
    // Count 0 and zeroed records, or the block freed when release is set.
    void Clear(bool release = false) {
        if (release) {
            AK_FREE(m_Data, m_Capacity * sizeof(T));
            m_Data = nullptr;
            m_Capacity = 0;
        } else if (m_Data) {
            std::memset(static_cast<void*>(m_Data), 0, m_Capacity * sizeof(T));
        }
        m_Count = 0;
    }

    // Checked against the count: an index past it is reported and yields a zeroed scratch record.
    T& operator[](size_t index) {
        if (!AK_CHECK(index < m_Count, "")) return Scratch();
        return m_Data[index];
    }
    const T& operator[](size_t index) const { return const_cast<CArray&>(*this)[index]; }

    size_t GetCount() const { return m_Count; }
    size_t GetCapacity() const { return m_Capacity; }
    const char* GetName() const { return m_Name; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Count; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Count; }

private:
    static T& Scratch() {
        static T scratch;
        scratch = T{};
        return scratch;
    }
    bool Grow(size_t capacity) {
        if (capacity > SIZE_MAX / sizeof(T)) return false;
        auto* data = static_cast<T*>(AK_ALLOC(capacity * sizeof(T), m_Name));
        if (!data) return false;
        std::memset(static_cast<void*>(data), 0, capacity * sizeof(T));
        if (m_Data) std::memcpy(static_cast<void*>(data), m_Data, m_Count * sizeof(T));
        AK_FREE(m_Data, m_Capacity * sizeof(T));
        m_Data = data;
        m_Capacity = capacity;
        return true;
    }

    char m_Name[32];
    T* m_Data = nullptr;
    size_t m_Capacity = 0;
    size_t m_Count = 0;
    float m_Growth = 1.2f;
};

}  // namespace Praxa
