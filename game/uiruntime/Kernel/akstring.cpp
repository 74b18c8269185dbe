#include "uiruntime/Kernel/akstring.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "uiruntime/Kernel/akassert.h"
#include "uiruntime/Kernel/memorymanager.h"

namespace Praxa {

namespace {
constexpr int32_t kMaxChars = 65533;
constexpr const char* kTag = "CString";
}  // namespace

CString::CString(const char* text, int32_t length) {
    if (text) Set(text, length);
}

CString::CString(const CString& other) {
    if (other.m_Length != 0) Set(other.m_Text, other.m_Length);
}

CString::CString(CString&& other) noexcept
    : m_Text(std::exchange(other.m_Text, nullptr)),
      m_Length(std::exchange(other.m_Length, 0)),
      m_Capacity(std::exchange(other.m_Capacity, 0)) {}

CString& CString::operator=(const CString& other) {
    if (this == &other) return *this;
    if (m_Length == other.m_Length) {
        if (m_Length != 0 && std::memcmp(m_Text, other.m_Text, m_Length) != 0) Set(other.m_Text, other.m_Length);
    } else {
        Set(other.GetCString(), other.m_Length);
    }
    return *this;
}

bool CString::Set(const char* text, int32_t length) {
    if (!text) text = "";
    const size_t measured = length < 0 ? std::strlen(text) : size_t(length);
    if (measured > size_t(kMaxChars)) {
        Log(LOGLEVEL_ERROR, "Too large string provided. String cannot be set.");
        return false;
    }
    if (measured == 0 && !m_Text) return true;
    if (m_Capacity < measured) {
        // The text may live in our own buffer: allocate before freeing.
        auto* buffer = static_cast<char*>(AK_ALLOC(measured + 1, kTag));
        if (!buffer) return false;
        std::memcpy(buffer, text, measured);
        AK_FREE(m_Text, m_Text ? size_t(m_Capacity) + 1 : 0);
        m_Text = buffer;
        m_Capacity = uint16_t(measured);
    } else {
        std::memmove(m_Text, text, measured);
    }
    m_Text[measured] = '\0';
    m_Length = uint16_t(measured);
    return true;
}

bool CString::SetCapacity(int32_t capacity) {
    if (capacity > kMaxChars) {
        Log(LOGLEVEL_ERROR, "Requested string capacity is too large. String capacity will not be changed.");
        return false;
    }
    if (capacity <= m_Capacity) return true;
    auto* buffer = static_cast<char*>(AK_ALLOC(size_t(capacity) + 1, kTag));
    if (!buffer) return false;
    if (m_Text) std::memcpy(buffer, m_Text, m_Length);
    buffer[m_Length] = '\0';
    AK_FREE(m_Text, m_Text ? size_t(m_Capacity) + 1 : 0);
    m_Text = buffer;
    m_Capacity = uint16_t(capacity);
    return true;
}

void CString::Release() {
    if (m_Text) AK_FREE(m_Text, size_t(m_Capacity) + 1);
    m_Text = nullptr;
    m_Length = m_Capacity = 0;
}

void CString::Clear() {
    m_Length = 0;
    if (m_Text) m_Text[0] = '\0';
}

int32_t CString::Find(char character) const {
    for (int32_t i = 0; i < m_Length; ++i)
        if (m_Text[i] == character) return i;
    return -1;
}

int32_t CString::FindLast(char character) const {
    for (int32_t i = int32_t(m_Length) - 1; i >= 0; --i)
        if (m_Text[i] == character) return i;
    return -1;
}

bool CString::Substring(int32_t offset, int32_t length) {
    offset = offset < 0 ? 0 : (offset > m_Length ? m_Length : offset);
    if (length < 0) length = m_Length - offset;
    if (int64_t(offset) + length > m_Length) {
        Log(LOGLEVEL_ERROR,
            "Requested substring at given offset and specified length is out of the string memory bounds. Prevening "
            "out of memory access. Call will be skipped.");
        return false;
    }
    if (!m_Text) return true;
    std::memmove(m_Text, m_Text + offset, size_t(length));
    m_Text[length] = '\0';
    m_Length = uint16_t(length);
    return true;
}

bool CString::Concat(const char* text, int32_t length) {
    if (!text) return false;
    const int64_t added = length < 0 ? int64_t(std::strlen(text)) : length;
    if (added <= 0) return true;
    if (added >= MAX_LENGTH - int64_t(m_Length)) {
        Log(LOGLEVEL_ERROR,
            "Cannot concatenate the strings since the concatenated string size would exceed the max size. Call will be "
            "skipped.");
        return false;
    }
    // Growing frees the old buffer, which may be the text itself (a string appended to itself).
    const bool ownText = m_Text && text >= m_Text && text <= m_Text + m_Capacity;
    if (ownText) {
        CString copy(text, int32_t(added));
        return Concat(copy.GetCString(), int32_t(added));
    }
    if (!SetCapacity(int32_t(m_Length + added))) return false;
    std::memcpy(m_Text + m_Length, text, size_t(added));
    m_Length = uint16_t(m_Length + added);
    m_Text[m_Length] = '\0';
    return true;
}

bool CString::Concat(const CString& other) { return Concat(other.GetCString(), other.m_Length); }

void CString::ToLower() {
    for (int32_t i = 0; i < m_Length; ++i) m_Text[i] = char(std::tolower(static_cast<unsigned char>(m_Text[i])));
}

bool CString::operator==(const CString& other) const {
    return m_Length == other.m_Length && (m_Length == 0 || std::memcmp(m_Text, other.m_Text, m_Length) == 0);
}

uint32_t HashName(const char* text) {
    if (!text || !*text) return 0;
    uint32_t hash = 0;
    for (uint32_t i = 0; i < AK_NAMEHASH_MAXCHARS; ++i) {
        hash = hash * 65599u + uint32_t(int32_t(static_cast<signed char>(text[i])));
        if (text[i] == '\0') break;
    }
    return hash;
}

uint32_t ak_maxbits(uint32_t bitCount, bool full) {
    if (!AK_CHECK(bitCount < 32, "")) return 0;
    if (!full && bitCount == 0) return 0;
    return full ? (1u << bitCount) - 1 : (1u << (bitCount - 1)) - 1;
}

}  // namespace Praxa
