// uiruntime/Kernel/element.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akstring.h"
#include "uiruntime/Kernel/timepolicy.h"

namespace Praxa {

enum EElementFlag : uint16_t {
    ELEMENTFLAG_COMPONENT = 0x0001,
    ELEMENTFLAG_TIMEWINDOW = 0x0002,
    ELEMENTFLAG_CLONE = 0x0004,
    ELEMENTFLAG_ATTRIBUTELOCK = 0x0008,
    ELEMENTFLAG_SCRIPTLOADED = 0x0010,
    ELEMENTFLAG_SCRIPTINITIALIZE = 0x0020,
    ELEMENTFLAG_CHANGECALLBACKS = 0x0040,
    ELEMENTFLAG_EVENTCALLBACKS = 0x0080,
    ELEMENTFLAG_IGNORERENDERSORTING = 0x0100,
    ELEMENTFLAG_HASSTARTTIME = 0x0200,
    ELEMENTFLAG_LATEEND = 0x0400,
    ELEMENTFLAG_ENDED = 0x0800,
    ELEMENTFLAG_GLOBALACTIVE = 0x1000,
    ELEMENTFLAG_ACTIVE = 0x2000,
    ELEMENTFLAG_PLAYTHROUGH = 0x4000,
    ELEMENTFLAG_DIRTY = 0x8000,
};

enum EElementType : uint8_t {
    ELEMENTTYPE_UNKNOWN = 0,
    ELEMENTTYPE_NODE,
    ELEMENTTYPE_CAMERA,
    ELEMENTTYPE_LIGHT,
    ELEMENTTYPE_TEXT,
    ELEMENTTYPE_MATERIAL,
    ELEMENTTYPE_TEXTURE,
    ELEMENTTYPE_COMPONENT,
    ELEMENTTYPE_BEHAVIOR,
    ELEMENTTYPECOUNT
};
// The names Lua reports for the types; "unknown" for a code out of range.
const char* GetElementTypeName(uint32_t type);

enum EAttributeType : uint8_t {
    ATTRIBUTETYPE_NONE = 0,
    ATTRIBUTETYPE_INT32_A,
    ATTRIBUTETYPE_INT32_B,
    ATTRIBUTETYPE_FLOAT,
    ATTRIBUTETYPE_BOOL,
    ATTRIBUTETYPE_STRING,
    ATTRIBUTETYPE_REFERENCE,
    ATTRIBUTETYPE_INT64,
    ATTRIBUTETYPECOUNT
};

// The 64-bit key of an attribute: 27-bit name hash, type, this frame's dirty bit and two
// bits the authoring side sets that the kernel keeps without reading.
struct SAttributeKey {
    uint64_t m_Hash : 27;
    uint64_t m_Type : 3;
    uint64_t m_Dirty : 1;
    uint64_t m_Bit31 : 1;
    uint64_t m_Bit32 : 1;
    uint64_t m_Unused : 31;
};

union UAttributeValue {
    uint64_t m_Raw;
    int32_t m_Int32;
    float m_Float;
    uint32_t m_Bool;
    CString* m_String;
    void* m_Reference;
    int64_t m_Int64;
};

struct SAttribute {
    SAttributeKey m_Key;
    UAttributeValue m_Value;
};

// The component part that follows the record of every component element.
struct alignas(8) SComponentPart {
    uint32_t m_UserValue;
    uint32_t m_ComponentValue;
    uint16_t m_FirstSlide;
    uint8_t m_SlideCount;
    uint8_t m_CurrentSlide;
    uint8_t m_PreviousSlide;
    CTimePolicy m_TimePolicy;
};

// One element: a fixed record followed in the same block by its component part (components
// only) and its attributes, sorted by hash.
struct SElement {
    uint32_t m_NameHash;
    int32_t m_ScriptIndex;
    uint64_t m_Association;
    SElement* m_Parent;
    SElement* m_Sibling;
    SElement* m_Child;
    int32_t m_LocalTime;
    uint16_t m_Flags;
    uint8_t m_Type;
    uint8_t m_AttributeCount;

    bool IsComponent() const { return m_Flags & ELEMENTFLAG_COMPONENT; }
    // Null for an element without the component flag.
    SComponentPart* GetComponentPart();
    const SComponentPart* GetComponentPart() const;
    SAttribute* GetAttributes();
    const SAttribute* GetAttributes() const;
    // The slot at index; the count itself is allowed (the slot behind the last). Null past it.
    const SAttribute* FetchAttribute(uint32_t index) const;
    SAttribute* FetchNonConstAttribute(uint32_t index);
    // Binary search by the 27-bit hash; null when absent.
    const SAttribute* FindAttribute(uint32_t keyHash) const;
    SAttribute* FindNonConstAttribute(uint32_t keyHash);
    uint8_t GetType() const { return m_Type; }
    // Record plus component part plus attributes, in bytes.
    uint64_t GetRecordSize() const;
};

constexpr uint64_t kElementRecordSize = sizeof(SElement);
constexpr uint64_t kComponentRecordSize = sizeof(SElement) + sizeof(SComponentPart);
constexpr uint64_t kAttributeRecordSize = sizeof(SAttribute);
static_assert(sizeof(SElement) % 8 == 0 && sizeof(SComponentPart) % 8 == 0 && sizeof(SAttribute) == 16);

// The known attribute names, hashed once (27 bits): AttributeHash::TimeOffset and so on.
struct AttributeHash {
#define AK_ATTRIBUTE(id, text) static const uint32_t id;
#include "uiruntime/Kernel/attributenames.def"
#undef AK_ATTRIBUTE
};

// A name hash masked to the attribute key's 27 bits.
uint32_t HashAttributeName(const char* name);

}  // namespace Praxa
