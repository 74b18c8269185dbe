// zynlib/containers/hashstring.h
#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace ZynLib {

// The key of the empty text (and of a null text).
inline constexpr uint64_t kEmptyNameHash = 0x811C9DC5u;

// The 64-bit name hash that keys the databases: FNV-1 over the bytes up to the zero,
// carried on in 64 bits, each byte sign-extended before the XOR. For ASCII texts the low
// 32 bits are the standard 32-bit FNV-1 hash; bytes from 0x80 up flip all high bits.
// Saved games and index files hold these keys, so the rule must never change.
// A null text hashes as the empty text.
constexpr uint64_t FNV1Hash32(const char* text) {
    uint64_t hash = kEmptyNameHash;
    if (!text)
        return hash;
    for (; *text; ++text) {
        hash *= 16777619u;
        hash ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(*text)));
    }
    return hash;
}

// The same hash over every byte of a view, for names that are not zero-terminated.
constexpr uint64_t FNV1Hash32(std::string_view text) {
    uint64_t hash = kEmptyNameHash;
    for (const char c : text) {
        hash *= 16777619u;
        hash ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
    }
    return hash;
}

// The key of an id text without the text. Keys compare by hash only, so two texts with
// the same hash are the same key.
class SimpleHashString {
public:
    constexpr SimpleHashString() = default;
    constexpr explicit SimpleHashString(const char* text) : hash_(FNV1Hash32(text)) {}
    constexpr explicit SimpleHashString(std::string_view text) : hash_(FNV1Hash32(text)) {}
    explicit SimpleHashString(const std::string& text) : hash_(FNV1Hash32(std::string_view(text))) {}
    // A key read back from a file or another key holder.
    static constexpr SimpleHashString FromHash(uint64_t hash) {
        SimpleHashString key;
        key.hash_ = hash;
        return key;
    }

    constexpr uint64_t GetHash() const { return hash_; }
    constexpr bool IsEmpty() const { return hash_ == kEmptyNameHash; }

    friend constexpr bool operator==(SimpleHashString, SimpleHashString) = default;
    friend constexpr auto operator<=>(SimpleHashString, SimpleHashString) = default;

private:
    uint64_t hash_ = kEmptyNameHash;
};

// The key together with its text, for databases that must give the id back (messages,
// writers). Comparisons look at the hashes only, never at the texts.
class HashString {
public:
    HashString() = default;
    explicit HashString(const char* text);   // null reads as the empty text
    explicit HashString(std::string_view text);
    explicit HashString(const std::string& text) : HashString(std::string_view(text)) {}

    // Replaces text and key.
    void Set(std::string_view text);

    uint64_t GetHash() const { return hash_; }
    SimpleHashString GetKey() const { return SimpleHashString::FromHash(hash_); }
    const std::string& GetText() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool IsEmpty() const { return hash_ == kEmptyNameHash; }

    friend bool operator==(const HashString& a, const HashString& b) { return a.hash_ == b.hash_; }
    friend std::strong_ordering operator<=>(const HashString& a, const HashString& b) { return a.hash_ <=> b.hash_; }
    friend bool operator==(const HashString& a, SimpleHashString b) { return a.hash_ == b.GetHash(); }

private:
    uint64_t hash_ = kEmptyNameHash;
    std::string text_;
};

}  // namespace ZynLib
