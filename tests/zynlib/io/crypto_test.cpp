// Protected strings, signatures, payload decryption and the XML manager's masked names,
// signed output and patched loading.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logcapture.h"
#include "testkeys.h"
#include "zynlib/io/cryptomanager.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/xml/xmlmanager.h"

namespace fs = std::filesystem;

namespace {

// Test-only key pair, made once per process. 1024 bits keep the sanitizer build quick;
// nothing in the code depends on the game's 8192-bit size.
struct SigningKeys {
    std::string publicPem;
    std::string privatePem;   // traditional PEM, DES-EDE3-CBC under passPhrase
    std::string otherPublicPem;
    std::string passPhrase = "test-only-phrase";
};

const SigningKeys& Keys() {
    static const SigningKeys keys = [] {
        SigningKeys made;
        ::TestKeys::PemPair pair = ::TestKeys::Generate(made.passPhrase);
        made.publicPem = std::move(pair.publicPem);
        made.privatePem = std::move(pair.privatePem);
        made.otherPublicPem = ::TestKeys::Generate(made.passPhrase).publicPem;
        return made;
    }();
    return keys;
}

std::unique_ptr<CryptoManager> MakeSigner() {
    auto manager = std::make_unique<CryptoManager>();
    CryptoString phrase(17);
    phrase.AddString(Keys().passPhrase.c_str());
    EXPECT_TRUE(manager->SetPrivateKey(Keys().privatePem.data(), Keys().privatePem.size(), &phrase));
    EXPECT_EQ(manager->SetPublicKey(Keys().publicPem.data(), Keys().publicPem.size()), nullptr);
    manager->SetReady(true);
    return manager;
}

std::string Sign(CryptoManager& manager, const std::string& data) {
    EXPECT_TRUE(manager.SignDataChunkInit());
    EXPECT_TRUE(manager.SignDataChunkUpdate(data.data(), data.size()));
    const char* text = manager.SignDataChunkFinish();
    return text ? text : "";
}

std::string SignedDocument(CryptoManager& manager, const std::string& before, const std::string& after) {
    return before + "<signature>" + Sign(manager, before + after) + "</signature>" + after;
}

class CryptoTest : public ::testing::Test {
protected:
    void SetUp() override { CryptoSession::Create(); }
    void TearDown() override { CryptoSession::Destroy(); }
};

// --- protected strings --------------------------------------------------------------------

TEST_F(CryptoTest, ProtectedStringKeepsNoPlainTextAndReadsBack) {
    CryptoString secret(17);
    EXPECT_EQ(secret.Capacity(), 48u);
    secret.AddString("0123456789abcdef");
    secret.AddString("X", 1);
    ASSERT_EQ(secret.PlainLength(), 17u);

    const std::string cipher(reinterpret_cast<const char*>(secret.CipherText()), secret.CipherLength());
    EXPECT_EQ(cipher.find("0123"), std::string::npos);
    EXPECT_EQ(secret.CipherLength() % 16, 0u);

    const char* plain = secret.Decrypt();
    EXPECT_STREQ(plain, "0123456789abcdefX");
    secret.WipePlain();
    EXPECT_EQ(std::string(plain, 17), std::string(17, '\0'));
}

TEST_F(CryptoTest, FailedAdditionKeepsPreviousContent) {
    struct Case {
        const char* start;
        std::string added;
        const char* message;
    } cases[] = {
        {"0123456789abcdef", std::string(33, 'x'), "CryptoString::AddString - Encryption buffer out of memory"},
        {"0123456789abcdef", std::string(2, 'x'), "CryptoString::AddString - Unable to encrypt buffer"},
        {"0123456789abcdef", "", nullptr},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        CryptoString secret(17);
        secret.AddString(c.start);
        secret.AddString(c.added.c_str());
        if (c.message) {
            EXPECT_TRUE(capture.Heard(c.message)) << c.message;
        }
        EXPECT_STREQ(secret.Decrypt(), c.start);
        secret.WipePlain();
    }
}

TEST_F(CryptoTest, UnusableStringsRefuseWithoutCrashing) {
    TestLog::Capture capture;
    CryptoString huge(SIZE_MAX - 8);
    EXPECT_TRUE(capture.Heard("CryptoString::CryptoString - Requested capacity too large"));
    huge.AddString("abc");
    EXPECT_TRUE(capture.Heard("CryptoString::AddString - Encryption buffer out of memory"));
    EXPECT_STREQ(huge.Decrypt(), "");

    CryptoString released(8);
    released.AddString("abc");
    released.Release();
    released.AddString("def");
    EXPECT_STREQ(released.Decrypt(), "");
    released.AddString(nullptr);
    EXPECT_TRUE(capture.Heard("CryptoString::AddString - NULL input"));

    CryptoSession::Destroy();
    CryptoString sessionless(8);
    sessionless.AddString("abc");
    EXPECT_TRUE(capture.Heard("CryptoString::AddString - Unable to encrypt buffer"));
    EXPECT_EQ(sessionless.PlainLength(), 0u);
}

TEST_F(CryptoTest, SessionRefusesBuffersTooSmall) {
    TestLog::Capture capture;
    CryptoSession* session = CryptoSession::Get();
    unsigned char out[64] = {};
    const unsigned char in[40] = {1, 2, 3};
    EXPECT_EQ(session->Encrypt(in, 40, out, 64), 0u);
    EXPECT_TRUE(capture.Heard("CryptoSession::Encrypt - Buffer too small for data (64 - 71)"));
    EXPECT_EQ(session->Encrypt(in, SIZE_MAX, out, 64), 0u);
    EXPECT_TRUE(capture.Heard("CryptoSession::Encrypt - Encrypted data too large"));
    EXPECT_EQ(session->Decrypt(in, 40, out, 32), 0u);
    EXPECT_TRUE(capture.Heard("CryptoSession::Decrypt - Buffer size too small for decrypt data (32 - 40)"));
    EXPECT_EQ(session->Decrypt(in, 40, out, 64), 0u);   // not a ciphertext of this session
    EXPECT_TRUE(capture.Heard("CryptoSession::Decrypt - DecryptFinal failed"));
}

TEST_F(CryptoTest, PassPhraseCallbackHandsOutOnlyWhatFits) {
    CryptoString phrase(17);
    phrase.AddString("sixteen-chars-ok");
    char buffer[32];
    EXPECT_EQ(PemPassphraseCallback(buffer, sizeof(buffer), 0, &phrase), 16);
    EXPECT_STREQ(buffer, "sixteen-chars-ok");
    EXPECT_EQ(PemPassphraseCallback(buffer, 16, 0, &phrase), -1);
    EXPECT_EQ(PemPassphraseCallback(nullptr, 32, 0, &phrase), -1);
}

TEST(CryptoText, EncodeCodePointIfRoom) {
    struct Case {
        uint32_t codePoint;
        size_t size;
        size_t result;
        const char* text;
    } cases[] = {
        {'A', 5, 1, "A"}, {0x20AC, 8, 3, "\xE2\x82\xAC"}, {0x1F600, 5, 4, "\xF0\x9F\x98\x80"}, {'A', 4, 0, ""},
    };
    for (const Case& c : cases) {
        char out[8] = "zzzzzzz";
        EXPECT_EQ(EncodeCodePointIfRoom(c.codePoint, out, c.size), c.result) << c.codePoint;
        EXPECT_STREQ(out, c.text);
    }
}

// --- signatures ---------------------------------------------------------------------------

TEST_F(CryptoTest, SignatureVerifiesAndAnyFlippedByteFails) {
    auto manager = MakeSigner();
    const std::string data = "<settings><volume>0.8</volume></settings>";
    const std::string text = Sign(*manager, data);
    ASSERT_EQ(text.size(), manager->SignatureTextLength());
    EXPECT_EQ(manager->VerifyDataBase64(data.data(), data.size(), text.data(), text.size()), 1);

    std::string changedData = data;
    changedData[5] ^= 1;
    EXPECT_EQ(manager->VerifyDataBase64(changedData.data(), changedData.size(), text.data(), text.size()), 0);
    std::string changedText = text;
    changedText[10] = changedText[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(manager->VerifyDataBase64(data.data(), data.size(), changedText.data(), changedText.size()), 0);

    // The raw form, as the ".sig" files of data files hold it.
    std::vector<unsigned char> signature(text.size());
    ASSERT_GT(EVP_DecodeBlock(signature.data(), reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<int>(text.size())),
              0);
    const size_t bytes = 128;   // the test key's size
    EXPECT_TRUE(manager->VerifyData(data.data(), data.size(), signature.data(), bytes));
    signature[bytes - 1] ^= 0x40;
    EXPECT_FALSE(manager->VerifyData(data.data(), data.size(), signature.data(), bytes));
}

// Base64 checks keep their state to themselves: threads verify through a read-only view
// of one manager while another thread signs with it, and every check still holds.
TEST_F(CryptoTest, Base64ChecksRunBesideSigningAndEachOther) {
    auto manager = MakeSigner();
    const std::string data = "<savegame><player money=\"100\"/></savegame>";
    const std::string text = Sign(*manager, data);
    const CryptoManager& verifier = *manager;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 40; ++i)
                wrong += verifier.VerifyDataBase64(data.data(), data.size(), text.data(), text.size()) != 1;
        });
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(Sign(*manager, "other " + std::to_string(i)).empty());
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(CryptoTest, BadSignatureTextsAreRefusedWithTheirMessages) {
    auto manager = MakeSigner();
    const std::string data = "payload";
    const std::string text = Sign(*manager, data);
    struct Case {
        std::string signature;
        const char* message;
    } cases[] = {
        {text.substr(1), "CryptoManager::VerifyDataBase64() Invalid signature length."},
        {text + "A", "CryptoManager::VerifyDataBase64() Invalid signature length."},
        {"*" + text.substr(1), "CryptoManager::VerifyDataBase64() EVP_DecodeBlock failed."},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        EXPECT_EQ(manager->VerifyDataBase64(data.data(), data.size(), c.signature.data(), c.signature.size()), 0);
        EXPECT_TRUE(capture.Heard(c.message)) << c.message;
    }
    // Without a key the game's 8192-bit form is expected.
    CryptoManager empty;
    EXPECT_EQ(empty.SignatureTextLength(), 1368u);
}

TEST_F(CryptoTest, ManagerWithoutKeysFailsEachStepWithItsMessage) {
    TestLog::Capture capture;
    CryptoManager manager;
    EXPECT_NE(manager.SetPublicKey("not a key", 9), nullptr);
    EXPECT_FALSE(manager.SignDataChunkUpdate("x", 1));
    EXPECT_TRUE(capture.Heard("CryptoManager::SignDataChunkUpdate() No signing context."));
    EXPECT_TRUE(manager.SignDataChunkInit());
    EXPECT_EQ(manager.SignDataChunkFinish(), nullptr);
    EXPECT_TRUE(capture.Heard("CryptoManager::SignDataChunkFinish() No valid private key."));
    EXPECT_FALSE(manager.VerifyData("x", 1, reinterpret_cast<const unsigned char*>("sig"), 3));
    EXPECT_TRUE(capture.Heard("CryptoManager::VerifyData() CryptoManager not initialised"));
    EXPECT_TRUE(capture.Heard("CryptoManager::VerifyData() EVP_DigestVerifyInit failed - "));

    auto signer = MakeSigner();
    EXPECT_EQ(signer->SignDataChunkFinish(), nullptr);
    EXPECT_TRUE(capture.Heard("CryptoManager::SignDataChunkFinish() No signing context."));
}

TEST_F(CryptoTest, NextSigningOverwritesTheReturnedText) {
    auto manager = MakeSigner();
    ASSERT_TRUE(manager->SignDataChunkInit());
    ASSERT_TRUE(manager->SignDataChunkUpdate("one", 3));
    const char* first = manager->SignDataChunkFinish();
    const std::string firstText = first;
    ASSERT_TRUE(manager->SignDataChunkInit());
    ASSERT_TRUE(manager->SignDataChunkUpdate("two", 3));
    const char* second = manager->SignDataChunkFinish();
    EXPECT_EQ(first, second);
    EXPECT_NE(firstText, second);
}

TEST_F(CryptoTest, SignatureElementIsCheckedAgainstTheRestOfTheText) {
    auto manager = MakeSigner();
    const std::string before = "<?xml version=\"1.0\"?>\n<savegame>\n  <info/>\n  ";
    const std::string after = "\n</savegame>\n";
    const std::string signedText = SignedDocument(*manager, before, after);
    const std::string earlier = "<signature>" + std::string(manager->SignatureTextLength(), 'A') + "</signature>";
    const std::string twice = SignedDocument(*manager, before + earlier, after);
    std::string changed = signedText;
    changed[changed.size() - 2] = ' ';

    struct Case {
        std::string text;
        int result;
    } cases[] = {
        {signedText, 1},
        {twice, 1},   // the last element counts; the earlier one is signed text
        {changed, 0},
        {before + after, -2},
        {before + "</signature>" + after, -2},
        {before + "<signature></signature>" + after, -3},
        {before + "<signature>abc</signature>" + after, 0},
        {"", -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager->VerifySignatureElement(c.text.data(), c.text.size()), c.result) << c.text;

    auto otherKey = std::make_unique<CryptoManager>();
    otherKey->SetPublicKey(Keys().otherPublicPem.data(), Keys().otherPublicPem.size());
    otherKey->SetReady(true);
    EXPECT_EQ(otherKey->VerifySignatureElement(signedText.data(), signedText.size()), 0);
}

// The check in pieces answers what the whole text answers, wherever the pieces are cut, and
// holds back no more than the signature element.
TEST_F(CryptoTest, SignatureElementInPiecesAnswersAsTheWholeText) {
    auto manager = MakeSigner();
    const std::string before = "<?xml version=\"1.0\"?>\n<savegame>\n  <info name=\"<signatur\"/>\n  ";
    const std::string after = "\n</savegame>\n";
    const std::string signedText = SignedDocument(*manager, before, after);
    const std::string earlier = "<signature>" + std::string(manager->SignatureTextLength(), 'A') + "</signature>";
    struct Case {
        std::string text;
        int result;
    } cases[] = {
        {signedText, 1},
        {SignedDocument(*manager, before + earlier, after), 1},
        // An open tag after the last element, and tag beginnings that come to nothing, are signed text.
        {SignedDocument(*manager, before + "<<signature", "</signatur<" + after + "<!-- <signature> -->"), 1},
        // A second close tag makes one element of both: too long for a signature.
        {signedText + "</signature>", 0},
        {before + after, -2},
        {before + "</signature>" + after, -2},
        {before + "<signature></signature>" + after, -3},
        {before + "<signature>abc</signature>" + after, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(manager->VerifySignatureElement(c.text.data(), c.text.size()), c.result) << c.text;
        for (size_t piece : {1, 2, 3, 5, 11, 12, 13, 97}) {
            SignatureElementCheck check(*manager);
            for (size_t at = 0; at < c.text.size(); at += piece)
                check.Update(c.text.data() + at, std::min(piece, c.text.size() - at));
            EXPECT_EQ(check.Finish(), c.result) << "pieces of " << piece << ": " << c.text;
            EXPECT_LE(check.GetPeakHeldBytes(), 2 * manager->SignatureTextLength() + 24);
        }
    }

    // Any one byte changed in the signed text or the tags fails. (Inside the Base64 text a
    // change may touch only the padding bits of its last group, which carry no signature.)
    const size_t signatureStart = signedText.find("<signature>") + 11;
    const size_t signatureEnd = signedText.find("</signature>");
    for (size_t at = 0; at < signedText.size(); ++at) {
        if (at >= signatureStart && at < signatureEnd)
            continue;
        std::string changed = signedText;
        changed[at] = char(changed[at] ^ 0x01);
        SignatureElementCheck check(*manager);
        for (size_t piece = 0; piece < changed.size(); piece += 7)
            check.Update(changed.data() + piece, std::min<size_t>(7, changed.size() - piece));
        EXPECT_NE(check.Finish(), 1) << "byte " << at;
    }
}

// --- payloads -----------------------------------------------------------------------------

const std::string kPayloadKey = "0123456789abcdef0123456789abcdef";

std::string EncryptPayload(const std::string& plain, const std::string& iv = "twelve-bytes") {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::string out = iv;
    out.resize(12 + plain.size() + 16);
    int produced = 0, finalBytes = 0;
    EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_EncryptInit_ex(context, nullptr, nullptr, reinterpret_cast<const unsigned char*>(kPayloadKey.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(&out[12]), &produced,
                      reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(&out[12 + produced]), &finalBytes);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, &out[12 + plain.size()]);
    EVP_CIPHER_CTX_free(context);
    return out;
}

class CryptoPayloadTest : public CryptoTest {
protected:
    void SetUp() override {
        CryptoTest::SetUp();
        auto key = std::make_unique<CryptoString>(32);
        key->AddString(kPayloadKey.c_str());
        manager_.SetPayloadKey(std::move(key));
        manager_.SetReady(true);
        buffer_ = std::make_unique<DecryptionBuffer>();
    }
    void TearDown() override {
        manager_.Release();
        CryptoTest::TearDown();
    }

    std::string Take(unsigned char* plain, size_t length) {
        std::string text = plain ? std::string(reinterpret_cast<char*>(plain), length) : "(null)";
        SecureFree(plain, length + 1);
        return text;
    }
    std::string Feed(const std::string& piece, bool last = false) {
        size_t length = 0;
        unsigned char* plain = manager_.DecryptMarkedPayload(
            *buffer_, reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), &length, last);
        return Take(plain, length);
    }

    CryptoManager manager_;
    std::unique_ptr<DecryptionBuffer> buffer_;
};

TEST_F(CryptoPayloadTest, PayloadDecryptsAndTamperingIsRefused) {
    const std::string reply = "<reply status=\"ok\"/>";
    const std::string payload = EncryptPayload(reply);
    size_t length = 0;
    auto decrypt = [&](const std::string& data, const CryptoManager* manager) {
        unsigned char* plain =
            DecryptData(manager, reinterpret_cast<const unsigned char*>(data.data()), data.size(), &length);
        return Take(plain, length);
    };
    EXPECT_EQ(decrypt(payload, &manager_), reply);
    EXPECT_EQ(decrypt(EncryptPayload(""), &manager_), "");

    struct Case {
        std::string data;
        const char* message;
    } cases[] = {
        {payload.substr(0, 27), "DecryptData: Input data too short"},
        {std::string(payload).replace(15, 1, "#"), "DecryptData: EVP_DecryptFinal_ex failed - "},
        {std::string(payload).replace(payload.size() - 1, 1, "#"), "DecryptData: EVP_DecryptFinal_ex failed - "},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        EXPECT_EQ(decrypt(c.data, &manager_), "(null)");
        EXPECT_TRUE(capture.Heard(c.message)) << c.message;
    }
    TestLog::Capture capture;
    CryptoManager keyless;
    EXPECT_EQ(decrypt(payload, &keyless), "(null)");
    EXPECT_TRUE(capture.Heard("DecryptData: No valid key provided"));
}

TEST_F(CryptoPayloadTest, MarkedPayloadArrivesInPieces) {
    const std::string reply = "<reply>" + std::string(300, 'r') + "</reply>";
    const std::string payload = EncryptPayload(reply);
    const size_t half = payload.size() / 2;

    EXPECT_EQ(Feed("^^VRD^^" + payload.substr(0, half)), "(null)");
    EXPECT_EQ(buffer_->state, DecryptionBuffer::Collecting);
    EXPECT_EQ(Feed(payload.substr(half) + "$$VRD$$"), reply);
    EXPECT_EQ(buffer_->state, DecryptionBuffer::Decrypted);

    // "$$" start, end marker split between pieces, and the empty last piece of a finished transfer.
    *buffer_ = DecryptionBuffer();
    EXPECT_EQ(Feed("$$" + payload.substr(0, 20)), "(null)");
    EXPECT_EQ(Feed(payload.substr(20) + "$$VR"), "(null)");
    EXPECT_EQ(Feed("D$$"), reply);

    *buffer_ = DecryptionBuffer();
    EXPECT_EQ(Feed("$$" + payload), "(null)");
    EXPECT_EQ(Feed("", true), reply);

    // Unmarked replies are taken whole only.
    *buffer_ = DecryptionBuffer();
    EXPECT_EQ(Feed(payload, true), reply);
}

// The online client feeds a body piece by piece with last unset, then an empty last
// piece: a reply without markers must come through that way too, and the next reply
// starts afresh once one is decrypted.
TEST_F(CryptoPayloadTest, UnmarkedReplyInPiecesDecryptsWithTheLastPiece) {
    const std::string reply = "<reply>" + std::string(300, 'u') + "</reply>";
    const std::string payload = EncryptPayload(reply);
    struct Case {
        const char* name;
        std::vector<size_t> cuts;
    } cases[] = {{"one piece", {}}, {"three pieces", {10, 200}}, {"again", {1}}};
    for (const Case& c : cases) {
        size_t from = 0;
        std::vector<size_t> ends = c.cuts;
        ends.push_back(payload.size());
        for (size_t end : ends) {
            EXPECT_EQ(Feed(payload.substr(from, end - from)), "(null)") << c.name;
            from = end;
        }
        EXPECT_EQ(Feed("", true), reply) << c.name;
        EXPECT_EQ(buffer_->state, DecryptionBuffer::Decrypted) << c.name;
    }
}

TEST_F(CryptoPayloadTest, CiphertextPieceBeginningWithDollarsIsNotCut) {
    const std::string reply = "<reply/>";
    const std::string payload = EncryptPayload(reply, "IV-ab$$cdefg");
    EXPECT_EQ(Feed("^^VRD^^" + payload.substr(0, 5)), "(null)");
    EXPECT_EQ(Feed(payload.substr(5) + "$$VRD$$"), reply);
}

TEST_F(CryptoPayloadTest, OverflowAndRestartAreReported) {
    const std::string reply = "<reply/>";
    const std::string payload = EncryptPayload(reply);
    {
        TestLog::Capture capture;
        EXPECT_EQ(Feed("^^VRD^^" + std::string(60000, 'x')), "(null)");
        EXPECT_EQ(Feed(std::string(6000, 'x')), "(null)");
        EXPECT_TRUE(capture.Heard("Out of decryption buffer space"));
        EXPECT_EQ(buffer_->used, 60000u);
    }
    TestLog::Capture capture;
    EXPECT_EQ(Feed("^^VRD^^" + payload + "$$VRD$$"), reply);
    EXPECT_TRUE(capture.Heard("Incomplete decryption buffer"));
}

// --- XML manager --------------------------------------------------------------------------

TEST(XMLManagerNames, MaskAndUnmask) {
    struct Case {
        std::string path;
        const char* ext;
        bool personal;
        uint64_t maxSize;
        int32_t verify;
        bool sign, useThread, async;
        const char* masked;
        const char* unmaskedPath;
    } cases[] = {
        {"a\\b c.xml", "xml", false, 0, 3, false, false, false, "file:///a/b%20c.xml?ext=xml", "a/b c.xml"},
        {"libraries\\wares", "xml xml.gz", false, 0, 3, false, false, false,
         "file:///libraries/wares?ext=xml%20xml.gz", "libraries/wares"},
        {"x.xml.gz", "", true, 4096, -1, true, true, true,
         "personal:///x.xml.gz?ext=&maxsize=0x1000&verify=-1&sign=&usethread=async", "x.xml.gz"},
        {"q?&=%.xml", "xml", true, 0, 0, false, true, false, "personal:///q%3F%26%3D%25.xml?ext=xml&verify=0&usethread=",
         "q?&=%.xml"},
    };
    for (Case& c : cases) {
        const std::string masked =
            XMLManager::MaskFilename(c.path, c.ext, c.personal, c.maxSize, c.verify, c.sign, c.useThread, c.async);
        EXPECT_EQ(masked, c.masked);
        XMLManager::FileOptions options;
        ASSERT_TRUE(XMLManager::UnmaskFilename(masked.c_str(), options)) << masked;
        EXPECT_EQ(options.path, c.unmaskedPath);
        EXPECT_EQ(options.ext, c.ext);
        EXPECT_EQ(options.personal, c.personal);
        EXPECT_EQ(options.maxSize, c.maxSize);
        EXPECT_EQ(options.verify, c.verify);
        EXPECT_EQ(options.sign, c.sign);
        EXPECT_EQ(options.useThread, c.useThread);
        EXPECT_EQ(options.async, c.async);
        EXPECT_EQ(options.gz, c.path.ends_with(".gz"));
    }

    XMLManager::FileOptions options;
    ASSERT_TRUE(XMLManager::UnmaskFilename("file:///p?ext=xml&sign&verify=1&usethread=ASYNC&x=%00y", options));
    EXPECT_FALSE(options.sign);
    EXPECT_EQ(options.verify, 1);
    EXPECT_TRUE(options.useThread);
    EXPECT_FALSE(options.async);
    for (const char* bad : {"personal://x", "FILE:///x", "", "file://"}) {
        TestLog::Capture capture;
        EXPECT_FALSE(XMLManager::UnmaskFilename(bad, options)) << bad;
        EXPECT_TRUE(capture.Heard("does neither begin with file:/// nor with personal:///.")) << bad;
    }
}

// A game folder and a personal folder in a fresh temporary directory, with the file
// layer, a crypto session and the XML manager running on them.
class XMLManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vesk-xmlmanager-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "game");
        oldDirectory_ = fs::current_path();
        fs::current_path(root_ / "game");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        CryptoSession::Create();
        ZynLib::FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
        personal_ = ZynLib::FileIO::Get()->GetPersonalRoot();
        manager_ = XMLManager::Create();
    }
    void TearDown() override {
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        fs::current_path(oldDirectory_);
        fs::remove_all(root_);
    }

    static void WriteFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteGame(const std::string& name, const std::string& text) { WriteFile(root_ / "game" / name, text); }

    // Key files outside the source tree, named by the settings.
    void InstallKeys(const std::string& phrase = Keys().passPhrase) {
        XMLManager::KeySettings settings;
        settings.publicKey = (root_ / "keys/public.pem").string();
        settings.privateKey = (root_ / "keys/private.pem").string();
        settings.passPhrase = (root_ / "keys/phrase").string();
        WriteFile(settings.publicKey, Keys().publicPem);
        WriteFile(settings.privateKey, Keys().privatePem);
        WriteFile(settings.passPhrase, phrase + "\n");
        manager_->SetKeySettings(settings);
        manager_->SetUpCryptoManager();
    }

    static std::string Serialise(const xmlDoc* doc) {
        XMLBufferPtr buffer = XMLManager::SaveDocumentToBuffer(doc, false, false, "UTF-8");
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                           static_cast<size_t>(xmlBufferLength(buffer.get())));
    }

    fs::path root_;
    fs::path oldDirectory_;
    std::string personal_;
    XMLManager* manager_ = nullptr;
};

TEST_F(XMLManagerTest, SignedOutputVerifiesWhenReadBack) {
    InstallKeys();
    ASSERT_TRUE(manager_->GetCryptoManager()->IsReady());
    const std::string source = R"(<savegame><info name="Kestrel"/><signature/></savegame>)";
    XMLDocPtr doc = manager_->LoadDocumentFromMemory(source.data(), source.size(), "save", nullptr, false);
    ASSERT_TRUE(doc);
    for (const char* name : {"save.xml", "save.xml.gz"}) {
        std::string path = name;
        const std::string masked = XMLManager::MaskFilename(path, "", true, 0, 3, true);
        ASSERT_GT(xmlSaveFormatFileEnc(masked.c_str(), doc.get(), "UTF-8", 1), 0) << name;
    }
    EXPECT_EQ(manager_->VerifyEmbeddedSignature("save", false), 1);
    EXPECT_EQ(manager_->VerifyEmbeddedSignature("save", true), 1);

    const std::string text = ReadFile(personal_ + "save.xml");
    EXPECT_EQ(text.find("<signature/>"), std::string::npos);
    const size_t open = text.find("<signature>");
    ASSERT_NE(open, std::string::npos);
    EXPECT_EQ(text.find("</signature>"), open + 11 + manager_->GetCryptoManager()->SignatureTextLength());
    EXPECT_FALSE(fs::exists(personal_ + "save.xml.tmp"));

    std::string changed = text;
    changed.replace(changed.find("Kestrel"), 7, "Kestrex");
    WriteFile(personal_ + "save.xml", changed);
    EXPECT_EQ(manager_->VerifyEmbeddedSignature("save", false), 0);
    EXPECT_EQ(manager_->VerifyEmbeddedSignature("missing", false), -1);
}

TEST_F(XMLManagerTest, PlaceholderSplitBetweenChunksIsStillFound) {
    InstallKeys();
    const std::string document = "<settings><volume>1</volume><signature/></settings>\n";
    const size_t split = document.find("<signature/>") + 5;
    void* output = XMLManager::OutputOpenCallback("personal:///split.xml?ext=&sign=");
    ASSERT_NE(output, nullptr);
    for (const std::string& chunk : {document.substr(0, 3), document.substr(3, split - 3), document.substr(split)})
        EXPECT_EQ(XMLManager::OutputWriteCallback(output, chunk.data(), static_cast<int>(chunk.size())),
                  static_cast<int>(chunk.size()));
    EXPECT_EQ(XMLManager::OutputCloseCallback(output), 0);
    EXPECT_EQ(manager_->VerifyEmbeddedSignature("split", false), 1);
}

// A save larger than any read piece is checked as it is read and inflated: the check reads
// at most one piece at a time and holds back only the signature, and a change anywhere, in
// the text or in the compressed file, still fails.
TEST_F(XMLManagerTest, LargeSaveIsVerifiedPieceByPieceAndTamperingFails) {
    InstallKeys();
    // Hexadecimal noise compresses to about half, so the compressed file spans several pieces.
    std::mt19937 random(20261218);
    std::string document = "<savegame>\n";
    while (document.size() < (4u << 20)) {
        char line[64];
        std::snprintf(line, sizeof(line), "<entry v=\"%08x%08x%08x%08x\"/>\n", unsigned(random()),
                      unsigned(random()), unsigned(random()), unsigned(random()));
        document += line;
    }
    document += "<signature/></savegame>\n";
    void* output = XMLManager::OutputOpenCallback("personal:///big.xml.gz?ext=&sign=");
    ASSERT_NE(output, nullptr);
    for (size_t at = 0; at < document.size(); at += 65536) {
        const int piece = int(std::min<size_t>(65536, document.size() - at));
        ASSERT_EQ(XMLManager::OutputWriteCallback(output, document.data() + at, piece), piece);
    }
    ASSERT_EQ(XMLManager::OutputCloseCallback(output), 0);
    const std::string compressed = ReadFile(personal_ + "big.xml.gz");
    ASSERT_GT(compressed.size(), size_t(1) << 20);

    static size_t pieces, largestPiece, held;
    pieces = largestPiece = held = 0;
    XMLManager::SetVerifyPieceHook([](size_t readBytes, size_t heldBytes) {
        ++pieces;
        largestPiece = std::max(largestPiece, readBytes);
        held = std::max(held, heldBytes);
    });
    EXPECT_EQ(manager_->VerifyEmbeddedSignature("big", true), 1);
    EXPECT_GE(pieces, 2u);
    EXPECT_LE(largestPiece, size_t(1) << 20);
    EXPECT_LE(held, 2 * manager_->GetCryptoManager()->SignatureTextLength() + 24);
    XMLManager::SetVerifyPieceHook(nullptr);

    // The same text uncompressed; then one byte changed at the start, in the middle and
    // after the signature element.
    const std::string text = [&] {
        std::string inflated(document.size() + 4096, '\0');
        uLongf length = uLongf(inflated.size());
        z_stream stream{};
        inflateInit2(&stream, 16 + MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        stream.avail_in = uInt(compressed.size());
        stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
        stream.avail_out = uInt(length);
        EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
        inflated.resize(stream.total_out);
        inflateEnd(&stream);
        return inflated;
    }();
    WriteFile(personal_ + "plain.xml", text);
    EXPECT_EQ(manager_->VerifyEmbeddedSignature("plain", false), 1);
    for (size_t at : {size_t(1), text.size() / 2, text.size() - 3}) {
        std::string changed = text;
        changed[at] = char(changed[at] ^ 0x20);
        WriteFile(personal_ + "plain.xml", changed);
        EXPECT_EQ(manager_->VerifyEmbeddedSignature("plain", false), 0) << "byte " << at;
    }

    // Compressed: a changed byte in the deflate data or the trailer, a cut file and bytes
    // after the last member are refused as unreadable.
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"deflate data", compressed},
        {"trailer crc", compressed},
        {"cut", compressed.substr(0, compressed.size() - 100)},
        {"appended", compressed + "garbage!"},
    };
    cases[0].file[compressed.size() / 2] ^= 0x10;
    cases[1].file[compressed.size() - 6] ^= 0x01;
    for (const Case& c : cases) {
        TestLog::Capture capture;
        WriteFile(personal_ + "big.xml.gz", c.file);
        EXPECT_EQ(manager_->VerifyEmbeddedSignature("big", true), -1) << c.what;
        EXPECT_TRUE(capture.Heard("XMLManager::VerifyEmbeddedSignature(): Failed to open the file: big")) << c.what;
    }
}

TEST_F(XMLManagerTest, SignedOutputFailuresAreReportedAndTheDocumentKept) {
    struct Case {
        bool keys;
        const char* document;
        const char* message;
        const char* written;
    } cases[] = {
        {true, "<settings/>",
         "ZynLib::XMLOutputCloseCallback(): Signature requested for file 'nosig.xml' but there was no signature node",
         "<settings/>"},
        {false, "<settings><signature/></settings>",
         "ZynLib::XMLOutputCloseCallback(): Signature construction failed for file 'nosig.xml'",
         "<settings></settings>"},
    };
    for (const Case& c : cases) {
        if (c.keys) {
            InstallKeys();
        } else {
            manager_->SetKeySettings({});   // the default key files do not exist here
            manager_->SetUpCryptoManager();
        }
        TestLog::Capture capture;
        void* output = XMLManager::OutputOpenCallback("personal:///nosig.xml?ext=&sign=");
        ASSERT_NE(output, nullptr);
        XMLManager::OutputWriteCallback(output, c.document, static_cast<int>(std::strlen(c.document)));
        EXPECT_EQ(XMLManager::OutputCloseCallback(output), -1);
        EXPECT_TRUE(capture.Heard(c.message)) << c.message;
        EXPECT_EQ(ReadFile(personal_ + "nosig.xml"), c.written);
    }
}

TEST_F(XMLManagerTest, KeysThatDoNotLoadLeaveTheManagerNotReady) {
    TestLog::Capture capture;
    InstallKeys("wrong-pass-phrase");
    ASSERT_NE(manager_->GetCryptoManager(), nullptr);
    EXPECT_FALSE(manager_->GetCryptoManager()->IsReady());
    EXPECT_TRUE(capture.Heard("XMLManager::SetUpCryptoManager(): Failed to decode the signing key"));
    for (const TestLog::Message& message : capture.Messages())
        EXPECT_EQ(message.text.find("wrong-pass-phrase"), std::string::npos) << message.text;

    WriteFile(personal_ + "s.xml", "<s><signature>abc</signature></s>");
    EXPECT_EQ(manager_->VerifyEmbeddedSignature("s", false), 0);
    EXPECT_TRUE(capture.Heard("CryptoManager::VerifyDataBase64() CryptoManager not initialised"));

}

TEST_F(XMLManagerTest, BrokenAndHostileDocumentsAreRefusedSafely) {
    TestLog::Capture capture;
    EXPECT_FALSE(manager_->LoadDocumentFromMemory("<a><b></a>", 10, "broken", nullptr, false));
    EXPECT_TRUE(capture.Heard("LIBXML2: broken line 1"));

    // Entities are never expanded from files, not even from the game folder.
    WriteGame("secret.txt", "top-secret");
    const std::string hostile = R"(<!DOCTYPE r [<!ENTITY e SYSTEM "file:///secret.txt?ext=">]><r>&e;</r>)";
    XMLDocPtr doc = manager_->LoadDocumentFromMemory(hostile.data(), hostile.size(), "hostile", nullptr, false);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Serialise(doc.get()).find("top-secret"), std::string::npos);

    EXPECT_FALSE(xmlReadFile("file:///missing.xml?ext=", nullptr, 0));
    EXPECT_TRUE(capture.Heard("XMLManager::InputOpenCallback(): Failed to open the file: missing.xml"));

    const char* schema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
        <xs:element name="a"><xs:complexType/></xs:element></xs:schema>)";
    EXPECT_TRUE(manager_->LoadDocumentFromMemory("<a/>", 4, "valid", schema, true));
    EXPECT_FALSE(manager_->HasValidationFailed());
    EXPECT_FALSE(manager_->LoadDocumentFromMemory("<b/>", 4, "invalid", schema, true));
    EXPECT_TRUE(manager_->HasValidationFailed());
    EXPECT_TRUE(capture.Heard("XMLManager::ValidateAgainstSchema(): Document 'invalid' failed validation"));
}

TEST_F(XMLManagerTest, SaveToBufferFormats) {
    XMLDocPtr doc = manager_->LoadDocumentFromMemory("<a><b/></a>", 11, "doc", nullptr, false);
    const auto text = [](const XMLBufferPtr& buffer) {
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())));
    };
    EXPECT_EQ(text(XMLManager::SaveDocumentToBuffer(doc.get(), true, true, "UTF-8")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b/>\n</a>\n");
    EXPECT_EQ(text(XMLManager::SaveDocumentToBuffer(doc.get(), true, false, "UTF-8")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n<b/>\n</a>\n");
    XMLBufferPtr empty = XMLManager::SaveDocumentToBuffer(nullptr, true, true, "UTF-8");
    ASSERT_TRUE(empty);
    EXPECT_EQ(xmlBufferLength(empty.get()), 0);
    EXPECT_EQ(xmlBufferLength(XMLManager::SaveDocumentToBuffer(doc.get(), false, false, "no-such-encoding").get()), 0);
}

TEST_F(XMLManagerTest, PartFilesAndPatchesAmendTheBaseDocument) {
    WriteGame("libraries/wares.xml", R"(<wares><ware id="a" price="1"/><ware id="b"/><ware id="c">text</ware></wares>)");
    WriteGame("libraries/wares_1.xml", R"(<wares extra="1"><ware id="m"/></wares>)");
    WriteGame("libraries/wares_2.xml", R"xml(<diff>
        <add sel="/wares"><ware id="n"/><ware id="o"/></add>
        <add sel="/wares/ware[@id='a']" pos="before"><ware id="p"/></add>
        <add sel="/wares/ware[@id='a']" type="@colour">red</add>
        <replace sel="/wares/ware[@id='a']/@price">5</replace>
        <Replace sel="/wares/ware[@id='c']/text()">new</Replace>
        <remove sel="/wares/ware[@id='b']"/>
        <add sel="/wares/ware[@id='zzz']" silent="true"><x/></add>
        <add sel="/wares/ware[@id='zzz']"><x/></add>
        <add sel="/wares" if="count(/wares/ware) &gt; 100"><ware id="never"/></add>
        <insert sel="/wares"/>
        <remove/>
    </diff>)xml");
    WriteGame("libraries/wares_4.xml", "<other/>");

    XMLManager::PatchList patches;
    manager_->FindFiles(patches, "libraries/wares", false, false, false, true, true);
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[1].name, "libraries/wares_2");
    patches[1].extension = 3;
    patches.push_back({"libraries/wares_4", false, 0});
    patches.push_back({"libraries/wares_9", false, 0});

    TestLog::Capture capture;
    XMLDocPtr doc = manager_->LoadWithPatches("libraries/wares", "xml xml.gz", false, patches, 3, nullptr, false);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Serialise(doc.get()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<wares extra=\"1\"><ware id=\"p\" xxi=\"3\"/><ware id=\"a\" price=\"5\" colour=\"red\"/>"
              "<ware id=\"c\">new</ware><ware id=\"m\" xxi=\"0\"/><ware id=\"n\" xxi=\"3\"/><ware id=\"o\" xxi=\"3\"/>"
              "</wares>\n");
    const std::vector<std::string> expected = {
        "No matching node for path '/wares/ware[@id='zzz']' in patch file 'libraries/wares_2'. Skipping node.",
        "Unknown node 'insert' in XML patch file 'libraries/wares_2'. Skipping node.",
        "Missing 'sel' attribute in 'remove' node in patch file 'libraries/wares_2'. Skipping node.",
        "Root node name 'other' in file 'libraries/wares_4' is not 'diff' for patch file or 'wares' for merge file",
        "Error loading from XML merge/patch file 'libraries/wares_9'.",
    };
    for (const std::string& message : expected)
        EXPECT_TRUE(capture.Heard(message)) << message;
    size_t matchMessages = 0;
    for (const TestLog::Message& message : capture.Messages())
        matchMessages += message.text.find("No matching node") != std::string::npos;
    EXPECT_EQ(matchMessages, 1u);   // the silent one said nothing

    EXPECT_FALSE(manager_->LoadWithPatches("libraries/none", "xml", false, patches, 3, nullptr, false));
}

TEST_F(XMLManagerTest, ValidationFollowsTheSchemaTheDocumentNames) {
    WriteGame("libraries/ware.xsd", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
        <xs:element name="ware"><xs:complexType><xs:attribute name="id" use="required"/></xs:complexType>
        </xs:element></xs:schema>)");
    const char* head = R"(<ware xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation=)";
    WriteGame("libraries/good.xml", std::string(head) + R"("ware.xsd" id="x"/>)");
    WriteGame("libraries/bad.xml", std::string(head) + R"("ware.xsd"/>)");
    WriteGame("libraries/patch.xml", std::string(head) + R"("diff.xsd"/>)");
    WriteGame("libraries/noschema.xml", std::string(head) + R"("missing.xsd" id="x"/>)");

    TestLog::Capture capture;
    struct Case {
        const char* name;
        bool loads;
    } cases[] = {{"libraries/good", true}, {"libraries/bad", false}, {"libraries/patch", true},
                 {"libraries/noschema", false}, {"libraries/noschema", false}};
    for (const Case& c : cases)
        EXPECT_EQ(bool(manager_->LoadWithPatches(c.name, "xml", false, {}, 3, nullptr, true)), c.loads) << c.name;
    EXPECT_TRUE(manager_->HasValidationFailed());
    EXPECT_TRUE(capture.Heard("XMLSchema 'libraries\\missing' can not be loaded or is not well-formed."));
    EXPECT_TRUE(capture.Heard("The schema 'libraries\\missing' is invalid."));
    // Without validation the same files load unchecked.
    EXPECT_TRUE(manager_->LoadWithPatches("libraries/bad", "xml", false, {}, 3, nullptr, false));
}

}  // namespace
