// zynlib/xml/xmlmanageroutput.cpp
// libxml2's input and output callbacks: reading through the file layer, signed and crash-safe writing.
#include "zynlib/xml/xmlmanager.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/pathname.h"
#include "zynlib/core/smem.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanagerinternal.h"

using ZynLib::FileIO;

using namespace ZynLib::XMLManagerDetail;

namespace {

// Only one signed output at a time: they share the crypto manager's signing digest.
struct SignedOutputSlot {
    ZynLib::Mutex lock;
    ZynLib::ConditionVariable freed;
    bool taken = false;

    void Take() {
        ZynLib::MutexLock guard(lock);
        while (taken)
            freed.Wait(lock);
        taken = true;
    }
    void Give() {
        ZynLib::MutexLock guard(lock);
        taken = false;
        freed.Broadcast();
    }
};

SignedOutputSlot& SigningSlot() {
    static SignedOutputSlot slot;
    return slot;
}

// A compressed output gathers this much before a job deflates it: large enough that the
// hand-over costs nothing beside the deflating, small beside any save.
constexpr size_t kCompressBatch = size_t(1) << 20;

// The deflating of a compressed output on the job pool: the writer fills the next batch
// while a job deflates the last one into the file, one job at a time, in order.
struct CompressionJob {
    ZynLib::Mutex lock;
    ZynLib::ConditionVariable done;
    gzFile stream = nullptr;
    std::string batch;   // owned by the job while it runs
    bool running = false;
    bool failed = false;

    static void Run(void* data, void*) {
        CompressionJob* self;
        std::memcpy(&self, data, sizeof(self));
        const bool written = self->batch.empty() || gzfwrite(self->batch.data(), 1, self->batch.size(), self->stream) != 0;
        ZynLib::MutexLock guard(self->lock);
        self->failed = self->failed || !written;
        self->running = false;
        self->done.Broadcast();
    }
    // Waits for the job before; false when any batch failed.
    bool Wait() {
        ZynLib::MutexLock guard(lock);
        while (running)
            done.Wait(lock);
        return !failed;
    }
    // Deflates `bytes` (taken) on a job, or here without a job pool.
    bool Hand(std::string& bytes) {
        if (!Wait())
            return false;
        batch.swap(bytes);
        bytes.clear();
        ZynLib::JobThreadManager* pool = ZynLib::JobThreadManager::Get();
        if (pool) {
            {
                ZynLib::MutexLock guard(lock);
                running = true;
            }
            CompressionJob* self = this;
            // No kind bits: a paused or cancelled job would leave the writer waiting forever.
            if (pool->QueueJobWith(&Run, self, 0) != ZynLib::InvalidJobId)
                return true;
            ZynLib::MutexLock guard(lock);
            running = false;
        }
        return batch.empty() || gzfwrite(batch.data(), 1, batch.size(), stream) != 0;
    }
};
}  // namespace

// --- the output of masked names -----------------------------------------------------------

struct XMLManager::OutputContext {
    std::string path;
    std::string tempPath;   // written first and renamed into place, so a failed save keeps the old file
    bool personal = false;
    bool gz = false;
    bool sign = false;
    FILE* file = nullptr;
    gzFile gzStream = nullptr;
    std::unique_ptr<CompressionJob> compression;   // with gzStream
    std::string batch;                             // bytes for the next compression job
    bool signatureSeen = false;
    std::string pending;    // bytes not yet signed: the placeholder may straddle two chunks
    std::string heldBack;   // from the placeholder on, kept until close
    CryptoManager* signer = nullptr;
    bool failed = false;       // some step failed: close reports it
    bool writeFailed = false;  // the file's bytes are incomplete: it must not replace the old one
    bool abandoned = false;    // the document's writer failed: it must not replace the old one either

    ~OutputContext() {
        // A job still deflating into the stream refers to this context.
        if (compression)
            compression->Wait();
        if (gzStream)
            gzclose(gzStream);
        if (sign)
            SigningSlot().Give();
    }

    bool Open() {
        FileIO* fileIO = FileIO::Get();
        if (!fileIO || !fileIO->IsInitialised()) {
            Debug::Error("XMLManager::OutputOpenCallback(): Failed to create file for writing: %s", path.c_str());
            return false;
        }
        tempPath = path + ".tmp";
        if (gz) {
            const std::string full = fileIO->GetFullPath(tempPath, personal);
            gzStream = gzopen(full.c_str(), "wb");
            if (!gzStream) {
                Debug::Error("GZOpenForWriting(%s): Error %d '%s'", path.c_str(), errno, std::strerror(errno));
                return false;
            }
            compression = std::make_unique<CompressionJob>();
            compression->stream = gzStream;
            batch.reserve(kCompressBatch);
            return true;
        }
        file = fileIO->FOpenForWriting(tempPath, false, true, personal, 0);
        return file != nullptr;
    }

    bool WriteBytes(const char* bytes, size_t length) {
        if (length == 0)
            return true;
        bool ok = true;
        if (gzStream) {
            batch.append(bytes, length);
            if (batch.size() >= kCompressBatch)
                ok = compression->Hand(batch);
        } else if (file)
            ok = std::fwrite(bytes, length, 1, file) == 1;
        if (!ok)
            writeFailed = failed = true;
        return ok;
    }

    // Closes the file and puts it in place of the old one when every byte was written.
    void Finish() {
        if (gzStream && !(compression->Hand(batch) && compression->Wait()))
            writeFailed = true;
        if (gzStream && gzclose(gzStream) != Z_OK)
            writeFailed = true;
        if (file && std::fclose(file) != 0)
            writeFailed = true;
        gzStream = nullptr;
        file = nullptr;
        FileIO* fileIO = FileIO::Get();
        if (!fileIO || tempPath.empty())
            return;
        if (writeFailed) {
            Debug::Error("XMLManager::OutputCloseCallback(): Failed to write the file: %s", path.c_str());
            (void)fileIO->RemoveFile(tempPath, personal, 0);  // the failure is reported already
            failed = true;
        } else if (abandoned) {
            Debug::Error("XMLManager::OutputCloseCallback(): The document was not completed; the file is kept as it "
                         "was: %s",
                         path.c_str());
            (void)fileIO->RemoveFile(tempPath, personal, 0);  // the failure is reported already
            failed = true;
        } else if (!fileIO->RenameFile(tempPath, path, personal, 0)) {
            Debug::Error("XMLManager::OutputCloseCallback(): Failed to replace the file: %s", path.c_str());
            (void)fileIO->RemoveFile(tempPath, personal, 0);  // the failure is reported already
            failed = true;
        }
    }
};

namespace ZynLib {

bool XMLOutputWriteCallback(XMLManager::OutputContext* context, const char* bytes, size_t length) {
    if (!context->signer)
        return context->WriteBytes(bytes, length);
    if (context->signatureSeen) {
        context->heldBack.append(bytes, length);
        return true;
    }
    std::string& pending = context->pending;
    pending.append(bytes, length);
    size_t ready = pending.size();
    const size_t at = pending.find(kPlaceholder);
    if (at != std::string::npos) {
        context->signatureSeen = true;
        context->heldBack.assign(pending, at);
        pending.resize(at);
        ready = at;
    } else {
        // The bytes that may begin a placeholder wait for the next chunk.
        ready -= std::min(pending.size(), kPlaceholder.size() - 1);
    }
    if (!context->signer->SignDataChunkUpdate(pending.data(), ready)) {
        Debug::Error("ZynLib::XMLOutputWriteCallback(): Signature update failed for file '%s'", context->path.c_str());
        context->signer = nullptr;
        context->failed = true;
        // The rest goes out unsigned and complete; refusing the bytes would cut the document short.
        pending += context->heldBack;
        context->heldBack.clear();
        context->signatureSeen = false;
        ready = pending.size();
    }
    const bool written = context->WriteBytes(pending.data(), ready);
    pending.erase(0, ready);
    return written;
}

void XMLOutputCloseCallback(XMLManager::OutputContext* context) {
    if (!context->sign)
        return;
    CryptoManager* signer = context->signer;
    context->signer = nullptr;
    std::string& held = context->heldBack;
    if (!signer) {
        context->WriteBytes(context->pending.data(), context->pending.size());
    } else if (!context->signatureSeen) {
        context->failed = true;
        Debug::Error("ZynLib::XMLOutputCloseCallback(): Signature requested for file '%s' but there was no signature node",
                     context->path.c_str());
        context->WriteBytes(context->pending.data(), context->pending.size());
    } else {
        const size_t at = held.find(kPlaceholder);
        held.erase(at, kPlaceholder.size());
        const bool updated = signer->SignDataChunkUpdate(held.data(), held.size());
        const char* signature = updated ? signer->SignDataChunkFinish() : nullptr;
        if (!updated) {
            context->failed = true;
            Debug::Error("ZynLib::XMLOutputCloseCallback(): Signature update failed for file '%s'",
                         context->path.c_str());
        } else if (!signature) {
            context->failed = true;
            Debug::Error("ZynLib::XMLOutputCloseCallback(): Signature construction failed for file '%s'",
                         context->path.c_str());
        } else {
            held.insert(at, std::string("<signature>") + signature + "</signature>");
        }
    }
    context->pending.clear();
    context->WriteBytes(held.data(), held.size());
    held.clear();
}

}  // namespace ZynLib

// --- libxml2 callbacks --------------------------------------------------------------------

namespace {

struct InputContext {
    FileIO::ResultData content;
    uint64_t position = 0;

    ~InputContext() { ZynLib::FreeRequestData(content); }
};

}  // namespace

int XMLManager::MatchCallback(const char* name) {
    if (!name)
        return 0;
    const std::string_view text(name);
    return (text.size() > kFileScheme.size() - 1 && text.substr(0, kFileScheme.size()) == kFileScheme) ||
           (text.size() > kPersonalScheme.size() - 1 && text.substr(0, kPersonalScheme.size()) == kPersonalScheme);
}

void* XMLManager::InputOpenCallback(const char* name) {
    FileOptions options;
    if (!UnmaskFilename(name, options)) {
        Debug::Error("XMLManager::InputOpenCallback(): Failed to unmask the filename: %s", name ? name : "");
        return nullptr;
    }
    if (!FileIO::Get() || !FileIO::Get()->IsInitialised()) {
        Debug::Error("XMLManager::InputOpenCallback(): Failed to open the file: %s", options.path.c_str());
        return nullptr;
    }
    // A mode outside 0-4 is no way to turn the check off: it checks as a name without one does.
    const uint32_t verify = static_cast<uint32_t>(options.verify >= 0 && options.verify <= 4 ? options.verify
                                                                                             : kDefaultVerify);
    FileIO::RequestInfo request = FileIO::MakeLookupRequest(options.path, options.ext, options.personal, verify);
    if (options.maxSize) {
        request.size = options.maxSize;
        if (request.flags & FileIO::Gzip)
            request.flags |= FileIO::PartialGzip;
    }
    auto context = std::make_unique<InputContext>();
    FileIO::RequestPtr handle;
    FileIO::LoadFile(handle, request);
    const uint32_t result = FileIO::WaitForResult(handle, &context->content);
    if (result > FileIO::ResultSignatureFailed) {
        Debug::Error("XMLManager::InputOpenCallback(): Failed to open the file: %s", options.path.c_str());
        return nullptr;
    }
    return context.release();
}

int XMLManager::InputReadCallback(void* context, char* buffer, int length) {
    if (length < 0) {
        Debug::Error("XMLManager::InputReadCallback(): Invalid call. Specified len '%d' is negative.", length);
        return -1;
    }
    auto* input = static_cast<InputContext*>(context);
    if (input && input->position >= input->content.size)
        return 0;
    if (!input || !buffer || !input->content.data) {
        if (buffer)
            std::memset(buffer, 0, static_cast<size_t>(length));
        errno = EINVAL;
        Debug::Error("ZynLib::XMLInputReadCallback(): Error reading the data. Errorcode: %d", EINVAL);
        return -1;
    }
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(length), input->content.size - input->position);
    std::memcpy(buffer, static_cast<const char*>(input->content.data) + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

int XMLManager::InputCloseCallback(void* context) {
    std::unique_ptr<InputContext> owned(static_cast<InputContext*>(context));
    return 1;
}

void* XMLManager::OutputOpenCallback(const char* name) {
    FileOptions options;
    if (!UnmaskFilename(name, options)) {
        Debug::Error("XMLManager::OutputOpenCallback(): Failed to unmask the filename: %s", name ? name : "");
        return nullptr;
    }
    auto context = std::make_unique<OutputContext>();
    context->path = options.path;
    context->personal = options.personal;
    context->gz = options.gz;
    if (options.sign) {
        SigningSlot().Take();
        context->sign = true;
        XMLManager* manager = Get();
        CryptoManager* signer = manager ? manager->GetCryptoManager() : nullptr;
        if (signer && signer->SignDataChunkInit()) {
            context->signer = signer;
        } else {
            // Written unsigned; the close reports the failure.
            Debug::Error("XMLManager::OutputOpenCallback(): Signature initialization failed for file '%s'",
                         context->path.c_str());
            context->failed = true;
        }
    }
    if (!context->Open())
        return nullptr;
    return context.release();
}

int XMLManager::OutputWriteCallback(void* context, const char* buffer, int length) {
    if (length <= 0)
        return length;
    auto* output = static_cast<OutputContext*>(context);
    return ZynLib::XMLOutputWriteCallback(output, buffer, static_cast<size_t>(length)) ? length : -1;
}

int XMLManager::OutputCloseCallback(void* context) {
    std::unique_ptr<OutputContext> output(static_cast<OutputContext*>(context));
    if (!output)
        return 0;
    ZynLib::XMLOutputCloseCallback(output.get());
    output->Finish();
    return output->failed ? -1 : 0;
}

void XMLManager::AbandonOutput(void* context) {
    if (context)
        static_cast<OutputContext*>(context)->abandoned = true;
}
