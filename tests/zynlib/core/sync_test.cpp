// Locks, conditions, semaphores and usage counters.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "logcapture.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/semaphore.h"
#include "zynlib/core/usagecounter.h"

namespace {

using namespace std::chrono_literals;
constexpr int ExitStatus(uint32_t code) { return int(code & 0xFF); }

// Waits (generously) for a condition another thread should bring about.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 5000 && !condition(); ++i)
        std::this_thread::sleep_for(1ms);
    return condition();
}

bool Eventually(const std::atomic<bool>& flag) {
    return Eventually([&] { return flag.load(); });
}

TEST(Mutex, IsRecursiveAndNeedsAsManyUnlocks) {
    ZynLib::Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        ZynLib::MutexLock lock(mutex);
        taken = true;
    });
    mutex.Unlock();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(taken.load());
    mutex.Unlock();
    EXPECT_TRUE(Eventually(taken));
    other.join();
}

TEST(ConditionVariable, WakesAWaiterThatChecksItsPredicate) {
    ZynLib::Mutex mutex;
    ZynLib::ConditionVariable cond;
    bool ready = false;
    std::thread waiter([&] {
        ZynLib::MutexLock lock(mutex);
        while (!ready)
            cond.Wait(mutex);
    });
    {
        ZynLib::MutexLock lock(mutex);
        ready = true;
        cond.Broadcast();
    }
    waiter.join();
}

using MutexDeathTest = testing::Test;

TEST(MutexDeathTest, AFailingLockCallIsFatal) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            ZynLib::Mutex mutex;
            mutex.Unlock();  // not the owner: the system refuses
        },
        testing::ExitedWithCode(ExitStatus(1112)), "FATAL ERROR \\(version [0-9.]+\\): pthread_mutex_unlock \\(&SM\\)");
}

// A process-wide mutex still held when the process ends (by a thread that never finished,
// here by the exiting thread itself) must not turn a clean exit into 1112; any other
// mutex destroyed while held is still a fatal fault.
TEST(MutexDeathTest, OnlyAStaticMutexHeldAtExitIsLeftAlone) {
    EXPECT_EXIT(
        {
            static ZynLib::Mutex processWide;
            processWide.Lock();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            auto owned = std::make_unique<ZynLib::Mutex>();
            owned->Lock();
            owned.reset();
        },
        testing::ExitedWithCode(ExitStatus(1112)), "FATAL ERROR \\(version [0-9.]+\\): pthread_mutex_destroy\\(&SM\\)");
}

TEST(Semaphore, CountIsClampedToItsMaximum) {
    ZynLib::Semaphore semaphore(0, 1);
    semaphore.Post(3);
    EXPECT_EQ(semaphore.GetCount(), 1u);
    semaphore.Wait();
    EXPECT_FALSE(semaphore.TimedWait(0));
    semaphore.Post(0);
    EXPECT_EQ(semaphore.GetCount(), 0u);

    ZynLib::Semaphore wide(0xFFFFFFF0u, 0xFFFFFFFFu);
    wide.Post(0x100u);  // would wrap round in 32 bits
    EXPECT_EQ(wide.GetCount(), 0xFFFFFFFFu);
}

TEST(Semaphore, TimedWaitTakesAUnitOrTimesOut) {
    ZynLib::Semaphore semaphore(1, 10);
    EXPECT_TRUE(semaphore.TimedWait(0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.TimedWait(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

    std::thread poster([&] {
        std::this_thread::sleep_for(10ms);
        semaphore.Post();
    });
    EXPECT_TRUE(semaphore.TimedWait(10000));
    poster.join();
}

TEST(UsageCounter, ExclusiveSectionWaitsForUsersAndHoldsBackNewOnes) {
    ZynLib::UsageCounter counter;
    counter.WaitForZero();  // nobody in: returns at once

    counter.Acquire();
    std::atomic<bool> exclusive{false};
    std::thread section([&] {
        counter.BeginExclusive();
        exclusive = true;
        std::this_thread::sleep_for(100ms);
        counter.EndExclusive();
        counter.Release();
    });
    // While users are active, others join freely even though the section is waiting.
    std::this_thread::sleep_for(10ms);
    counter.Acquire();
    EXPECT_FALSE(exclusive.load());
    counter.Release();
    counter.Release();
    ASSERT_TRUE(Eventually(exclusive));

    // The count is 0 and the section holds the gate: a new first user waits for it.
    std::atomic<bool> joined{false};
    std::thread late([&] {
        counter.Acquire();
        joined = true;
        counter.Release();
    });
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(joined.load());
    section.join();
    late.join();
    EXPECT_TRUE(joined.load());
    counter.WaitForZero();
    EXPECT_EQ(counter.GetCount(), 0);
}

// Both an exclusive section and a plain waiter may be asleep when the last user leaves.
TEST(UsageCounter, LastReleaseWakesEveryWaiter) {
    // Shared with the waiters, so a waiter that never wakes can be left behind safely.
    struct Shared {
        ZynLib::UsageCounter counter;
        std::atomic<int> woken{0};
    };
    auto shared = std::make_shared<Shared>();
    shared->counter.Acquire();
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([shared] {
            shared->counter.WaitForZero();
            ++shared->woken;
        });
    const bool bothAsleep = Eventually([&] { return shared->counter.GetWaiterCount() == 2; });
    shared->counter.Release();
    const bool bothWoke = Eventually([&] { return shared->woken.load() == 2; });
    for (std::thread& waiter : waiters)
        bothWoke ? waiter.join() : waiter.detach();
    EXPECT_TRUE(bothAsleep);
    EXPECT_TRUE(bothWoke) << shared->woken.load() << " of 2 waiters woke";
}

}  // namespace
