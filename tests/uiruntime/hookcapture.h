// Captures the runtime's assertion and log hooks for one test, so tests can see what was reported.
#pragma once
#include <string>
#include <vector>

#include "uiruntime/Kernel/akassert.h"

namespace PraxaTest {

struct HookCapture {
    struct Entry {
        int level;
        std::string text;
    };
    HookCapture();
    ~HookCapture();
    // Reports whose condition text contains the given text.
    int CountChecks(const std::string& condition) const;
    int CountLogs(const std::string& text) const;

    static inline std::vector<std::string> checks;
    static inline std::vector<Entry> logs;

private:
    Praxa::TAssertHook previousAssert_;
    Praxa::TLogHook previousLog_;
};

}  // namespace PraxaTest
