// The process entry. For now it brings the engine base up and down in the order the
// game client will rely on: logger first, job pool before the client, both torn down last.
#include <strings.h>

#include <cstdlib>

#include "zynlib/debuglog.h"
#include "zynlib/fatalerror.h"
#include "zynlib/jobthreadmanager.h"

namespace {

// The value of "-NAME VALUE" or "/NAME VALUE", matched without regard to case.
const char* FindOption(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i) {
        const char* arg = argv[i];
        if ((arg[0] == '-' || arg[0] == '/') && strcasecmp(arg + 1, name) == 0)
            return argv[i + 1];
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Debug::CreateLogger();

    Debug::FileDebugListener logFile;
    if (const char* path = FindOption(argc, argv, "logfile"))
        logFile.Open(path);

    ZynLib::JobThreadManager::Create();
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "Vesk %s started: engine base up, %u job workers",
                 ZynLib::GetVersionText(), ZynLib::JobThreadManager::Get()->GetWorkerCount());

    ZynLib::JobThreadManager::Destroy();
    Debug::Print(Debug::Cat::General, Debug::LevelInfo, "Vesk stopped");
    logFile.Close();
    ZynLib::ShutdownLog();
    return EXIT_SUCCESS;
}
