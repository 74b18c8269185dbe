// zynlib/core/fatalerror.cpp
#include "zynlib/core/fatalerror.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/mutex.h"

#ifndef VESK_VERSION_TEXT
#define VESK_VERSION_TEXT "0.0.0"
#endif

namespace {

std::atomic<bool> g_gameClientRunning{false};
std::atomic<uint32_t> g_cursorHidden{0};
std::atomic<SDL_Window*> g_gameWindow{nullptr};
std::atomic<bool> g_dialogsAsLogLines{false};

// An unattended run has nobody to press "ok": the box would hold the process for ever.
bool LogInsteadOfDialog(const char* message, const char* title) {
    if (!g_dialogsAsLogLines.load())
        return false;
    Debug::Error("[Dialog] %s: %s", title ? title : "", message ? message : "");
    return true;
}

ZynLib::Mutex& MessageBoxMutex() {
    static ZynLib::Mutex mutex;
    return mutex;
}

// SDL's window, mouse and message-box calls belong to the thread that set up video: the
// process's initial thread, whose thread id is the process id.
bool IsMainThread() { return gettid() == getpid(); }

}  // namespace

namespace ZynLib {

void SetGameClientRunning(bool running) { g_gameClientRunning.store(running); }
bool IsGameClientRunning() { return g_gameClientRunning.load(); }
const char* GetVersionText() { return VESK_VERSION_TEXT; }
void SetGameWindow(SDL_Window* window) { g_gameWindow.store(window); }
SDL_Window* GetGameWindow() { return g_gameWindow.load(); }

void SetDialogsAsLogLines(bool on) { g_dialogsAsLogLines.store(on); }
bool AreDialogsLogLines() { return g_dialogsAsLogLines.load(); }

bool ShowErrorBox(const char* message, const char* title) {
    if (!IsGameClientRunning() || !IsMainThread() || LogInsteadOfDialog(message, title))
        return false;
    MutexLock lock(MessageBoxMutex());
    const bool wasHidden = Base::IsCursorHidden();
    Base::ShowCursor();

    const SDL_MessageBoxButtonData button{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "ok"};
    const SDL_MessageBoxColorScheme colours{{
        {0, 0, 0},         // background
        {255, 255, 255},   // text
        {87, 102, 135},    // button border
        {43, 60, 93},      // button background
        {87, 102, 135},    // selected button
    }};
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_WARNING, nullptr, title, message, 1, &button,
                                  &colours};
    int pressed = -1;
    const bool shown = SDL_ShowMessageBox(&data, &pressed) == 0;
    if (!shown)
        Debug::Error("Failed to show SDL message box: %s", SDL_GetError());

    if (wasHidden)
        Base::HideCursor();
    return shown;
}

bool ShowMessageBox(const char* message, const char* title, int kind) {
    if (LogInsteadOfDialog(message, title))
        return false;
    const Uint32 flags = kind == 1 ? SDL_MESSAGEBOX_WARNING : kind == 2 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    return SDL_ShowSimpleMessageBox(flags, title, message, nullptr) == 0;
}

void FatalError(const char* message, uint32_t exitCode) {
    char text[8192];
    std::snprintf(text, sizeof(text),
                  "A fatal error has occurred and the game cannot recover.\nExit code: %d\n\n%s\n\nVersion: %s\n\n"
                  "If a troubleshooting page opens in your web browser, please follow the instructions on that "
                  "page; otherwise please inform VORLUND GmbH technical support.",
                  static_cast<int>(exitCode), message, GetVersionText());
    // Logged first: the box waits for the user, who may never come, and the window or box
    // calls may fail in ways that end the process before the message is kept.
    Debug::Error("FATAL ERROR (version %s): %s", GetVersionText(), message);
    std::fflush(stdout);
    // From any other thread SDL must not be touched; the log line is the whole report there.
    if (IsMainThread()) {
        if (SDL_Window* window = g_gameWindow.exchange(nullptr))
            SDL_DestroyWindow(window);
        ShowErrorBox(text, "Vesk - Fatal Error");
    }
    _exit(static_cast<int>(exitCode));
}

void Panic(const char* message, uint32_t exitCode) {
    if (!IsGameClientRunning())
        return;
    if (Debug::Logger* logger = Debug::GetLogger()) {
        logger->SetForwarding(false);
        Debug::Error("PANIC: %s", message);
        logger->SetForwarding(true);
    }
    ShowErrorBox(message, "Vesk - PANIC");
    std::fflush(stdout);
    _exit(static_cast<int>(exitCode));
}

void DebugBreak() { std::raise(SIGTRAP); }

}  // namespace ZynLib

namespace Base {

void HideCursor() {
    g_cursorHidden.exchange(1);
    if (SDL_Window* window = ZynLib::GetGameWindow())
        SDL_SetWindowGrab(window, SDL_TRUE);
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0)
        Debug::Error("Base::HideCursor() - failed to hide cursor: %s", SDL_GetError());
}

void ShowCursor() {
    g_cursorHidden.exchange(0);
    const bool failed = SDL_SetRelativeMouseMode(SDL_FALSE) != 0;
    if (SDL_Window* window = ZynLib::GetGameWindow())
        SDL_SetWindowGrab(window, SDL_FALSE);
    if (failed)
        Debug::Error("Base::ShowCursor() - failed to show cursor: %s", SDL_GetError());
}

bool IsCursorHidden() { return g_cursorHidden.load() != 0; }

}  // namespace Base
