// The main loop's frame hand-shake: frames start only with an empty event queue and no frame
// in flight, and a quit event ends the loop.
#include <SDL.h>
#include <gtest/gtest.h>

#include "gamelib/framesync.h"
#include "startup/app/mainloop.h"
#include "zyngfx/videobase.h"

namespace {

class MainLoop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        video_ = VideoBase::Create();
        video_->GetParameters().frameRateLimit = false;
        // Whatever earlier tests left: let frames start until one is in flight whose end
        // has not been signalled. No game thread runs here; the test plays its part.
        Vesk::GetFrameDoneSemaphore().Post();
        for (int pass = 0; pass < 4; ++pass) {
            const uint64_t before = video_->GetTickCount();
            Vesk::RunMainLoopPass();
            if (pass > 0 && video_->GetTickCount() == before)
                break;
        }
        ASSERT_TRUE(Vesk::IsFrameInFlight());
    }
    void TearDown() override {
        VideoBase::Destroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    static void PushUserEvent() {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
    }
    VideoBase* video_ = nullptr;
};

TEST_F(MainLoop, NoNewFrameWhileOneIsInFlight) {
    const uint64_t ticks = video_->GetTickCount();
    EXPECT_FALSE(Vesk::RunMainLoopPass());
    EXPECT_EQ(video_->GetTickCount(), ticks);
    // The game thread's end of frame releases exactly one more.
    Vesk::GetFrameDoneSemaphore().Post();
    EXPECT_FALSE(Vesk::RunMainLoopPass());
    EXPECT_EQ(video_->GetTickCount(), ticks + 1);
    EXPECT_FALSE(Vesk::RunMainLoopPass());
    EXPECT_EQ(video_->GetTickCount(), ticks + 1);
}

TEST_F(MainLoop, EventsDelayTheNextFrameUntilTheQueueIsEmpty) {
    const uint64_t ticks = video_->GetTickCount();
    for (int i = 0; i < 3; ++i)
        PushUserEvent();
    Vesk::GetFrameDoneSemaphore().Post();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Vesk::RunMainLoopPass());
        EXPECT_EQ(video_->GetTickCount(), ticks) << "event " << i;
    }
    EXPECT_FALSE(Vesk::RunMainLoopPass());
    EXPECT_EQ(video_->GetTickCount(), ticks + 1);
}

TEST_F(MainLoop, QuitEndsTheLoopEvenWithAFrameInFlight) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(Vesk::RunMainLoopPass());
    EXPECT_TRUE(Vesk::IsFrameInFlight());
}

}  // namespace
