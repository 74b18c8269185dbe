// zynlib/xml/xmlmanagerinternal.h
// Shared by the source files of XMLManager only (parts: the manager, keys, patches, masked
// names, output and callbacks, documents): the parse options, the masked names' schemes
// and libxml2's text handling. Not part of the engine's interface.
#pragma once
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace ZynLib::XMLManagerDetail {

// Pedantic parsing without blank text nodes; never the network. Entities stay unexpanded
// and no external DTD is read while parsing, so a file cannot pull in other data.
inline constexpr int kParseOptions = XML_PARSE_PEDANTIC | XML_PARSE_NOBLANKS | XML_PARSE_NONET;

inline constexpr std::string_view kFileScheme = "file:///";
inline constexpr std::string_view kPersonalScheme = "personal:///";
inline constexpr std::string_view kPlaceholder = "<signature/>";
inline constexpr int32_t kDefaultVerify = 3;

struct XMLFree {
    void operator()(void* p) const { xmlFree(p); }
};
using XMLText = std::unique_ptr<xmlChar, XMLFree>;

inline const char* Text(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

}  // namespace ZynLib::XMLManagerDetail
