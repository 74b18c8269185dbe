// startup/app/uiworkingdirectory.h
#pragma once
#include <string>

namespace Vesk {

// The user interface resolves its script and presentation files against the working
// directory the process started in. The first call records it as the UI working directory
// (and as the base directory the UI's Lua error reports print in front of a script name);
// every later call checks that the process is still there and logs
// "UI working directory differs. ..." when it is not.
void SetUpUIWorkingDirectory();

// The recorded directory; empty before the first call and after the release.
const std::string& GetUIWorkingDirectory();

// Forgets the recorded directory; the next set-up records afresh. Process exit.
void ReleaseUIWorkingDirectory();

}  // namespace Vesk
