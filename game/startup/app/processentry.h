// startup/app/processentry.h
#pragma once

namespace Vesk {

// The whole life of the game process: platform and log up, single-instance lock, job pool,
// the game client and the singletons it needs before its start, the client's start, the
// main loop, and the shutdown in reverse. Answers the process exit code. Main thread, once.
int RunProcess(int argc, char** argv);

}  // namespace Vesk
