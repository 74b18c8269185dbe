// SMem: the size and alignment rule, the global operators and the out-of-memory stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "zynlib/core/fatalerror.h"
#include "zynlib/core/smem.h"
#include "logcapture.h"

#ifndef VESK_SANITIZE
#include <mimalloc.h>
#endif

namespace {

bool AlignedTo(const void* p, size_t alignment) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }

// A block from the engine allocator: in the normal build it lives in mimalloc's heap.
bool FromEngineAllocator(const void* p) {
#ifdef VESK_SANITIZE
    return p != nullptr;
#else
    return mi_is_in_heap_region(p);
#endif
}

TEST(SMem, SizeAndAlignmentRuleMatchesWorkedValues) {
    struct Case { size_t size, alignment, expectSize, expectAlignment; } cases[] = {
        {16, 16, 16, 16},   {20, 16, 32, 32},   {40, 16, 64, 64},   {64, 16, 64, 64},
        {80, 16, 80, 16},   {100, 16, 128, 64}, {272, 16, 288, 32}, {300, 16, 320, 64},
        {600, 16, 640, 64}, {80, 32, 96, 32},   {0, 16, 0, 16},     {8, 4, 16, 16},
        {1, 128, 128, 128}, {300, 128, 384, 128}, {1000, 128, 1024, 128},
    };
    for (const auto& c : cases) {
        const SMem::Layout layout = SMem::ComputeLayout(c.size, c.alignment);
        EXPECT_EQ(layout.size, c.expectSize) << c.size << " at " << c.alignment;
        EXPECT_EQ(layout.alignment, c.expectAlignment) << c.size << " at " << c.alignment;
        void* block = SMem::Allocate(c.size, c.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(AlignedTo(block, c.expectAlignment)) << c.size << " at " << c.alignment;
        SMem::Free(block);
    }
}

TEST(SMem, ReallocateKeepsContentsAndAlignment) {
    auto* block = static_cast<char*>(SMem::Allocate(40, 16));
    std::memcpy(block, "0123456789", 11);
    block = static_cast<char*>(SMem::Reallocate(block, 600, MemType::General, nullptr, 1, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AlignedTo(block, 64));
    EXPECT_STREQ(block, "0123456789");
    block = static_cast<char*>(SMem::Reallocate(block, 20, MemType::General, nullptr, 1, 16));
    EXPECT_EQ(std::memcmp(block, "0123456789", 10), 0);
    SMem::Free(block);
    void* fresh = SMem::Reallocate(nullptr, 100, MemType::General, nullptr, 1, 16);
    EXPECT_TRUE(AlignedTo(fresh, 64));
    SMem::Free(fresh);
}

// Every form of new lands in the engine allocator, which shows in the size rule: a 40-byte
// request comes back 64-aligned, which the system allocator would not promise.
TEST(SMem, EveryGlobalOperatorLandsInTheEngineAllocator) {
    for (int i = 0; i < 16; ++i) {
        void* blocks[] = {
            ::operator new(40),
            ::operator new[](40),
            ::operator new(40, std::nothrow),
            ::operator new[](40, std::nothrow),
            ::operator new(40, std::align_val_t(128)),
            ::operator new[](40, std::align_val_t(128)),
            ::operator new(40, std::align_val_t(128), std::nothrow),
            ::operator new[](40, std::align_val_t(128), std::nothrow),
        };
        for (void* p : blocks) {
            EXPECT_TRUE(AlignedTo(p, 64));
            EXPECT_TRUE(FromEngineAllocator(p));
        }
        for (int k = 4; k < 8; ++k)
            EXPECT_TRUE(AlignedTo(blocks[k], 128));
        ::operator delete(blocks[0]);
        ::operator delete[](blocks[1], size_t(40));
        ::operator delete(blocks[2], std::nothrow);
        ::operator delete[](blocks[3], std::nothrow);
        ::operator delete(blocks[4], std::align_val_t(128));
        ::operator delete[](blocks[5], size_t(40), std::align_val_t(128));
        ::operator delete(blocks[6], std::align_val_t(128), std::nothrow);
        ::operator delete[](blocks[7]);  // no alignment needed to give it back
    }
    auto* text = new std::string(100, 'x');
    EXPECT_TRUE(FromEngineAllocator(text->data()));
    delete text;
}

TEST(SMem, NullAndCrossThreadFreesAreSafe) {
    std::thread([] {
        SMem::Free(nullptr);
        ::operator delete(nullptr);
        ::operator delete[](nullptr, std::align_val_t(64));
    }).join();
    void* block = SMem::Allocate(272, 16);
    std::thread([block] { SMem::Free(block); }).join();
}

TEST(SMem, OversizedRequestsThrowWithoutTheGameClient) {
    ASSERT_FALSE(ZynLib::IsGameClientRunning());
    EXPECT_THROW(SMem::AllocateCacheLines(size_t(1) << 57), std::bad_alloc);
    EXPECT_EQ(SMem::Allocate(size_t(1) << 62, 16), nullptr);
    EXPECT_EQ(::operator new(size_t(1) << 62, std::nothrow), nullptr);
    EXPECT_THROW((void)::operator new(size_t(1) << 62), std::bad_alloc);
    void* line = SMem::AllocateCacheLines(3);
    EXPECT_TRUE(AlignedTo(line, 64));
    SMem::Free(line);
}

TEST(SMem, DuplicateTextCopiesAndFreesTheOld) {
    char* copy = ZynLib::DuplicateText(nullptr, "");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], '\0');
    copy = ZynLib::DuplicateText(copy, "ship_s_1");
    EXPECT_STREQ(copy, "ship_s_1");
    EXPECT_EQ(ZynLib::DuplicateText(copy, nullptr), nullptr);
}

using SMemDeathTest = testing::Test;

// Exit statuses carry only the low byte of the game's exit codes.
constexpr int ExitStatus(uint32_t code) { return int(code & 0xFF); }

TEST(SMemDeathTest, OutOfMemoryWhileTheGameClientRunsEndsTheProcess) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            ZynLib::SetGameClientRunning(true);
            (void)SMem::Allocate(size_t(1) << 62, 16);
        },
        testing::ExitedWithCode(ExitStatus(1113)), "PANIC: SMem::Allocate\\(\\) failed allocating [0-9]+ bytes - error: ");
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            ZynLib::SetGameClientRunning(true);
            void* block = SMem::Allocate(64, 16);
            (void)SMem::Reallocate(block, size_t(1) << 62, MemType::General, nullptr, 1, 16);
        },
        testing::ExitedWithCode(ExitStatus(1113)), "PANIC: SMem::Reallocate\\(\\) failed reallocating");
}

}  // namespace
