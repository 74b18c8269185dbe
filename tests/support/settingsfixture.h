// A game folder and personal folder with the file layer and the XML manager up, for the
// settings store and progress tracker tests; optionally with test-only signing keys.
#pragma once
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "fileiotree.h"
#include "testkeys.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/xml/xmlmanager.h"

namespace TestSettings {

// Test-only signing keys made at run time; 1024 bits keep the sanitizer build quick.
struct Keys {
    std::string publicPem;
    std::string privatePem;
    std::string passPhrase = "settings-test-phrase";
};

inline const Keys& GetKeys() {
    static const Keys keys = [] {
        Keys made;
        TestKeys::PemPair pair = TestKeys::Generate(made.passPhrase);
        made.publicPem = std::move(pair.publicPem);
        made.privatePem = std::move(pair.privatePem);
        return made;
    }();
    return keys;
}

class Fixture : public testing::Test {
protected:
    void SetUp() override {
        CryptoSession::Create();
        tree_.Start();
        manager_ = XMLManager::Create();
    }
    void TearDown() override {
        XMLManager::Destroy();
        CryptoSession::Destroy();
    }

    // Keys in files outside both folders, named by the XML manager's key settings.
    void InstallKeys() {
        XMLManager::KeySettings settings;
        settings.publicKey = tree_.root + "/keys/public.pem";
        settings.privateKey = tree_.root + "/keys/private.pem";
        settings.passPhrase = tree_.root + "/keys/phrase";
        TestFiles::WriteFile(settings.publicKey, GetKeys().publicPem);
        TestFiles::WriteFile(settings.privateKey, GetKeys().privatePem);
        TestFiles::WriteFile(settings.passPhrase, GetKeys().passPhrase + "\n");
        manager_->SetKeySettings(settings);
        manager_->SetUpCryptoManager();
    }

    std::string Personal(const std::string& name) const { return tree_.Personal() + name; }
    std::string Game(const std::string& name) const { return tree_.game + name; }
    void WritePersonal(const std::string& name, std::string_view text) { TestFiles::WriteFile(Personal(name), text); }
    void WriteGame(const std::string& name, std::string_view text) { TestFiles::WriteFile(Game(name), text); }
    std::string ReadPersonal(const std::string& name) const { return TestFiles::ReadFile(Personal(name)); }
    bool PersonalExists(const std::string& name) const { return std::filesystem::exists(Personal(name)); }
    void WritePersonalGzip(const std::string& name, std::string_view text) {
        gzFile file = gzopen(Personal(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(gzwrite(file, text.data(), unsigned(text.size())), int(text.size()));
        gzclose(file);
    }
    // Makes a personal file look `seconds` old, so that which of two files is newer never
    // depends on the clock's resolution.
    void AgePersonal(const std::string& name, int seconds) {
        std::filesystem::last_write_time(Personal(name),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
    }

    TestFiles::Tree tree_;
    XMLManager* manager_ = nullptr;
};

}  // namespace TestSettings
