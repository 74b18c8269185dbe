// zyngfx/be/shader.h
// The back end's part of the shaders: the stage text, compiling it to SPIR-V with glslang
// and SPIRV-Tools, and the run-time shader tools' start and stop.
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace glslang {
class TShader;
}

namespace ZynGfx {

class ShaderD3D;
struct ShaderCompileOutput;

// Starts glslang once for the process; Stop ends it (the back end's teardown). Both nest.
void StartShaderTools();
void StopShaderTools();

// The folder of the GLSL stage files and their includes.
inline constexpr const char* kShaderSourceFolder = "shadergl/glsl/";

// The whole text of a file of the game data; false when it is missing or unreadable.
bool ReadShaderFile(const std::string& path, std::string& text);

// The engine-wide prologue of every stage: version, extensions and the defines generated
// from the render settings, the device and the engine's tables.
std::string BE_MakePrologue(std::string_view assetName, std::string_view sourceName);
// The stage text: prologue, stage head, "#line 1" and the stage file; continued lines
// joined. False when the stage file is missing (the output then lacks it).
bool BE_AssembleStage(std::string_view assetName, std::string_view sourceName, const std::string& head,
                      std::string& output);
// Removes every backslash-newline pair (CR-LF or LF), joining continued lines.
void JoinContinuedLines(std::string& text);

// The declarations of the vertex inputs of `vertexInputMask` (vertex stage only; empty for
// the others), each under its IN_ name.
std::string BE_MakeStageHead(std::string_view assetName, int stage, uint64_t vertexInputMask);
// A parsed glslang shader of one stage, or the fatal compile failure of the asset.
glslang::TShader* BE_LoadStage(ShaderD3D& asset, int stage, uint64_t vertexInputMask, std::string& text);
// Compiles the asset's stages into `output` (one optimised module shared by the stages);
// with `reflect`, records the vertex inputs the program reads. Fatal on any failure.
bool BE_Compile(ShaderD3D& asset, ShaderCompileOutput& output, uint64_t vertexInputMask, bool reflect);
// The module of one stage's words; fatal when the device refuses it.
VkShaderModule BE_CreateShaderModule(const ShaderCompileOutput& output, int stage);

}  // namespace ZynGfx
