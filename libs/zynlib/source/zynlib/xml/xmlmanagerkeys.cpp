// zynlib/xml/xmlmanagerkeys.cpp
// The signing keys and the check of embedded signatures.
#include "zynlib/xml/xmlmanager.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/io/gzipfile.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/pathname.h"
#include "zynlib/core/smem.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanagerinternal.h"

using ZynLib::FileIO;

using namespace ZynLib::XMLManagerDetail;

namespace {

// --- reading key files --------------------------------------------------------------------

// A file's bytes in OpenSSL memory, wiped when dropped: key files hold secrets.
class SecretFile {
public:
    ~SecretFile() { SecureFree(data_, size_ + 1); }
    bool Read(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        bool ok = std::fseek(file, 0, SEEK_END) == 0;
        const long length = ok ? std::ftell(file) : -1;
        ok = ok && length >= 0 && length < (1 << 20) && std::fseek(file, 0, SEEK_SET) == 0;
        if (ok) {
            data_ = static_cast<char*>(OPENSSL_zalloc(static_cast<size_t>(length) + 1));
            size_ = static_cast<size_t>(length);
            ok = data_ && std::fread(data_, 1, size_, file) == size_;
        }
        std::fclose(file);
        return ok;
    }
    const char* Data() const { return data_; }
    size_t Size() const { return size_; }
    // The first line without its line break.
    size_t FirstLineLength() const {
        size_t length = 0;
        while (length < size_ && data_[length] != '\n' && data_[length] != '\r' && data_[length] != '\0')
            ++length;
        return length;
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};

// A relative setting names a file of the personal folder, else of the game folder.
bool ReadKeyFile(const std::string& setting, SecretFile& file) {
    if (setting.empty())
        return false;
    if (setting[0] == '/')
        return file.Read(setting);
    const FileIO* fileIO = FileIO::Get();
    if (fileIO && fileIO->IsInitialised() && file.Read(fileIO->GetPersonalRoot() + setting))
        return true;
    const std::string gameRoot = fileIO && fileIO->IsInitialised() ? fileIO->GetGameRoot() : std::string("./");
    return file.Read(gameRoot + setting);
}

}  // namespace

// --- keys ---------------------------------------------------------------------------------

void XMLManager::SetUpCryptoManager() {
    cryptoManager_.reset();
    auto manager = std::make_unique<CryptoManager>();

    SecretFile phraseFile, privateKey, publicKey;
    const bool havePhrase = ReadKeyFile(keySettings_.passPhrase, phraseFile);
    const bool havePrivate = ReadKeyFile(keySettings_.privateKey, privateKey);
    const bool havePublic = ReadKeyFile(keySettings_.publicKey, publicKey);
    if (!havePhrase && !havePrivate && !havePublic) {
        // An installation without keys (the bundled content has none) is not broken: it
        // only cannot sign, so one warning in the XML category says so rather than an
        // error per file; a signed save then reports its own failure.
        if (Debug::IsEnabled(Debug::Cat::XML))
            Debug::Print(Debug::Cat::XML, Debug::LevelWarning,
                         "XMLManager::SetUpCryptoManager(): No signing key installed ('%s'): signed files cannot be "
                         "written and embedded signatures not checked",
                         keySettings_.privateKey.c_str());
        cryptoManager_ = std::move(manager);
        return;
    }

    const size_t phraseLength = havePhrase ? phraseFile.FirstLineLength() : 0;
    if (!havePhrase)
        Debug::Error("XMLManager::SetUpCryptoManager(): Failed to read the pass phrase file '%s'",
                     keySettings_.passPhrase.c_str());
    CryptoString phrase(std::max<size_t>(phraseLength, 17));
    if (phraseLength)
        phrase.AddString(phraseFile.Data(), phraseLength);

    if (!havePrivate) {
        Debug::Error("XMLManager::SetUpCryptoManager(): Failed to read the signing key '%s'",
                     keySettings_.privateKey.c_str());
    } else if (!manager->SetPrivateKey(privateKey.Data(), privateKey.Size(), &phrase)) {
        Debug::Error("XMLManager::SetUpCryptoManager(): Failed to decode the signing key '%s' - %s",
                     keySettings_.privateKey.c_str(), OpenSSLErrorText());
    } else {
        const char* error =
            havePublic ? manager->SetPublicKey(publicKey.Data(), publicKey.Size()) : "the file could not be read";
        if (error && *error)
            Debug::Error("XMLManager::SetUpCryptoManager(): Failed to decode the public key '%s' - %s",
                         keySettings_.publicKey.c_str(), error);
        manager->SetReady(!error || !*error);
    }
    phrase.Release();
    cryptoManager_ = std::move(manager);
}

namespace {

// The read size of the signature check: a handful of loader requests for a large save.
constexpr uint64_t kVerifyPiece = uint64_t(1) << 20;

std::atomic<XMLManager::VerifyPieceHook> g_verifyPieceHook{nullptr};

void CheckInflated(void* check, const char* data, size_t length) {
    static_cast<SignatureElementCheck*>(check)->Update(data, length);
}

}  // namespace

void XMLManager::SetVerifyPieceHook(VerifyPieceHook hook) { g_verifyPieceHook.store(hook, std::memory_order_release); }

int XMLManager::VerifyEmbeddedSignature(const char* fileName, bool preferGz) {
    if (!cryptoManager_)
        return -4;
    if (!fileName || !FileIO::Get() || !FileIO::Get()->IsInitialised()) {
        Debug::Error("XMLManager::VerifyEmbeddedSignature(): Failed to open the file: %s", fileName ? fileName : "");
        return -1;
    }
    const ZynLib::FileInfo info = FileIO::FindFile(fileName, GetExtensionList(!preferGz), 0, true, true, true);
    FileIO::RequestInfo request = FileIO::RequestInfo::FromFileInfo(info);
    // Read as stored; the pieces are inflated here, one after the other.
    const bool gzipName = (request.flags & FileIO::Gzip) != 0;
    request.flags &= ~uint32_t(FileIO::Gzip);
    SignatureElementCheck check(*cryptoManager_);
    ZynLib::GzipStreamInflater inflater(info.name.c_str());
    const uint64_t size = info.found ? info.size : 0;
    bool readable = info.found;
    for (uint64_t offset = 0; readable && offset < size;) {
        request.offset = offset;
        request.size = std::min(kVerifyPiece, size - offset);
        FileIO::RequestPtr handle;
        FileIO::LoadFile(handle, request);
        FileIO::ResultData data;
        const uint32_t result = FileIO::WaitForResult(handle, &data);
        readable = result <= FileIO::ResultSignatureFailed && data.size == request.size;
        if (readable) {
            const auto* bytes = static_cast<const uint8_t*>(data.data);
            if (gzipName)
                readable = inflater.Feed(bytes, data.size, &CheckInflated, &check);
            else
                check.Update(static_cast<const char*>(data.data), data.size);
            offset += data.size;
        }
        ZynLib::FreeRequestData(data);
        if (const VerifyPieceHook hook = g_verifyPieceHook.load(std::memory_order_acquire))
            hook(request.size, check.GetPeakHeldBytes());
    }
    if (readable && gzipName)
        readable = inflater.Finish(&CheckInflated, &check);
    if (!readable) {
        Debug::Error("XMLManager::VerifyEmbeddedSignature(): Failed to open the file: %s", fileName);
        return -1;
    }
    return check.Finish();
}
