// The bundled content's index files, assets and libraries in a test's game folder, so that
// a game started there loads every library as the shipped game does. Copied, never linked:
// tests write their own variants of some libraries.
#pragma once
#include <filesystem>
#include <string>

namespace TestFiles {

inline void CopyBundledLibraries(const std::string& contentDir, const std::string& gameFolder) {
    namespace fs = std::filesystem;
    for (const char* folder : {"index", "assets", "libraries"})
        fs::copy(fs::path(contentDir) / folder, fs::path(gameFolder) / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace TestFiles
