#include "uiruntime/Kernel/logicmanager.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "uiruntime/Kernel/elementremap.h"
#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

namespace {
constexpr uint32_t kNameMask = 0x7FFFFFFFu;
}

CLogicManager::~CLogicManager() {
    AK_FREE(m_TargetKeys, m_BlockSize);
    for (SLogicCloneBlock* block = m_CloneHead; block;) {
        SLogicCloneBlock* next = block->m_Next;
        AK_FREE(block, block->m_Size);
        block = next;
    }
}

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

void CLogicManager::ExecuteActions(const SAction* actions, uint32_t count) {
    CElementManager& elements = m_Presentation.GetElementManager();
    for (uint32_t i = 0; i < count; ++i) {
        const SAction& action = actions[i];
        if (!(action.m_State & SAction::STATE_ACTIVE) || !elements.GetGlobalActive(action.m_Owner)) continue;
        m_Presentation.FireCommand(action.m_Command, action.m_Target, &action.m_Argument1, &action.m_Argument2);
    }
}

void CLogicManager::ProcessEvent(uint32_t eventHash, const SElement* element) {
    if (element) {
        const STargetKey* target = FindTargetKey(element);
        if (target) {
            if (const SEventKey* key = FindEventKey(*target, eventHash)) ExecuteActions(*key);
        }
        auto less = [](const SLogicCloneBlock* block, const SElement* e) { return std::less<const SElement*>()(block->m_Target, e); };
        // Blocks of one target sit together in creation order in the index.
        for (auto* it = std::lower_bound(m_CloneIndex.begin(), m_CloneIndex.end(), element, less);
             it != m_CloneIndex.end() && (*it)->m_Target == element; ++it)
            if ((uint32_t((*it)->m_EventHash) & kNameMask) == (eventHash & kNameMask))
                ExecuteActions((*it)->Actions(), (*it)->m_ActionCount);
        return;
    }
    for (uint32_t i = 0; i < m_EventKeyCount; ++i)
        if ((uint32_t(m_EventKeys[i].m_EventHash) & kNameMask) == (eventHash & kNameMask)) ExecuteActions(m_EventKeys[i]);
    for (SLogicCloneBlock* block = m_CloneHead; block; block = block->m_Next)
        if ((uint32_t(block->m_EventHash) & kNameMask) == (eventHash & kNameMask))
            ExecuteActions(block->Actions(), block->m_ActionCount);
}

namespace {
void SetActionActive(SAction& action, bool active) {
    action.m_State = active ? uint8_t(action.m_State | SAction::STATE_ACTIVE) : uint8_t(action.m_State & ~SAction::STATE_ACTIVE);
}
}  // namespace

void CLogicManager::SetActive(SElement* element, uint32_t actionIndex, bool active) {
    if (element && (element->m_Flags & ELEMENTFLAG_CLONE)) {
        for (SLogicCloneBlock* block = m_CloneHead; block; block = block->m_Next) {
            if (block->m_ActionCount == 0 || block->Actions()[0].m_Owner != element) continue;
            if (actionIndex >= block->m_FirstActionIndex && actionIndex < uint32_t(block->m_FirstActionIndex) + block->m_ActionCount)
                SetActionActive(block->Actions()[actionIndex - block->m_FirstActionIndex], active);
        }
        return;
    }
    if (!AK_CHECK(actionIndex < m_ActionCount, "inActionIndex < m_ActionCount")) return;
    SetActionActive(m_Actions[actionIndex], active);
}

CLogicManager::SLogicCloneBlock* CLogicManager::MakeBlock(const SAction* source, uint32_t count, SElement* target,
                                                          int32_t eventHash, uint16_t firstActionIndex) {
    const uint64_t size = sizeof(SLogicCloneBlock) + uint64_t(count) * sizeof(SAction);
    auto* block = static_cast<SLogicCloneBlock*>(AK_ALLOC(size_t(size), "UINT8[]"));
    if (!block) return nullptr;
    *block = SLogicCloneBlock{nullptr, size, target, eventHash, uint16_t(count), firstActionIndex};
    if (source) std::memcpy(static_cast<void*>(block->Actions()), source, size_t(count) * sizeof(SAction));
    return block;
}

bool CLogicManager::IndexBlock(SLogicCloneBlock* block) {
    if (!m_CloneIndex.Push(block)) return false;
    // Insertion keeps the order by target, and creation order among equal targets.
    auto* end = m_CloneIndex.end() - 1;
    auto* at = std::upper_bound(m_CloneIndex.begin(), end, block, [](const SLogicCloneBlock* a, const SLogicCloneBlock* b) {
        return std::less<const SElement*>()(a->m_Target, b->m_Target);
    });
    std::move_backward(at, end, end + 1);
    *at = block;
    return true;
}

bool CLogicManager::CloneLogic(const CArray<SElement*>& sources, const CArray<SElement*>& clones) {
    CElementRemap remap;
    if (!remap.Build(sources, clones)) return false;
    SLogicCloneBlock* head = nullptr;
    SLogicCloneBlock* tail = nullptr;
    auto append = [&](SLogicCloneBlock* block) {
        (tail ? tail->m_Next : head) = block;
        tail = block;
    };
    bool ok = true;
    for (size_t s = 0; ok && s < sources.GetCount(); ++s) {
        const SElement* source = sources[s];
        for (uint32_t t = 0; ok && t < m_TargetKeyCount; ++t) {
            const STargetKey& target = m_TargetKeys[t];
            for (uint32_t e = 0; ok && e < target.m_EventKeyCount; ++e) {
                const SEventKey& key = m_EventKeys[target.m_FirstEventKey + e];
                uint32_t owned = 0;
                for (uint32_t a = 0; a < key.m_ActionCount; ++a) owned += m_Actions[key.m_FirstAction + a].m_Owner == source;
                if (owned == 0) continue;
                SLogicCloneBlock* block = MakeBlock(nullptr, owned, target.m_Element, key.m_EventHash, key.m_FirstAction);
                if (!block) {
                    ok = false;
                    break;
                }
                uint32_t n = 0;
                for (uint32_t a = 0; a < key.m_ActionCount; ++a)
                    if (m_Actions[key.m_FirstAction + a].m_Owner == source) block->Actions()[n++] = m_Actions[key.m_FirstAction + a];
                append(block);
            }
        }
    }
    for (size_t s = 0; ok && s < sources.GetCount(); ++s) {
        if (!(sources[s]->m_Flags & ELEMENTFLAG_CLONE)) continue;
        for (SLogicCloneBlock* block = m_CloneHead; block; block = block->m_Next) {
            if (block->m_ActionCount == 0 || block->Actions()[0].m_Owner != sources[s]) continue;
            SLogicCloneBlock* copy =
                MakeBlock(block->Actions(), block->m_ActionCount, block->m_Target, block->m_EventHash, block->m_FirstActionIndex);
            if (!copy) ok = false;
            else append(copy);
            break;
        }
    }
    for (SLogicCloneBlock* block = head; ok && block; block = block->m_Next) {
        block->m_Target = remap.Map(block->m_Target);
        for (uint32_t a = 0; a < block->m_ActionCount; ++a) {
            block->Actions()[a].m_Target = remap.Map(block->Actions()[a].m_Target);
            block->Actions()[a].m_Owner = remap.Map(block->Actions()[a].m_Owner);
        }
    }
    if (ok && !m_CloneIndex.Reserve(m_CloneIndex.GetCount() + [&] {
            size_t n = 0;
            for (SLogicCloneBlock* b = head; b; b = b->m_Next) ++n;
            return n;
        }()))
        ok = false;
    if (!ok) {
        for (SLogicCloneBlock* block = head; block;) {
            SLogicCloneBlock* next = block->m_Next;
            AK_FREE(block, block->m_Size);
            block = next;
        }
        return false;
    }
    for (SLogicCloneBlock* block = head; block; block = block->m_Next) (void)IndexBlock(block);
    if (head) {
        (m_CloneTail ? m_CloneTail->m_Next : m_CloneHead) = head;
        m_CloneTail = tail;
    }
    return true;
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
