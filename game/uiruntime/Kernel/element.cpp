#include "uiruntime/Kernel/element.h"

#include "uiruntime/Kernel/akassert.h"

namespace Praxa {

namespace {
constexpr const char* kTypeNames[ELEMENTTYPECOUNT] = {"unknown",  "node",    "camera",    "light",   "text",
                                                      "material", "texture", "component", "behavior"};
}

const char* GetElementTypeName(uint32_t type) { return type < ELEMENTTYPECOUNT ? kTypeNames[type] : kTypeNames[0]; }

uint32_t HashAttributeName(const char* name) { return HashName(name) & ak_maxbits(AK_ATTRIBUTEKEYBITS, true); }

#define AK_ATTRIBUTE(id, text) const uint32_t AttributeHash::id = HashAttributeName(text);
#include "uiruntime/Kernel/attributenames.def"
#undef AK_ATTRIBUTE

SComponentPart* SElement::GetComponentPart() {
    return IsComponent() ? reinterpret_cast<SComponentPart*>(this + 1) : nullptr;
}
const SComponentPart* SElement::GetComponentPart() const { return const_cast<SElement*>(this)->GetComponentPart(); }

SAttribute* SElement::GetAttributes() {
    auto* bytes = reinterpret_cast<uint8_t*>(this + 1);
    return reinterpret_cast<SAttribute*>(IsComponent() ? bytes + sizeof(SComponentPart) : bytes);
}
const SAttribute* SElement::GetAttributes() const { return const_cast<SElement*>(this)->GetAttributes(); }

const SAttribute* SElement::FetchAttribute(uint32_t index) const {
    if (!AK_CHECK(index <= m_AttributeCount, "")) return nullptr;
    return GetAttributes() + index;
}
SAttribute* SElement::FetchNonConstAttribute(uint32_t index) {
    return const_cast<SAttribute*>(static_cast<const SElement*>(this)->FetchAttribute(index));
}

const SAttribute* SElement::FindAttribute(uint32_t keyHash) const {
    if (!AK_CHECK(keyHash < ak_maxbits(AK_ATTRIBUTEKEYBITS, true), "")) return nullptr;
    const SAttribute* attributes = GetAttributes();
    uint32_t lo = 0, hi = m_AttributeCount;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint32_t hash = uint32_t(attributes[mid].m_Key.m_Hash);
        if (hash == keyHash) return &attributes[mid];
        if (hash < keyHash)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}
SAttribute* SElement::FindNonConstAttribute(uint32_t keyHash) {
    return const_cast<SAttribute*>(static_cast<const SElement*>(this)->FindAttribute(keyHash));
}

uint64_t SElement::GetRecordSize() const {
    return (IsComponent() ? kComponentRecordSize : kElementRecordSize) + uint64_t(m_AttributeCount) * kAttributeRecordSize;
}

}  // namespace Praxa
