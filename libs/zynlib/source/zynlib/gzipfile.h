// zynlib/gzipfile.h
#pragma once
#include <cstddef>
#include <cstdint>

namespace ZynLib {

// Outcome of DecompressGzipBufferToMemory.
struct InflateResult {
    uint32_t result = 0;   // FileIO result code: success, decompression failed or out of memory
    void* data = nullptr;  // engine allocator, one zero byte after `size` bytes
    uint64_t size = 0;
};

// Inflates the raw deflate stream of a gzip file in one call into a new buffer of the
// expected size (the trailer's size, or the compressed length for a prefix). Only what
// the stream produced is delivered. A stream that ends early is a failure unless
// `partial`; a trailer size that the compressed data cannot produce is a failure too.
// `name` only labels the log messages.
InflateResult DecompressGzipBufferToMemory(const uint8_t* data, size_t length, size_t headerLength,
                                           uint64_t expectedSize, bool partial, const char* name);

// Checks the gzip header of `data` and measures it. Unless `sizeKnown`, the uncompressed
// size is read from the trailer (the last four bytes). Each failure is logged. The header
// never reaches past `length`.
bool CheckGzipHeader(const uint8_t* data, size_t length, size_t& headerLength, uint64_t& uncompressedSize,
                     bool sizeKnown);

}  // namespace ZynLib
