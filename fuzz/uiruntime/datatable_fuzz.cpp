// Feeds arbitrary bytes to the data store's table reader and reads every cell of a table
// that loads.
#include <cstddef>
#include <cstdint>

#include "uiruntime/Framework/datastore.h"
#include "uiruntime/Kernel/akassert.h"

namespace {
void Quiet(int32_t, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Praxa::SetLogHook(&Quiet);
    Praxa::CDataStore store;
    if (!store.LoadTableBytes(data, size, "fuzz")) return 0;
    const uint32_t columns = store.GetColumnCount(0), rows = store.GetRowCount(0);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            if (store.GetColumnType(0, c) == Praxa::CDataStore::TYPE_NUMBER)
                (void)store.GetNumber(0, c, r);
            else
                (void)store.GetString(0, c, r);
        }
    return 0;
}
