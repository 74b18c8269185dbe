// The job worker pool: ids, queueing, pausing, cancelling, shutdown and many producers.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "logcapture.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/core/semaphore.h"

namespace {

using namespace std::chrono_literals;
using ZynLib::JobThreadManager;

constexpr uint32_t KindA = 1;
constexpr uint32_t KindB = 2;
// Above the counted bits, so blockers never show in GetJobCount.
constexpr uint32_t KindBlocker = 16;

// Waits (generously) for a condition another thread should bring about.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 20000 && !condition(); ++i)
        std::this_thread::sleep_for(1ms);
    return condition();
}

void CountRun(void* data, void*) {
    std::atomic<int>* runs;
    std::memcpy(&runs, data, sizeof(runs));
    runs->fetch_add(1);
}

// Holds the jobs that wait on it until opened, so tests can occupy workers.
struct Gate {
    ZynLib::Semaphore open{0, 1024};
    std::atomic<int> entered{0};
    std::atomic<int> finished{0};

    static void Job(void* data, void*) {
        Gate* gate;
        std::memcpy(&gate, data, sizeof(gate));
        ++gate->entered;
        gate->open.Wait();
        ++gate->finished;
    }
};

TEST(JobThreadManager, WorkerCountRule) {
    struct Case {
        long processors;
        uint32_t workers;
    } cases[] = {{-1, 32}, {0, 4}, {1, 4}, {2, 4}, {6, 4}, {7, 5}, {8, 6}, {34, 32}, {40, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(JobThreadManager::ComputeWorkerCount(c.processors), c.workers) << c.processors;
}

// A fresh pool per test: the id order and the worker count are only defined on one.
class JobThreadManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(JobThreadManager::Get(), nullptr);
        JobThreadManager::Create();
        pool = JobThreadManager::Get();
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override {
        JobThreadManager::Destroy();
        EXPECT_EQ(JobThreadManager::Get(), nullptr);
    }

    // Occupies every worker with a gate job of KindBlocker, so later jobs stay queued.
    void OccupyAllWorkers(Gate& gate) {
        for (uint32_t i = 0; i < pool->GetWorkerCount(); ++i)
            blockers.push_back(pool->QueueJobWith(&Gate::Job, &gate, KindBlocker));
        ASSERT_TRUE(Eventually([&] { return gate.entered.load() == int(pool->GetWorkerCount()); }));
    }
    // Opens the gate and waits for its jobs, which touch it until they end.
    void Release(Gate& gate) {
        gate.open.Post(uint32_t(blockers.size()));
        uint32_t count = uint32_t(blockers.size());
        pool->WaitForJobs(blockers.data(), count);
        blockers.clear();
    }

    JobThreadManager* pool = nullptr;
    std::vector<uint32_t> blockers;
};

int CountThreadsNamed(const std::string& prefix) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name.rfind(prefix, 0) == 0;
    }
    return count;
}

TEST_F(JobThreadManagerTest, StartsTheComputedWorkersUnderTheirNames) {
    EXPECT_TRUE(pool->IsActive());
    const uint32_t workers = JobThreadManager::ComputeWorkerCount(sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_EQ(pool->GetWorkerCount(), workers);
    EXPECT_TRUE(Eventually([&] { return CountThreadsNamed("JobThread #") == int(workers); }));
    EXPECT_EQ(CountThreadsNamed("JobThread #00"), 1);
}

// The first worker starts the others; a pool stopped at once, while it may still be doing
// so, must still end and join every worker it started, and a burst queued on a fresh pool
// must run whichever workers exist yet.
TEST(JobThreadManagerLife, APoolStoppedAtOnceLeavesNoWorkerBehind) {
    for (int round = 0; round < 20; ++round) {
        JobThreadManager::Create();
        if (round % 2 == 1) {
            std::atomic<int> runs{0};
            std::atomic<int>* counter = &runs;
            uint32_t ids[64];
            uint32_t count = 0;
            for (; count < 64; ++count)
                ids[count] = JobThreadManager::Get()->QueueJobWith(&CountRun, counter, 1);
            JobThreadManager::Get()->WaitForJobs(ids, count);
            EXPECT_EQ(runs.load(), 64) << round;
        }
        JobThreadManager::Destroy();
        EXPECT_EQ(CountThreadsNamed("JobThread #"), 0) << round;
    }
}

int CurrentNiceness() {
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, id_t(gettid()));
    return errno == 0 ? niceness : -100;
}

TEST_F(JobThreadManagerTest, LowerPrioritiesRunAtHigherNiceness) {
    // Where the way back would be refused (an ordinary user), workers are not niced at all.
    const bool niced = ZynLib::CanRestoreNiceness(0);
    const int base = CurrentNiceness();
    struct Case {
        uint32_t priority;
        int atLeast;
    } cases[] = {{1, 5}, {2, 10}};
    for (const Case& c : cases) {
        static std::atomic<int> seen;
        seen = -100;
        const uint32_t id = pool->QueueJob([](void*, void*) { seen = CurrentNiceness(); }, nullptr, 0, 0, c.priority);
        pool->WaitForJob(id);
        // At least: a process started under nice may not go below its own niceness.
        if (niced)
            EXPECT_GE(seen.load(), c.atLeast) << c.priority;
        else
            EXPECT_EQ(seen.load(), base) << c.priority;
    }
}

// Clears a capability from the calling thread's effective set; threads it starts inherit that.
void DropEffectiveCapability(int capability) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
    data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
}

// An ordinary user may raise a thread's niceness but never lower it again: a worker niced
// for one low-priority job would run every later job slowed.
TEST(JobThreadManagerNiceness, AWorkerThatCouldNotReturnIsNeverNiced) {
    ASSERT_EQ(JobThreadManager::Get(), nullptr);
    const int base = CurrentNiceness();
    if (base >= 10)
        GTEST_SKIP() << "the process runs at niceness " << base << " already";
    // An ordinary user's rights: no RLIMIT_NICE (the process's, restored below) and no
    // CAP_SYS_NICE (dropped only by the thread that starts the workers, who inherit it).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NICE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NICE, &none), 0);
    std::thread creator([] {
        DropEffectiveCapability(CAP_SYS_NICE);
        JobThreadManager::Create();
    });
    creator.join();
    JobThreadManager* pool = JobThreadManager::Get();
    ASSERT_NE(pool, nullptr);
    const uint32_t workers = pool->GetWorkerCount();

    // Each round holds every job until all have started, so every worker runs exactly one
    // job of the round: first one of lowest priority, then one of normal priority.
    struct Round {
        Gate gate;
        std::atomic<int> niceness[ZynLib::MaxJobWorkers];
    };
    auto runRound = [&](Round& round, uint32_t priority) {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < workers; ++i) {
            round.niceness[i] = -100;
            struct Data {
                Round* round;
                uint32_t slot;
            } data{&round, i};
            ids.push_back(pool->QueueJobWith(
                [](void* raw, void*) {
                    Data job;
                    std::memcpy(&job, raw, sizeof(job));
                    job.round->niceness[job.slot] = CurrentNiceness();
                    Gate* gate = &job.round->gate;
                    Gate::Job(&gate, nullptr);
                },
                data, 0, priority));
        }
        const bool allStarted = Eventually([&] { return round.gate.entered.load() == int(workers); });
        round.gate.open.Post(workers);
        uint32_t count = uint32_t(ids.size());
        pool->WaitForJobs(ids.data(), count);
        return allStarted;
    };
    Round lowest, normal;
    EXPECT_TRUE(runRound(lowest, 2));
    EXPECT_TRUE(runRound(normal, 0));
    JobThreadManager::Destroy();
    setrlimit(RLIMIT_NICE, &saved);

    for (uint32_t i = 0; i < workers; ++i)
        EXPECT_EQ(normal.niceness[i].load(), base) << "normal job " << i;
}

TEST_F(JobThreadManagerTest, RawQueueJobReadsOnlyTheCallersBytes) {
    static unsigned char seen[ZynLib::JobDataSize];
    auto copySeen = [](void* data, void*) { std::memcpy(seen, data, ZynLib::JobDataSize); };
    // A heap block of 8 bytes: the sanitizer objects to any read past it.
    auto small = std::make_unique<uint64_t>(0x0807060504030201u);
    const uint32_t id = pool->QueueJob(copySeen, small.get(), sizeof(uint64_t), 0);
    ASSERT_NE(id, ZynLib::InvalidJobId);
    pool->WaitForJob(id);
    EXPECT_EQ(std::memcmp(seen, small.get(), sizeof(uint64_t)), 0);
    size_t nonZero = 0;
    for (size_t i = sizeof(uint64_t); i < sizeof(seen); ++i)
        nonZero += seen[i] != 0;
    EXPECT_EQ(nonZero, 0u);

    TestLog::Capture log;
    unsigned char tooBig[ZynLib::JobDataSize + 1] = {};
    EXPECT_EQ(pool->QueueJob(copySeen, tooBig, sizeof(tooBig), 0), ZynLib::InvalidJobId);
    EXPECT_TRUE(log.Heard("JobThreadManager::QueueJob() job data of 161 bytes does not fit the 160 bytes of a job."));
}

TEST_F(JobThreadManagerTest, JobGetsItsOwnCopyOfTheDataAndAWholeScratchBuffer) {
    struct Seen {
        unsigned char data[ZynLib::JobDataSize];
        bool scratchAligned;
    };
    static Seen seen;
    unsigned char data[ZynLib::JobDataSize];
    for (size_t i = 0; i < sizeof(data); ++i)
        data[i] = static_cast<unsigned char>(i + 1);

    Gate gate;
    OccupyAllWorkers(gate);
    const uint32_t id = pool->QueueJob(
        [](void* jobData, void* scratch) {
            std::memcpy(seen.data, jobData, ZynLib::JobDataSize);
            seen.scratchAligned = reinterpret_cast<uintptr_t>(scratch) % 16 == 0;
            // The whole buffer is the job's; the sanitizer objects if it is short.
            std::memset(scratch, 0xAB, ZynLib::JobScratchSize);
        },
        data, sizeof(data), 0);
    // The caller's buffer is free to change once QueueJob returns.
    unsigned char expected[sizeof(data)];
    std::memcpy(expected, data, sizeof(data));
    std::memset(data, 0, sizeof(data));
    Release(gate);
    pool->WaitForJob(id);

    EXPECT_EQ(std::memcmp(seen.data, expected, sizeof(expected)), 0);
    EXPECT_TRUE(seen.scratchAligned);
}

TEST_F(JobThreadManagerTest, IdsAreHandedOutInOrderAndAFinishedIdIsReusedLast) {
    std::atomic<int> runs{0};
    for (uint32_t expected = 0; expected < 3; ++expected) {
        const uint32_t id = pool->QueueJobWith(&CountRun, &runs, 0);
        EXPECT_EQ(id, expected);
        pool->WaitForJob(id);
    }
    // Ids 0-2 are free again, but the never-used ones come first: fill them all with
    // paused jobs so the table is exhausted up to the last id.
    pool->PauseJobs(KindA);
    for (uint32_t expected = 3; expected < ZynLib::MAXJOBS; ++expected) {
        const uint32_t id = pool->QueueJobWith(&CountRun, &runs, KindA);
        ASSERT_EQ(id, expected);
    }
    EXPECT_EQ(pool->GetJobCount(KindA), ZynLib::MAXJOBS - 3);
    for (uint32_t expected = 0; expected < 3; ++expected)
        EXPECT_EQ(pool->QueueJobWith(&CountRun, &runs, KindA), expected);

    pool->CancelJobs(KindA);
    pool->ResumeJobs(KindA);
    EXPECT_EQ(pool->GetJobCount(KindA), 0u);
    EXPECT_EQ(runs.load(), 3);
}

TEST_F(JobThreadManagerTest, PausedKindsWaitForResumeAndStayCounted) {
    Gate gate;
    OccupyAllWorkers(gate);
    // Queued before the pause: these sit in the ready queue and must be taken back.
    std::atomic<int> early{0}, late{0}, unpaused{0}, kindless{0};
    std::vector<uint32_t> pausedIds;
    for (int i = 0; i < 4; ++i)
        pausedIds.push_back(pool->QueueJobWith(&CountRun, &early, KindB));
    pool->PauseJobs(KindB);
    // Kinds that only share a bit with the paused ones are held too.
    for (int i = 0; i < 4; ++i)
        pausedIds.push_back(pool->QueueJobWith(&CountRun, &late, KindA | KindB));
    uint32_t others[] = {pool->QueueJobWith(&CountRun, &unpaused, KindA),
                         pool->QueueJobWith(&CountRun, &kindless, 0)};
    Release(gate);

    uint32_t otherCount = 2;
    pool->WaitForJobs(others, otherCount);
    EXPECT_EQ(otherCount, 0u);
    EXPECT_EQ(unpaused.load(), 1);
    EXPECT_EQ(kindless.load(), 1);
    // Time for a wrongly released job to run; the outcome does not depend on speed.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(early.load() + late.load(), 0);
    EXPECT_EQ(pool->GetJobCount(KindB), 8u);
    EXPECT_EQ(pool->GetJobCount(KindA), 4u);
    EXPECT_EQ(pool->GetJobCount(0), 0u) << "kind 0 is never counted";

    pool->ResumeJobs(KindB);
    uint32_t count = uint32_t(pausedIds.size());
    pool->WaitForJobs(pausedIds.data(), count);
    EXPECT_EQ(early.load(), 4);
    EXPECT_EQ(late.load(), 4);
    EXPECT_EQ(pool->GetJobCount(0xF), 0u);
}

TEST_F(JobThreadManagerTest, CancelFinishesQueuedAndPausedJobsOfTheKindsUnrun) {
    Gate gate;
    OccupyAllWorkers(gate);
    std::atomic<int> cancelled{0}, kept{0};
    std::vector<uint32_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(pool->QueueJobWith(&CountRun, &cancelled, KindA));
    pool->PauseJobs(KindB);
    for (int i = 0; i < 3; ++i)
        ids.push_back(pool->QueueJobWith(&CountRun, &cancelled, KindB));
    ids.push_back(pool->QueueJobWith(&CountRun, &kept, 4));
    ids.push_back(pool->QueueJobWith(&CountRun, &kept, 0));
    EXPECT_EQ(pool->GetJobCount(KindA | KindB), 6u);

    pool->CancelJobs(KindA | KindB);
    EXPECT_EQ(pool->GetJobCount(KindA | KindB), 0u);
    Release(gate);
    uint32_t count = uint32_t(ids.size());
    pool->WaitForJobs(ids.data(), count);
    pool->ResumeJobs(KindB);

    EXPECT_EQ(cancelled.load(), 0);
    EXPECT_EQ(kept.load(), 2);
    EXPECT_EQ(pool->GetJobCount(0xF), 0u);
}

// Both pause and cancel promise that no job of their kinds runs once they return.
TEST_F(JobThreadManagerTest, PauseAndCancelReturnOnlyAfterRunningJobsOfTheKindsEnd) {
    struct Case {
        const char* name;
        bool pause;
    } cases[] = {{"PauseJobs", true}, {"CancelJobs", false}};
    for (const Case& c : cases) {
        Gate gate;
        const uint32_t id = pool->QueueJobWith(&Gate::Job, &gate, KindA);
        ASSERT_TRUE(Eventually([&] { return gate.entered.load() == 1; })) << c.name;

        std::atomic<bool> returned{false};
        std::atomic<int> finishedAtReturn{-1};
        std::thread caller([&] {
            if (c.pause)
                pool->PauseJobs(KindA);
            else
                pool->CancelJobs(KindA);
            finishedAtReturn = gate.finished.load();
            returned = true;
        });
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(returned.load()) << c.name;
        gate.open.Post();
        caller.join();
        EXPECT_EQ(finishedAtReturn.load(), 1) << c.name;
        pool->WaitForJob(id);
        if (c.pause)
            pool->ResumeJobs(KindA);
    }
}

TEST_F(JobThreadManagerTest, RefusedJobsAreLoggedAndGetNoId) {
    TestLog::Capture log;
    EXPECT_EQ(pool->QueueJob(nullptr, nullptr, 0, 0), ZynLib::InvalidJobId);
    EXPECT_TRUE(log.Heard("JobThreadManager::QueueJob() called without a job function."));

    pool->Shutdown();
    EXPECT_FALSE(pool->IsActive());
    std::atomic<int> runs{0};
    const uint32_t id = pool->QueueJobWith(&CountRun, &runs, KindA);
    EXPECT_EQ(id, ZynLib::InvalidJobId);
    EXPECT_TRUE(log.Heard("JobThreadManager::QueueJob() called while JobThreadManager shuts down. Consider to verify "
                          "with JobThreadManager::IsActive() before adding this specific job."));
    // Waiting on the refusal's id is a caller's slip: logged, and it returns at once.
    pool->WaitForJob(id);
    EXPECT_TRUE(log.Heard("jobid 4294967295 isn't < MAXJOBS 32768!"));
    EXPECT_EQ(runs.load(), 0);
}

TEST_F(JobThreadManagerTest, MisPairedPauseAndResumeAreReported) {
    TestLog::Capture log;
    pool->PauseJobs(KindA);
    pool->PauseJobs(KindB);
    EXPECT_TRUE(log.Heard("JobThreadManager::PauseJobs(2) called direcly after another PauseJobs(1)"));
    pool->ResumeJobs(KindA);
    EXPECT_TRUE(log.Heard("JobThreadManager::ResumeJobs() called with different flags 1 than PausedFlags 2"));
}

TEST_F(JobThreadManagerTest, NoJobIsLostOrDoubledUnderEightProducersAndPauses) {
    constexpr int Producers = 8;
    // More jobs than ids, so producers also block for free ids.
    constexpr int JobsPerProducer = 6000;
    auto runs = std::make_unique<std::atomic<int>[]>(Producers * JobsPerProducer);
    std::atomic<int> producersDone{0};

    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p) {
        producers.emplace_back([&, p] {
            std::vector<uint32_t> ids;
            for (int j = 0; j < JobsPerProducer; ++j) {
                std::atomic<int>* counter = &runs[p * JobsPerProducer + j];
                ids.push_back(pool->QueueJobWith(&CountRun, counter, j % 2 ? KindA : KindB));
            }
            ++producersDone;
            uint32_t count = uint32_t(ids.size());
            pool->WaitForJobs(ids.data(), count);
        });
    }
    // Pausing and resuming one kind while producers queue moves jobs between the ready
    // queue and the paused list; none may fall out on the way.
    while (producersDone.load() < Producers) {
        pool->PauseJobs(KindA);
        std::this_thread::sleep_for(1ms);
        pool->ResumeJobs(KindA);
    }
    for (std::thread& producer : producers)
        producer.join();

    int wrong = 0;
    for (int i = 0; i < Producers * JobsPerProducer; ++i)
        wrong += runs[i].load() != 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pool->GetJobCount(0xF), 0u);
}

}  // namespace
