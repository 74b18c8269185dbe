// zyngfx/be/videoassetthread.h
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "zynlib/core/mutex.h"
#include "zynlib/core/semaphore.h"
#include "zynlib/core/thread.h"
#include "zynlib/core/workerthread.h"

namespace ZynGfx {

// The renderer's asset thread: prepares texture and mesh uploads away from the render
// thread. Woken once a frame, paused while the display changes, and asked here to rebuild
// a texture whose render target changed size.
class VideoAssetThread : public ZynLib::Runnable {
public:
    VideoAssetThread() = default;
    ~VideoAssetThread() override { Stop(); }

    void Start() { worker_.Start(this); }
    // Ends the current pass, then the thread; nothing when it does not run.
    void Stop() { worker_.Stop(); }
    bool IsRunning() const { return worker_.IsRunning(); }

    // The per-frame wake-up.
    void Wake() { WakeSemaphore.Post(1); }
    // Pausing waits for the pass that runs; no pass starts until Resume. Strictly in pairs,
    // on one thread.
    void Pause();
    void Resume();
    bool IsPaused() const { return Paused.load(std::memory_order_acquire) != 0; }

    // Asks for the texture of a resized render target to be made again.
    void QueueTextureRefresh(uint32_t id);
    // One processing pass (the thread runs it after each wake): the refresh requests move
    // into the load queue.
    void ProcessRequests();
    std::vector<uint32_t> GetLoadQueue();
    size_t GetResizeRequestCapacity();

    int32_t Run() override;

    // Queued wake-ups beyond eight trigger no further passes.
    ZynLib::Semaphore WakeSemaphore{1, 8};
    ZynLib::Mutex WorkLock;
    std::atomic<uint8_t> Paused{0};

private:
    ZynLib::Mutex resizeLock_;
    std::vector<uint32_t> resizeRequests_;
    ZynLib::Mutex loadLock_;
    std::vector<uint32_t> loadQueue_;
    ZynLib::WorkerThread worker_{WakeSemaphore};
};

}  // namespace ZynGfx
