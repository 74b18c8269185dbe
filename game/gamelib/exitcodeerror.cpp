// gamelib/exitcodeerror.cpp
#include "gamelib/exitcodeerror.h"

#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/core/mutex.h"

namespace ZynLib {
namespace {

Mutex& TextLock() {
    static Mutex lock;
    return lock;
}

std::string& StartupErrorText() {
    static std::string text;
    return text;
}

const char* KeptText(int32_t exitCode) {
    switch (exitCode) {
    case 52:
        return "The hardware performance counter of this machine is not supported.";
    case 53:
        return "The input configuration could not be loaded. The game files may be damaged.";
    case 54:
        return "The XML data framework could not be initialised.";
    case 55:
        return "The game data do not match this version of the game. Please verify the game files.";
    case 56:
        return "The material library could not be loaded. The game files may be damaged.";
    case 57:
        return "Missing game files detected; possibly using incorrect working directory.";
    case 101:
        return "The game window could not be created. Please check your graphics driver.";
    default:
        return nullptr;
    }
}

}  // namespace

void SetStartupErrorText(const std::string& text) {
    MutexLock lock(TextLock());
    StartupErrorText() = text;
}

const std::string& GetStartupErrorText() { return StartupErrorText(); }

std::string FormatExitCodeError(int32_t exitCode) {
    std::string message;
    {
        MutexLock lock(TextLock());
        message = StartupErrorText();
    }
    if (message.empty()) {
        if (const char* kept = KeptText(exitCode))
            message = kept;
        else
            message = "The game could not be started (exit code " + std::to_string(exitCode) + ").";
    }
    if (const uint32_t errors = Debug::GetErrorCount()) {
        if (const char* newest = Debug::GetError(errors - 1); newest && *newest) {
            message += "\n\nDetails:\n";
            message += newest;
        }
    }
    return message;
}

void ShowErrorForExitCode(int32_t exitCode) {
    const std::string message = FormatExitCodeError(exitCode);
    Debug::Error("Start-up error %d: %s", exitCode, message.c_str());
    ShowMessageBox(message.c_str(), "Vesk - Start-up Error", 2);
}

}  // namespace ZynLib
