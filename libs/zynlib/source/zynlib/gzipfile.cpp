// zynlib/gzipfile.cpp
// Gzip inflation, and the finishing step of every file request: the save's cut and
// rename, the read's signature check, inflation and zero-terminated copy.
#include "zynlib/gzipfile.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "zynlib/cryptomanager.h"
#include "zynlib/debuglog.h"
#include "zynlib/fatalerror.h"
#include "zynlib/fileloader.h"
#include "zynlib/smem.h"

namespace ZynLib {

namespace {

constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
// Deflate spends at least two bits on every 258 bytes it produces.
constexpr uint64_t kMaxInflateRatio = 1032;

// From this size on a read that starts on a page boundary is delivered in its I/O buffer:
// the copy would cost more than the partly used last page.
constexpr uint64_t kHandOverSize = 64 * 1024;

// Signature check failures, as the log names them.
constexpr int kSignatureMismatch = 13;
constexpr int kNoSignatureData = 14;
constexpr int kNoCryptoManager = 15;

bool SkipZeroTerminated(const uint8_t* data, size_t length, size_t& at) {
    const void* zero = at < length ? std::memchr(data + at, 0, length - at) : nullptr;
    if (!zero)
        return false;
    at = size_t(static_cast<const uint8_t*>(zero) - data) + 1;
    return true;
}

void* AllocateDataBuffer(uint64_t size) {
    auto* buffer = static_cast<uint8_t*>(SMem::Allocate(size + 1, 16));
    if (buffer)
        buffer[size] = 0;
    return buffer;
}

}  // namespace

bool CheckGzipHeader(const uint8_t* data, size_t length, size_t& headerLength, uint64_t& uncompressedSize,
                     bool sizeKnown) {
    if (!data) {
        Debug::Error("CheckGzipHeader() buffer = NULL, cannot verify header");
        return false;
    }
    if (length < 4) {
        Debug::Error("CheckGzipHeader() source buffer size to small, cannot be a gzip buffer!");
        return false;
    }
    if (data[0] != 0x1F || data[1] != 0x8B) {
        Debug::Error("CheckGzipHeader() not a gzip source buffer, magic bytes don't match!");
        return false;
    }
    const uint8_t flags = data[3];
    if (data[2] != Z_DEFLATED || flags >= 32) {
        Debug::Error("CheckGzipHeader() Unknown compression method!");
        return false;
    }
    if (!sizeKnown) {
        const uint8_t* trailer = data + length - 4;
        const uint64_t size =
            uint64_t(trailer[0]) | uint64_t(trailer[1]) << 8 | uint64_t(trailer[2]) << 16 | uint64_t(trailer[3]) << 24;
        if (size + 8192 < length) {
            Debug::Error(
                "CheckGzipHeader() compressed data is too large, cannot determine the proper uncompressed size!");
            return false;
        }
        uncompressedSize = size;
    }

    size_t at = 10;
    bool complete = at <= length;
    if (complete && (flags & kFlagExtra)) {
        complete = at + 2 <= length;
        if (complete) {
            at += 2 + (size_t(data[at]) | size_t(data[at + 1]) << 8);
            complete = at <= length;
        }
    }
    if (complete && (flags & kFlagName))
        complete = SkipZeroTerminated(data, length, at);
    if (complete && (flags & kFlagComment))
        complete = SkipZeroTerminated(data, length, at);
    if (complete && (flags & kFlagHeaderCrc)) {
        at += 2;
        complete = at <= length;
    }
    if (!complete) {
        Debug::Error("CheckGzipHeader() header reaches past the end of the data, cannot be a gzip buffer!");
        return false;
    }
    headerLength = at;
    return true;
}

InflateResult DecompressGzipBufferToMemory(const uint8_t* data, size_t length, size_t headerLength,
                                           uint64_t expectedSize, bool partial, const char* name) {
    InflateResult out;
    const size_t compressedLength = headerLength <= length ? length - headerLength : 0;
    const auto fail = [&](int code) {
        Debug::Error(
            "DecompressGzipBufferToMemory() Could not uncompress file because inflate() failed, return was "
            "(%d).",
            code);
        Debug::Error("File I/O: Failed to decompress file '%s'", name);
        SMem::Free(std::exchange(out.data, nullptr));
        out.result = FileIO::ResultDecompressFailed;
        out.size = 0;
        return out;
    };
    // A corrupt trailer must not make a small file ask for gigabytes.
    if (expectedSize > uint64_t(compressedLength) * kMaxInflateRatio + 1024)
        return fail(Z_DATA_ERROR);

    out.data = AllocateDataBuffer(expectedSize);
    if (!out.data) {
        out.result = FileIO::ResultOutOfMemory;
        return out;
    }
    if (expectedSize == 0) {
        Debug::Error("DecompressGzipBufferToMemory() Could not get valid compressionbuffer size.");
        return out;
    }

    z_stream stream{};
    const int init = inflateInit2(&stream, -MAX_WBITS);
    if (init != Z_OK) {
        Debug::Error(
            "DecompressGzipBufferToMemory() Could not uncompress file because inflateInit2() failed, return "
            "was (%d).",
            init);
        Debug::Error("File I/O: Failed to decompress file '%s'", name);
        SMem::Free(std::exchange(out.data, nullptr));
        out.result = FileIO::ResultDecompressFailed;
        return out;
    }
    // One call for anything below 4 GiB; zlib counts in 32 bits, so larger spans go in pieces.
    const uint8_t* input = data + headerLength;
    uint64_t inputLeft = compressedLength;
    auto* output = static_cast<uint8_t*>(out.data);
    uint64_t outputLeft = expectedSize;
    int code;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.next_in = const_cast<Bytef*>(input);
            stream.avail_in = uInt(std::min<uint64_t>(inputLeft, UINT_MAX));
            input += stream.avail_in;
            inputLeft -= stream.avail_in;
        }
        if (stream.avail_out == 0 && outputLeft > 0) {
            stream.next_out = output;
            stream.avail_out = uInt(std::min<uint64_t>(outputLeft, UINT_MAX));
            output += stream.avail_out;
            outputLeft -= stream.avail_out;
        }
        code = inflate(&stream, Z_NO_FLUSH);
        if (code != Z_OK || (stream.avail_in == 0 && inputLeft == 0) || (stream.avail_out == 0 && outputLeft == 0))
            break;
    }
    const uint64_t produced = stream.total_out;
    inflateEnd(&stream);
    if (code != Z_STREAM_END && !(partial && code == Z_OK))
        return fail(code);
    // Only what the stream produced is data; a trailer that promised more leaves no garbage behind.
    out.size = produced;
    static_cast<uint8_t*>(out.data)[produced] = 0;
    return out;
}

void FileIO::Loader::StartSignatureRequest(Request* main) {
    const uint32_t flags = main->Flags();
    const bool personal = (flags & Personal) != 0;
    std::string name = (flags & Resolved) ? fileIO_.RevertCanonicalPathName(main->name, personal) : main->name;
    name += ".sig";
    RequestInfo info = RequestInfo::FromName(name);
    info.flags |= flags & (Personal | NoCatalog);
    RequestPtr handle;
    LoadFile(handle, info);
    if (Request* signature = handle.Get()) {
        // Only this thread performs requests, so the link is in place before the loader sees it.
        main->refCount.fetch_add(1, std::memory_order_acq_rel);
        signature->mainRequest = main;
    }
    handle.Release();
}

void FileIO::Loader::FinishSave(Request* request) {
    FILE* file = request->file;
    if (std::fflush(file) != 0) {
        HandleIOError(request, errno);
        return;
    }
    if (ftruncate(fileno(file), off_t(request->dataSize)) != 0) {
        const int error = errno;
        FatalError(fmt::format("HandleIOSuccess({}) saving ftruncate failed {} '{}'", request->name, error,
                               std::strerror(error))
                       .c_str(),
                   1075);
    }
    // On disk before it replaces the old file, so a crash cannot leave an empty save behind.
    if (fsync(fileno(file)) != 0) {
        HandleIOError(request, errno);
        return;
    }
    request->file = nullptr;
    if (std::fclose(file) != 0 || std::rename(request->tempPath.c_str(), request->name.c_str()) != 0) {
        HandleIOError(request, errno);
        return;
    }
    request->tempPath.clear();
    CompleteRequest(request, ResultSuccess);
}

void FileIO::Loader::HandleIOSuccess(Request* request) {
    const uint32_t flags = request->Flags();
    if (flags & Write) {
        FinishSave(request);
        return;
    }

    const uint8_t* span =
        static_cast<const uint8_t*>(request->ioBuffer) + (request->fileOffset - request->alignedOffset);
    const uint64_t spanSize = request->dataSize;
    uint32_t result = ResultSuccess;

    if (!(flags & Personal) && (flags & Verify)) {
        int error = 0;
        const CryptoManager* crypto = fileIO_.GetCryptoManager();
        if (!crypto)
            error = kNoCryptoManager;
        else if (!request->signatureData)
            error = kNoSignatureData;
        else if (!crypto->VerifyData(span, spanSize, static_cast<const unsigned char*>(request->signatureData),
                                     request->signatureSize))
            error = kSignatureMismatch;
        if (error != 0) {
            const bool tolerated = (flags & TolerateModified) != 0;
            if (!tolerated && Debug::IsEnabled(Debug::Cat::FileIO))
                Debug::Print(Debug::Cat::FileIO, Debug::LevelWarning,
                             "File I/O: Failed to verify the file signature for file '%s' (error: %d)",
                             request->name.c_str(), error);
            if (FileIOClassCallback* callback = fileIO_.GetClassCallback())
                callback->OnGameModified(tolerated);
            result = ResultSignatureFailed;
        }
    }

    if (flags & Gzip) {
        const bool partial = (flags & PartialGzip) != 0;
        size_t headerLength = 0;
        uint64_t expectedSize = spanSize;
        if (CheckGzipHeader(span, spanSize, headerLength, expectedSize, partial)) {
            const InflateResult inflated = DecompressGzipBufferToMemory(
                span, spanSize, headerLength, partial ? spanSize : expectedSize, partial, request->name.c_str());
            request->dataBuffer = inflated.data;
            request->dataSize = inflated.size;
            CompleteRequest(request, inflated.result == ResultSuccess ? result : inflated.result);
            return;
        }
    }

    if (span == request->ioBuffer && spanSize >= kHandOverSize && spanSize < request->ioBufferSize) {
        request->dataBuffer = std::exchange(request->ioBuffer, nullptr);
        static_cast<uint8_t*>(request->dataBuffer)[spanSize] = 0;
        CompleteRequest(request, result);
        return;
    }
    request->dataBuffer = AllocateDataBuffer(spanSize);
    if (!request->dataBuffer) {
        request->dataSize = 0;
        CompleteRequest(request, ResultOutOfMemory);
        return;
    }
    std::memcpy(request->dataBuffer, span, spanSize);
    CompleteRequest(request, result);
}

}  // namespace ZynLib
