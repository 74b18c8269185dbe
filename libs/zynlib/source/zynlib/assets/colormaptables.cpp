// zynlib/assets/colormaptables.cpp
#include "zynlib/assets/colormaptables.h"

namespace ZynLib {

namespace {

const LookupKeySource kColorMapRows[ColorMapXMLCount + 1] = {
    {"", 0},
    {"a", ColorMapKey::A},
    {"b", ColorMapKey::B},
    {"blue", ColorMapKey::Blue},
    {"color", ColorMapKey::Color},
    {"colors", ColorMapKey::Colors},
    {"colormap", ColorMapKey::Colormap},
    {"daltonization", ColorMapKey::Daltonization},
    {"g", ColorMapKey::G},
    {"glow", ColorMapKey::Glow},
    {"green", ColorMapKey::Green},
    {"id", ColorMapKey::Id},
    {"long", ColorMapKey::Long},
    {"mappings", ColorMapKey::Mappings},
    {"mapping", ColorMapKey::Mapping},
    {"middle", ColorMapKey::Middle},
    {"name", ColorMapKey::Name},
    {"r", ColorMapKey::R},
    {"red", ColorMapKey::Red},
    {"ref", ColorMapKey::Ref},
    {"short", ColorMapKey::Short},
    {"transformation", ColorMapKey::Transformation},
    {"type", ColorMapKey::Type},
    {"", static_cast<int32_t>(ColorMapXMLCount)},
};

}  // namespace

// The format's one registered table; it lives in this file so that whatever uses the
// colour map tables also links the names.
const ColorMapXMLTable g_colorMapXMLTable("ColorMapXML", 0, "", kColorMapRows);

ColorProfileEntry::ColorProfileEntry(std::string_view profileFileId, const ColorMapXMLNode& element)
    : fileId(profileFileId), name(element.FindAttributeValue(ColorMapKey::Name)) {}

}  // namespace ZynLib
