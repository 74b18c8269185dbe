// zyngfx/shaderd3d.cpp
// The shader asset: loading by name, the description document and the device objects made
// from the compiled code. Compiling itself is the back end's (zyngfx/be/shader.cpp).
#include "zyngfx/shaderd3d.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "zyngfx/be/vulkan.h"
#include "zyngfx/shadersem.h"
#include "zyngfx/textformat.h"
#include "zynlib/assets/assetmanager.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"

namespace ZynGfx {

namespace {

constexpr uint32_t kShaderCompileFailed = 1119;

// Every shader that exists, so that device teardown reaches their device objects.
struct LiveShaders {
    ZynLib::Mutex Lock;
    std::set<ShaderD3D*> Shaders;
};
LiveShaders& GetLiveShaders() {
    static LiveShaders live;
    return live;
}

// The channel values a "depends" element may name; the others add nothing.
uint32_t DependsChannelValue(std::string_view name) {
    if (name == "uv1")
        return 1;
    if (name == "uv2")
        return 2;
    if (name == "ALL")
        return 3;
    return 0;
}

}  // namespace

ShaderD3D::ShaderD3D(std::string_view name) : Asset(name), loadName_(name) {
    LiveShaders& live = GetLiveShaders();
    ZynLib::MutexLock lock(live.Lock);
    live.Shaders.insert(this);
}

ShaderD3D::~ShaderD3D() {
    {
        LiveShaders& live = GetLiveShaders();
        ZynLib::MutexLock lock(live.Lock);
        live.Shaders.erase(this);
    }
    BE_Release();
}

ZynLib::AssetID ShaderD3D::RequestAssetID(std::string_view name) {
    AssetManager* manager = AssetManager::GetInstance();
    if (!manager)
        return ZynLib::kNoAssetID;
    return manager->RequestAssetID(kAssetType, name, false, &AssetManager::MakeAssetOf<ShaderD3D>);
}

std::string ShaderD3D::MakeLoadName(std::string_view name) {
    if (name.find_first_of("\\/") != std::string_view::npos)
        return std::string(name);
    return std::string(kFolder) + std::string(name);
}

bool ShaderD3D::LoadFile(const std::string& name, bool personal, void*& data, uint64_t& size) {
    loadName_ = MakeLoadName(name);
    // Defines and tags after a "#" are no part of the file name.
    const std::string fileName = loadName_.substr(0, loadName_.find('#'));
    if (Asset::LoadFile(fileName, personal, data, size))
        return true;
    Debug::Error("ShaderD3D::Load('%s', %d) failed!", fileName.c_str(), int(personal));
    if (loadName_ != name)   // a name of a folder of its own has no fallback
        return Asset::LoadFile(std::string(kFolder) + kFallback, personal, data, size);
    return false;
}

void ShaderD3D::OnLoadCompleted(uint32_t result, const void*, uint64_t) {
    if (result > 1)
        Debug::Error("[ShaderD3D::OnLoadCompleted(error=%d)] cannot process data for Asset '%s'!", int(result),
                     loadName_.c_str());
}

double ShaderD3D::GetKeepAliveTime(double& collectHint) const {
    collectHint = 0.0;
    return 60.0;
}

bool ShaderD3D::Init(const void* data, uint64_t size, uint32_t) {
    if (!data || !BE_Init(static_cast<const char*>(data), size_t(size)))
        return false;
    return BE_Build();
}

bool ShaderD3D::BE_Init(const char* text, size_t size) {
    (void)GetShaderXMLTable();   // registered before the reader looks names up
    ShaderXMLDoc doc;
    if (size > size_t(INT32_MAX) || !doc.LoadFromMemory(text, int32_t(size))) {
        Debug::Error("ShaderD3D::BE_Init(%s): XML error: %s", loadName_.c_str(), doc.GetErrorText().c_str());
        return false;
    }
    const ShaderXMLNode* root = doc.GetRoot();
    if (!root || root->key != ShaderXMLKey::Root) {
        Debug::Error("ShaderD3D::BE_Init(%s): XML error: wrong root %p", loadName_.c_str(),
                     static_cast<const void*>(root));
        return false;
    }
    bool hasProperties = false;
    bool deferred = false;
    for (const auto& child : root->children) {
        if (child->IsComment())
            continue;
        switch (child->key) {
        case ShaderXMLKey::Shader: XML_Shader(*child); break;
        case ShaderXMLKey::Property: {
            const std::string_view name = child->FindAttributeValue(ShaderXMLKey::Name);
            if (name != "SUPPORTS_CT")
                shaderFlags_ |= uint64_t(uint32_t(GetShaderFlagsTable().FindValue(name)));
            break;
        }
        case ShaderXMLKey::Depends: (void)XML_Depends(*child); break;
        case ShaderXMLKey::Properties:
            // The last "properties" element is the one kept, and with it the "deferred" flag.
            hasProperties = true;
            deferred = false;
            for (const auto& property : child->children) {
                if (property->key != ShaderXMLKey::Bool ||
                    std::strcmp(property->FindAttributeValue(ShaderXMLKey::Name), "deferred") != 0)
                    continue;
                const std::string value = property->FindAttributeValue(ShaderXMLKey::Value);
                deferred = strcasecmp(value.c_str(), "1") == 0 || strcasecmp(value.c_str(), "true") == 0 ||
                           strcasecmp(value.c_str(), "yes") == 0;
                break;
            }
            break;
        case ShaderXMLKey::Override:
        case ShaderXMLKey::PerSample:
        case ShaderXMLKey::DynamicScissor: break;
        default: Debug::Error("ShaderD3D::BE_Init(%s): XML error: unknown node", loadName_.c_str()); return false;
        }
    }
    const uint64_t deferredBit = uint64_t(ShaderFlags::SHADERFLAG_DEFERRED);
    shaderFlags_ = hasProperties && deferred ? shaderFlags_ | deferredBit : shaderFlags_ & ~deferredBit;
    return true;
}

void ShaderD3D::XML_Shader(const ShaderXMLNode& element) {
    const std::string_view type = element.FindAttributeValue(ShaderXMLKey::Type);
    const char* name = element.FindAttributeValue(ShaderXMLKey::Name);
    static constexpr std::string_view kStages[3] = {"vertex", "fragment", "compute"};
    const auto stage = std::find(std::begin(kStages), std::end(kStages), type);
    if (stage == std::end(kStages)) {
        Debug::Error("ShaderD3D::XML_Shader(%s): XML error: Unknown shader type %s", loadName_.c_str(),
                     std::string(type).c_str());
        return;
    }
    stageSource_[stage - std::begin(kStages)] = name;
}

bool ShaderD3D::XML_Depends(const ShaderXMLNode& element) {
    const uint32_t semantic = GetShaderSemanticID(element.FindAttributeValue(ShaderXMLKey::Name)) >> 16;
    const uint32_t channel = DependsChannelValue(element.FindAttributeValue(ShaderXMLKey::Value));
    if (channel == 0)
        return false;
    dependsChannels_ |= channel;
    dependsList_.emplace_back(semantic, channel);
    return true;
}

void ShaderD3D::BE_CompileFailed(ShaderErrors error) {
    errorBits_.fetch_or(uint32_t(error), std::memory_order_acq_rel);
    const std::string message = Format("Failed to compile shader '%s'! with error: %s\n%s\n", loadName_.c_str(),
                                       GetShaderErrorsTable().FindName(error), compileLog_.c_str());
    ZynLib::FatalError(message.c_str(), kShaderCompileFailed);
}

VkPipeline ShaderD3D::GetPipeline(const PipelineKey& key) {
    if (!IsCompiled() || HasFlag(ShaderFlags::SHADERFLAG_OVERRIDE))
        return VK_NULL_HANDLE;
    ZynLib::MutexLock lock(lock_);
    const auto found = pipelines_.find(key);
    if (found != pipelines_.end())
        return found->second;
    const VkPipeline pipeline = CreateGraphicsPipeline(key);
    if (pipeline == VK_NULL_HANDLE)
        Debug::Error("ShaderD3D::GetPipeline(%s): no pipeline for blend mode %d, state block %d, primitive type %d",
                     loadName_.c_str(), key.BlendMode, key.StateBlock, key.PrimitiveType);
    // A refused key is remembered too: the draw is skipped without a new try every frame.
    pipelines_.emplace(key, pipeline);
    return pipeline;
}

size_t ShaderD3D::GetPipelineCount() {
    ZynLib::MutexLock lock(lock_);
    return pipelines_.size();
}

void ShaderD3D::BE_Release() {
    ZynLib::MutexLock lock(lock_);
    const VkDevice device = Vulkan::GetDevice();
    for (auto& [key, pipeline] : pipelines_)
        if (pipeline != VK_NULL_HANDLE && device != VK_NULL_HANDLE)
            vkDestroyPipeline(device, pipeline, nullptr);
    pipelines_.clear();
    for (auto& [mask, variant] : variants_) {
        for (VkShaderModule& module : variant.Modules) {
            if (module != VK_NULL_HANDLE && device != VK_NULL_HANDLE)
                vkDestroyShaderModule(device, module, nullptr);
            module = VK_NULL_HANDLE;
        }
    }
}

void ShaderD3D::ReleaseDeviceObjectsOfAll() {
    LiveShaders& live = GetLiveShaders();
    ZynLib::MutexLock lock(live.Lock);
    for (ShaderD3D* shader : live.Shaders)
        shader->BE_Release();
}

}  // namespace ZynGfx
