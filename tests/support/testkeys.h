// Test-only RSA key pairs made at run time, as PEM text: no key or pass phrase lives in the
// tree. Free of GoogleTest so benchmarks can use it too.
#pragma once
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

namespace TestKeys {

// The key as PEM: the public half, or the private half encrypted with the pass phrase.
inline std::string WritePem(EVP_PKEY* key, bool isPrivate, const std::string& phrase) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (isPrivate)
        PEM_write_bio_PrivateKey_traditional(bio, key, EVP_des_ede3_cbc(),
                                             reinterpret_cast<const unsigned char*>(phrase.data()), int(phrase.size()),
                                             nullptr, nullptr);
    else
        PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, size_t(length));
    BIO_free(bio);
    return pem;
}

struct PemPair {
    std::string publicPem;
    std::string privatePem;
};

// A fresh pair; 1024 bits keep the sanitizer build quick.
inline PemPair Generate(const std::string& passPhrase) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024));
    PemPair pair{WritePem(key, false, ""), WritePem(key, true, passPhrase)};
    EVP_PKEY_free(key);
    return pair;
}

}  // namespace TestKeys
