// uiruntime/Kernel/logicmanager.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/element.h"

namespace Praxa {

class CPresentation;

struct STargetKey {
    SElement* m_Element;
    uint16_t m_FirstEventKey;
    uint16_t m_EventKeyCount;
};

struct SEventKey {
    int32_t m_EventHash;
    uint16_t m_FirstAction;
    uint16_t m_ActionCount;
};

// One command to queue when its event arrives, gated by its owner's activity.
struct SAction {
    static constexpr uint8_t STATE_ACTIVE = 0x1;

    uint64_t m_Argument1;
    uint64_t m_Argument2;
    SElement* m_Target;
    uint32_t m_Command;
    uint8_t m_State;
    SElement* m_Owner;
};

// The rules "when event E reaches element T, queue these commands", in three flat arrays.
class CLogicManager {
public:
    explicit CLogicManager(CPresentation& presentation) : m_Presentation(presentation) {}
    CLogicManager(const CLogicManager&) = delete;
    CLogicManager& operator=(const CLogicManager&) = delete;
    virtual ~CLogicManager();

    // With an element: the actions of its first event key of that name. Without: a broadcast.
    void ProcessEvent(uint32_t eventHash, const SElement* element);
    void SetActive(SElement* element, uint32_t actionIndex, bool active);
    // Gives each clone copies of the actions its source owns. False when memory is out.
    [[nodiscard]] bool CloneLogic(const CArray<SElement*>& sources, const CArray<SElement*>& clones);
    uint64_t GetCloneBlockCount() const { return m_CloneIndex.GetCount(); }

    const STargetKey* GetTargetKey(uint32_t index) const;
    const SEventKey* GetEventKey(uint32_t index) const;
    const SAction* GetAction(uint32_t index) const;
    const STargetKey* FindTargetKey(const SElement* element) const;
    const SEventKey* FindEventKey(const STargetKey& target, uint32_t eventHash) const;
    uint32_t GetTargetKeyCount() const { return m_TargetKeyCount; }
    uint32_t GetEventKeyCount() const { return m_EventKeyCount; }
    uint32_t GetActionCount() const { return m_ActionCount; }

protected:
    // The copied actions of one event key for cloned owners.
    struct SLogicCloneBlock {
        SLogicCloneBlock* m_Next;
        uint64_t m_Size;
        SElement* m_Target;
        int32_t m_EventHash;
        uint16_t m_ActionCount;
        uint16_t m_FirstActionIndex;
        SAction* Actions() { return reinterpret_cast<SAction*>(this + 1); }
    };
    void ExecuteActions(const SAction* actions, uint32_t count);
    void ExecuteActions(const SEventKey& eventKey) { ExecuteActions(m_Actions + eventKey.m_FirstAction, eventKey.m_ActionCount); }
    SLogicCloneBlock* MakeBlock(const SAction* source, uint32_t count, SElement* target, int32_t eventHash,
                                uint16_t firstActionIndex);
    bool IndexBlock(SLogicCloneBlock* block);

    CPresentation& m_Presentation;
    SLogicCloneBlock* m_CloneHead = nullptr;
    SLogicCloneBlock* m_CloneTail = nullptr;
    // The clone blocks by target address, so matching an event stays a binary search however many clones exist.
    CArray<SLogicCloneBlock*> m_CloneIndex{"LogicCloneIndex"};
    STargetKey* m_TargetKeys = nullptr;
    SEventKey* m_EventKeys = nullptr;
    SAction* m_Actions = nullptr;
    uint64_t m_BlockSize = 0;
    uint32_t m_TargetKeyCount = 0;
    uint32_t m_EventKeyCount = 0;
    uint32_t m_ActionCount = 0;
};

class CLogicBuilder : public CLogicManager {
public:
    static constexpr uint32_t AKMAX_INT16 = 0x7FFF;
    static constexpr uint32_t INVALID_ACTION = 0xFFFFFFFFu;
    using CLogicManager::CLogicManager;

    // Once; each limit at most 32766.
    [[nodiscard]] bool Reserve(uint32_t targetKeyLimit, uint32_t eventKeyLimit, uint32_t actionLimit);
    [[nodiscard]] bool AddTriggerElement(SElement* element);
    [[nodiscard]] bool AddTriggerEvent(uint32_t eventHash);
    // The action's index, or INVALID_ACTION (reported) past the limit or without an event key.
    uint32_t AddAction(SElement* target, SElement* owner, uint32_t command, uint64_t argument1, uint64_t argument2,
                       bool active);
    uint64_t GetBlockSize() const { return m_BlockSize; }

private:
    uint32_t m_TargetKeyLimit = 0;
    uint32_t m_EventKeyLimit = 0;
    uint32_t m_ActionLimit = 0;
};

}  // namespace Praxa
