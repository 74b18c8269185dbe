// startup/app/gameclient.cpp
#include "startup/app/gameclient.h"

#include <SDL.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "gamelib/exitcodeerror.h"
#include "input/inputbase.h"
#include "gamelib/framesync.h"
#include "startup/app/mainloop.h"
#include "startup/app/moveworker.h"
#include "startup/app/timerbase.h"
#include "universe/universeclass.h"
#include "zynlib/core/clock.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/text/numbertext.h"

namespace Vesk {
namespace {

// Program-wide: the pointer notification is not the client's own state.
std::atomic<uint32_t> g_pointerNotification{0};
// A broken guard is reported once per process, however often it is checked.
std::atomic<bool> g_reportGuardOnce{true};

uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

uint32_t MakeModificationKey(const void* salt) {
    const uint64_t x = Mix(uint64_t(ZynLib::GetMonotonicTimeNs()) ^ reinterpret_cast<uintptr_t>(salt));
    // Never 0, so that the masked value of "not modified" is never 0 either.
    return uint32_t(x) | 0x100;
}

uint64_t PackModificationState(uint32_t maskedLevel, uint32_t guard) { return (uint64_t(maskedLevel) << 32) | guard; }
uint32_t MaskedLevelOf(uint64_t state) { return uint32_t(state >> 32); }
uint32_t GuardOf(uint64_t state) { return uint32_t(state); }

}  // namespace

void SetStartupErrorText(const std::string& text) { ZynLib::SetStartupErrorText(text); }

GameClient::GameClient() {
    modification_.key = MakeModificationKey(this);
    // Not sealed until the start has its extension database.
    modification_.state.store(PackModificationState(uint32_t(ModificationLevel::NotModified) ^ modification_.key, 0));
}

GameClient::~GameClient() {
    SetClientStatusCallback(nullptr);
    // The online manager, the content-sync holder, the UI's holders and the render-state
    // requesters are released here first once they exist; the input system is the first
    // of the process entry's singletons that does.
    ZynIn::Base::Destroy();
    systems_.logFile.Close();
}

void GameClient::Move() {
    ApplyInputModeChanges();
    modules_.started = false;
    ManageModules();

    // Renderer notifications, in the order they came.
    {
        ZynLib::MutexLock lock(frame_.notificationMutex);
        frame_.notificationsInHand.swap(frame_.notifications);
    }
    for (const uint32_t code : frame_.notificationsInHand) {
        // Busy and ready become the UI's "gfx_busy" and "gfx_ok" events once the UI exists.
        if (code == RendererNotification::DisplayChanged)
            frame_.reloadUI = true;
    }
    frame_.notificationsInHand.clear();
    // The game's part of the frame: the universe first, then the game systems join here
    // in their fixed order as those systems arrive.
    if (U::UniverseClass* universe = GetGame().GetUniverse())
        universe->Move();
}

void GameClient::ManageModules() {
    if (!modules_.current) {
        StartModule();
        if (!modules_.current)
            return;
    }
    if (modules_.current->state == U::UModule::Running) {
        modules_.current->Update();
        return;
    }
    EndModule();
}

void GameClient::StartModule() {
    if (modules_.name == "exit") {
        int32_t code = 0;
        const auto found = modules_.currentOptions.find("exitcode");
        if (found != modules_.currentOptions.end() && !found->second.empty()) {
            // Decimal; a text that is no number (or out of range) ends the process with 0
            // rather than with whatever a lax conversion makes of it.
            const char* text = found->second.c_str();
            const char* end = nullptr;
            bool overflow = false;
            const int64_t value = ZynLib::ReadLeadingInt64(text, 10, &end, &overflow);
            if (end != text && !overflow && value >= INT32_MIN && value <= INT32_MAX)
                code = int32_t(value);
            else
                Debug::Error("GameClient::Move(): exit code '%s' is not a number", text);
        }
        SetProcessExitCode(code);
        // Every frame until the main loop stops: a quit event lost to a full queue is sent
        // again.
        SDL_Event quit {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return;
    }
    // A build without any module (the start menu not registered yet) idles instead of
    // ending with the fatal error below.
    if (U::ModuleRegistry::IsEmpty())
        return;

    U::UModule* module = U::ModuleRegistry::Find(modules_.name);
    if (!module) {
        if (!U::ModuleRegistry::Find("startmenu")) {
            char message[512];
            snprintf(message, sizeof(message),
                     "Error in GameClient::Move(): The specified module \"%s\" is not registered and the startmenu "
                     "module (fallback) is missing.",
                     modules_.name.empty() ? "UNNAMED" : modules_.name.c_str());
            ZynLib::FatalError(message, 1068);
        }
        Debug::Error("Error in GameClient::Move(): The specified module \"%s\" is not registered. Defaulting to "
                     "startmenu.",
                     modules_.name.c_str());
        modules_.previousName = modules_.name;
        modules_.name = "startmenu";
        module = U::ModuleRegistry::Find(modules_.name);
    }
    if (frame_.pausedByClient)
        Unpause();
    // The game clock restarts with each module once the clock can be set; until then the
    // module starts at the clock's current time.

    modules_.current = module;
    module->state = U::UModule::Running;
    module->overrideNext = {};
    if (module->Start(modules_.currentOptions)) {
        // The network engine starts here for network modes 3 and above once it exists.
        if (const uint32_t mode = module->GetNetworkMode(); mode == 1 || mode == 2)
            Debug::Error("GameClient::Move() - Failed to initialize the network engine (mode: %u - serverIP: '%s') "
                         "for module: '%s'.",
                         mode, module->GetServerAddress().c_str(), module->GetName().c_str());
        modules_.started = true;
        if (settings_.options.pauseOnLoad && modules_.name != "startmenu" && !frame_.pausedByClient)
            Pause();
        return;
    }
    std::string parameters;
    for (const auto& [name, value] : modules_.currentOptions)
        parameters += name + "=" + value + " ";
    char message[1024];
    snprintf(message, sizeof(message),
             "Error in GameClient::Move(): Failed to initialize the module: \"%s\" with parameters '%s'.",
             modules_.name.c_str(), parameters.c_str());
    // Every failed start falls back to the start menu; a start menu that fails itself would
    // be started again every frame for ever.
    if (module->fatalOnStartFailure || modules_.name == "startmenu")
        ZynLib::FatalError(message, 1069);
    Debug::Error("%s", message);
    module->overrideNext = {"startmenu", {}};
    module->state = U::UModule::EndingNow;
    EndModule();
}

bool GameClient::EndModule() {
    U::UModule* module = modules_.current;
    if (module->state == U::UModule::EndingAfterFadeOut && module->waitForFadeOut && !modules_.endConfirmed) {
        const double now = TB_GetRealTime();
        if (modules_.endDeadline < 0.0) {
            // At most 30 s of real time, which runs on while the game is paused.
            modules_.endDeadline = now + 30.0;
            if (!frame_.pausedByClient)
                Pause();
            // The UI's ending notice, the extro input context and the network shut-down
            // follow here once those systems exist.
            return false;
        }
        if (now < modules_.endDeadline)
            return false;
    }
    modules_.endDeadline = -1.0;
    modules_.endConfirmed = false;
    const bool bulkWasSet = ChangeClientStatus(ClientStatus::BulkTeardown, true);
    const U::NextModule next = module->GetNextModule();
    module->Exit(next.name == "exit");
    modules_.current = nullptr;
    modules_.previousName = modules_.name;
    modules_.name = next.name;
    modules_.currentOptions = next.options;
    if (!bulkWasSet)
        ChangeClientStatus(ClientStatus::BulkTeardown, false);
    return true;
}

void GameClient::OnGameThreadEnd() {
    if (!modules_.current)
        return;
    const bool bulkWasSet = ChangeClientStatus(ClientStatus::BulkTeardown, true);
    modules_.current->Exit(true);
    modules_.current = nullptr;
    if (!bulkWasSet)
        ChangeClientStatus(ClientStatus::BulkTeardown, false);
}

void GameClient::SetModule(const std::string& name, const std::map<std::string, std::string>& options) {
    modules_.name = name;
    modules_.currentOptions = options;
}

void GameClient::Pause() {
    frame_.pausedByClient = true;
    // The UI's paused notice, the sound pause and the mouse capture follow once those
    // systems exist.
    TB_Pause();
}

void GameClient::Unpause() {
    frame_.pausedByClient = false;
    TB_UnPause();
}

void GameClient::PostRendererNotification(uint32_t code) {
    ZynLib::MutexLock lock(frame_.notificationMutex);
    frame_.notifications.push_back(code);
}

void GameClient::SetInputModeState(const InputModeState& state) {
    ZynLib::MutexLock lock(input_.mutex);
    input_.reported = state;
}

uint32_t GameClient::ApplyInputModeChanges() {
    InputModeState now;
    {
        ZynLib::MutexLock lock(input_.mutex);
        now = input_.reported;
    }
    uint32_t told = 0;
    auto tell = [&](InputUIMode mode) {
        // The UI controller's mode switch (auto-target state, "inputModeChanged") goes here
        // once the UI exists.
        input_.uiMode = mode;
        ++told;
    };
    InputModeState& last = input_.last;

    const bool gamepadInputsDiffer = now.gamepad != last.gamepad || now.joystick != last.joystick ||
                                     now.gamepadModeOption != last.gamepadModeOption;
    if (input_.gamepadChanged.exchange(0) || gamepadInputsDiffer) {
        if (gamepadInputsDiffer || now.gamepadActive != last.gamepadActive) {
            if (now.joystick)
                tell(now.gamepadModeOption == 1 ? InputUIMode::JoystickWithAutoTarget
                                                : InputUIMode::JoystickWithoutAutoTarget);
            else if (now.gamepad)
                tell(now.gamepadModeOption != 0 ? InputUIMode::GamepadWithAutoTarget
                                                : InputUIMode::GamepadWithoutAutoTarget);
            else if (now.gamepadActive)
                tell(now.mouseSteering ? InputUIMode::MouseSteering : InputUIMode::MouseCursor);
        }
        last.gamepadActive = now.gamepadActive;
        last.gamepad = now.gamepad;
        last.joystick = now.joystick;
        last.gamepadModeOption = now.gamepadModeOption;
    }
    if (input_.mouseSteeringChanged.exchange(0) && now.mouseSteering != last.mouseSteering) {
        if (now.mouseSteering)
            tell(InputUIMode::MouseSteering);
        else if (!now.gamepad)
            tell(now.steeringMode ? InputUIMode::MouseSteering : InputUIMode::MouseCursor);
        last.mouseSteering = now.mouseSteering;
    }
    if (input_.steeringModeChanged.exchange(0) && now.steeringMode != last.steeringMode) {
        // The mouse-steering input context request follows the mode once input mapping exists.
        if (now.steeringMode)
            tell(InputUIMode::MouseSteering);
        else if (!now.gamepad)
            tell(now.mouseSteering ? InputUIMode::MouseSteering : InputUIMode::MouseCursor);
        last.steeringMode = now.steeringMode;
    }
    return told;
}

GameClient::ModificationLevel GameClient::GetModificationLevel() const {
    return ModificationLevel(MaskedLevelOf(modification_.state.load(std::memory_order_acquire)) ^ modification_.key);
}

void GameClient::StoreModificationLevel(ModificationLevel level, bool raiseOnly) {
    const bool seal = ExtensionDB::Get() != nullptr;
    uint64_t state = modification_.state.load(std::memory_order_acquire);
    for (;;) {
        uint32_t masked = MaskedLevelOf(state);
        if (!raiseOnly || (masked ^ modification_.key) < uint32_t(level))
            masked = uint32_t(level) ^ modification_.key;
        const uint64_t next = PackModificationState(masked, seal ? ComputeGuard(masked) : GuardOf(state));
        if (modification_.state.compare_exchange_weak(state, next, std::memory_order_acq_rel))
            return;
    }
}

uint32_t GameClient::ComputeGuard(uint32_t maskedLevel) const {
    return uint32_t(Mix((uint64_t(maskedLevel) << 32) ^ modification_.key ^ 0x5eed5eedull));
}

bool GameClient::VerifyModificationGuard(bool* reported) const {
    if (!ExtensionDB::Get())
        return false;
    const uint64_t state = modification_.state.load(std::memory_order_acquire);
    const bool intact = GuardOf(state) == ComputeGuard(MaskedLevelOf(state));
    if (!intact && reported && g_reportGuardOnce.exchange(false)) {
        *reported = true;
        // The UI's "gameModified" event goes out here once the UI event layer exists.
        Debug::Error("GameClient::VerifyModificationGuard(): the modification state changed unexpectedly");
    }
    return intact;
}

void GameClient::SealModificationGuard() {
    if (!ExtensionDB::Get())
        return;
    uint64_t state = modification_.state.load(std::memory_order_acquire);
    while (!modification_.state.compare_exchange_weak(
        state, PackModificationState(MaskedLevelOf(state), ComputeGuard(MaskedLevelOf(state))),
        std::memory_order_acq_rel)) {
    }
}

ModifiedKind GameClient::GetModificationCode() const {
    // The UI's own "modified" switch is asked first once the UI exists.
    if (const ExtensionDB* extensions = ExtensionDB::Get()) {
        for (const uint32_t index : extensions->GetLoadOrder()) {
            if (!extensions->GetExtension(index).maker)
                return ModifiedKind::ModifiedGameFiles;
        }
    }
    const ModificationLevel level = GetModificationLevel();
    if (level == ModificationLevel::Modified)
        return ModifiedKind::ModifiedGameFiles;
    if (VerifyModificationGuard(nullptr))
        return level == ModificationLevel::Permitted ? ModifiedKind::PermittedModifications : ModifiedKind::NotModified;
    return ModifiedKind::UnexpectedChange;
}

bool GameClient::CountsAsModified() const {
    return GetModifiedState() == 1 || CodeCountsAsModified(GetModificationCode());
}

void GameClient::SetModifiedState(int32_t state) {
    modification_.storedState.store(state, std::memory_order_release);
    SealModificationGuard();
}

void GameClient::OnGameModified(bool permitted) {
    if (permitted) {
        // Raise only: a real modification recorded meanwhile by another loader thread must
        // not be lowered back to Permitted.
        StoreModificationLevel(ModificationLevel::Permitted, true);
        return;
    }
    if (GetModifiedState() != 1 && !CodeCountsAsModified(GetModificationCode())) {
        // The online manager switches its online mode off here once it exists; until it
        // is initialised the call is skipped with this message.
        Debug::Error("OnlineManager::NotifyGameModified() - Called before online manager was initialized. "
                     "Call will be skipped.");
    }
    StoreModificationLevel(ModificationLevel::Modified, false);
}

uint32_t GameClient::GamepadStateChanged() { return input_.gamepadChanged.exchange(1); }
uint32_t GameClient::MouseSteeringChanged() { return input_.mouseSteeringChanged.exchange(1); }
uint32_t GameClient::SteeringModeChanged() { return input_.steeringModeChanged.exchange(1); }
uint32_t GameClient::PointerNotification() { return g_pointerNotification.exchange(1); }

}  // namespace Vesk
