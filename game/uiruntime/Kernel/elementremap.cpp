#include "uiruntime/Kernel/elementremap.h"

#include <algorithm>
#include <functional>

namespace Praxa {

bool CElementRemap::Build(const CArray<SElement*>& sources, const CArray<SElement*>& clones) {
    m_Pairs.Clear();
    if (!AK_CHECK(sources.GetCount() == clones.GetCount(), "sources and clones pair up")) return false;
    if (!m_Pairs.Reserve(sources.GetCount())) return false;
    for (size_t i = 0; i < sources.GetCount(); ++i) (void)m_Pairs.Push(SPair{sources[i], clones[i], i});
    // Stable: a source listed twice maps to its first copy.
    std::stable_sort(m_Pairs.begin(), m_Pairs.end(), [](const SPair& a, const SPair& b) {
        return std::less<SElement*>()(a.m_Source, b.m_Source);
    });
    return true;
}

int64_t CElementRemap::IndexOf(const SElement* element) const {
    const auto* it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), element, [](const SPair& pair, const SElement* e) {
        return std::less<const SElement*>()(pair.m_Source, e);
    });
    return (it != m_Pairs.end() && it->m_Source == element) ? int64_t(it->m_Index) : -1;
}

SElement* CElementRemap::Map(SElement* element) const {
    const auto* it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), element, [](const SPair& pair, const SElement* e) {
        return std::less<const SElement*>()(pair.m_Source, e);
    });
    return (it != m_Pairs.end() && it->m_Source == element) ? it->m_Clone : element;
}

}  // namespace Praxa
