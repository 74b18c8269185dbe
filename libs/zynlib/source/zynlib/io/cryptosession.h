// zynlib/io/cryptosession.h
#pragma once
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zynlib/core/mutex.h"

// The process-wide key that keeps secrets (pass phrases, the online payload key, typed
// passwords) encrypted while they sit in memory. Ciphertexts live only as long as the process.
class CryptoSession {
public:
    // Creates the session when none exists and returns it. The game client calls it first
    // thing at start-up, before anything is protected.
    static CryptoSession* Create();
    // Frees the session; every protected string must have been released before.
    static void Destroy();
    // The session, or null before Create and after Destroy.
    static CryptoSession* Get();

    // Only Create makes a session: the token cannot be named outside the class.
    class Token {
        friend class CryptoSession;
        explicit Token() = default;
    };
    explicit CryptoSession(Token);
    ~CryptoSession();
    CryptoSession(const CryptoSession&) = delete;
    CryptoSession& operator=(const CryptoSession&) = delete;

    // AES-256-CBC with PKCS#7 padding. The output needs room for length + 31 bytes.
    // Returns the bytes written, 0 on failure (logged).
    size_t Encrypt(const unsigned char* input, size_t length, unsigned char* output, size_t capacity);
    // Returns the plain bytes written, 0 on failure (logged); capacity must cover length.
    size_t Decrypt(const unsigned char* input, size_t length, unsigned char* output, size_t capacity);

private:
    EVP_CIPHER_CTX* decryptContext_ = nullptr;
    EVP_CIPHER_CTX* encryptContext_ = nullptr;
    unsigned char* iv_ = nullptr;    // 16 random bytes
    unsigned char* key_ = nullptr;   // 64 random bytes; AES-256 takes the first 32
    // The two contexts are shared by every protected string, and strings live on more
    // than one thread (main thread, online worker): one operation per context at a time.
    ZynLib::Mutex encryptLock_;
    ZynLib::Mutex decryptLock_;
};

// A text kept encrypted with the session; decrypted into a scratch buffer only for one use.
// Both buffers come from OpenSSL's allocator and are wiped before they are freed.
class CryptoString {
public:
    // Room for `capacity` bytes of text. A capacity that cannot be served is logged and
    // leaves a string that refuses every addition.
    CryptoString(size_t capacity, bool textInput = false);
    ~CryptoString();
    CryptoString(const CryptoString&) = delete;
    CryptoString& operator=(const CryptoString&) = delete;

    // Appends `length` bytes (0: up to the terminating zero). On any failure the string
    // keeps its previous content. The scratch buffer is wiped on every way out.
    void AddString(const char* text, size_t length = 0);
    // The plain text, zero-terminated, in the string's scratch buffer; "" when empty or on
    // failure. The caller calls WipePlain() as soon as it has used the text.
    const char* Decrypt();
    // Overwrites the scratch buffer that Decrypt filled.
    void WipePlain();
    // Decrypts into the caller's buffer (at least Capacity() bytes), leaving the string's
    // scratch buffer alone, so readers on several threads do not share it. Returns the
    // plain length, 0 when empty or on failure; the caller wipes the buffer.
    size_t DecryptTo(unsigned char* output, size_t capacity) const;
    // Wipes both buffers and the lengths; the string stays usable.
    void Clear();
    // Clear, then frees both buffers; the string refuses additions afterwards.
    void Release();

    size_t PlainLength() const { return plainLength_; }
    // The encrypted form, for checks that no plain text is kept.
    const unsigned char* CipherText() const { return cipher_; }
    size_t CipherLength() const { return cipherLength_; }
    size_t Capacity() const { return capacity_; }
    bool IsTextInput() const { return textInput_; }

private:
    unsigned char* cipher_ = nullptr;   // capacity bytes
    unsigned char* plain_ = nullptr;    // capacity + 1 bytes of scratch space
    size_t plainLength_ = 0;
    size_t cipherLength_ = 0;
    size_t capacity_ = 0;               // requested + 31, so the encrypted form always fits
    bool textInput_ = false;
};

// Wipes `length` bytes, frees the block with OpenSSL's allocator and clears the pointer.
template <typename T>
inline void SecureFree(T*& pointer, size_t length) {
    OPENSSL_clear_free(pointer, pointer ? length : 0);
    pointer = nullptr;
}

// OpenSSL's PEM pass-phrase callback; `userData` is the CryptoString that holds the phrase.
// Returns the phrase's length, or -1 when it does not fit the buffer.
int PemPassphraseCallback(char* buffer, int size, int readWrite, void* userData);

// Writes the UTF-8 form of `codePoint` and returns its length when the output has room
// for more than 4 bytes; otherwise writes an empty text (when size allows) and returns 0.
size_t EncodeCodePointIfRoom(uint32_t codePoint, char* output, size_t size);

// The text of the newest OpenSSL error of this thread (the queue is cleared), for messages.
// Never empty; valid until the next call on the same thread.
const char* OpenSSLErrorText();
