// zynlib/io/cryptomanager.h
#pragma once
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/io/cryptosession.h"

// Collects one encrypted online reply that arrives in pieces (CryptoManager::DecryptMarkedPayload).
struct DecryptionBuffer {
    enum State : uint32_t { Idle = 0, Collecting = 1, Decrypted = 2 };
    static constexpr size_t Capacity = 65536;

    unsigned char data[Capacity];
    uint64_t used = 0;
    uint32_t state = Idle;
};

// Holds the keys of one user of signatures or payload decryption and performs the
// OpenSSL work: RSA PKCS#1 v1.5 signatures over SHA-512, in Base64 for embedded signature
// elements, and AES-256-GCM payloads of the online service.
//
// Verification, Base64 verification included, keeps its state local, so any number of
// threads may verify at once, also while another signs. Signing uses the manager's own
// buffers: one signing at a time per manager.
class CryptoManager {
public:
    CryptoManager() = default;
    ~CryptoManager();
    CryptoManager(const CryptoManager&) = delete;
    CryptoManager& operator=(const CryptoManager&) = delete;

    // Replaces the public key with a PEM SubjectPublicKeyInfo RSA key. Returns null on
    // success, else the OpenSSL error text (the key stays empty). The creator marks the
    // manager ready exactly when this returns null.
    const char* SetPublicKey(const char* pem, size_t length);
    // Replaces the private key with a PEM RSA key, encrypted ones opened with the pass
    // phrase (read through PemPassphraseCallback, never copied out). False when it does not decode.
    [[nodiscard]] bool SetPrivateKey(const char* pem, size_t length, CryptoString* passPhrase);
    // Takes ownership of the symmetric key of DecryptData (32 bytes of text).
    void SetPayloadKey(std::unique_ptr<CryptoString> key);
    const CryptoString* GetPayloadKey() const { return payloadKey_.get(); }

    void SetReady(bool ready) { ready_ = ready; }
    bool IsReady() const { return ready_; }
    bool HasPrivateKey() const { return privateKey_ != nullptr; }
    bool HasPublicKey() const { return publicKey_ != nullptr; }

    // Streamed signing: Init, any number of Updates, Finish. Failures are logged; a failed
    // Update drops the running digest.
    [[nodiscard]] bool SignDataChunkInit();
    [[nodiscard]] bool SignDataChunkUpdate(const void* data, size_t length);
    // The Base64 signature, valid until the next signing with this manager; null on failure.
    const char* SignDataChunkFinish();

    // True only when the raw signature matches the data. A mismatch is not logged.
    [[nodiscard]] bool VerifyData(const void* data, size_t length, const unsigned char* signature, size_t signatureLength) const;
    // 1 when the Base64 signature matches, 0 otherwise. The text must have the Base64
    // length of the key's signature (1368 characters for the game's 8192-bit keys).
    int VerifyDataBase64(const void* data, size_t length, const char* text, size_t textLength) const;
    // Checks the last "<signature>...</signature>" element of a text against the rest of
    // the text: 1 matches, 0 does not (or bad length or encoding), -2 no data or no
    // complete element, -3 the element is empty.
    [[nodiscard]] int VerifySignatureElement(const char* text, size_t length) const;

    // Base64 length of a signature made or checked with this manager's key.
    size_t SignatureTextLength() const;

    // Feeds one piece of a reply (optionally framed by "$$" or "^^VRD^^" and "$$VRD$$")
    // to `buffer`; returns the plaintext once the payload is complete (OpenSSL memory, the
    // caller wipes and frees it with SecureFree), else null. The payload is complete at its
    // end marker or with the last piece; pieces of an unmarked reply are kept until then.
    unsigned char* DecryptMarkedPayload(DecryptionBuffer& buffer, const unsigned char* piece, size_t length,
                                        size_t* outLength, bool last) const;

    // Frees both keys and the signing digest; wipes and releases the payload key.
    void Release();

private:
    void ReportNotReady(const char* operation) const;
    void DropSigningContext();
    // The signed bytes may come in pieces (a document around its signature element).
    [[nodiscard]] bool VerifyPieces(const std::string_view* pieces, size_t count, const unsigned char* signature,
                      size_t signatureLength) const;
    int VerifyBase64Pieces(const std::string_view* pieces, size_t count, const char* text, size_t textLength) const;

    std::unique_ptr<CryptoString> payloadKey_;
    EVP_PKEY* privateKey_ = nullptr;
    EVP_PKEY* publicKey_ = nullptr;
    EVP_MD_CTX* signingContext_ = nullptr;
    std::vector<unsigned char> signature_;   // raw result of the last signing
    std::string signatureText_;              // Base64 of signature_, returned by SignDataChunkFinish
    bool ready_ = false;
};

// Opens one AES-256-GCM payload (12-byte IV, ciphertext, 16-byte tag) with the manager's
// payload key. Returns the plaintext (OpenSSL memory, one zero byte after its end; the
// caller wipes and frees it with SecureFree) and its length, or null (logged).
unsigned char* DecryptData(const CryptoManager* manager, const unsigned char* payload, size_t length,
                           size_t* outLength);
