// zynlib/core/jobthreadmanager.h
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "zynlib/core/assert.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/thread.h"

namespace ZynLib {

class JobThreadManager;

// A job: `data` is the job's own copy of the bytes given at queueing (JobDataSize of
// them, 16-aligned); `scratch` is the worker's reusable buffer of JobScratchSize bytes.
using JobFunction = void (*)(void* data, void* scratch);

constexpr uint32_t MAXJOBS = 32768;
constexpr uint32_t MaxJobWorkers = 32;
constexpr size_t JobDataSize = 160;
constexpr size_t JobScratchSize = 65536;
// What QueueJob answers when it refuses a job.
constexpr uint32_t InvalidJobId = 0xFFFFFFFF;

// Whether the calling thread, once niced, may lower its niceness back to `niceness`: it
// holds CAP_SYS_NICE, or RLIMIT_NICE allows that value. An ordinary user may not.
bool CanRestoreNiceness(int niceness);

// One worker of the pool: takes ready jobs and runs them until the pool stops.
class JobThread : public Runnable {
public:
    int32_t Run() override;

    // The kinds of the job this worker runs now, 0 when idle.
    uint32_t GetCurrentKinds() const { return currentKinds_.load(std::memory_order_acquire); }

private:
    friend class JobThreadManager;
    void ApplyPriority(uint32_t priority);

    JobThreadManager* pool_ = nullptr;
    // Exchanged atomically: pause and cancel read it under the pool mutex while the
    // worker clears it outside.
    std::atomic<uint32_t> currentKinds_{0};
    uint32_t index_ = 0xFFFFFFFF;
    int niceness_ = 0;
    // Off when the way back to niceness 0 would be refused: a worker niced for one
    // low-priority job would otherwise run every later job slowed.
    bool mayNice_ = false;
};

// The job worker pool: a fixed table of MAXJOBS job records run by 4 to 32 workers.
// Jobs carry a kind mask; kind bits 0-3 are counted, any bits can be paused and cancelled.
class JobThreadManager {
public:
    // Builds the pool and starts its workers; the process entry calls it before the game
    // client exists. A second call while a pool exists is logged and changes nothing.
    static void Create();
    // Stops the pool (Shutdown) and frees it, after the game client has gone. Jobs still
    // queued are dropped without running. Nothing happens when there is no pool.
    static void Destroy();
    // The pool, or null before Create and after Destroy.
    static JobThreadManager* Get() { return s_instance.load(std::memory_order_acquire); }

    // processors - 2 when above 1, clamped to 4..32 compared as unsigned, so an unknown
    // count (-1) gives 32.
    static uint32_t ComputeWorkerCount(long processorsOnline);

    // Stops accepting jobs, wakes every worker and joins it; a running job is finished
    // first, queued ones are left unrun. Repeated calls do nothing more.
    void Shutdown();

    // Copies the `size` bytes at `data` into the job's data, the rest of its JobDataSize
    // bytes zero (null data: all zero), and queues the job. Blocks while all MAXJOBS ids are
    // in use. Priority 1 runs the job at lower, 2 at lowest scheduling priority where the
    // worker may return to normal afterwards. Returns the job id, or InvalidJobId (logged)
    // when the pool shuts down, `function` is null or `size` exceeds JobDataSize.
    uint32_t QueueJob(JobFunction function, const void* data, size_t size, uint32_t kinds, uint32_t priority = 0);
    // Queues a job whose data is a trivially copyable value; the job sees it at `data`.
    template <typename T>
    uint32_t QueueJobWith(JobFunction function, const T& value, uint32_t kinds, uint32_t priority = 0) {
        static_assert(std::is_trivially_copyable_v<T>, "job data is copied byte for byte");
        static_assert(sizeof(T) <= JobDataSize && alignof(T) <= 16, "job data must fit the job record");
        return QueueJob(function, &value, sizeof(T), kinds, priority);
    }

    // Returns once the job has finished or been cancelled. An id outside the table is logged.
    void WaitForJob(uint32_t id);
    // Waits for each of the `count` ids in order, then sets `count` to 0.
    void WaitForJobs(const uint32_t* ids, uint32_t& count);
    // Unfinished jobs (queued, paused or running) of the kind bits 0-3 set in `kinds`,
    // summed per bit.
    uint64_t GetJobCount(uint32_t kinds);
    // Holds back queued and later jobs sharing a bit with `kinds`; returns once no worker
    // runs such a job. Meant to be paired with ResumeJobs before the next pause.
    void PauseJobs(uint32_t kinds);
    // Releases held jobs sharing a bit with `kinds` and clears the paused kinds.
    void ResumeJobs(uint32_t kinds);
    // Finishes, without running them, all queued and paused jobs sharing a bit with
    // `kinds`; returns once no worker runs such a job.
    void CancelJobs(uint32_t kinds);
    // False once shutdown has begun: QueueJob then refuses jobs.
    bool IsActive() const { return active_.load(std::memory_order_acquire) != 0; }

    uint32_t GetWorkerCount() const { return workerCount_; }

private:
    friend class JobThread;

    struct alignas(16) JobRecord {
        unsigned char data[JobDataSize];
        JobFunction function;
        std::atomic<uint32_t> inUse;
        uint32_t kinds;
        uint32_t priority;
    };

    // A fixed ring of job ids. Each id sits in at most one ring at a time, so MAXJOBS
    // slots never overflow and queueing never allocates.
    class IdRing {
    public:
        bool Empty() const { return size_ == 0; }
        uint32_t Size() const { return size_; }
        void PushBack(uint32_t id) {
            ZYN_ASSERT(size_ < MAXJOBS, "IdRing::PushBack(): a job id sits in two rings");
            ids_[(head_ + size_) & (MAXJOBS - 1)] = id;
            ++size_;
        }
        uint32_t PopFront() {
            ZYN_ASSERT(size_ != 0, "IdRing::PopFront(): empty ring");
            const uint32_t id = ids_[head_];
            head_ = (head_ + 1) & (MAXJOBS - 1);
            --size_;
            return id;
        }
        // Keeps the ids for which `keep` is true, in order, and drops the others.
        template <typename Keep>
        void Filter(Keep keep) {
            uint32_t kept = 0;
            for (uint32_t i = 0; i < size_; ++i) {
                const uint32_t id = ids_[(head_ + i) & (MAXJOBS - 1)];
                if (keep(id))
                    ids_[(head_ + kept++) & (MAXJOBS - 1)] = id;
            }
            size_ = kept;
        }

    private:
        static_assert((MAXJOBS & (MAXJOBS - 1)) == 0, "the ring masks its indexes");
        uint32_t ids_[MAXJOBS];
        uint32_t head_ = 0;
        uint32_t size_ = 0;
    };

    JobThreadManager();
    ~JobThreadManager();

    void StartWorker(uint32_t index);
    // Run by the first worker, off the thread that made the pool.
    void StartOtherWorkers();
    // Under the pool mutex: whether one more sleeping worker should be woken for the ready
    // queue (more ready jobs and sleepers than wake-ups on their way); counts the wake-up.
    bool WakeWanted();

    // The record of an id taken from a queue, or null (logged) when the id is out of
    // range or not in use.
    JobRecord* GetJobInfo(uint32_t id);
    // Under the pool mutex: uncounts the job, frees its id and wakes every waiter.
    void FinishJob(uint32_t id);
    // Under the pool mutex: waits until no worker runs a job sharing a bit with `kinds`.
    void WaitForRunningJobs(uint32_t kinds);
    bool Overlaps(uint32_t id, uint32_t kinds) const { return (jobs_[id].kinds & kinds) != 0; }

    static std::atomic<JobThreadManager*> s_instance;

    IdRing paused_;
    JobThread workers_[MaxJobWorkers];
    Thread::Owner threads_[MaxJobWorkers];
    uint32_t workerCount_ = 0;
    // Workers sleep on it while the ready queue is empty; a worker that wakes to an empty
    // queue (pause or cancel took the entry) simply sleeps again.
    ConditionVariable workReady_;
    uint32_t idleWorkers_ = 0;    // workers asleep on workReady_, under the pool mutex
    uint32_t wakesPending_ = 0;   // signals sent to them not yet taken up, under the pool mutex
    uint32_t pausedKinds_ = 0;
    std::atomic<uint32_t> active_{0};
    // Held for a few instructions at a time by every queue and every worker: it spins
    // before it sleeps, which spares most hand-overs a system call.
    Mutex mutex_{MutexKind::Adaptive};
    IdRing readyQueue_;
    IdRing freeIds_;
    JobRecord jobs_[MAXJOBS];
    uint64_t counters_[4] = {};
    // Broadcast on every finish: serves QueueJob waiting for an id, WaitForJob, and the
    // waits of pause and cancel.
    ConditionVariable jobDone_;
};

}  // namespace ZynLib
