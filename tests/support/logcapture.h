// Test listeners for the debug log: one that keeps what it hears, one that echoes to
// standard error so death tests can match the dying process's last words.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "zynlib/core/debuglog.h"

namespace TestLog {

struct Message {
    std::string text;
    uint32_t category;
    uint32_t level;
    bool panic;
};

// Registers itself for its lifetime and records every message.
class Capture : public Debug::DebugListener {
public:
    Capture() { Debug::GetLogger()->AddListener(this); }
    ~Capture() override {
        if (Debug::Logger* logger = Debug::GetLogger())
            logger->RemoveListener(this);
    }
    void Output(const char* text, uint32_t category, uint32_t level, bool panic) override {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back({text, category, level, panic});
    }
    std::vector<Message> Messages() {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    bool Heard(const std::string& needle) {
        for (const Message& m : Messages())
            if (m.text.find(needle) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<Message> messages_;
};

class ToStderr : public Debug::DebugListener {
public:
    void Output(const char* text, uint32_t, uint32_t, bool) override {
        std::fprintf(stderr, "%s\n", text);
        std::fflush(stderr);
    }
};

// Inside a death test's child: echo the log to standard error from here on.
inline void EchoLogToStderr() {
    static ToStderr echo;
    Debug::GetLogger()->AddListener(&echo);
}

}  // namespace TestLog
