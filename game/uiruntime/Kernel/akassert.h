// uiruntime/Kernel/akassert.h
#pragma once
#include <cstdint>

namespace Praxa {

// Log levels of the runtime's log hook.
enum ELogLevel : int32_t { LOGLEVEL_MESSAGE = 0, LOGLEVEL_WARNING = 1, LOGLEVEL_ERROR = 2, LOGLEVEL_CRITICAL = 3 };

// Called for every failed runtime check; the runtime always carries on after it returns.
using TAssertHook = void (*)(const char* condition, const char* file, int32_t line, const char* function, const char* message);
// Called for every runtime message with its level.
using TLogHook = void (*)(int32_t level, const char* text);

// Process-wide hooks; the host replaces both before it uses the runtime, and may at any time.
void SetAssertHook(TAssertHook hook);
TAssertHook GetAssertHook();
void SetLogHook(TLogHook hook);
TLogHook GetLogHook();

// The default assertion hook: one error line through the log hook (256 bytes at most).
void DefaultAssertHook(const char* condition, const char* file, int32_t line, const char* function, const char* message);
// The two log printers: the default one writes to standard error, the other to standard output.
void LogPrinterStderr(int32_t level, const char* text);
void LogPrinterStdout(int32_t level, const char* text);

// Formats into a 256-byte buffer and passes the text to the log hook.
void Log(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reports a failed check through the assertion hook unless this place already reported
// since the last ResetCheckReports(): a check that fails every frame fills no log.
void ReportCheck(uint32_t& placeEpoch, const char* condition, const char* file, int32_t line, const char* function,
                 const char* message);
// Lets every place report again (tests, a new gameplan load).
void ResetCheckReports();
uint32_t CheckReportEpoch();

}  // namespace Praxa

// Evaluates to the condition; a false one is reported (once per place) and the caller
// refuses the guarded access itself: `if (!AK_CHECK(i < count, "")) return {};`.
#define AK_CHECK(condition, message)                                                                 \
    ([&]() -> bool {                                                                                 \
        if (condition) return true;                                                                  \
        static uint32_t akCheckEpoch_ = 0;                                                           \
        ::Praxa::ReportCheck(akCheckEpoch_, #condition, __FILE__, __LINE__, __func__, (message));    \
        return false;                                                                                \
    }())
