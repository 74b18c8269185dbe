// zynlib/io/gzipfile.cpp
// Gzip inflation, and the finishing step of every file request: the save's cut and
// rename, the read's signature check, inflation and zero-terminated copy.
#include "zynlib/io/gzipfile.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "zynlib/io/cryptomanager.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/core/smem.h"

namespace ZynLib {

namespace {

constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
// Deflate spends at least two bits on every 258 bytes it produces.
constexpr uint64_t kMaxInflateRatio = 1032;
// The shortest member: a 10-byte header, an empty final block (2 bytes) and the trailer.
constexpr size_t kTrailerLength = 8;
constexpr size_t kShortestDeflate = 2;
// The first size a buffer grows to when the trailer's size was too small.
constexpr uint64_t kMinimumGrowth = 64 * 1024;

// From this size on a read that starts on a page boundary is delivered in its I/O buffer:
// the copy would cost more than the partly used last page.
constexpr uint64_t kHandOverSize = 64 * 1024;

// Signature check failures, as the log names them.
constexpr int kSignatureMismatch = 13;
constexpr int kNoSignatureData = 14;
constexpr int kNoCryptoManager = 15;

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool HasGzipMagic(const uint8_t* data, size_t length) {
    return data && length >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

bool SkipZeroTerminated(const uint8_t* data, size_t length, size_t& at) {
    const void* zero = at < length ? std::memchr(data + at, 0, length - at) : nullptr;
    if (!zero)
        return false;
    at = size_t(static_cast<const uint8_t*>(zero) - data) + 1;
    return true;
}

// Measures one member header at the start of `data`; the failure's message, or null.
const char* MeasureHeader(const uint8_t* data, size_t length, size_t& headerLength) {
    if (!data)
        return "CheckGzipHeader() buffer = NULL, cannot verify header";
    if (length < 4)
        return "CheckGzipHeader() source buffer size to small, cannot be a gzip buffer!";
    if (!HasGzipMagic(data, length))
        return "CheckGzipHeader() not a gzip source buffer, magic bytes don't match!";
    const uint8_t flags = data[3];
    if (data[2] != Z_DEFLATED || flags >= 32)
        return "CheckGzipHeader() Unknown compression method!";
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
    if (!complete)
        return "CheckGzipHeader() header reaches past the end of the data, cannot be a gzip buffer!";
    headerLength = at;
    return nullptr;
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
    size_t measured = 0;
    if (const char* failure = MeasureHeader(data, length, measured)) {
        Debug::Error("%s", failure);
        return false;
    }
    if (!sizeKnown) {
        // Without room for the data and the trailer the "size" would be read from the header.
        if (measured + kShortestDeflate + kTrailerLength > length) {
            Debug::Error("CheckGzipHeader() no room for the compressed data and the trailer, cannot be a gzip buffer!");
            return false;
        }
        const uint64_t size = ReadLittleEndian32(data + length - 4);
        if (size + 8192 < length) {
            Debug::Error(
                "CheckGzipHeader() compressed data is too large, cannot determine the proper uncompressed size!");
            return false;
        }
        uncompressedSize = size;
    }
    headerLength = measured;
    return true;
}

InflateResult DecompressGzipBufferToMemory(const uint8_t* data, size_t length, size_t headerLength,
                                           uint64_t expectedSize, bool partial, const char* name) {
    InflateResult out;
    const auto refuse = [&](const std::string& reason) {
        Debug::Error("%s", reason.c_str());
        Debug::Error("File I/O: Failed to decompress file '%s'", name);
        SMem::Free(std::exchange(out.data, nullptr));
        out.result = FileIO::ResultDecompressFailed;
        out.size = 0;
        return out;
    };
    const auto fail = [&](int code) {
        return refuse(fmt::format(
            "DecompressGzipBufferToMemory() Could not uncompress file because inflate() failed, return was ({}).",
            code));
    };
    if (!data || headerLength > length)
        return fail(Z_STREAM_ERROR);

    // No file can inflate to more than this; a larger trailer size is not believed.
    const uint64_t limit = partial ? expectedSize : uint64_t(length) * kMaxInflateRatio + 1024;
    uint64_t capacity = std::min(expectedSize, limit);
    out.data = AllocateDataBuffer(capacity);
    if (!out.data) {
        out.result = FileIO::ResultOutOfMemory;
        return out;
    }

    z_stream stream{};
    const int init = inflateInit2(&stream, -MAX_WBITS);
    if (init != Z_OK) {
        return refuse(fmt::format(
            "DecompressGzipBufferToMemory() Could not uncompress file because inflateInit2() failed, return was ({}).",
            init));
    }
    struct EndStream {
        z_stream& stream;
        ~EndStream() { inflateEnd(&stream); }
    } endStream{stream};

    // Every member in turn: its deflate data, then its trailer, checked against what the
    // member inflated to; the next member starts right after the trailer.
    uint64_t produced = 0;
    size_t at = headerLength;
    for (uint32_t member = 1;; ++member) {
        const uint64_t memberStart = produced;
        int code = Z_OK;
        bool wantsRoom = false;
        bool full = false;
        for (;;) {
            if (wantsRoom) {
                if (partial || capacity == limit) {
                    full = true;
                    break;
                }
                // The size at the end of the file was not the whole (several members, or a
                // broken trailer): grow and go on.
                const uint64_t grown = std::min(limit, std::max(capacity * 2, kMinimumGrowth));
                void* moved = SMem::Reallocate(out.data, grown + 1, MemType::General, "GzipInflate", 1, 16);
                if (!moved) {
                    SMem::Free(std::exchange(out.data, nullptr));
                    out.result = FileIO::ResultOutOfMemory;
                    return out;
                }
                out.data = moved;
                capacity = grown;
            }
            // zlib counts in 32 bits: larger spans go in pieces.
            stream.next_in = const_cast<Bytef*>(data + at);
            stream.avail_in = uInt(std::min<uint64_t>(length - at, UINT_MAX));
            stream.next_out = static_cast<Bytef*>(out.data) + produced;
            stream.avail_out = uInt(std::min<uint64_t>(capacity - produced, UINT_MAX));
            const uInt inputGiven = stream.avail_in;
            const uInt outputGiven = stream.avail_out;
            code = inflate(&stream, Z_NO_FLUSH);
            at += inputGiven - stream.avail_in;
            produced += outputGiven - stream.avail_out;
            if (code != Z_OK && code != Z_BUF_ERROR)
                break;
            wantsRoom = stream.avail_out == 0;
            if (!wantsRoom && (code == Z_BUF_ERROR || at == length))
                break;
        }
        if (full) {
            if (partial)
                break;
            return fail(Z_DATA_ERROR);
        }
        if (code != Z_STREAM_END) {
            // A prefix ends anywhere; a whole file must not.
            if (partial && at == length && (code == Z_OK || code == Z_BUF_ERROR))
                break;
            return fail(code);
        }

        if (length - at < kTrailerLength) {
            if (partial)
                break;
            return refuse(fmt::format(
                "DecompressGzipBufferToMemory() Could not uncompress file because the trailer of member {} is "
                "missing.",
                member));
        }
        const uint64_t memberSize = produced - memberStart;
        uLong crc = crc32(0, nullptr, 0);
        for (uint64_t done = 0; done < memberSize;) {
            const uInt piece = uInt(std::min<uint64_t>(memberSize - done, UINT_MAX));
            crc = crc32(crc, static_cast<const Bytef*>(out.data) + memberStart + done, piece);
            done += piece;
        }
        const uint32_t trailerCrc = ReadLittleEndian32(data + at);
        const uint32_t trailerSize = ReadLittleEndian32(data + at + 4);
        if (trailerCrc != uint32_t(crc) || trailerSize != uint32_t(memberSize))
            return refuse(fmt::format(
                "DecompressGzipBufferToMemory() Could not uncompress file because member {} does not match its "
                "trailer (crc {:08x}, size {}; inflated crc {:08x}, size {}).",
                member, trailerCrc, trailerSize, uint32_t(crc), uint32_t(memberSize)));
        at += kTrailerLength;
        if (at == length)
            break;

        size_t nextHeader = 0;
        if (const char* failure = MeasureHeader(data + at, length - at, nextHeader)) {
            // A prefix may also end inside the next member's header.
            if (partial && HasGzipMagic(data + at, length - at))
                break;
            if (!HasGzipMagic(data + at, length - at))
                return refuse(fmt::format(
                    "DecompressGzipBufferToMemory() Could not uncompress file because {} bytes after member {} are "
                    "no gzip member.",
                    length - at, member));
            return refuse(failure);
        }
        at += nextHeader;
        inflateReset(&stream);
    }
    if (produced == 0)
        Debug::Error("DecompressGzipBufferToMemory() Could not get valid compressionbuffer size.");
    out.size = produced;
    static_cast<uint8_t*>(out.data)[produced] = 0;
    return out;
}

bool InflateGzipData(const uint8_t* data, size_t length, bool partial, const char* name, InflateResult& out) {
    size_t headerLength = 0;
    uint64_t unused = 0;
    if (!CheckGzipHeader(data, length, headerLength, unused, true)) {
        if (!HasGzipMagic(data, length))
            return false;
        Debug::Error("File I/O: Failed to decompress file '%s'", name);
        out = InflateResult();
        out.result = FileIO::ResultDecompressFailed;
        return true;
    }
    // The last four bytes are the size of a file of one member, the usual case: it then
    // inflates in one call into a buffer of its exact size. Anything else grows the buffer.
    const uint64_t expectedSize = partial ? length : length >= 4 ? ReadLittleEndian32(data + length - 4) : 0;
    out = DecompressGzipBufferToMemory(data, length, headerLength, expectedSize, partial, name);
    return true;
}

// --- inflating in pieces ------------------------------------------------------------------

namespace {
// Large enough that the sink is called rarely, small beside any file worth streaming.
constexpr size_t kStreamOutput = 256 * 1024;
}  // namespace

GzipStreamInflater::GzipStreamInflater(const char* name) : name_(name ? name : "") {}

GzipStreamInflater::~GzipStreamInflater() {
    if (started_)
        inflateEnd(&stream_);
}

bool GzipStreamInflater::Fail(const char* reason) {
    failed_ = true;
    Debug::Error("GzipStreamInflater::Feed(): Could not uncompress file because %s", reason);
    Debug::Error("File I/O: Failed to decompress file '%s'", name_);
    return false;
}

bool GzipStreamInflater::Feed(const uint8_t* data, size_t length, Sink sink, void* context) {
    if (failed_)
        return false;
    if (!decided_) {
        // The magic decides; its two bytes may come in two pieces.
        while (headSize_ < 2 && length > 0) {
            head_[headSize_++] = *data++;
            --length;
        }
        if (headSize_ < 2)
            return true;
        decided_ = true;
        gzip_ = HasGzipMagic(head_, 2);
        if (gzip_) {
            // 16 + window bits: zlib reads and checks the gzip header and trailer itself.
            if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK)
                return Fail("inflateInit2() failed");
            started_ = true;
            out_.resize(kStreamOutput);
        }
        if (!(gzip_ ? Inflate(head_, 2, sink, context) : (sink(context, reinterpret_cast<const char*>(head_), 2), true)))
            return false;
    }
    if (!gzip_) {
        if (length)
            sink(context, reinterpret_cast<const char*>(data), length);
        return true;
    }
    return Inflate(data, length, sink, context);
}

bool GzipStreamInflater::Inflate(const uint8_t* data, size_t length, Sink sink, void* context) {
    while (length > 0) {
        // zlib counts in 32 bits: larger pieces go in parts.
        const uInt given = uInt(std::min<size_t>(length, UINT_MAX));
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = given;
        for (;;) {
            if (memberEnded_ && stream_.avail_in > 0) {
                // Another member follows; anything else after a member is refused by the
                // header check of the reset stream.
                inflateReset(&stream_);
                memberEnded_ = false;
            }
            stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
            stream_.avail_out = uInt(out_.size());
            const int code = inflate(&stream_, Z_NO_FLUSH);
            const size_t produced = out_.size() - stream_.avail_out;
            if (produced)
                sink(context, out_.data(), produced);
            if (code == Z_STREAM_END) {
                memberEnded_ = true;
                if (stream_.avail_in == 0)
                    break;
                continue;
            }
            if (code != Z_OK && code != Z_BUF_ERROR) {
                const std::string reason = fmt::format("inflate() failed, return was ({}): {}.", code,
                                                       stream_.msg ? stream_.msg : "");
                return Fail(reason.c_str());
            }
            // Everything taken in and given out: the next piece goes on from here.
            if (code == Z_BUF_ERROR || (stream_.avail_in == 0 && stream_.avail_out != 0))
                break;
        }
        data += given;
        length -= given;
    }
    return true;
}

bool GzipStreamInflater::Finish(Sink sink, void* context) {
    if (failed_)
        return false;
    if (!decided_) {
        // Fewer than two bytes: no gzip file, delivered as read.
        if (headSize_)
            sink(context, reinterpret_cast<const char*>(head_), headSize_);
        return true;
    }
    if (gzip_ && !memberEnded_)
        return Fail("the file ends inside a member.");
    return true;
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
        // The old file is still in place: the save failed, the game goes on.
        const int error = errno;
        Debug::Error("HandleIOSuccess(%s) saving ftruncate failed %d '%s'", request->name.c_str(), error,
                     std::strerror(error));
        DiscardSave(request);
        CompleteRequest(request, ResultIOError);
        return;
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
        InflateResult inflated;
        if (InflateGzipData(span, spanSize, (flags & PartialGzip) != 0, request->name.c_str(), inflated)) {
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
