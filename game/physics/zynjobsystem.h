// physics/zynjobsystem.h
#pragma once
#include <LinearMath/btThreads.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "zynlib/core/mutex.h"

namespace ZynPhys {

// A world's job system, and Bullet's task scheduler for it. Every job runs on the thread that
// waits for it, one at a time: the contact listener relies on that and takes no locks.
// Barriers come from a fixed pool of 8 made with the world.
class ZynJobSystem : public btITaskScheduler {
public:
    static constexpr uint32_t BarrierCount = 8;

    // A unit of work. Its state lives in the dependency count: 0 runnable, Executing, Done.
    class Job {
    public:
        static constexpr uint32_t Executing = 0xE0E0E0E0;
        static constexpr uint32_t Done = 0xD0D0D0D0;
        // The barrier word once the job has finished.
        static constexpr intptr_t Finished = -1;

        Job(ZynJobSystem& system, std::function<void()> function) : system_(system), function_(std::move(function)) {}

        bool IsDone() const { return numDependencies_.load(std::memory_order_acquire) == Done; }
        bool IsRunnable() const { return numDependencies_.load(std::memory_order_acquire) == 0; }
        void AddRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }
        // Frees the job through its system with the last reference.
        void Release();

    private:
        friend class ZynJobSystem;
        ZynJobSystem& system_;
        std::atomic<intptr_t> barrier_{0};  // 0, the barrier's address, or Finished
        std::function<void()> function_;
        std::atomic<uint32_t> refCount_{0};
        std::atomic<uint32_t> numDependencies_{0};
    };

    // The caller's reference to a job.
    class JobHandle {
    public:
        JobHandle() = default;
        explicit JobHandle(Job* job) : job_(job) {
            if (job_)
                job_->AddRef();
        }
        JobHandle(JobHandle&& other) noexcept : job_(other.job_) { other.job_ = nullptr; }
        JobHandle& operator=(JobHandle&& other) noexcept;
        JobHandle(const JobHandle&) = delete;
        JobHandle& operator=(const JobHandle&) = delete;
        ~JobHandle() {
            if (job_)
                job_->Release();
        }
        Job* Get() const { return job_; }
        explicit operator bool() const { return job_ != nullptr; }

    private:
        Job* job_ = nullptr;
    };

    // The jobs a waiter runs. Its lock is recursive: a running job may add jobs to, or finish
    // on, the barrier being waited on.
    class ZynBarrier {
    public:
        // Adds a job that belongs to no barrier yet and has not finished; anything else adds nothing.
        void AddJob(const JobHandle& job);
        void AddJobs(const JobHandle* jobs, uint32_t count);
        // Removes a finished job and drops the queue's reference.
        void OnJobFinished(Job* job);

        bool IsInUse() const { return inUse_; }
        size_t GetQueuedCount();

    private:
        friend class ZynJobSystem;
        bool inUse_ = false;  // barriers are handed out and taken back by one thread
        std::deque<Job*> jobs_;
        ZynLib::Mutex lock_;
    };

    ZynJobSystem();
    ~ZynJobSystem() override;

    // The engine's worker count: 1 when the job pool is not running.
    int GetMaxConcurrency() const;
    // A runnable job; empty when memory ran out.
    JobHandle CreateJob(const char* name, std::function<void()> function);
    // The first free barrier, or null when all 8 are in use.
    ZynBarrier* CreateBarrier();
    // The barrier stays in the pool for reuse.
    void DestroyBarrier(ZynBarrier* barrier);
    // Runs the barrier's jobs on this thread until its queue is empty.
    void WaitForJobs(ZynBarrier* barrier);
    void FreeJob(Job* job);

    size_t GetBarrierCapacity() const { return barriers_.capacity(); }
    size_t GetBarrierCount() const { return barriers_.size(); }

    // Bullet's scheduler interface, on the same jobs and barriers.
    int getMaxNumThreads() const override { return GetMaxConcurrency(); }
    int getNumThreads() const override { return GetMaxConcurrency(); }
    // Jobs run on the waiting thread; there is no thread count to change.
    void setNumThreads(int) override {}
    void parallelFor(int iBegin, int iEnd, int grainSize, const btIParallelForBody& body) override;
    btScalar parallelSum(int iBegin, int iEnd, int grainSize, const btIParallelSumBody& body) override;

private:
    // Runs `chunk(begin, end)` for the grains of [iBegin, iEnd) as jobs on one barrier.
    void RunChunks(int iBegin, int iEnd, int grainSize, const std::function<void(int, int, size_t)>& chunk);

    std::vector<std::unique_ptr<ZynBarrier>> barriers_;
};

}  // namespace ZynPhys
