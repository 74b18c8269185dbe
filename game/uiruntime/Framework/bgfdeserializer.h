// uiruntime/Framework/bgfdeserializer.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/akstring.h"
#include "uiruntime/Kernel/element.h"

namespace Praxa {

class CByteReader;
class CPresentation;

// Reads a presentation file ("bgf") section by section into a presentation's builders. Every
// count, length and index of the file is checked against the section's bytes and the reserved
// limits before it is used; a bad section fails the import with that section's message.
class CBGFDeserializer {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t HEADER_SIZE = 26;
    static constexpr uint32_t MEMORY_SIZE = 100;
    static constexpr uint32_t LIMIT_COUNT = 19;
    // Association indices above this are refused: the scene sizes a table by the highest one.
    static constexpr uint32_t MAX_ASSOCIATIONS = 1u << 20;

    CBGFDeserializer() = default;
    CBGFDeserializer(const CBGFDeserializer&) = delete;
    CBGFDeserializer& operator=(const CBGFDeserializer&) = delete;

    // Reads the file through the runtime's file callbacks; false (logged) when it fails.
    [[nodiscard]] bool Import(const char* path, CPresentation& presentation);
    // The same from a file image in memory.
    [[nodiscard]] bool ImportBytes(const uint8_t* data, uint64_t size, CPresentation& presentation);
    void ClearElementRefs() { m_ElementRefs.Clear(true); }
    // The elements of the last import in file order (record i is element index i of the file).
    const CArray<SElement*>& GetElementRefs() const { return m_ElementRefs; }
    static bool CanImport(const char* extension);
    void SetStrictEndian(bool strict) { m_StrictEndian = strict; }
    uint8_t GetTargetEndian() const { return m_TargetEndian; }

private:
    struct SSections;
    bool ReadHeader(CByteReader& file, CPresentation& presentation);
    bool ReadMemory(CByteReader& file, const SSections& sections, CPresentation& presentation);
    bool ReadStrings(CByteReader section, CPresentation& presentation);
    bool ReadElements(CByteReader section, CPresentation& presentation);
    bool ReadContracts(CByteReader section, CPresentation& presentation);
    bool ReadAnimation(CByteReader section, CPresentation& presentation);
    bool ReadLogic(CByteReader section, CPresentation& presentation);
    bool ReadParameters(CByteReader section, CPresentation& presentation);
    bool ReadSlides(CByteReader section, CPresentation& presentation);
    // The attribute of a key, key extension and value; false when a string index is out of range.
    bool MakeAttribute(uint32_t key, uint32_t extension, uint32_t value, CPresentation& presentation,
                       SAttributeKey& outKey, UAttributeValue& outValue) const;
    SElement* Ref(uint32_t index) const { return index < m_ElementRefs.GetCount() ? m_ElementRefs[index] : nullptr; }

    uint32_t m_Limits[LIMIT_COUNT] = {};
    uint32_t m_AssociationLimit = 0;
    CArray<SElement*> m_ElementRefs{"BGFLoadRefs"};
    bool m_StrictEndian = false;
    uint8_t m_TargetEndian = 0;
};

}  // namespace Praxa
