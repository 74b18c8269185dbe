// uiruntime/Kernel/contractmanager.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/akstring.h"
#include "uiruntime/Kernel/element.h"

namespace Praxa {

// The elements of a presentation that take events from outside, each with the event names it declares.
class CContractManager {
public:
    CContractManager() = default;
    CContractManager(const CContractManager&) = delete;
    CContractManager& operator=(const CContractManager&) = delete;
    virtual ~CContractManager() = default;

    uint32_t GetContractCount() const { return m_ContractCount; }
    uint32_t GetEventNameCount() const { return m_EventNameCount; }
    // The contract's element, its names appended to eventNames when given; null (reported) past the count.
    SElement* GetContractByIndex(uint32_t index, CArray<const CString*>* eventNames) const;

protected:
    struct SContract {
        SElement* m_Element;
        int32_t m_EventNameCount;
        int32_t m_Unused;
    };
    uint8_t* m_Block = nullptr;
    uint64_t m_BlockSize = 0;
    uint32_t m_ContractCount = 0;
    uint32_t m_EventNameCount = 0;
};

class CContractBuilder : public CContractManager {
public:
    ~CContractBuilder() override;
    [[nodiscard]] bool Reserve(uint32_t contractLimit, uint32_t eventNameLimit);
    // A contract whose eventNameCount names follow; refused (reported) past the limits or while the
    // previous contract still owes names.
    [[nodiscard]] bool AddContract(SElement* element, uint32_t eventNameCount);
    [[nodiscard]] bool AddEventName(const CString* name);

private:
    bool HasRoom(uint64_t bytes) const { return m_Block && uint64_t(m_Block + m_BlockSize - m_Cursor) >= bytes; }

    uint8_t* m_Cursor = nullptr;
    uint32_t m_ContractLimit = 0;
    uint32_t m_EventNameLimit = 0;
    uint32_t m_NamesOwed = 0;
};

}  // namespace Praxa
