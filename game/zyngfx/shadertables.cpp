// zyngfx/shadertables.cpp
#include "zyngfx/shadertables.h"

namespace ZynGfx {

namespace {

using Tables::Row;

#define ZYN_SHADER_XML_ROW(key, name) {name, ShaderXMLKey::key},
const ZynLib::LookupKeySource kShaderXMLRows[ShaderXMLCount + 1] = {
    {"", 0}, ZYN_SHADER_XML(ZYN_SHADER_XML_ROW){"", static_cast<int32_t>(ShaderXMLCount)},   // end record
};
#undef ZYN_SHADER_XML_ROW

using F = ShaderFlags;
constexpr ZynLib::LookupKeySource kShaderFlagRows[] = {
    Row("SHADERFLAG_NULL", F::SHADERFLAG_NULL),
    Row("SHADERFLAG_OVERRIDE", F::SHADERFLAG_OVERRIDE),
    Row("SHADERFLAG_DEFERRED", F::SHADERFLAG_DEFERRED),
    Row("SHADERFLAG_DONT_DECODE_SRGB", F::SHADERFLAG_DONT_DECODE_SRGB),
    Row("SHADERFLAG_PER_SAMPLE", F::SHADERFLAG_PER_SAMPLE),
    Row("SHADERFLAG_DYNAMIC_SCISSOR", F::SHADERFLAG_DYNAMIC_SCISSOR),
    Row("SHADERFLAG_FORWARD_ENVMAP_PROBES", F::SHADERFLAG_FORWARD_ENVMAP_PROBES),
    Row("SHADERFLAG_FSR_MASK_REACTIVITY", F::SHADERFLAG_FSR_MASK_REACTIVITY),
    Row("SHADERFLAG_FSR_MASK_TRANSPARENCY", F::SHADERFLAG_FSR_MASK_TRANSPARENCY),
    {"", 0},
};

using E = ShaderErrors;
constexpr ZynLib::LookupKeySource kShaderErrorRows[] = {
    Row("SHADERERROR_NONE", E::SHADERERROR_NONE),
    Row("SHADERERROR_LOAD", E::SHADERERROR_LOAD),
    Row("SHADERERROR_PARSE", E::SHADERERROR_PARSE),
    Row("SHADERERROR_LINK", E::SHADERERROR_LINK),
    Row("SHADERERROR_MAPIO", E::SHADERERROR_MAPIO),
    Row("SHADERERROR_OPTIMIZER", E::SHADERERROR_OPTIMIZER),
    Row("SHADERERROR_REFLECTION", E::SHADERERROR_REFLECTION),
    Row("SHADERERROR_COMPILE_MAX", E::SHADERERROR_COMPILE_MAX),
    Row("SHADERERROR_COMPILE_VARIANT", E::SHADERERROR_COMPILE_VARIANT),
    Row("SHADERERROR_PIPELINE", E::SHADERERROR_PIPELINE),
    {"", 0},
};

}  // namespace

const ShaderXMLTable& GetShaderXMLTable() {
    static const ShaderXMLTable table("ShaderXML", 0, "", kShaderXMLRows);
    return table;
}

const Tables::NameTable<ShaderFlags, 9>& GetShaderFlagsTable() {
    static const Tables::NameTable<ShaderFlags, 9> table("ShaderFlags", F::SHADERFLAG_NULL, "SHADERFLAG_NULL",
                                                         kShaderFlagRows);
    return table;
}

const Tables::NameTable<ShaderErrors, 10>& GetShaderErrorsTable() {
    static const Tables::NameTable<ShaderErrors, 10> table("ShaderErrors", E::SHADERERROR_NONE, "SHADERERROR_NONE",
                                                           kShaderErrorRows);
    return table;
}

}  // namespace ZynGfx
