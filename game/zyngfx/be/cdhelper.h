// zyngfx/be/cdhelper.h
#pragma once
#include <deque>
#include <functional>

namespace ZynGfx {

// Undo actions collected while the device objects are created, newest first, so that a
// failed creation takes back exactly what it made.
class CDHelper {
public:
    void Add(std::function<void()> undo) { undo_.push_front(std::move(undo)); }
    void RunAll() {
        for (std::function<void()>& undo : undo_)
            undo();
        undo_.clear();
    }

private:
    std::deque<std::function<void()>> undo_;
};

}  // namespace ZynGfx
