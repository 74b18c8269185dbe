// startup/app/exitcode.h
#pragma once
#include <cstdint>

namespace Vesk {

// Exit codes decided by the process entry and the game client's start.
namespace ExitCode {
enum : int32_t {
    Success = 0,
    SDLInitFailed = 7,
    AlreadyRunning = 50,
    TimeBaseUnsupported = 52,
    InputMapFailed = 53,
    XMLInitFailed = 54,
    GameDataVersion = 55,
    MaterialLibraryFailed = 56,
    MissingGameFiles = 57,
    InstanceLockFailed = 58,     // the lock file could not be opened or locked (not: already running)
    CatalogsVerified = 59,       // a catalog-verification run in which every signature held
    CatalogSignatureFailed = 60,
    VentureSyncCancelled = 61,
    IndexImportFailed = 1065,    // an index file the start needs (the cursor library) unreadable
};
}  // namespace ExitCode

// What the process does with the exit code it ends with.
struct ProcessExit {
    int32_t result;      // returned from main
    bool showErrorDialog;
};

// 0 and 51 end quietly; 59 is a successful verification run and ends with 0; 60 and 61 have
// told the user already; every other code shows the start-up error dialog first.
ProcessExit DecideProcessExit(int32_t code);

}  // namespace Vesk
