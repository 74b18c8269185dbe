// The thread wrapper: starting, waiting, restarting, hooks, current record and names.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "zynlib/core/semaphore.h"
#include "zynlib/core/thread.h"

namespace {

// A body given as a lambda, so each test states what its thread does in place.
class LambdaRunnable : public ZynLib::Runnable {
public:
    explicit LambdaRunnable(std::function<int32_t()> body) : body_(std::move(body)) {}
    int32_t Run() override { return body_(); }

private:
    std::function<int32_t()> body_;
};

std::string CurrentThreadName() {
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

TEST(ThreadName, LongNamesAreCutTo15Characters) {
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"Short", "Short"},
        {"Fifteen chars!!", "Fifteen chars!!"},
        {"JobThread #07 with a long tail", "JobThread #07 w"},
    };
    for (const Case& c : cases) {
        std::string seen;
        LambdaRunnable body([&] {
            ZynLib::SetThreadName(c.given);
            seen = CurrentThreadName();
            return 0;
        });
        auto record = ZynLib::Thread::Create();
        record->Start(&body);
        record->Wait(0);
        EXPECT_EQ(seen, c.expected) << c.given;
    }
}

std::atomic<int> g_startHookCalls{0};
std::atomic<int> g_endHookCalls{0};
thread_local bool t_startHookRan = false;

TEST(Thread, RunsBodyBetweenHooksAndKeepsItsExitCode) {
    g_startHookCalls = 0;
    g_endHookCalls = 0;
    ZynLib::SetThreadHooks([] { t_startHookRan = ++g_startHookCalls > 0; }, [] { ++g_endHookCalls; });
    auto record = ZynLib::Thread::Create();
    bool hookRanFirst = false;
    ZynLib::Thread* currentInBody = nullptr;
    LambdaRunnable body([&] {
        hookRanFirst = t_startHookRan;
        currentInBody = ZynLib::Thread::GetCurrent();
        return 42;
    });
    record->Start(&body);
    EXPECT_TRUE(record->Wait(0));
    ZynLib::SetThreadHooks(nullptr, nullptr);

    EXPECT_TRUE(hookRanFirst);
    EXPECT_EQ(currentInBody, record.get());
    EXPECT_EQ(body.GetThread(), record.get());
    EXPECT_EQ(g_startHookCalls.load(), 1);
    EXPECT_EQ(g_endHookCalls.load(), 1);
    EXPECT_EQ(record->GetExitCode(), 42);
    EXPECT_FALSE(record->IsRunning());
    EXPECT_FALSE(record->HasHandle());
}

// A body that runs until released, for the waits and restarts below.
struct HeldBody {
    ZynLib::Semaphore release{0, 1};
    LambdaRunnable runnable;
    explicit HeldBody(int32_t result)
        : runnable([this, result] {
              release.Wait();
              return result;
          }) {}
};

TEST(Thread, WaitWithCountGivesUpWhileTheBodyRunsAndStartIsIgnored) {
    auto record = ZynLib::Thread::Create();
    HeldBody held(7);
    std::atomic<bool> intruderRan{false};
    LambdaRunnable intruder([&] {
        intruderRan = true;
        return 0;
    });

    record->Start(&held.runnable);
    EXPECT_FALSE(record->Wait(5));
    EXPECT_TRUE(record->IsRunning());
    EXPECT_EQ(record->GetExitCode(), -1);
    record->Start(&intruder);

    held.release.Post();
    // Generous: only a hang, not slowness, should fail this.
    EXPECT_TRUE(record->Wait(60000));
    EXPECT_TRUE(record->HasHandle()) << "a counted wait does not join";
    EXPECT_TRUE(record->Wait(0));
    EXPECT_EQ(record->GetExitCode(), 7);
    EXPECT_FALSE(intruderRan.load());
}

TEST(Thread, RestartedRecordReportsTheNewBody) {
    auto record = ZynLib::Thread::Create();
    LambdaRunnable quick([] { return 1; });
    record->Start(&quick);
    record->Wait(0);
    ASSERT_EQ(record->GetExitCode(), 1);

    HeldBody held(2);
    record->Start(&held.runnable);
    EXPECT_TRUE(record->IsRunning());
    EXPECT_EQ(record->GetExitCode(), -1);
    EXPECT_FALSE(record->Wait(5));
    held.release.Post();
    record->Wait(0);
    EXPECT_EQ(record->GetExitCode(), 2);
}

TEST(Thread, RestartDetachesAFinishedThreadThatWasNeverJoined) {
    auto record = ZynLib::Thread::Create();
    LambdaRunnable first([] { return 1; });
    LambdaRunnable second([] { return 2; });
    record->Start(&first);
    ASSERT_TRUE(record->Wait(60000));
    record->Start(&second);
    record->Wait(0);
    EXPECT_EQ(record->GetExitCode(), 2);
}

TEST(Thread, GetCurrentGivesAForeignThreadItsOwnRecord) {
    ZynLib::Thread* mainRecord = ZynLib::Thread::GetCurrent();
    ASSERT_NE(mainRecord, nullptr);
    EXPECT_EQ(ZynLib::Thread::GetCurrent(), mainRecord);

    ZynLib::Thread* first = nullptr;
    ZynLib::Thread* second = nullptr;
    bool running = false;
    bool hasHandle = true;
    std::thread foreign([&] {
        first = ZynLib::Thread::GetCurrent();
        second = ZynLib::Thread::GetCurrent();
        running = first->IsRunning();
        hasHandle = first->HasHandle();
    });
    foreign.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, mainRecord);
    EXPECT_TRUE(running);
    EXPECT_FALSE(hasHandle);
}

}  // namespace
