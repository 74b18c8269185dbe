// Render queues and render targets: the per-frame queue pool, the target table's keys, the
// frame halves the game thread fills and the main thread releases, and the texture format
// families.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <string>

#include "logcapture.h"
#include "zyngfx/be/gputexture.h"
#include "zyngfx/be/videoassetthread.h"
#include "zyngfx/renderenums.h"
#include "zyngfx/renderqueue.h"
#include "zyngfx/rendersettings.h"
#include "zyngfx/rendertarget.h"
#include "zyngfx/scenepassstate.h"
#include "zyngfx/textureformats.h"
#include "zyngfx/videobase.h"

namespace {

using ZynGfx::RenderFrameID;
using ZynGfx::RenderQueue;
using ZynGfx::RenderTargetDesc;

TEST(RenderQueue, HundredPerFrameSetWithFreshIdsAndShortNames) {
    VideoBase video;
    const std::string longName(100, 'q');
    std::set<int32_t> ids;
    std::set<const RenderQueue*> records;
    RenderQueue* first = video.GetNewRenderQueue(longName.c_str());
    EXPECT_EQ(std::string(first->GetName()), longName.substr(0, 63));
    ids.insert(first->GetId());
    records.insert(first);
    for (int i = 1; i < VideoBase::kRenderQueuesPerFrame; ++i) {
        RenderQueue* queue = video.GetNewRenderQueue(nullptr);
        EXPECT_STREQ(queue->GetName(), "");
        ids.insert(queue->GetId());
        records.insert(queue);
    }
    EXPECT_EQ(ids.size(), 100u);
    EXPECT_EQ(records.size(), 100u);
    // The next frame set uses the other hundred records; the one after that these again.
    video.StartFrameSet();
    EXPECT_EQ(records.count(video.GetNewRenderQueue("next")), 0u);
    video.StartFrameSet();
    RenderQueue* again = video.GetNewRenderQueue("again");
    EXPECT_EQ(again, first);
    EXPECT_EQ(ids.count(again->GetId()), 0u);   // a new use, a new id
}

// The process status keeps the low byte of the exit code.
TEST(RenderQueueDeathTest, TheHundredAndFirstOfAFrameIsFatal) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            VideoBase video;
            for (int i = 0; i <= VideoBase::kRenderQueuesPerFrame; ++i)
                video.GetNewRenderQueue("hud");
        },
        testing::ExitedWithCode(1060 & 0xFF), "VideoBase::GetNewRenderQueue\\('hud'\\) Out of render queues \\(100/100\\)");
}

TEST(RenderQueue, SortedEntriesLargestKeyFirstAndEqualKeysInOrder) {
    RenderQueue queue;
    const uint64_t before = RenderQueue::GetSortedEntryInsertions();
    for (const auto& [key, value] : {std::pair<float, uint32_t>{1.0f, 1}, {5.0f, 2}, {1.0f, 3}, {3.0f, 4}}) {
        RenderQueue::SortedEntry entry;
        entry.Value = value;
        queue.AddSortedEntry(entry, key);
    }
    std::string order;
    for (const auto& [key, entry] : queue.GetSortedEntries())
        order += std::to_string(entry.Value);
    EXPECT_EQ(order, "2413");
    EXPECT_EQ(RenderQueue::GetSortedEntryInsertions() - before, 4u);

    queue.SetOwner(42, 3);
    queue.SetUserValue(7);
    EXPECT_FALSE(queue.IsUnowned());
    ZynGfx::RenderCamera camera;
    camera.FarClip = 9000.0f;
    queue.CopyCamera(camera);
    queue.Reset();
    EXPECT_TRUE(queue.GetSortedEntries().empty());
    EXPECT_TRUE(queue.IsUnowned());
    EXPECT_EQ(queue.GetUserValue(), 0u);
    EXPECT_EQ(queue.GetCamera(), ZynGfx::RenderCamera{});
}

TEST(RenderTarget, KeysByKindThenTextureIndexAndSubIndex) {
    VideoBase video;
    struct Case {
        RenderTargetDesc a, b;
        bool same;
    } cases[] = {
        {{0x05000010, 0, RenderFrameID::Custom}, {0x05000010, 1, RenderFrameID::Custom}, false},
        {{0x05000010, 0, RenderFrameID::Custom}, {0x04000010, 0, RenderFrameID::Custom}, true},   // type byte ignored
        {{0x05000010, 0, RenderFrameID::Custom}, {0x05000011, 0, RenderFrameID::Custom}, false},
        {{0x05000010, 0, RenderFrameID::EnvmapProbe}, {0x05000099, 3, RenderFrameID::EnvmapProbe}, true},
        {RenderTargetDesc::Main(), {0x05000001, 0, RenderFrameID::Main}, true},
        {{0x05000010, 0, RenderFrameID::EnvmapCluster}, {0x05000010, 0, RenderFrameID::EnvmapProbe}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video.GetRenderTarget(c.a) == video.GetRenderTarget(c.b), c.same)
            << int(c.a.FrameKind) << " " << std::hex << c.a.OutputTexture << " " << c.b.OutputTexture;
    // A second request copies its description into the half being prepared only.
    const RenderTargetDesc custom{0x05000020, 2, RenderFrameID::Custom};
    ZynGfx::RenderTarget* target = video.GetRenderTarget(custom);
    (void)video.GetRenderTarget({0x04000020, 2, RenderFrameID::Custom});
    EXPECT_EQ(target->GetHalf(video.GetWriteFrameIndex()).Desc.OutputTexture, 0x04000020u);
    EXPECT_EQ(target->GetHalf(video.GetFrameIndex()).Desc.OutputTexture, 0x05000020u);
}

// The game thread links queues into the half it prepares; once the main thread has rendered
// that half, releasing it resets and unlinks them, and the other half is untouched.
TEST(RenderTarget, RenderedHalfReleasesItsQueues) {
    VideoBase video;
    ZynGfx::RenderTarget* main = video.GetRenderTarget(RenderTargetDesc::Main());
    RenderQueue* scene = video.GetNewRenderQueue("scene");
    RenderQueue* hud = video.GetNewRenderQueue("hud");
    main->LinkQueue(video.GetWriteFrameIndex(), hud, 10);
    main->LinkQueue(video.GetWriteFrameIndex(), scene, 0);
    scene->SetUserValue(5);
    const int32_t sceneId = scene->GetId();

    video.StartFrameSet();   // the tick: the prepared half is now the rendered one
    ZynGfx::RenderTargetHalf& rendered = main->GetHalf(video.GetFrameIndex());
    ASSERT_EQ(rendered.Queues.size(), 2u);
    EXPECT_EQ(rendered.Queues.begin()->second, scene);   // lower order first
    RenderQueue* next = video.GetNewRenderQueue("next frame");
    main->LinkQueue(video.GetWriteFrameIndex(), next, 0);

    video.ReleaseRenderTargetFrames();
    EXPECT_TRUE(rendered.Queues.empty());
    EXPECT_NE(scene->GetId(), sceneId);
    EXPECT_EQ(scene->GetUserValue(), 0u);
    EXPECT_EQ(main->GetHalf(video.GetWriteFrameIndex()).Queues.size(), 1u);
    EXPECT_EQ(video.GetMainOutputA(), 1u);
}

TEST(ScenePassState, FrameResetDecidesPassesAndCountsViewSlotsToTheFirstGap) {
    ZynGfx::ScenePassState& state = ZynGfx::ScenePassState::Get();
    RenderQueue a, b;
    state.ResetForFrame(RenderFrameID::Main, 0);
    EXPECT_TRUE(state.RunsMainScenePasses());
    EXPECT_TRUE(state.IsDeferred());
    EXPECT_FALSE(state.HasViewCamera());
    state.SetView(1, &b);
    EXPECT_EQ(state.CountViewSlots(), 0);   // slot 0 absent: no view at all
    state.SetView(0, &a);
    EXPECT_EQ(state.CountViewSlots(), 2);
    state.GetSlot(0).GBuffer[2].Items.push_back(nullptr);
    state.GetSlot(0).GBuffer[2].Failures = 3;
    state.ReportDraw(true);
    state.ReportDraw(false);
    state.ReportDraw(true);
    EXPECT_FALSE(state.HasFrameSucceeded());

    state.ResetForFrame(RenderFrameID::EnvmapProbe, ZynGfx::RenderSettings::HdrOff);
    EXPECT_FALSE(state.RunsMainScenePasses());
    EXPECT_FALSE(state.IsDeferred());
    EXPECT_FALSE(state.RunsPostChain());
    EXPECT_EQ(state.CountViewSlots(), 0);
    EXPECT_TRUE(state.GetSlot(0).GBuffer[2].Items.empty());
    EXPECT_EQ(state.GetSlot(0).GBuffer[2].Failures, 0u);
    EXPECT_EQ(state.GetSlot(0).GBuffer[2].ShaderOverride, -1);
    EXPECT_TRUE(state.HasFrameSucceeded());
}

// Without a device the frame still walks every target's rendered half and lets its queues go.
TEST(RenderTarget, RenderSceneWalksEveryTargetAndReleasesItsHalf) {
    VideoBase video;
    ZynGfx::RenderTarget* main = video.GetRenderTarget(RenderTargetDesc::Main());
    ZynGfx::RenderTarget* custom = video.GetRenderTarget({0x05000003, 0, RenderFrameID::Custom});
    main->LinkQueue(video.GetWriteFrameIndex(), video.GetNewRenderQueue("scene"), 0);
    custom->LinkQueue(video.GetWriteFrameIndex(), video.GetNewRenderQueue("monitor"), 0);
    video.StartFrameSet();
    EXPECT_TRUE(video.RenderScene(true));
    EXPECT_TRUE(video.HaveAllTargetsRendered());
    EXPECT_TRUE(main->GetHalf(video.GetFrameIndex()).Queues.empty());
    EXPECT_TRUE(custom->GetHalf(video.GetFrameIndex()).Queues.empty());
    EXPECT_TRUE(main->GetHalf(video.GetFrameIndex()).LastResult);
}

TEST(RenderEnums, NamesAndFixedValues) {
    EXPECT_EQ(ZynGfx::GetStaticRenderStateBlockTable().FindValue("z-pass"), ZynGfx::StaticRenderStateBlock::ZPass);
    EXPECT_EQ(int(ZynGfx::StaticRenderStateBlock::Undefined), 28);
    EXPECT_EQ(int(ZynGfx::BlendMode::FsrMaskTransparency), 47);
    EXPECT_STREQ(ZynGfx::GetBlendModeTable().FindName(ZynGfx::BlendMode::Default), "default");
    EXPECT_EQ(int(ZynGfx::RenderFBOStatic::FboShadowcsm4), 37);
    EXPECT_STREQ(ZynGfx::GetRenderFBOStaticTable().FindName(ZynGfx::RenderFBOStatic::FboUnknown), "fbo_unknown");
    EXPECT_EQ(int(ZynGfx::RenderTargetSemantic::FramegenHudless), 57);
    EXPECT_EQ(ZynGfx::PLS_SHADOW_END, 31);
    EXPECT_EQ(ZynGfx::PLS_FSR_MASK_TRANSPARENCY, 57);
    EXPECT_EQ(ZynGfx::GetPLSTable().FindValue("PLS_COPY_GAMMA_INPUT"), ZynGfx::PLS_COPY_GAMMA_INPUT);
    EXPECT_EQ(ZynGfx::GetRenderFrameIDTable().FindValue("envmap_probe"), RenderFrameID::EnvmapProbe);
}

// Polls for at most two seconds.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 200 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

// The asset thread moves refresh requests into its load queue on its passes; a pause holds
// every pass back until it is lifted.
TEST(VideoAssetThread, RefreshRequestsReachTheLoadQueueUnlessPaused) {
    ZynGfx::VideoAssetThread thread;
    thread.QueueTextureRefresh(0x05000004);
    EXPECT_EQ(thread.GetResizeRequestCapacity(), 4u);
    thread.Start();
    thread.Wake();
    ASSERT_TRUE(Eventually([&] { return thread.GetLoadQueue().size() == 1; }));

    thread.Pause();
    thread.QueueTextureRefresh(0x05000009);
    thread.Wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(thread.GetLoadQueue().size(), 1u);
    thread.Resume();
    thread.Wake();
    ASSERT_TRUE(Eventually([&] { return thread.GetLoadQueue().size() == 2; }));
    EXPECT_EQ(thread.GetLoadQueue()[1], 0x05000009u);
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
}

// A render target's texture is made again only when its size really changes and it is loaded.
TEST(VideoAssetThread, OnlyARealResizeOfALoadedTextureAsksForARefresh) {
    VideoBase video;
    ZynGfx::VideoAssetThread thread;   // not started: the requests stay where they are queued
    ZynGfx::TextureHandleTable& textures = video.GetTextureHandles();
    const uint32_t id = textures.Add("ui-rendertarget");
    ZynGfx::GPUTexture image;
    video.SetRenderTargetTextureSize(id, 320, 200);   // not loaded yet: nothing to rebuild
    textures.Get(id).Texture = &image;
    video.SetRenderTargetTextureSize(id, 320, 200);   // same size
    EXPECT_EQ(textures.Get(id).FramesSinceUse, 0);
    video.SetRenderTargetTextureSize(id, 640, 400);
    EXPECT_EQ(textures.Get(id).FramesSinceUse, 1);   // marked used
}

TEST(TextureFormats, SrgbPairsDepthAndTheSmallSet) {
    struct Case {
        int32_t format, srgb;
    } pairs[] = {{1, 7}, {29, 35}, {36, 42}, {123, 124}, {137, 138}, {44, 44}, {89, 89}};
    for (const Case& c : pairs) {
        EXPECT_EQ(ZynGfx::ToSrgbFormat(c.format), c.srgb) << c.format;
        EXPECT_EQ(ZynGfx::FromSrgbFormat(c.srgb), c.format) << c.srgb;
    }
    for (int32_t f = 0; f < 140; ++f) {
        EXPECT_EQ(ZynGfx::IsDepthFormat(f), (f >= 116 && f <= 118) || (f >= 120 && f <= 122)) << f;
        EXPECT_EQ(ZynGfx::IsFormatInSet(f), f == 16 || f == 17 || f == 21 || f == 47) << f;
    }
}

}  // namespace
