// Feeds arbitrary bytes to the presentation file reader: it must fail cleanly, never read or
// write past a buffer, and never ask for memory out of proportion to the file.
#include <cstddef>
#include <cstdint>

#include "uiruntime/Framework/bgfdeserializer.h"
#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/presentation.h"

namespace {
void Quiet(int32_t, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Praxa::SetLogHook(&Quiet);
    Praxa::CPresentation presentation("fuzz.bgf", 1);
    Praxa::CBGFDeserializer reader;
    if (reader.ImportBytes(data, size, presentation)) {
        // A file that loads must also run.
        presentation.Update(0);
        presentation.Update(16);
    }
    return 0;
}
