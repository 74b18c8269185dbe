// zynlib/core/smem.h
#pragma once
#include <cstddef>
#include <cstdint>

// The area that owns a block. Carried through the allocator, engine containers and
// id bases for the reader's benefit; blocks of every category come from one heap.
enum class MemType : uint8_t { General = 0 };

// Builds a category from the small numbers callers and container templates pass.
constexpr MemType MemCategory(unsigned value) { return static_cast<MemType>(value); }

// The program-wide allocator. Everything the program allocates, the global operators
// new and delete included, lands here.
class SMem {
public:
    // Size and alignment a request is served with (see Layout()).
    struct Layout {
        size_t size;
        size_t alignment;
    };
    // The size-dependent alignment rule: at least 16; 64 for sizes whose remainder modulo
    // 64 is 0 or above 32 and for sizes from 512; with a requested alignment below 32,
    // 32 for sizes whose remainder modulo 32 is 0 or above 16 and for sizes from 256.
    // The size is rounded up to the chosen alignment.
    static Layout ComputeLayout(size_t size, size_t alignment);

    // Never returns null while the game client runs: a failure takes the panic path with
    // exit code 1113 (out of memory) or 1097. Outside the game client it returns null.
    static void* Allocate(size_t size, MemType category, const char* name, size_t count, size_t unused,
                          uint32_t alignment);
    static void* Allocate(size_t size, size_t alignment);
    static void* Alloc(size_t size, MemType category, const char* name = nullptr);
    // Keeps the contents up to the smaller size; the old pointer is invalid afterwards.
    static void* Reallocate(void* block, size_t size, MemType category, const char* name, size_t count,
                            uint32_t alignment);
    // Null does nothing.
    static void Free(void* block, MemType category = MemType::General, const char* name = nullptr);
    // count * 64 bytes at 64; throws std::bad_alloc when the product would not fit or on failure.
    static void* AllocateCacheLines(size_t count);
    // Allocate(size, alignment); throws std::bad_alloc on a null result.
    static void* AllocateOrThrow(size_t size, size_t alignment);

    // Exit handler registered before main: finalises the allocator at normal process exit.
    static void FinalizeAtExit();
};

namespace ZynLib {

// Frees `old` and returns an allocated copy of `text` (null for a null text).
char* DuplicateText(char* old, const char* text);

}  // namespace ZynLib
