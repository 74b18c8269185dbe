#include "uiruntime/Kernel/contractmanager.h"

#include <cstring>

#include "uiruntime/Kernel/memorymanager.h"

namespace Praxa {

SElement* CContractManager::GetContractByIndex(uint32_t index, CArray<const CString*>* eventNames) const {
    if (!AK_CHECK(index < m_ContractCount, "inContractIndex < m_ContractCount")) return nullptr;
    const uint8_t* record = m_Block;
    const uint8_t* end = m_Block + m_BlockSize;
    for (uint32_t i = 0;; ++i) {
        SContract contract;
        if (uint64_t(end - record) < sizeof contract) return nullptr;
        std::memcpy(&contract, record, sizeof contract);
        const uint64_t names = uint64_t(uint32_t(contract.m_EventNameCount));
        if (uint64_t(end - record - sizeof contract) / sizeof(const CString*) < names) return nullptr;
        if (i == index) {
            for (uint64_t n = 0; eventNames && n < names; ++n) {
                const CString* name;
                std::memcpy(&name, record + sizeof contract + n * sizeof name, sizeof name);
                (void)eventNames->Push(name);
            }
            return contract.m_Element;
        }
        record += sizeof contract + names * sizeof(const CString*);
    }
}

CContractBuilder::~CContractBuilder() { AK_FREE(m_Block, m_BlockSize); }

bool CContractBuilder::Reserve(uint32_t contractLimit, uint32_t eventNameLimit) {
    if (!AK_CHECK(!m_Block, "the contract block is reserved once")) return false;
    const uint64_t size = uint64_t(contractLimit) * sizeof(SContract) + uint64_t(eventNameLimit) * sizeof(const CString*);
    if (size == 0) return true;
    if (size > SIZE_MAX) return false;
    m_Block = static_cast<uint8_t*>(AK_ALLOC(size_t(size), "Mgr:Contracts"));
    if (!m_Block) return false;
    std::memset(m_Block, 0, size_t(size));
    m_BlockSize = size;
    m_Cursor = m_Block;
    m_ContractLimit = contractLimit;
    m_EventNameLimit = eventNameLimit;
    return true;
}

bool CContractBuilder::AddContract(SElement* element, uint32_t eventNameCount) {
    if (!AK_CHECK(m_ContractCount < m_ContractLimit, "m_ContractCount <= m_ContractLimit")) return false;
    // A record's size follows from its name count: a short record would shift every later one.
    if (!AK_CHECK(m_NamesOwed == 0, "the previous contract still owes event names")) return false;
    if (!AK_CHECK(eventNameCount <= m_EventNameLimit - m_EventNameCount, "m_EventNameCount <= m_EventNameLimit"))
        return false;
    if (!HasRoom(sizeof(SContract))) return false;
    const SContract contract{element, int32_t(eventNameCount), 0};
    std::memcpy(m_Cursor, &contract, sizeof contract);
    m_Cursor += sizeof contract;
    m_NamesOwed = eventNameCount;
    ++m_ContractCount;
    return true;
}

bool CContractBuilder::AddEventName(const CString* name) {
    if (!AK_CHECK(m_NamesOwed > 0 && m_EventNameCount < m_EventNameLimit, "m_EventNameCount <= m_EventNameLimit"))
        return false;
    if (!HasRoom(sizeof name)) return false;
    std::memcpy(m_Cursor, &name, sizeof name);
    m_Cursor += sizeof name;
    --m_NamesOwed;
    ++m_EventNameCount;
    return true;
}

}  // namespace Praxa
