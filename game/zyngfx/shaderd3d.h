// zyngfx/shaderd3d.h
#pragma once
#include <vulkan/vulkan.h>

#include <array>
#include <atomic>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zyngfx/shadertables.h"
#include "zynlib/assets/asset.h"
#include "zynlib/core/mutex.h"

namespace ZynGfx {

struct RenderFBO;

// The draw state one graphics pipeline of a shader is made for. Ordered by framebuffer,
// state block, blend mode, vertex declaration, primitive type and cull mode.
struct PipelineKey {
    int32_t CullMode = 8;          // 1 none, 2 clockwise, 3 counter-clockwise, 8 from the render states
    int32_t PrimitiveType = 5;     // 1 point list ... 5 triangle strip, 6 triangle fan
    int32_t VertexDeclaration = 0;
    int32_t BlendMode = 0;
    int32_t StateBlock = 0;
    RenderFBO* Framebuffer = nullptr;   // null: the back end's present render pass

    auto Tie() const {
        return std::make_tuple(reinterpret_cast<uintptr_t>(Framebuffer), StateBlock, BlendMode, VertexDeclaration,
                               PrimitiveType, CullMode);
    }
    friend bool operator<(const PipelineKey& a, const PipelineKey& b) { return a.Tie() < b.Tie(); }
    friend bool operator==(const PipelineKey& a, const PipelineKey& b) { return a.Tie() == b.Tie(); }
};

// The compiled stages of one vertex-input variant: SPIR-V words per stage (vertex,
// fragment, compute; empty where absent) and the vertex inputs the program reads.
struct ShaderCompileOutput {
    std::vector<uint32_t> Code[3];
    uint64_t VertexInputMask = 0;
};

// One shader program, loaded by name from its description "shadergl\ogl\<name>.xml",
// whose stages are GLSL files under "shadergl/glsl/" compiled at run time. The asset holds
// the SPIR-V of its base variant for the program's life and makes the device objects
// (modules, pipelines) from it on demand, so that a re-created device only makes them again.
class ShaderD3D : public ZynLib::Asset {
public:
    static constexpr uint32_t kAssetType = ZynLib::AssetType::Shader;
    static constexpr const char* kFolder = "shadergl\\ogl\\";
    static constexpr const char* kFallback = "tag";

    explicit ShaderD3D(std::string_view name);
    ~ShaderD3D() override;

    // The id of the shader asset `name` (made on first request).
    static ZynLib::AssetID RequestAssetID(std::string_view name);

    // --- asset ---
    // Reads the description, then compiles the base variant. False (logged) for a broken
    // description; a compile failure is fatal.
    [[nodiscard]] bool Init(const void* data, uint64_t size, uint32_t slotFlags) override;
    void Unload() override { BE_Release(); }
    // Shaders are unloaded only on purpose, never by the clean-up thread.
    bool CanCollect(double, double) override { return false; }
    // Loads the description of the load name; a name without a folder that has no file
    // falls back to the "tag" shader's description.
    [[nodiscard]] bool LoadFile(const std::string& name, bool personal, void*& data, uint64_t& size) override;
    const char* GetFileExtensions() const override { return "xml"; }
    void OnLoadCompleted(uint32_t result, const void* data, uint64_t size) override;
    double GetKeepAliveTime(double& collectHint) const override;

    // "shadergl\ogl\" + name, unless the name has a folder of its own.
    static std::string MakeLoadName(std::string_view name);
    const std::string& GetLoadName() const { return loadName_; }

    // --- description (tests call these with a document of their own) ---
    // Reads the description text into the stage list, flags and dependencies; false
    // (logged) for text that does not parse, a wrong root or an unknown element.
    [[nodiscard]] bool BE_Init(const char* text, size_t size);
    // Compiles the base variant with every vertex input declared; true once compiled.
    [[nodiscard]] bool BE_Build();
    void XML_Shader(const ShaderXMLNode& element);
    bool XML_Depends(const ShaderXMLNode& element);

    const std::string& GetStageSource(int stage) const { return stageSource_[stage]; }
    uint64_t GetShaderFlags() const { return shaderFlags_; }
    bool HasFlag(ShaderFlags flag) const { return (shaderFlags_ & uint64_t(flag)) != 0; }
    bool IsCompiled() const { return compiled_.load(std::memory_order_acquire) != 0; }
    uint32_t GetErrorBits() const { return errorBits_.load(std::memory_order_acquire); }
    uint64_t GetVertexInputMask() const { return vertexInputMask_; }
    const std::string& GetCompileLog() const { return compileLog_; }
    void AppendCompileLog(std::string_view text) { compileLog_ += text; }
    // Records the failure and ends the program with fatal error 1119, quoting the log.
    [[noreturn]] void BE_CompileFailed(ShaderErrors error);

    // --- pipelines (render thread) ---
    // The pipeline of the key, made now when the shader is compiled; null while it is not
    // (the caller skips its draw) or when the device refuses it (logged once per key).
    VkPipeline GetPipeline(const PipelineKey& key);
    // Destroys modules and pipelines; the compiled code stays.
    void BE_Release();
    // Device teardown: every shader's device objects go before the device does.
    static void ReleaseDeviceObjectsOfAll();
    size_t GetPipelineCount();

private:
    // The stage modules of the vertex-input variant `mask`, compiled on first use; null
    // without a device.
    const VkShaderModule* GetVariantModules(uint64_t mask);
    VkPipeline CreateGraphicsPipeline(const PipelineKey& key);

    std::atomic<uint32_t> errorBits_{0};
    uint32_t quality_ = 2;
    uint64_t shaderFlags_ = 0;
    std::string compileLog_;
    std::string loadName_;
    std::string stageSource_[3];
    uint32_t dependsChannels_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> dependsList_;
    std::atomic<uint32_t> compiled_{0};
    uint64_t vertexInputMask_ = 0;

    struct Variant {
        ShaderCompileOutput Code;   // kept: a new device makes the modules again from it
        VkShaderModule Modules[3] = {VK_NULL_HANDLE, VK_NULL_HANDLE, VK_NULL_HANDLE};
    };
    ZynLib::Mutex lock_;   // variants and pipelines
    std::map<uint64_t, Variant> variants_;
    std::map<PipelineKey, VkPipeline> pipelines_;   // a refused key keeps a null entry
};

}  // namespace ZynGfx
