// zynlib/core/jobthreadmanager.cpp
#include "zynlib/core/jobthreadmanager.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/core/smem.h"

namespace ZynLib {

std::atomic<JobThreadManager*> JobThreadManager::s_instance{nullptr};

// --- worker ------------------------------------------------------------------------------

namespace {

// Capabilities are per thread on Linux; SYS_capget with pid 0 reads the caller's.
bool HasEffectiveCapability(int capability) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

}  // namespace

bool CanRestoreNiceness(int niceness) {
    // The kernel's rule: a niceness n may be set downwards when 20 - n is within the
    // soft RLIMIT_NICE, or with CAP_SYS_NICE.
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) == 0 &&
        (limit.rlim_cur == RLIM_INFINITY || rlim_t(20 - niceness) <= limit.rlim_cur))
        return true;
    return HasEffectiveCapability(CAP_SYS_NICE);
}

int32_t JobThread::Run() {
    // The first worker starts the others, so that the process entry pays for one thread
    // creation and not for all of them. Before it names itself: a new thread starts with
    // its creator's name, and no two workers may carry the first one's.
    if (index_ == 0)
        pool_->StartOtherWorkers();
    void* scratch = SMem::Allocate(JobScratchSize, 16);
    char name[32];
    std::snprintf(name, sizeof(name), "JobThread #%02u", index_);
    SetThreadName(name);
    if (!scratch) {
        Debug::Error("JobThread::Run() could not allocate the scratch buffer of worker %u.", index_);
        return 1;
    }
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, id_t(gettid()));
    niceness_ = errno == 0 ? niceness : 0;
    mayNice_ = CanRestoreNiceness(0);

    JobThreadManager& pool = *pool_;
    pool.mutex_.Lock();
    while (pool.IsActive()) {
        if (pool.readyQueue_.Empty()) {
            ++pool.idleWorkers_;
            pool.workReady_.Wait(pool.mutex_);
            --pool.idleWorkers_;
            if (pool.wakesPending_ > 0)
                --pool.wakesPending_;
            continue;
        }
        const uint32_t id = pool.readyQueue_.PopFront();
        JobThreadManager::JobRecord* job = pool.GetJobInfo(id);
        if (!job)
            continue;
        currentKinds_.exchange(job->kinds, std::memory_order_acq_rel);
        const uint32_t priority = job->priority;
        // More jobs than awake workers: this one wakes a sleeping one, so that a burst
        // spreads over the pool without the queuing thread paying for every wake-up.
        const bool wakeAnother = pool.WakeWanted();
        pool.mutex_.Unlock();
        if (wakeAnother)
            pool.workReady_.Signal();

        ApplyPriority(priority);
        job->function(job->data, scratch);
        // Cleared before the finish broadcast, so a pause or cancel woken by it sees the worker idle.
        currentKinds_.exchange(0, std::memory_order_acq_rel);

        pool.mutex_.Lock();
        pool.FinishJob(id);
    }
    pool.mutex_.Unlock();
    SMem::Free(scratch);
    return 0;
}

void JobThread::ApplyPriority(uint32_t priority) {
    if (!mayNice_)
        return;
    const int niceness = priority == 1 ? 5 : priority == 2 ? 10 : 0;
    if (niceness == niceness_)
        return;
    // On Linux a thread id names that thread alone.
    if (setpriority(PRIO_PROCESS, id_t(gettid()), niceness) == 0) {
        niceness_ = niceness;
        return;
    }
    // Refused after all: keep the niceness the thread really has, and try no more, so
    // that a refusal costs one system call and not one per job.
    errno = 0;
    const int actual = getpriority(PRIO_PROCESS, id_t(gettid()));
    if (errno == 0)
        niceness_ = actual;
    mayNice_ = false;
}

// --- pool life ---------------------------------------------------------------------------

JobThreadManager::JobThreadManager() {
    for (JobRecord& job : jobs_) {
        std::memset(job.data, 0, sizeof(job.data));
        job.function = nullptr;
        job.inUse.store(0, std::memory_order_relaxed);
        job.kinds = 0;
        job.priority = 0;
    }
}

JobThreadManager::~JobThreadManager() = default;

uint32_t JobThreadManager::ComputeWorkerCount(long processorsOnline) {
    const long wanted = processorsOnline > 1 ? processorsOnline - 2 : processorsOnline;
    // Unsigned on purpose: an unknown count (-1) becomes huge and clamps to the maximum.
    const unsigned long count = static_cast<unsigned long>(wanted);
    if (count < 4)
        return 4;
    if (count > MaxJobWorkers)
        return MaxJobWorkers;
    return static_cast<uint32_t>(count);
}

void JobThreadManager::Create() {
    if (Get()) {
        Debug::Error("JobThreadManager::Create() called while a JobThreadManager exists.");
        return;
    }
    void* block = SMem::Allocate(sizeof(JobThreadManager), alignof(JobThreadManager));
    if (!block) {
        Debug::Error("JobThreadManager::Create() could not allocate the job table.");
        return;
    }
    auto* pool = new (block) JobThreadManager();
    {
        MutexLock lock(pool->mutex_);
        for (uint32_t id = 0; id < MAXJOBS; ++id)
            pool->freeIds_.PushBack(id);
        for (uint32_t i = 0; i < MaxJobWorkers; ++i) {
            pool->workers_[i].pool_ = pool;
            pool->workers_[i].index_ = i;
        }
    }
    pool->pausedKinds_ = 0;
    pool->active_.store(1, std::memory_order_release);
    pool->workerCount_ = ComputeWorkerCount(sysconf(_SC_NPROCESSORS_ONLN));
    pool->StartWorker(0);
    s_instance.store(pool, std::memory_order_release);
}

void JobThreadManager::StartWorker(uint32_t index) {
    threads_[index] = Thread::Create();
    if (!threads_[index])
        FatalError("Unable to create a thread", 1078);
    threads_[index]->Start(&workers_[index]);
}

void JobThreadManager::StartOtherWorkers() {
    // A pool stopped early (a start that fails at once) starts no more workers only to join them.
    for (uint32_t i = 1; i < workerCount_ && IsActive(); ++i)
        StartWorker(i);
}

void JobThreadManager::Shutdown() {
    {
        MutexLock lock(mutex_);
        if (active_.exchange(0, std::memory_order_acq_rel) == 0)
            return;
    }
    // Every worker is told before any is joined, so that they all wind down at once.
    workReady_.Broadcast();
    // The first worker starts the others: once it is joined, their records are all there.
    for (uint32_t i = 0; i < workerCount_; ++i) {
        if (!threads_[i])
            continue;
        threads_[i]->Wait(0);
        threads_[i]->Detach();
        threads_[i].reset();
    }
}

bool JobThreadManager::WakeWanted() {
    if (idleWorkers_ <= wakesPending_ || readyQueue_.Size() <= wakesPending_)
        return false;
    ++wakesPending_;
    return true;
}

void JobThreadManager::Destroy() {
    JobThreadManager* pool = Get();
    if (!pool)
        return;
    pool->Shutdown();
    s_instance.store(nullptr, std::memory_order_release);
    pool->~JobThreadManager();
    SMem::Free(pool);
}

// --- jobs --------------------------------------------------------------------------------

uint32_t JobThreadManager::QueueJob(JobFunction function, const void* data, size_t size, uint32_t kinds,
                                    uint32_t priority) {
    if (!IsActive()) {
        Debug::Error(
            "JobThreadManager::QueueJob() called while JobThreadManager shuts down. Consider to verify with "
            "JobThreadManager::IsActive() before adding this specific job.");
        return InvalidJobId;
    }
    if (!function) {
        Debug::Error("JobThreadManager::QueueJob() called without a job function.");
        return InvalidJobId;
    }
    if (size > JobDataSize) {
        Debug::Error("JobThreadManager::QueueJob() job data of %zu bytes does not fit the %zu bytes of a job.", size,
                     JobDataSize);
        return InvalidJobId;
    }
    mutex_.Lock();
    while (freeIds_.Empty())
        jobDone_.Wait(mutex_);
    const uint32_t id = freeIds_.PopFront();
    for (uint32_t bit = 0; bit < 4; ++bit) {
        if (kinds & (1u << bit))
            ++counters_[bit];
    }
    JobRecord& job = jobs_[id];
    job.function = function;
    // Only the caller's bytes are read; the rest of the record is zero, not a former job's data.
    const size_t copied = data ? size : 0;
    if (copied)
        std::memcpy(job.data, data, copied);
    std::memset(job.data + copied, 0, sizeof(job.data) - copied);
    job.kinds = kinds;
    job.priority = priority;
    job.inUse.exchange(1, std::memory_order_acq_rel);
    const bool paused = (kinds & pausedKinds_) != 0;
    if (paused)
        paused_.PushBack(id);
    else
        readyQueue_.PushBack(id);
    // Only a sleeping worker that nobody wakes yet is woken: a busy pool costs the queuing
    // thread no system call.
    const bool wake = !paused && WakeWanted();
    mutex_.Unlock();
    // Signalled after unlocking, so the woken worker does not at once block on the pool
    // mutex we hold.
    if (wake)
        workReady_.Signal();
    return id;
}

JobThreadManager::JobRecord* JobThreadManager::GetJobInfo(uint32_t id) {
    if (id >= MAXJOBS) {
        Debug::Error("JobThreadManager::GetJobInfo() jobid %u isn't < MAXJOBS %u!", id, MAXJOBS);
        return nullptr;
    }
    if (jobs_[id].inUse.load(std::memory_order_acquire) == 0) {
        Debug::Error("JobThreadManager::GetJobInfo() jobid %u doesn't have InUse set.", id);
        return nullptr;
    }
    return &jobs_[id];
}

void JobThreadManager::FinishJob(uint32_t id) {
    JobRecord& job = jobs_[id];
    for (uint32_t bit = 0; bit < 4; ++bit) {
        if (job.kinds & (1u << bit))
            --counters_[bit];
    }
    job.inUse.exchange(0, std::memory_order_acq_rel);
    // To the back: a just-freed id is reused last, so a late WaitForJob on it is not
    // mistaken for a wait on its next job.
    freeIds_.PushBack(id);
    jobDone_.Broadcast();
}

void JobThreadManager::WaitForJob(uint32_t id) {
    if (id >= MAXJOBS) {
        Debug::Error("JobThreadManager::WaitForJob() jobid %u isn't < MAXJOBS %u!", id, MAXJOBS);
        return;
    }
    if (jobs_[id].inUse.load(std::memory_order_acquire) == 0)
        return;
    MutexLock lock(mutex_);
    while (jobs_[id].inUse.load(std::memory_order_acquire) != 0)
        jobDone_.Wait(mutex_);
}

void JobThreadManager::WaitForJobs(const uint32_t* ids, uint32_t& count) {
    for (uint32_t i = 0; i < count; ++i)
        WaitForJob(ids[i]);
    count = 0;
}

uint64_t JobThreadManager::GetJobCount(uint32_t kinds) {
    MutexLock lock(mutex_);
    uint64_t count = 0;
    for (uint32_t bit = 0; bit < 4; ++bit) {
        if (kinds & (1u << bit))
            count += counters_[bit];
    }
    return count;
}

void JobThreadManager::WaitForRunningJobs(uint32_t kinds) {
    for (;;) {
        bool busy = false;
        for (uint32_t i = 0; i < workerCount_ && !busy; ++i)
            busy = (workers_[i].GetCurrentKinds() & kinds) != 0;
        if (!busy)
            return;
        jobDone_.Wait(mutex_);
    }
}

void JobThreadManager::PauseJobs(uint32_t kinds) {
    MutexLock lock(mutex_);
    if (pausedKinds_ != 0 || !paused_.Empty())
        Debug::Error("JobThreadManager::PauseJobs(%u) called direcly after another PauseJobs(%u)", kinds,
                     pausedKinds_);
    readyQueue_.Filter([&](uint32_t id) {
        if (!Overlaps(id, kinds))
            return true;
        paused_.PushBack(id);
        return false;
    });
    pausedKinds_ = kinds;
    WaitForRunningJobs(kinds);
}

void JobThreadManager::ResumeJobs(uint32_t kinds) {
    MutexLock lock(mutex_);
    if (kinds != pausedKinds_)
        Debug::Error("JobThreadManager::ResumeJobs() called with different flags %u than PausedFlags %u", kinds,
                     pausedKinds_);
    uint32_t released = 0;
    paused_.Filter([&](uint32_t id) {
        // Only valid ids ever enter the list; one that fails is reported and let go.
        if (!GetJobInfo(id))
            return false;
        if (!Overlaps(id, kinds))
            return true;
        readyQueue_.PushBack(id);
        ++released;
        return false;
    });
    uint32_t wakes = 0;
    while (released-- > 0 && WakeWanted())
        ++wakes;
    for (; wakes > 0; --wakes)
        workReady_.Signal();
    pausedKinds_ = 0;
}

void JobThreadManager::CancelJobs(uint32_t kinds) {
    MutexLock lock(mutex_);
    auto finishOverlapping = [&](uint32_t id) {
        if (!Overlaps(id, kinds))
            return true;
        FinishJob(id);
        return false;
    };
    readyQueue_.Filter(finishOverlapping);
    paused_.Filter(finishOverlapping);
    WaitForRunningJobs(kinds);
}

}  // namespace ZynLib
