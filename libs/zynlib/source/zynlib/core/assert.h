// zynlib/core/assert.h
#pragma once

// ZYN_ASSERT(condition, message): an invariant of the code, one that no input, file or peer
// can break; only a fault of ours can. On in the sanitizer and debug builds, where a broken
// one is logged in the engine's message form ("Class::Operation(): text", with the file,
// line and version) and the process aborts, so the fault is found where it happens. Off in
// release, where the condition is not evaluated. Bad outside data is never asserted: it is
// a logged error and a failed result.
#if defined(VESK_SANITIZE) || !defined(NDEBUG)
#define ZYN_ASSERT_ENABLED 1
#define ZYN_ASSERT(condition, message)                                                      \
    do {                                                                                    \
        if (!(condition)) [[unlikely]]                                                      \
            ::ZynLib::AssertionFailed(#condition, message, __FILE__, __LINE__);             \
    } while (false)
#else
#define ZYN_ASSERT_ENABLED 0
// sizeof keeps the condition compiled (and its names used) without evaluating it.
#define ZYN_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif

namespace ZynLib {

// Logs the broken invariant through the process's logger (on standard error when there is
// none yet) and aborts: no destructor or exit handler runs on a state known to be wrong.
[[noreturn]] void AssertionFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace ZynLib
