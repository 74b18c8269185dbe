// zynlib/io/fileloader.cpp
#include "zynlib/io/fileloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "zynlib/core/assert.h"
#include "zynlib/io/cataloglist.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/smem.h"

namespace ZynLib {

namespace {

constexpr uint64_t kPageSize = 4096;
// The bits a caller may set; the rest are the loader's state.
constexpr uint32_t kCallerFlags = 0xFFFF;

uint64_t RoundUpToPages(uint64_t size) {
    return (size + kPageSize - 1) & ~(kPageSize - 1);
}

// Drops one reference; the last one tells the loader, through the release word, that the
// owner is gone. Bits are or-ed in, so a cancel racing with the last release keeps both.
void DropReference(FileIO::Request* request) {
    if (request->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The loader never saw a request its owner served: nobody else would free it.
    if (request->Has(FileIO::ServedByOwner)) {
        FileIO::Request::Destroy(request);
        return;
    }
    request->releaseWord.fetch_or(request->cancelRequested.load(std::memory_order_acquire)
                                      ? FileIO::Released | FileIO::Cancelled
                                      : FileIO::Released,
                                  std::memory_order_acq_rel);
}

// Hands the delivered data to the caller's pair once; later calls get no data.
void FillResult(FileIO::Request* request, FileIO::ResultData* out) {
    if (!out)
        return;
    out->data = request->resultData.exchange(nullptr, std::memory_order_acq_rel);
    out->size = out->data ? request->resultSize.load(std::memory_order_acquire) : 0;
}

// Closes the descriptor of a read when the read ends, whichever way.
struct FileDescriptor {
    int fd = -1;
    FileDescriptor() = default;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0)
            close(fd);
    }
};

// A read that needs nothing of the loader thread: no callback (which runs there), no save,
// no signature (whose request the loader thread runs beside it).
bool IsServableByOwner(const FileIO::Request* request) {
    const uint32_t flags = request->Flags();
    const bool verified = (flags & FileIO::Verify) && !(flags & FileIO::Personal);
    return !(flags & FileIO::Write) && !verified && !request->loadCallback;
}

// The common checks of PollResult and WaitForResult; null when the handle is not usable.
FileIO::Request* UsableRequest(FileIO::RequestPtr& handle, FileIO::ResultData* out, const char* message) {
    FileIO::Request* request = handle.Get();
    if (request && !request->cancelRequested.load(std::memory_order_acquire))
        return request;
    handle.Release();
    Debug::Error("%s", message);
    if (out)
        *out = FileIO::ResultData();
    return nullptr;
}

}  // namespace

// --- requests and handles ---

FileIO::Request::Request() = default;

FileIO::Request::~Request() {
    SMem::Free(resultData.exchange(nullptr));
    SMem::Free(dataBuffer);
    SMem::Free(ioBuffer);
    SMem::Free(signatureData);
    if (file)
        std::fclose(file);
}

FileIO::Request* FileIO::Request::Create() {
    void* memory = SMem::Allocate(sizeof(Request), 16);
    return memory ? new (memory) Request() : nullptr;
}

void FileIO::Request::Destroy(Request* request) {
    if (!request)
        return;
    request->~Request();
    SMem::Free(request);
}

void FreeRequestData(FileIO::ResultData& data) {
    SMem::Free(data.data);
    data = FileIO::ResultData();
}

FileIO::RequestPtr& FileIO::RequestPtr::operator=(RequestPtr&& other) noexcept {
    if (this != &other) {
        Release();
        request_ = std::exchange(other.request_, nullptr);
    }
    return *this;
}

void FileIO::RequestPtr::Release() {
    if (Request* request = std::exchange(request_, nullptr))
        DropReference(request);
}

void FileIO::RequestPtr::Cancel() {
    Request* request = request_;
    if (!request)
        return;
    if (request->cancelRequested.exchange(1, std::memory_order_acq_rel) != 0) {
        Release();
        return;
    }
    request_ = nullptr;
    if (request->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (request->Has(ServedByOwner))
            Request::Destroy(request);
        else
            request->releaseWord.fetch_or(Released | Cancelled, std::memory_order_acq_rel);
    } else {
        request->releaseWord.fetch_or(Cancelled, std::memory_order_acq_rel);
    }
}

void FileIO::RequestPtr::Assign(const RequestPtr& other) {
    if (request_ == other.request_)
        return;
    if (other.request_)
        other.request_->refCount.fetch_add(1, std::memory_order_acq_rel);
    Release();
    request_ = other.request_;
}

void* FileIO::RequestPtr::GetData() const {
    return request_ ? request_->resultData.load(std::memory_order_acquire) : nullptr;
}

uint64_t FileIO::RequestPtr::GetSize() const {
    return request_ && request_->resultData.load(std::memory_order_acquire)
               ? request_->resultSize.load(std::memory_order_acquire)
               : 0;
}

// --- the owner's side ---

void FileIO::LoadFile(RequestPtr& handle, RequestInfo& info) {
    handle.Release();
    FileIO* fileIO = Get();
    if (!fileIO || !fileIO->initialised_ || !fileIO->loader_) {
        Debug::Error("LoadFile: FileIO not initialized yet! file='%s'", info.name.c_str());
        return;
    }
    if (info.offset != 0)
        info.flags &= ~uint32_t(Gzip);
    Request* request = Request::Create();
    if (!request)
        return;
    request->name = info.name;
    request->loadCallback = info.loadCallback;
    request->fileOffset = info.offset;
    request->dataSize = info.size;
    // A read never becomes a save: that would replace the file with an empty one.
    request->flags.store(info.flags & kCallerFlags & ~uint32_t(Write), std::memory_order_relaxed);
    handle.request_ = request;
    fileIO->loader_->Submit(request);
}

void FileIO::SaveFile(RequestPtr& handle, const RequestInfo& info) {
    handle.Release();
    FileIO* fileIO = Get();
    if (!fileIO || !fileIO->initialised_ || !fileIO->loader_) {
        Debug::Error("SaveFile: FileIO not initialized yet! file='%s'", info.name.c_str());
        return;
    }
    if (!info.source) {
        Debug::Error("SaveFile: source is null pointer! file='%s'", info.name.c_str());
        return;
    }
    if (int64_t(info.size) <= 0) {
        Debug::Error("SaveFile: Invalid size value %zu! file='%s'", size_t(info.size), info.name.c_str());
        return;
    }
    Request* request = Request::Create();
    if (!request)
        return;
    request->name = info.name;
    request->saveCallback = info.saveCallback;
    request->flags.store((info.flags & kCallerFlags) | Write, std::memory_order_relaxed);
    handle.request_ = request;

    const uint64_t bufferSize = RoundUpToPages(info.size);
    request->ioBuffer = SMem::Allocate(bufferSize, kPageSize);
    if (!request->ioBuffer) {
        Debug::Error("FileIO::SaveFile() could not allocate virtual memory! size=%zu, error=%lu", size_t(bufferSize),
                     static_cast<unsigned long>(errno));
        fileIO->loader_->CompleteRequest(request, ResultOutOfMemory);
    } else {
        std::memcpy(request->ioBuffer, info.source, info.size);
        // The page's tail is written before the file is cut to size; zeroes keep stray
        // memory out of the file even for that moment.
        std::memset(static_cast<uint8_t*>(request->ioBuffer) + info.size, 0, bufferSize - info.size);
        request->ioBufferSize = bufferSize;
        request->dataSize = info.size;
    }
    fileIO->loader_->Submit(request);
}

uint32_t FileIO::PollResult(RequestPtr& handle, ResultData* out) {
    Request* request = UsableRequest(handle, out, "FileIO::PollResult()): Invalid request!");
    if (!request)
        return ResultInvalidRequest;
    if (!request->Has(Completed)) {
        if (FileIO* fileIO = Get(); fileIO && fileIO->loader_)
            fileIO->loader_->WakeFor(request);
        return ResultPending;
    }
    FillResult(request, out);
    return request->result.load(std::memory_order_acquire);
}

uint32_t FileIO::WaitForResult(RequestPtr& handle, ResultData* out) {
    Request* request = UsableRequest(handle, out, "FileIO::WaitForResult(): Invalid request!");
    if (!request)
        return ResultInvalidRequest;
    if (!request->Has(Completed)) {
        FileIO* fileIO = Get();
        Loader* loader = fileIO ? fileIO->loader_.get() : nullptr;
        if (!loader || !loader->ServeWaitedRead(request)) {
            if (loader)
                loader->WakeFor(request);
            request->done.Wait();
        }
    }
    FillResult(request, out);
    return request->result.load(std::memory_order_acquire);
}

// --- the loader ---

FileIO::Loader::Loader(FileIO& fileIO, uint8_t role) : fileIO_(fileIO), role_(role) {}

FileIO::Loader::~Loader() {
    Stop();
}

void FileIO::Loader::Start() {
    worker_.Start(this);
}

void FileIO::Loader::Stop() {
    worker_.Stop();
}

void FileIO::Loader::Submit(Request* request) {
    const uint32_t flags = request->Flags();
    const bool personal = (flags & Personal) != 0;
    if (!(flags & NoCatalog))
        if (const CatalogList* catalogs = CatalogList::Get()) {
            const std::string relative =
                (flags & Resolved) ? fileIO_.RevertCanonicalPathName(request->name, personal) : request->name;
            request->catalogEntry = catalogs->Find(relative, personal);
        }
    if (!(flags & Resolved)) {
        std::string path = fileIO_.GetFullPath(request->name, personal);
        // A name that resolves to nothing would otherwise open the root folder itself.
        if (path.size() == (personal ? fileIO_.GetPersonalRoot() : fileIO_.GetGameRoot()).size())
            path.clear();
        request->name = std::move(path);
        request->SetFlags(Resolved);
    }
    if (request->name.empty() && !request->Has(Completed))
        CompleteRequest(request, ResultNotFound);

    bool wake = !(flags & NoWake);
    if (wake && IsServableByOwner(request) && !request->Has(Completed)) {
        request->SetFlags(WakeOwed);
        wake = false;
    }
    {
        MutexLock lock(queueLock_);
        if ((flags & Write) && !request->Has(Completed))
            pendingSaves_.fetch_add(1, std::memory_order_relaxed);
        incoming_.push_back(request);
    }
    if (wake)
        wake_.Post();
}

void FileIO::Loader::WakeFor(Request* request) {
    if (request->flags.fetch_and(~uint32_t(WakeOwed), std::memory_order_acq_rel) & WakeOwed)
        wake_.Post();
}

bool FileIO::Loader::ServeWaitedRead(Request* request) {
    bool othersQueued;
    {
        MutexLock lock(queueLock_);
        if (pendingSaves_.load(std::memory_order_relaxed) != 0)
            return false;
        if (request->Has(Completed) || !IsServableByOwner(request))
            return false;
        // Usually the newest entry: its owner waits right after submitting it.
        const auto it = std::find(incoming_.rbegin(), incoming_.rend(), request);
        if (it == incoming_.rend())
            return false;
        incoming_.erase(std::next(it).base());
        othersQueued = !incoming_.empty();
    }
    // This submission stood in for the wake-up that requests queued without one wait for.
    if (othersQueued)
        wake_.Post();
    request->ClearFlags(WakeOwed);
    request->SetFlags(Accepted | ServedByOwner);
    request->MergeReleaseWord();
    if (request->Has(Cancelled))
        CompleteRequest(request, ResultCancelled);
    else
        Read(request);
    ZYN_ASSERT(request->Has(Completed), "Loader::ServeWaitedRead(): a read without signature ends complete");
    return true;
}

int32_t FileIO::Loader::Run() {
    SetThreadName(role_ ? "Async File Loader" : "Async File Saver");
    // Requests queued during a pass (a signature's read, reads queued without a wake-up)
    // are taken at once, without waiting for a wake-up that may never come.
    bool moreQueued = false;
    for (;;) {
        // At the stop, what was submitted before is still performed, so that no save is lost.
        if (worker_.IsStopping()) {
            MutexLock lock(queueLock_);
            if (incoming_.empty())
                break;
        } else if (!moreQueued) {
            wake_.Wait();
        }
        TakeIncoming();
        IOPass();
        ReleasePass();
        {
            MutexLock lock(queueLock_);
            moreQueued = !incoming_.empty();
        }
        if (moreQueued)
            continue;
        // Requests that waited for their signature get whatever has arrived by now.
        std::deque<Request*> waiting;
        waiting.swap(ioQueue_);
        for (Request* request : waiting)
            HandleIOSuccess(request);
        ReleasePass();
    }
    return 0;
}

void FileIO::Loader::TakeIncoming() {
    MutexLock lock(queueLock_);
    for (Request* request : incoming_) {
        owned_.push_back(request);
        request->file = nullptr;
        if (request->Has(Completed))
            continue;
        request->SetFlags(Accepted);
        // Saves go ahead of every read, the latest save first.
        if (request->Has(Write))
            ioQueue_.push_front(request);
        else
            ioQueue_.push_back(request);
    }
    incoming_.clear();
}

void FileIO::Loader::IOPass() {
    std::deque<Request*> remaining;
    for (Request* request : ioQueue_) {
        if (!request->Has(IODone)) {
            request->MergeReleaseWord();
            const uint32_t flags = request->Flags();
            bool perform = !(flags & Cancelled);
            if (flags & Released)
                perform = perform && ((flags & Write) || request->mainRequest || request->loadCallback);
            if (!perform)
                CompleteRequest(request, ResultCancelled);
            else if (flags & Write)
                WriteRequest(request);
            else
                Read(request);
        }
        if (!request->Has(Completed))
            remaining.push_back(request);
    }
    ioQueue_.swap(remaining);
}

void FileIO::Loader::ReleasePass() {
    std::erase_if(owned_, [this](Request* request) {
        request->MergeReleaseWord();
        if (!request->Has(Released))
            return false;
        if (!request->Has(Completed)) {
            if (!request->Has(Cancelled))
                return false;
            RemoveFromIOQueue(request);
            CompleteRequest(request, ResultCancelled);
        }
        Request::Destroy(request);
        return true;
    });
}

void FileIO::Loader::RemoveFromIOQueue(Request* request) {
    const auto it = std::find(ioQueue_.begin(), ioQueue_.end(), request);
    if (it != ioQueue_.end())
        ioQueue_.erase(it);
}

void FileIO::Loader::Read(Request* request) {
    const uint32_t flags = request->Flags();
    if (!(flags & Personal) && (flags & Verify))
        StartSignatureRequest(request);

    const CatalogEntry* entry = request->catalogEntry;
    bool fromCatalog = entry != nullptr;
    // A plain descriptor read at its offset: no stream buffer, no seek, and nothing to
    // allocate for a small read served on its owner's thread.
    FileDescriptor file;
    if (!entry || fileIO_.PrefersLooseFiles()) {
        file.fd = open(request->name.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.fd >= 0) {
            fromCatalog = false;
        } else {
            const int error = errno;
            if (!entry || error != ENOENT) {
                HandleIOError(request, error);
                return;
            }
        }
    }
    if (fromCatalog) {
        const PendingCatalog* catalog = entry->catalog;
        const std::string dataPath =
            catalog ? fileIO_.GetFullPath(catalog->dataPath, catalog->inPersonalFolder) : std::string();
        file.fd = dataPath.empty() ? -1 : open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.fd < 0) {
            HandleIOError(request, dataPath.empty() ? ENOENT : errno);
            return;
        }
        const uint64_t entrySize = entry->size > 0 ? uint64_t(entry->size) : 0;
        if (request->fileOffset >= entrySize) {
            request->dataSize = 0;
            CompleteRequest(request, ResultSuccess);
            return;
        }
        const uint64_t rest = entrySize - request->fileOffset;
        if (request->dataSize == 0 || request->dataSize > rest)
            request->dataSize = rest;
        request->fileOffset += entry->offset;
    }

    struct stat status;
    if (fstat(file.fd, &status) != 0) {
        HandleIOError(request, errno);
        return;
    }
    // Measured before the buffer is sized: a data file cut since its index was read must
    // not make a read allocate for bytes that are not there.
    const uint64_t fileLength = status.st_size > 0 ? uint64_t(status.st_size) : 0;
    if (fromCatalog && (request->fileOffset > fileLength || request->dataSize > fileLength - request->fileOffset)) {
        ReportShortRead(request, request->fileOffset < fileLength ? fileLength - request->fileOffset : 0);
        return;
    }
    if (request->dataSize == 0)
        request->dataSize = fileLength;
    if (request->fileOffset >= fileLength) {
        request->dataSize = 0;
        CompleteRequest(request, ResultSuccess);
        return;
    }
    request->dataSize = std::min(request->dataSize, fileLength - request->fileOffset);

    // Read from the data's first byte, not from its page, so that the data starts at the
    // buffer's front and a large read is handed over without a copy (most catalog entries
    // start inside a page).
    request->alignedOffset = request->fileOffset;
    if (!request->ioBuffer) {
        // One byte more than the data, so that a large read can be handed over as it is
        // with its terminating zero instead of being copied.
        const uint64_t bufferSize = RoundUpToPages(request->dataSize + 1);
        request->ioBuffer = SMem::Allocate(bufferSize, kPageSize);
        if (!request->ioBuffer) {
            const int error = errno;
            Debug::Error("Loader::BeginIO() could not allocate virtual memory! size=%zu, error=%d '%s'",
                         size_t(bufferSize), error, std::strerror(error));
            CompleteRequest(request, ResultOutOfMemory);
            return;
        }
        request->ioBufferSize = bufferSize;
    }

    // Only the bytes asked for: a catalog entry's neighbours are not read along.
    request->transferCount = std::min(request->dataSize, request->ioBufferSize);
    uint8_t* buffer = static_cast<uint8_t*>(request->ioBuffer);
    uint64_t got = 0;
    while (got < request->transferCount) {
        const ssize_t n = pread(file.fd, buffer + got, request->transferCount - got, off_t(request->fileOffset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            HandleIOError(request, errno);
            return;
        }
        if (n == 0)
            break;
        got += uint64_t(n);
    }
    // Fewer bytes than the file or catalog entry holds (a file that shrank since it was
    // measured, a cut catalog data file) are not the file: the requester learns it.
    if (got < request->dataSize) {
        ReportShortRead(request, got);
        return;
    }

    request->SetFlags(IODone);
    if ((flags & Personal) || !(flags & Verify) || request->signatureData)
        HandleIOSuccess(request);
}

void FileIO::Loader::WriteRequest(Request* request) {
    if (!request->file) {
        // Written beside the old file and renamed over it once complete, so a failed save
        // never loses what was there.
        request->tempPath = request->name + ".XXXXXX";
        const int fd = mkstemp(request->tempPath.data());
        if (fd < 0) {
            const int error = errno;
            request->tempPath.clear();
            HandleIOError(request, error);
            return;
        }
        struct stat old;
        if (stat(request->name.c_str(), &old) == 0)
            fchmod(fd, old.st_mode & 07777);
        request->file = fdopen(fd, "w+");
        if (!request->file) {
            const int error = errno;
            close(fd);
            HandleIOError(request, error);
            return;
        }
        std::setvbuf(request->file, nullptr, _IONBF, 0);
    }
    const uint8_t* buffer = static_cast<const uint8_t*>(request->ioBuffer);
    request->transferCount = request->ioBufferSize;
    uint64_t written = 0;
    while (written < request->ioBufferSize) {
        const size_t n = std::fwrite(buffer + written, 1, request->ioBufferSize - written, request->file);
        if (n == 0)
            break;
        written += n;
    }
    if (std::ferror(request->file) || written < request->ioBufferSize) {
        HandleIOError(request, std::ferror(request->file) ? errno : EIO);
        return;
    }
    request->SetFlags(IODone);
    HandleIOSuccess(request);
}

void FileIO::Loader::ReportShortRead(Request* request, uint64_t delivered) {
    Debug::Error("File I/O: File '%s' ended early: %llu of %llu bytes read", request->name.c_str(),
                 static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(request->dataSize));
    request->dataSize = 0;
    CompleteRequest(request, ResultIOError);
}

void FileIO::Loader::DiscardSave(Request* request) {
    if (request->tempPath.empty())
        return;
    if (request->file) {
        std::fclose(request->file);
        request->file = nullptr;
    }
    unlink(request->tempPath.c_str());
    request->tempPath.clear();
}

void FileIO::Loader::HandleIOError(Request* request, int error) {
    DiscardSave(request);
    uint32_t code;
    if (error == ENOENT) {
        if (!request->mainRequest) {
            Debug::Error("File I/O: Could not find file '%s'", request->name.c_str());
        } else {
            static std::atomic<bool> reported{false};
            if (!reported.exchange(true))
                Debug::Error(
                    "File I/O: Could not find signature file '%s' (there will be no more errors for missing "
                    "signatures; enable debug filter 'fileio' to get all signature verification failures)",
                    request->name.c_str());
        }
        code = ResultNotFound;
    } else if (error == EACCES) {
        Debug::Error("File I/O: Access to file '%s' denied", request->name.c_str());
        code = ResultAccessDenied;
    } else {
        Debug::Error("File I/O: File '%s', unhandled I/O error %lu [%s]", request->name.c_str(),
                     static_cast<unsigned long>(error), std::strerror(error));
        code = ResultIOError;
    }
    CompleteRequest(request, code);
}

void FileIO::Loader::CompleteRequest(Request* request, uint32_t code) {
    if (Request* main = request->mainRequest) {
        if (code == ResultSuccess) {
            main->signatureData = std::exchange(request->dataBuffer, nullptr);
            main->signatureSize = request->dataSize;
        }
        request->mainRequest = nullptr;
        DropReference(main);
    }

    const uint32_t flags = request->Flags();
    if (LoadCallback* callback = request->loadCallback) {
        callback->OnFileLoaded(code, std::exchange(request->dataBuffer, nullptr), request->dataSize);
        if (flags & ReleaseCallback) {
            callback->Release();
            request->loadCallback = nullptr;
        }
    } else if (SaveCallback* callback = request->saveCallback) {
        callback->OnFileSaved(code, request->dataSize);
        if (flags & ReleaseCallback) {
            callback->Release();
            request->saveCallback = nullptr;
        }
    }

    if ((flags & Write) && (flags & Accepted))
        pendingSaves_.fetch_sub(1, std::memory_order_relaxed);

    request->MergeReleaseWord();
    if (!request->Has(Released)) {
        request->resultSize.store(request->dataSize, std::memory_order_release);
        request->resultData.store(std::exchange(request->dataBuffer, nullptr), std::memory_order_release);
        request->result.store(code, std::memory_order_release);
        // Completed before the signal, so a poll right after a wait sees what the wait saw.
        request->SetFlags(Completed);
        request->done.Post();
    } else {
        SMem::Free(std::exchange(request->dataBuffer, nullptr));
        request->dataSize = 0;
    }

    request->SetFlags(Completed);
    SMem::Free(std::exchange(request->ioBuffer, nullptr));
    request->ioBufferSize = 0;
    if (request->file) {
        std::fclose(request->file);
        request->file = nullptr;
    }
}

}  // namespace ZynLib
