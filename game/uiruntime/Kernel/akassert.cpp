#include "uiruntime/Kernel/akassert.h"

#include <cstdarg>
#include <cstdio>

namespace Praxa {

namespace {
TAssertHook g_AssertHook = &DefaultAssertHook;
TLogHook g_LogHook = &LogPrinterStderr;
// Starts at 1 so that a place's zero-initialised epoch never counts as "already reported".
uint32_t g_CheckEpoch = 1;

constexpr size_t kBufferSize = 256;

void FormatLevel(char (&buffer)[kBufferSize], int32_t level, const char* text) {
    const char* format;
    switch (level) {
        case LOGLEVEL_MESSAGE: format = "AK_MESSAGE: %s\n"; break;
        case LOGLEVEL_WARNING: format = "AK_WARNING: %s\n"; break;
        case LOGLEVEL_ERROR: format = "AK_ERROR: %s\n"; break;
        case LOGLEVEL_CRITICAL: format = "AK_CRITICAL: %s\n"; break;
        default: format = "AK_CORRUPT (bad error): %s\n"; break;
    }
    std::snprintf(buffer, kBufferSize, format, text ? text : "");
}
}  // namespace

void SetAssertHook(TAssertHook hook) { g_AssertHook = hook ? hook : &DefaultAssertHook; }
TAssertHook GetAssertHook() { return g_AssertHook; }
void SetLogHook(TLogHook hook) { g_LogHook = hook ? hook : &LogPrinterStderr; }
TLogHook GetLogHook() { return g_LogHook; }

void DefaultAssertHook(const char* condition, const char* file, int32_t line, const char* function, const char* message) {
    char buffer[kBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s(%d): Assert fail '%s' (%s) - error: %s", file ? file : "", line,
                  condition ? condition : "", function ? function : "", message ? message : "");
    g_LogHook(LOGLEVEL_ERROR, buffer);
}

void LogPrinterStderr(int32_t level, const char* text) {
    char buffer[kBufferSize];
    FormatLevel(buffer, level, text);
    std::fprintf(stderr, "%s\n", buffer);
}

void LogPrinterStdout(int32_t level, const char* text) {
    char buffer[kBufferSize];
    FormatLevel(buffer, level, text);
    std::fprintf(stdout, "%s", buffer);
}

void Log(int32_t level, const char* format, ...) {
    char buffer[kBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    g_LogHook(level, buffer);
}

void ReportCheck(uint32_t& placeEpoch, const char* condition, const char* file, int32_t line, const char* function,
                 const char* message) {
    if (placeEpoch == g_CheckEpoch) return;
    placeEpoch = g_CheckEpoch;
    g_AssertHook(condition, file, line, function, message);
}

void ResetCheckReports() { ++g_CheckEpoch; }
uint32_t CheckReportEpoch() { return g_CheckEpoch; }

}  // namespace Praxa
