#include "uiruntime/Kernel/memoryfilter.h"

#include <cstring>

#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memorymanager.h"

namespace Praxa {

namespace {
constexpr size_t kHeader = 2 * sizeof(uint64_t);

uint64_t* HeaderOf(void* address) { return reinterpret_cast<uint64_t*>(static_cast<uint8_t*>(address) - kHeader); }
}  // namespace

void* CMemoryFilter::Allocate(size_t size, const char* tag, const char* file, int32_t line, bool clear) {
    if (size > SIZE_MAX - kHeader) return nullptr;
    auto* memory = static_cast<uint64_t*>(CMemoryManager::GetManager().Allocate(size + kHeader, tag, file, line));
    if (!memory) return nullptr;
    memory[0] = FILTER_DOGTAG;
    memory[1] = size + kHeader;
    if (clear) std::memset(memory + 2, 0, size);
    return memory + 2;
}

void CMemoryFilter::Free(void* address) {
    if (!address) return;
    uint64_t* memory = HeaderOf(address);
    if (!AK_CHECK(FILTER_DOGTAG == memory[0], "")) return;
    memory[0] = 0;  // a second free of the same block now fails the test above instead of freeing twice
    CMemoryManager::GetManager().Free(memory, memory[1]);
}

void* CMemoryFilter::Reallocate(void* address, size_t newSize, const char* tag, const char* file, int32_t line) {
    if (!address) return Allocate(newSize, tag, file, line, false);
    uint64_t* old = HeaderOf(address);
    if (!AK_CHECK(FILTER_DOGTAG == old[0], "")) return nullptr;
    if (newSize > SIZE_MAX - kHeader) return nullptr;
    auto* memory =
        static_cast<uint64_t*>(CMemoryManager::GetManager().Reallocate(old, old[1], newSize + kHeader, tag, file, line));
    if (!memory) return nullptr;
    memory[0] = FILTER_DOGTAG;
    memory[1] = newSize + kHeader;
    return memory + 2;
}

}  // namespace Praxa
