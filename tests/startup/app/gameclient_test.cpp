// The game client: modification tracking, user data, the online extension check, and the
// whole start and shutdown on a small game folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "bundledcontent.h"
#include "logcapture.h"
#include "settingsfixture.h"
#include "input/inputbase.h"
#include "startup/app/exitcode.h"
#include "startup/app/gameclient.h"
#include "startup/app/mainloop.h"
#include "startup/app/onlineextensioncheck.h"
#include "zyngfx/videobase.h"
#include "zynlib/assets/assetmanager.h"
#include "zynlib/io/cataloglist.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/core/ticker.h"

namespace Vesk {
// Reaches the client's modification word the way a memory editor would.
struct ModificationStateAccess {
    static void Flip(GameClient& client, uint64_t bits) { client.modification_.state.fetch_xor(bits); }
};
}  // namespace Vesk

namespace {

using Vesk::GameClient;

// --- modification ---------------------------------------------------------------------

class Modification : public testing::Test {
protected:
    void SetUp() override {
        ExtensionDB::Create();
        client_.SealModificationGuard();
    }
    void TearDown() override { ExtensionDB::Destroy(); }
    GameClient client_;
};

TEST_F(Modification, CodesCountAsModifiedExceptNotesAndPermitted) {
    for (int32_t code = 0; code <= 11; ++code)
        EXPECT_EQ(GameClient::CodeCountsAsModified(ModifiedKind(code)), code != 0 && code != 5 && code != 7 && code != 9) << code;
}

TEST_F(Modification, PermittedStaysBelowModifiedAndNeverLowersIt) {
    EXPECT_EQ(client_.GetModificationCode(), ModifiedKind::NotModified);
    client_.OnGameModified(true);
    EXPECT_EQ(client_.GetModificationCode(), ModifiedKind::PermittedModifications);
    EXPECT_FALSE(client_.CountsAsModified());

    client_.OnGameModified(false);
    EXPECT_EQ(client_.GetModificationLevel(), GameClient::ModificationLevel::Modified);
    client_.OnGameModified(true);
    EXPECT_EQ(client_.GetModificationLevel(), GameClient::ModificationLevel::Modified);
    EXPECT_EQ(client_.GetModificationCode(), ModifiedKind::ModifiedGameFiles);
    EXPECT_TRUE(client_.CountsAsModified());
}

TEST_F(Modification, FirstRealModificationIsReportedOnce) {
    TestLog::Capture capture;
    client_.OnGameModified(false);
    client_.OnGameModified(false);
    int reports = 0;
    for (const TestLog::Message& m : capture.Messages())
        reports += m.text.find("Called before online manager was initialized") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(Modification, StoredStateOneCountsAsModified) {
    client_.SetModifiedState(1);
    EXPECT_TRUE(client_.CountsAsModified());
    client_.SetModifiedState(0);
    EXPECT_FALSE(client_.CountsAsModified());
}

TEST_F(Modification, ABrokenGuardGivesCode10AndIsReportedOncePerProcess) {
    EXPECT_TRUE(client_.VerifyModificationGuard(nullptr));
    // The guard edited: it no longer matches the level.
    Vesk::ModificationStateAccess::Flip(client_, 1);
    EXPECT_EQ(client_.GetModificationCode(), ModifiedKind::UnexpectedChange);
    EXPECT_TRUE(client_.CountsAsModified());
    // The process-wide switch may have been spent by an earlier check in this process; at
    // most one of the checks here reports.
    int reports = 0;
    for (int i = 0; i < 3; ++i) {
        bool reported = false;
        EXPECT_FALSE(client_.VerifyModificationGuard(&reported));
        reports += reported;
    }
    EXPECT_LE(reports, 1);
    client_.SealModificationGuard();
    EXPECT_EQ(client_.GetModificationCode(), ModifiedKind::NotModified);
}

// Loader threads record modifications while another thread seals the level and the game
// thread checks it: no check may see a level without its matching guard, and the guard must
// match the level that wins.
TEST_F(Modification, ConcurrentChangesNeverLeaveTheLevelWithoutItsGuard) {
    int broken = 0, wrongCode = 0;
    for (int round = 0; round < 300; ++round) {
        GameClient client;
        client.SealModificationGuard();
        std::atomic<bool> go{false}, done{false}, seenBroken{false};
        std::thread permitted([&] {
            while (!go.load()) {}
            client.OnGameModified(true);
        });
        std::thread sealer([&] {
            while (!go.load()) {}
            client.SetModifiedState(0);
        });
        std::thread checker([&] {
            while (!done.load())
                if (!client.VerifyModificationGuard(nullptr))
                    seenBroken = true;
        });
        go = true;
        permitted.join();
        sealer.join();
        done = true;
        checker.join();
        broken += seenBroken.load();
        wrongCode += client.GetModificationCode() != ModifiedKind::PermittedModifications;
    }
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(wrongCode, 0);
}

TEST(ModificationWithoutExtensions, GuardCannotHoldWithoutTheExtensionDatabase) {
    GameClient client;
    EXPECT_FALSE(client.VerifyModificationGuard(nullptr));
    EXPECT_EQ(client.GetModificationCode(), ModifiedKind::UnexpectedChange);
}

// --- user data ------------------------------------------------------------------------

class UserData : public TestSettings::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        ExtensionDB::Create();
        client_.SealModificationGuard();
        WritePersonal("userdata.xml", "<root><Shared>primary</Shared><only_primary>p</only_primary></root>");
        WritePersonal("userdata_signed.xml", "<root/>");
        client_.GetUserDataStore().Load(false, false, false);
        secondary_.Load(false, false, false);
        secondary_.SetString("shared", "secondary");
        secondary_.SetString("only_secondary", "s");
    }
    void TearDown() override {
        ExtensionDB::Destroy();
        Fixture::TearDown();
    }
    Vesk::UserDataTarget Scoped() { return {true, 0, &client_.GetUserDataStore(), &secondary_}; }

    GameClient client_;
    ConfigStore secondary_{"userdata_modified", false};
};

TEST_F(UserData, SecondaryAnswersOnlyWhileModified) {
    EXPECT_EQ(client_.GetUserData(Scoped(), "shared"), "primary");
    EXPECT_EQ(client_.GetUserData(Scoped(), "SHARED"), "primary");
    EXPECT_EQ(client_.GetUserData(Scoped(), "absent"), "");
    client_.OnGameModified(false);
    EXPECT_EQ(client_.GetUserData(Scoped(), "shared"), "secondary");
    EXPECT_EQ(client_.GetUserData(Scoped(), "only_primary"), "p");
}

TEST_F(UserData, ScopedWritesGoToTheSecondaryStoreWhileModified) {
    client_.OnGameModified(false);
    EXPECT_TRUE(client_.SetUserData(Scoped(), "result", "7", false));
    EXPECT_EQ(secondary_.GetString("result"), "7");
    EXPECT_FALSE(client_.GetUserDataStore().HasKey("result"));

    // Without a secondary store a scoped write changes nothing and says so.
    const Vesk::UserDataTarget noSecondary{true, 0, &client_.GetUserDataStore(), nullptr};
    EXPECT_FALSE(client_.SetUserData(noSecondary, "result", "8", false));
    EXPECT_FALSE(client_.GetUserDataStore().HasKey("result"));
    EXPECT_FALSE(client_.SaveUserData(noSecondary, false));

    // An unscoped write lands in the primary store and is saved at once.
    const Vesk::UserDataTarget plain{false, 0, &client_.GetUserDataStore(), nullptr};
    EXPECT_TRUE(client_.SetUserData(plain, "unlocked", "1", true));
    EXPECT_NE(ReadPersonal("userdata.xml").find("unlocked"), std::string::npos);
}

TEST_F(UserData, ScopedRemoveHidesPrimaryEntriesAndDeletesSecondaryOnes) {
    client_.OnGameModified(false);
    client_.RemoveUserData(Scoped(), "only_primary", false);
    EXPECT_EQ(client_.GetUserDataStore().GetString("only_primary"), "p");
    EXPECT_TRUE(secondary_.HasKey("only_primary"));
    EXPECT_EQ(client_.GetUserData(Scoped(), "only_primary"), "");

    client_.RemoveUserData(Scoped(), "only_secondary", false);
    EXPECT_FALSE(secondary_.HasKey("only_secondary"));
}

TEST_F(UserData, ASetWhoseSaveIsRefusedReportsFailure) {
    // No signing key: the signed store takes the entry but refuses to be written.
    client_.GetSignedUserDataStore().Load(false, false, false);
    const Vesk::UserDataTarget signedTarget{false, 0, &client_.GetSignedUserDataStore(), nullptr};
    EXPECT_TRUE(client_.SetUserData(signedTarget, "unlock", "1", false));
    EXPECT_FALSE(client_.SetUserData(signedTarget, "unlock", "1", true));
    EXPECT_EQ(ReadPersonal("userdata_signed.xml"), "<root/>");
}

TEST_F(UserData, SignedStoreRefusesToBeSavedInAModifiedGame) {
    client_.GetSignedUserDataStore().Load(false, false, false);
    ConfigStore::SetGameModeUserDataQuery([] { return true; });
    const Vesk::UserDataTarget signedTarget{false, 0, &client_.GetSignedUserDataStore(), nullptr};
    EXPECT_FALSE(client_.SaveUserData(signedTarget, false));
    ConfigStore::SetGameModeUserDataQuery(nullptr);
}

// --- online extension check -------------------------------------------------------------

struct SyncRecord {
    int calls = 0;
    bool updateAllowed = false;
    int32_t result = 0;
};
SyncRecord g_sync;

int32_t FakeSync(Network::ContentSyncHolder& holder, const std::string& folder, bool updateAllowed) {
    EXPECT_TRUE(holder.IsOpen());
    EXPECT_EQ(folder, "extensions/vrd_dlc_ventures");
    ++g_sync.calls;
    g_sync.updateAllowed = updateAllowed;
    return g_sync.result;
}

class OnlineExtension : public TestSettings::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        Vesk::SetExtensionSyncFunction(FakeSync);
        g_sync = {};
    }
    void TearDown() override {
        Vesk::SetExtensionSyncFunction(nullptr);
        ExtensionDB::Destroy();
        Fixture::TearDown();
    }
};

TEST_F(OnlineExtension, FlagsCommandLineAndSyncResultDecideTheState) {
    struct Case {
        const char* option;   // command-line switch, or null
        const char* store;    // ventureconfig content
        int32_t syncResult;
        int calls;
        bool updateAllowed;
        int32_t exitCode;
        int32_t state;
        bool updateOnceKept;
    } cases[] = {
        {nullptr, "<root/>", 0, 0, false, 0, 1, false},
        {nullptr, "<root><allow_validation>1</allow_validation></root>", 0, 1, false, 0, 0, false},
        {nullptr, "<root><allow_validation>true</allow_validation><allow_update_once>1</allow_update_once></root>", 0,
         1, true, 0, 0, false},
        {"-disableventures",
         "<root><allow_validation>1</allow_validation><allow_update_once>1</allow_update_once></root>", 0, 0, false, 0,
         1, false},
        {"-disableventureupdate",
         "<root><allow_validation>1</allow_validation><allow_update>1</allow_update>"
         "<allow_update_once>1</allow_update_once></root>",
         0, 1, false, 0, 0, true},
        {nullptr, "<root><allow_validation>1</allow_validation><allow_update_once>1</allow_update_once></root>", 1, 1,
         true, 0, 1, false},
        {nullptr, "<root><allow_validation>1</allow_validation><allow_update_once>1</allow_update_once></root>", 3, 1,
         true, 0, 3, true},
        {nullptr, "<root><allow_validation>1</allow_validation></root>", 7, 1, false, Vesk::ExitCode::VentureSyncCancelled,
         7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option ? c.option : "-") + " " + c.store + " sync " + std::to_string(c.syncResult));
        WritePersonal("ventureconfig.xml", c.store);
        GameClient client;
        std::vector<std::string> arguments{"vesk"};
        if (c.option)
            arguments.push_back(c.option);
        std::string configName;
        client.ParseCommandLine(arguments, configName);
        g_sync = {};
        g_sync.result = c.syncResult;

        EXPECT_EQ(client.CheckOnlineExtension(), c.exitCode);
        EXPECT_EQ(g_sync.calls, c.calls);
        EXPECT_EQ(g_sync.updateAllowed, c.updateAllowed);
        EXPECT_EQ(client.GetOnlineExtensionState(), c.state);
        EXPECT_EQ(client.GetVentureConfig().HasKey("allow_update_once"), c.updateOnceKept);
        if (!c.updateOnceKept && std::string(c.store).find("allow_update_once") != std::string::npos) {
            EXPECT_EQ(ReadPersonal("ventureconfig.xml").find("allow_update_once"), std::string::npos);
        }
    }
}

TEST_F(OnlineExtension, ValidatedButNotEnabledGivesState8) {
    WritePersonal("ventureconfig.xml", "<root><allow_validation>1</allow_validation></root>");
    GameClient client;
    EXPECT_EQ(client.CheckOnlineExtension(), 0);
    ExtensionDB::Create();
    TestLog::Capture capture;
    client.FinishOnlineExtensionCheck();
    EXPECT_EQ(client.GetOnlineExtensionState(), 8);
    EXPECT_TRUE(capture.Heard("Warning: Venture DLC has been validated but is not enabled"));
}

// --- start and shutdown ---------------------------------------------------------------------

class ClientLifecycle : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override {
        Vesk::SetStartupErrorText("");
        // The start registers the platform's suffixes process-wide.
        ConfigStore::ClearSystemSuffixes();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    static void ExpectEverythingFreed() {
        EXPECT_EQ(XMLManager::Get(), nullptr);
        EXPECT_EQ(ZynLib::FileIO::Get(), nullptr);
        EXPECT_EQ(CryptoSession::Get(), nullptr);
        EXPECT_EQ(ExtensionDB::Get(), nullptr);
        EXPECT_EQ(CatalogList::Get(), nullptr);
        EXPECT_EQ(AssetManager::GetInstance(), nullptr);
        EXPECT_EQ(VideoBase::GetInstance(), nullptr);
        EXPECT_EQ(ZynLib::Ticker::Get(), nullptr);
        EXPECT_EQ(ZynLib::VbiRegistry::Get(), nullptr);
        EXPECT_FALSE(ZynLib::IsGameClientRunning());
    }
    TestFiles::Tree tree_;
};

TEST_F(ClientLifecycle, StartsRunsFramesAndStopsOnQuit) {
    TestFiles::CopyBundledLibraries(VESK_CONTENT_DIR, tree_.game);
    TestFiles::WriteFile(tree_.game + "version.dat", "900\n");
    TestFiles::WriteFile(tree_.game + "lang.dat", "7\n");
    for (const char* name : {"contexts.xml", "inputmap.xml"})
        TestFiles::WriteFile(tree_.game + "libraries/" + name,
                             TestFiles::ReadFile(std::string(VESK_CONTENT_DIR) + "/libraries/" + name));
    // A log file named by the store, not the command line: opened in the personal folder.
    TestFiles::WriteFile(tree_.Personal() + "config.xml", "<root><logfile>fromstore.log</logfile></root>");
    GameClient* client = GameClient::Create();
    ASSERT_EQ(client->Start({"vesk", "-skipintro"}), 0);
    EXPECT_TRUE(client->GetLogFile().IsOpen());
    EXPECT_NE(TestFiles::ReadFile(tree_.Personal() + "fromstore.log").find("Logfile started"), std::string::npos);
    EXPECT_EQ(client->GetTextLanguage(), 7);
    EXPECT_EQ(client->GetOnlineExtensionState(), 1);
    EXPECT_NE(ZynLib::GetGameWindow(), nullptr);
    EXPECT_EQ(ZynLib::VbiRegistry::Get()->GetSlot(ZynLib::VbiTable::GameThread, ZynLib::VbiSlot::GameClient), client);
    // Never a year in which the April unlock is unset.
    const std::string unlock = client->GetUserDataStore().GetString("unlock_veskgamestart_boso");
    EXPECT_TRUE(unlock == "0" || unlock == "1");

    // Frames run until the quit event, which ends the pass that takes it.
    VideoBase* video = VideoBase::GetInstance();
    const uint64_t ticks = video->GetTickCount();
    for (int pass = 0; pass < 50 && video->GetTickCount() < ticks + 3; ++pass)
        EXPECT_FALSE(Vesk::RunMainLoopPass());
    EXPECT_GE(video->GetTickCount(), ticks + 3);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    bool ended = false;
    for (int pass = 0; pass < 10 && !ended; ++pass)
        ended = Vesk::RunMainLoopPass();
    EXPECT_TRUE(ended);
    EXPECT_EQ(ZynLib::GetGameWindow(), nullptr);

    client->Stop();
    GameClient::Destroy();
    ExpectEverythingFreed();
}

TEST_F(ClientLifecycle, FailedStartIsUndoneByStop) {
    struct Case { const char* version; int32_t code; } cases[] = {{nullptr, 57}, {"901", 55}};
    for (const Case& c : cases) {
        std::filesystem::remove(tree_.game + "version.dat");
        if (c.version)
            TestFiles::WriteFile(tree_.game + "version.dat", c.version);
        GameClient* client = GameClient::Create();
        EXPECT_EQ(client->Start({"vesk"}), c.code);
        EXPECT_EQ(VideoBase::GetInstance(), nullptr);
        client->Stop();
        GameClient::Destroy();
        ExpectEverythingFreed();
    }
}

TEST_F(ClientLifecycle, NoCursorIndexEndsTheStartWith1065AndNoInputProfileOrContextsWith53) {
    TestFiles::WriteFile(tree_.game + "version.dat", "900\n");
    struct Case { bool cursorIndex; int32_t code; const char* line; } cases[] = {
        {false, 1065, "Index::Import(): Error loading from XML file 'libraries/mousecursors'"},
        {true, Vesk::ExitCode::InputMapFailed, "InputMapping::LoadContextsAndProfile(): Error loading the file \"inputmap\"."},
    };
    for (const Case& c : cases) {
        if (c.cursorIndex)
            TestFiles::WriteFile(tree_.game + "libraries/mousecursors.xml", "<index/>");
        ZynIn::Base::Create();   // the process entry's, which the client destroys
        GameClient* client = GameClient::Create();
        TestLog::Capture log;
        EXPECT_EQ(client->Start({"vesk"}), c.code);
        EXPECT_TRUE(log.Heard(c.line)) << c.code;
        client->Stop();
        GameClient::Destroy();
        ExpectEverythingFreed();
    }
}

}  // namespace
