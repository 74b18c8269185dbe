// data/gamestartattributes.h
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tables/gamestartxmltable.h"
#include "zynlib/containers/hashednamemap.h"
#include "zynlib/xml/xmlnode.h"

// The attribute kinds of the game start formats, read the one way every game start reader
// shares. A missing attribute always gives the caller's default.
namespace U::GameStartAttributes {

using ZynLib::XMLNode;

// The first child with the key, or null.
const XMLNode* FirstChild(const XMLNode& node, int32_t key);
// The first child at every step of the key path below `node`; null when a step is missing
// (or `node` is null).
const XMLNode* ChildPath(const XMLNode* node, std::initializer_list<int32_t> keys);
// The first child with the key whose "debug" flag is not set, or null.
const XMLNode* FirstNonDebugChild(const XMLNode& node, int32_t key);
// Whether the element's "debug" flag reads true.
bool IsDebug(const XMLNode& node);

bool Has(const XMLNode& node, int32_t key);
// The attribute's text as it stands.
std::string Text(const XMLNode& node, int32_t key, std::string_view defaultText = {});
// A text shown to the player: text references in it are to become the localised texts.
// The text database does not exist yet, so the text is passed through as it stands.
std::string LocalisedText(const XMLNode& node, int32_t key, std::string_view defaultText = {});
// "1", "true", "yes" / "0", "false", "no"; anything else gives the default.
bool Flag(const XMLNode& node, int32_t key, bool defaultValue);
// -1 when the attribute is missing, else 1 or 0 by its flag value.
int32_t TriState(const XMLNode& node, int32_t key);
// Numbers by the engine's number readers; a text that does not read as a number gives
// what the reader gives for it.
int32_t Int(const XMLNode& node, int32_t key, int32_t defaultValue);
uint16_t UInt16(const XMLNode& node, int32_t key, uint16_t defaultValue);
uint32_t UInt32(const XMLNode& node, int32_t key, uint32_t defaultValue);
float Float(const XMLNode& node, int32_t key, float defaultValue);
double Double(const XMLNode& node, int32_t key, double defaultValue);
// A decimal 64-bit number; the default when the attribute is missing or is no such number.
int64_t Int64(const XMLNode& node, int32_t key, int64_t defaultValue);
// Replaces the set by the tags named in the attribute, when it is present.
void ReadTags(const XMLNode& node, int32_t key, ZynLib::NameIdList& tags);

}  // namespace U::GameStartAttributes
