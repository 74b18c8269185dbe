// uiruntime/Kernel/circulararray.h
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memorymanager.h"

namespace Praxa {

// A ring of entries of fixed capacity; a full ring refuses new entries at either end.
template <class T>
class CCircularArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CCircularArray() = default;
    CCircularArray(const CCircularArray&) = delete;
    CCircularArray& operator=(const CCircularArray&) = delete;
    ~CCircularArray() { Release(); }

    [[nodiscard]] bool Initialize(uint32_t capacity, const char* tag) {
        Release();
        if (capacity == 0) return false;
        m_Entries = static_cast<T*>(AK_ALLOC(size_t(capacity) * sizeof(T), tag));
        if (!m_Entries) return false;
        // Entries are zeroed as they are taken and only taken ones are read: a large ring that a
        // presentation rarely fills leaves most of its pages untouched.
        m_Capacity = capacity;
        return true;
    }
    void Release() {
        AK_FREE(m_Entries, size_t(m_Capacity) * sizeof(T));
        m_Entries = nullptr;
        m_Capacity = m_Head = m_Tail = m_Count = 0;
    }

    // The new last entry, zeroed; null (reported) when the ring is full.
    T* NewEntry() {
        if (!AK_CHECK(!IsFull(), "")) return nullptr;
        T* entry = &m_Entries[m_Tail];
        m_Tail = (m_Tail + 1) % m_Capacity;
        ++m_Count;
        std::memset(static_cast<void*>(entry), 0, sizeof(T));
        return entry;
    }
    // The new first entry, zeroed; a full ring refuses it like any other insert.
    T* NewFrontEntry() {
        if (!AK_CHECK(!IsFull(), "")) return nullptr;
        m_Head = (m_Head + m_Capacity - 1) % m_Capacity;
        ++m_Count;
        T* entry = &m_Entries[m_Head];
        std::memset(static_cast<void*>(entry), 0, sizeof(T));
        return entry;
    }
    T* Front() { return m_Count ? &m_Entries[m_Head] : nullptr; }
    // Drops the first entry; false when empty.
    bool PopFront() {
        if (!m_Count) return false;
        m_Head = (m_Head + 1) % m_Capacity;
        --m_Count;
        return true;
    }
    bool IsFull() const { return m_Count >= m_Capacity; }
    bool IsEmpty() const { return m_Count == 0; }
    uint32_t GetCount() const { return m_Count; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    T* m_Entries = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_Head = 0;
    uint32_t m_Tail = 0;
    uint32_t m_Count = 0;
};

}  // namespace Praxa
