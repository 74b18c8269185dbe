// zynlib/io/fileio.h
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/core/mutex.h"
#include "zynlib/containers/poolmap.h"

class CatalogList;
class CryptoManager;
struct CatalogEntry;

namespace ZynLib {

// Told by the loader thread when a data file's signature does not verify; the game client
// implements it. Called on the loader thread, so implementations must be safe there.
class FileIOClassCallback {
public:
    // `tolerated`: the request asked for a failed check to count as a tolerated modification.
    virtual void OnGameModified(bool tolerated) = 0;

protected:
    ~FileIOClassCallback() = default;
};

// What a lookup learnt about one name: where it lies, its size and time.
struct FileInfo {
    FileInfo() = default;
    // Looks the exact name up, the preferred place (catalogs or loose files) first.
    FileInfo(std::string_view name, bool personal, bool rememberMissing);

    std::string name;       // after FileIO::FindFile: the candidate found
    std::string extension;  // without the dot; empty when not found
    bool found = false;     // a regular file or a catalog entry; never a directory
    bool personal = false;
    bool directory = false;  // an existing directory of that name (found stays false)
    uint32_t language = 0;
    const CatalogEntry* catalogEntry = nullptr;  // null for loose files
    uint64_t size = ~uint64_t(0);                // all ones until found
    int64_t time = 0;                            // seconds since the epoch; 0 until known
};

// The one file-layer object of the process: the game and personal roots, the lookup and
// signature switches, the set of game files known to be missing and the loader thread.
// Everything reaches it through Get(); its fields do not change after Init, so any thread
// may read them.
class FileIO {
public:
    // Request flags (RequestInfo::flags). The bits from Released upwards are the loader's.
    enum : uint32_t {
        Personal = 0x1,          // below the personal folder: personal catalogs, never verified
        Resolved = 0x2,          // the name is already the full file-system path
        Gzip = 0x4,              // inflate the data read
        NoWake = 0x10,           // queue without waking the loader; a later submission wakes it
        Write = 0x20,            // a save
        NoCatalog = 0x40,        // loose files only
        ReleaseCallback = 0x80,  // release the callback object right after its call
        PartialGzip = 0x400,     // the compressed data read is only a prefix of the file
        Verify = 0x800,          // check the data against its ".sig" file
        TolerateModified = 0x1000,
        Released = 0x10000,
        IODone = 0x40000,
        Completed = 0x80000,
        Accepted = 0x100000,
        Cancelled = 0x200000,
        WakeOwed = 0x400000,       // queued without waking the loader, for its owner to serve
        ServedByOwner = 0x800000,  // performed on its owner's thread; the last handle frees it
    };

    // Result codes of a request.
    enum : uint32_t {
        ResultSuccess = 0,
        ResultSignatureFailed = 1,  // the data is delivered all the same
        ResultPending = 2,
        ResultCancelled = 3,
        ResultNotFound = 4,  // also an empty name and a missing signature file
        ResultAccessDenied = 5,
        ResultIOError = 7,
        ResultDecompressFailed = 8,
        ResultOutOfMemory = 9,
        ResultInvalidRequest = 11,
    };

    // Declared here, defined in zynlib/fileloader.h: include that header to load or save.
    struct Request;
    struct RequestInfo;
    class RequestPtr;
    struct ResultData;
    class LoadCallback;
    class SaveCallback;
    class Loader;

    // The file layer, or null before Create and after Destroy.
    static FileIO* Get() { return s_instance.load(std::memory_order_acquire); }
    // Creates the one file layer with every field zero; returns the existing one when
    // called twice. Init must follow before any file operation.
    static FileIO* Create();
    // Stops the loader once it has performed what was submitted, releases the crypto
    // manager and frees the file layer. Handles still held then keep their requests.
    static void Destroy();

    // Finds the personal folder below XDG_CONFIG_HOME (else, also when that is empty or
    // relative, HOME/.config) and creates its levels, sets up the crypto manager and starts
    // the loader thread. Every failure is fatal, also a level that exists but is no folder.
    // A personalFolderId of 0 means no numbered level.
    void Init(const char* makerFolder, const char* productFolder, bool preferLooseFiles,
              FileIOClassCallback* classCallback, uint32_t personalFolderId);

    // The PEM file (below the game folder unless absolute) of the public key that checks
    // data-file signatures; an installation setting, read by Init. Without the file the
    // installation ships unsigned data: global signature checking is off (a warning in the
    // FileIO category), so only reads that always check (modes 1 and 2) check, and fail. A
    // key that does not decode is an error: the crypto manager stays not ready and every
    // check fails.
    void SetPublicKeyFile(std::string_view path) { publicKeyFile_ = path; }
    static constexpr const char* kDefaultPublicKeyFile = "keys/fileio-public.pem";

    bool IsInitialised() const { return initialised_; }
    bool IsSignatureCheckingOn() const { return signatureChecking_; }
    bool PrefersLooseFiles() const { return preferLooseFiles_; }
    uint32_t GetLanguageId() const { return languageId_.load(std::memory_order_relaxed); }
    // The game client stores its language setting here before the text database is read.
    void SetLanguageId(uint32_t id) { languageId_.store(id, std::memory_order_relaxed); }
    const std::string& GetGameRoot() const { return gameRoot_; }
    // Ends in "/".
    const std::string& GetPersonalRoot() const { return personalRoot_; }
    FileIOClassCallback* GetClassCallback() const { return classCallback_; }
    // Null before Init.
    CryptoManager* GetCryptoManager() const { return cryptoManager_.get(); }
    Loader* GetLoader() const { return loader_.get(); }

    // --- names (zynlib/pathname.cpp) ---

    // Root + canonical name with slashes: game names lower-cased, personal ones keep case.
    std::string GetFullPath(std::string_view name, bool personal) const;
    // The full path without its root. A path outside the root is logged and returned whole.
    std::string RevertCanonicalPathName(std::string_view fullPath, bool personal) const;

    // --- lookup ---

    // Looks up one exact name in the catalogs or on disk and fills `info`. True when
    // anything of that name exists (also a directory); info.found tells whether it is a file.
    // A game file found missing with rememberMissing is not asked of the disk again.
    [[nodiscard]] static bool ProbeFile(FileInfo& info, std::string_view name, bool personal, bool inCatalogs, bool rememberMissing);
    // Tries the name with each allowed extension (space-separated, in order) and with the
    // language suffix "-l%03d" before the plain name, in the catalogs and on disk. Language 0
    // of a game file means the file layer's language. Never logs.
    static FileInfo FindFile(std::string_view name, std::string_view allowedExtensions, uint32_t language,
                             bool personal, bool alsoInCatalogs, bool rememberMissing);
    // FindFile (language 0, catalogs too, misses remembered) made into a read description
    // with the signature mode applied (RequestInfo::SetSignatureMode).
    static RequestInfo MakeLookupRequest(std::string_view name, std::string_view allowedExtensions, bool personal,
                                         uint32_t signatureMode);
    // Whether "beta.dat" exists among the game files; asked once per file layer.
    static bool IsBetaBuild();

    // --- requests (zynlib/fileloader.cpp) ---

    // Releases what the handle held, then creates and submits a read of the description;
    // the handle holds the new request. Clears Gzip in `info` when the offset is not 0.
    // Before Init: logged, the handle stays empty.
    static void LoadFile(RequestPtr& handle, RequestInfo& info);
    // Copies the data and submits a save; the handle holds the request, or stays empty
    // (logged) before Init, without data or with a size of 0. The file is written to a
    // temporary file and renamed into place, so a failed save leaves the old file intact.
    static void SaveFile(RequestPtr& handle, const RequestInfo& info);
    // Result code without blocking: ResultPending while the request runs (out untouched).
    // An empty or cancelled handle is released, logged and gives ResultInvalidRequest.
    // When out is given, the data buffer is handed over to it once (see ResultData).
    static uint32_t PollResult(RequestPtr& handle, ResultData* out = nullptr);
    // As PollResult, but blocks until the request has completed.
    [[nodiscard]] static uint32_t WaitForResult(RequestPtr& handle, ResultData* out = nullptr);

    // --- file operations (paths relative to the root that `personal` chooses) ---

    // Transient refusals (EPERM, EACCES, EBUSY) are retried every 50 ms within the budget.
    [[nodiscard]] bool RenameFile(std::string_view oldName, std::string_view newName, bool personal, uint32_t retryBudgetMs) const;
    // A missing file counts as removed.
    [[nodiscard]] bool RemoveFile(std::string_view name, bool personal, uint32_t retryBudgetMs) const;
    // Creates the last level only (mode 0700); an existing directory is success.
    [[nodiscard]] bool MakeDir(std::string_view name, bool personal) const;
    // fopen with "ab", "a", "wb" or "w"; EACCES is retried within the budget. Null on failure.
    FILE* FOpenForWriting(std::string_view name, bool append, bool binary, bool personal, uint32_t retryBudgetMs) const;
    // Removes the directory, with its subdirectories and (with removeFiles) its files.
    // A missing directory is success.
    [[nodiscard]] bool RemoveDir(std::string_view name, bool personal, bool removeFiles, uint32_t retryBudgetMs) const;

    ~FileIO();

private:
    struct CreateToken {
        explicit CreateToken() = default;
    };

public:
    // For std::make_unique only: Create() is the way in.
    explicit FileIO(CreateToken);

private:
    void CreateCryptoManager();
    bool IsKnownMissing(uint64_t hash);
    void RememberMissing(uint64_t hash);

    static std::atomic<FileIO*> s_instance;

    bool initialised_ = false;
    bool signatureChecking_ = false;
    bool preferLooseFiles_ = false;
    std::atomic<uint32_t> languageId_{0};
    std::string gameRoot_;
    std::string personalRoot_;
    std::string makerFolder_;
    std::string productFolder_;
    std::string publicKeyFile_ = kDefaultPublicKeyFile;
    FileIOClassCallback* classCallback_ = nullptr;
    std::unique_ptr<CryptoManager> cryptoManager_;
    Mutex missingLock_;
    ZynTL::poolset<uint64_t> missingFiles_;  // SimpleHashString of full paths of game files
    std::unique_ptr<Loader> loader_;
    // 0 not asked yet, 1 no, 2 yes. A race only repeats the same lookup.
    std::atomic<uint8_t> betaBuild_{0};
};

// In a beta build a fatal error with the code; otherwise the message is logged as an error.
void ReportErrorOrFail(const char* message, uint32_t exitCode);

// An empty pattern matches only the empty text; a pattern ending in "*" matches every text
// that begins with the rest; any other pattern only the equal text.
bool MatchNamePattern(std::string_view text, std::string_view pattern);

namespace FileSystem {

// The catalog part of a listing: the entries of the personal or game tree below
// `directory` whose name (before its last dot) and extension match the two halves of
// `pattern` (split at its first dot) by MatchNamePattern. Names are relative to the
// directory, lower case, with backslashes. Entries of extensions' catalogs and of the base
// game's are taken only when asked for.
void ListCatalogEntries(const CatalogList& catalogs, std::vector<std::string>& result, std::string_view directory,
                        std::string_view pattern, bool personal, bool recursive, bool directoriesOnly, bool clearFirst,
                        bool includeExtensionEntries, bool includeBaseEntries);

// Appends the names below `directory`: first the catalogs' (lower case, backslashes),
// then those of subdirectories on disk (recursive; "/" between levels), then the
// directory's own entries on disk matching the shell pattern (case ignored). A missing
// directory adds nothing, without a message.
void ListDirectory(std::vector<std::string>& result, std::string_view directory, std::string_view pattern,
                   bool recursive, bool directoriesOnly, bool personal, bool includeCatalogs, bool clearFirst,
                   bool includeExtensionEntries);

}  // namespace FileSystem

}  // namespace ZynLib
