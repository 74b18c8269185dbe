#include "uiruntime/Kernel/stringmanager.h"

#include <cstring>
#include <new>
#include <utility>

namespace Praxa {

CStringManager::CStringManager(CStringManager&& other) noexcept
    : m_Table(std::exchange(other.m_Table, nullptr)),
      m_Capacity(std::exchange(other.m_Capacity, 0)),
      m_Added(std::exchange(other.m_Added, 0)) {
    for (CString* clone : other.m_Clones) (void)m_Clones.Push(clone);
    other.m_Clones.Clear(true);
}

CStringManager::~CStringManager() {
    for (uint32_t i = 0; i < m_Capacity; ++i) m_Table[i].~CString();
    AK_FREE(m_Table, size_t(m_Capacity) * sizeof(CString));
    for (CString* clone : m_Clones) AkDelete(clone);
}

bool CStringManager::Reserve(uint32_t count) {
    if (!AK_CHECK(!m_Table, "the string table is reserved once")) return false;
    if (count == 0) return true;
    m_Table = static_cast<CString*>(AK_ALLOC(size_t(count) * sizeof(CString), "Mgr:Strings"));
    if (!m_Table) return false;
    for (uint32_t i = 0; i < count; ++i) ::new (&m_Table[i]) CString();
    m_Capacity = count;
    return true;
}

CString* CStringManager::AddString() {
    if (!AK_CHECK(m_Added < m_Capacity, "more strings added than reserved")) return nullptr;
    return &m_Table[m_Added++];
}

CString* CStringManager::GetString(uint32_t index) {
    if (!AK_CHECK(index < m_Capacity, "")) return nullptr;
    return &m_Table[index];
}

uint32_t CStringManager::GetIndex(const CString* string) const {
    if (!AK_CHECK(m_Table && string >= m_Table && string < m_Table + m_Capacity, "")) return INVALID_INDEX;
    return uint32_t(string - m_Table);
}

CString* CStringManager::CloneString(const CString& string) {
    const char* text = string.GetCString();
    CString* clone = AkNew<CString>("INT8[]", __FILE__, __LINE__, text, int32_t(std::strlen(text)));
    if (!clone) return nullptr;
    if (!m_Clones.Push(clone)) {
        AkDelete(clone);
        return nullptr;
    }
    return clone;
}

}  // namespace Praxa
