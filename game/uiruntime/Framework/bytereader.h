// uiruntime/Framework/bytereader.h
#pragma once
#include <cstdint>
#include <cstring>

#include "uiruntime/Framework/filestream.h"

namespace Praxa {

// Reads the fields of a file image, swapping multi-byte values for a file of the other byte
// order. Never reads past its end: a short read fails and every later read fails too.
class CByteReader {
public:
    CByteReader() = default;
    CByteReader(const uint8_t* data, uint64_t size, bool swap) : m_Data(data), m_Size(size), m_Swap(swap) {}

    bool U8(uint8_t& value) { return Field(value); }
    bool U16(uint16_t& value) { return Field(value); }
    bool I16(int16_t& value) { return Field(value); }
    bool U32(uint32_t& value) { return Field(value); }
    bool I32(int32_t& value) { return Field(value); }
    bool F32(float& value) { return Field(value); }
    // Raw bytes, never swapped.
    bool Bytes(void* buffer, uint64_t size);
    // The next size bytes without copying; null when fewer remain.
    const uint8_t* Take(uint64_t size);
    bool Skip(uint64_t size) { return Take(size) != nullptr || size == 0; }
    // A reader of the next size bytes; a failed one when fewer remain.
    CByteReader Section(uint64_t size);
    // A text stored as a u32 length that counts its terminating zero, then its bytes. Fails
    // (as a short read does) for a length of 0 or above maxBytes, or a last byte that is no zero.
    bool ZeroEndedText(const char*& text, uint32_t maxBytes);

    uint64_t Remaining() const { return m_Failed ? 0 : m_Size - m_Offset; }
    // Whether count records of at least recordBytes each can still follow (64-bit, no overflow).
    bool Fits(uint64_t count, uint64_t recordBytes) const {
        return !m_Failed && (recordBytes == 0 || count <= (m_Size - m_Offset) / recordBytes);
    }
    bool Failed() const { return m_Failed; }
    // True when every byte was read and nothing failed.
    bool Done() const { return !m_Failed && m_Offset == m_Size; }
    void SetSwap(bool swap) { m_Swap = swap; }
    // Reads the byte-order mark that opens a presentation or scene-graph file and swaps for
    // a file of the other order, with a warning; a strict reader refuses such a file. False
    // (logged, `missingMessage` when the mark is cut off) when the file cannot be read.
    bool ReadByteOrder(uint8_t targetEndian, bool strict, const char* missingMessage);

private:
    // Inline with a fixed size: the readers call this for every field of a file.
    template <class T>
    bool Field(T& value) {
        if (m_Failed || sizeof(T) > m_Size - m_Offset) {
            m_Failed = true;
            value = T{};
            return false;
        }
        std::memcpy(&value, m_Data + m_Offset, sizeof(T));
        m_Offset += sizeof(T);
        if (sizeof(T) > 1 && m_Swap) SwapBytes(&value, sizeof(T));
        return true;
    }

    const uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Offset = 0;
    bool m_Swap = false;
    bool m_Failed = false;
};

// A whole file read through the runtime's file callbacks into manager memory.
class CFileBytes {
public:
    CFileBytes() = default;
    CFileBytes(const CFileBytes&) = delete;
    CFileBytes& operator=(const CFileBytes&) = delete;
    ~CFileBytes() { Release(); }

    // False when the file does not open or memory is out.
    [[nodiscard]] bool Load(const char* path);
    void Release();
    const uint8_t* GetData() const { return m_Data; }
    uint64_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
};

}  // namespace Praxa
