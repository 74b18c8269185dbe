// zynlib/core/byteorder.h
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

// Byte-order reversal for binary files written on a machine of the other byte order.
namespace ZynLib {

inline uint32_t SwapBytes32(uint32_t value) { return __builtin_bswap32(value); }
inline uint64_t SwapBytes64(uint64_t value) { return __builtin_bswap64(value); }
// Bit for bit: the swapped pattern may be a NaN, which passes through unchanged.
inline float SwapBytesFloat(float value) { return std::bit_cast<float>(SwapBytes32(std::bit_cast<uint32_t>(value))); }

// Reverses in place the fields of the records in the first `count` bytes of `buffer`.
// `layout` is a zero-terminated list of field sizes as byte values ("\4\2\1\1"): 1 passes
// over a byte, 2 and 4 reverse a field of that size, other values are ignored; at the zero
// the layout starts over for the next record. Bytes at the end too few for the next field
// stay as they are, as does the whole buffer when the layout has no field of 1, 2 or 4;
// both are reported.
void SwapRecordBytes(void* buffer, const char* layout, size_t count);

}  // namespace ZynLib
