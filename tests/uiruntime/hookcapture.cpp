#include "hookcapture.h"

namespace PraxaTest {

namespace {
void CaptureAssert(const char* condition, const char* file, int32_t line, const char* function, const char* message) {
    HookCapture::checks.push_back(std::string(condition) + " | " + message);
    // Through the default hook as well, so its formatting is exercised by every report.
    Praxa::DefaultAssertHook(condition, file, line, function, message);
}
void CaptureLog(int32_t level, const char* text) { HookCapture::logs.push_back({level, text}); }
}  // namespace

HookCapture::HookCapture() : previousAssert_(Praxa::GetAssertHook()), previousLog_(Praxa::GetLogHook()) {
    checks.clear();
    logs.clear();
    Praxa::ResetCheckReports();
    Praxa::SetAssertHook(&CaptureAssert);
    Praxa::SetLogHook(&CaptureLog);
}

HookCapture::~HookCapture() {
    Praxa::SetAssertHook(previousAssert_);
    Praxa::SetLogHook(previousLog_);
}

int HookCapture::CountChecks(const std::string& condition) const {
    int n = 0;
    for (const auto& c : checks) n += c.find(condition) != std::string::npos;
    return n;
}

int HookCapture::CountLogs(const std::string& text) const {
    int n = 0;
    for (const auto& l : logs) n += l.text.find(text) != std::string::npos;
    return n;
}

}  // namespace PraxaTest
