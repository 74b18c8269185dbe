// zyngfx/videobase.h
#pragma once
#include <vulkan/vulkan.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zyngfx/displaysetup.h"
#include "zyngfx/be/texturehandletable.h"
#include "zyngfx/rendertarget.h"
#include "zynlib/assets/asset.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/singleton.h"

// The renderer's parameters that outlive a display setup.
struct VideoBaseParameters {
    int32_t adapterIndex = 0;
    int32_t displayMode = ZynGfx::DisplayMode::Windowed;
    // Until the back end presents with vertical sync, the limiter is what keeps the main
    // loop from spinning through empty frames.
    bool frameRateLimit = true;
    // The game's one default frame-rate target (the "frameratetarget" option's too).
    static constexpr uint32_t kDefaultFrameRateTarget = 120;
    uint32_t frameRateTarget = kDefaultFrameRateTarget;   // frames per second; 0 means 60
    // Without focus a tick sleeps, unless "-nocputhrottle" asked for full speed.
    bool cpuThrottle = true;
    // The GPU asked for: -1 automatic, else an index of the back end's GPU list.
    int32_t gpuIndex = -1;
    // Frame capture: the fixed time step of captured frames.
    uint8_t captureRate = 60;
    double captureInterval = 1.0 / 60.0;

    // A rate outside 1-120 is logged and changes nothing.
    void SetCaptureFramesPerSecond(uint32_t rate);
};

namespace ZynGfx {
class CommandBuffer;
class GPURenderTexture;
struct GPUTextureDesc;
class RenderQueue;
struct RenderFBO;
class VideoAssetThread;
}

// The renderer front end: owns the display setup and the game window, and ticks the frame
// on the main thread. One instance, made by the game client's start.
class VideoBase : public ZynLib::Singleton<VideoBase> {
public:
    VideoBase();
    // Shuts the renderer down if it still runs.
    ~VideoBase();

    // The start setup from the client's nine render integers (width and height first; a
    // size of 0 asks for the display's size) and the parameters' display mode.
    static ZynGfx::DisplaySetup MakeSettings(const std::array<int32_t, 9>& renderSettings,
                                             const VideoBaseParameters& parameters);
    // Creates the Vulkan instance, the game window, its surface, chooses the GPU and creates
    // the device with its swapchain; 0 on success, else the failing step's start-up code
    // (nothing is torn down: the caller ends the start). Under a video driver without Vulkan
    // (the dummy driver of headless runs) only the window is made and nothing is drawn.
    [[nodiscard]] int32_t Init(const ZynGfx::DisplaySetup& setup, bool checkGpu);
    // Waits for the GPU, then tears down in the reverse order of creation: device objects,
    // device, surface, instance, window. Safe to call twice.
    void Shutdown();
    // Whether frames go to the GPU (false under a video driver without Vulkan).
    bool HasBackend() const { return backend_; }

    // The main thread's frame tick; `synchronous` is the synchronous bit of the client status
    // as the main loop read it. A normal tick advances the frame clock and the game time,
    // releases the game thread for its next frame and paces the loop; a synchronous tick
    // runs the main-thread handlers itself and releases the game thread only when it asked
    // to leave synchronous mode.
    void Tick(bool synchronous);

    // Takes a new display setup (a window resize). `flag` is for the back end.
    void UpdateDisplaySetup(const ZynGfx::DisplaySetup& setup, bool flag);
    const ZynGfx::DisplaySetup& GetDisplaySetup() const { return setup_; }
    // Bracket a display change, strictly in pairs: background jobs that use the graphics
    // device wait meanwhile.
    void SuspendBackgroundWork();
    void ResumeBackgroundWork();

    VideoBaseParameters& GetParameters() { return parameters_; }

    // Applies the pending render changes before a frame: rebuilds an out-of-date swapchain,
    // re-creates a lost device. True when it did device work and no frame is rendered.
    bool BeginFrame();
    // Renders every render target's half of the frame set being rendered, then releases
    // their queues; true when the final pass is to run.
    bool RenderScene(bool fullFrame);
    // Whether every target's passes of the last rendered frame succeeded.
    bool HaveAllTargetsRendered() const { return allTargetsRendered_; }

    // --- back end frame (zyngfx/be/videobasebe.cpp) ---
    // Starts recording the current frame in flight.
    void BE_ThreadedRenderStart();
    // The current main command buffer; with `flush` the current one is submitted first and
    // the next begun (at most five per frame).
    ZynGfx::CommandBuffer& GetMainCB(bool flush);
    // Acquires an image, runs the final pass, submits with the frame fence, presents, waits
    // for the other frame and makes it current. Raises SwapchainOutOfDate or DeviceLost.
    void BE_PresentFrame(bool drawFinalPass, bool waitForPipeline);
    // The colour the final pass clears the window to while no scene pass draws.
    void SetClearColour(float r, float g, float b) { clearColour_[0] = r, clearColour_[1] = g, clearColour_[2] = b; }
    // The frame's final colour target (render target 1): what the scene passes draw into
    // and the final pass shows through "copy_gamma". Null without a device.
    ZynGfx::GPURenderTexture* GetFinalColourTarget() { return finalColour_.get(); }
    // Frames whose final pass drew through the final shader (not the plain clear).
    uint64_t GetShadedFinalPasses() const { return shadedFinalPasses_; }
    // Frames handed to the driver for presentation since creation.
    uint64_t GetPresentedFrames() const { return presentedFrames_; }

    // --- render queues and render targets (game thread fills, main thread draws) ---
    static constexpr int32_t kRenderQueuesPerFrame = 100;
    // The frame set the main thread renders, and the one the game thread prepares.
    uint32_t GetFrameIndex() const { return frameSet_; }
    uint32_t GetWriteFrameIndex() const { return frameSet_ ^ 1u; }
    // The next queue of the frame set being prepared, reset and named (at most 63
    // characters). More than 100 in one frame is fatal (1060).
    ZynGfx::RenderQueue* GetNewRenderQueue(const char* name);
    int32_t GetRenderQueuesHandedOut() const { return queuesHandedOut_; }
    // The target of the description, made on first request; the description is copied
    // into the half being prepared.
    ZynGfx::RenderTarget* GetRenderTarget(const ZynGfx::RenderTargetDesc& desc);
    // The main target's output slots of the half being rendered.
    uint32_t GetMainOutputA();
    uint32_t GetMainOutputB();
    // Every target, in table order.
    void CollectRenderTargets(std::vector<ZynGfx::RenderTarget*>& targets);
    // After rendering: every target lets go of its rendered half's queues.
    void ReleaseRenderTargetFrames();
    // Tick start: the set the game thread prepared becomes the one rendered, and the queue
    // count starts again for the game thread's next frame.
    void StartFrameSet();

    // The texture handle table: its textures show in every frame's descriptor table.
    ZynGfx::TextureHandleTable& GetTextureHandles() { return textures_; }
    // Once a frame: texture requests age and decay, and the asset thread is woken.
    void TickResourceRequests();
    // Null before Init and after Shutdown.
    ZynGfx::VideoAssetThread* GetAssetThread() { return assetThread_.get(); }

    // The description of a texture that has no file: a "-rendertarget" texture at the size
    // recorded for its handle, or an "i:envmap:<size>" cube map. False for other names, an
    // unrecorded target, or a size that is missing, not a number, 0 or beyond the device's
    // `maxImageSize` (logged).
    bool GetSpecialTextureDescription(std::string_view name, uint32_t handleIndex, ZynGfx::GPUTextureDesc& desc,
                                      uint32_t maxImageSize);
    // Records the size a render target's texture stands for (by its 24-bit handle index);
    // a new size for a loaded texture asks the asset thread to make it again.
    void SetRenderTargetTextureSize(uint32_t handleIndex, uint32_t width, uint32_t height);

    // Kept by the window-focus handling of the main loop.
    void SetInputFocus(bool focus) { inputFocus_ = focus; }
    bool HasInputFocus() const { return inputFocus_; }

    // Set by the game thread when it wants the loop to leave synchronous mode.
    void SetSynchronousExitRequest(bool request) { synchronousExitRequest_.store(request ? 1 : 0); }

    float GetFrameRate() const { return frameRate_; }
    // Ticks run since creation, synchronous ones included.
    uint64_t GetTickCount() const { return ticks_; }

private:
    // The final colour target at the swapchain's size; false (logged) when it cannot be made.
    bool CreateFrameTargets();
    void DestroyFrameTargets();
    // The main target's part of the frame: the final colour target cleared.
    void RecordMainFrame();
    // The final pass into the acquired image: the final colour target through the final
    // shader, or the clear colour while that shader is not there.
    void RecordFinalPass(ZynGfx::CommandBuffer& cb, VkFramebuffer framebuffer);

    void CountFrame();
    // Sleeps so that a frame takes the target time, not counting the sleep itself.
    void LimitFrameRate();

    VideoBaseParameters parameters_;
    ZynGfx::DisplaySetup setup_;
    ZynLib::FrameClock frameClock_;
    bool inputFocus_ = false;
    bool afterSynchronousTick_ = false;
    std::atomic<uint32_t> synchronousExitRequest_{0};
    uint32_t frameCounter_ = 0;
    double lastFrameRateTime_ = 0.0;
    float frameRate_ = 0.0f;
    int64_t previousLimiterNs_ = 0;
    double smoothedFrameMs_ = 0.0;
    uint64_t ticks_ = 0;
    bool backend_ = false;
    bool allTargetsRendered_ = true;
    // Since when the device is lost; re-creation is tried every tick for 30 s.
    double deviceLostSince_ = -1.0;
    // Acquire failures other than out-of-date are logged once per kind.
    int32_t lastAcquireError_ = 0;
    bool surfaceLost_ = false;
    float clearColour_[4] = {0.02f, 0.03f, 0.06f, 1.0f};
    uint64_t presentedFrames_ = 0;
    uint64_t shadedFinalPasses_ = 0;
    std::unique_ptr<ZynGfx::GPURenderTexture> finalColour_;
    ZynGfx::TextureHandleTable textures_;
    std::unique_ptr<ZynGfx::VideoAssetThread> assetThread_;
    std::unique_ptr<ZynGfx::RenderFBO> mainFBO_;   // "fbo_main": the final colour target
    // Two frame sets of 100 queues: records 0-99 for set 0, 100-199 for set 1.
    std::unique_ptr<ZynGfx::RenderQueue[]> renderQueues_;
    int32_t queuesHandedOut_ = 0;
    uint32_t frameSet_ = 0;
    ZynLib::Mutex videoLock_;   // the render target table
    std::map<ZynGfx::RenderTargetDesc, std::unique_ptr<ZynGfx::RenderTarget>> renderTargets_;
    ZynLib::AssetID finalShader_ = ZynLib::kNoAssetID;
    ZynLib::Mutex targetSizeLock_;
    std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> targetSizes_;
};
