// universe/classdefaultsource.cpp
#include "universe/classdefaultsource.h"

#include <array>
#include <memory>
#include <utility>

#include "universe/componentclass.h"

namespace U {

ClassDefaultSource::ClassDefaultSource(uint32_t classID, std::string name) : classID_(classID), name_(std::move(name)) {
    CreateDefaults();
}

const ClassDefaultSource* ClassDefaultSource::Find(int32_t classID) {
    using Sources = std::array<std::unique_ptr<ClassDefaultSource>, kLastComponentClass + 1>;
    // Built whole on first use, one per class, so that no class id can find a gap.
    static const Sources sources = [] {
        Sources built;
        for (int32_t k = 0; k <= kLastComponentClass; ++k)
            built[size_t(k)] = std::make_unique<ClassDefaultSource>(uint32_t(k), GetComponentClassName(k));
        return built;
    }();
    if (uint32_t(classID) > uint32_t(kLastComponentClass))
        return nullptr;
    return sources[size_t(classID)].get();
}

}  // namespace U
