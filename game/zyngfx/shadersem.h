// zyngfx/shadersem.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/nametable.h"
#include "zynlib/core/mutex.h"

namespace ZynGfx {

// The named inputs of shaders. A parameter id carries the semantic in its upper 16 bits and
// 0x80 in its lower 16.
enum class ShaderSem : int32_t {
#define VESK_SHADER_SEM(name) name,
#include "zyngfx/shadersem.def"
#undef VESK_SHADER_SEM
    ENUMSIZE
};
using ShaderSemTable = Tables::NameTable<ShaderSem, size_t(ShaderSem::ENUMSIZE)>;
const ShaderSemTable& GetShaderSemTable();

constexpr uint32_t MakeParameterId(ShaderSem semantic) { return uint32_t(semantic) << 16 | 0x80u; }

enum class RenderParamDataType : int32_t { Float, Color, Texture, Bool, Int, Count };
const Tables::NameTable<RenderParamDataType, size_t(RenderParamDataType::Count)>& GetRenderParamDataTypeTable();
enum class RenderParamType : int32_t {
    Float, ValueSource, ColorSource, Color, Texture, Bool, Int, Linear, FadeIn, FadeOut, Loop, Rotation, Custom, Glow,
    Count
};
const Tables::NameTable<RenderParamType, size_t(RenderParamType::Count)>& GetRenderParamTypeTable();

// The semantic names by number, for turning parameter ids back into names.
class ShaderSemanticNames {
public:
    static ShaderSemanticNames& Get();
    // The name of a parameter id; empty for a broken id or a number past the list.
    std::string Lookup(uint32_t parameterId) const;
    size_t GetCount() const;
    // The number of a name, appended when the list does not hold it yet (shader documents
    // and compiled programs name semantics of their own).
    uint32_t FindOrAdd(std::string_view name);

private:
    ShaderSemanticNames();
    mutable ZynLib::Mutex lock_;
    std::vector<std::string> names_;
};

// The parameter id of a semantic name (found or appended): its number << 16 | 0x80.
uint32_t GetShaderSemanticID(std::string_view name);

// "Semantic(EIdx %d, Name '%s')", or the broken-id form.
std::string DescribeSemantic(uint32_t parameterId);

// One value of one semantic, set per material or per object.
struct RenderParameterValue {
    uint32_t ParameterId = 0;
    uint32_t DataType = 0;
    uint32_t Value = 0;     // float, int32 or a bool in the low byte, by DataType
    uint32_t Default = 0;
    uint32_t TextureHandle = 0;   // 24-bit index, kind in the high byte (5: texture)
    uint32_t Colour = 0;
};
std::string DescribeRenderParameterValue(const RenderParameterValue& value);

}  // namespace ZynGfx
