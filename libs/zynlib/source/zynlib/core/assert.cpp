// zynlib/core/assert.cpp
#include "zynlib/core/assert.h"

#include <cstdio>
#include <cstdlib>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"

namespace ZynLib {

void AssertionFailed(const char* condition, const char* message, const char* file, int line) {
    char text[1024];
    std::snprintf(text, sizeof(text), "%s (assertion failed: %s)", message, condition);
    if (Debug::GetLogger())
        Debug::ReportAssertion(text, file, line);
    else
        std::fprintf(stderr, "%s(%d): %s\n(version: %s)\n", file, line, text, GetVersionText());
    std::fflush(stderr);
    std::abort();
}

}  // namespace ZynLib
