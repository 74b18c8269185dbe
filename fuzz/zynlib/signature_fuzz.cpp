// Feeds arbitrary bytes to everything that reads signatures or encrypted payloads: the
// embedded signature element, Base64 signatures, public keys in PEM form, single and
// marked payloads, and masked file names.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "zynlib/io/cryptomanager.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

struct Target {
    CryptoManager signer;     // test-only key made at start-up; signatures of the input never verify
    CryptoManager payloads;   // holds only a payload key
};

std::string PublicPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
}

Target& GetTarget() {
    static Target* target = [] {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        CryptoSession::Create();
        static Target made;
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024));
        const std::string pem = PublicPem(key);
        EVP_PKEY_free(key);
        made.signer.SetPublicKey(pem.data(), pem.size());
        made.signer.SetReady(true);
        auto payloadKey = std::make_unique<CryptoString>(32);
        payloadKey->AddString("fuzz-only-payload-key-0123456789");
        made.payloads.SetPayloadKey(std::move(payloadKey));
        made.payloads.SetReady(true);
        return &made;
    }();
    return *target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Target& target = GetTarget();
    const char* text = reinterpret_cast<const char*>(data);

    // The check in pieces answers what the whole text answers, wherever the pieces are cut.
    const int whole = target.signer.VerifySignatureElement(text, size);
    if (size > 0) {
        SignatureElementCheck check(target.signer);
        const size_t piece = 1 + data[0] % 13;
        for (size_t at = 0; at < size; at += piece)
            check.Update(text + at, std::min(piece, size - at));
        if (check.Finish() != whole)
            __builtin_trap();
    }
    const size_t half = size / 2;
    target.signer.VerifyDataBase64(data, half, text + half, size - half);

    CryptoManager keys;
    keys.SetPublicKey(text, size);

    size_t length = 0;
    unsigned char* plain = DecryptData(&target.payloads, data, size, &length);
    SecureFree(plain, length + 1);

    // Pieces of a marked payload: each piece is led by its length byte.
    auto buffer = std::make_unique<DecryptionBuffer>();
    size_t at = 0;
    while (at < size) {
        const size_t pieceLength = std::min<size_t>(data[at], size - at - 1);
        const bool last = at + 1 + pieceLength >= size;
        plain = target.payloads.DecryptMarkedPayload(*buffer, data + at + 1, pieceLength, &length, last);
        SecureFree(plain, length + 1);
        at += 1 + pieceLength;
    }

    const std::string name(text, size);
    XMLManager::FileOptions options;
    XMLManager::UnmaskFilename(name.c_str(), options);
    return 0;
}
