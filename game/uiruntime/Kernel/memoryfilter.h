// uiruntime/Kernel/memoryfilter.h
#pragma once
#include <cstddef>
#include <cstdint>

namespace Praxa {

constexpr uint64_t FILTER_DOGTAG = 0x1337F1D0;

// Blocks whose size the caller does not keep: a header of {dog tag, total size} in front of the bytes.
class CMemoryFilter {
public:
    static void* Allocate(size_t size, const char* tag, const char* file, int32_t line, bool clear);
    // A null address does nothing; a block without the dog tag is reported and not freed.
    static void Free(void* address);
    // Null (reported, the old block untouched) when the old block has no dog tag.
    static void* Reallocate(void* address, size_t newSize, const char* tag, const char* file, int32_t line);
};

}  // namespace Praxa
