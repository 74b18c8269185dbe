// uiruntime/Kernel/elementremap.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/element.h"

namespace Praxa {

// Maps the sources of a clone operation to their copies by address, in O(log n) per lookup,
// so re-linking a large subtree does not compare every pair.
class CElementRemap {
public:
    // False when memory is out.
    [[nodiscard]] bool Build(const CArray<SElement*>& sources, const CArray<SElement*>& clones);
    // The copy of a source, or the element itself when it is no source.
    SElement* Map(SElement* element) const;
    // The source's position, or -1.
    int64_t IndexOf(const SElement* element) const;

private:
    struct SPair {
        SElement* m_Source;
        SElement* m_Clone;
        uint64_t m_Index;
    };
    CArray<SPair> m_Pairs{"CloneRemap"};
};

}  // namespace Praxa
