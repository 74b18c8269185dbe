#include "uiruntime/Framework/bgfdeserializer.h"

#include <cstring>

#include "uiruntime/Framework/bytereader.h"
#include "uiruntime/Kernel/presentation.h"
#include "uiruntime/Kernel/scriptbridge.h"

namespace Praxa {

namespace {
enum ELimit : uint32_t {
    LIMIT_ELEMENTS = 0,
    LIMIT_COMPONENTS = 1,
    LIMIT_ATTRIBUTES = 2,
    LIMIT_CONTRACTS = 3,
    LIMIT_CONTRACTNAMES = 4,
    LIMIT_STRINGS = 6,
    LIMIT_TRACKS = 8,
    LIMIT_KEYS = 9,
    LIMIT_TRIGGERS = 10,
    LIMIT_TRIGGEREVENTS = 11,
    LIMIT_ACTIONS = 12,
    LIMIT_PARAMETERS = 13,
    LIMIT_SLIDES = 14,
    LIMIT_SLIDEELEMENTS = 15,
    LIMIT_SLIDEATTRIBUTES = 16,
    LIMIT_SLIDEACTIONS = 17,
    LIMIT_SLIDEPADDING = 18,
};

enum ESection : uint32_t { SEC_STRINGS, SEC_ELEMENTS, SEC_CONTRACTS, SEC_ANIMATION, SEC_LOGIC, SEC_PARAMETERS, SEC_SLIDES, SEC_COUNT };

constexpr const char* kSectionMessages[SEC_COUNT] = {
    "String section size mismatch", "Element section size mismatch", "Contract section size mismatch",
    "Animation section size mismatch", "Logic section size mismatch", "Params table section size mismatch",
    "Slide section size mismatch",
};

// Smallest bytes of one record of each kind, for bounding counts by the bytes that hold them.
constexpr uint64_t kElementBytes = 18, kAttributeBytes = 12, kStringBytes = 4, kContractBytes = 8, kNameBytes = 4,
                   kTrackBytes = 12, kKeyBytes = 24, kTriggerBytes = 8, kEventBytes = 8, kActionBytes = 20,
                   kParameterBytes = 8, kSlideBytes = 33, kSlideElementBytes = 13, kSlideActionBytes = 4;

uint64_t Ptr(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

struct CBGFDeserializer::SSections {
    CByteReader m_Section[SEC_COUNT];
    uint64_t m_Size[SEC_COUNT] = {};
};

bool CBGFDeserializer::CanImport(const char* extension) { return extension && std::strcmp(extension, "bgf") == 0; }

bool CBGFDeserializer::Import(const char* path, CPresentation& presentation) {
    ClearElementRefs();
    CFileBytes file;
    if (!file.Load(path)) {
        Log(LOGLEVEL_CRITICAL, "Could not open BGF file");
        return false;
    }
    return ImportBytes(file.GetData(), file.GetSize(), presentation);
}

bool CBGFDeserializer::ImportBytes(const uint8_t* data, uint64_t size, CPresentation& presentation) {
    ClearElementRefs();
    CByteReader file(data, size, false);
    if (!ReadHeader(file, presentation)) return false;

    // Find every section first: the memory section's limits are checked against the bytes
    // of the sections they count before anything is reserved.
    CByteReader memory = file.Section(4 + MEMORY_SIZE);
    SSections sections;
    for (uint32_t s = 0; s < SEC_COUNT; ++s) {
        uint32_t sectionSize = 0;
        if (!file.U32(sectionSize) || !file.Fits(sectionSize, 1)) {
            // A section that is cut off is the first section whose reader fails.
            if (memory.Failed()) {
                Log(LOGLEVEL_ERROR, "Memory section size mismatch");
                return false;
            }
            Log(LOGLEVEL_ERROR, "%s", kSectionMessages[s]);
            return false;
        }
        sections.m_Size[s] = sectionSize;
        sections.m_Section[s] = file.Section(sectionSize);
    }
    if (!ReadMemory(memory, sections, presentation)) return false;

    for (uint32_t s = 0; s < SEC_COUNT; ++s) {
        CByteReader& section = sections.m_Section[s];
        bool ok = false;
        switch (s) {
            case SEC_STRINGS: ok = ReadStrings(section, presentation); break;
            case SEC_ELEMENTS: ok = ReadElements(section, presentation); break;
            case SEC_CONTRACTS: ok = ReadContracts(section, presentation); break;
            case SEC_ANIMATION: ok = ReadAnimation(section, presentation); break;
            case SEC_LOGIC: ok = ReadLogic(section, presentation); break;
            case SEC_PARAMETERS: ok = ReadParameters(section, presentation); break;
            default: ok = ReadSlides(section, presentation); break;
        }
        if (!ok) {
            Log(LOGLEVEL_ERROR, "%s", kSectionMessages[s]);
            return false;
        }
    }
    return true;
}

bool CBGFDeserializer::ReadHeader(CByteReader& file, CPresentation& presentation) {
    uint8_t ignored8 = 0;
    uint32_t headerSize = 0;
    if (!file.ReadByteOrder(m_TargetEndian, m_StrictEndian, "BGFDeserializer: Header section size mismatch"))
        return false;
    file.U8(ignored8);
    file.U32(headerSize);
    CByteReader header = file.Section(headerSize);
    uint8_t tag[8];
    uint32_t version = 0, ignored32 = 0, associations = 0;
    uint16_t width = 0, height = 0;
    uint8_t mode = 0;
    header.Bytes(tag, sizeof tag);
    if (header.U32(version) && version != VERSION) {
        Log(LOGLEVEL_ERROR,
            "Incorrect version specified on the presentation. Please export this presentation using the correct "
            "exporter.");
        return false;
    }
    header.U32(ignored32);
    header.U16(width);
    header.U16(height);
    header.U8(mode);
    header.U32(associations);
    header.U8(ignored8);
    if (!header.Done() || headerSize != HEADER_SIZE) {
        Log(LOGLEVEL_ERROR, "BGFDeserializer: Header section size mismatch");
        return false;
    }
    if (associations > MAX_ASSOCIATIONS) {
        Log(LOGLEVEL_ERROR, "BGFDeserializer: association limit %u exceeds %u", associations, MAX_ASSOCIATIONS);
        return false;
    }
    m_AssociationLimit = associations;
    presentation.SetDisplayInfo(width, height, mode);
    presentation.SetExtensionParameter(associations);
    return true;
}

bool CBGFDeserializer::ReadMemory(CByteReader& memory, const SSections& sections, CPresentation& presentation) {
    uint32_t size = 0;
    memory.U32(size);
    for (uint32_t& limit : m_Limits) memory.U32(limit);
    uint32_t ignored = 0;
    for (int i = 0; i < 6; ++i) memory.U32(ignored);
    const uint32_t* l = m_Limits;
    const uint64_t* bytes = sections.m_Size;
    // Each limit counts records of a later section: they must fit the bytes that hold them.
    const bool plausible =
        uint64_t(l[LIMIT_STRINGS]) * kStringBytes <= bytes[SEC_STRINGS] &&
        (uint64_t(l[LIMIT_ELEMENTS]) + l[LIMIT_COMPONENTS]) * kElementBytes + uint64_t(l[LIMIT_ATTRIBUTES]) * kAttributeBytes <=
            bytes[SEC_ELEMENTS] &&
        uint64_t(l[LIMIT_CONTRACTS]) * kContractBytes + uint64_t(l[LIMIT_CONTRACTNAMES]) * kNameBytes <= bytes[SEC_CONTRACTS] &&
        uint64_t(l[LIMIT_TRACKS]) * kTrackBytes + uint64_t(l[LIMIT_KEYS]) * kKeyBytes <= bytes[SEC_ANIMATION] &&
        uint64_t(l[LIMIT_TRIGGERS]) * kTriggerBytes + uint64_t(l[LIMIT_TRIGGEREVENTS]) * kEventBytes +
                uint64_t(l[LIMIT_ACTIONS]) * kActionBytes <=
            bytes[SEC_LOGIC] &&
        uint64_t(l[LIMIT_PARAMETERS]) * kParameterBytes <= bytes[SEC_PARAMETERS] &&
        uint64_t(l[LIMIT_SLIDES]) * kSlideBytes + uint64_t(l[LIMIT_SLIDEELEMENTS]) * kSlideElementBytes +
                uint64_t(l[LIMIT_SLIDEATTRIBUTES]) * kAttributeBytes + uint64_t(l[LIMIT_SLIDEACTIONS]) * kSlideActionBytes <=
            bytes[SEC_SLIDES] &&
        l[LIMIT_SLIDEPADDING] <= l[LIMIT_SLIDEELEMENTS];
    if (!memory.Done() || size != MEMORY_SIZE || !plausible) {
        Log(LOGLEVEL_ERROR, "Memory section size mismatch");
        return false;
    }
    const bool reserved =
        (l[LIMIT_ELEMENTS] + uint64_t(l[LIMIT_COMPONENTS]) == 0 ||
         presentation.GetElementBuilder().Reserve(l[LIMIT_ELEMENTS], l[LIMIT_COMPONENTS], l[LIMIT_ATTRIBUTES])) &&
        presentation.GetContractBuilder().Reserve(l[LIMIT_CONTRACTS], l[LIMIT_CONTRACTNAMES]) &&
        presentation.GetStringManager().Reserve(l[LIMIT_STRINGS]) &&
        presentation.GetAnimationBuilder().Reserve(l[LIMIT_TRACKS], l[LIMIT_KEYS]) &&
        presentation.GetLogicBuilder().Reserve(l[LIMIT_TRIGGERS], l[LIMIT_TRIGGEREVENTS], l[LIMIT_ACTIONS]) &&
        presentation.GetParametersBuilder().Reserve(l[LIMIT_PARAMETERS]) &&
        presentation.GetSlideBuilder().Reserve(l[LIMIT_SLIDES], l[LIMIT_SLIDEELEMENTS], l[LIMIT_SLIDEATTRIBUTES],
                                               l[LIMIT_SLIDEACTIONS], l[LIMIT_SLIDEPADDING]);
    if (!reserved) {
        Log(LOGLEVEL_ERROR, "Memory section size mismatch");
        return false;
    }
    return m_ElementRefs.Reserve(uint64_t(l[LIMIT_ELEMENTS]) + l[LIMIT_COMPONENTS]);
}

bool CBGFDeserializer::ReadStrings(CByteReader section, CPresentation& presentation) {
    CStringManager& strings = presentation.GetStringManager();
    for (uint32_t i = 0; i < m_Limits[LIMIT_STRINGS]; ++i) {
        uint32_t length = 0;
        if (!section.U32(length)) return false;
        const uint8_t* text = section.Take(length);
        if (length && !text) return false;
        CString* slot = strings.AddString();
        if (!slot || !slot->Set(reinterpret_cast<const char*>(text), int32_t(length > 65533 ? 65534 : length))) return false;
    }
    return section.Done();
}

bool CBGFDeserializer::MakeAttribute(uint32_t key, uint32_t extension, uint32_t value, CPresentation& presentation,
                                     SAttributeKey& outKey, UAttributeValue& outValue) const {
    outKey = SAttributeKey{};
    outKey.m_Hash = key & 0x7FFFFFFu;
    outKey.m_Type = (key >> 27) & 7u;
    outKey.m_Dirty = (key >> 30) & 1u;
    outKey.m_Bit31 = (key >> 31) & 1u;
    outKey.m_Bit32 = extension & 1u;
    outValue.m_Raw = value;
    if (outKey.m_Type != ATTRIBUTETYPE_STRING) return true;
    CStringManager& strings = presentation.GetStringManager();
    if (value >= strings.GetAddedCount()) return false;
    outValue.m_String = strings.GetString(value);
    return true;
}

bool CBGFDeserializer::ReadElements(CByteReader section, CPresentation& presentation) {
    CElementBuilder& builder = presentation.GetElementBuilder();
    const uint64_t count = uint64_t(m_Limits[LIMIT_ELEMENTS]) + m_Limits[LIMIT_COMPONENTS];
    // Every element takes at least 17 bytes: the table of references is sized once, and only
    // for a count the section can hold.
    if (!section.Fits(count, 17) || !m_ElementRefs.Reserve(size_t(count))) return false;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t nameHash = 0, association = 0, componentValue = 0, attributeCount = 0;
        int32_t parentIndex = 0;
        uint8_t type = 0, flags = 0, ignored = 0;
        section.U32(nameHash);
        section.I32(parentIndex);
        section.U32(association);
        section.U8(type);
        section.U8(flags);
        const bool component = flags & 0x4;
        if (component) {
            section.U8(ignored);
            section.U32(componentValue);
        }
        if (!section.U32(attributeCount)) return false;
        if (!AK_CHECK(parentIndex == -1 || (parentIndex >= 0 && uint64_t(parentIndex) < i),
                      "theParentIndex == -1 || ( theParentIndex >= 0 && static_cast<UINT32>( theParentIndex ) < "
                      "theElementCounter )"))
            return false;
        if (association > m_AssociationLimit || !section.Fits(attributeCount, kAttributeBytes)) return false;
        SElement* parent = parentIndex < 0 ? nullptr : Ref(uint32_t(parentIndex));
        SElement* element = component ? builder.AddComponent(parent, nameHash, association, flags & 0x1, componentValue)
                                      : builder.AddElement(parent, nameHash, association, flags & 0x1, type);
        if (!element || !m_ElementRefs.Push(element)) return false;
        for (uint32_t a = 0; a < attributeCount; ++a) {
            uint32_t key = 0, extension = 0, value = 0;
            section.U32(key);
            section.U32(extension);
            if (!section.U32(value)) return false;
            SAttributeKey attributeKey;
            UAttributeValue attributeValue;
            if (!MakeAttribute(key, extension, value, presentation, attributeKey, attributeValue)) return false;
            if (!builder.AddAttribute(attributeKey, attributeValue)) return false;
            // A behaviour's script loads as soon as the reader meets it.
            if (attributeKey.m_Hash == AttributeHash::BehaviorScripts && attributeKey.m_Type == ATTRIBUTETYPE_STRING &&
                attributeValue.m_String && presentation.GetScriptBridge())
                presentation.GetScriptBridge()->LoadBehavior(element, attributeValue.m_String->GetCString());
        }
    }
    return section.Done();
}

bool CBGFDeserializer::ReadContracts(CByteReader section, CPresentation& presentation) {
    CContractBuilder& contracts = presentation.GetContractBuilder();
    CStringManager& strings = presentation.GetStringManager();
    for (uint32_t i = 0; i < m_Limits[LIMIT_CONTRACTS]; ++i) {
        uint32_t elementIndex = 0, nameCount = 0;
        section.U32(elementIndex);
        if (!section.U32(nameCount) || !section.Fits(nameCount, kNameBytes)) return false;
        SElement* element = Ref(elementIndex);
        if (!element || !contracts.AddContract(element, nameCount)) return false;
        for (uint32_t n = 0; n < nameCount; ++n) {
            uint32_t index = 0;
            if (!section.U32(index) || index >= strings.GetAddedCount()) return false;
            if (!contracts.AddEventName(strings.GetString(index))) return false;
        }
    }
    return section.Done();
}

bool CBGFDeserializer::ReadAnimation(CByteReader section, CPresentation& presentation) {
    CAnimationBuilder& animation = presentation.GetAnimationBuilder();
    for (uint32_t i = 0; i < m_Limits[LIMIT_TRACKS]; ++i) {
        uint32_t elementIndex = 0, key = 0;
        uint8_t active = 0, dynamic = 0;
        uint16_t keyCount = 0;
        section.U32(elementIndex);
        section.U32(key);
        section.U8(active);
        section.U8(dynamic);
        if (!section.U16(keyCount) || !section.Fits(keyCount, kKeyBytes)) return false;
        SElement* element = Ref(elementIndex);
        if (!AK_CHECK(element, "theElementIndex < m_ElementRefs.GetCount( )")) return false;
        if (animation.AddTrack(element, key, active == 1, dynamic == 1) == CAnimationBuilder::INVALID_TRACK) return false;
        for (uint32_t k = 0; k < keyCount; ++k) {
            uint32_t time = 0, time1 = 0, time2 = 0;
            float value = 0, value1 = 0, value2 = 0;
            section.U32(time);
            section.F32(value);
            section.U32(time1);
            section.F32(value1);
            section.U32(time2);
            if (!section.F32(value2)) return false;
            if (!animation.AddKey(float(time), value, float(time1), value1, float(time2), value2)) return false;
        }
    }
    return section.Done();
}

bool CBGFDeserializer::ReadLogic(CByteReader section, CPresentation& presentation) {
    CLogicBuilder& logic = presentation.GetLogicBuilder();
    CStringManager& strings = presentation.GetStringManager();
    for (uint32_t i = 0; i < m_Limits[LIMIT_TRIGGERS]; ++i) {
        uint32_t elementIndex = 0, eventCount = 0;
        section.U32(elementIndex);
        if (!section.U32(eventCount) || !section.Fits(eventCount, kEventBytes)) return false;
        SElement* element = Ref(elementIndex);
        if (!AK_CHECK(element, "theElementIndex < m_ElementRefs.GetCount( )") || !logic.AddTriggerElement(element))
            return false;
        for (uint32_t e = 0; e < eventCount; ++e) {
            uint32_t eventHash = 0, actionCount = 0;
            section.U32(eventHash);
            if (!section.U32(actionCount) || !section.Fits(actionCount, kActionBytes)) return false;
            if (!logic.AddTriggerEvent(eventHash)) return false;
            for (uint32_t a = 0; a < actionCount; ++a) {
                uint32_t targetIndex = 0, ownerIndex = 0, command = 0, argument1 = 0, argument2 = 0;
                section.U32(targetIndex);
                section.U32(ownerIndex);
                section.U32(command);
                section.U32(argument1);
                if (!section.U32(argument2)) return false;
                SElement* target = Ref(targetIndex);
                SElement* owner = Ref(ownerIndex);
                if (!AK_CHECK(target, "theTargetIndex < m_ElementRefs.GetCount( )")) return false;
                if (!AK_CHECK(owner, "theOwnerIndex < m_ElementRefs.GetCount( )")) return false;
                uint64_t value2 = argument2;
                if ((command & 0x7FFFFFFFu) == CommandHash::SetProperty && ((argument1 >> 27) & 7u) == ATTRIBUTETYPE_STRING) {
                    if (argument2 >= strings.GetAddedCount()) return false;
                    value2 = Ptr(strings.GetString(argument2));
                }
                if (logic.AddAction(target, owner, command, argument1, value2, true) == CLogicBuilder::INVALID_ACTION)
                    return false;
            }
        }
    }
    return section.Done();
}

bool CBGFDeserializer::ReadParameters(CByteReader section, CPresentation& presentation) {
    static const uint32_t kStringType = HashName("string");
    CParametersBuilder& parameters = presentation.GetParametersBuilder();
    CStringManager& strings = presentation.GetStringManager();
    for (uint32_t i = 0; i < m_Limits[LIMIT_PARAMETERS]; ++i) {
        uint32_t type = 0, value = 0;
        section.U32(type);
        if (!section.U32(value)) return false;
        uint64_t stored = value;
        if (type == kStringType) {
            if (value >= strings.GetAddedCount()) return false;
            stored = Ptr(strings.GetString(value));
        }
        if (!parameters.AddParam(int32_t(type), stored)) return false;
    }
    return section.Done();
}

bool CBGFDeserializer::ReadSlides(CByteReader section, CPresentation& presentation) {
    CSlideBuilder& slides = presentation.GetSlideBuilder();
    const uint32_t trackCount = presentation.GetAnimationManager().GetTrackCount();
    const uint32_t actionCount = presentation.GetLogicManager().GetActionCount();
    for (uint32_t i = 0; i < m_Limits[LIMIT_SLIDES]; ++i) {
        char name[16];
        uint32_t componentIndex = 0, start = 0, end = 0, elementCount = 0;
        uint8_t flags = 0;
        section.Bytes(name, sizeof name);
        section.U32(componentIndex);
        section.U8(flags);
        section.U32(start);
        section.U32(end);
        if (!section.U32(elementCount) || !section.Fits(elementCount, kSlideElementBytes)) return false;
        SElement* component = Ref(componentIndex);
        if (!AK_CHECK(component, "theComponentIndex < m_ElementRefs.GetCount( )")) return false;
        char terminated[sizeof name + 1] = {};
        std::memcpy(terminated, name, sizeof name);
        if (!slides.AddSlide(component, terminated, flags, int32_t(start), int32_t(end))) return false;
        for (uint32_t e = 0; e < elementCount; ++e) {
            uint32_t elementIndex = 0, attributeCount = 0, slideActions = 0;
            uint8_t active = 0;
            section.U32(elementIndex);
            section.U8(active);
            if (!section.U32(attributeCount) || !section.Fits(attributeCount, kAttributeBytes)) return false;
            SElement* element = Ref(elementIndex);
            if (!AK_CHECK(element, "theElementIndex < m_ElementRefs.GetCount( )")) return false;
            if (!slides.AddSlideElement(element, active != 0)) return false;
            for (uint32_t a = 0; a < attributeCount; ++a) {
                uint32_t key = 0, extension = 0, value = 0;
                section.U32(key);
                section.U32(extension);
                if (!section.U32(value)) return false;
                SAttributeKey attributeKey;
                UAttributeValue attributeValue;
                if (!MakeAttribute(key, extension, value, presentation, attributeKey, attributeValue) ||
                    !slides.AddSlideAttribute(attributeKey, attributeValue))
                    return false;
            }
            if (!section.U32(slideActions) || !section.Fits(slideActions, kSlideActionBytes)) return false;
            for (uint32_t a = 0; a < slideActions; ++a) {
                uint8_t kind = 0, on = 0;
                int16_t index = 0;
                section.U8(kind);
                section.U8(on);
                if (!section.I16(index) || index < 0) return false;
                const bool isAnimation = kind == 0;
                // An action names a track or a logic action that exists; the slide runs it blindly later.
                if (uint32_t(index) >= (isAnimation ? trackCount : actionCount)) return false;
                if (!slides.AddSlideAnimAction(isAnimation, uint32_t(index), on != 0)) return false;
            }
        }
    }
    return section.Done();
}

}  // namespace Praxa
