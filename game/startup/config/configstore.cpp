// startup/config/configstore.cpp
#include "startup/config/configstore.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "startup/config/personalxmlfile.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/core/mutex.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

constexpr const char* kRootName = "root";
constexpr const char* kSignatureName = "signature";
constexpr const char* kExtensions = "xml.gz xml";
constexpr const char* kLibraryFolder = "libraries/";

struct SystemSuffixes {
    ZynLib::Mutex mutex;
    std::vector<std::string> list;
};

SystemSuffixes& GetSystemSuffixes() {
    static SystemSuffixes suffixes;
    return suffixes;
}

ConfigStore::GameModeUserDataQuery g_gameModeUserDataQuery = nullptr;

int CheckWithXMLManager(const char* fileName, bool preferGz) {
    XMLManager* manager = XMLManager::Get();
    return manager ? manager->VerifyEmbeddedSignature(fileName, preferGz) : -4;
}

ConfigStore::SignatureCheck g_signatureCheck = &CheckWithXMLManager;

const std::string& TextOf(const ZynLib::CharXMLNode& node) {
    static const std::string empty;
    return node.text ? *node.text : empty;
}

void RemoveSignatures(ZynLib::CharXMLNode& root) {
    for (size_t i = root.children.size(); i-- > 0;)
        if (root.children[i]->IsNamed(kSignatureName))
            root.RemoveChild(i);
}

// Reads one store document; the error text is empty when `doc` holds a usable root.
std::string ReadStoreDocument(ZynLib::CharXMLDoc& doc, const std::string& file, bool personal,
                              const std::string& extension, const char* kind, const std::string& displayName) {
    doc.Load(file.c_str(), personal, extension.c_str());
    char text[1024];
    if (!doc.GetErrorText().empty())
        std::snprintf(text, sizeof(text), "Error loading %sconfig file '%s': %s", kind, displayName.c_str(),
                      doc.GetErrorText().c_str());
    else if (!doc.GetRoot())
        std::snprintf(text, sizeof(text), "Missing root node in %sconfig file '%s'", kind, displayName.c_str());
    else if (!doc.GetRoot()->IsNamed(kRootName))
        std::snprintf(text, sizeof(text), "Invalid root node in %sconfig file '%s'", kind, displayName.c_str());
    else
        return {};
    return text;
}

CryptoManager* GetSigner() {
    XMLManager* manager = XMLManager::Get();
    return manager ? manager->GetCryptoManager() : nullptr;
}

bool CanVerify() {
    const CryptoManager* crypto = GetSigner();
    return crypto && crypto->IsReady() && crypto->HasPublicKey();
}

bool CanSign() {
    const CryptoManager* crypto = GetSigner();
    return crypto && crypto->HasPrivateKey();
}

}  // namespace

ConfigStore::ConfigStore(std::string name, bool isSigned) : name_(std::move(name)), signed_(isSigned) {}

void ConfigStore::Load(bool useDefault, bool defaultRequired, bool mergeSystem, std::string_view fileName) {
    root_.reset();
    const std::string displayName = useDefault || fileName.empty() ? name_ : std::string(fileName);
    const std::string file = useDefault ? kLibraryFolder + name_ : displayName;
    const bool personal = !useDefault;

    std::string errorText;
    const ZynLib::FileInfo info = personal ? PersonalXMLFile::Find(file, "ConfigStore::Load()")
                                           : ZynLib::FileIO::FindFile(file, kExtensions, 0, false, true, false);
    if (info.found) {
        ZynLib::CharXMLDoc doc;
        errorText = ReadStoreDocument(doc, file, personal, info.extension, "", displayName);
        if (errorText.empty()) {
            TakeDocument(doc.TakeRoot(), file, info.extension, personal, displayName);
            if (useDefault && mergeSystem)
                MergeSystemFiles();
            return;
        }
    }

    if (!useDefault) {
        if (!errorText.empty())
            Debug::Error("%s - attempting to load default config from libraries", errorText.c_str());
        Load(true, defaultRequired, mergeSystem, {});
        return;
    }
    if (defaultRequired) {
        if (errorText.empty())
            Debug::Error("Could not find default config file '%s' in libraries", displayName.c_str());
        else
            Debug::Error("%s", errorText.c_str());
        return;
    }
    if (!errorText.empty())
        Debug::Error("%s - assuming empty config file", errorText.c_str());
    root_ = std::make_unique<ZynLib::CharXMLNode>(kRootName);
}

void ConfigStore::TakeDocument(ZynLib::CharXMLNode::Ptr root, const std::string& fileName,
                               const std::string& extension, bool fromPersonal, const std::string& displayName) {
    if (fromPersonal && signed_) {
        if (!CanVerify()) {
            // Without a key nothing can be trusted, but the file may well be good: it is
            // left in place rather than condemned as tampered.
            Debug::Error("ConfigStore::Load(): Cannot check the signature of config file '%s' without a signing key, "
                         "starting blank",
                         displayName.c_str());
            root_ = std::make_unique<ZynLib::CharXMLNode>(kRootName);
            return;
        }
        const int verified = g_signatureCheck(fileName.c_str(), extension == "xml.gz");
        if (verified == -1) {
            // The file could not be read a second time for the check: that says nothing about
            // its contents, so it is neither condemned nor trusted. Without a root the store
            // refuses every write, so the file survives this run untouched.
            Debug::Error("ConfigStore::Load(): Could not read config file '%s' to check its signature; the file is "
                         "kept and the store stays unavailable",
                         displayName.c_str());
            return;
        }
        if (verified != 1) {
            // The edited file is kept for inspection; the store starts over so that nothing
            // unsigned is ever trusted.
            const std::string backup = fileName + "_invalid." + extension;
            ZynLib::FileIO* fileIO = ZynLib::FileIO::Get();
            (void)fileIO->RemoveFile(backup, true, 0);  // a failure shows in the rename below
            if (!fileIO->RenameFile(fileName + "." + extension, backup, true, 0))
                Debug::Error("ConfigStore::Load(): Could not rename '%s.%s' to '%s'", fileName.c_str(),
                             extension.c_str(), backup.c_str());
            Debug::Error("Invalid signature for config file '%s', backing up file as '%s' and reverting to blank state.",
                         displayName.c_str(), backup.c_str());
            root_ = std::make_unique<ZynLib::CharXMLNode>(kRootName);
            return;
        }
    }
    root_ = std::move(root);
    RemoveSignatures(*root_);
}

void ConfigStore::MergeSystemFiles() {
    SystemSuffixes& suffixes = GetSystemSuffixes();
    ZynLib::MutexLock lock(suffixes.mutex);
    for (const std::string& suffix : suffixes.list) {
        const std::string file = kLibraryFolder + name_ + suffix;
        const ZynLib::FileInfo info = ZynLib::FileIO::FindFile(file, kExtensions, 0, false, true, false);
        if (!info.found)
            continue;
        ZynLib::CharXMLDoc doc;
        const std::string errorText = ReadStoreDocument(doc, file, false, info.extension, "system-specific ",
                                                        name_ + suffix);
        if (!errorText.empty()) {
            Debug::Error("%s", errorText.c_str());
            continue;
        }
        for (const ZynLib::CharXMLNode::Ptr& child : doc.GetRoot()->children)
            if (!child->IsComment() && child->name && !child->IsNamed(kSignatureName))
                SetString(*child->name, TextOf(*child));
    }
}

bool ConfigStore::Save(bool async) {
    (void)async;
    if (!root_)
        return false;
    if (!saveAllowed_)
        return true;
    ZynLib::CharXMLNode::Ptr copy = root_->Clone();
    copy->name = kRootName;
    if (signed_) {
        if (g_gameModeUserDataQuery && g_gameModeUserDataQuery()) {
            Debug::Error("Invalid attempt to save config file '%s' with signature in modified game", name_.c_str());
            return false;
        }
        // Written without a key, the file would be unsigned and condemned at the next load.
        if (!CanSign()) {
            Debug::Error("ConfigStore::Save(): Cannot sign config file '%s' without a signing key", name_.c_str());
            return false;
        }
        RemoveSignatures(*copy);
        copy->AddChild(kSignatureName);
    }
    if (!ZynLib::CharXMLDoc::Save(*copy, name_.c_str(), true, true, signed_))
        return false;
    PersonalXMLFile::RemoveStaleVariant(name_);
    return true;
}

const ZynLib::CharXMLNode* ConfigStore::FindKey(std::string_view key) const {
    if (!root_)
        return nullptr;
    for (const ZynLib::CharXMLNode::Ptr& child : root_->children)
        if (child->IsNamed(key))
            return child.get();
    return nullptr;
}

ZynLib::CharXMLNode* ConfigStore::FindKeyNode(std::string_view key) {
    return const_cast<ZynLib::CharXMLNode*>(std::as_const(*this).FindKey(key));
}

std::string ConfigStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const ZynLib::CharXMLNode* node = FindKey(key);
    return node ? TextOf(*node) : std::string(defaultValue);
}

std::string ConfigStore::GetLowerString(std::string_view key) const {
    std::string text = GetString(key);
    return ZynLib::ToLower(text);
}

bool ConfigStore::GetBool(std::string_view key, bool defaultValue) const {
    const ZynLib::CharXMLNode* node = FindKey(key);
    if (!node || TextOf(*node).empty())
        return defaultValue;
    const std::string& text = TextOf(*node);
    return text == "1" || ZynLib::EqualsNoCase(text, "true");
}

int32_t ConfigStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const ZynLib::CharXMLNode* node = FindKey(key);
    if (!node || TextOf(*node).empty())
        return defaultValue;
    bool error = false;
    const int32_t value = ZynLib::ParseInt32(TextOf(*node).c_str(), 10, ';', nullptr, &error, defaultValue);
    return error ? defaultValue : value;
}

float ConfigStore::GetFloat(const ZynLib::CharXMLNode* root, std::string_view key, float defaultValue) {
    if (!root)
        return defaultValue;
    for (const ZynLib::CharXMLNode::Ptr& child : root->children) {
        if (!child->IsNamed(key))
            continue;
        const std::string& text = TextOf(*child);
        if (text.empty())
            return defaultValue;
        bool error = false;
        const float value = ZynLib::ParseFloat(text.c_str(), ';', nullptr, &error, defaultValue);
        return error ? defaultValue : value;
    }
    return defaultValue;
}

bool ConfigStore::Equals(std::string_view key, std::string_view name) const {
    const ZynLib::CharXMLNode* node = FindKey(key);
    return node && TextOf(*node) == name;
}

bool ConfigStore::SetString(std::string_view key, std::string_view value) {
    if (!root_)
        return false;
    ZynLib::CharXMLNode* node = FindKeyNode(key);
    if (!node)
        node = &root_->AddChild(std::string(key));
    if (value.empty())
        node->text.reset();
    else
        node->text = std::string(value);
    return true;
}

bool ConfigStore::RemoveKey(std::string_view key) {
    if (!root_)
        return false;
    for (size_t i = 0; i < root_->children.size(); ++i)
        if (root_->children[i]->IsNamed(key)) {
            root_->RemoveChild(i);
            return true;
        }
    return false;
}

void ConfigStore::AddSystemSuffix(std::string_view suffix) {
    SystemSuffixes& suffixes = GetSystemSuffixes();
    ZynLib::MutexLock lock(suffixes.mutex);
    suffixes.list.emplace_back(suffix);
}

void ConfigStore::ClearSystemSuffixes() {
    SystemSuffixes& suffixes = GetSystemSuffixes();
    ZynLib::MutexLock lock(suffixes.mutex);
    suffixes.list.clear();
}

void ConfigStore::SetGameModeUserDataQuery(GameModeUserDataQuery query) { g_gameModeUserDataQuery = query; }

void ConfigStore::SetSignatureCheck(SignatureCheck check) { g_signatureCheck = check ? check : &CheckWithXMLManager; }
