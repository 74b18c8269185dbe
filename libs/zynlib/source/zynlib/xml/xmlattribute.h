// zynlib/xml/xmlattribute.h
#pragma once
#include <cstdint>
#include <string_view>

#include "zynlib/xml/xmlnode.h"

// Attribute helpers for the writers and readers of typed XML trees, beside the node's own
// SetAttribute (which replaces the first attribute with the key or appends one).
namespace ZynLib {

// Sets the attribute unless the text equals the default byte for byte. Pass an empty
// default to write only non-empty texts.
void SetAttributeIfNotDefault(XMLNode& node, int32_t keyId, std::string_view text, std::string_view defaultText);
// Sets the float's text with `precision` decimals (kAutoPrecision for the automatic rule).
void SetAttributeFloat(XMLNode& node, int32_t keyId, unsigned precision, float value);
// "1", "true", "yes" read true and "0", "false", "no" false, in any case; any other text,
// an empty one or a missing attribute reads as the default. Only the first attribute with
// the key counts.
bool GetAttributeBool(const XMLNode& node, int32_t keyId, bool defaultValue);

}  // namespace ZynLib
