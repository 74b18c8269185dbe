// startup/app/instancelock.h
#pragma once
#include <string>

namespace Vesk {

// The name of the lock file that keeps a second game process from starting beside a
// running one.
inline constexpr const char* InstanceLockName = "VORLUND_VESK.lock";

// Where the lock file lies: in the user's runtime folder (XDG_RUNTIME_DIR, when set to an
// absolute path), which is the user's own and lets every test run its own games; else in
// "/tmp" as "/tmp/VORLUND_VESK.lock".
std::string InstanceLockPath();

// Holds the single-instance lock: an exclusive lock on the lock file, kept until Release.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { Release(); }

    enum class Result {
        Acquired,
        HeldElsewhere,   // another process holds the lock: the game is already running
        Failed,          // the file cannot be opened or locked (logged with the reason)
    };

    // Opens the file (created with mode 0666 when missing, never through a symbolic link)
    // and locks it without waiting. The other process's file is left as it is.
    [[nodiscard]] Result Acquire(const char* path);
    // Deletes the file and closes it, which gives the lock up. Nothing when not held.
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace Vesk
