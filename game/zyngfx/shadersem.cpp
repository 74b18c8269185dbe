// zyngfx/shadersem.cpp
#include "zyngfx/shadersem.h"

#include <algorithm>
#include <cstring>

#include "zyngfx/textformat.h"

namespace ZynGfx {

namespace {

using Tables::Row;

constexpr ZynLib::LookupKeySource kShaderSemRows[] = {
#define VESK_SHADER_SEM(name) Row(#name, ShaderSem::name),
#include "zyngfx/shadersem.def"
#undef VESK_SHADER_SEM
    {"", int32_t(ShaderSem::ENUMSIZE)},
};

using DT = RenderParamDataType;
constexpr ZynLib::LookupKeySource kDataTypeRows[] = {
    Row("float", DT::Float), Row("color", DT::Color), Row("texture", DT::Texture), Row("bool", DT::Bool),
    Row("int", DT::Int), {"", int32_t(DT::Count)},
};

using PT = RenderParamType;
constexpr ZynLib::LookupKeySource kParamTypeRows[] = {
    Row("float", PT::Float),   Row("valuesource", PT::ValueSource), Row("colorsource", PT::ColorSource),
    Row("color", PT::Color),   Row("texture", PT::Texture),         Row("bool", PT::Bool),
    Row("int", PT::Int),       Row("linear", PT::Linear),           Row("fadein", PT::FadeIn),
    Row("fadeout", PT::FadeOut), Row("loop", PT::Loop),             Row("rotation", PT::Rotation),
    Row("custom", PT::Custom), Row("glow", PT::Glow),               {"", int32_t(PT::Count)},
};

float AsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

const ShaderSemTable& GetShaderSemTable() {
    static const ShaderSemTable table("ShaderSem", ShaderSem::ENUMSIZE, "ENUMSIZE", kShaderSemRows);
    return table;
}

const Tables::NameTable<RenderParamDataType, size_t(RenderParamDataType::Count)>& GetRenderParamDataTypeTable() {
    static const Tables::NameTable<RenderParamDataType, size_t(RenderParamDataType::Count)> table(
        "RenderParamDataType", DT::Count, "", kDataTypeRows);
    return table;
}

const Tables::NameTable<RenderParamType, size_t(RenderParamType::Count)>& GetRenderParamTypeTable() {
    static const Tables::NameTable<RenderParamType, size_t(RenderParamType::Count)> table("RenderParamType",
                                                                                          PT::Count, "", kParamTypeRows);
    return table;
}

ShaderSemanticNames& ShaderSemanticNames::Get() {
    static ShaderSemanticNames names;
    return names;
}

ShaderSemanticNames::ShaderSemanticNames() {
    names_.reserve(1024);
    const ShaderSemTable& table = GetShaderSemTable();
    for (int32_t n = 0; n < int32_t(ShaderSem::ENUMSIZE); ++n) {
        const char* name = table.FindName(ShaderSem(n));
        ZynLib::MutexLock lock(lock_);
        if (std::find(names_.begin(), names_.end(), name) == names_.end())
            names_.emplace_back(name);
    }
}

std::string ShaderSemanticNames::Lookup(uint32_t parameterId) const {
    ZynLib::MutexLock lock(lock_);
    const uint32_t index = parameterId >> 16;
    return (parameterId & 0xFFFF) == 0x80 && index < names_.size() ? names_[index] : std::string();
}

size_t ShaderSemanticNames::GetCount() const {
    ZynLib::MutexLock lock(lock_);
    return names_.size();
}

uint32_t ShaderSemanticNames::FindOrAdd(std::string_view name) {
    ZynLib::MutexLock lock(lock_);
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found != names_.end())
        return uint32_t(found - names_.begin());
    names_.emplace_back(name);
    return uint32_t(names_.size() - 1);
}

uint32_t GetShaderSemanticID(std::string_view name) { return ShaderSemanticNames::Get().FindOrAdd(name) << 16 | 0x80u; }

std::string DescribeSemantic(uint32_t parameterId) {
    const std::string name = ShaderSemanticNames::Get().Lookup(parameterId);
    if ((parameterId & 0xFFFF) != 0x80)
        return Format("Semantic(broken EIdx, Name '%s')", name.c_str());
    return Format("Semantic(EIdx %d, Name '%s')", int(parameterId >> 16), name.c_str());
}

std::string DescribeRenderParameterValue(const RenderParameterValue& v) {
    const std::string s = DescribeSemantic(v.ParameterId);
    const char* t = GetRenderParamDataTypeTable().FindName(RenderParamDataType(v.DataType));
    const uint32_t index = v.TextureHandle & 0xFFFFFF;
    const uint8_t kind = uint8_t(v.TextureHandle >> 24);
    const std::string handle = Format("%s::Handle(%u, %hhu)", "ZynGfx::Texture", index, kind);
    // No texture handle table exists yet to name the file of a texture handle (kind 5).
    const char* file = "NULL";
    switch (v.DataType) {
    case 0:
        return Format("RenderParameterValue(%s, %s, val %f, def %f)", s.c_str(), t, AsFloat(v.Value),
                              AsFloat(v.Default));
    case 1:
        return Format("RenderParameterValue(%s, %s, val %s)", s.c_str(), t,
                              Format("0x%x", v.Colour).c_str());
    case 2:
        return Format("RenderParameterValue(%s, %s, val %s '%s')", s.c_str(), t, handle.c_str(), file);
    case 3:
        return Format("RenderParameterValue(%s, %s, val %d, def %d)", s.c_str(), t, int(uint8_t(v.Value)),
                              int(uint8_t(v.Default)));
    case 4:
        return Format("RenderParameterValue(%s, %s, val %d, def %d)", s.c_str(), t, int32_t(v.Value),
                              int32_t(v.Default));
    default:
        return Format(
            "ShaderSem: %s\nDataType: %d, FloatValue: %f, DefaultFloatValue: %f, AssetHandleValue: %s, ColorValue: %s",
            s.c_str(), int(v.DataType), AsFloat(v.Value), AsFloat(v.Default), handle.c_str(),
            Format("0x%x", v.Colour).c_str());
    }
}

}  // namespace ZynGfx
