// zyngfx/shadertables.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "tables/nametable.h"
#include "zyngfx/shaderxml.def"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace ZynGfx {

// The shader XML format: the shader description files of "shadergl\ogl\".
enum ShaderXML : int32_t {};

// Key ids of the shader XML format, generated from the one list.
namespace ShaderXMLKey {
namespace order {
#define ZYN_SHADER_XML_POSITION(key, name) key,
enum : int32_t { kEmptyName, ZYN_SHADER_XML(ZYN_SHADER_XML_POSITION) kEndOfList };
#undef ZYN_SHADER_XML_POSITION
}  // namespace order
#define ZYN_SHADER_XML_KEY(key, name) inline constexpr int32_t key = order::key;
ZYN_SHADER_XML(ZYN_SHADER_XML_KEY)
#undef ZYN_SHADER_XML_KEY
}  // namespace ShaderXMLKey

// With the empty row: 37 names.
inline constexpr size_t ShaderXMLCount = ShaderXMLKey::order::kEndOfList;
using ShaderXMLTable = ZynLib::LookupKeyName<ShaderXML, ShaderXMLCount>;
using ShaderXMLNode = ZynLib::XMLNode;
using ShaderXMLFormat = ZynLib::XMLNodeBase<ShaderXMLNode, ShaderXMLTable, true, false>;
using ShaderXMLDoc = XMLDocBase<ShaderXMLFormat>;
const ShaderXMLTable& GetShaderXMLTable();

// Shader flag bits, as the "property" elements of a description name them.
enum class ShaderFlags : int32_t {
    SHADERFLAG_NULL = 0,
    SHADERFLAG_OVERRIDE = 1 << 1,
    SHADERFLAG_DEFERRED = 1 << 2,
    SHADERFLAG_DONT_DECODE_SRGB = 1 << 3,
    SHADERFLAG_PER_SAMPLE = 1 << 4,
    SHADERFLAG_DYNAMIC_SCISSOR = 1 << 5,
    SHADERFLAG_FORWARD_ENVMAP_PROBES = 1 << 6,
    SHADERFLAG_FSR_MASK_REACTIVITY = 1 << 7,
    SHADERFLAG_FSR_MASK_TRANSPARENCY = 1 << 8,
};
const Tables::NameTable<ShaderFlags, 9>& GetShaderFlagsTable();

// The stages at which building a shader failed, as bits.
enum class ShaderErrors : int32_t {
    SHADERERROR_NONE = 0,
    SHADERERROR_LOAD = 1,
    SHADERERROR_PARSE = 2,
    SHADERERROR_LINK = 4,
    SHADERERROR_MAPIO = 8,
    SHADERERROR_OPTIMIZER = 16,
    SHADERERROR_REFLECTION = 32,
    SHADERERROR_COMPILE_MAX = 64,
    SHADERERROR_COMPILE_VARIANT = 128,
    SHADERERROR_PIPELINE = 256,
};
const Tables::NameTable<ShaderErrors, 10>& GetShaderErrorsTable();

}  // namespace ZynGfx
