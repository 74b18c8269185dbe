// zynlib/core/errorlog.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZynLib {

// The problems found while one library object (a macro, a template) was built, each with a
// severity: 1 is a warning, anything else an error. An object that is built successfully
// discards them; a failing one is reported by its builder.
class ErrorLog {
public:
    struct Message {
        std::string text;
        int32_t severity;
    };

    // With `collect` the log keeps its messages; without, it only remembers an error.
    explicit ErrorLog(bool collect = true) {
        if (collect)
            messages_ = std::make_unique<std::vector<Message>>();
    }

    // Const: the log is the object's diagnostics, not part of what the object is, so lookups
    // on a finished object may still record what they could not resolve.
    void Add(std::string text, int32_t severity) const {
        if (severity != 1)
            hasError_ = true;
        if (messages_)
            messages_->push_back({std::move(text), severity});
    }
    bool HasError() const { return hasError_; }
    // Empty when the log keeps no messages.
    const std::vector<Message>& GetMessages() const {
        static const std::vector<Message> none;
        return messages_ ? *messages_ : none;
    }
    void ClearErrors() {
        hasError_ = false;
        if (messages_)
            messages_->clear();
    }

private:
    mutable std::unique_ptr<std::vector<Message>> messages_;
    mutable bool hasError_ = false;
};

}  // namespace ZynLib
