// universe/tagvocabulary.h
#pragma once
#include <cstdint>

#include "zynlib/containers/hashednamemap.h"

namespace U {

// The tags the engine itself knows, registered once at start-up before any library is read,
// so that they get the same numbers in every run and the code may keep those numbers. Data
// files register further tags as they are read; scripts and saves only look tags up.
class TagVocabulary {
public:
    // Registers the vocabulary in its fixed order (names already known keep their numbers)
    // and fills the numbers and sets below. Called once on the loading thread.
    static void Register(ZynLib::HashedNameMap& tags);

    // The tag a camera anchor scene's connection carries; InvalidId before Register.
    static uint32_t CameraAnchorScene() { return s_cameraAnchorScene; }
    static const ZynLib::NameIdList& CrateSizes() { return s_crateSizes; }
    // Where walking characters may not go, or go only in their own way.
    static const ZynLib::NameIdList& WalkingRestrictions() { return s_walkingRestrictions; }
    static const ZynLib::NameIdList& DockSizes() { return s_dockSizes; }

private:
    static inline uint32_t s_cameraAnchorScene = ZynLib::HashedNameMap::InvalidId;
    static inline ZynLib::NameIdList s_crateSizes;
    static inline ZynLib::NameIdList s_walkingRestrictions;
    static inline ZynLib::NameIdList s_dockSizes;
};

}  // namespace U
