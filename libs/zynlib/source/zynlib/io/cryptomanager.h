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
    // complete element, -3 the element is empty. SignatureElementCheck gives the same
    // answer for a text that arrives in pieces.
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
    friend class SignatureElementCheck;

    void ReportNotReady(const char* operation) const;
    void DropSigningContext();
    // `digest`: a SHA-512 digest fed with the signed bytes, consumed here; null when feeding
    // it failed (reported as such).
    [[nodiscard]] bool VerifyDigest(EVP_MD_CTX* digest, const unsigned char* signature, size_t signatureLength) const;
    int VerifyBase64Digest(EVP_MD_CTX* digest, const char* text, size_t textLength) const;

    std::unique_ptr<CryptoString> payloadKey_;
    EVP_PKEY* privateKey_ = nullptr;
    EVP_PKEY* publicKey_ = nullptr;
    EVP_MD_CTX* signingContext_ = nullptr;
    std::vector<unsigned char> signature_;   // raw result of the last signing
    std::string signatureText_;              // Base64 of signature_, returned by SignDataChunkFinish
    bool ready_ = false;
};

// The check of VerifySignatureElement for a text that arrives in pieces (a save read and
// inflated chunk by chunk): the bytes go through the digest as they pass, and only a
// signature element's text (at most one signature long, plus a tag cut between two pieces)
// is held back, so the whole text is never in memory. Digests are snapshot at each
// "<signature>" and at each "</signature>", which keeps the answer that of the whole text
// wherever the elements stand. One use: Update any number of times, then Finish once.
class SignatureElementCheck {
public:
    explicit SignatureElementCheck(const CryptoManager& manager);
    ~SignatureElementCheck();
    SignatureElementCheck(const SignatureElementCheck&) = delete;
    SignatureElementCheck& operator=(const SignatureElementCheck&) = delete;

    void Update(const char* data, size_t length);
    // VerifySignatureElement's answer for everything passed to Update.
    [[nodiscard]] int Finish();
    // The most bytes held back at any moment.
    size_t GetPeakHeldBytes() const { return peakHeld_; }

private:
    enum class Tag { None, Prefix, Open, Close };
    static Tag MatchTag(std::string_view text);
    void OnTag(Tag tag);
    void Pass(const char* data, size_t length);
    bool Snapshot(EVP_MD_CTX* to, const EVP_MD_CTX* from);

    const CryptoManager& manager_;
    EVP_MD_CTX* all_ = nullptr;      // every byte so far
    EVP_MD_CTX* atOpen_ = nullptr;   // every byte before the last "<signature>"
    EVP_MD_CTX* signed_ = nullptr;   // the bytes around the last complete element
    std::string carry_;              // a tag's beginning at the end of the last piece
    std::string text_;               // after the last "<signature>", one byte more than a signature at most
    std::string signature_;          // the text of the last complete element
    size_t textLimit_;
    size_t peakHeld_ = 0;
    uint64_t total_ = 0;
    bool haveOpen_ = false;
    bool haveElement_ = false;
    bool collecting_ = false;        // text_ takes what passes
    bool feedSigned_ = false;        // signed_ takes what passes
    bool failed_ = false;            // a digest could not be made or fed
};

// Opens one AES-256-GCM payload (12-byte IV, ciphertext, 16-byte tag) with the manager's
// payload key. Returns the plaintext (OpenSSL memory, one zero byte after its end; the
// caller wipes and frees it with SecureFree) and its length, or null (logged).
unsigned char* DecryptData(const CryptoManager* manager, const unsigned char* payload, size_t length,
                           size_t* outLength);
