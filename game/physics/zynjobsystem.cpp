// physics/zynjobsystem.cpp
#include "physics/zynjobsystem.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/core/smem.h"

namespace ZynPhys {

namespace {

constexpr uint32_t JobAlignment = 16;

}  // namespace

void ZynJobSystem::Job::Release() {
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        system_.FreeJob(this);
}

ZynJobSystem::JobHandle& ZynJobSystem::JobHandle::operator=(JobHandle&& other) noexcept {
    if (this != &other) {
        if (job_)
            job_->Release();
        job_ = other.job_;
        other.job_ = nullptr;
    }
    return *this;
}

void ZynJobSystem::ZynBarrier::AddJob(const JobHandle& handle) {
    Job* job = handle.Get();
    if (!job)
        return;
    ZynLib::MutexLock lock(lock_);
    intptr_t expected = 0;
    // A job belongs to one barrier at most, and a finished one to none.
    if (!job->barrier_.compare_exchange_strong(expected, reinterpret_cast<intptr_t>(this), std::memory_order_acq_rel))
        return;
    job->AddRef();
    jobs_.push_back(job);
}

void ZynJobSystem::ZynBarrier::AddJobs(const JobHandle* jobs, uint32_t count) {
    ZynLib::MutexLock lock(lock_);
    for (uint32_t i = 0; i < count; ++i)
        AddJob(jobs[i]);
}

void ZynJobSystem::ZynBarrier::OnJobFinished(Job* job) {
    ZynLib::MutexLock lock(lock_);
    const auto at = std::find(jobs_.begin(), jobs_.end(), job);
    if (at == jobs_.end())
        return;
    jobs_.erase(at);
    job->Release();
}

size_t ZynJobSystem::ZynBarrier::GetQueuedCount() {
    ZynLib::MutexLock lock(lock_);
    return jobs_.size();
}

ZynJobSystem::ZynJobSystem() : btITaskScheduler("ZynJobSystem") {
    barriers_.reserve(BarrierCount);
    for (uint32_t i = 0; i < BarrierCount; ++i)
        barriers_.push_back(std::make_unique<ZynBarrier>());
}

ZynJobSystem::~ZynJobSystem() {
    // Jobs still queued on a barrier (a waiter that never ran) are released with it.
    for (const std::unique_ptr<ZynBarrier>& barrier : barriers_) {
        for (Job* job : barrier->jobs_)
            job->Release();
        barrier->jobs_.clear();
    }
}

int ZynJobSystem::GetMaxConcurrency() const {
    const ZynLib::JobThreadManager* pool = ZynLib::JobThreadManager::Get();
    const uint32_t workers = pool ? pool->GetWorkerCount() : 1;
    return static_cast<int>(std::clamp<uint32_t>(workers, 1, INT_MAX));
}

ZynJobSystem::JobHandle ZynJobSystem::CreateJob(const char*, std::function<void()> function) {
    void* memory = SMem::Allocate(sizeof(Job), JobAlignment);
    if (!memory)
        return JobHandle();
    // Runnable from the start: the only kind of job anything here creates, so there is
    // nothing to queue with the worker pool.
    return JobHandle(std::construct_at(static_cast<Job*>(memory), *this, std::move(function)));
}

ZynJobSystem::ZynBarrier* ZynJobSystem::CreateBarrier() {
    for (const std::unique_ptr<ZynBarrier>& barrier : barriers_) {
        if (!barrier->inUse_) {
            barrier->inUse_ = true;
            return barrier.get();
        }
    }
    return nullptr;
}

void ZynJobSystem::DestroyBarrier(ZynBarrier* barrier) {
    if (barrier)
        barrier->inUse_ = false;
}

void ZynJobSystem::WaitForJobs(ZynBarrier* barrier) {
    if (!barrier)
        return;
    for (;;) {
        barrier->lock_.Lock();
        std::deque<Job*>& jobs = barrier->jobs_;
        while (!jobs.empty() && jobs.front()->IsDone()) {
            Job* done = jobs.front();
            jobs.pop_front();
            done->Release();
        }
        if (jobs.empty()) {
            barrier->lock_.Unlock();
            return;
        }
        const auto runnable = std::find_if(jobs.begin(), jobs.end(), [](const Job* job) { return job->IsRunnable(); });
        if (runnable != jobs.end()) {
            Job* job = *runnable;  // the queue may change while the job runs
            uint32_t expected = 0;
            if (job->numDependencies_.compare_exchange_strong(expected, Job::Executing, std::memory_order_acq_rel)) {
                job->function_();
                const intptr_t owner = job->barrier_.exchange(Job::Finished, std::memory_order_acq_rel);
                expected = Job::Executing;
                job->numDependencies_.compare_exchange_strong(expected, Job::Done, std::memory_order_acq_rel);
                if (owner != 0 && owner != Job::Finished)
                    reinterpret_cast<ZynBarrier*>(owner)->OnJobFinished(job);
            }
        }
        barrier->lock_.Unlock();
        ZynLib::Sleep(0);
    }
}

void ZynJobSystem::FreeJob(Job* job) {
    std::destroy_at(job);
    SMem::Free(job);
}

void ZynJobSystem::RunChunks(int iBegin, int iEnd, int grainSize,
                             const std::function<void(int, int, size_t)>& chunk) {
    if (iBegin >= iEnd)
        return;
    const int64_t grain = std::max(grainSize, 1);
    ZynBarrier* barrier = CreateBarrier();
    size_t index = 0;
    for (int64_t begin = iBegin; begin < iEnd; begin += grain, ++index) {
        const int first = static_cast<int>(begin);
        const int last = static_cast<int>(std::min<int64_t>(iEnd, begin + grain));
        JobHandle job = barrier ? CreateJob("parallelFor", [&chunk, first, last, index] { chunk(first, last, index); })
                                : JobHandle();
        if (job)
            barrier->AddJob(job);
        else
            chunk(first, last, index);  // no barrier or no memory: the work still gets done
    }
    WaitForJobs(barrier);
    DestroyBarrier(barrier);
}

void ZynJobSystem::parallelFor(int iBegin, int iEnd, int grainSize, const btIParallelForBody& body) {
    RunChunks(iBegin, iEnd, grainSize, [&body](int first, int last, size_t) { body.forLoop(first, last); });
}

btScalar ZynJobSystem::parallelSum(int iBegin, int iEnd, int grainSize, const btIParallelSumBody& body) {
    const int64_t grain = std::max(grainSize, 1);
    const int64_t span = std::max<int64_t>(int64_t{iEnd} - iBegin, 0);
    std::vector<btScalar> sums(static_cast<size_t>((span + grain - 1) / grain), btScalar(0));
    RunChunks(iBegin, iEnd, grainSize,
              [&body, &sums](int first, int last, size_t index) { sums[index] = body.sumLoop(first, last); });
    // Added in grain order, so the result does not depend on which job ran first.
    btScalar total = 0;
    for (const btScalar sum : sums)
        total += sum;
    return total;
}

}  // namespace ZynPhys
