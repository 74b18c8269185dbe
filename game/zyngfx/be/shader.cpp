// zyngfx/be/shader.cpp
#include "zyngfx/be/shader.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv-tools/libspirv.hpp>
#include <spirv-tools/linker.hpp>
#include <spirv-tools/optimizer.hpp>

#include <atomic>
#include <memory>

#include "zyngfx/be/bindlesslayout.h"
#include "zyngfx/be/framebuffer.h"
#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/vertexdeclarations.h"
#include "zyngfx/be/gfxdescriptorset.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vkstruct.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/be/vulkanreport.h"
#include "zyngfx/renderenums.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/shaderd3d.h"
#include "zyngfx/textformat.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/smem.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"

namespace ZynGfx {

namespace {

constexpr EShMessages kMessages = EShMessages(EShMsgSpvRules | EShMsgVulkanRules);
constexpr spv_target_env kToolsTarget = SPV_ENV_VULKAN_1_2;

ZynLib::Mutex& ToolsLock() {
    static ZynLib::Mutex lock;
    return lock;
}
int g_toolUsers = 0;

const TBuiltInResource& CompilerLimits() {
    static const TBuiltInResource limits = [] {
        TBuiltInResource resources = *GetDefaultResources();
        resources.maxSamples = 8;
        return resources;
    }();
    return limits;
}

// Includes are found beside the including file, below the shader source folder.
class ZynFileIncluder : public glslang::TShader::Includer {
public:
    explicit ZynFileIncluder(std::string directory) : directory_(std::move(directory)) {}

    IncludeResult* includeLocal(const char* headerName, const char*, size_t) override { return Include(headerName); }
    IncludeResult* includeSystem(const char* headerName, const char*, size_t) override { return Include(headerName); }
    void releaseInclude(IncludeResult* result) override {
        if (!result)
            return;
        delete static_cast<std::string*>(result->userData);
        delete result;
    }

private:
    IncludeResult* Include(const char* headerName) {
        std::string path = kShaderSourceFolder;
        if (directory_ != ".")
            path += directory_ + "/";
        path += headerName;
        auto text = std::make_unique<std::string>();
        if (!ReadShaderFile(path, *text))
            return nullptr;   // glslang reports the missing include as a parse error
        const std::string* kept = text.release();
        return new IncludeResult(path, kept->data(), kept->size(), const_cast<std::string*>(kept));
    }
    std::string directory_;
};

EShLanguage StageLanguage(int stage) {
    switch (stage) {
    case 0: return EShLangVertex;
    case 1: return EShLangFragment;
    case 2: return EShLangCompute;
    default: return EShLangCount;
    }
}

void AppendTableDefines(std::string& text, const ZynLib::LookupKeyEntry* rows, size_t count, const char* prefix) {
    for (size_t i = 0; i < count; ++i)
        text += Format("#define %s%s %d\n", prefix, rows[i].name, int(rows[i].id));
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void StartShaderTools() {
    ZynLib::MutexLock lock(ToolsLock());
    if (g_toolUsers++ == 0)
        glslang::InitializeProcess();
}

void StopShaderTools() {
    ZynLib::MutexLock lock(ToolsLock());
    if (g_toolUsers > 0 && --g_toolUsers == 0)
        glslang::FinalizeProcess();
}

bool ReadShaderFile(const std::string& path, std::string& text) {
    const ZynLib::FileIO* files = ZynLib::FileIO::Get();
    if (!files || !files->IsInitialised())
        return false;
    const ZynLib::FileInfo info = ZynLib::FileIO::FindFile(path, "", 0, false, true, false);
    if (!info.found)
        return false;
    ZynLib::FileIO::RequestInfo request = ZynLib::FileIO::RequestInfo::FromFileInfo(info);
    ZynLib::FileIO::RequestPtr handle;
    ZynLib::FileIO::LoadFile(handle, request);
    ZynLib::FileIO::ResultData result;
    const uint32_t code = ZynLib::FileIO::WaitForResult(handle, &result);
    const bool read = code <= ZynLib::FileIO::ResultSignatureFailed && (result.data || result.size == 0);
    if (read)
        text.assign(static_cast<const char*>(result.data), size_t(result.size));
    if (result.data)
        SMem::Free(result.data);
    handle.Cancel();
    return read;
}

void JoinContinuedLines(std::string& text) {
    for (const char* pair : {"\\\r\n", "\\\n"}) {
        const size_t length = std::char_traits<char>::length(pair);
        size_t out = 0;
        for (size_t in = 0; in < text.size();) {
            if (text.compare(in, length, pair) == 0) {
                in += length;
                continue;
            }
            text[out++] = text[in++];
        }
        text.resize(out);
    }
}

std::string BE_MakePrologue(std::string_view assetName, std::string_view sourceName) {
    std::string text;
    text.reserve(8000);
    text += "\n#version 450\n";
    text += Format("//program %s\n//shader:%s\n\n", std::string(assetName).c_str(), std::string(sourceName).c_str());
    text += "#extension GL_GOOGLE_include_directive : require\n\n";
    text += "#extension GL_EXT_nonuniform_qualifier : require\n\n";
    text += "#extension GL_EXT_samplerless_texture_functions : require\n\n";
    text += "#define MASTER /*def or ndef*/\n";

    // The table the draws address is the one this device was given, never more.
    const Vulkan& vk = Vulkan::Get();
    const BindlessLayout& table = vk.Bindless;
    text += Format("#define GFX_BINDLESS_COUNT %zu\n", size_t(table.GetImageSlots()));
    text += Format("#define GFX_SAMPLER_COUNT %u\n", table.Samplers);
    text += Format("#define GFX_INPUT_ATTACHMENT_COUNT %u\n", table.InputAttachments);
    text += Format("#define GFX_STORAGE_IMAGE_COUNT %u\n", table.StorageSlots);
    if (table.Indexed)
        text += "#define GFX_BINDLESS_INDEXED /*def or ndef*/\n";
    text += Format("#define GFX_MAX_FORWARD_ENVMAP_PROBES %d\n", 5);
    text += Format("#define GFX_MAX_VOLUME_TYPES %d\n", 3);
    text += Format("#define GFX_MAX_CSM %d\n", 5);

    const RenderSettings* settings = RenderSettings::GetInstance();
    const int32_t aaMode = settings ? settings->GetCurrentDisplaySetup().aaMode : 0;
    static constexpr const char* kAADefines[] = {
        "", "", "", "",
        "#define AAMODE_MSAA_2X /*def or ndef*/\n#define MAIN_MSAA 2\n",
        "#define AAMODE_MSAA_4X /*def or ndef*/\n#define MAIN_MSAA 4\n",
        "#define AAMODE_MSAA_8X /*def or ndef*/\n#define MAIN_MSAA 8\n",
        "#define AAMODE_MSAA_16X /*def or ndef*/\n#define MAIN_MSAA 16\n",
        "#define AAMODE_SSAA_2X /*def or ndef*/\n", "#define AAMODE_SSAA_4X /*def or ndef*/\n",
        "#define AAMODE_SSAA_6X /*def or ndef*/\n", "#define AAMODE_SSAA_9X /*def or ndef*/\n",
        "#define AAMODE_TAA /*def or ndef*/\n",
        "#define AAMODE_TAA /*def or ndef*/\n\t\t#define AAMODE_TAA_HALF /*def or ndef*/\n",
    };
    if (aaMode >= 0 && size_t(aaMode) < std::size(kAADefines))
        text += kAADefines[aaMode];
    const char* ms = aaMode >= 4 && aaMode <= 7 ? "MS" : "";
    text += Format("#define sampler2D_AUTOMS sampler2D%s\n#define samplerAUTO_MAIN_UP sampler2D%s\n", ms, ms);
    text += Format("#define image2D_AUTOMS image2D%s\n#define imageAUTO_MAIN_UP image2D%s\n", ms, ms);
    text += Format("#define texture2D_AUTOMS texture2D%s\n#define textureAUTO_MAIN_UP texture2D%s\n", ms, ms);
    text += Format("#define subpassInput_AUTOMS subpassInput%s\n#define subpassInputAUTO_MAIN_UP texture2D%s\n", ms,
                   ms);

    text += "\n";
    const auto& descriptorTypes = GetDescriptorTypeTable();
    AppendTableDefines(text, descriptorTypes.GetRows().data(), descriptorTypes.GetRows().size(), "");
    // Sampler states by their upper-case names: SAMPLER_RT_CLAMP_LINEAR.
    for (const ZynLib::LookupKeyEntry& row : GetSamplerTable().GetRows())
        text += Format("#define SAMPLER_%s %d\n", UpperCase(row.name).c_str(), int(row.id));
    for (const ZynLib::LookupKeyEntry& row : GetPLSTable().GetRows())
        text += Format("#define %s %d\n", row.name, int(row.id));
    text += "\n";
    // Each table up to and with its none value, which thereby names the entry count.
    for (const ZynLib::LookupKeyEntry& row : GetVertexLocationTable().GetRows())
        text += Format("#define %s %d\n", row.name, int(row.id));
    text += "#define VERTEXLOCATION_ENUMSIZE 22\n";
    for (const ZynLib::LookupKeyEntry& row : GetVertexTypeTable().GetRows())
        text += Format("#define %s %d\n", row.name, int(row.id));
    text += "#define VERTEXTYPE_ENUMSIZE 27\n\n";
    for (const ZynLib::LookupKeyEntry& row : GetShaderFlagsTable().GetRows())
        text += row.id == 0 ? Format("#define %s (0)\n", row.name)
                            : Format("#define %s (1 << %d)\n", row.name, __builtin_ctz(uint32_t(row.id)));
    return text;
}

bool BE_AssembleStage(std::string_view assetName, std::string_view sourceName, const std::string& head,
                      std::string& output) {
    output = BE_MakePrologue(assetName, sourceName);
    output.reserve(output.size() + head.size() + 8000);
    output += "\n";
    output += head;
    output += "\n#line 1\n";
    std::string file;
    const bool found = ReadShaderFile(std::string(kShaderSourceFolder) + std::string(sourceName), file);
    output += file;
    JoinContinuedLines(output);
    return found;
}

std::string BE_MakeStageHead(std::string_view assetName, int stage, uint64_t vertexInputMask) {
    std::string head;
    head.reserve(4000);
    if (stage != 0)
        return head;
    head += "\n";
    for (uint32_t bit = 0; bit < uint32_t(VertexLocation::VERTEXLOCATION_ENUMSIZE); ++bit) {
        if (!(vertexInputMask >> bit & 1))
            continue;
        const VertexLocation location = VertexLocation(bit);
        const char* name = GetVertexLocationTable().FindName(location);
        const char* type = "vec4";
        if (location == VertexLocation::VERTEXLOCATION_POSITION || location == VertexLocation::VERTEXLOCATION_TANGENT ||
            location == VertexLocation::VERTEXLOCATION_BINORMAL ||
            location == VertexLocation::VERTEXLOCATION_PREVPOSITION)
            type = "vec3";
        else if (location == VertexLocation::VERTEXLOCATION_INSTANCE5 && assetName == "shadergl\\ogl\\volume_dist")
            type = "uvec4";
        head += Format("layout(location = %s)\t\tin %s SPECIAL_%s;\n", name, type, name);
        head += Format("#define IN_%s\tSPECIAL_%s\n", name, name);
    }
    head += "\n";
    return head;
}

glslang::TShader* BE_LoadStage(ShaderD3D& asset, int stage, uint64_t vertexInputMask, std::string& text) {
    const std::string& source = asset.GetStageSource(stage);
    const std::string head = BE_MakeStageHead(asset.GetLoadName(), stage, vertexInputMask);
    if (!BE_AssembleStage(asset.GetLoadName(), source, head, text)) {
        asset.AppendCompileLog(Format("BE_LoadStage(%s) FAILED to LoadShader stage %d '%s'\n",
                                      asset.GetLoadName().c_str(), stage, source.c_str()));
        asset.BE_CompileFailed(ShaderErrors::SHADERERROR_LOAD);
    }
    const EShLanguage language = StageLanguage(stage);
    auto shader = std::make_unique<glslang::TShader>(language);
    const char* strings[] = {text.c_str()};
    shader->setStrings(strings, 1);
    shader->setAutoMapLocations(true);
    shader->setEnvInput(glslang::EShSourceGlsl, language, glslang::EShClientVulkan, 120);
    shader->setEnvInputVulkanRulesRelaxed();
    shader->setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_2);
    shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_2);
    shader->setEntryPoint("main");
    shader->setSourceEntryPoint("main");
    const size_t slash = source.find_last_of("/\\");
    ZynFileIncluder includer(slash == std::string::npos ? std::string(".") : source.substr(0, slash));
    if (!shader->parse(&CompilerLimits(), 420, ENoProfile, false, false, kMessages, includer)) {
        asset.AppendCompileLog(Format("BE_LoadStage(%s) FAILED to parse shader stage %d '%s' with:\n",
                                      asset.GetLoadName().c_str(), stage, source.c_str()));
        asset.AppendCompileLog(shader->getInfoLog());
        asset.AppendCompileLog(shader->getInfoDebugLog());
        asset.BE_CompileFailed(ShaderErrors::SHADERERROR_PARSE);
    }
    return shader.release();
}

bool BE_Compile(ShaderD3D& asset, ShaderCompileOutput& output, uint64_t vertexInputMask, bool reflect) {
    const std::string& name = asset.GetLoadName();
    glslang::TProgram program;
    std::string texts[3];
    std::unique_ptr<glslang::TShader> shaders[3];
    const auto load = [&](int stage) {
        if (asset.GetStageSource(stage).empty())
            return;
        shaders[stage].reset(BE_LoadStage(asset, stage, vertexInputMask, texts[stage]));
        program.addShader(shaders[stage].get());
    };
    if (!asset.GetStageSource(2).empty()) {
        load(2);
    } else {
        load(0);
        load(1);
    }
    if (!program.link(kMessages)) {
        asset.AppendCompileLog(Format("BE_Compile(%s) FAILED to link with:\n", name.c_str()));
        asset.AppendCompileLog(program.getInfoLog());
        asset.AppendCompileLog(program.getInfoDebugLog());
        asset.BE_CompileFailed(ShaderErrors::SHADERERROR_LINK);
    }
    if (!program.mapIO()) {
        asset.AppendCompileLog(Format("BE_Compile(%s) FAILED to mapIO\n", name.c_str()));
        asset.BE_CompileFailed(ShaderErrors::SHADERERROR_MAPIO);
    }
    for (int stage = 0; stage < 3; ++stage) {
        output.Code[stage].clear();
        if (const glslang::TIntermediate* intermediate = program.getIntermediate(StageLanguage(stage))) {
            spv::SpvBuildLogger logger;
            glslang::GlslangToSpv(*intermediate, output.Code[stage], &logger);
        }
    }

    // The stages become one optimised module with an entry point per stage.
    std::vector<std::vector<uint32_t>> binaries;
    for (const std::vector<uint32_t>& code : output.Code)
        if (!code.empty())
            binaries.push_back(code);
    spvtools::Context context(kToolsTarget);
    std::vector<uint32_t> linked;
    (void)spvtools::Link(context, binaries, &linked);
    spvtools::Optimizer optimizer(kToolsTarget);
    optimizer.SetMessageConsumer([](spv_message_level_t, const char*, const spv_position_t&, const char*) {});
    optimizer.RegisterPerformancePasses();
    std::vector<uint32_t> optimised;
    if (!optimizer.Run(linked.data(), linked.size(), &optimised)) {
        asset.AppendCompileLog(Format("BE_Compile(%s) optimizer failed!\n", name.c_str()));
        asset.BE_CompileFailed(ShaderErrors::SHADERERROR_OPTIMIZER);
    }
    for (std::vector<uint32_t>& code : output.Code)
        if (!code.empty())
            code = optimised;

    if (!program.buildReflection()) {
        asset.AppendCompileLog(Format("BE_Compile(%s) buildReflection failed!\n", name.c_str()));
        asset.BE_CompileFailed(ShaderErrors::SHADERERROR_REFLECTION);
    }
    // The vertex inputs the program really reads: declared ones it ignores set no bit.
    output.VertexInputMask = 0;
    for (int i = 0; i < program.getNumPipeInputs(); ++i) {
        const std::string inputName = program.getPipeInput(i).name;
        constexpr std::string_view kPrefix = "SPECIAL_";
        if (inputName.rfind(kPrefix, 0) != 0)
            continue;
        const VertexLocation location = GetVertexLocationTable().FindValue(inputName.substr(kPrefix.size()));
        if (location != VertexLocation::VERTEXLOCATION_ENUMSIZE)
            output.VertexInputMask |= uint64_t(1) << uint32_t(location);
    }
    (void)reflect;   // the parameter blocks are read once the parameter layout exists
    return true;
}

VkShaderModule BE_CreateShaderModule(const ShaderCompileOutput& output, int stage) {
    auto moduleCreateInfo = VkStruct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    moduleCreateInfo.codeSize = output.Code[stage].size() * sizeof(uint32_t);
    moduleCreateInfo.pCode = output.Code[stage].data();
    VkShaderModule module = VK_NULL_HANDLE;
    const VkResult result = vkCreateShaderModule(Vulkan::GetDevice(), &moduleCreateInfo, NULL, &module);
    if (result != VK_SUCCESS)
        ReportVulkanFailure("vkCreateShaderModule(dev, &moduleCreateInfo, NULL, &out.ShaderModule[stage])", result,
                            "zyngfx/be/shader", __LINE__);
    return module;
}

// ---------------------------------------------------------------- the asset's device side

bool ShaderD3D::BE_Build() {
    ShaderCompileOutput output;
    (void)BE_Compile(*this, output, ~uint64_t(0), true);
    vertexInputMask_ = output.VertexInputMask;
    compiled_.store(1, std::memory_order_release);
    return true;
}

const VkShaderModule* ShaderD3D::GetVariantModules(uint64_t mask) {
    if (Vulkan::GetDevice() == VK_NULL_HANDLE)
        return nullptr;
    auto found = variants_.find(mask);
    if (found == variants_.end()) {
        // Only the inputs this variant is given are declared: a pipeline must feed every
        // input its vertex stage has.
        Variant variant;
        (void)BE_Compile(*this, variant.Code, mask, false);
        found = variants_.emplace(mask, std::move(variant)).first;
    }
    Variant& variant = found->second;
    for (int stage = 0; stage < 3; ++stage)
        if (variant.Modules[stage] == VK_NULL_HANDLE && !variant.Code.Code[stage].empty())
            variant.Modules[stage] = BE_CreateShaderModule(variant.Code, stage);
    return variant.Modules;
}

VkPipeline ShaderD3D::CreateGraphicsPipeline(const PipelineKey& key) {
    Vulkan& vk = Vulkan::Get();
    const VertexDeclarationEntry& declaration =
        VertexDeclarations::Get().GetVertexDeclarationEntry(key.VertexDeclaration);
    const uint64_t mask = vertexInputMask_ & declaration.SlotMask;
    const VkShaderModule* modules = GetVariantModules(mask);
    if (!modules)
        return VK_NULL_HANDLE;
    // Every render pass of a framebuffer object is compatible with the one of flags 0.
    const VkRenderPass renderPass =
        key.Framebuffer ? key.Framebuffer->GetOrCreateRenderPass(FBOHelp(key.Framebuffer, 0)) : vk.PresentRP;
    if (renderPass == VK_NULL_HANDLE || modules[0] == VK_NULL_HANDLE)
        return VK_NULL_HANDLE;

    VkPipelineShaderStageCreateInfo stages[2] = {};
    uint32_t stageCount = 0;
    const VkShaderStageFlagBits bits[2] = {VK_SHADER_STAGE_VERTEX_BIT, VK_SHADER_STAGE_FRAGMENT_BIT};
    for (int stage = 0; stage < 2; ++stage) {
        if (modules[stage] == VK_NULL_HANDLE)
            continue;
        stages[stageCount] = VkStruct<VkPipelineShaderStageCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        stages[stageCount].stage = bits[stage];
        stages[stageCount].module = modules[stage];
        stages[stageCount].pName = "main";
        ++stageCount;
    }

    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    declaration.MakeInputState(mask, bindings, attributes);
    auto vertexInput = VkStruct<VkPipelineVertexInputStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    vertexInput.vertexBindingDescriptionCount = uint32_t(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();
    auto assembly = VkStruct<VkPipelineInputAssemblyStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    if (key.PrimitiveType >= 1 && key.PrimitiveType <= 6) {
        assembly.topology = VkPrimitiveTopology(key.PrimitiveType - 1);
        assembly.primitiveRestartEnable = key.PrimitiveType == 3 || key.PrimitiveType == 5 || key.PrimitiveType == 6;
    } else {
        assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
        assembly.primitiveRestartEnable = VK_TRUE;
    }
    auto viewport = VkStruct<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    auto raster = VkStruct<VkPipelineRasterizationStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = key.CullMode == 2 || key.CullMode == 3 ? VK_CULL_MODE_FRONT_BIT : VK_CULL_MODE_NONE;
    raster.frontFace = key.CullMode == 3 ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    raster.lineWidth = 1.0f;
    auto multisample = VkStruct<VkPipelineMultisampleStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    GPUTextureDesc samples;
    samples.Samples = key.Framebuffer ? key.Framebuffer->GetSampleLevel() : 0;
    multisample.rasterizationSamples = samples.GetSamples();
    auto depth = VkStruct<VkPipelineDepthStencilStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
    depth.depthCompareOp = VK_COMPARE_OP_ALWAYS;
    // Until the render-state presets exist every pipeline writes all colour channels unblended.
    VkPipelineColorBlendAttachmentState attachments[RenderFBO::kSlots] = {};
    for (VkPipelineColorBlendAttachmentState& attachment : attachments)
        attachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                                    VK_COLOR_COMPONENT_A_BIT;
    auto blend = VkStruct<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    blend.attachmentCount = key.Framebuffer ? uint32_t(key.Framebuffer->ColorRTCount()) : 1;
    blend.pAttachments = attachments;
    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                            VK_DYNAMIC_STATE_DEPTH_BIAS};
    auto dynamic = VkStruct<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamic.dynamicStateCount = uint32_t(std::size(dynamicStates));
    dynamic.pDynamicStates = dynamicStates;

    auto info = VkStruct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    info.stageCount = stageCount;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = vk.PipelineLayouts[Vulkan::PIPELINE_LAYOUT_DIRECT];
    info.renderPass = renderPass;
    info.subpass = 0;
    VkPipeline ret = VK_NULL_HANDLE;
    const VkResult result = vkCreateGraphicsPipelines(Vulkan::GetDevice(), Vulkan::GetPipelineCache(), 1, &info, NULL,
                                                      &ret);
    if (result != VK_SUCCESS)
        ReportVulkanFailure("vkCreateGraphicsPipelines(Vulkan.GetDevice(), Vulkan.GetPipelineCache(), 1, &info, NULL, &ret)",
                            result, "zyngfx/be/shader", __LINE__);
    return ret;
}

}  // namespace ZynGfx
