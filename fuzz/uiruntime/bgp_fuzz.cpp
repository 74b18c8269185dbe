// Feeds arbitrary bytes to the gameplan reader: it must refuse what its bytes cannot hold
// without reading past them, and a gameplan that loads must take its events.
#include <cstddef>
#include <cstdint>

#include "uiruntime/Framework/datastore.h"
#include "uiruntime/Framework/gameplan.h"
#include "uiruntime/Kernel/akassert.h"

namespace {
void Quiet(int32_t, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Praxa::SetLogHook(&Quiet);
    Praxa::CDataStore store;
    // Without a root the expressions load nothing: the reader and the state machine are fuzzed,
    // not the file layer. Data assets name no file below this folder.
    Praxa::CGameplan gameplan(nullptr, store);
    if (gameplan.LoadBytes(data, size, "/nonexistent/")) {
        gameplan.QueueEvent("startmenu");
        gameplan.QueueEvent("game");
        gameplan.Update();
    }
    return 0;
}
