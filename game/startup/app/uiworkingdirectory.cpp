// startup/app/uiworkingdirectory.cpp
#include "startup/app/uiworkingdirectory.h"

#include <unistd.h>

#include <climits>

#include "zynlib/core/debuglog.h"

namespace Vesk {
namespace {

bool g_firstCall = true;
std::string g_uiWorkingDirectory;

// The current directory as UTF-8 text (Linux paths are bytes; the UI takes them as they are).
bool ReadWorkingDirectory(std::string& out) {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof(buffer))) {
        Debug::Error("Failed to retrieve working directory");
        return false;
    }
    out = buffer;
    return true;
}

}  // namespace

void SetUpUIWorkingDirectory() {
    std::string current;
    const bool known = ReadWorkingDirectory(current);
    if (g_firstCall) {
        g_uiWorkingDirectory = current;
        g_firstCall = false;
        return;
    }
    if (known && current != g_uiWorkingDirectory)
        Debug::Error("UI working directory differs. Current directory: '%s' - expected directory: '%s",
                     g_uiWorkingDirectory.c_str(), current.c_str());
}

const std::string& GetUIWorkingDirectory() { return g_uiWorkingDirectory; }

void ReleaseUIWorkingDirectory() {
    g_uiWorkingDirectory.clear();
    g_firstCall = true;
}

}  // namespace Vesk
