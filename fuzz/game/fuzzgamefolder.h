// A throwaway game folder for the fuzz programs whose readers load data files through the
// file layer: made on first use with the logger, the file layer and the XML manager running
// on it, the working directory from then on, and removed when the program exits (or, after
// a crash, by the next fuzz program that starts).
#pragma once
#include <libxml/parser.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/io/cryptosession.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/xml/xmlmanager.h"

namespace FuzzGame {

// For LLVMFuzzerInitialize: the game folder becomes the working directory on the first run,
// so the corpus folders and input files named on the command line are made absolute, and
// crash inputs go to the folder the program was started in (unless the caller chose).
inline void KeepPathsFromStart(int* argc, char*** argv) {
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    const std::filesystem::path start = std::filesystem::current_path();
    bool prefixGiven = false;
    for (int i = 0; i < *argc; ++i) {
        const std::string_view arg = (*argv)[i];
        prefixGiven = prefixGiven || arg.starts_with("-artifact_prefix=") || arg.starts_with("-exact_artifact_path=");
        texts.emplace_back(i == 0 || arg.starts_with("-") ? std::string(arg) : (start / arg).string());
    }
    if (!prefixGiven)
        texts.push_back("-artifact_prefix=" + start.string() + "/");
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    *argc = int(texts.size());
    *argv = pointers.data();
}

class Folder {
public:
    static Folder& Get() {
        static Folder folder;
        return folder;
    }

    // Writes a file of the game folder (`name` relative to it, with its extension). The file
    // layer remembers game files it found missing, so a program writes every file it may
    // read on every run, an empty one where it has nothing to say.
    void Write(const std::string& name, std::string_view text) const {
        const std::filesystem::path path = game_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    const std::filesystem::path& Game() const { return game_; }

private:
    Folder() {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        xmlInitParser();
        RemoveFoldersOfEndedRuns();
        std::string pattern = "/tmp/vesk-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        root() = pattern;
        game_ = root() / "game";
        std::filesystem::create_directories(game_);
        if (chdir(game_.c_str()) != 0)
            std::abort();
        setenv("XDG_CONFIG_HOME", (root() / "config").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(root(), ignored);
        });
        CryptoSession::Create();
        ZynLib::FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
        XMLManager::Create();
        XMLManager::PrepareThread();
    }

    // A run that crashed left its folder behind (the exit handler never ran): the folders of
    // processes that no longer exist go.
    static void RemoveFoldersOfEndedRuns() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/tmp", error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with("vesk-fuzz-"))
                continue;
            const pid_t owner = pid_t(std::atol(name.c_str() + 10));
            if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), error);
        }
    }

    // Kept outside the object so that the exit handler, which takes no state, can reach it.
    static std::filesystem::path& root() {
        static std::filesystem::path path;
        return path;
    }

    std::filesystem::path game_;
};

}  // namespace FuzzGame
