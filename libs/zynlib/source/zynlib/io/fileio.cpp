// zynlib/io/fileio.cpp
#include "zynlib/io/fileio.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "zynlib/io/cataloglist.h"
#include "zynlib/io/cryptomanager.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/text/pathname.h"
#include "zynlib/text/stringutil.h"

namespace ZynLib {

namespace {

constexpr uint32_t kRetryPauseMs = 50;
// After this many failed removals below one directory the rest get no retries.
constexpr uint32_t kRemoveFailuresBeforeNoRetry = 10;

std::unique_ptr<FileIO>& Owner() {
    static std::unique_ptr<FileIO> owner;
    return owner;
}

// Resources that other parts generate in memory and that never exist as files.
bool IsNeverAFile(std::string_view name) {
    return (name.size() >= 10 && name.substr(0, 10) == "text-clone") || name.substr(0, 6) == "aktext" ||
           name.substr(0, 11) == "traildata::";
}

// The text after the last dot, when that dot lies after the last separator.
bool OwnExtension(std::string_view name, std::string_view& extension) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos && separator > dot)
        return false;
    extension = name.substr(dot + 1);
    return true;
}

void SplitAtLastDot(std::string_view name, std::string_view& base, std::string_view& extension) {
    const size_t dot = name.rfind('.');
    base = dot == std::string_view::npos ? name : name.substr(0, dot);
    extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// An existing folder is taken as it is; anything else of that name (a plain file) is not
// a folder the next level could be made in.
void MakeFolder(const std::string& path, uint32_t exitCode) {
    if (mkdir(path.c_str(), 0700) == 0)
        return;
    const int error = errno;
    struct stat status;
    if (error == EEXIST && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return;
    Debug::Error("FileIO::Init() '%s': %s", path.c_str(), std::strerror(error == EEXIST ? ENOTDIR : error));
    FatalError(fmt::format("FileIO::Init() Failed to create folder {}", path).c_str(), exitCode);
}

bool IsTransientRefusal(int error) {
    return error == EPERM || error == EACCES || error == EBUSY;
}

// Spends the retry budget in 50 ms pauses; false once it is used up.
bool PauseForRetry(uint32_t& spentMs, uint32_t budgetMs) {
    if (spentMs >= budgetMs)
        return false;
    Sleep(kRetryPauseMs);
    spentMs += kRetryPauseMs;
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

struct DirectoryId {
    dev_t device;
    ino_t inode;
};

void ListDiskDirectory(std::vector<std::string>& result, std::string_view directory, const std::string& pattern,
                       bool recursive, bool directoriesOnly, bool personal, std::vector<DirectoryId>& ancestors);

}  // namespace

std::atomic<FileIO*> FileIO::s_instance{nullptr};

FileIO::FileIO(CreateToken) {}

FileIO::~FileIO() = default;

FileIO* FileIO::Create() {
    if (FileIO* existing = Get())
        return existing;
    Owner() = std::make_unique<FileIO>(CreateToken());
    s_instance.store(Owner().get(), std::memory_order_release);
    return Owner().get();
}

void FileIO::Destroy() {
    FileIO* fileIO = Get();
    if (!fileIO)
        return;
    if (fileIO->loader_)
        fileIO->loader_->Stop();
    fileIO->loader_.reset();
    if (fileIO->cryptoManager_)
        fileIO->cryptoManager_->Release();
    fileIO->cryptoManager_.reset();
    s_instance.store(nullptr, std::memory_order_release);
    Owner().reset();
}

void FileIO::CreateCryptoManager() {
    cryptoManager_ = std::make_unique<CryptoManager>();
    const std::string path = !publicKeyFile_.empty() && publicKeyFile_[0] == '/' ? publicKeyFile_
                                                                                  : gameRoot_ + publicKeyFile_;
    std::string pem;
    if (!ReadWholeFile(path, pem)) {
        // An installation that ships no key has no signed data either (the bundled content):
        // checking it would only report every file as modified. Reads that always check
        // (modes 1 and 2) still fail their check. Said only to those who watch the file
        // layer, like the other signature messages.
        signatureChecking_ = false;
        if (Debug::IsEnabled(Debug::Cat::FileIO))
            Debug::Print(Debug::Cat::FileIO, Debug::LevelWarning,
                         "File I/O: No data signing key '%s' installed, data file signatures are not checked",
                         path.c_str());
        return;
    }
    const char* error = cryptoManager_->SetPublicKey(pem.data(), pem.size());
    const bool ready = error == nullptr || *error == '\0';
    if (!ready)
        Debug::Error("FileIO::Init(): Failed to decode the data signing key '%s' - %s", path.c_str(), error);
    cryptoManager_->SetReady(ready);
}

void FileIO::Init(const char* makerFolder, const char* productFolder, bool preferLooseFiles,
                  FileIOClassCallback* classCallback, uint32_t personalFolderId) {
    makerFolder_ = makerFolder ? makerFolder : "";
    productFolder_ = productFolder ? productFolder : "";
    signatureChecking_ = true;
    preferLooseFiles_ = preferLooseFiles;
    classCallback_ = classCallback;
    gameRoot_ = "./";
    CreateCryptoManager();

    // As the XDG rules say, an empty or relative XDG_CONFIG_HOME is not a configuration home.
    std::string configHome;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        configHome = xdg;
    else if (const char* home = std::getenv("HOME"))
        configHome = fmt::format("{}/.config", home);
    else
        FatalError("FileIO::Init() getenv(XDG_CONFIG_HOME or HOME) FAILED", 1070);

    MakeFolder(configHome, 1071);
    std::string folder = fmt::format("{}/{}", configHome, makerFolder_);
    MakeFolder(folder, 1072);
    folder = fmt::format("{}/{}", folder, productFolder_);
    MakeFolder(folder, 1073);
    if (personalFolderId != 0) {
        folder = fmt::format("{}/{}", folder, personalFolderId);
        MakeFolder(folder, 1074);
    }
    personalRoot_ = folder + "/";
    initialised_ = true;

    loader_ = std::make_unique<Loader>(*this, 1);
    loader_->Start();
}

// --- lookup ---

bool FileIO::IsKnownMissing(uint64_t hash) {
    MutexLock lock(missingLock_);
    return missingFiles_.contains(hash);
}

void FileIO::RememberMissing(uint64_t hash) {
    MutexLock lock(missingLock_);
    missingFiles_.insert(hash);
}

bool FileIO::ProbeFile(FileInfo& info, std::string_view name, bool personal, bool inCatalogs, bool rememberMissing) {
    if (IsNeverAFile(name))
        return false;

    if (inCatalogs) {
        const CatalogList* catalogs = CatalogList::Get();
        const CatalogEntry* entry = catalogs ? catalogs->Find(name, personal) : nullptr;
        if (!entry)
            return false;
        info.found = true;
        info.catalogEntry = entry;
        info.size = uint64_t(entry->size);
        info.time = entry->catalog ? entry->catalog->dataTime : 0;
        return true;
    }

    FileIO* fileIO = Get();
    if (!fileIO)
        return false;
    const std::string path = fileIO->GetFullPath(name, personal);
    const uint64_t hash = SimpleHashString(path).GetHash();
    if (!personal && fileIO->IsKnownMissing(hash))
        return false;

    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        info.time = int64_t(status.st_mtime);
        if (S_ISREG(status.st_mode)) {
            info.found = true;
            info.size = uint64_t(status.st_size);
            return true;
        }
        if (S_ISDIR(status.st_mode)) {
            info.directory = true;
            return true;
        }
    }
    if (!personal && rememberMissing)
        fileIO->RememberMissing(hash);
    return false;
}

FileInfo::FileInfo(std::string_view fileName, bool isPersonal, bool rememberMissing)
    : name(fileName), personal(isPersonal) {
    const FileIO* fileIO = FileIO::Get();
    const bool preferLoose = fileIO && fileIO->PrefersLooseFiles();
    // ProbeFile's answer is also in `found`, which the constructor reads.
    (void)FileIO::ProbeFile(*this, name, personal, !preferLoose, rememberMissing);
    if (!found) {
        (void)FileIO::ProbeFile(*this, name, personal, preferLoose, rememberMissing);
        if (!found)
            return;
    }
    std::string_view own;
    if (OwnExtension(name, own))
        extension = own;
}

FileInfo FileIO::FindFile(std::string_view name, std::string_view allowedExtensions, uint32_t language, bool personal,
                          bool alsoInCatalogs, bool rememberMissing) {
    FileInfo result;
    result.name = name;
    result.personal = personal;

    const FileIO* fileIO = Get();
    if (!personal && language == 0 && fileIO)
        language = fileIO->GetLanguageId();

    std::vector<std::string_view> extensions;
    for (size_t at = 0; at < allowedExtensions.size();) {
        size_t end = allowedExtensions.find(' ', at);
        if (end == std::string_view::npos)
            end = allowedExtensions.size();
        if (end > at)
            extensions.push_back(allowedExtensions.substr(at, end - at));
        at = end + 1;
    }

    std::string_view base = name;
    std::string_view own;
    const bool hasOwn = OwnExtension(name, own);
    if (extensions.empty()) {
        if (!hasOwn)
            return result;
        extensions.push_back(own);
        base = name.substr(0, name.size() - own.size() - 1);
    } else if (hasOwn) {
        for (std::string_view allowed : extensions)
            if (allowed == own) {
                base = name.substr(0, name.size() - own.size() - 1);
                break;
            }
    }

    bool modes[2];
    size_t modeCount = 0;
    if (!alsoInCatalogs) {
        modes[modeCount++] = false;
    } else {
        const bool catalogsFirst = !(fileIO && fileIO->PrefersLooseFiles());
        modes[modeCount++] = catalogsFirst;
        modes[modeCount++] = !catalogsFirst;
    }
    uint32_t languages[2];
    size_t languageCount = 0;
    if (language != 0)
        languages[languageCount++] = language;
    languages[languageCount++] = 0;

    std::string candidate;
    for (size_t m = 0; m < modeCount; ++m)
        for (size_t l = 0; l < languageCount; ++l)
            for (std::string_view extension : extensions) {
                candidate.assign(base);
                if (languages[l] != 0)
                    candidate += fmt::format("-l{:03d}", languages[l]);
                candidate += '.';
                candidate += extension;
                FileInfo probe;
                if (!ProbeFile(probe, candidate, personal, modes[m], rememberMissing) || !probe.found)
                    continue;
                result.name = candidate;
                result.extension = extension;
                result.found = true;
                result.language = languages[l];
                result.catalogEntry = probe.catalogEntry;
                result.size = probe.size;
                result.time = probe.time;
                return result;
            }
    return result;
}

FileIO::RequestInfo FileIO::MakeLookupRequest(std::string_view name, std::string_view allowedExtensions, bool personal,
                                              uint32_t signatureMode) {
    const FileInfo info = FindFile(name, allowedExtensions, 0, personal, true, true);
    RequestInfo request = RequestInfo::FromFileInfo(info);
    if (personal)
        request.SetPersonal(true);
    request.SetSignatureMode(signatureMode);
    return request;
}

bool FileIO::IsBetaBuild() {
    FileIO* fileIO = Get();
    if (!fileIO)
        return false;
    uint8_t cached = fileIO->betaBuild_.load(std::memory_order_relaxed);
    if (cached == 0) {
        cached = FileInfo("beta.dat", false, false).found ? 2 : 1;
        fileIO->betaBuild_.store(cached, std::memory_order_relaxed);
    }
    return cached == 2;
}

void ReportErrorOrFail(const char* message, uint32_t exitCode) {
    if (FileIO::IsBetaBuild())
        FatalError(message, exitCode);
    Debug::Error("%s", message);
}

// --- request descriptions ---

FileIO::RequestInfo FileIO::RequestInfo::FromName(std::string_view name) {
    RequestInfo info;
    info.name = name;
    if (EndsWith(name, ".pck") || EndsWith(name, ".gz"))
        info.flags = Gzip;
    return info;
}

FileIO::RequestInfo FileIO::RequestInfo::FromFileInfo(const FileInfo& fileInfo) {
    RequestInfo info = FromName(fileInfo.name);
    if (fileInfo.personal)
        info.flags |= Personal;
    const FileIO* fileIO = Get();
    if (fileIO && fileIO->IsSignatureCheckingOn())
        info.flags |= Verify;
    return info;
}

FileIO::RequestInfo FileIO::RequestInfo::ForSave(std::string_view name, const void* data, uint64_t size) {
    RequestInfo info = FromName(name);
    info.flags |= Write | Personal;
    info.source = data;
    info.size = size;
    return info;
}

FileIO::RequestInfo& FileIO::RequestInfo::SetPersonal(bool on) {
    flags = on ? flags | Personal : flags & ~uint32_t(Personal);
    return *this;
}

FileIO::RequestInfo& FileIO::RequestInfo::SetNoWake(bool on) {
    flags = on ? flags | NoWake : flags & ~uint32_t(NoWake);
    return *this;
}

FileIO::RequestInfo& FileIO::RequestInfo::SetCallback(LoadCallback* callback, bool releaseAfterCall) {
    loadCallback = callback;
    flags = releaseAfterCall ? flags | ReleaseCallback : flags & ~uint32_t(ReleaseCallback);
    return *this;
}

FileIO::RequestInfo& FileIO::RequestInfo::SetCallback(SaveCallback* callback, bool releaseAfterCall) {
    saveCallback = callback;
    flags = releaseAfterCall ? flags | ReleaseCallback : flags & ~uint32_t(ReleaseCallback);
    return *this;
}

FileIO::RequestInfo& FileIO::RequestInfo::SetSignatureMode(uint32_t mode) {
    flags &= ~uint32_t(Verify | TolerateModified);
    const FileIO* fileIO = Get();
    const bool checkingOn = fileIO && fileIO->IsSignatureCheckingOn();
    if (mode == 1 || mode == 2 || ((mode == 3 || mode == 4) && checkingOn))
        flags |= Verify;
    if (mode == 2 || mode == 4)
        flags |= TolerateModified;
    return *this;
}

// --- listing ---

bool MatchNamePattern(std::string_view text, std::string_view pattern) {
    if (!pattern.empty() && pattern.back() == '*')
        return text.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
    return text == pattern;
}

namespace FileSystem {

void ListCatalogEntries(const CatalogList& catalogs, std::vector<std::string>& result, std::string_view directory,
                        std::string_view pattern, bool personal, bool recursive, bool directoriesOnly, bool clearFirst,
                        bool includeExtensionEntries, bool includeBaseEntries) {
    if (clearFirst)
        result.clear();

    std::string folder(directory);
    ToLower(folder);
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    if (EndsWith(folder, "\\."))
        folder.pop_back();
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';

    const size_t dot = pattern.find('.');
    std::string namePattern(pattern.substr(0, dot));
    std::string extensionPattern(dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1));
    ToLower(namePattern);
    ToLower(extensionPattern);
    const auto matches = [&](std::string_view fileName) {
        std::string_view base, extension;
        SplitAtLastDot(fileName, base, extension);
        return MatchNamePattern(base, namePattern) && MatchNamePattern(extension, extensionPattern);
    };

    const CatalogTree& tree = catalogs.GetEntries(personal);
    for (auto it = catalogs.LowerBound(folder, personal); it != tree.end();) {
        const std::string& key = it->first;
        if (key.compare(0, folder.size(), folder) != 0)
            break;
        const CatalogEntry& entry = it->second;
        const bool extensionEntry = entry.catalog && entry.catalog->extensionIndex != 0;
        if (extensionEntry ? !includeExtensionEntries : !includeBaseEntries) {
            ++it;
            continue;
        }
        const std::string_view rest = std::string_view(key).substr(folder.size());
        const size_t firstSeparator = rest.find('\\');
        if (!directoriesOnly) {
            if (firstSeparator == std::string_view::npos || recursive) {
                const size_t last = rest.rfind('\\');
                if (matches(last == std::string_view::npos ? rest : rest.substr(last + 1)))
                    result.emplace_back(rest);
            }
            ++it;
            continue;
        }
        if (firstSeparator == std::string_view::npos) {
            ++it;
            continue;
        }
        const std::string sub(rest.substr(0, firstSeparator));
        if (matches(sub))
            result.push_back(sub);
        const std::string subFolder = folder + sub + '\\';
        if (recursive) {
            const size_t before = result.size();
            ListCatalogEntries(catalogs, result, subFolder, pattern, personal, true, true, false, true, true);
            for (size_t i = before; i < result.size(); ++i)
                result[i].insert(0, sub + '\\');
        }
        while (it != tree.end() && it->first.compare(0, subFolder.size(), subFolder) == 0)
            ++it;
    }
}

}  // namespace FileSystem

namespace {

void ListDiskDirectory(std::vector<std::string>& result, std::string_view directory, const std::string& pattern,
                       bool recursive, bool directoriesOnly, bool personal, std::vector<DirectoryId>& ancestors) {
    const FileIO* fileIO = FileIO::Get();
    if (!fileIO)
        return;
    const std::string path = fileIO->GetFullPath(directory, personal);
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    // Links are followed, so a link back to a folder being listed would recurse for ever.
    for (const DirectoryId& id : ancestors)
        if (id.device == status.st_dev && id.inode == status.st_ino)
            return;
    ancestors.push_back({status.st_dev, status.st_ino});

    std::vector<std::pair<std::string, bool>> entries;  // name, is a directory
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* item = readdir(dir)) {
            const std::string name = item->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat itemStatus;
            const bool isDirectory = stat((path + "/" + name).c_str(), &itemStatus) == 0 && S_ISDIR(itemStatus.st_mode);
            entries.emplace_back(name, isDirectory);
        }
        closedir(dir);
    }

    if (recursive)
        for (const auto& [name, isDirectory] : entries) {
            if (!isDirectory || name[0] == '.')
                continue;
            const size_t before = result.size();
            ListDiskDirectory(result, std::string(directory) + "/" + name, pattern, true, directoriesOnly, personal,
                              ancestors);
            for (size_t i = before; i < result.size(); ++i)
                result[i].insert(0, name + "/");
        }

    const std::string shellPattern = pattern == "*.*" ? "*" : pattern;
    for (const auto& [name, isDirectory] : entries) {
        if (!shellPattern.empty() &&
            fnmatch(shellPattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PATHNAME | FNM_NOESCAPE) != 0)
            continue;
        if (isDirectory ? name[0] != '.' : !directoriesOnly)
            result.push_back(name);
    }
    ancestors.pop_back();
}

}  // namespace

void FileSystem::ListDirectory(std::vector<std::string>& result, std::string_view directory, std::string_view pattern,
                               bool recursive, bool directoriesOnly, bool personal, bool includeCatalogs,
                               bool clearFirst, bool includeExtensionEntries) {
    if (clearFirst)
        result.clear();
    if (includeCatalogs)
        if (const CatalogList* catalogs = CatalogList::Get()) {
            std::vector<std::string> fromCatalogs;
            ListCatalogEntries(*catalogs, fromCatalogs, directory, pattern, personal, recursive, directoriesOnly, false,
                               includeExtensionEntries, true);
            result.insert(result.begin(), std::make_move_iterator(fromCatalogs.begin()),
                          std::make_move_iterator(fromCatalogs.end()));
        }
    std::vector<DirectoryId> ancestors;
    ListDiskDirectory(result, directory, std::string(pattern), recursive, directoriesOnly, personal, ancestors);
}

// --- file operations ---

bool FileIO::RenameFile(std::string_view oldName, std::string_view newName, bool personal,
                        uint32_t retryBudgetMs) const {
    const std::string from = GetFullPath(oldName, personal);
    const std::string to = GetFullPath(newName, personal);
    for (uint32_t spent = 0;;) {
        if (std::rename(from.c_str(), to.c_str()) == 0)
            return true;
        const int error = errno;
        if (!IsTransientRefusal(error) || !PauseForRetry(spent, retryBudgetMs)) {
            Debug::Error("RenameFile() cannot rename '%s' to '%s'! Error %d '%s'", from.c_str(), to.c_str(), error,
                         std::strerror(error));
            return false;
        }
    }
}

bool FileIO::RemoveFile(std::string_view name, bool personal, uint32_t retryBudgetMs) const {
    const std::string path = GetFullPath(name, personal);
    for (uint32_t spent = 0;;) {
        if (unlink(path.c_str()) == 0 || errno == ENOENT)
            return true;
        const int error = errno;
        if (!IsTransientRefusal(error) || !PauseForRetry(spent, retryBudgetMs)) {
            Debug::Error("RemoveFile() cannot delete '%s'! Error %d '%s'", path.c_str(), error, std::strerror(error));
            return false;
        }
    }
}

bool FileIO::MakeDir(std::string_view name, bool personal) const {
    const std::string path = GetFullPath(name, personal);
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    int error = errno;
    if (error == EEXIST) {
        struct stat status;
        if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            return true;
    }
    Debug::Error("MakeDir() cannot create '%s'! err %d '%s'", path.c_str(), error, std::strerror(error));
    return false;
}

FILE* FileIO::FOpenForWriting(std::string_view name, bool append, bool binary, bool personal,
                              uint32_t retryBudgetMs) const {
    const std::string path = GetFullPath(name, personal);
    const char* mode = append ? (binary ? "ab" : "a") : (binary ? "wb" : "w");
    for (uint32_t spent = 0;;) {
        if (FILE* file = std::fopen(path.c_str(), mode))
            return file;
        const int error = errno;
        if (error != EACCES || !PauseForRetry(spent, retryBudgetMs)) {
            const std::string relative(name);
            Debug::Error("FOpenForWriting(%s): Error %d '%s'", relative.c_str(), error, std::strerror(error));
            return nullptr;
        }
    }
}

bool FileIO::RemoveDir(std::string_view name, bool personal, bool removeFiles, uint32_t retryBudgetMs) const {
    const std::string path = GetFullPath(name, personal);
    std::vector<std::string> entries;
    // A link in place of the folder is not followed: what it points at is not ours to empty.
    std::string itself = path;
    while (itself.size() > 1 && itself.back() == '/')
        itself.pop_back();
    struct stat self;
    if (lstat(itself.c_str(), &self) == 0 && !S_ISLNK(self.st_mode))
        FileSystem::ListDirectory(entries, name, "", false, !removeFiles, personal, true, true, true);
    uint32_t failures = 0;
    for (const std::string& entry : entries) {
        const std::string child = std::string(name) + "/" + entry;
        // Not followed: a link to a folder elsewhere is removed as a link, and what it
        // points at is left alone.
        struct stat status;
        if (lstat(GetFullPath(child, personal).c_str(), &status) != 0)
            continue;
        const uint32_t budget = failures >= kRemoveFailuresBeforeNoRetry ? 0 : retryBudgetMs;
        bool ok = true;
        if (S_ISDIR(status.st_mode))
            ok = RemoveDir(child, personal, removeFiles, budget);
        else if (removeFiles)
            ok = RemoveFile(child, personal, budget);
        if (!ok)
            ++failures;
    }

    if (rmdir(path.c_str()) == 0 || errno == ENOENT)
        return true;
    const int error = errno;
    Debug::Error("RemoveDir() cannot delete '%s'! Error %d '%s'", path.c_str(), error, std::strerror(error));
    return false;
}

}  // namespace ZynLib
