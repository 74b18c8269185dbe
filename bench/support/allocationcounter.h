// bench/support/allocationcounter.h
#pragma once
// Counts the engine allocator's requests where the build wraps the two entry points SMem
// calls (vesk_bench_count_allocations in bench/CMakeLists.txt), so that a benchmark can show
// that a path allocates nothing. Include it in one source file of the program only: it
// defines the wrappers. The sanitizer build hands blocks to the system allocator instead,
// so there it counts nothing and CountsAllocations is false.
#include <atomic>
#include <cstddef>

namespace BenchSupport {

inline std::atomic<long> allocations{0};

// The requests so far.
inline long Allocations() { return allocations.load(std::memory_order_relaxed); }

}  // namespace BenchSupport

#ifdef VESK_BENCH_COUNT_ALLOCATIONS
namespace BenchSupport {
constexpr bool CountsAllocations = true;
}  // namespace BenchSupport
extern "C" {
void* __real_mi_malloc_aligned(std::size_t size, std::size_t alignment);
void* __real_mi_realloc_aligned(void* block, std::size_t size, std::size_t alignment);
void* __wrap_mi_malloc_aligned(std::size_t size, std::size_t alignment) {
    BenchSupport::allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_mi_malloc_aligned(size, alignment);
}
void* __wrap_mi_realloc_aligned(void* block, std::size_t size, std::size_t alignment) {
    BenchSupport::allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_mi_realloc_aligned(block, size, alignment);
}
}
#else
namespace BenchSupport {
constexpr bool CountsAllocations = false;
}  // namespace BenchSupport
#endif
