// zynlib/io/gzipfile.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

namespace ZynLib {

// Outcome of DecompressGzipBufferToMemory.
struct InflateResult {
    uint32_t result = 0;   // FileIO result code: success, decompression failed or out of memory
    void* data = nullptr;  // engine allocator, one zero byte after `size` bytes
    uint64_t size = 0;
};

// Inflates every member of a gzip file into a new buffer, first member's deflate data at
// `headerLength`. `expectedSize` is the size to expect: the trailer's size (the buffer then
// grows when the file inflates to more, up to what deflate can produce from `length`
// bytes), or with `partial` the most that is delivered. Each member's CRC32 and size are
// compared with its trailer; a missing or wrong trailer, a stream that ends early, a bad
// header of a further member and bytes after the last member that are no member are
// failures. With `partial` the data is only a prefix of the file: it may end anywhere, and
// what was inflated up to there is delivered. `name` only labels the log messages.
[[nodiscard]] InflateResult DecompressGzipBufferToMemory(const uint8_t* data, size_t length, size_t headerLength,
                                                         uint64_t expectedSize, bool partial, const char* name);

// Checks the gzip header of `data` and measures it. Unless `sizeKnown`, the data must also
// hold compressed data and a trailer after the header, and the uncompressed size is read
// from the trailer (the last four bytes). Each failure is logged. The header never reaches
// past `length`.
[[nodiscard]] bool CheckGzipHeader(const uint8_t* data, size_t length, size_t& headerLength,
                                   uint64_t& uncompressedSize, bool sizeKnown);

// The inflation step of a read with the Gzip flag. False when the data is not gzip data
// at all (no gzip magic): it is then delivered as read. Otherwise `out` holds the outcome;
// a gzip file with a bad header is refused (ResultDecompressFailed) like a broken stream.
[[nodiscard]] bool InflateGzipData(const uint8_t* data, size_t length, bool partial, const char* name,
                                   InflateResult& out);

// Inflates a gzip file that arrives in pieces, so that a large file is never held whole:
// every member in turn, its header, CRC32 and size checked by zlib's gzip mode as
// DecompressGzipBufferToMemory checks them, and bytes after a member that are no member
// refused. Data that does not begin with the gzip magic passes as it is, as a read with the
// Gzip flag delivers it. One file per inflater.
class GzipStreamInflater {
public:
    // Receives each run of inflated (or passed) bytes.
    using Sink = void (*)(void* context, const char* data, size_t length);

    // `name` only labels the log messages.
    explicit GzipStreamInflater(const char* name);
    ~GzipStreamInflater();
    GzipStreamInflater(const GzipStreamInflater&) = delete;
    GzipStreamInflater& operator=(const GzipStreamInflater&) = delete;

    // Feeds the next piece of the file. False (logged) when the data is broken; from then
    // on every call answers false.
    [[nodiscard]] bool Feed(const uint8_t* data, size_t length, Sink sink, void* context);
    // After the last piece: false (logged) when the file ended inside a member.
    [[nodiscard]] bool Finish(Sink sink, void* context);

private:
    [[nodiscard]] bool Fail(const char* reason);
    [[nodiscard]] bool Inflate(const uint8_t* data, size_t length, Sink sink, void* context);

    const char* name_;
    z_stream stream_{};
    std::vector<char> out_;
    uint8_t head_[2] = {};
    size_t headSize_ = 0;     // bytes of head_ held until the magic is known
    bool decided_ = false;    // gzip or not is known
    bool gzip_ = false;
    bool started_ = false;    // inflateInit2 has run
    bool memberEnded_ = false;
    bool failed_ = false;
};

}  // namespace ZynLib
