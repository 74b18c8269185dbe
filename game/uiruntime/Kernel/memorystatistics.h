// uiruntime/Kernel/memorystatistics.h
#pragma once
#include <cstddef>
#include <cstdint>

namespace Praxa {

class CFileStream;

// Text reports of the runtime's memory counters: into a stream, or into the log without one.
class CMemoryStatistics {
public:
    // Requested bytes of the first registered manager's pools and misses, in the reset scope.
    static uint64_t GetRequestedBytes(bool peak);
    static void SimpleReport(CFileStream* stream);
    static void HeapReport(CFileStream* stream);
    static void LineReport(CFileStream* stream);
    static void PoolReport(bool peak, bool global, CFileStream* stream);
    // Simple, heap, line, then the pool report current and peak, reset and global.
    static void FullReport(CFileStream* stream);
};

}  // namespace Praxa
