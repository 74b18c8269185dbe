// uiruntime/Framework/renderassociationlist.h
#pragma once
#include <cstdint>

#include "uiruntime/Framework/assetmanager.h"

namespace Praxa {

// The table through which the host hands its render objects to a scene: per association index
// one primary object and up to three extras.
class CRenderAssociationList {
public:
    explicit CRenderAssociationList(uint32_t count);
    ~CRenderAssociationList();
    CRenderAssociationList(const CRenderAssociationList&) = delete;
    CRenderAssociationList& operator=(const CRenderAssociationList&) = delete;

    // Fills the primary slot, else the first free extra; a fifth object is not stored.
    void Add(uint32_t index, void* object);
    void* Get(uint32_t index) const;
    bool HasExtra(uint32_t index) const;
    void* GetExtra(uint32_t index, uint32_t extra) const;
    // 0 when the block could not be had.
    uint32_t GetCount() const { return m_Count; }

private:
    uint32_t m_Count = 0;
    void** m_Objects = nullptr;  // count primaries, then count x AK_EXTRA_ASSOCIATIONS extras
};

}  // namespace Praxa
