// Feeds arbitrary bytes to the gzip header check, the inflation of every member, and the
// loader's gzip step that every ".gz" file read goes through, whole and as a prefix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/gzipfile.h"
#include "zynlib/core/smem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logging = [] {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        return true;
    }();
    (void)logging;

    // Success delivers a zero-terminated buffer, failure none.
    const auto checkOutcome = [](const ZynLib::InflateResult& inflated) {
        if (inflated.result == ZynLib::FileIO::ResultSuccess &&
            (!inflated.data || static_cast<const uint8_t*>(inflated.data)[inflated.size] != 0))
            std::abort();
        if (inflated.result != ZynLib::FileIO::ResultSuccess && inflated.data)
            std::abort();
        SMem::Free(inflated.data);
    };
    for (const bool partial : {false, true}) {
        ZynLib::InflateResult step;
        if (ZynLib::InflateGzipData(data, size, partial, "fuzz.xml.gz", step)) {
            // A prefix never delivers more than was read.
            if (partial && step.size > size)
                std::abort();
            checkOutcome(step);
        } else if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
            std::abort();  // gzip data is never delivered as read
        }

        size_t headerLength = 0;
        uint64_t expectedSize = size;
        if (!ZynLib::CheckGzipHeader(data, size, headerLength, expectedSize, partial))
            continue;
        if (headerLength > size)
            std::abort();
        const ZynLib::InflateResult inflated = ZynLib::DecompressGzipBufferToMemory(
            data, size, headerLength, partial ? size : expectedSize, partial, "fuzz.xml.gz");
        checkOutcome(inflated);
    }
    return 0;
}
