// A throwaway game folder and personal folder for file-layer tests: a mkdtemp tree whose
// "game" folder becomes the working directory (the game root is "./") and whose "config"
// folder becomes XDG_CONFIG_HOME. The working directory, the environment and the tree are
// restored and removed afterwards.
#pragma once
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zynlib/io/cataloglist.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"

namespace TestFiles {

// Sets or unsets an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

inline void WriteFile(const std::string& path, std::string_view content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One catalog line per file: path, size, time and a 32-character digest.
struct CatalogFile {
    std::string path;
    std::string content;
};

class Tree {
public:
    Tree() : xdg_("XDG_CONFIG_HOME", nullptr) {
        // A death test's child runs the test body again and dies without cleaning up: it
        // takes over its parent's tree, which the parent removes.
        if (const char* inherited = std::getenv(kInheritedRoot)) {
            root = inherited;
        } else {
            char pattern[] = "/tmp/vesk-fileio-XXXXXX";
            const char* made = mkdtemp(pattern);
            EXPECT_NE(made, nullptr);
            root = made ? made : "/tmp/vesk-fileio-failed";
            owner_ = true;
            setenv(kInheritedRoot, root.c_str(), 1);
        }
        game = root + "/game/";
        config = root + "/config";
        std::filesystem::create_directories(game);
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            oldCwd_ = cwd;
        EXPECT_EQ(chdir(game.c_str()), 0);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~Tree() {
        // The loader stops first: a request still running may read a catalog entry.
        ZynLib::FileIO::Destroy();
        if (catalogs)
            CatalogList::Destroy();
        if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << oldCwd_;
        if (owner_) {
            unsetenv(kInheritedRoot);
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // Creates and initialises the file layer on this tree.
    ZynLib::FileIO* Start(bool preferLooseFiles = false, ZynLib::FileIOClassCallback* callback = nullptr,
                          uint32_t personalFolderId = 0) {
        ZynLib::FileIO* fileIO = ZynLib::FileIO::Create();
        fileIO->Init("Vorlund", "Vesk", preferLooseFiles, callback, personalFolderId);
        return fileIO;
    }

    std::string Personal() const { return config + "/Vorlund/Vesk/"; }

    // Writes catalog `base` (.cat and .dat, relative to the game folder) for ImportCatalogs;
    // unregistered, it is only found beside a registered one (a "_sig" catalog).
    void AddCatalog(const std::string& base, const std::vector<CatalogFile>& files, int32_t extensionIndex = 0,
                    bool registered = true) {
        std::string index, data;
        for (const CatalogFile& file : files) {
            index += file.path + " " + std::to_string(file.content.size()) + " 0 " + std::string(32, 'f') + "\n";
            data += file.content;
        }
        WriteFile(game + base + ".cat", index);
        WriteFile(game + base + ".dat", data);
        if (registered)
            pending_.push_back({base, extensionIndex});
    }
    // Adds the registered catalogs in order and imports them through the file layer.
    void ImportCatalogs() {
        catalogs = CatalogList::Create();
        for (const auto& [base, extension] : pending_)
            (void)catalogs->AddNewCatalog(base, false, "", false, extension);  // the tests check what was found
        catalogs->ImportCatalogs();
    }

    std::string root;
    std::string game;  // ends in "/"
    std::string config;
    CatalogList* catalogs = nullptr;  // the process's list once ImportCatalogs made it

private:
    static constexpr const char* kInheritedRoot = "VESK_TEST_FILEIO_TREE";
    ScopedEnv xdg_;
    bool owner_ = false;
    std::string oldCwd_;
    std::vector<std::pair<std::string, int32_t>> pending_;
};

// Reads a file through the loader and waits; the data is owned by the result.
struct Loaded {
    uint32_t result = 0;
    ZynLib::FileIO::ResultData data;
    std::string Text() const { return std::string(static_cast<const char*>(data.data), data.size); }
    bool ZeroTerminated() const { return data.data && static_cast<const char*>(data.data)[data.size] == '\0'; }
    ~Loaded() { ZynLib::FreeRequestData(data); }
};

inline void Load(ZynLib::FileIO::RequestInfo info, Loaded& out) {
    ZynLib::FileIO::RequestPtr handle;
    ZynLib::FileIO::LoadFile(handle, info);
    out.result = ZynLib::FileIO::WaitForResult(handle, &out.data);
}

// A test-only RSA key pair, made once per process: data-file signatures and the public key
// the file layer reads from "keys/fileio-public.pem".
class TestKey {
public:
    static TestKey& Get() {
        static TestKey key;
        return key;
    }
    std::string PublicPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key_);
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        std::string pem(data, size_t(length));
        BIO_free(bio);
        return pem;
    }
    std::string Sign(const std::string& data) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        size_t length = 0;
        EVP_DigestSignInit(context, nullptr, EVP_sha512(), nullptr, key_);
        EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        std::string signature(length, '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(context);
        signature.resize(length);
        return signature;
    }

private:
    // A small key keeps the test quick; the check does not depend on the size.
    TestKey() : key_(EVP_RSA_gen(2048)) {}
    ~TestKey() { EVP_PKEY_free(key_); }
    EVP_PKEY* key_;
};

}  // namespace TestFiles
