// zynlib/assets/colormaptables.cpp
#include "zynlib/assets/colormaptables.h"

namespace ZynLib {

namespace {

// The rows of the list, each with its generated key, so a row's id is its position.
#define ZYN_COLORMAP_ROW(key, name) {name, ColorMapKey::key},
const LookupKeySource kColorMapRows[ColorMapXMLCount + 1] = {
    {"", 0}, ZYN_COLORMAP_XML(ZYN_COLORMAP_ROW){"", static_cast<int32_t>(ColorMapXMLCount)},   // end record
};
#undef ZYN_COLORMAP_ROW

}  // namespace

// The format's one registered table; it lives in this file so that whatever uses the
// colour map tables also links the names.
const ColorMapXMLTable g_colorMapXMLTable("ColorMapXML", 0, "", kColorMapRows);

ColorProfileEntry::ColorProfileEntry(std::string_view profileFileId, const ColorMapXMLNode& element)
    : fileId(profileFileId), name(element.FindAttributeValue(ColorMapKey::Name)) {}

}  // namespace ZynLib
