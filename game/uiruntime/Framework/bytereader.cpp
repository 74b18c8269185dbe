#include "uiruntime/Framework/bytereader.h"

#include <cstring>

#include "uiruntime/Framework/filestream.h"
#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memorymanager.h"

namespace Praxa {

bool CByteReader::Bytes(void* buffer, uint64_t size) {
    const uint8_t* bytes = Take(size);
    if (!bytes) return size == 0 && !m_Failed;
    std::memcpy(buffer, bytes, size_t(size));
    return true;
}

const uint8_t* CByteReader::Take(uint64_t size) {
    if (m_Failed || size > m_Size - m_Offset) {
        m_Failed = true;
        return nullptr;
    }
    const uint8_t* bytes = m_Data + m_Offset;
    m_Offset += size;
    return size ? bytes : nullptr;
}

CByteReader CByteReader::Section(uint64_t size) {
    if (m_Failed || size > m_Size - m_Offset) {
        m_Failed = true;
        CByteReader failed;
        failed.m_Failed = true;
        return failed;
    }
    CByteReader section(m_Data + m_Offset, size, m_Swap);
    m_Offset += size;
    return section;
}

bool CByteReader::ZeroEndedText(const char*& text, uint32_t maxBytes) {
    text = "";
    uint32_t length = 0;
    if (!U32(length)) return false;
    const uint8_t* bytes = length == 0 || length > maxBytes ? nullptr : Take(length);
    if (!bytes || bytes[length - 1] != 0) {
        m_Failed = true;
        return false;
    }
    text = reinterpret_cast<const char*>(bytes);
    return true;
}

void CFileBytes::Release() {
    AK_FREE(m_Data, m_Capacity);
    m_Data = nullptr;
    m_Size = m_Capacity = 0;
}

bool CFileBytes::Load(const char* path) {
    Release();
    CFileStream stream(path, "rb");
    if (!stream.IsOpen()) return false;
    constexpr uint64_t kChunk = 64 * 1024;
    for (;;) {
        if (m_Capacity - m_Size < kChunk) {
            const uint64_t capacity = m_Capacity ? m_Capacity * 2 : kChunk;
            auto* data = static_cast<uint8_t*>(
                CMemoryManager::GetManager().Reallocate(m_Data, m_Capacity, capacity, "UINT8[]", __FILE__, __LINE__));
            if (!data) {
                Release();
                return false;
            }
            m_Data = data;
            m_Capacity = capacity;
        }
        const size_t read = stream.Read(m_Data + m_Size, size_t(kChunk));
        m_Size += read;
        if (read < kChunk) return true;
    }
}

bool CByteReader::ReadByteOrder(uint8_t targetEndian, bool strict, const char* missingMessage) {
    uint8_t order = 0;
    if (!U8(order)) {
        Log(LOGLEVEL_ERROR, "%s", missingMessage);
        return false;
    }
    if (uint8_t(order != 0) == targetEndian)
        return true;
    if (strict) {
        Log(LOGLEVEL_ERROR,
            "Wrong endian specified for this target platform!\n Please export your presentation at the correct "
            "endianness to obtain optimum performance.");
        return false;
    }
    Log(LOGLEVEL_WARNING, "Warning! Different endian used between file and system! Loading will be slower!\n");
    SetSwap(order != 0);
    return true;
}

}  // namespace Praxa
