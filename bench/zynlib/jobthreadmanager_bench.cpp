// The job pool beside the obvious alternative, a mutex-and-condition pool over a deque with
// the same worker count, the same 160-byte job copy and the same 32,768-job bound.
// Throughput: one million empty jobs queued and waited for. Latency: queue-to-start time,
// sampled on every 64th job under that load, and job by job on an idle pool.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "zynlib/core/jobthreadmanager.h"

namespace {

using ZynLib::JobThreadManager;

constexpr uint32_t JobsPerRun = 1000000;
constexpr uint32_t SampleEvery = 64;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a job carries: empty unless sampled, then the queueing time and where the delay goes.
struct Stamp {
    int64_t queuedNs;
    int64_t* delayNs;
};

void StampedJob(void* data, void*) {
    Stamp stamp;
    std::memcpy(&stamp, data, sizeof(stamp));
    if (stamp.delayNs)
        *stamp.delayNs = NowNs() - stamp.queuedNs;
}

double MedianMicroseconds(std::vector<int64_t>& delays) {
    if (delays.empty())
        return 0;
    auto middle = delays.begin() + delays.size() / 2;
    std::nth_element(delays.begin(), middle, delays.end());
    return double(*middle) / 1000.0;
}

uint32_t WorkerCount() { return JobThreadManager::ComputeWorkerCount(sysconf(_SC_NPROCESSORS_ONLN)); }

// The baseline: everything under one std::mutex.
class BaselinePool {
public:
    explicit BaselinePool(uint32_t workers) {
        for (uint32_t i = 0; i < workers; ++i)
            threads_.emplace_back([this] { Work(); });
    }
    ~BaselinePool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    void Queue(ZynLib::JobFunction function, const void* data) {
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [&] { return queue_.size() + running_ < ZynLib::MAXJOBS; });
        Job& job = queue_.emplace_back();
        job.function = function;
        std::memcpy(job.data, data, sizeof(job.data));
        lock.unlock();
        ready_.notify_one();
    }
    void WaitForAll() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
    }

private:
    struct Job {
        alignas(16) unsigned char data[ZynLib::JobDataSize];
        ZynLib::JobFunction function;
    };

    void Work() {
        auto scratch = std::make_unique<unsigned char[]>(ZynLib::JobScratchSize);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            Job job = queue_.front();
            queue_.pop_front();
            ++running_;
            lock.unlock();
            job.function(job.data, scratch.get());
            lock.lock();
            --running_;
            notFull_.notify_one();
            if (queue_.empty() && running_ == 0)
                done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_, notFull_, done_;
    std::deque<Job> queue_;
    uint32_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Queues one million jobs through `queue`, then `waitAll`; reports both counters.
template <typename QueueFn, typename WaitAllFn>
void RunMillion(benchmark::State& state, QueueFn queue, WaitAllFn waitAll) {
    std::vector<int64_t> delays(JobsPerRun / SampleEvery);
    std::vector<int64_t> allDelays;
    for (auto _ : state) {
        for (uint32_t i = 0; i < JobsPerRun; ++i) {
            Stamp stamp{0, nullptr};
            if (i % SampleEvery == 0)
                stamp = {NowNs(), &delays[i / SampleEvery]};
            queue(stamp);
        }
        waitAll();
        allDelays.insert(allDelays.end(), delays.begin(), delays.end());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * JobsPerRun);
    state.counters["median_latency_us"] = MedianMicroseconds(allDelays);
    state.counters["workers"] = WorkerCount();
}

void BM_JobThreadManager_MillionJobs(benchmark::State& state) {
    JobThreadManager::Create();
    JobThreadManager* pool = JobThreadManager::Get();
    RunMillion(
        state, [&](const Stamp& stamp) { pool->QueueJobWith(&StampedJob, stamp, 1); },
        [&] {
            // Nothing else queues here, so once every id is free every job has run.
            for (uint32_t id = 0; id < ZynLib::MAXJOBS; ++id)
                pool->WaitForJob(id);
        });
    JobThreadManager::Destroy();
}

void BM_BaselinePool_MillionJobs(benchmark::State& state) {
    BaselinePool pool(WorkerCount());
    RunMillion(
        state,
        [&](const Stamp& stamp) {
            alignas(16) unsigned char data[ZynLib::JobDataSize] = {};
            std::memcpy(data, &stamp, sizeof(stamp));
            pool.Queue(&StampedJob, data);
        },
        [&] { pool.WaitForAll(); });
}

// One job at a time on an idle pool: the cost of waking a worker.
template <typename QueueAndWaitFn>
void RunOneByOne(benchmark::State& state, QueueAndWaitFn queueAndWait) {
    std::vector<int64_t> delays;
    delays.reserve(1 << 20);
    for (auto _ : state) {
        int64_t delay = 0;
        queueAndWait(Stamp{NowNs(), &delay});
        delays.push_back(delay);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["median_latency_us"] = MedianMicroseconds(delays);
}

void BM_JobThreadManager_IdleWakeUp(benchmark::State& state) {
    JobThreadManager::Create();
    JobThreadManager* pool = JobThreadManager::Get();
    RunOneByOne(state, [&](const Stamp& stamp) { pool->WaitForJob(pool->QueueJobWith(&StampedJob, stamp, 1)); });
    JobThreadManager::Destroy();
}

void BM_BaselinePool_IdleWakeUp(benchmark::State& state) {
    BaselinePool pool(WorkerCount());
    RunOneByOne(state, [&](const Stamp& stamp) {
        alignas(16) unsigned char data[ZynLib::JobDataSize] = {};
        std::memcpy(data, &stamp, sizeof(stamp));
        pool.Queue(&StampedJob, data);
        pool.WaitForAll();
    });
}

}  // namespace

BENCHMARK(BM_JobThreadManager_MillionJobs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BaselinePool_MillionJobs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_JobThreadManager_IdleWakeUp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BaselinePool_IdleWakeUp)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
