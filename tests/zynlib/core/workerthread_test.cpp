// The worker start and stop shared by the engine's service threads.
#include <gtest/gtest.h>

#include <atomic>

#include "zynlib/core/semaphore.h"
#include "zynlib/core/workerthread.h"

namespace {

// Counts its wakes until the stop word is seen, like the loader and asset threads.
class CountingBody : public ZynLib::Runnable {
public:
    CountingBody() : worker(wake) {}
    int32_t Run() override {
        for (;;) {
            wake.Wait();
            if (worker.IsStopping())
                return 0;
            handled.fetch_add(1);
            done.Post();
        }
    }

    ZynLib::Semaphore wake{0, 0xFFFFFFFFu};
    ZynLib::Semaphore done{0, 0xFFFFFFFFu};
    ZynLib::WorkerThread worker;
    std::atomic<int> handled{0};
};

TEST(WorkerThread, StopWakesAndJoinsAndARestartRunsAgain) {
    CountingBody body;
    EXPECT_FALSE(body.worker.IsRunning());
    body.worker.Stop();  // nothing runs yet: no effect
    for (int round = 1; round <= 2; ++round) {
        body.worker.Start(&body);
        body.worker.Start(&body);  // a second start while it runs changes nothing
        ASSERT_TRUE(body.worker.IsRunning());
        EXPECT_FALSE(body.worker.IsStopping());
        body.wake.Post();
        body.done.Wait();
        EXPECT_EQ(body.handled.load(), round);
        body.worker.Stop();
        EXPECT_FALSE(body.worker.IsRunning());
        EXPECT_TRUE(body.worker.IsStopping());
    }
}

}  // namespace
