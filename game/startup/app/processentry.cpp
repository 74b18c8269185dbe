// startup/app/processentry.cpp
#include "startup/app/processentry.h"

#include <string>
#include <vector>

#include "gamelib/exitcodeerror.h"
#include "input/inputbase.h"
#include "startup/app/exitcode.h"
#include "startup/app/gameclient.h"
#include "startup/app/instancelock.h"
#include "startup/app/mainloop.h"
#include "startup/app/platform.h"
#include "startup/app/uiworkingdirectory.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/jobthreadmanager.h"

namespace Vesk {
namespace {

// Each only when it does not exist yet, so that a process entry run twice (tests) or a
// singleton made earlier by someone else is kept.
GameClient* CreateClientAndSingletons() {
    GameClient* client = GameClient::GetInstance();
    if (!client)
        client = GameClient::Create();
    if (!ZynIn::Base::GetInstance())
        ZynIn::Base::Create();
    // The status-change callback belongs to the head tracker's camera switch, which does not
    // exist yet; until it does, a status change has nobody to tell.
    return client;
}

}  // namespace

int RunProcess(int argc, char** argv) {
    Platform::SetStartupHints();
    if (!Platform::Init())
        return ExitCode::SDLInitFailed;

    if (!Debug::GetLogger())
        Debug::CreateLogger();
    SetUpUIWorkingDirectory();

    InstanceLock lock;
    switch (lock.Acquire(InstanceLockPath().c_str())) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldElsewhere:
        // Without a display (or a desktop that can show boxes) the log is all the user sees.
        if (!Platform::ShowInformation("Vesk", "Game is already running!"))
            Debug::Error("Game is already running!");
        return ExitCode::AlreadyRunning;
    case InstanceLock::Result::Failed:
        // The start-up error box shows the logged reason.
        ZynLib::ShowErrorForExitCode(ExitCode::InstanceLockFailed);
        return ExitCode::InstanceLockFailed;
    }

    if (!ZynLib::JobThreadManager::Get())
        ZynLib::JobThreadManager::Create();

    std::vector<std::string> arguments(argv, argv + argc);
    GameClient* client = CreateClientAndSingletons();

    int32_t code = client->Start(arguments);
    if (code == ExitCode::Success) {
        Debug::Print(Debug::Cat::General, Debug::LevelInfo, "ZynMainLoop() entered");
        ZynMainLoop();
    }

    client->Stop();
    GameClient::Destroy();
    arguments.clear();
    if (code == ExitCode::Success)
        code = GetProcessExitCode();
    ZynLib::JobThreadManager::Destroy();

    const ProcessExit exit = DecideProcessExit(code);
    if (exit.showErrorDialog)
        ZynLib::ShowErrorForExitCode(code);
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "Vesk stopped with exit code %d", exit.result);

    ReleaseUIWorkingDirectory();
    ZynLib::ShutdownLog();
    lock.Release();
    return exit.result;
}

}  // namespace Vesk
