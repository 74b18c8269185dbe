// The built game as a child process: spawned with its own environment and working
// directory, its standard output read as it comes, signalled and waited for. Shared by the
// process tests and the start-up benchmark.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace TestProcess {

// Bounds a wait for a game that hangs, so that a fault fails the test instead of the run.
constexpr int kPatienceMs = 60'000;

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/vesk-process-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "/tmp/vesk-process-failed";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

class SpawnedGame {
public:
    // `environment` entries ("NAME=value") replace the inherited ones of the same name; a
    // bare "NAME" removes it.
    SpawnedGame(const std::string& executable, const std::vector<std::string>& arguments,
                const std::string& workingDirectory, const std::vector<std::string>& environment) {
        int out[2];
        // Close-on-exec, so that no other child holds this pipe open; the dup2 below
        // hands the game its own copy without the flag.
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            bool replaced = false;
            for (const std::string& mine : environment)
                replaced |= mine == name || mine.rfind(name + "=", 0) == 0;
            if (!replaced)
                env.push_back(text);
        }
        for (const std::string& mine : environment) {
            if (mine.find('=') != std::string::npos)
                env.push_back(mine);
        }

        std::vector<std::string> args{executable};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
        // Default signal actions, as from a terminal, whatever the test runner ignores.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&pid_, executable.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(out[1]);
        output_ = out[0];
    }
    ~SpawnedGame() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            close(output_);
    }

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Reads the game's output until `needle` appears; false at its end without it.
    bool WaitFor(const std::string& needle) {
        while (text_.find(needle) == std::string::npos) {
            if (!ReadSome())
                return false;
        }
        return true;
    }
    void Signal(int signal) { kill(pid_, signal); }
    // The exit code, or 128 + the signal that ended it; all output is read.
    int Wait() {
        while (ReadSome()) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    bool IsRunning() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    const std::string& Output() const { return text_; }

private:
    bool ReadSome() {
        pollfd waiting{output_, POLLIN, 0};
        if (poll(&waiting, 1, kPatienceMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = read(output_, buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        text_.append(buffer, size_t(got));
        return true;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string text_;
};

}  // namespace TestProcess
