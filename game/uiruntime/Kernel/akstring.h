// uiruntime/Kernel/akstring.h
#pragma once
#include <cstdint>

namespace Praxa {

// The runtime's text: at most 65533 characters, its buffer from the kernel memory manager.
class CString {
public:
    static constexpr int32_t MAX_LENGTH = 65534;  // lengths must stay below this

    CString() = default;
    explicit CString(const char* text, int32_t length = -1);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString& operator=(const CString& other);
    ~CString() { Release(); }

    // length -1 measures to the zero. Too long a text is refused (logged); false then.
    bool Set(const char* text, int32_t length = -1);
    // Grows the buffer to hold capacity characters; never shrinks. False when refused.
    bool SetCapacity(int32_t capacity);
    void Release();
    // Length 0, buffer kept.
    void Clear();

    uint16_t GetLength() const { return m_Length; }
    uint16_t GetCapacity() const { return m_Capacity; }
    const char* GetCString() const { return m_Text ? m_Text : ""; }

    int32_t Find(char character) const;
    int32_t FindLast(char character) const;
    // In place; an offset past the end is clamped, a range past the end is refused (logged).
    bool Substring(int32_t offset, int32_t length = -1);
    // Appends; refused (logged) when the result would reach 65534 characters.
    bool Concat(const char* text, int32_t length = -1);
    bool Concat(const CString& other);
    void ToLower();

    bool operator==(const CString& other) const;

private:
    char* m_Text = nullptr;
    uint16_t m_Length = 0;
    uint16_t m_Capacity = 0;
};

constexpr uint32_t AK_ATTRIBUTEKEYBITS = 27;
constexpr uint32_t AK_NAMEHASH_MAXCHARS = 100;

// The name hash: h = h * 65599 + signed character, the terminator's step included, at most 100 characters.
uint32_t HashName(const char* text);
// 2^bits - 1 when full, else 2^(bits - 1) - 1; bits of 32 or more are reported and give 0.
uint32_t ak_maxbits(uint32_t bitCount, bool full);

}  // namespace Praxa
