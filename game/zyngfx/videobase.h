// zyngfx/videobase.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "zyngfx/displaysetup.h"
#include "zynlib/clock.h"
#include "zynlib/singleton.h"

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
};

// The renderer front end: owns the display setup and the game window, and ticks the frame
// on the main thread. One instance, made by the game client's start.
class VideoBase : public ZynLib::Singleton<VideoBase> {
public:
    VideoBase();
    // Destroys the game window if it still exists.
    ~VideoBase();

    // The start setup from the client's nine render integers (width and height first; a
    // size of 0 asks for the display's size) and the parameters' display mode.
    static ZynGfx::DisplaySetup MakeSettings(const std::array<int32_t, 9>& renderSettings,
                                             const VideoBaseParameters& parameters);
    // Opens the game window for the setup; 0 on success, else an exit code of the window
    // layer. `checkGpu` is for the graphics back end, which does not exist yet.
    int32_t Init(const ZynGfx::DisplaySetup& setup, bool checkGpu);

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

    // Kept by the window-focus handling of the main loop.
    void SetInputFocus(bool focus) { inputFocus_ = focus; }
    bool HasInputFocus() const { return inputFocus_; }

    // Set by the game thread when it wants the loop to leave synchronous mode.
    void SetSynchronousExitRequest(bool request) { synchronousExitRequest_.store(request ? 1 : 0); }

    float GetFrameRate() const { return frameRate_; }
    // Ticks run since creation, synchronous ones included.
    uint64_t GetTickCount() const { return ticks_; }

private:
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
};
