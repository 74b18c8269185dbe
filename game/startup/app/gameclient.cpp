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

GameClient::GameClient()
    : modificationKey_(MakeModificationKey(this)),
      // Not sealed until the start has its extension database.
      modificationState_(PackModificationState(uint32_t(ModificationLevel::NotModified) ^ modificationKey_, 0)) {}

GameClient::~GameClient() {
    SetClientStatusCallback(nullptr);
    // The online manager, the content-sync holder, the UI's holders and the render-state
    // requesters are released here first once they exist; the input system is the first
    // of the process entry's singletons that does.
    ZynIn::Base::Destroy();
    logFile_.Close();
}

void GameClient::Move() {
    ApplyInputModeChanges();
    moduleStarted_ = false;
    ManageModules();

    // Renderer notifications, in the order they came.
    {
        ZynLib::MutexLock lock(notificationMutex_);
        notificationsInHand_.swap(notifications_);
    }
    for (const uint32_t code : notificationsInHand_) {
        // Busy and ready become the UI's "gfx_busy" and "gfx_ok" events once the UI exists.
        if (code == RendererNotification::DisplayChanged)
            reloadUI_ = true;
    }
    notificationsInHand_.clear();
    // The per-frame steps of the universe and the game systems join here in their fixed
    // order as those systems arrive.
}

void GameClient::ManageModules() {
    if (!currentModule_) {
        StartModule();
        if (!currentModule_)
            return;
    }
    if (currentModule_->state == U::UModule::Running) {
        currentModule_->Update();
        return;
    }
    EndModule();
}

void GameClient::StartModule() {
    if (moduleName_ == "exit") {
        int32_t code = 0;
        const auto found = currentModuleOptions_.find("exitcode");
        if (found != currentModuleOptions_.end() && !found->second.empty()) {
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

    U::UModule* module = U::ModuleRegistry::Find(moduleName_);
    if (!module) {
        if (!U::ModuleRegistry::Find("startmenu")) {
            char message[512];
            snprintf(message, sizeof(message),
                     "Error in GameClient::Move(): The specified module \"%s\" is not registered and the startmenu "
                     "module (fallback) is missing.",
                     moduleName_.empty() ? "UNNAMED" : moduleName_.c_str());
            ZynLib::FatalError(message, 1068);
        }
        Debug::Error("Error in GameClient::Move(): The specified module \"%s\" is not registered. Defaulting to "
                     "startmenu.",
                     moduleName_.c_str());
        previousModuleName_ = moduleName_;
        moduleName_ = "startmenu";
        module = U::ModuleRegistry::Find(moduleName_);
    }
    if (pausedByClient_)
        Unpause();
    // The game clock restarts with each module once the clock can be set; until then the
    // module starts at the clock's current time.

    currentModule_ = module;
    module->state = U::UModule::Running;
    module->overrideNext = {};
    if (module->Start(currentModuleOptions_)) {
        // The network engine starts here for network modes 3 and above once it exists.
        if (const uint32_t mode = module->GetNetworkMode(); mode == 1 || mode == 2)
            Debug::Error("GameClient::Move() - Failed to initialize the network engine (mode: %u - serverIP: '%s') "
                         "for module: '%s'.",
                         mode, module->GetServerAddress().c_str(), module->GetName().c_str());
        moduleStarted_ = true;
        if (options_.pauseOnLoad && moduleName_ != "startmenu" && !pausedByClient_)
            Pause();
        return;
    }
    std::string parameters;
    for (const auto& [name, value] : currentModuleOptions_)
        parameters += name + "=" + value + " ";
    char message[1024];
    snprintf(message, sizeof(message),
             "Error in GameClient::Move(): Failed to initialize the module: \"%s\" with parameters '%s'.",
             moduleName_.c_str(), parameters.c_str());
    // Every failed start falls back to the start menu; a start menu that fails itself would
    // be started again every frame for ever.
    if (module->fatalOnStartFailure || moduleName_ == "startmenu")
        ZynLib::FatalError(message, 1069);
    Debug::Error("%s", message);
    module->overrideNext = {"startmenu", {}};
    module->state = U::UModule::EndingNow;
    EndModule();
}

bool GameClient::EndModule() {
    U::UModule* module = currentModule_;
    if (module->state == U::UModule::EndingAfterFadeOut && module->waitForFadeOut && !endConfirmed_) {
        const double now = TB_GetRealTime();
        if (endDeadline_ < 0.0) {
            // At most 30 s of real time, which runs on while the game is paused.
            endDeadline_ = now + 30.0;
            if (!pausedByClient_)
                Pause();
            // The UI's ending notice, the extro input context and the network shut-down
            // follow here once those systems exist.
            return false;
        }
        if (now < endDeadline_)
            return false;
    }
    endDeadline_ = -1.0;
    endConfirmed_ = false;
    const bool bulkWasSet = ChangeClientStatus(ClientStatus::BulkTeardown, true);
    const U::NextModule next = module->GetNextModule();
    module->Exit(next.name == "exit");
    currentModule_ = nullptr;
    previousModuleName_ = moduleName_;
    moduleName_ = next.name;
    currentModuleOptions_ = next.options;
    if (!bulkWasSet)
        ChangeClientStatus(ClientStatus::BulkTeardown, false);
    return true;
}

void GameClient::OnGameThreadEnd() {
    if (!currentModule_)
        return;
    const bool bulkWasSet = ChangeClientStatus(ClientStatus::BulkTeardown, true);
    currentModule_->Exit(true);
    currentModule_ = nullptr;
    if (!bulkWasSet)
        ChangeClientStatus(ClientStatus::BulkTeardown, false);
}

void GameClient::SetModule(const std::string& name, const std::map<std::string, std::string>& options) {
    moduleName_ = name;
    currentModuleOptions_ = options;
}

void GameClient::Pause() {
    pausedByClient_ = true;
    // The UI's paused notice, the sound pause and the mouse capture follow once those
    // systems exist.
    TB_Pause();
}

void GameClient::Unpause() {
    pausedByClient_ = false;
    TB_UnPause();
}

void GameClient::PostRendererNotification(uint32_t code) {
    ZynLib::MutexLock lock(notificationMutex_);
    notifications_.push_back(code);
}

void GameClient::SetInputModeState(const InputModeState& state) {
    ZynLib::MutexLock lock(inputMutex_);
    inputModeState_ = state;
}

uint32_t GameClient::ApplyInputModeChanges() {
    InputModeState now;
    {
        ZynLib::MutexLock lock(inputMutex_);
        now = inputModeState_;
    }
    uint32_t told = 0;
    auto tell = [&](InputUIMode mode) {
        // The UI controller's mode switch (auto-target state, "inputModeChanged") goes here
        // once the UI exists.
        inputUIMode_ = mode;
        ++told;
    };
    InputModeState& last = lastInputMode_;

    const bool gamepadInputsDiffer = now.gamepad != last.gamepad || now.joystick != last.joystick ||
                                     now.gamepadModeOption != last.gamepadModeOption;
    if (gamepadChanged_.exchange(0) || gamepadInputsDiffer) {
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
    if (mouseSteeringChanged_.exchange(0) && now.mouseSteering != last.mouseSteering) {
        if (now.mouseSteering)
            tell(InputUIMode::MouseSteering);
        else if (!now.gamepad)
            tell(now.steeringMode ? InputUIMode::MouseSteering : InputUIMode::MouseCursor);
        last.mouseSteering = now.mouseSteering;
    }
    if (steeringModeChanged_.exchange(0) && now.steeringMode != last.steeringMode) {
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
    return ModificationLevel(MaskedLevelOf(modificationState_.load(std::memory_order_acquire)) ^ modificationKey_);
}

void GameClient::StoreModificationLevel(ModificationLevel level, bool raiseOnly) {
    const bool seal = ExtensionDB::Get() != nullptr;
    uint64_t state = modificationState_.load(std::memory_order_acquire);
    for (;;) {
        uint32_t masked = MaskedLevelOf(state);
        if (!raiseOnly || (masked ^ modificationKey_) < uint32_t(level))
            masked = uint32_t(level) ^ modificationKey_;
        const uint64_t next = PackModificationState(masked, seal ? ComputeGuard(masked) : GuardOf(state));
        if (modificationState_.compare_exchange_weak(state, next, std::memory_order_acq_rel))
            return;
    }
}

uint32_t GameClient::ComputeGuard(uint32_t maskedLevel) const {
    return uint32_t(Mix((uint64_t(maskedLevel) << 32) ^ modificationKey_ ^ 0x5eed5eedull));
}

bool GameClient::VerifyModificationGuard(bool* reported) const {
    if (!ExtensionDB::Get())
        return false;
    const uint64_t state = modificationState_.load(std::memory_order_acquire);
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
    uint64_t state = modificationState_.load(std::memory_order_acquire);
    while (!modificationState_.compare_exchange_weak(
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
    modifiedState_.store(state, std::memory_order_release);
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

uint32_t GameClient::GamepadStateChanged() { return gamepadChanged_.exchange(1); }
uint32_t GameClient::MouseSteeringChanged() { return mouseSteeringChanged_.exchange(1); }
uint32_t GameClient::SteeringModeChanged() { return steeringModeChanged_.exchange(1); }
uint32_t GameClient::PointerNotification() { return g_pointerNotification.exchange(1); }

}  // namespace Vesk
