// startup/app/instancelock.cpp
#include "startup/app/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "zynlib/core/debuglog.h"

namespace Vesk {
namespace {

// Each holder deletes the file as it exits; a start that keeps losing that race would try
// forever, so after a few rounds it counts as "already running".
constexpr int kAttempts = 8;

bool IsSameFile(int fd, const char* path) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && lstat(path, &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

std::string InstanceLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The folder rule's own: a relative path is no runtime folder and is ignored.
    std::string folder = runtime && runtime[0] == '/' ? runtime : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder + InstanceLockName;
}

InstanceLock::Result InstanceLock::Acquire(const char* path) {
    Release();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // /tmp is writable by everyone: a symbolic link planted under this fixed name must
        // not make us create or truncate a file elsewhere.
        const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            // A planted link, a folder or a file of another user: nothing says a game runs.
            Debug::Error("InstanceLock::Acquire(): cannot open '%s': %s", path, std::strerror(errno));
            return Result::Failed;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(fd);
            if (error == EWOULDBLOCK)
                return Result::HeldElsewhere;
            Debug::Error("InstanceLock::Acquire(): cannot lock '%s': %s", path, std::strerror(error));
            return Result::Failed;
        }
        // The previous holder may have deleted the file between our open and our lock; then
        // we hold a lock on a file nobody else can find, and must lock the current one.
        if (IsSameFile(fd, path)) {
            fd_ = fd;
            path_ = path;
            return Result::Acquired;
        }
        close(fd);
    }
    // Other starts keep winning the file: they are running.
    Debug::Error("InstanceLock::Acquire(): '%s' keeps being replaced; giving up", path);
    return Result::HeldElsewhere;
}

void InstanceLock::Release() {
    if (fd_ < 0)
        return;
    // Deleted while still locked, so that no other start can lock this file after we let
    // go of it; and only when it is still ours.
    if (IsSameFile(fd_, path_.c_str()))
        unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace Vesk
