#include <gtest/gtest.h>

#include <vector>

#include "physics/zynjobsystem.h"

namespace ZynPhys {
namespace {

TEST(ZynJobSystem, HandsOutEightBarriersAndReusesThem) {
    ZynJobSystem jobs;
    EXPECT_EQ(jobs.GetBarrierCount(), ZynJobSystem::BarrierCount);
    std::vector<ZynJobSystem::ZynBarrier*> taken;
    for (uint32_t i = 0; i < ZynJobSystem::BarrierCount; ++i)
        taken.push_back(jobs.CreateBarrier());
    for (auto* barrier : taken)
        EXPECT_NE(barrier, nullptr);
    EXPECT_EQ(jobs.CreateBarrier(), nullptr);
    jobs.DestroyBarrier(taken[3]);
    EXPECT_EQ(jobs.CreateBarrier(), taken[3]);
}

struct CountingBody : btIParallelForBody {
    explicit CountingBody(std::vector<int>& hits) : hits_(hits) {}
    void forLoop(int begin, int end) const override {
        for (int i = begin; i < end; ++i)
            ++hits_[static_cast<size_t>(i)];
    }
    std::vector<int>& hits_;
};

struct SquareSum : btIParallelSumBody {
    btScalar sumLoop(int begin, int end) const override {
        btScalar sum = 0;
        for (int i = begin; i < end; ++i)
            sum += btScalar(i * i);
        return sum;
    }
};

TEST(ZynJobSystem, BulletLoopsRunEveryIndexOnce) {
    ZynJobSystem jobs;
    struct Case {
        int begin, end, grain;
    } cases[] = {{0, 100, 3}, {5, 6, 1}, {0, 0, 4}, {0, 10, 0}, {0, 10, 1000}};
    for (const Case& c : cases) {
        std::vector<int> hits(static_cast<size_t>(c.end + 1), 0);
        jobs.parallelFor(c.begin, c.end, c.grain, CountingBody(hits));
        for (int i = 0; i <= c.end; ++i)
            EXPECT_EQ(hits[static_cast<size_t>(i)], i >= c.begin && i < c.end ? 1 : 0) << i;
    }
    EXPECT_FLOAT_EQ(jobs.parallelSum(0, 10, 3, SquareSum()), 285.0f);
    // Every barrier went back to the pool.
    for (uint32_t i = 0; i < ZynJobSystem::BarrierCount; ++i)
        EXPECT_NE(jobs.CreateBarrier(), nullptr);
}

TEST(ZynJobSystem, WorkIsDoneEvenWithEveryBarrierTaken) {
    ZynJobSystem jobs;
    for (uint32_t i = 0; i < ZynJobSystem::BarrierCount; ++i)
        jobs.CreateBarrier();
    std::vector<int> hits(8, 0);
    jobs.parallelFor(0, 8, 2, CountingBody(hits));
    EXPECT_EQ(hits, std::vector<int>(8, 1));
}

TEST(ZynJobSystem, AJobJoinsOneBarrierAndNoneOnceFinished) {
    ZynJobSystem jobs;
    int runs = 0;
    ZynJobSystem::ZynBarrier* first = jobs.CreateBarrier();
    ZynJobSystem::ZynBarrier* second = jobs.CreateBarrier();
    ZynJobSystem::JobHandle job = jobs.CreateJob("test", [&runs] { ++runs; });
    first->AddJob(job);
    second->AddJob(job);
    EXPECT_EQ(first->GetQueuedCount(), 1u);
    EXPECT_EQ(second->GetQueuedCount(), 0u);
    jobs.WaitForJobs(first);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(job.Get()->IsDone());
    second->AddJob(job);
    EXPECT_EQ(second->GetQueuedCount(), 0u);
}

}  // namespace
}  // namespace ZynPhys
