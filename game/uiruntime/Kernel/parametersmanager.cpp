#include "uiruntime/Kernel/parametersmanager.h"

#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memorymanager.h"

namespace Praxa {

uint64_t CParametersManager::GetParameterByIndex(uint32_t index, int32_t& key, uint64_t& value) const {
    if (!AK_CHECK(index < m_Count, "inIndex < m_Count")) {
        key = 0;
        value = 0;
        return 0;
    }
    key = m_Table[index].m_Key;
    value = m_Table[index].m_Value;
    return value;
}

CParametersBuilder::~CParametersBuilder() { AK_FREE(m_Table, GetTableSize()); }

bool CParametersBuilder::Reserve(uint32_t limit) {
    if (!AK_CHECK(!m_Table, "the parameter table is reserved once")) return false;
    if (limit == 0) return true;
    m_Table = static_cast<SParameter*>(AK_ALLOC(size_t(limit) * sizeof(SParameter), "Mgr:Parameters"));
    if (!m_Table) return false;
    m_Limit = limit;
    return true;
}

bool CParametersBuilder::AddParam(int32_t key, uint64_t value) {
    if (!AK_CHECK(m_Count < m_Limit, "m_Count <= m_Limit")) return false;
    m_Table[m_Count++] = SParameter{key, value};
    return true;
}

}  // namespace Praxa
