// zyngfx/videobase.cpp
#include "zyngfx/videobase.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "gamelib/framesync.h"
#include "zyngfx/be/commandbuffer.h"
#include "zyngfx/be/framebuffer.h"
#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/videoassetthread.h"
#include "zyngfx/be/videobe.h"
#include "zyngfx/be/vulkan.h"
#include "zyngfx/gamewindow.h"
#include "zyngfx/renderqueue.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/scenepassstate.h"
#include "zyngfx/textformat.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/vbiregistry.h"

namespace {

// Job kinds that touch the graphics device and wait while the display changes.
constexpr uint32_t kDisplayChangeJobKinds = 14;

// Without focus a tick sleeps this long, unless the CPU throttle is off.
constexpr uint32_t kUnfocusedSleepMs = 75;
// How long a lost device is re-created every tick before the game gives up.
constexpr double kDeviceRecreateSeconds = 30.0;
constexpr uint32_t kDeviceNotRecreated = 1061;
constexpr uint32_t kOutOfRenderQueues = 1060;

double NowSeconds() { return ZynLib::NanosecondsToSeconds(ZynLib::GetMonotonicTimeNs()); }

}  // namespace

VideoBase::VideoBase()
    : lastFrameRateTime_(ZynLib::NanosecondsToSeconds(ZynLib::GetMonotonicTimeNs())),
      previousLimiterNs_(ZynLib::GetMonotonicTimeNs()),
      renderQueues_(std::make_unique<ZynGfx::RenderQueue[]>(2 * kRenderQueuesPerFrame)) {}

VideoBase::~VideoBase() { Shutdown(); }

ZynGfx::DisplaySetup VideoBase::MakeSettings(const std::array<int32_t, 9>& renderSettings,
                                             const VideoBaseParameters& parameters) {
    ZynGfx::DisplaySetup setup;
    setup.displayMode = parameters.displayMode;
    setup.displayIndex = parameters.adapterIndex;
    setup.windowWidth = setup.renderWidth = renderSettings[0];
    setup.windowHeight = setup.renderHeight = renderSettings[1];
    setup.presentMode = renderSettings[2];
    setup.aaMode = renderSettings[3];
    setup.upMode = renderSettings[4];
    setup.fsr3FrameGen = renderSettings[5];
    setup.dlssFrameGen = renderSettings[6];
    setup.dlssMode = renderSettings[7];
    setup.dlss = renderSettings[8];
    return setup;
}

int32_t VideoBase::Init(const ZynGfx::DisplaySetup& setup, bool checkGpu) {
    setup_ = setup;
    (void)GetRenderTarget(ZynGfx::RenderTargetDesc::Main());
    if (!assetThread_) {
        assetThread_ = std::make_unique<ZynGfx::VideoAssetThread>();
        assetThread_->Start();
    }
    ZynGfx::RenderSettings* settings = ZynGfx::RenderSettings::Create();
    settings->SetRequestedGPU(parameters_.gpuIndex);
    settings->SetDirectSettings(false);
    backend_ = ZynGfx::VideoDriverHasVulkan();
    ZynGfx::SetWindowForVulkan(backend_);
    if (!backend_) {
        const char* driver = SDL_GetCurrentVideoDriver();
        Debug::Print(Debug::Cat::General, Debug::LevelInfo, "[Render] video driver '%s' has no Vulkan: nothing is drawn",
                     driver ? driver : "none");
    } else if (const int32_t code = ZynGfx::InitGraphicsApi(checkGpu)) {
        return code;
    }

    if (const int32_t code = ZynCreateD3DDevice(setup_))
        return code;
    parameters_.displayMode = setup_.displayMode;
    if (!backend_)
        return 0;

    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    if (const int32_t code = be->CreateSurface())
        return code;
    if (const int32_t code = be->ChoosePhysicalDevice())
        return code;
    if (const int32_t code = be->CreateGraphicsDevice(setup_))
        return code;
    (void)CreateFrameTargets();
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "[Render] %s, swapchain %u x %u",
                 be->DriverText.c_str(), be->SwapChainExtent.width, be->SwapChainExtent.height);
    settings->SetCurrentDisplaySetup(setup_);
    settings->UpdateGfxSettingsTooHigh();
    return 0;
}

void VideoBaseParameters::SetCaptureFramesPerSecond(uint32_t rate) {
    if (rate < 1 || rate > 120) {
        Debug::Error("VideoBaseParameters::SetCaptureFramesPerSecond(rate=%u) ignored, valid range [1,120]", rate);
        return;
    }
    captureRate = uint8_t(rate);
    captureInterval = 1.0 / double(rate);
}

void VideoBase::Shutdown() {
    // The asset thread ends its current pass first: it may upload on the device.
    assetThread_.reset();
    if (ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance()) {
        if (ZynGfx::Vulkan::GetDevice() != VK_NULL_HANDLE)
            vkDeviceWaitIdle(ZynGfx::Vulkan::GetDevice());
        DestroyFrameTargets();
        (void)be->DestroyGraphicsDevice();   // waits for the GPU first
        be->DestroySurface();
        ZynGfx::VideoBE::Destroy();   // the instance
    }
    backend_ = false;
    {
        // The targets reset the queues they still link.
        ZynLib::MutexLock lock(videoLock_);
        renderTargets_.clear();
    }
    queuesHandedOut_ = 0;
    if (ZynGfx::RenderSettings* settings = ZynGfx::RenderSettings::GetInstance())
        settings->SetDirectSettings(true);
    ZynGfx::DestroyGameWindow();
}

bool VideoBase::BeginFrame() {
    if (!backend_)
        return false;
    ZynGfx::RenderSettings* settings = ZynGfx::RenderSettings::Create();
    ZynGfx::VideoBE* be = ZynGfx::VideoBE::GetInstance();
    ZynGfx::Vulkan& vk = ZynGfx::Vulkan::Get();

    if (settings->TakeChanges(ZynGfx::RenderSettings::DeviceLost)) {
        const double now = NowSeconds();
        if (deviceLostSince_ < 0.0) {
            Debug::Error("[Render] graphics device lost, re-creating it");
            deviceLostSince_ = now;
        }
        DestroyFrameTargets();
        (void)be->DestroyGraphicsDevice();
        ZynGfx::DisplaySetup setup = setup_;
        if (be->CreateGraphicsDevice(setup) == 0) {
            setup_ = setup;
            (void)CreateFrameTargets();
            deviceLostSince_ = -1.0;
            settings->TakeChanges(ZynGfx::RenderSettings::SwapchainOutOfDate);
        } else {
            if (now - deviceLostSince_ > kDeviceRecreateSeconds)
                ZynLib::FatalError("[Render] the graphics device could not be re-created", kDeviceNotRecreated);
            settings->RaiseChange(ZynGfx::RenderSettings::DeviceLost);
        }
        return true;
    }

    if (settings->TakeChanges(ZynGfx::RenderSettings::SwapchainOutOfDate)) {
        vk.WaitQueueIdle(0);
        ZynGfx::DisplaySetup setup = setup_;
        int32_t width = 0;
        int32_t height = 0;
        GetGameWindowSize(width, height);
        if (width > 0 && height > 0) {
            setup.windowWidth = setup.renderWidth = width;
            setup.windowHeight = setup.renderHeight = height;
        }
        if (surfaceLost_) {
            be->DestroySwapchain();
            be->DestroySurface();
            surfaceLost_ = be->CreateSurface() != 0;
        }
        const int code = surfaceLost_ ? 210 : be->RecreateSwapchain(setup);
        if (code == 0) {
            setup_ = setup;
            settings->SetCurrentDisplaySetup(setup_);
            const VkExtent2D extent = be->SwapChainExtent;
            if (!finalColour_ || !finalColour_->Texture || uint32_t(finalColour_->Texture->Desc.Width) != extent.width ||
                uint32_t(finalColour_->Texture->Desc.Height) != extent.height) {
                DestroyFrameTargets();
                (void)CreateFrameTargets();
            }
        } else {
            // Tried again before every frame; meanwhile frames run unpresented.
            settings->RaiseChange(ZynGfx::RenderSettings::SwapchainOutOfDate);
        }
        // Every image is free again: a semaphore left signalled by an unsubmitted frame is replaced.
        for (uint32_t f = 0; f < ZynGfx::Vulkan::FramesInFlight; ++f) {
            ZynGfx::FrameContext& frame = vk.GetFrame(f);
            if (!frame.AcquireSemaphoreStale)
                continue;
            vkDestroySemaphore(vk.Device, frame.AcquireSemaphore, nullptr);
            frame.AcquireSemaphore = ZynGfx::VideoBE::CreateSemaphore();
            frame.AcquireSemaphoreStale = false;
        }
    }
    return false;
}

ZynGfx::RenderQueue* VideoBase::GetNewRenderQueue(const char* name) {
    if (queuesHandedOut_ >= kRenderQueuesPerFrame || !renderQueues_) {
        const std::string text = ZynGfx::Format("VideoBase::GetNewRenderQueue('%s') Out of render queues (%d/%d)",
                                                name ? name : "null", queuesHandedOut_, kRenderQueuesPerFrame);
        ZynLib::FatalError(text.c_str(), kOutOfRenderQueues);
    }
    ZynGfx::RenderQueue& queue = renderQueues_[GetWriteFrameIndex() * kRenderQueuesPerFrame + queuesHandedOut_++];
    queue.SetName(name);
    queue.Reset();
    return &queue;
}

ZynGfx::RenderTarget* VideoBase::GetRenderTarget(const ZynGfx::RenderTargetDesc& desc) {
    ZynLib::MutexLock lock(videoLock_);
    auto found = renderTargets_.find(desc);
    if (found == renderTargets_.end())
        found = renderTargets_.emplace(desc, std::make_unique<ZynGfx::RenderTarget>(desc)).first;
    else
        found->second->GetHalf(GetWriteFrameIndex()).Desc = desc;
    return found->second.get();
}

uint32_t VideoBase::GetMainOutputA() {
    ZynGfx::RenderTarget* main = GetRenderTarget(ZynGfx::RenderTargetDesc::Main());
    ZynLib::MutexLock lock(videoLock_);
    return main->GetHalf(GetFrameIndex()).OutputA;
}

uint32_t VideoBase::GetMainOutputB() {
    ZynGfx::RenderTarget* main = GetRenderTarget(ZynGfx::RenderTargetDesc::Main());
    ZynLib::MutexLock lock(videoLock_);
    return main->GetHalf(GetFrameIndex()).OutputB;
}

void VideoBase::CollectRenderTargets(std::vector<ZynGfx::RenderTarget*>& targets) {
    ZynLib::MutexLock lock(videoLock_);
    targets.clear();
    for (auto& [desc, target] : renderTargets_)
        targets.push_back(target.get());
}

void VideoBase::ReleaseRenderTargetFrames() {
    ZynLib::MutexLock lock(videoLock_);
    for (auto& [desc, target] : renderTargets_)
        target->ReleaseFrame(GetFrameIndex());
}

void VideoBase::StartFrameSet() {
    frameSet_ ^= 1u;
    queuesHandedOut_ = 0;
}

bool VideoBase::RenderScene(bool) {
    const uint64_t renderFlags = ZynGfx::RenderSettings::Create()->GetRenderFlags();
    std::vector<ZynGfx::RenderTarget*> targets;
    CollectRenderTargets(targets);
    allTargetsRendered_ = true;
    for (ZynGfx::RenderTarget* target : targets) {
        ZynGfx::RenderTargetHalf& half = target->GetHalf(GetFrameIndex());
        ZynGfx::ScenePassState& state = ZynGfx::ScenePassState::Get();
        state.ResetForFrame(half.Desc.FrameKind, renderFlags);
        // The first queue linked is the target's view; a second one the other view slot.
        int slot = 0;
        for (auto it = half.Queues.begin(); it != half.Queues.end() && slot < ZynGfx::ScenePassState::kViewSlots;
             ++it)
            state.SetView(slot++, it->second);
        if (half.Desc.FrameKind == ZynGfx::RenderFrameID::Main)
            RecordMainFrame();
        // Scene passes that draw the views' items come with the render items.
        half.LastResult = state.HasFrameSucceeded();
        allTargetsRendered_ = allTargetsRendered_ && half.LastResult;
    }
    ReleaseRenderTargetFrames();
    return true;
}

void VideoBase::RecordMainFrame() {
    if (!backend_ || !finalColour_ || !finalColour_->Texture || !mainFBO_)
        return;
    // The cleared frame: the final pass encodes for the display, so the target holds the
    // clear colour in linear light. The scene passes draw into this pass.
    ZynGfx::CommandBuffer& cb = GetMainCB(false);
    ZynGfx::FBOHelp help(mainFBO_.get(), 0);
    float linear[4];
    for (int i = 0; i < 3; ++i)
        linear[i] = std::pow(clearColour_[i], 2.2f);
    linear[3] = clearColour_[3];
    help.SetClearColor(linear);
    const bool begun = cb.BeginRenderPass(help);
    ZynGfx::ScenePassState::Get().ReportDraw(begun);
    if (!begun)
        return;
    cb.EndRenderPass();
    // The target lives in the general layout, which the frame's descriptors name: a move to
    // the read-only layout here left them naming a layout the image was not in at submit.
    cb.PrepareForSampling(*finalColour_->Texture);
}

void VideoBase::Tick(bool synchronous) {
    ++ticks_;
    if (parameters_.cpuThrottle && !inputFocus_)
        ZynLib::Sleep(kUnfocusedSleepMs);
    CountFrame();
    if (synchronous) {
        // Nothing is rendered in a synchronous tick: what was prepared for it is let go.
        StartFrameSet();
        ReleaseRenderTargetFrames();
        if (ZynLib::VbiRegistry* registry = ZynLib::VbiRegistry::Get())
            registry->Run();
        if (synchronousExitRequest_.load() == 1) {
            Vesk::ChangeClientStatus(Vesk::ClientStatus::Synchronous, false);
            Vesk::GetFrameGoSemaphore().Post();
        }
        afterSynchronousTick_ = true;
        return;
    }

    StartFrameSet();
    const double dt = frameClock_.GetDelta(afterSynchronousTick_);
    ZynLib::GameClock::Instance().Advance(ZynLib::FrameStep(dt, 0.0));
    afterSynchronousTick_ = false;

    if (BeginFrame()) {
        // Device work took this tick: the game goes on, nothing is presented, and what the
        // game prepared for it is let go.
        ReleaseRenderTargetFrames();
        Vesk::GetFrameGoSemaphore().Post();
        ZynLib::UpdateCurTime();
        return;
    }

    // From here the game thread computes the next frame while this one is presented.
    Vesk::GetFrameGoSemaphore().Post();
    ZynLib::UpdateCurTime();
    TickResourceRequests();
    if (backend_) {
        BE_ThreadedRenderStart();
        const bool finalPass = RenderScene(true);
        BE_PresentFrame(finalPass, false);
    } else {
        ReleaseRenderTargetFrames();
    }
    LimitFrameRate();
}

void VideoBase::CountFrame() {
    const double now = ZynLib::NanosecondsToSeconds(ZynLib::GetMonotonicTimeNs());
    ++frameCounter_;
    if (now - lastFrameRateTime_ > 1.0) {
        frameRate_ = float(frameCounter_ / (now - lastFrameRateTime_));
        lastFrameRateTime_ = now;
        frameCounter_ = 0;
    }
}

void VideoBase::LimitFrameRate() {
    int64_t now = ZynLib::GetMonotonicTimeNs();
    const double lastFrameMs = double(now - previousLimiterNs_) * 1e-6;
    previousLimiterNs_ = now;
    smoothedFrameMs_ = 0.1 * smoothedFrameMs_ + 0.9 * lastFrameMs;
    if (!parameters_.frameRateLimit)
        return;
    if (parameters_.frameRateTarget == 0)
        parameters_.frameRateTarget = 60;
    const double wait = 1000.0 / parameters_.frameRateTarget - smoothedFrameMs_;
    if (wait >= 1.0 && wait < 2000.0) {
        ZynLib::Sleep(uint32_t(wait));
        previousLimiterNs_ = ZynLib::GetMonotonicTimeNs();
    }
}

void VideoBase::SetRenderTargetTextureSize(uint32_t handleIndex, uint32_t width, uint32_t height) {
    const uint32_t index = handleIndex & 0xFFFFFF;
    {
        ZynLib::MutexLock lock(targetSizeLock_);
        std::pair<uint32_t, uint32_t>& size = targetSizes_[index];   // first seen: 0 x 0
        if (size == std::make_pair(width, height))
            return;
        size = {width, height};
    }
    const ZynGfx::TextureHandleEntry* entry = textures_.Find(index);
    if (entry && entry->Texture && index != 0) {
        textures_.MarkTextureUsed(ZynGfx::MakeTextureId(index));
        if (assetThread_)
            assetThread_->QueueTextureRefresh(ZynGfx::MakeTextureId(index));
    }
}

bool VideoBase::GetSpecialTextureDescription(std::string_view name, uint32_t handleIndex, ZynGfx::GPUTextureDesc& desc,
                                             uint32_t maxImageSize) {
    constexpr int32_t kFormatRGBA16F = 89;
    if (name.find("-rendertarget") != std::string_view::npos) {
        desc = ZynGfx::GPUTextureDesc{};
        desc.Type = 1;
        desc.Format = kFormatRGBA16F;
        desc.Width = desc.Height = 2;
        desc.Depth = desc.MipLevels = desc.ArrayLayers = 1;
        desc.Usage = 151;
        desc.Samples = 0;
        ZynLib::MutexLock lock(targetSizeLock_);
        const auto found = targetSizes_.find(handleIndex & 0xFFFFFF);
        if (found == targetSizes_.end())
            return false;
        const auto [width, height] = found->second;
        if (width == 0 || height == 0 || width > maxImageSize || height > maxImageSize) {
            Debug::Error("VideoBase::GetSpecialTextureDescription() '%.*s' has no usable size: %u x %u (1 to %u)",
                         int(name.size()), name.data(), width, height, maxImageSize);
            return false;
        }
        desc.Width = int32_t(found->second.first);
        desc.Height = int32_t(found->second.second);
        return true;
    }
    constexpr std::string_view kEnvmap = "i:envmap";
    if (name.substr(0, kEnvmap.size()) != kEnvmap)
        return false;
    // A size the loader would turn into an invalid or enormous image is refused here.
    const std::string_view digits = name.size() > kEnvmap.size() + 1 && name[kEnvmap.size()] == ':'
                                        ? name.substr(kEnvmap.size() + 1)
                                        : std::string_view{};
    uint64_t size = 0;
    bool valid = !digits.empty() && digits.size() <= 9;
    for (size_t i = 0; valid && i < digits.size(); ++i) {
        valid = digits[i] >= '0' && digits[i] <= '9';
        size = size * 10 + uint64_t(digits[i] - '0');
    }
    if (!valid || size == 0 || size > maxImageSize) {
        Debug::Error("VideoBase::GetSpecialTextureDescription() '%.*s' has no usable size (1 to %u)", int(name.size()),
                     name.data(), maxImageSize);
        return false;
    }
    uint32_t chain = 0;
    for (uint64_t s = size; s; s >>= 1)
        ++chain;
    desc = ZynGfx::GPUTextureDesc{};
    desc.Type = 3;
    desc.Format = kFormatRGBA16F;
    desc.Width = desc.Height = int32_t(size);
    desc.Depth = 1;
    desc.ArrayLayers = 6;
    desc.Usage = 159;
    desc.MipLevels = int32_t(std::max<uint32_t>(chain - 1, 1));
    desc.Samples = 0;
    return true;
}

void VideoBase::UpdateDisplaySetup(const ZynGfx::DisplaySetup& setup, bool) { setup_ = setup; }

void VideoBase::SuspendBackgroundWork() {
    if (ZynLib::JobThreadManager* pool = ZynLib::JobThreadManager::Get())
        pool->PauseJobs(kDisplayChangeJobKinds);
    if (assetThread_)
        assetThread_->Pause();
}

void VideoBase::ResumeBackgroundWork() {
    if (assetThread_)
        assetThread_->Resume();
    if (ZynLib::JobThreadManager* pool = ZynLib::JobThreadManager::Get())
        pool->ResumeJobs(kDisplayChangeJobKinds);
}

void VideoBase::TickResourceRequests() {
    textures_.AgeRequests();
    if (assetThread_)
        assetThread_->Wake();
}
