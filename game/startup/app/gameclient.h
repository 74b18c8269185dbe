// startup/app/gameclient.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/inputcallbackinterface.h"
#include "online/contentsync.h"
#include "startup/config/commandline.h"
#include "startup/config/configstore.h"
#include "startup/session/gameclass.h"
#include "startup/session/module.h"
#include "startup/config/progresstracker.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/singleton.h"
#include "zynlib/core/vbiregistry.h"

namespace U {
class MoveWorker;
}

namespace Vesk {

// Records the text that the start-up error dialog shows in place of the generic text for
// the exit code the start ends with.
void SetStartupErrorText(const std::string& text);

// Where a user-data read or write goes: the primary store, or, for a target with the
// modified scope while the game counts as modified, the secondary store.
struct UserDataTarget {
    bool modifiedScope = false;
    uint8_t reserved = 0;
    ConfigStore* primary = nullptr;
    ConfigStore* secondary = nullptr;   // may be absent
};

// The game's per-frame render handler, kept by the client and run in its own game-thread
// slot once the renderer is up.
class GameRender : public ZynLib::ZynVbiHandler {
public:
    void Frame() override {}
    uint8_t enabled = 1;
};

// The input system's view of the input mode, as the client's per-frame reactions read it.
struct InputModeState {
    bool gamepadActive = false;
    bool gamepad = false;            // gamepad bit (0)
    bool joystick = false;           // joystick bit (8)
    int32_t gamepadModeOption = 0;   // 1 and above: auto-target
    bool mouseSteering = false;
    bool steeringMode = false;
};

// The input mode the client last asked the UI for.
enum class InputUIMode : uint32_t {
    None,
    JoystickWithAutoTarget,
    JoystickWithoutAutoTarget,
    GamepadWithAutoTarget,
    GamepadWithoutAutoTarget,
    MouseSteering,
    MouseCursor,
};

// Codes of the renderer's notifications to the client.
namespace RendererNotification {
enum : uint32_t { DisplayChanged = 1, Busy = 2, Ready = 3 };
}  // namespace RendererNotification

// The running game on the client side: its command-line settings, its log file, the game
// systems and threads it starts and stops, and its per-frame update on the game thread.
// The process entry creates it, Start brings the game up, Stop takes it down again.
class GameClient : public ZynLib::ZynVbiHandler,
                   public ZynLib::Singleton<GameClient>,
                   public ZynIn::InputCallbackInterface,
                   public ZynLib::FileIOClassCallback {
public:
    // Whether the running game has been modified, in rising order.
    enum class ModificationLevel : uint32_t { NotModified = 0, Permitted = 1, Modified = 2 };

    // Game version the extensions' requirements are compared with, and the text of
    // "version.dat" the game data must carry.
    static constexpr uint32_t GameVersion = 900;
    // Text language when neither the command line nor "lang.dat" names one (English).
    static constexpr int32_t DefaultLanguage = 44;

    GameClient();
    ~GameClient() override;

    // Brings the game up in its fixed order: clock, log, command line, XML, files, texts,
    // game data check, extensions, catalogs, settings, renderer, input and the game thread.
    // 0 when the client runs; otherwise the exit code to end the process with, after Stop
    // has freed what the start got to create. Main thread, once.
    int32_t Start(const std::vector<std::string>& arguments);
    // Stops the game thread and frees what Start created, each part only when it exists;
    // also after a failed Start. Main thread, once, after the main loop.
    void Stop();

    // --- command line and configuration (the command-line and configuration modules) ----

    // The first command-line pass into the client's settings and options; `configName`
    // receives the value of "config" (empty when absent).
    void ParseCommandLine(const std::vector<std::string>& arguments, std::string& configName);
    // The second pass, after the configuration: display and render switches over the
    // configuration's, `checkGpu`, and the catalog verification run (59 or 60; else 0).
    int32_t ApplyCommandLineOverrides(const std::vector<std::string>& arguments, bool& checkGpu);
    // Brings an older "config" store to the current layout, right after it is loaded.
    void MigrateConfig();
    // Reads every configuration option into the systems that use it.
    void LoadConfig();

    // --- online extension -------------------------------------------------------------

    // First half of the check, before the extension list loads: validates (and updates,
    // when allowed) the online extension's files as "ventureconfig" allows. 61 when the
    // user cancelled the sync, which ends the start; otherwise 0, every failure only
    // switching the online mode off.
    int32_t CheckOnlineExtension();
    // Second half, after the extension list loaded: a validated extension the list leaves
    // disabled gives state 8.
    void FinishOnlineExtensionCheck();

    // --- settings stores and user data --------------------------------------------------

    ConfigStore& GetConfig() { return stores_.config; }
    ConfigStore& GetVentureConfig() { return stores_.ventureConfig; }
    ConfigStore& GetUserDataStore() { return stores_.userData; }
    ConfigStore& GetSignedUserDataStore() { return stores_.userDataSigned; }

    // The entry's text from the store the target chooses for reading (names without regard
    // to case); empty when absent, never null.
    std::string GetUserData(const UserDataTarget& target, const char* name) const;
    // Sets the entry in the chosen store, saving it when asked. False when the chosen
    // secondary store is absent, the store refuses the entry, or the asked-for save failed
    // (the entry then stays set in memory).
    bool SetUserData(const UserDataTarget& target, const char* name, const char* value, bool save);
    // Removes the entry; in the secondary store an entry the primary also holds is emptied
    // instead, so that it keeps hiding the primary one.
    void RemoveUserData(const UserDataTarget& target, const char* name, bool save);
    // Saves the chosen store; false when it is an absent secondary store or the save failed.
    bool SaveUserData(const UserDataTarget& target, bool async);

    // The per-frame update on the game thread (and on the main thread during synchronous
    // frames): input-mode reactions, log flush, module switching, renderer notifications,
    // then the per-frame steps of the game systems in their fixed order.
    void Move();
    void Frame() override { Move(); }

    // Pauses the game clock on the client's behalf (once; a second call adds nothing).
    void Pause();
    // Ends the client's own pause; logs when the clock was not paused.
    void Unpause();
    bool IsPausedByClient() const { return frame_.pausedByClient; }

    // Appends a renderer notification for the next Move. Any thread.
    void PostRendererNotification(uint32_t code);
    // Set by a display change; cleared when the UI was reloaded.
    bool IsUIReloadRequested() const { return frame_.reloadUI; }

    // The input system's current input mode; it calls this before its notifications.
    // Any thread.
    void SetInputModeState(const InputModeState& state);
    // The reactions to the input notifications raised since the last frame (step one of
    // Move). Answers how many times the UI was told of a new mode; the last one is
    // GetInputUIMode.
    uint32_t ApplyInputModeChanges();
    InputUIMode GetInputUIMode() const { return input_.uiMode; }

    // The module Move runs next ("exit" ends the process) and its options.
    void SetModule(const std::string& name, const std::map<std::string, std::string>& options);
    const std::string& GetModuleName() const { return modules_.name; }
    const std::string& GetPreviousModuleName() const { return modules_.previousName; }
    const std::map<std::string, std::string>& GetCurrentModuleOptions() const { return modules_.currentOptions; }
    U::UModule* GetCurrentModule() const { return modules_.current; }
    // Set in the frame in which a module started.
    bool IsModuleStarted() const { return modules_.started; }
    // Ends a module that waits for its fade-out in the next frame.
    void ConfirmModuleEnd() { modules_.endConfirmed = true; }
    // The game thread's last act: ends the running module as for quitting.
    void OnGameThreadEnd();

    // --- modification ---------------------------------------------------------------------

    // The file layer's notice that modified content was loaded: a permitted modification
    // (such as modified music) raises the level to at least Permitted, any other makes the
    // game Modified for good. Any thread.
    void OnGameModified(bool permitted) override;
    ModificationLevel GetModificationLevel() const;
    // A code counts as modified unless it is one of the weak kinds (0, 5, 7 or 9).
    static bool CodeCountsAsModified(ModifiedKind code) { return !IsWeakModified(code); }
    // The client's own code, in the kinds saved games store: ModifiedGameFiles for a
    // modified level or a loaded extension that is not the maker's; PermittedModifications
    // or NotModified while the level's guard holds; UnexpectedChange when the level changed
    // behind the client's back.
    ModifiedKind GetModificationCode() const;
    // Whether the game counts as modified for user data and signed stores: the stored
    // state is 1 or the client's code counts as modified.
    bool CountsAsModified() const;
    // The stored modification state (of a loaded game); renews the guard.
    void SetModifiedState(int32_t state);
    int32_t GetModifiedState() const { return modification_.storedState.load(std::memory_order_acquire); }
    // Whether the guard of the level still matches. Without an extension database: false.
    // A mismatch sets *reported once per process.
    bool VerifyModificationGuard(bool* reported) const;
    // Renews the guard for the current level; nothing without an extension database.
    void SealModificationGuard();

    // --- input requests -----------------------------------------------------------------

    // The input system's notifications: each raises its flag for the per-frame update and
    // answers the flag's previous value. Any thread.
    uint32_t GamepadStateChanged() override;
    uint32_t MouseSteeringChanged() override;
    uint32_t SteeringModeChanged() override;
    uint32_t PointerNotification() override;

    // --- what Start read ------------------------------------------------------------------

    // Below the personal folder.
    const std::string& GetLogFileName() const { return start_.logFileName; }
    const std::string& GetStartModuleName() const { return start_.startModuleName; }
    // Width, height, present mode, anti-aliasing, upscaling, DLSS frame generation, DLSS
    // mode, DLSS flag, frame generation; a width or height of 0 means "not given".
    const std::array<int32_t, 9>& GetRenderSettings() const { return start_.renderSettings; }
    int64_t GetStartTime() const { return start_.startTime; }
    int32_t GetTextLanguage() const { return start_.textLanguage; }
    int32_t GetVoiceLanguage() const { return start_.voiceLanguage; }
    // 0 validated, 1 not validated, 8 validated but not enabled, else the sync's failure.
    int32_t GetOnlineExtensionState() const { return online_.extensionState; }
    const std::map<std::string, std::string>& GetModuleOptions() const { return start_.moduleOptions; }
    const ClientOptions& GetOptions() const { return settings_.options; }
    const CommandLineSettings& GetCommandLineSettings() const { return settings_.commandLine; }
    bool GetSkipIntro() const { return start_.skipIntro; }
    int64_t GetSeed() const { return start_.seed; }
    Debug::FileDebugListener& GetLogFile() { return systems_.logFile; }
    GameRender& GetGameRender() { return systems_.render; }
    // The running game: what new games, saves and loads replace.
    GameClass& GetGame() { return systems_.game; }
    ProgressTracker& GetProgressTracker() { return systems_.progress; }

private:
    // Start-up steps kept apart from Start for their size.
    int32_t LoadSettingsStores(const std::string& configName);
    int32_t ApplyConfiguration(const std::vector<std::string>& arguments, bool& checkGpu);
    // Opens the log file in the personal folder once a name is known (the command line's,
    // else the store's); nothing while one is open or no name is set.
    void OpenLogFile();
    // The store a user-data operation works on; null for an absent secondary store.
    ConfigStore* ChooseUserDataStore(const UserDataTarget& target) const;

    // The level becomes `level` (with `raiseOnly`, at least `level`) and, with an extension
    // database, its guard is renewed in the same step.
    void StoreModificationLevel(ModificationLevel level, bool raiseOnly);
    uint32_t ComputeGuard(uint32_t maskedLevel) const;

    // Module switching; game thread.
    void ManageModules();
    void StartModule();
    // False while a module waits for its fade-out.
    bool EndModule();

    // What the command line and the configuration decided; Start hands each part to its
    // system as that system comes up.
    struct Settings {
        CommandLineSettings commandLine;
        ClientOptions options;
    };
    // The client's own copies, which Start completes from the game data and the store.
    struct StartState {
        std::string logFileName;
        int32_t textLanguage = 0;       // 0 = not set
        int32_t textLanguageCopy = 0;
        uint8_t defaultLanguage = 1;    // cleared when the text language falls back to 44
        int32_t voiceLanguage = 0;      // 0 = not set
        std::string startModuleName = "startmenu";
        std::map<std::string, std::string> moduleOptions;   // "load", "mpar"
        std::string seedText;
        int64_t seed = 0;
        std::array<int32_t, 9> renderSettings{0, 0, 0, 0, 0, 1, 0, 0, 0};
        bool skipIntro = false;
        int64_t startTime = 0;   // wall-clock seconds
        std::string crashReportContact;
    };
    // The four settings stores; only "userdata_signed" is signed.
    struct Stores {
        ConfigStore config{"config", false};
        ConfigStore ventureConfig{"ventureconfig", false};
        ConfigStore userData{"userdata", false};
        ConfigStore userDataSigned{"userdata_signed", true};
    };
    // The online extension's check and its content sync.
    struct OnlineState {
        int32_t extensionState = 8;
        Network::ContentSyncHolder contentSync;
    };
    // The game systems the client owns, in the order they must outlive each other.
    struct Systems {
        ProgressTracker progress;
        GameClass game;
        GameRender render;
        Debug::FileDebugListener logFile;
        std::unique_ptr<U::MoveWorker> moveWorker;
    };
    // The level lives only masked, so that a memory editor searching for 0, 1 or 2 does not
    // find it; the key differs from run to run. The masked level (high half) and its guard,
    // a check value renewed after every legitimate change (low half), are one word changed
    // only by compare-and-swap: loader threads change the level while the game thread checks
    // it, and a level apart from its guard would read as changed behind the client's back.
    struct Modification {
        uint32_t key = 0;
        std::atomic<uint64_t> state{0};
        std::atomic<int32_t> storedState{0};   // the loaded game's (SetModifiedState)
    };
    // Input mode: the input system's notification flags, the state it reported, and the
    // values of the last reaction.
    struct InputState {
        std::atomic<uint32_t> gamepadChanged{0};
        std::atomic<uint32_t> mouseSteeringChanged{0};
        std::atomic<uint32_t> steeringModeChanged{0};
        ZynLib::Mutex mutex;
        InputModeState reported;
        InputModeState last;
        InputUIMode uiMode = InputUIMode::None;
    };
    // The running module and the switch to the next; game thread.
    struct ModuleState {
        std::string name;
        std::string previousName;
        U::UModule* current = nullptr;
        double endDeadline = -1.0;   // real time, -1 unset
        bool endConfirmed = false;
        std::map<std::string, std::string> currentOptions;
        bool started = false;
    };
    // Per-frame state: the client's pause and the renderer's notifications, appended by the
    // renderer from any thread.
    struct FrameState {
        bool pausedByClient = false;
        ZynLib::Mutex notificationMutex;
        std::vector<uint32_t> notifications;
        std::vector<uint32_t> notificationsInHand;   // swapped in, so the lock is held briefly
        bool reloadUI = false;
    };

    Settings settings_;
    StartState start_;
    Stores stores_;
    OnlineState online_;
    Systems systems_;
    friend struct ModificationStateAccess;   // tests play the memory editor
    Modification modification_;
    InputState input_;
    ModuleState modules_;
    FrameState frame_;
};

}  // namespace Vesk
