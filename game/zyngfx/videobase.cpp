// zyngfx/videobase.cpp
#include "zyngfx/videobase.h"

#include "startup/framesync.h"
#include "zyngfx/gamewindow.h"
#include "zynlib/jobthreadmanager.h"
#include "zynlib/mutex.h"
#include "zynlib/vbiregistry.h"

namespace {

// Job kinds that touch the graphics device and wait while the display changes.
constexpr uint32_t kDisplayChangeJobKinds = 14;

}  // namespace

VideoBase::VideoBase()
    : lastFrameRateTime_(ZynLib::NanosecondsToSeconds(ZynLib::GetMonotonicTimeNs())),
      previousLimiterNs_(ZynLib::GetMonotonicTimeNs()) {}

VideoBase::~VideoBase() { ZynGfx::DestroyGameWindow(); }

ZynGfx::DisplaySetup VideoBase::MakeSettings(const std::array<int32_t, 9>& renderSettings,
                                             const VideoBaseParameters& parameters) {
    ZynGfx::DisplaySetup setup;
    setup.displayMode = parameters.displayMode;
    setup.displayIndex = parameters.adapterIndex;
    setup.windowWidth = setup.renderWidth = renderSettings[0];
    setup.windowHeight = setup.renderHeight = renderSettings[1];
    return setup;
}

int32_t VideoBase::Init(const ZynGfx::DisplaySetup& setup, bool) {
    setup_ = setup;
    const int32_t result = ZynCreateD3DDevice(setup_);
    if (result == 0)
        parameters_.displayMode = setup_.displayMode;
    return result;
}

void VideoBase::Tick(bool synchronous) {
    ++ticks_;
    CountFrame();
    if (synchronous) {
        if (ZynLib::VbiRegistry* registry = ZynLib::VbiRegistry::Get())
            registry->Run();
        if (synchronousExitRequest_.load() == 1) {
            Vesk::ChangeClientStatus(Vesk::ClientStatus::Synchronous, false);
            Vesk::GetFrameGoSemaphore().Post();
        }
        afterSynchronousTick_ = true;
        return;
    }

    const double dt = frameClock_.GetDelta(afterSynchronousTick_);
    ZynLib::GameClock::Instance().Advance(ZynLib::FrameStep(dt, 0.0));
    afterSynchronousTick_ = false;

    // From here the game thread computes the next frame while this one is presented.
    Vesk::GetFrameGoSemaphore().Post();
    ZynLib::UpdateCurTime();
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

void VideoBase::UpdateDisplaySetup(const ZynGfx::DisplaySetup& setup, bool) { setup_ = setup; }

void VideoBase::SuspendBackgroundWork() {
    if (ZynLib::JobThreadManager* pool = ZynLib::JobThreadManager::Get())
        pool->PauseJobs(kDisplayChangeJobKinds);
}

void VideoBase::ResumeBackgroundWork() {
    if (ZynLib::JobThreadManager* pool = ZynLib::JobThreadManager::Get())
        pool->ResumeJobs(kDisplayChangeJobKinds);
}
