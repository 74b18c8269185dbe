// zynlib/core/smem.cpp
#include "zynlib/core/smem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "zynlib/core/fatalerror.h"

#ifdef VESK_SANITIZE
#include <malloc.h>
#else
#include <mimalloc.h>
#endif

namespace {

bool g_processReady = false;
thread_local bool t_threadReady = false;

void SetUpProcess() {
    g_processReady = true;
#ifndef VESK_SANITIZE
    // mimalloc would also set itself up on first use; doing it here keeps the process
    // set-up on the thread that sets the flag, before any other thread exists.
    mi_process_init();
#endif
    t_threadReady = true;
}

void SetUpThread() {
    t_threadReady = true;
#ifndef VESK_SANITIZE
    mi_thread_init();
#endif
}

inline void EnsureThread() {
    if (!t_threadReady) [[unlikely]]
        SetUpThread();
}

void* RawAllocate(size_t size, size_t alignment) {
#ifdef VESK_SANITIZE
    void* block = nullptr;
    // posix_memalign rejects a zero size on some systems; a minimal block keeps 0 valid.
    const int rc = posix_memalign(&block, alignment, size ? size : alignment);
    if (rc != 0) {
        errno = rc;
        return nullptr;
    }
    return block;
#else
    // mimalloc lays small and medium blocks out at multiples of their size class, so a size
    // that is a multiple of the alignment almost always comes back aligned from the plain
    // call, which skips the aligned call's extra checks (about a fifth of the cost). The
    // check keeps the rule whatever a mimalloc version does.
    const uintptr_t mask = alignment - 1;
    if ((alignment & mask) == 0) [[likely]] {
        void* block = mi_malloc(size);
        if ((reinterpret_cast<uintptr_t>(block) & mask) == 0) [[likely]]
            return block;
        mi_free(block);
    }
    return mi_malloc_aligned(size, alignment);
#endif
}

void* RawReallocate(void* block, size_t size, size_t alignment) {
#ifdef VESK_SANITIZE
    void* moved = RawAllocate(size, alignment);
    if (moved && block) {
        const size_t old = malloc_usable_size(block);
        std::memcpy(moved, block, old < size ? old : size);
        free(block);
    }
    return moved;
#else
    return mi_realloc_aligned(block, size, alignment);
#endif
}

void RawFree(void* block) {
#ifdef VESK_SANITIZE
    free(block);
#else
    mi_free(block);
#endif
}

[[gnu::cold]] void ReportFailure(const char* operation, const char* verb, size_t size) {
    const int error = errno;
    // A fixed buffer: formatting must not ask the failing allocator for more memory.
    char message[256];
    std::snprintf(message, sizeof(message), "SMem::%s() failed %s %zu bytes - error: %s", operation, verb, size,
                  std::strerror(error));
    ZynLib::Panic(message, error == ENOMEM ? 1113 : 1097);
}

// Runs before main so the process flag is set on the main thread before any other
// thread exists, and registers the finalisation at normal exit.
struct StaticSetUp {
    StaticSetUp() {
        if (!g_processReady)
            SetUpProcess();
        std::atexit(&SMem::FinalizeAtExit);
    }
} g_staticSetUp;

}  // namespace

SMem::Layout SMem::ComputeLayout(size_t size, size_t alignment) {
    const size_t base = alignment < 16 ? 16 : alignment;
    size_t chosen;
    if (base >= size || alignment >= 64)
        chosen = base;
    else if (size % 64 == 0 || size % 64 > 32 || size >= 512)
        chosen = 64;
    else if (alignment >= 32)
        chosen = base;
    else if (size % 32 == 0 || size % 32 > 16 || size >= 256)
        chosen = 32;
    else
        chosen = base;
    return {(size + chosen - 1) & ~(chosen - 1), chosen};
}

void* SMem::Allocate(size_t size, size_t alignment) {
    if (!g_processReady) [[unlikely]]
        SetUpProcess();
    else
        EnsureThread();
    const Layout layout = ComputeLayout(size, alignment);
    // A size so large that rounding wrapped round is as much a failure as a refusal.
    void* block = layout.size >= size ? RawAllocate(layout.size, layout.alignment) : (errno = ENOMEM, nullptr);
    if (!block) [[unlikely]]
        ReportFailure("Allocate", "allocating", layout.size);
    return block;
}

void* SMem::Allocate(size_t size, MemType, const char*, size_t, size_t, uint32_t alignment) {
    return Allocate(size, alignment);
}

void* SMem::Alloc(size_t size, MemType, const char*) { return Allocate(size, 16); }

void* SMem::Reallocate(void* block, size_t size, MemType, const char*, size_t, uint32_t alignment) {
    EnsureThread();
    const Layout layout = ComputeLayout(size, alignment);
    void* moved = layout.size >= size ? RawReallocate(block, layout.size, layout.alignment) : (errno = ENOMEM, nullptr);
    if (!moved) [[unlikely]]
        ReportFailure("Reallocate", "reallocating", layout.size);
    return moved;
}

void SMem::Free(void* block, MemType, const char*) {
    if (!block)
        return;
    EnsureThread();
    RawFree(block);
}

void* SMem::AllocateCacheLines(size_t count) {
    if (count > (size_t(1) << 57) - 1)
        throw std::bad_alloc();
    return AllocateOrThrow(count * 64, 64);
}

void* SMem::AllocateOrThrow(size_t size, size_t alignment) {
    void* block = Allocate(size, alignment);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void SMem::FinalizeAtExit() {
    // mimalloc releases its own state at exit; what is ours is the thread flag, so that an
    // allocation from a late exit handler sets the thread up again.
    t_threadReady = false;
}

char* ZynLib::DuplicateText(char* old, const char* text) {
    SMem::Free(old);
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(SMem::Allocate(length + 1, 16));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// The twelve replaceable global operators: standard containers, strings and every new
// expression share the engine allocator.
void* operator new(size_t size) { return SMem::AllocateOrThrow(size, 16); }
void* operator new[](size_t size) { return SMem::AllocateOrThrow(size, 16); }
void* operator new(size_t size, std::align_val_t a) { return SMem::AllocateOrThrow(size, size_t(a)); }
void* operator new[](size_t size, std::align_val_t a) { return SMem::AllocateOrThrow(size, size_t(a)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return SMem::Allocate(size, 16); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return SMem::Allocate(size, 16); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return SMem::Allocate(size, size_t(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return SMem::Allocate(size, size_t(a));
}
void operator delete(void* p) noexcept { SMem::Free(p); }
void operator delete[](void* p) noexcept { SMem::Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { SMem::Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { SMem::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { SMem::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { SMem::Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { SMem::Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { SMem::Free(p); }
void operator delete(void* p, size_t) noexcept { SMem::Free(p); }
void operator delete[](void* p, size_t) noexcept { SMem::Free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { SMem::Free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { SMem::Free(p); }
