// zyngfx/be/videoassetthread.cpp
#include "zyngfx/be/videoassetthread.h"

#include <utility>

namespace ZynGfx {

namespace {

constexpr uint32_t kWakeWaitMs = 100;
constexpr uint32_t kPausedSleepMs = 10;

}  // namespace

void VideoAssetThread::Pause() {
    Paused.store(1, std::memory_order_release);
    WorkLock.Lock();
}

void VideoAssetThread::Resume() {
    Paused.store(0, std::memory_order_release);
    WorkLock.Unlock();
}

void VideoAssetThread::QueueTextureRefresh(uint32_t id) {
    ZynLib::MutexLock lock(resizeLock_);
    if (resizeRequests_.capacity() < 4)
        resizeRequests_.reserve(4);
    resizeRequests_.push_back(id);
}

size_t VideoAssetThread::GetResizeRequestCapacity() {
    ZynLib::MutexLock lock(resizeLock_);
    return resizeRequests_.capacity();
}

void VideoAssetThread::ProcessRequests() {
    std::vector<uint32_t> taken;
    {
        ZynLib::MutexLock lock(resizeLock_);
        taken.swap(resizeRequests_);
    }
    if (taken.empty())
        return;
    ZynLib::MutexLock lock(loadLock_);
    loadQueue_.insert(loadQueue_.end(), taken.begin(), taken.end());
}

std::vector<uint32_t> VideoAssetThread::GetLoadQueue() {
    ZynLib::MutexLock lock(loadLock_);
    return loadQueue_;
}

int32_t VideoAssetThread::Run() {
    while (!worker_.IsStopping()) {
        (void)WakeSemaphore.TimedWait(kWakeWaitMs);
        if (worker_.IsStopping())
            break;
        if (IsPaused())
            ZynLib::Sleep(kPausedSleepMs);
        ZynLib::MutexLock lock(WorkLock);
        ProcessRequests();
    }
    return 0;
}

}  // namespace ZynGfx
