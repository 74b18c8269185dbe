// uiruntime/Kernel/callbackregistry.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/memorymanager.h"

namespace Praxa {

// Callback records grouped by a key, in registration order (duplicates kept). Records removed
// while callbacks are being fired are only marked: the firing skips them and they are freed
// once the outermost firing is over, so a callback may unregister itself or another one.
template <class TKey, class TCallback>
class CCallbackRegistry {
public:
    struct SRecord {
        TCallback m_Callback;  // null once removed
        void* m_UserData;
    };
    struct SEntry {
        TKey m_Key;
        uint32_t m_Live;
        CArray<SRecord> m_Records;
        explicit SEntry(const TKey& key, const char* listName) : m_Key(key), m_Live(0), m_Records(listName) {}
    };

    CCallbackRegistry(const char* listName, const char* recordListName)
        : m_Entries(listName), m_RecordListName(recordListName) {}
    CCallbackRegistry(const CCallbackRegistry&) = delete;
    CCallbackRegistry& operator=(const CCallbackRegistry&) = delete;
    ~CCallbackRegistry() { Clear(); }

    // False when memory is out.
    [[nodiscard]] bool Register(const TKey& key, TCallback callback, void* userData) {
        SEntry* entry = Find(key);
        if (!entry) {
            entry = AkNew<SEntry>("class SCallbackEntry", __FILE__, __LINE__, key, m_RecordListName);
            if (!entry) return false;
            if (!m_Entries.Push(entry)) {
                AkDelete(entry);
                return false;
            }
        }
        if (!entry->m_Records.Push(SRecord{callback, userData})) return false;
        ++entry->m_Live;
        return true;
    }

    // Removes the first record with both the callback and the user data; false when there is none.
    // lastRemoved tells that the key has no live record left.
    bool Unregister(const TKey& key, TCallback callback, void* userData, bool& lastRemoved) {
        lastRemoved = false;
        SEntry* entry = Find(key);
        if (!entry) return false;
        auto& records = entry->m_Records;
        for (size_t i = 0; i < records.GetCount(); ++i) {
            if (records[i].m_Callback != callback || records[i].m_UserData != userData) continue;
            if (m_Firing) {
                records[i].m_Callback = nullptr;
                m_PurgePending = true;
            } else {
                records.Remove(i);
            }
            lastRemoved = --entry->m_Live == 0;
            if (lastRemoved && !m_Firing) RemoveEntry(entry);
            return true;
        }
        return false;
    }

    bool HasKey(const TKey& key) const { return const_cast<CCallbackRegistry*>(this)->Find(key) != nullptr; }
    // Whether a key with live records satisfies the predicate.
    template <class TPredicate>
    bool AnyKey(TPredicate&& predicate) const {
        for (const SEntry* entry : m_Entries)
            if (entry->m_Live > 0 && predicate(entry->m_Key)) return true;
        return false;
    }

    // Calls invoke(callback, userData) for every live record of the key, in order. Records
    // registered during the firing wait for the next one.
    template <class TInvoke>
    bool Fire(const TKey& key, TInvoke&& invoke) {
        SEntry* entry = Find(key);
        if (!entry) return false;
        ++m_Firing;
        const size_t count = entry->m_Records.GetCount();
        for (size_t i = 0; i < count; ++i) {
            const SRecord record = entry->m_Records[i];
            if (record.m_Callback) invoke(record.m_Callback, record.m_UserData);
        }
        if (--m_Firing == 0 && m_PurgePending) Purge();
        return true;
    }

    void Clear() {
        for (SEntry* entry : m_Entries) AkDelete(entry);
        m_Entries.Clear(true);
    }

private:
    SEntry* Find(const TKey& key) {
        for (SEntry* entry : m_Entries)
            if (entry->m_Key == key && (entry->m_Live > 0 || m_Firing)) return entry;
        return nullptr;
    }
    void RemoveEntry(SEntry* entry) {
        for (size_t i = 0; i < m_Entries.GetCount(); ++i)
            if (m_Entries[i] == entry) {
                m_Entries.Remove(i);
                break;
            }
        AkDelete(entry);
    }
    void Purge() {
        m_PurgePending = false;
        for (size_t e = m_Entries.GetCount(); e-- > 0;) {
            SEntry* entry = m_Entries[e];
            for (size_t i = entry->m_Records.GetCount(); i-- > 0;)
                if (!entry->m_Records[i].m_Callback) entry->m_Records.Remove(i);
            if (entry->m_Live == 0) RemoveEntry(entry);
        }
    }

    CArray<SEntry*> m_Entries;
    const char* m_RecordListName;
    uint32_t m_Firing = 0;
    bool m_PurgePending = false;
};

}  // namespace Praxa
