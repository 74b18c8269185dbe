#include "uiruntime/Kernel/logicmanager.h"

#include <cstring>

#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

namespace {
constexpr uint32_t kNameMask = 0x7FFFFFFFu;
}

CLogicManager::~CLogicManager() { AK_FREE(m_TargetKeys, m_BlockSize); }

const STargetKey* CLogicManager::GetTargetKey(uint32_t index) const {
    if (!AK_CHECK(index < m_TargetKeyCount, "inIndex < m_TargetKeyCount")) return nullptr;
    return &m_TargetKeys[index];
}
const SEventKey* CLogicManager::GetEventKey(uint32_t index) const {
    if (!AK_CHECK(index < m_EventKeyCount, "inIndex < m_EventKeyCount")) return nullptr;
    return &m_EventKeys[index];
}
const SAction* CLogicManager::GetAction(uint32_t index) const {
    if (!AK_CHECK(index < m_ActionCount, "inIndex < m_ActionCount")) return nullptr;
    return &m_Actions[index];
}

const STargetKey* CLogicManager::FindTargetKey(const SElement* element) const {
    for (uint32_t i = 0; i < m_TargetKeyCount; ++i)
        if (m_TargetKeys[i].m_Element == element) return &m_TargetKeys[i];
    return nullptr;
}

const SEventKey* CLogicManager::FindEventKey(const STargetKey& target, uint32_t eventHash) const {
    for (uint32_t i = 0; i < target.m_EventKeyCount; ++i) {
        const SEventKey& key = m_EventKeys[target.m_FirstEventKey + i];
        if ((uint32_t(key.m_EventHash) & kNameMask) == (eventHash & kNameMask)) return &key;
    }
    return nullptr;
}

void CLogicManager::ExecuteActions(const SEventKey& eventKey) {
    CElementManager& elements = m_Presentation.GetElementManager();
    for (uint32_t i = 0; i < eventKey.m_ActionCount; ++i) {
        const SAction& action = m_Actions[eventKey.m_FirstAction + i];
        if (!(action.m_State & SAction::STATE_ACTIVE) || !elements.GetGlobalActive(action.m_Owner)) continue;
        m_Presentation.FireCommand(action.m_Command, action.m_Target, &action.m_Argument1, &action.m_Argument2);
    }
}

void CLogicManager::ProcessEvent(uint32_t eventHash, const SElement* element) {
    if (element) {
        const STargetKey* target = FindTargetKey(element);
        if (!target) return;
        if (const SEventKey* key = FindEventKey(*target, eventHash)) ExecuteActions(*key);
        return;
    }
    for (uint32_t i = 0; i < m_EventKeyCount; ++i)
        if ((uint32_t(m_EventKeys[i].m_EventHash) & kNameMask) == (eventHash & kNameMask)) ExecuteActions(m_EventKeys[i]);
}

void CLogicManager::SetActive(SElement* element, uint32_t actionIndex, bool active) {
    // Clones' own logic is not copied in this runtime: their slide changes leave the rules alone.
    if (element && (element->m_Flags & ELEMENTFLAG_CLONE)) return;
    if (!AK_CHECK(actionIndex < m_ActionCount, "inActionIndex < m_ActionCount")) return;
    SAction& action = m_Actions[actionIndex];
    action.m_State = active ? uint8_t(action.m_State | SAction::STATE_ACTIVE) : uint8_t(action.m_State & ~SAction::STATE_ACTIVE);
}

bool CLogicBuilder::Reserve(uint32_t targetKeyLimit, uint32_t eventKeyLimit, uint32_t actionLimit) {
    if (!AK_CHECK(targetKeyLimit < AKMAX_INT16 && eventKeyLimit < AKMAX_INT16 && actionLimit < AKMAX_INT16,
                  "inTargetKeyLimit < AKMAX_INT16 && inEventKeyLimit < AKMAX_INT16 && inActionLimit < AKMAX_INT16"))
        return false;
    if (!AK_CHECK(!m_TargetKeys, "!m_TargetKeys")) return false;
    const uint64_t targets = uint64_t(targetKeyLimit) * sizeof(STargetKey);
    const uint64_t events = uint64_t(eventKeyLimit) * sizeof(SEventKey);
    // The actions hold 64-bit values: keep them on an 8-byte boundary.
    const uint64_t actionsOffset = (targets + events + 7) & ~uint64_t(7);
    const uint64_t size = actionsOffset + uint64_t(actionLimit) * sizeof(SAction);
    if (size == 0) return true;
    auto* block = static_cast<uint8_t*>(AK_ALLOC(size_t(size), "Mgr:Logic"));
    if (!block) return false;
    std::memset(block, 0, size_t(size));
    m_TargetKeys = reinterpret_cast<STargetKey*>(block);
    m_EventKeys = reinterpret_cast<SEventKey*>(block + targets);
    m_Actions = reinterpret_cast<SAction*>(block + actionsOffset);
    m_BlockSize = size;
    m_TargetKeyLimit = targetKeyLimit;
    m_EventKeyLimit = eventKeyLimit;
    m_ActionLimit = actionLimit;
    return true;
}

bool CLogicBuilder::AddTriggerElement(SElement* element) {
    if (!AK_CHECK(m_TargetKeyCount < m_TargetKeyLimit, "m_TargetKeyCount < m_TargetKeyLimit")) return false;
    m_TargetKeys[m_TargetKeyCount++] = STargetKey{element, uint16_t(m_EventKeyCount), 0};
    return true;
}

bool CLogicBuilder::AddTriggerEvent(uint32_t eventHash) {
    if (!AK_CHECK(m_EventKeyCount < m_EventKeyLimit, "m_EventKeyCount < m_EventKeyLimit")) return false;
    if (!AK_CHECK(m_TargetKeyCount > 0, "m_TargetKeyCount > 0")) return false;
    m_EventKeys[m_EventKeyCount++] = SEventKey{int32_t(eventHash & kNameMask), uint16_t(m_ActionCount), 0};
    ++m_TargetKeys[m_TargetKeyCount - 1].m_EventKeyCount;
    return true;
}

uint32_t CLogicBuilder::AddAction(SElement* target, SElement* owner, uint32_t command, uint64_t argument1,
                                  uint64_t argument2, bool active) {
    if (!AK_CHECK(m_ActionCount < m_ActionLimit, "m_ActionCount < m_ActionLimit")) return INVALID_ACTION;
    if (!AK_CHECK(m_EventKeyCount > 0, "m_EventKeyCount > 0")) return INVALID_ACTION;
    if (!AK_CHECK(target && owner, "an action needs its target and owner")) return INVALID_ACTION;
    m_Actions[m_ActionCount] = SAction{argument1, argument2, target, command & kNameMask,
                                       uint8_t(active ? SAction::STATE_ACTIVE : 0), owner};
    ++m_EventKeys[m_EventKeyCount - 1].m_ActionCount;
    return m_ActionCount++;
}

}  // namespace Praxa
