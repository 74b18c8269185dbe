// uiruntime/Framework/renderassociationlist.cpp
#include "uiruntime/Framework/renderassociationlist.h"

#include <cstring>

namespace Praxa {

namespace {
constexpr uint64_t kSlotsPerIndex = 1 + AK_EXTRA_ASSOCIATIONS;
}

CRenderAssociationList::CRenderAssociationList(uint32_t count) {
    const uint64_t bytes = uint64_t(count) * kSlotsPerIndex * sizeof(void*);
    if (bytes == 0) return;
    m_Objects = static_cast<void**>(AK_ALLOC(bytes, "uintptr_t[]"));
    if (!m_Objects) return;
    std::memset(m_Objects, 0, bytes);
    m_Count = count;
}

CRenderAssociationList::~CRenderAssociationList() { AK_FREE(m_Objects, uint64_t(m_Count) * kSlotsPerIndex * sizeof(void*)); }

void CRenderAssociationList::Add(uint32_t index, void* object) {
    if (!AK_CHECK(index < m_Count, "inIndex < m_Count")) return;
    if (!m_Objects[index]) {
        m_Objects[index] = object;
        return;
    }
    void** extras = m_Objects + m_Count + uint64_t(index) * AK_EXTRA_ASSOCIATIONS;
    for (uint32_t j = 0; j < AK_EXTRA_ASSOCIATIONS; ++j) {
        if (!extras[j]) {
            extras[j] = object;
            return;
        }
    }
}

void* CRenderAssociationList::Get(uint32_t index) const {
    if (!AK_CHECK(index < m_Count, "inIndex < m_Count")) return nullptr;
    return m_Objects[index];
}

bool CRenderAssociationList::HasExtra(uint32_t index) const { return GetExtra(index, 0) != nullptr; }

void* CRenderAssociationList::GetExtra(uint32_t index, uint32_t extra) const {
    if (!AK_CHECK(index < m_Count, "inIndex < m_Count")) return nullptr;
    if (!AK_CHECK(extra < AK_EXTRA_ASSOCIATIONS, "inExtraIndex < AK_EXTRA_ASSOCIATIONS")) return nullptr;
    return m_Objects[m_Count + uint64_t(index) * AK_EXTRA_ASSOCIATIONS + extra];
}

}  // namespace Praxa
