// zynlib/io/cryptosession.cpp
#include "zynlib/io/cryptosession.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/textencoding.h"

namespace {

constexpr size_t kIVSize = 16;
constexpr size_t kKeySize = 64;
// Two AES blocks less one: the most that padding can add to a plaintext.
constexpr size_t kCipherOverhead = 31;
constexpr size_t kMaxCipherSize = INT_MAX;   // OpenSSL counts bytes in int

std::unique_ptr<CryptoSession> g_session;

}  // namespace

const char* OpenSSLErrorText() {
    thread_local char text[256];
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return "no OpenSSL error recorded";
    ERR_error_string_n(code, text, sizeof(text));
    return text;
}

// --- CryptoSession ------------------------------------------------------------------------

CryptoSession* CryptoSession::Create() {
    if (!g_session)
        g_session = std::make_unique<CryptoSession>(Token{});
    return g_session.get();
}

void CryptoSession::Destroy() { g_session.reset(); }

CryptoSession* CryptoSession::Get() { return g_session.get(); }

CryptoSession::CryptoSession(Token) {
    iv_ = static_cast<unsigned char*>(OPENSSL_zalloc(kIVSize));
    key_ = static_cast<unsigned char*>(OPENSSL_zalloc(kKeySize));
    if (!iv_ || !key_) {
        Debug::Error("CryptoSession::CryptoSession - Unable to allocate memory for key data");
        return;
    }
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS,
                        nullptr);
    decryptContext_ = EVP_CIPHER_CTX_new();
    encryptContext_ = EVP_CIPHER_CTX_new();
    bool keyed = RAND_bytes(key_, kKeySize) == 1;
    if (!keyed)
        Debug::Error("CryptoSession::CryptoSession - Unable to generate session key");
    else if (RAND_bytes(iv_, kIVSize) != 1) {
        Debug::Error("CryptoSession::CryptoSession - Unable to generate IV");
        keyed = false;
    }
    if (!keyed) {
        // Without a random key every operation must fail rather than encrypt with a known one.
        EVP_CIPHER_CTX_free(decryptContext_);
        EVP_CIPHER_CTX_free(encryptContext_);
        decryptContext_ = encryptContext_ = nullptr;
    }
}

CryptoSession::~CryptoSession() {
    EVP_CIPHER_CTX_free(decryptContext_);
    EVP_CIPHER_CTX_free(encryptContext_);
    SecureFree(iv_, kIVSize);
    SecureFree(key_, kKeySize);
}

size_t CryptoSession::Encrypt(const unsigned char* input, size_t length, unsigned char* output, size_t capacity) {
    if (length > SIZE_MAX - kCipherOverhead) {
        Debug::Error("CryptoSession::Encrypt - Encrypted data too large (%zu)", length);
        return 0;
    }
    const size_t need = length + kCipherOverhead;
    if (need > kMaxCipherSize) {
        Debug::Error("CryptoSession::Encrypt - Encrypted data too large (%zu)", need);
        return 0;
    }
    if (capacity < need) {
        Debug::Error("CryptoSession::Encrypt - Buffer too small for data (%zu - %zu)", capacity, need);
        return 0;
    }
    ZynLib::MutexLock lock(encryptLock_);
    if (!encryptContext_ || EVP_EncryptInit_ex(encryptContext_, EVP_aes_256_cbc(), nullptr, key_, iv_) != 1) {
        Debug::Error("CryptoSession::Encrypt - EncryptInit failed");
        return 0;
    }
    int produced = 0;
    if (EVP_EncryptUpdate(encryptContext_, output, &produced, input, static_cast<int>(length)) != 1) {
        Debug::Error("CryptoSession::Encrypt - EncryptUpdate failed (%d)", produced);
        return 0;
    }
    if (static_cast<size_t>(produced) >= capacity) {
        Debug::Error("CryptoSession::Encrypt - Encrypted more than buffer allows (%d - %zu)", produced, capacity);
        return 0;
    }
    int finalBytes = 0;
    if (EVP_EncryptFinal_ex(encryptContext_, output + produced, &finalBytes) != 1) {
        Debug::Error("CryptoSession::Encrypt - EncryptFinal failed (%d)", finalBytes);
        return 0;
    }
    return static_cast<size_t>(produced) + static_cast<size_t>(finalBytes);
}

size_t CryptoSession::Decrypt(const unsigned char* input, size_t length, unsigned char* output, size_t capacity) {
    if (capacity > kMaxCipherSize) {
        Debug::Error("CryptoSession::Decrypt - Buffer size exceeds maximum allowed (%zu - %d)", capacity, INT_MAX);
        return 0;
    }
    if (capacity < length) {
        Debug::Error("CryptoSession::Decrypt - Buffer size too small for decrypt data (%zu - %zu)", capacity, length);
        return 0;
    }
    ZynLib::MutexLock lock(decryptLock_);
    if (!decryptContext_ || EVP_DecryptInit_ex(decryptContext_, EVP_aes_256_cbc(), nullptr, key_, iv_) != 1) {
        Debug::Error("CryptoSession::Decrypt - DecryptInit failed");
        return 0;
    }
    int produced = 0;
    if (EVP_DecryptUpdate(decryptContext_, output, &produced, input, static_cast<int>(length)) != 1) {
        Debug::Error("CryptoSession::Decrypt - DecryptUpdate failed (%d)", produced);
        return 0;
    }
    if (static_cast<size_t>(produced) >= capacity) {
        Debug::Error("CryptoSession::Decrypt - Decrypted more than buffer allows (%d - %zu)", produced, capacity);
        return 0;
    }
    int finalBytes = 0;
    if (EVP_DecryptFinal_ex(decryptContext_, output + produced, &finalBytes) != 1) {
        Debug::Error("CryptoSession::Decrypt - DecryptFinal failed (%d-%d)", produced, finalBytes);
        return 0;
    }
    return static_cast<size_t>(produced) + static_cast<size_t>(finalBytes);
}

// --- CryptoString -------------------------------------------------------------------------

CryptoString::CryptoString(size_t capacity, bool textInput) : textInput_(textInput) {
    const size_t withOverhead = capacity + kCipherOverhead;
    if (withOverhead < capacity || withOverhead > kMaxCipherSize) {
        // Buffers that large could not be encrypted anyway; capacity + 1 could even wrap.
        Debug::Error("CryptoString::CryptoString - Requested capacity too large");
        return;
    }
    cipher_ = static_cast<unsigned char*>(OPENSSL_zalloc(withOverhead));
    plain_ = static_cast<unsigned char*>(OPENSSL_zalloc(withOverhead + 1));
    if (!cipher_ || !plain_) {
        Debug::Error("CryptoString::CryptoString - Unable to allocate buffers");
        OPENSSL_free(cipher_);
        OPENSSL_free(plain_);
        cipher_ = plain_ = nullptr;
        return;
    }
    capacity_ = withOverhead;
}

CryptoString::~CryptoString() { Release(); }

void CryptoString::AddString(const char* text, size_t length) {
    if (!text) {
        Debug::Error("CryptoString::AddString - NULL input");
        return;
    }
    if (length == 0)
        length = std::strlen(text);
    if (plainLength_ > 0 && DecryptTo(plain_, capacity_) != plainLength_) {
        Debug::Error("CryptoString::AddChar - Unable to decrypt current buffer");
        WipePlain();
        return;
    }
    if (!cipher_ || length > capacity_ - plainLength_) {
        Debug::Error("CryptoString::AddString - Encryption buffer out of memory");
        WipePlain();
        return;
    }
    std::memcpy(plain_ + plainLength_, text, length);
    CryptoSession* session = CryptoSession::Get();
    const size_t encrypted = session ? session->Encrypt(plain_, plainLength_ + length, cipher_, capacity_) : 0;
    if (encrypted == 0) {
        Debug::Error("CryptoString::AddString - Unable to encrypt buffer");
    } else {
        plainLength_ += length;
        cipherLength_ = encrypted;
    }
    WipePlain();
}

size_t CryptoString::DecryptTo(unsigned char* output, size_t capacity) const {
    CryptoSession* session = CryptoSession::Get();
    if (!session || !cipher_ || cipherLength_ == 0)
        return 0;
    return session->Decrypt(cipher_, cipherLength_, output, capacity);
}

const char* CryptoString::Decrypt() {
    if (!plain_)
        return "";
    WipePlain();
    if (plainLength_ == 0)
        return reinterpret_cast<const char*>(plain_);
    const size_t bytes = DecryptTo(plain_, capacity_);
    if (bytes == 0) {
        Debug::Error("CryptoString::Decrypt - Decrypt returned zero size decryption");
        return reinterpret_cast<const char*>(plain_);
    }
    plain_[bytes] = 0;
    return reinterpret_cast<const char*>(plain_);
}

void CryptoString::WipePlain() {
    if (plain_)
        OPENSSL_cleanse(plain_, capacity_ + 1);
}

void CryptoString::Clear() {
    plainLength_ = 0;
    cipherLength_ = 0;
    if (cipher_)
        OPENSSL_cleanse(cipher_, capacity_);
    WipePlain();
}

void CryptoString::Release() {
    Clear();
    SecureFree(cipher_, capacity_);
    SecureFree(plain_, capacity_ + 1);
    capacity_ = 0;
}

// --- helpers ------------------------------------------------------------------------------

int PemPassphraseCallback(char* buffer, int size, int, void* userData) {
    auto* phrase = static_cast<CryptoString*>(userData);
    if (!phrase || size <= 0)
        return -1;
    const char* text = phrase->Decrypt();
    const size_t length = strnlen(text, phrase->PlainLength());
    int result = -1;
    if (length < static_cast<size_t>(size)) {
        if (buffer) {
            std::memcpy(buffer, text, length + 1);
            result = static_cast<int>(length);
        } else {
            errno = EINVAL;
        }
    }
    phrase->WipePlain();
    return result;
}

size_t EncodeCodePointIfRoom(uint32_t codePoint, char* output, size_t size) {
    if (size > 4)
        return ZynLib::UTF32ToUTF8Char(codePoint, output);
    if (size != 0)
        output[0] = '\0';
    return 0;
}
