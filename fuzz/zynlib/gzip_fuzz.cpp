// Feeds arbitrary bytes to the gzip header check and the inflation that every ".gz" file
// read by the loader goes through, whole and as a prefix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "zynlib/debuglog.h"
#include "zynlib/fileio.h"
#include "zynlib/gzipfile.h"
#include "zynlib/smem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logging = [] {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        return true;
    }();
    (void)logging;

    for (const bool partial : {false, true}) {
        size_t headerLength = 0;
        uint64_t expectedSize = size;
        if (!ZynLib::CheckGzipHeader(data, size, headerLength, expectedSize, partial))
            continue;
        if (headerLength > size)
            std::abort();
        const ZynLib::InflateResult inflated = ZynLib::DecompressGzipBufferToMemory(
            data, size, headerLength, partial ? size : expectedSize, partial, "fuzz.xml.gz");
        if (inflated.result == ZynLib::FileIO::ResultSuccess &&
            (!inflated.data || static_cast<const uint8_t*>(inflated.data)[inflated.size] != 0))
            std::abort();
        if (inflated.result != ZynLib::FileIO::ResultSuccess && inflated.data)
            std::abort();
        SMem::Free(inflated.data);
    }
    return 0;
}
