// zynlib/io/cryptomanager.cpp
#include "zynlib/io/cryptomanager.h"

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "zynlib/core/debuglog.h"

namespace {

// The game's own keys are RSA-8192; a manager without a key still expects their sizes.
constexpr size_t kDefaultSignatureBytes = 1024;
constexpr size_t kGcmIVSize = 12;
constexpr size_t kGcmTagSize = 16;
constexpr size_t kPayloadKeySize = 32;

constexpr std::string_view kOpenTag = "<signature>";
constexpr std::string_view kCloseTag = "</signature>";
constexpr std::string_view kDollarMarker = "$$";
constexpr std::string_view kStartMarker = "^^VRD^^";
constexpr std::string_view kEndMarker = "$$VRD$$";

size_t Base64Length(size_t bytes) { return 4 * ((bytes + 2) / 3); }

bool BeginsWith(const unsigned char* data, size_t length, std::string_view marker) {
    return length >= marker.size() && std::memcmp(data, marker.data(), marker.size()) == 0;
}

bool EndsWith(const unsigned char* data, size_t length, std::string_view marker) {
    return length >= marker.size() && std::memcmp(data + length - marker.size(), marker.data(), marker.size()) == 0;
}

// Decodes one RSA key of the selected kind; null (OpenSSL's error queued) when it does not.
EVP_PKEY* DecodeKey(const char* pem, size_t length, int selection, CryptoString* passPhrase) {
    if (!pem)
        return nullptr;
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* decoder =
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", selection, nullptr, nullptr);
    if (!decoder)
        return nullptr;
    if (passPhrase)
        OSSL_DECODER_CTX_set_pem_password_cb(decoder, PemPassphraseCallback, passPhrase);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(pem);
    size_t left = length;
    const bool decoded = OSSL_DECODER_from_data(decoder, &data, &left) == 1 && key;
    OSSL_DECODER_CTX_free(decoder);
    if (!decoded) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

size_t SignatureBytes(const EVP_PKEY* key) {
    const int size = key ? EVP_PKEY_get_size(key) : 0;
    return size > 0 ? static_cast<size_t>(size) : kDefaultSignatureBytes;
}

}  // namespace

CryptoManager::~CryptoManager() { Release(); }

void CryptoManager::ReportNotReady(const char* operation) const {
    if (!ready_)
        Debug::Error("CryptoManager::%s() CryptoManager not initialised", operation);
}

void CryptoManager::DropSigningContext() {
    EVP_MD_CTX_free(signingContext_);
    signingContext_ = nullptr;
}

const char* CryptoManager::SetPublicKey(const char* pem, size_t length) {
    EVP_PKEY_free(publicKey_);
    ERR_clear_error();
    publicKey_ = DecodeKey(pem, length, OSSL_KEYMGMT_SELECT_PUBLIC_KEY, nullptr);
    return publicKey_ ? nullptr : OpenSSLErrorText();
}

bool CryptoManager::SetPrivateKey(const char* pem, size_t length, CryptoString* passPhrase) {
    EVP_PKEY_free(privateKey_);
    ERR_clear_error();
    privateKey_ = DecodeKey(pem, length, OSSL_KEYMGMT_SELECT_KEYPAIR, passPhrase);
    return privateKey_ != nullptr;
}

void CryptoManager::SetPayloadKey(std::unique_ptr<CryptoString> key) {
    if (payloadKey_)
        payloadKey_->Release();
    payloadKey_ = std::move(key);
}

void CryptoManager::Release() {
    EVP_PKEY_free(publicKey_);
    EVP_PKEY_free(privateKey_);
    publicKey_ = privateKey_ = nullptr;
    DropSigningContext();
    if (payloadKey_)
        payloadKey_->Release();
    payloadKey_.reset();
}

size_t CryptoManager::SignatureTextLength() const { return Base64Length(SignatureBytes(publicKey_)); }

bool CryptoManager::SignDataChunkInit() {
    ReportNotReady("SignDataChunkInit");
    DropSigningContext();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context) {
        Debug::Error("CryptoManager::SignDataChunkInit() Failed to create EVP_MD_CTX - %s", OpenSSLErrorText());
        return false;
    }
    if (EVP_DigestInit_ex(context, EVP_sha512(), nullptr) != 1) {
        Debug::Error("CryptoManager::SignDataChunkInit() EVP_DigestInit_ex failed - %s", OpenSSLErrorText());
        EVP_MD_CTX_free(context);
        return false;
    }
    signingContext_ = context;
    return true;
}

bool CryptoManager::SignDataChunkUpdate(const void* data, size_t length) {
    ReportNotReady("SignDataChunkUpdate");
    if (!signingContext_) {
        Debug::Error("CryptoManager::SignDataChunkUpdate() No signing context.");
        return false;
    }
    if (EVP_DigestUpdate(signingContext_, data, length) != 1) {
        Debug::Error("CryptoManager::SignDataChunkUpdate() EVP_DigestUpdate failed - %s", OpenSSLErrorText());
        DropSigningContext();
        return false;
    }
    return true;
}

const char* CryptoManager::SignDataChunkFinish() {
    ReportNotReady("SignDataChunkFinish");
    if (!privateKey_) {
        Debug::Error("CryptoManager::SignDataChunkFinish() No valid private key.");
        return nullptr;
    }
    if (!signingContext_) {
        Debug::Error("CryptoManager::SignDataChunkFinish() No signing context.");
        return nullptr;
    }
    signature_.assign(SignatureBytes(privateKey_), 0);
    unsigned int signatureLength = 0;
    if (EVP_SignFinal(signingContext_, signature_.data(), &signatureLength, privateKey_) != 1) {
        Debug::Error("CryptoManager::SignDataChunkFinish() EVP_SignFinal failed - %s", OpenSSLErrorText());
        DropSigningContext();
        return nullptr;
    }
    DropSigningContext();
    const size_t textLength = Base64Length(signatureLength);
    signatureText_.assign(textLength + 1, '\0');   // EVP_EncodeBlock adds a terminating zero
    const int encoded = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(signatureText_.data()), signature_.data(),
                                        static_cast<int>(signatureLength));
    if (encoded < 0 || static_cast<size_t>(encoded) != textLength) {
        Debug::Error("CryptoManager::SignDataChunkFinish() EVP_EncodeBlock failed.");
        return nullptr;
    }
    signatureText_.resize(textLength);
    return signatureText_.c_str();
}

namespace {

// A SHA-512 digest of the pieces; null (reported) when it cannot be made or fed.
EVP_MD_CTX* DigestOf(const std::string_view* pieces, size_t count) {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    if (!digest) {
        Debug::Error("CryptoManager::VerifyData() Failed to create EVP_MD_CTX - %s", OpenSSLErrorText());
        return nullptr;
    }
    bool fed = EVP_DigestInit_ex(digest, EVP_sha512(), nullptr) == 1;
    for (size_t i = 0; i < count && fed; ++i)
        fed = EVP_DigestUpdate(digest, pieces[i].data(), pieces[i].size()) == 1;
    if (!fed) {
        EVP_MD_CTX_free(digest);
        return nullptr;
    }
    return digest;
}

}  // namespace

bool CryptoManager::VerifyDigest(EVP_MD_CTX* digest, const unsigned char* signature, size_t signatureLength) const {
    ReportNotReady("VerifyData");
    bool verified = false;
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int hashLength = 0;
    EVP_PKEY_CTX* context = publicKey_ ? EVP_PKEY_CTX_new(publicKey_, nullptr) : nullptr;
    // RSA PKCS#1 v1.5 over the SHA-512 of the data, as a one-shot EVP_DigestVerify would
    // check it; the digest is made apart so that it can be fed piece by piece.
    if (!context || EVP_PKEY_verify_init(context) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(context, EVP_sha512()) != 1) {
        Debug::Error("CryptoManager::VerifyData() EVP_DigestVerifyInit failed - %s",
                     publicKey_ ? OpenSSLErrorText() : "no public key");
    } else if (!digest || EVP_DigestFinal_ex(digest, hash, &hashLength) != 1) {
        Debug::Error("CryptoManager::VerifyData() EVP_DigestVerifyUpdate failed - %s", OpenSSLErrorText());
    } else {
        verified = signature && EVP_PKEY_verify(context, signature, signatureLength, hash, hashLength) == 1;
    }
    // A mismatch is an answer, not an error: leave no queued text for later messages.
    ERR_clear_error();
    EVP_PKEY_CTX_free(context);
    return verified;
}

bool CryptoManager::VerifyData(const void* data, size_t length, const unsigned char* signature,
                               size_t signatureLength) const {
    const std::string_view piece(static_cast<const char*>(data), data ? length : 0);
    EVP_MD_CTX* digest = DigestOf(&piece, 1);
    const bool verified = VerifyDigest(digest, signature, signatureLength);
    EVP_MD_CTX_free(digest);
    return verified;
}

int CryptoManager::VerifyBase64Digest(EVP_MD_CTX* digest, const char* text, size_t textLength) const {
    ReportNotReady("VerifyDataBase64");
    if (!text || textLength != SignatureTextLength()) {
        Debug::Error("CryptoManager::VerifyDataBase64() Invalid signature length.");
        return 0;
    }
    // The decoder counts the padding characters as bytes, which follow the signature.
    const size_t decodedLength = textLength / 4 * 3;
    // Decoded into a buffer of this call's own: the manager's signature buffer belongs to
    // signing, which may run on another thread at the same time.
    std::vector<unsigned char> signature(decodedLength, 0);
    const int decoded = EVP_DecodeBlock(signature.data(), reinterpret_cast<const unsigned char*>(text),
                                        static_cast<int>(textLength));
    if (decoded < 0 || static_cast<size_t>(decoded) != decodedLength) {
        Debug::Error("CryptoManager::VerifyDataBase64() EVP_DecodeBlock failed.");
        return 0;
    }
    return VerifyDigest(digest, signature.data(), SignatureBytes(publicKey_)) ? 1 : 0;
}

int CryptoManager::VerifyDataBase64(const void* data, size_t length, const char* text, size_t textLength) const {
    const std::string_view piece(static_cast<const char*>(data), data ? length : 0);
    EVP_MD_CTX* digest = DigestOf(&piece, 1);
    const int verified = VerifyBase64Digest(digest, text, textLength);
    EVP_MD_CTX_free(digest);
    return verified;
}

int CryptoManager::VerifySignatureElement(const char* text, size_t length) const {
    if (!text || length == 0)
        return -2;
    SignatureElementCheck check(*this);
    check.Update(text, length);
    return check.Finish();
}

// --- signature elements in pieces ---------------------------------------------------------

SignatureElementCheck::SignatureElementCheck(const CryptoManager& manager)
    : manager_(manager), textLimit_(manager.SignatureTextLength()) {
    all_ = EVP_MD_CTX_new();
    atOpen_ = EVP_MD_CTX_new();
    signed_ = EVP_MD_CTX_new();
    failed_ = !all_ || !atOpen_ || !signed_ || EVP_DigestInit_ex(all_, EVP_sha512(), nullptr) != 1;
}

SignatureElementCheck::~SignatureElementCheck() {
    EVP_MD_CTX_free(all_);
    EVP_MD_CTX_free(atOpen_);
    EVP_MD_CTX_free(signed_);
}

SignatureElementCheck::Tag SignatureElementCheck::MatchTag(std::string_view text) {
    if (text.substr(0, kOpenTag.size()) == kOpenTag)
        return Tag::Open;
    if (text.substr(0, kCloseTag.size()) == kCloseTag)
        return Tag::Close;
    if ((text.size() < kOpenTag.size() && kOpenTag.substr(0, text.size()) == text) ||
        (text.size() < kCloseTag.size() && kCloseTag.substr(0, text.size()) == text))
        return Tag::Prefix;
    return Tag::None;
}

bool SignatureElementCheck::Snapshot(EVP_MD_CTX* to, const EVP_MD_CTX* from) {
    failed_ = failed_ || EVP_MD_CTX_copy_ex(to, from) != 1;
    return !failed_;
}

void SignatureElementCheck::Pass(const char* data, size_t length) {
    if (length == 0)
        return;
    total_ += length;
    if (!failed_)
        failed_ = EVP_DigestUpdate(all_, data, length) != 1 ||
                  (feedSigned_ && EVP_DigestUpdate(signed_, data, length) != 1);
    // One byte past a signature's length is enough to know the element cannot be one.
    if (collecting_ && text_.size() <= textLimit_)
        text_.append(data, std::min(length, textLimit_ + 1 - text_.size()));
}

void SignatureElementCheck::OnTag(Tag tag) {
    if (tag == Tag::Open) {
        // Whatever follows may be the element that counts: the signed text then ends here.
        haveOpen_ = Snapshot(atOpen_, all_);
        text_.clear();
        collecting_ = false;
        Pass(kOpenTag.data(), kOpenTag.size());
        collecting_ = haveOpen_;
        return;
    }
    if (!haveOpen_) {
        Pass(kCloseTag.data(), kCloseTag.size());
        return;
    }
    // The last open tag and this close tag make the element that counts so far; the signed
    // text goes on after it. A later close tag without an open tag between makes a longer
    // element of the same open tag, so the close tag is part of text_ as well.
    haveElement_ = true;
    signature_ = text_;
    feedSigned_ = false;
    const bool snapshot = Snapshot(signed_, atOpen_);
    Pass(kCloseTag.data(), kCloseTag.size());
    feedSigned_ = snapshot;
}

void SignatureElementCheck::Update(const char* data, size_t length) {
    size_t at = 0;
    // A tag begun at the end of the last piece is finished, or found to be none, first.
    while (!carry_.empty() && at < length) {
        carry_.push_back(data[at]);
        const Tag tag = MatchTag(carry_);
        if (tag == Tag::Prefix) {
            ++at;
            continue;
        }
        carry_.pop_back();
        if (tag == Tag::None) {
            Pass(carry_.data(), carry_.size());
        } else {
            ++at;
            OnTag(tag);
        }
        carry_.clear();
    }
    while (at < length) {
        const void* found = std::memchr(data + at, '<', length - at);
        const size_t bracket = found ? size_t(static_cast<const char*>(found) - data) : length;
        Pass(data + at, bracket - at);
        if (!found)
            break;
        const std::string_view rest(data + bracket, std::min(length - bracket, kCloseTag.size()));
        const Tag tag = MatchTag(rest);
        if (tag == Tag::Open || tag == Tag::Close) {
            OnTag(tag);
            at = bracket + (tag == Tag::Open ? kOpenTag.size() : kCloseTag.size());
        } else if (tag == Tag::Prefix) {
            carry_.assign(rest);   // the piece ends inside the tag
            at = length;
        } else {
            Pass(data + bracket, 1);
            at = bracket + 1;
        }
    }
    peakHeld_ = std::max(peakHeld_, carry_.size() + text_.size() + signature_.size());
}

int SignatureElementCheck::Finish() {
    Pass(carry_.data(), carry_.size());
    carry_.clear();
    if (total_ == 0 || !haveElement_)
        return -2;
    if (signature_.empty())
        return -3;
    return manager_.VerifyBase64Digest(failed_ ? nullptr : signed_, signature_.data(), signature_.size());
}

// --- payloads -----------------------------------------------------------------------------

unsigned char* DecryptData(const CryptoManager* manager, const unsigned char* payload, size_t length,
                           size_t* outLength) {
    if (outLength)
        *outLength = 0;
    const CryptoString* key = manager ? manager->GetPayloadKey() : nullptr;
    if (!key || key->PlainLength() < kPayloadKeySize) {
        Debug::Error("DecryptData: No valid key provided");
        return nullptr;
    }
    if (!payload || length < kGcmIVSize + kGcmTagSize) {
        Debug::Error("DecryptData: Input data too short");
        return nullptr;
    }
    const size_t cipherLength = length - kGcmIVSize - kGcmTagSize;
    if (cipherLength > INT_MAX) {
        Debug::Error("DecryptData: Input data too long");
        return nullptr;
    }
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) {
        Debug::Error("DecryptData: Failed to create EVP_CIPHER_CTX - %s", OpenSSLErrorText());
        return nullptr;
    }
    unsigned char* plain = nullptr;
    bool ok = false;
    do {
        if (EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) {
            Debug::Error("DecryptData: EVP_DecryptInit_ex failed - %s", OpenSSLErrorText());
            break;
        }
        if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kGcmIVSize), nullptr) != 1) {
            Debug::Error("DecryptData: EVP_CIPHER_CTX_ctrl (set IV length) failed - %s", OpenSSLErrorText());
            break;
        }
        unsigned char* keyBytes = static_cast<unsigned char*>(OPENSSL_zalloc(key->Capacity() + 1));
        const bool keyed = keyBytes && key->DecryptTo(keyBytes, key->Capacity()) >= kPayloadKeySize &&
                           EVP_DecryptInit_ex(context, nullptr, nullptr, keyBytes, payload) == 1;
        SecureFree(keyBytes, key->Capacity() + 1);
        if (!keyed) {
            Debug::Error("DecryptData: EVP_DecryptInit_ex (set key and IV) failed - %s", OpenSSLErrorText());
            break;
        }
        void* tag = const_cast<unsigned char*>(payload + length - kGcmTagSize);   // OpenSSL only reads it
        if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagSize), tag) != 1) {
            Debug::Error("DecryptData: EVP_CIPHER_CTX_ctrl (set tag) failed - %s", OpenSSLErrorText());
            break;
        }
        // One byte more than the plaintext: a zero after it, so an empty payload still
        // gets a buffer and a text payload can be read as a C string.
        plain = static_cast<unsigned char*>(OPENSSL_malloc(cipherLength + 1));
        if (!plain) {
            Debug::Error("DecryptData: Failed to allocate memory for plaintext.");
            break;
        }
        int produced = 0;
        if (EVP_DecryptUpdate(context, plain, &produced, payload + kGcmIVSize, static_cast<int>(cipherLength)) != 1) {
            Debug::Error("DecryptData: EVP_DecryptUpdate failed - %s", OpenSSLErrorText());
            break;
        }
        int finalBytes = 0;
        if (EVP_DecryptFinal_ex(context, plain + produced, &finalBytes) != 1) {
            Debug::Error("DecryptData: EVP_DecryptFinal_ex failed - %s", OpenSSLErrorText());
            break;
        }
        const size_t plainLength = static_cast<size_t>(produced) + static_cast<size_t>(finalBytes);
        plain[plainLength] = 0;
        if (outLength)
            *outLength = plainLength;
        ok = true;
    } while (false);
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        SecureFree(plain, cipherLength + 1);
    return plain;
}

unsigned char* CryptoManager::DecryptMarkedPayload(DecryptionBuffer& buffer, const unsigned char* piece, size_t length,
                                                   size_t* outLength, bool last) const {
    if (outLength)
        *outLength = 0;
    if (!piece)
        length = 0;
    const bool dollarStart = length > 1 && BeginsWith(piece, length, kDollarMarker);
    const bool markerStart = BeginsWith(piece, length, kStartMarker);

    size_t startMarker = 0;
    bool starts = false;
    if (buffer.state != DecryptionBuffer::Collecting) {
        if (!dollarStart && !markerStart && last) {
            // A whole reply without markers.
            unsigned char* plain = DecryptData(this, piece, length, outLength);
            if (plain)
                buffer.state = DecryptionBuffer::Decrypted;
            return plain;
        }
        // The first piece of a reply, with or without a start marker. Unmarked pieces are
        // kept too: the online client feeds a body piece by piece and ends it with an
        // empty last piece, and a reply without markers would otherwise be lost.
        starts = true;
        startMarker = markerStart ? kStartMarker.size() : dollarStart ? kDollarMarker.size() : 0;
    } else if (markerStart) {
        // Only the long marker restarts a payload mid-way: a ciphertext piece may well begin with "$$".
        Debug::Error("Incomplete decryption buffer");
        starts = true;
        startMarker = kStartMarker.size();
    }
    if (starts) {
        buffer.used = 0;
        buffer.state = DecryptionBuffer::Idle;
    }

    bool finish = last;
    if (EndsWith(piece, length, kEndMarker)) {
        length -= kEndMarker.size();
        finish = true;
    }
    if (startMarker && length >= startMarker) {
        piece += startMarker;
        length -= startMarker;
    }
    if (length == 0 && buffer.used == 0)
        return nullptr;
    if (buffer.used + length > DecryptionBuffer::Capacity - 1) {
        Debug::Error("Out of decryption buffer space");
        return nullptr;
    }
    if (length)
        std::memcpy(buffer.data + buffer.used, piece, length);
    buffer.used += length;
    // The end marker may have been split between two pieces; it shows once they are joined.
    if (!finish && EndsWith(buffer.data, buffer.used, kEndMarker)) {
        buffer.used -= kEndMarker.size();
        finish = true;
    }
    buffer.data[buffer.used] = 0;
    buffer.state = buffer.used ? DecryptionBuffer::Collecting : DecryptionBuffer::Idle;
    if (!finish)
        return nullptr;

    unsigned char* plain = DecryptData(this, buffer.data, buffer.used, outLength);
    if (plain) {
        buffer.state = DecryptionBuffer::Decrypted;
    } else {
        // The payload is over either way; the next reply must not be appended to it.
        buffer.used = 0;
        buffer.state = DecryptionBuffer::Idle;
    }
    return plain;
}
