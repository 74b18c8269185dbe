// Tests for zynlib/asset.h and zynlib/assetmanager.h: ids, naming, loading on the right
// thread, missing and broken files, the clean-up rules, the threads and shutdown.
#include "zynlib/assets/assetmanager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fileiotree.h"
#include "logcapture.h"

namespace {

using ZynLib::AssetID;

// What the note assets of a test did, for checks from the test thread.
struct NoteLog {
    std::atomic<int> live{0};
    std::atomic<int> inits{0};
    std::atomic<int> unloads{0};
    std::atomic<bool> collectable{true};
    std::mutex mutex;
    std::thread::id initThread;

    void Reset() {
        live = 0;
        inits = 0;
        unloads = 0;
        collectable = true;
        std::lock_guard<std::mutex> lock(mutex);
        initThread = {};
    }
    std::thread::id InitThread() {
        std::lock_guard<std::mutex> lock(mutex);
        return initThread;
    }
};
NoteLog g_notes;

// The asset kind of these tests: the text of a ".note" file (or of a gzip-compressed one).
// A file reading "bad" does not build.
class NoteAsset final : public ZynLib::Asset {
public:
    static constexpr uint32_t kAssetType = ZynLib::AssetType::Spare10;

    explicit NoteAsset(const std::string& name) : Asset(name) { ++g_notes.live; }
    ~NoteAsset() override { --g_notes.live; }

    bool Init(const void* data, uint64_t size, uint32_t) override {
        ++g_notes.inits;
        {
            std::lock_guard<std::mutex> lock(g_notes.mutex);
            g_notes.initThread = std::this_thread::get_id();
        }
        text_.assign(static_cast<const char*>(data), size);
        return text_ != "bad";
    }
    void Unload() override {
        ++g_notes.unloads;
        text_.clear();
    }
    const char* GetFileExtensions() const override { return "note gz"; }
    bool CanCollect(double, double) override { return g_notes.collectable; }

    using Asset::AddDependency;
    using Asset::ClearDependencies;
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

using NoteHandle = ZynLib::TypedAssetHandle<NoteAsset>;

// Polls in 1 ms steps for up to 30 s: generous for a loaded sanitizer run.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 30000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class AssetManagerTest : public testing::Test {
protected:
    void SetUp() override {
        g_notes.Reset();
        tree.Start();
        manager = AssetManager::Create();
    }
    void TearDown() override { AssetManager::Destroy(); }

    AssetID Note(std::string_view name, uint32_t priority = 0, uint32_t type = NoteAsset::kAssetType) {
        return manager->RequestAssetID(type, name, false, &AssetManager::MakeAssetOf<NoteAsset>, priority);
    }
    // Writes "<name>.note" below the game folder and names the asset.
    AssetID WrittenNote(const std::string& name, std::string_view text = "a note", uint32_t priority = 0) {
        TestFiles::WriteFile(tree.game + name + ".note", text);
        return Note(name, priority);
    }
    NoteAsset* Get(AssetID id, bool wait = false, uint32_t flags = 0) {
        return static_cast<NoteAsset*>(manager->GetAssetIntern(id, wait, flags));
    }
    NoteAsset* LoadHere(AssetID id, uint32_t flags = 0) { return Get(id, true, AssetManager::LoadOnCaller | flags); }
    uint32_t Flags(AssetID id) { return manager->GetSlot(id)->flags.load(); }
    double Expiry(AssetID id) { return manager->GetSlot(id)->expiry.load(); }
    uint32_t Loaded() { return manager->GetLoadedCount(NoteAsset::kAssetType); }

    TestFiles::Tree tree;
    AssetManager* manager = nullptr;
};

TEST(AssetID, SplitsIntoTypeAndIndexAndKnowsTheTableSizes) {
    struct Case {
        AssetID id;
        bool valid;
        bool none;
    } cases[] = {
        {ZynLib::MakeAssetID(10, 5), true, false},
        {ZynLib::MakeAssetID(1, 499), true, false},
        {ZynLib::MakeAssetID(1, 500), false, false},
        {ZynLib::MakeAssetID(15, 59999), true, false},
        {ZynLib::MakeAssetID(15, 60000), false, false},
        {ZynLib::MakeAssetID(0, 0), false, false},
        {ZynLib::MakeAssetID(3, 0), false, false},
        {ZynLib::MakeAssetID(16, 1), false, false},
        {0xFEFFFFFFu, false, false},
        {0xFF000000u, false, true},
        {ZynLib::kNoAssetID, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZynLib::IsValidAssetID(c.id), c.valid) << std::hex << c.id;
        EXPECT_EQ(ZynLib::IsNoAsset(c.id), c.none) << std::hex << c.id;
    }
    EXPECT_EQ(ZynLib::GetAssetType(ZynLib::MakeAssetID(12, 7999)), 12u);
    EXPECT_EQ(ZynLib::GetAssetIndex(ZynLib::MakeAssetID(12, 7999)), 7999u);
}

TEST_F(AssetManagerTest, InvalidIdsAreReportedWithTypeAndIndexAndAnswerNull) {
    Note("notes/only");  // index 0 of type 10 is in use, index 1 is not
    struct Case {
        AssetID id;
        const char* message;
    } cases[] = {
        {ZynLib::MakeAssetID(0, 0), "invalid handle(0:0)"},
        {ZynLib::MakeAssetID(3, 2), "invalid handle(3:2)"},
        {ZynLib::MakeAssetID(16, 1), "invalid handle(16:1)"},
        {ZynLib::MakeAssetID(10, 4000), "invalid handle(10:4000)"},
        // Inside the table but never named: there is nothing to make it from.
        {ZynLib::MakeAssetID(10, 1), "invalid handle(10:1)"},
    };
    for (const Case& c : cases) {
        for (const bool wait : {false, true}) {
            TestLog::Capture log;
            EXPECT_EQ(Get(c.id, wait, wait ? AssetManager::LoadOnCaller : 0), nullptr) << c.message;
            EXPECT_TRUE(log.Heard(std::string("AssetManager::GetAssetIntern() ") + c.message)) << c.message;
        }
        EXPECT_FALSE(manager->IsAssetReady(c.id, 0));
        EXPECT_FALSE(manager->IsAssetQueued(c.id));
    }
    EXPECT_FALSE(manager->IsAssetReady(ZynLib::kNoAssetID, 0));
    EXPECT_EQ(manager->GetQueuedCount(0), 0u);
}

TEST_F(AssetManagerTest, NamesAreNormalisedAndGiveOneIdEach) {
    const AssetID alpha = Note("Notes/Alpha#Part/X");
    EXPECT_EQ(alpha, ZynLib::MakeAssetID(10, 0));
    EXPECT_EQ(manager->GetSlot(alpha)->name, "notes\\alpha#Part/X");
    EXPECT_EQ(Note("notes\\alpha#Part/X"), alpha);
    EXPECT_EQ(NoteHandle::Request("NOTES/alpha#Part/X", false).GetID(), alpha);

    const AssetID beta = Note("notes/beta");
    EXPECT_EQ(beta, ZynLib::MakeAssetID(10, 1));
    // Personal names keep their case and are loaded from the personal folder.
    const AssetID personal =
        manager->RequestAssetID(10, "My/Note", true, &AssetManager::MakeAssetOf<NoteAsset>);
    EXPECT_EQ(manager->GetSlot(personal)->name, "My\\Note");
    EXPECT_TRUE(Flags(personal) & AssetManager::PersonalAsset);
    EXPECT_FALSE(Flags(beta) & AssetManager::PersonalAsset);
    // The same name in another type is another asset.
    EXPECT_EQ(Note("notes/beta", 0, 11), ZynLib::MakeAssetID(11, 0));
    EXPECT_EQ(manager->GetSlotsInUse(10), 3u);

    struct Refusal {
        uint32_t type;
        const char* name;
        AssetManager::Factory factory;
        const char* message;
    } refusals[] = {
        {3, "notes/x", &AssetManager::MakeAssetOf<NoteAsset>, "no asset type 3"},
        {16, "notes/x", &AssetManager::MakeAssetOf<NoteAsset>, "no asset type 16"},
        {10, "", &AssetManager::MakeAssetOf<NoteAsset>, "has no name"},
        {10, "notes/x", nullptr, "has no factory"},
    };
    for (const Refusal& r : refusals) {
        TestLog::Capture log;
        EXPECT_EQ(manager->RequestAssetID(r.type, r.name, false, r.factory), ZynLib::kNoAssetID) << r.message;
        EXPECT_TRUE(log.Heard(r.message)) << r.message;
    }
    EXPECT_EQ(manager->GetSlotsInUse(10), 3u);

    TestFiles::WriteFile(tree.Personal() + "My/Note.note", "mine");
    ASSERT_NE(LoadHere(personal), nullptr);
    EXPECT_EQ(LoadHere(personal)->Text(), "mine");
}

TEST_F(AssetManagerTest, RacingRequestsForTheSameNamesShareTheirSlots) {
    constexpr int kNames = 300;
    constexpr int kThreads = 8;
    std::vector<std::vector<AssetID>> seen(kThreads, std::vector<AssetID>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread walks the names from its own starting point.
            for (int i = 0; i < kNames; ++i) {
                const int n = (i + t * 37) % kNames;
                seen[t][n] = Note("notes/race_" + std::to_string(n));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int n = 0; n < kNames; ++n)
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(seen[t][n], seen[0][n]) << n;
    EXPECT_EQ(manager->GetSlotsInUse(NoteAsset::kAssetType), uint32_t(kNames));
    for (int n = 0; n < kNames; ++n)
        EXPECT_EQ(manager->GetSlot(seen[0][n])->name, "notes\\race_" + std::to_string(n));
}

using AssetManagerDeathTest = AssetManagerTest;

TEST_F(AssetManagerDeathTest, AFullSlotTableEndsTheProcess) {
    // Shaders have the smallest table: 500 names fit, the 501st does not.
    for (int i = 0; i < 500; ++i)
        ASSERT_NE(Note("shaders/s" + std::to_string(i), 0, ZynLib::AssetType::Shader), ZynLib::kNoAssetID);
    EXPECT_EQ(Note("shaders/s0", 0, ZynLib::AssetType::Shader), ZynLib::MakeAssetID(1, 0));  // known names still resolve
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            Note("shaders/one_too_many", 0, ZynLib::AssetType::Shader);
        },
        testing::ExitedWithCode(1121 & 0xFF), "Out of Handles! for type '1'");
}

TEST_F(AssetManagerTest, WaitingRequestsLoadOnTheThreadTheyAskFor) {
    manager->StartThreads();
    struct Case {
        const char* name;
        uint32_t flags;
        bool onCaller;
    } cases[] = {
        {"notes/here", AssetManager::LoadOnCaller, true},
        {"notes/there", 0, false},
    };
    for (const Case& c : cases) {
        const AssetID id = WrittenNote(c.name, c.name);
        NoteAsset* note = Get(id, true, c.flags);
        ASSERT_NE(note, nullptr) << c.name;
        EXPECT_EQ(note->Text(), c.name);
        EXPECT_EQ(note->GetAssetID(), id);
        EXPECT_EQ(g_notes.InitThread() == std::this_thread::get_id(), c.onCaller) << c.name;
        EXPECT_TRUE(manager->IsAssetReady(id, 0));
        EXPECT_EQ(Get(id), note);
    }
    // Made at once: no file is read and Init is not called.
    const int initsBefore = g_notes.inits;
    const AssetID made = Note("notes/nowhere");
    NoteAsset* note = Get(made, false, AssetManager::MakeWithoutFile);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetAssetID(), made);
    EXPECT_EQ(g_notes.inits, initsBefore);
    EXPECT_EQ(Loaded(), 3u);
}

TEST_F(AssetManagerTest, AsynchronousRequestsAreLoadedByTheLoadingThread) {
    manager->StartThreads();
    const AssetID id = WrittenNote("notes/async", "later");
    const NoteHandle handle(id);
    EXPECT_EQ(handle.Get(), nullptr);
    ASSERT_TRUE(Eventually([&] { return handle.Get() != nullptr; }));
    EXPECT_EQ(handle.Get()->Text(), "later");
    EXPECT_NE(g_notes.InitThread(), std::this_thread::get_id());
    EXPECT_FALSE(manager->IsAssetQueued(id));
    EXPECT_EQ(g_notes.inits, 1);
}

TEST_F(AssetManagerTest, PendingLoadsAreQueuedOncePerSlotAndTakenHighestPriorityFirst) {
    const AssetID low = WrittenNote("notes/low", "low", 0);
    const AssetID high = WrittenNote("notes/high", "high", 2);
    EXPECT_EQ(Get(low), nullptr);
    EXPECT_EQ(Get(low), nullptr);
    EXPECT_EQ(Get(high), nullptr);
    EXPECT_EQ(manager->GetQueuedCount(0), 1u);
    EXPECT_EQ(manager->GetQueuedCount(2), 1u);
    EXPECT_TRUE(manager->IsAssetQueued(low));

    ASSERT_TRUE(manager->HandleNextRequest());
    EXPECT_NE(Get(high), nullptr);
    EXPECT_EQ(Get(low), nullptr);  // still pending: not queued a second time
    EXPECT_EQ(manager->GetQueuedCount(0), 1u);
    ASSERT_TRUE(manager->HandleNextRequest());
    EXPECT_NE(Get(low), nullptr);
    EXPECT_FALSE(manager->HandleNextRequest());
    EXPECT_FALSE(manager->IsAssetQueued(low));
    EXPECT_EQ(g_notes.inits, 2);
}

// A requester that saw no asset may queue just after another load stored it.
TEST_F(AssetManagerTest, ALoadThatFindsTheAssetLoadedLeavesNoPendingMark) {
    const AssetID id = WrittenNote("notes/raced");
    ASSERT_NE(LoadHere(id), nullptr);
    ASSERT_TRUE(manager->QueueRequest(id, AssetManager::AsyncQueued));
    EXPECT_TRUE(manager->IsAssetQueued(id));
    ASSERT_TRUE(manager->HandleNextRequest());
    EXPECT_FALSE(manager->IsAssetQueued(id));
    EXPECT_EQ(g_notes.inits, 1);
    manager->AgeAssets(31);
    manager->CollectUnused();
    EXPECT_EQ(Loaded(), 0u);
}

TEST_F(AssetManagerTest, AMissingFileBlocksNewTriesForFiveSecondsOfAssetTime) {
    const AssetID id = Note("notes/late");
    TestLog::Capture log;
    EXPECT_EQ(LoadHere(id), nullptr);
    EXPECT_TRUE(Flags(id) & AssetManager::FileMissing);
    EXPECT_DOUBLE_EQ(Expiry(id), manager->GetClock() + 5);

    // Now there is a file, but within the five seconds nobody looks for it.
    TestFiles::WriteFile(tree.game + "notes/late.note", "found");
    manager->AgeAssets(4.9);
    EXPECT_EQ(LoadHere(id), nullptr);
    EXPECT_EQ(Get(id), nullptr);
    ASSERT_TRUE(manager->HandleNextRequest());
    EXPECT_FALSE(manager->IsAssetQueued(id));
    EXPECT_EQ(Get(id, true, 0), nullptr);  // no loading thread: loaded here, and dropped the same way
    EXPECT_EQ(g_notes.live, 0);

    manager->AgeAssets(0.2);
    NoteAsset* note = LoadHere(id);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text(), "found");
    EXPECT_FALSE(Flags(id) & AssetManager::FileMissing);
    int reports = 0;
    for (const TestLog::Message& m : log.Messages())
        reports += m.text.find("AssetManager::ProcessRequest(): no file found for asset 'notes\\late'") !=
                   std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(AssetManagerTest, UnreadableOrUnbuildableFilesLeaveTheAssetUnloadedAndAreTriedAgain) {
    // A gzip header whose deflate data uses the reserved block type: the read fails.
    const std::string corrupt("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\xff\xff\xff\x00\x00\x00\x00\x04\x00\x00\x00",
                              22);
    struct Case {
        const char* file;
        std::string content;
        const char* name;
        const char* message;
        int initsPerTry;
    } cases[] = {
        {"notes/broken.gz", corrupt, "notes/broken",
         "[Asset::OnLoadCompleted(error=8)] cannot process data for Asset 'notes\\broken'!", 0},
        {"notes/bad.note", "bad", "notes/bad", "asset 'notes\\bad' could not be built from its file", 1},
    };
    for (const Case& c : cases) {
        TestFiles::WriteFile(tree.game + c.file, c.content);
        const AssetID id = Note(c.name);
        const int initsBefore = g_notes.inits;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            TestLog::Capture log;
            EXPECT_EQ(LoadHere(id), nullptr) << c.name;
            EXPECT_TRUE(log.Heard(c.message)) << c.name;
            EXPECT_FALSE(Flags(id) & AssetManager::FileMissing) << c.name;
            EXPECT_EQ(g_notes.inits - initsBefore, attempt * c.initsPerTry) << c.name;
        }
        EXPECT_EQ(g_notes.live, 0) << c.name;
    }
    EXPECT_EQ(Loaded(), 0u);
}

TEST_F(AssetManagerTest, UnusedAssetsAreUnloadedAndKeptOnesMoveTheirExpiry) {
    struct Case {
        const char* name;
        std::function<void(AssetID, NoteAsset&)> keep;     // null: nothing keeps it
        std::function<void(AssetID, NoteAsset&)> release;
    } cases[] = {
        {"notes/unused", nullptr, nullptr},
        {"notes/pinned", [&](AssetID id, NoteAsset&) { manager->GetSlot(id)->useCount = 1; },
         [&](AssetID id, NoteAsset&) { manager->GetSlot(id)->useCount = 0; }},
        {"notes/referenced", [](AssetID, NoteAsset& n) { n.AddRef(); }, [](AssetID, NoteAsset& n) { n.Release(); }},
        {"notes/depending", [](AssetID, NoteAsset& n) { n.AddDependency(ZynLib::MakeAssetID(1, 3)); },
         [](AssetID, NoteAsset& n) { n.ClearDependencies(); }},
        {"notes/forever", [&](AssetID id, NoteAsset&) { manager->GetSlot(id)->flags |= AssetManager::NeverUnload; },
         [&](AssetID id, NoteAsset&) { manager->GetSlot(id)->flags &= ~AssetManager::NeverUnload; }},
        {"notes/refusing", [](AssetID, NoteAsset&) { g_notes.collectable = false; },
         [](AssetID, NoteAsset&) { g_notes.collectable = true; }},
    };
    for (const Case& c : cases) {
        const AssetID id = WrittenNote(c.name);
        NoteAsset* note = LoadHere(id);
        ASSERT_NE(note, nullptr) << c.name;
        const int unloadsBefore = g_notes.unloads;
        // Within its keep-alive time nothing happens to it.
        manager->AgeAssets(29);
        manager->CollectUnused();
        ASSERT_EQ(Loaded(), 1u) << c.name;
        if (c.keep) {
            c.keep(id, *note);
            manager->AgeAssets(2);
            manager->CollectUnused();
            ASSERT_EQ(Loaded(), 1u) << c.name;
            EXPECT_DOUBLE_EQ(Expiry(id), manager->GetClock() + 30) << c.name;
            c.release(id, *note);
        }
        manager->AgeAssets(31);
        manager->CollectUnused();
        EXPECT_EQ(Loaded(), 0u) << c.name;
        EXPECT_EQ(g_notes.unloads, unloadsBefore + 1) << c.name;
        EXPECT_EQ(g_notes.live, 0) << c.name;
        EXPECT_EQ(Get(id, false, 0), nullptr) << c.name;  // queues a new load
        EXPECT_TRUE(manager->IsAssetQueued(id)) << c.name;
        while (manager->HandleNextRequest()) {
        }
        manager->AgeAssets(31);
        manager->CollectUnused();
    }
}

TEST_F(AssetManagerTest, EveryAccessAndKeepLongerMoveTheExpiry) {
    const AssetID used = WrittenNote("notes/used");
    ASSERT_NE(LoadHere(used), nullptr);
    manager->AgeAssets(20);
    ASSERT_NE(Get(used), nullptr);
    manager->AgeAssets(20);
    manager->CollectUnused();
    EXPECT_NE(manager->GetSlot(used)->asset.load(), nullptr);

    const AssetID longer = WrittenNote("notes/longer");
    ASSERT_NE(LoadHere(longer, AssetManager::KeepLonger), nullptr);
    EXPECT_DOUBLE_EQ(Expiry(longer), manager->GetClock() + 90);
    manager->AgeAssets(89);
    manager->CollectUnused();
    EXPECT_NE(manager->GetSlot(longer)->asset.load(), nullptr);
    manager->AgeAssets(2);
    manager->CollectUnused();
    EXPECT_EQ(manager->GetSlot(longer)->asset.load(), nullptr);
}

TEST_F(AssetManagerTest, TheClockMovesByTheFrameTimeAtMostAQuarterSecond) {
    struct Case {
        double frame;
        double step;
    } cases[] = {
        {0.1, 0.1}, {10.0, 0.25}, {0.0, 0.0}, {-1.0, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const Case& c : cases) {
        const double before = manager->GetClock();
        manager->AdvanceClock(c.frame);
        EXPECT_NEAR(manager->GetClock() - before, c.step, 1e-9) << c.frame;
    }
}

TEST_F(AssetManagerTest, TheCleanupThreadUnloadsAsTheGameAdvancesTheClock) {
    manager->StartThreads();
    const AssetID id = WrittenNote("notes/aging");
    ASSERT_NE(LoadHere(id), nullptr);
    ASSERT_TRUE(Eventually([&] {
        manager->AdvanceClock(0.25);
        return Loaded() == 0;
    }));
    EXPECT_GT(manager->GetClock(), 1030.0);
    EXPECT_EQ(g_notes.unloads, 1);
    EXPECT_EQ(g_notes.live, 0);
}

TEST_F(AssetManagerTest, WaitingRequestsNeverHangWithoutALoadingThread) {
    const AssetID early = WrittenNote("notes/early");
    NoteAsset* note = Get(early, true, 0);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(g_notes.InitThread(), std::this_thread::get_id());

    // A load queued before the loading thread stops is dropped with its pending mark.
    const AssetID dropped = WrittenNote("notes/dropped");
    EXPECT_EQ(Get(dropped), nullptr);
    EXPECT_TRUE(manager->IsAssetQueued(dropped));
    manager->StartThreads();
    manager->Lock();  // keeps the loading thread from taking it
    manager->StopLoadThread();
    manager->Unlock();
    EXPECT_EQ(manager->GetQueuedCount(0), 0u);

    const AssetID late = WrittenNote("notes/stopped");
    EXPECT_EQ(Get(late), nullptr);
    EXPECT_EQ(manager->GetQueuedCount(0), 0u);
    EXPECT_FALSE(manager->IsAssetQueued(late));
    ASSERT_NE(Get(late, true, 0), nullptr);
    EXPECT_EQ(g_notes.InitThread(), std::this_thread::get_id());
}

TEST_F(AssetManagerTest, ReloadFlaggedAsksAgainForFlaggedUnloadedSlotsOnly) {
    const AssetID ten = WrittenNote("notes/ten");
    const AssetID eleven = Note("notes/ten", 0, 11);
    const AssetID loaded = WrittenNote("notes/loaded");
    ASSERT_NE(LoadHere(loaded), nullptr);
    for (const AssetID id : {ten, eleven, loaded})
        manager->GetSlot(id)->flags |= AssetManager::ReloadWanted;

    manager->ReloadFlagged(11, true);
    EXPECT_NE(manager->GetSlot(eleven)->asset.load(), nullptr);
    EXPECT_EQ(manager->GetSlot(ten)->asset.load(), nullptr);
    EXPECT_TRUE(Flags(ten) & AssetManager::ReloadWanted);

    manager->ReloadFlagged(0, true);
    EXPECT_NE(manager->GetSlot(ten)->asset.load(), nullptr);
    EXPECT_FALSE(Flags(ten) & AssetManager::ReloadWanted);
    EXPECT_FALSE(Flags(eleven) & AssetManager::ReloadWanted);
    EXPECT_TRUE(Flags(loaded) & AssetManager::ReloadWanted);  // loaded slots are left alone
    EXPECT_EQ(g_notes.inits, 3);
}

TEST_F(AssetManagerTest, LockHoldsBackLoadingUntilUnlock) {
    manager->StartThreads();
    const AssetID id = WrittenNote("notes/held");
    manager->Lock();
    manager->Lock();  // a second call takes nothing more, so one Unlock frees it
    EXPECT_EQ(Get(id), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Loaded(), 0u);
    manager->Unlock();
    EXPECT_TRUE(Eventually([&] { return Get(id) != nullptr; }));
}

TEST_F(AssetManagerTest, ConcurrentRequestsShareOneLoad) {
    manager->StartThreads();
    const AssetID id = WrittenNote("notes/shared", "shared");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                NoteAsset* note = Get(id, (t + i) % 2 == 0, 0);
                if (note && note->Text() != "shared")
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    ASSERT_NE(Get(id, true, 0), nullptr);
    EXPECT_EQ(g_notes.inits, 1);
    EXPECT_EQ(g_notes.live, 1);
}

TEST_F(AssetManagerTest, ShutdownUnloadsEveryAssetEvenReferencedOnes) {
    manager->StartThreads();
    std::vector<AssetID> ids;
    for (const char* name : {"notes/one", "notes/two", "notes/three"}) {
        ids.push_back(WrittenNote(name));
        ASSERT_NE(LoadHere(ids.back()), nullptr);
    }
    Get(ids[0])->AddRef();
    // One goes early, so the peak stays above the count.
    manager->AgeAssets(20);
    Get(ids[0]);
    Get(ids[1]);
    manager->AgeAssets(20);
    manager->CollectUnused();
    EXPECT_EQ(Loaded(), 2u);
    EXPECT_EQ(manager->GetPeakLoadedCount(NoteAsset::kAssetType), 3u);

    manager->StopLoadThread();
    manager->Shutdown();
    EXPECT_EQ(Loaded(), 0u);
    EXPECT_EQ(g_notes.unloads, 3);
    EXPECT_EQ(g_notes.live, 0);
}

TEST(AssetRefCount, ReleaseWithoutAReferenceIsReportedAndChangesNothing) {
    struct Counted : ZynLib::RefCountableInterlocked {};
    Counted counted;
    counted.AddRef();
    counted.Release();
    TestLog::Capture log;
    counted.Release();
    EXPECT_EQ(counted.GetRefCount(), 0);
    EXPECT_TRUE(log.Heard("RefCountableInterlocked::Release(): no reference left to release"));
    counted.AddRef();
    EXPECT_EQ(counted.GetRefCount(), 1);
}

}  // namespace
