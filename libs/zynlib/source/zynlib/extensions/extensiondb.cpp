// zynlib/extensions/extensiondb.cpp
#include "zynlib/extensions/extensiondb.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "zynlib/io/cataloglist.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

constexpr const char* kManifestExtensions = "xml.gz xml";
constexpr std::string_view kExtensionsFolder = "extensions\\";
constexpr std::string_view kMakerDlcPrefix = "vrd_dlc_";
constexpr uint32_t kMinVentureVersion = 126;
constexpr uint64_t kVentureHash = ZynLib::FNV1Hash32(ExtensionDB::kVentureExtensionId);

std::unique_ptr<ExtensionDB> g_owner;
std::atomic<ExtensionDB*> g_instance{nullptr};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsNamed(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && node->name && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

bool HasProperty(const xmlNode* element, const char* name) {
    return xmlHasProp(element, BAD_CAST name) != nullptr;
}

// Decimal, kept in 32 bits; text that is no number reads as 0, a missing attribute as the default.
uint32_t ReadUnsigned(const xmlNode* element, const char* name, uint32_t defaultValue) {
    if (!HasProperty(element, name))
        return defaultValue;
    return ZynLib::ParseUInt32(ZynLib::GetXMLProperty(element, name).c_str(), 10, '\0');
}

// Replaces every occurrence, scanning on behind each inserted value, so a value that itself
// holds the placeholder cannot make the replacement run for ever.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

// Case-blind, with "/" taken as "\": paths reach us in both forms.
char PathChar(char c) {
    return c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool PathStartsWith(std::string_view path, std::string_view prefix) {
    if (path.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (PathChar(path[i]) != PathChar(prefix[i]))
            return false;
    return true;
}

// Whether a "text" element of the given language applies to the game's text language: no
// language or one below 1 always does; 1 stands for English (44).
bool TextLanguageApplies(const xmlNode* element, uint32_t gameLanguage) {
    if (!HasProperty(element, "language"))
        return true;
    const int32_t language = ZynLib::ParseInt32(ZynLib::GetXMLProperty(element, "language").c_str(), 10, '\0');
    if (language <= 0)
        return true;
    if (language == 1)
        return gameLanguage == 44;
    return static_cast<uint32_t>(language) == gameLanguage;
}

void AssignIfNotEmpty(std::string& target, std::string value) {
    if (!value.empty())
        target = std::move(value);
}

}  // namespace

std::string FormatExtensionVersion(uint32_t version) {
    char text[32];
    std::snprintf(text, sizeof(text), "%u.%02u", version / 100, version % 100);
    return text;
}

ExtensionDB* ExtensionDB::Create() {
    if (ExtensionDB* existing = g_instance.load(std::memory_order_acquire))
        return existing;
    g_owner = std::make_unique<ExtensionDB>();
    g_instance.store(g_owner.get(), std::memory_order_release);
    return g_owner.get();
}

ExtensionDB* ExtensionDB::Get() {
    return g_instance.load(std::memory_order_acquire);
}

void ExtensionDB::Destroy() {
    g_instance.store(nullptr, std::memory_order_release);
    g_owner.reset();
}

std::string ExtensionDB::GetText(uint32_t page, uint32_t id) const {
    return textLookup_ ? textLookup_(page, id) : std::string();
}

// --- filling ---

void ExtensionDB::LoadExtensionList(uint32_t gameVersionMajor, uint32_t gameVersionMinor, bool noUserExtensions) {
    if (!needsInit_)
        return;
    needsInit_ = false;
    allDisabledByUser_ = false;
    onlineContentAvailable_.store(false, std::memory_order_release);
    syncSetting_ = true;
    records_.clear();
    loadOrder_.clear();
    hiddenCount_ = 0;
    lastMakerExtension_ = 0;

    // Game-folder records come first, so lookups by id prefer them.
    LoadExtensions(false);
    const ZynLib::FileIO* fileIO = ZynLib::FileIO::Get();
    if (fileIO && fileIO->IsInitialised())
        LoadExtensions(true);

    ApplyUserSettings();

    if (noUserExtensions)
        for (Extension& record : records_)
            if (!record.alwaysOn && record.errorCode == ErrorNone && !record.maker)
                record.enabled = false;

    // Every recorded error may break an extension checked earlier that depends on it.
    const uint32_t gameVersion = gameVersionMajor * 100 + gameVersionMinor;
    while (CheckDependencies(gameVersion)) {
    }

    ComputeLoadOrder();
    for (const uint32_t index : loadOrder_)
        if (records_[index - 1].maker)
            lastMakerExtension_ = index;
}

void ExtensionDB::ApplyUserSettings() {
    const ZynLib::FileIO* fileIO = ZynLib::FileIO::Get();
    XMLManager* xml = XMLManager::Get();
    if (!fileIO || !fileIO->IsInitialised() || !xml)
        return;
    if (!ZynLib::FileIO::FindFile("content", "xml", 0, true, true, true).found)
        return;
    const XMLDocPtr doc = xml->LoadDocument("content", "xml", true, 0, "", false);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!IsNamed(root, "content"))
        return;

    if (HasProperty(root, "enabled")) {
        const bool enabled = ZynLib::GetXMLBoolProperty(root, "enabled", false);
        for (Extension& record : records_)
            record.enabled = enabled;
        allDisabledByUser_ = !enabled;
    }
    syncSetting_ = ZynLib::GetXMLBoolProperty(root, "sync", true);

    for (const xmlNode* child = root->children; child; child = child->next) {
        if (!IsNamed(child, "extension"))
            continue;
        const bool hasEnabled = HasProperty(child, "enabled");
        const bool hasSync = HasProperty(child, "sync");
        if (!hasEnabled && !hasSync)
            continue;
        const uint64_t hash = ZynLib::FNV1Hash32(std::string_view(ZynLib::GetXMLProperty(child, "id")));
        const bool personal = ZynLib::GetXMLBoolProperty(child, "personal", false);
        for (Extension& record : records_) {
            if (record.id.GetHash() != hash || record.personal != personal || record.alwaysOn)
                continue;
            if (hasEnabled)
                record.enabled = ZynLib::GetXMLBoolProperty(child, "enabled", false);
            if (hasSync)
                record.sync = ZynLib::GetXMLBoolProperty(child, "sync", false);
            break;
        }
    }
}

void ExtensionDB::LoadExtensions(bool personal) {
    std::vector<std::string> names;
    ZynLib::FileSystem::ListDirectory(names, kExtensionsFolder, "", false, false, personal, true, true, false);
    std::erase_if(names, [](const std::string& name) { return name.empty() || name[0] == '.'; });
    // The listing's order is the file system's: sorted, two machines with the same folders
    // number and apply their extensions alike.
    std::sort(names.begin(), names.end());
    records_.reserve(records_.size() + names.size());
    for (const std::string& name : names)
        LoadExtension(name, personal);
}

void ExtensionDB::LoadExtension(std::string_view folderName, bool personal) {
    if (folderName.empty())
        return;
    const std::string folder(folderName);
    // The name becomes part of every path of the extension: it must name one folder directly
    // below "extensions", never a path of its own.
    if (folder == "." || folder == ".." || folder.find_first_of("\\/:") != std::string::npos) {
        Debug::Error("ExtensionDB::LoadExtension(): Invalid extension folder name '%s'", folder.c_str());
        return;
    }
    const std::string folderPath = std::string(kExtensionsFolder) + folder;
    const ZynLib::FileInfo folderInfo(folderPath, personal, false);
    if (!folderInfo.directory && !folderInfo.found)
        return;
    const std::string manifest = folderPath + "\\content";
    if (!ZynLib::FileIO::FindFile(manifest, kManifestExtensions, 0, personal, true, true).found)
        return;
    XMLManager* xml = XMLManager::Get();
    if (!xml) {
        Debug::Error("ExtensionDB::LoadExtension(): No XML manager to read the manifest of '%s'", folder.c_str());
        return;
    }

    const bool maker = StartsWith(folder, kMakerPrefix);
    // Only the maker's manifests take part in the file layer's signature checks.
    const XMLDocPtr doc = xml->LoadDocument(manifest, kManifestExtensions, personal, maker ? 3 : 0, "", false);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!IsNamed(root, "content"))
        return;

    std::string id = ZynLib::GetXMLProperty(root, "id");
    if (id.empty()) {
        if (maker) {
            Debug::Error("ExtensionDB::LoadExtension() - Missing extension ID for Vorlund extension: '%s'",
                         folder.c_str());
            return;
        }
        id = folder;
    } else if (maker) {
        if (id != folder) {
            Debug::Error("ExtensionDB::LoadExtension() - Wrong extension ID '%s' for Vorlund extension: '%s'",
                         id.c_str(), folder.c_str());
            return;
        }
        if (personal) {
            Debug::Error("Invalid Vorlund DLC extension ID in personal folder: '%s'", id.c_str());
            return;
        }
    } else if (StartsWith(id, kMakerPrefix)) {
        Debug::Error("ExtensionDB::LoadExtension() - Invalid extension ID '%s'. Extension ID must not start with "
                     "'vrd_'.",
                     id.c_str());
        return;
    }

    Extension& record = records_.emplace_back();
    record.location = folder + "\\";
    record.personal = personal;
    record.id.Set(id);
    record.maker = maker;
    record.name = ZynLib::GetXMLProperty(root, "name");
    if (record.name.empty())
        record.name = folder;
    record.description = ZynLib::GetXMLProperty(root, "description");
    if (record.description.empty())
        record.description = folder;
    record.author = ZynLib::GetXMLProperty(root, "author");
    record.date = ZynLib::GetXMLProperty(root, "date");
    record.version = ReadUnsigned(root, "version", 1);
    record.versionText = FormatExtensionVersion(record.version);
    record.lastUpdate = ReadUnsigned(root, "lastupdate", 0);

    if (!personal && id == kVentureExtensionId) {
        record.alwaysOn = true;
        record.hidden = true;
        ++hiddenCount_;
        record.enabledByDefault = record.enabled = true;
        record.syncByDefault = record.sync = false;
    } else {
        record.enabledByDefault = record.enabled = ZynLib::GetXMLBoolProperty(root, "enabled", true);
        record.syncByDefault = record.sync = ZynLib::GetXMLBoolProperty(root, "sync", true);
    }
    record.save = ZynLib::GetXMLBoolProperty(root, "save", true);
    record.errorCode = ErrorNone;
    record.errorText.clear();

    const uint32_t manifestError = ReadUnsigned(root, "error", 0);
    if (manifestError == ErrorManifest) {
        std::string text = GetText(kErrorTextPage, ErrorManifest);
        ReplaceAll(text, "$FOLDERNAME$", ZynLib::GetXMLProperty(root, "errorparam"));
        record.errorCode = ErrorManifest;
        record.errorText = std::move(text);
        if ((record.maker || record.alwaysOn) && record.enabled)
            Debug::Error("Extension '%s' has error (code %u): %s", record.id.c_str(), record.errorCode,
                         record.errorText.c_str());
    } else if (manifestError != ErrorNone) {
        SetError(record, manifestError, Dependency{}, "");
    }

    const uint32_t gameLanguage = ZynLib::FileIO::Get() ? ZynLib::FileIO::Get()->GetLanguageId() : 0;
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (IsNamed(child, "dependency")) {
            Dependency& dependency = record.dependencies.emplace_back();
            dependency.optional = ZynLib::GetXMLBoolProperty(child, "optional", false);
            dependency.maxVersion = ReadUnsigned(child, "maxversion", kNoMaxVersion);
            dependency.version = ReadUnsigned(child, "version", 0);
            dependency.versionText = FormatExtensionVersion(dependency.version);
            dependency.personal = ZynLib::GetXMLBoolProperty(child, "personal", personal);
            dependency.name = ZynLib::GetXMLProperty(child, "name");
            dependency.id.Set(ZynLib::GetXMLProperty(child, "id"));
        } else if (IsNamed(child, "text") && TextLanguageApplies(child, gameLanguage)) {
            AssignIfNotEmpty(record.name, ZynLib::GetXMLProperty(child, "name"));
            AssignIfNotEmpty(record.description, ZynLib::GetXMLProperty(child, "description"));
            AssignIfNotEmpty(record.author, ZynLib::GetXMLProperty(child, "author"));
        }
    }
}

void ExtensionDB::SetError(Extension& record, uint32_t code, const Dependency& dependency,
                           std::string_view displayName) {
    std::string text = GetText(kErrorTextPage, code);
    ReplaceAll(text, "$ID$", record.id.GetText());
    ReplaceAll(text, "$VERSION$", FormatExtensionVersion(record.version));
    ReplaceAll(text, "$DEPID$", dependency.id.GetText());
    const std::string_view dependencyName = !displayName.empty()      ? displayName
                                            : !dependency.name.empty() ? std::string_view(dependency.name)
                                                                       : std::string_view(dependency.id.GetText());
    ReplaceAll(text, "$DEPNAME$", dependencyName);
    ReplaceAll(text, "$DEPVERSION$", FormatExtensionVersion(dependency.version));
    ReplaceAll(text, "$DEPMAXVERSION$", FormatExtensionVersion(dependency.maxVersion));
    record.errorCode = code;
    record.errorText = std::move(text);
    // Third-party errors are shown by the extension list from the record, not logged.
    if ((record.maker || record.alwaysOn) && record.enabled)
        Debug::Error("Extension '%s' has error (code %u): %s", record.id.c_str(), code, record.errorText.c_str());
}

bool ExtensionDB::CheckDependencies(uint32_t gameVersion) {
    for (Extension& record : records_) {
        if (record.errorCode != ErrorNone)
            continue;
        for (const Dependency& dependency : record.dependencies) {
            if (dependency.id.IsEmpty()) {
                if (gameVersion < dependency.version) {
                    SetError(record, ErrorGameTooOld, dependency, "");
                    return true;
                }
                if (dependency.maxVersion < gameVersion) {
                    SetError(record, ErrorGameTooNew, dependency, "");
                    return true;
                }
                continue;
            }
            // The online content may be locked at any time, so nothing may need it.
            if (!dependency.optional && dependency.id.GetHash() == kVentureHash) {
                SetError(record, ErrorMissingDependency, dependency, "");
                return true;
            }
            const uint32_t found = FindExtension(dependency.id.GetHash(), dependency.personal, 0);
            if (found == 0) {
                if (dependency.optional)
                    continue;
                SetError(record, ErrorMissingDependency, dependency, "");
                return true;
            }
            const Extension& target = records_[found - 1];
            if (dependency.optional && (!target.enabled || target.errorCode != ErrorNone))
                continue;
            uint32_t code = ErrorNone;
            if (target.version < dependency.version)
                code = ErrorDependencyTooOld;
            else if (target.version > dependency.maxVersion)
                code = ErrorDependencyTooNew;
            else if (!target.enabled)
                code = ErrorDependencyDisabled;
            else if (target.errorCode != ErrorNone && record.enabled)
                code = ErrorDependencyFailed;
            if (code != ErrorNone) {
                const std::string targetName = target.name;   // the record may be its own target
                SetError(record, code, dependency, targetName);
                return true;
            }
        }

        if (!record.maker)
            continue;
        if (record.alwaysOn) {
            if (record.version < kMinVentureVersion) {
                Dependency required;
                required.version = required.maxVersion = kMinVentureVersion;
                required.versionText = FormatExtensionVersion(kMinVentureVersion);
                SetError(record, ErrorDependencyTooOld, required, "");
                return true;
            }
        } else if (StartsWith(record.id.GetText(), kMakerDlcPrefix) && record.version != gameVersion) {
            // The maker's DLCs ship with the game and must match its version exactly.
            Dependency required;
            required.version = required.maxVersion = gameVersion;
            required.versionText = FormatExtensionVersion(gameVersion);
            SetError(record, record.version > gameVersion ? ErrorDependencyTooNew : ErrorDependencyTooOld, required,
                     "");
            return true;
        }
    }
    return false;
}

void ExtensionDB::ComputeLoadOrder() {
    const size_t count = records_.size();
    std::vector<std::vector<uint32_t>> closures(count);
    for (size_t i = 0; i < count; ++i)
        if (records_[i].enabled && records_[i].errorCode == ErrorNone)
            GetDependencies(closures[i], static_cast<uint32_t>(i + 1), true);

    std::vector<bool> placed(count + 1, false);
    const auto isCandidate = [&](size_t i, int pass) {
        const Extension& record = records_[i];
        if (!record.enabled || record.errorCode != ErrorNone || placed[i + 1])
            return false;
        if (pass == 0)
            return record.alwaysOn && record.maker;
        return pass == 2 || record.maker;
    };
    const auto firstMissing = [&](size_t i) -> uint32_t {
        for (const uint32_t index : closures[i])
            if (!placed[index])
                return index;
        return 0;
    };

    // First the online extension, then the maker's, then everything else: a maker extension
    // never waits for third-party content.
    for (int pass = 0; pass < 3; ++pass) {
        for (bool appended = true; appended;) {
            appended = false;
            for (size_t i = 0; i < count; ++i) {
                if (!isCandidate(i, pass) || firstMissing(i) != 0)
                    continue;
                loadOrder_.push_back(static_cast<uint32_t>(i + 1));
                placed[i + 1] = true;
                appended = true;
            }
        }
        if (pass == 0)
            continue;
        // Whatever still waits has a dependency that can never be placed: a cycle, or a maker
        // extension waiting for third-party content.
        for (size_t i = 0; i < count; ++i) {
            if (!isCandidate(i, pass))
                continue;
            Extension& record = records_[i];
            const uint32_t missingIndex = firstMissing(i);
            const Extension& missing = GetExtension(missingIndex);
            Dependency dependency;
            const auto direct = std::find_if(record.dependencies.begin(), record.dependencies.end(),
                                             [&](const Dependency& d) {
                                                 return d.id == missing.id && d.personal == missing.personal;
                                             });
            if (direct != record.dependencies.end()) {
                dependency = *direct;
            } else {
                dependency.id = missing.id;
                dependency.name = missing.name;
                dependency.personal = missing.personal;
                dependency.versionText = FormatExtensionVersion(0);
            }
            const std::string missingName = missing.name;
            SetError(record, ErrorDependencyFailed, dependency, missingName);
            if (record.maker && !missing.maker)
                Debug::Error("Vorlund extension '%s' has dependency on third-party extension '%s'", record.id.c_str(),
                             missing.id.c_str());
        }
    }
}

void ExtensionDB::ScanFolders(uint32_t gameVersion) {
    CatalogList* catalogs = CatalogList::Get();
    if (!catalogs) {
        Debug::Error("ExtensionDB::ScanFolders(): No catalog list to register the extension catalogs with");
        return;
    }
    char versionTag[16];
    std::snprintf(versionTag, sizeof(versionTag), "v%03u", gameVersion);
    for (const uint32_t index : loadOrder_) {
        const Extension& record = records_[index - 1];
        const std::string folder = std::string(kExtensionsFolder) + record.location;
        const int32_t extension = static_cast<int32_t>(index);
        // "subst_" catalogs replace base-game files under their own paths; "ext_" catalogs
        // add files below the extension's folder.
        catalogs->AddNewCatalogs(folder, record.personal, "subst_", "", false, extension, gameVersion);
        // The versioned catalogs are optional: most extensions ship none.
        (void)catalogs->AddNewCatalog(folder + "subst_" + versionTag, record.personal, "", false, extension);
        catalogs->AddNewCatalogs(folder, record.personal, "ext_", folder, record.personal, extension, gameVersion);
        (void)catalogs->AddNewCatalog(folder + "ext_" + versionTag, record.personal, folder, record.personal, extension);
    }
}

// --- queries ---

const ExtensionDB::Extension& ExtensionDB::GetExtension(uint32_t index) const {
    static const Extension kEmpty;
    if (index == 0 || index > records_.size())
        return kEmpty;
    return records_[index - 1];
}

void ExtensionDB::GetDependencies(std::vector<uint32_t>& result, uint32_t index, bool includeOptional) const {
    result.clear();
    result.reserve(records_.size() + 1);
    result.push_back(index);
    // Breadth first over the entries appended during the walk; an index already present is
    // not added again, which also ends cycles.
    for (size_t at = 0; at < result.size(); ++at) {
        for (const Dependency& dependency : GetExtension(result[at]).dependencies) {
            if (dependency.optional && !includeOptional)
                continue;
            const uint32_t found = FindExtension(dependency.id.GetHash(), dependency.personal, 0);
            if (found == 0)
                continue;
            const Extension& target = records_[found - 1];
            if (dependency.optional && (!target.enabled || target.errorCode != ErrorNone))
                continue;
            if (std::find(result.begin(), result.end(), found) == result.end())
                result.push_back(found);
        }
    }
    result.erase(result.begin());
}

uint32_t ExtensionDB::FindExtension(uint64_t idHash, bool personal, uint32_t minVersion) const {
    if (idHash == ZynLib::kEmptyNameHash)
        return 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        const Extension& record = records_[i];
        if (record.id.GetHash() == idHash && record.personal == personal && record.version >= minVersion)
            return static_cast<uint32_t>(i + 1);
    }
    return 0;
}

bool ExtensionDB::IsEnabled(uint64_t idHash, bool personal, bool requireNoError) const {
    const uint32_t index = FindExtension(idHash, personal, 0);
    if (index == 0)
        return false;
    const Extension& record = records_[index - 1];
    if (record.enabled && requireNoError)
        return record.errorCode == ErrorNone;
    return record.enabled;
}

uint32_t ExtensionDB::FindByPath(std::string_view path, bool preferPersonal) const {
    if (!PathStartsWith(path, kExtensionsFolder))
        return 0;
    const std::string_view rest = path.substr(kExtensionsFolder.size());
    uint32_t result = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        const Extension& record = records_[i];
        // The location ends with a backslash, so only whole folder names match.
        if (!PathStartsWith(rest, record.location))
            continue;
        if (!record.personal)
            result = static_cast<uint32_t>(i + 1);
        else if (preferPersonal)
            return static_cast<uint32_t>(i + 1);
    }
    return result;
}

bool ExtensionDB::IsVentureExtension(uint32_t index) const {
    const Extension& record = GetExtension(index);
    return record.id.GetHash() == kVentureHash && !record.personal;
}

bool ExtensionDB::IsContentAvailable(uint32_t index) const {
    if (index == 0 || onlineContentAvailable_.load(std::memory_order_acquire))
        return true;
    return !IsVentureExtension(index);
}

void ExtensionDB::GetExtensionIndices(std::vector<uint32_t>& result, bool loadOrderOnly, bool includeHidden) const {
    result.clear();
    const auto take = [&](uint32_t index) {
        if (includeHidden || hiddenCount_ == 0 || !records_[index - 1].hidden)
            result.push_back(index);
    };
    if (loadOrderOnly) {
        result.reserve(loadOrder_.size());
        for (const uint32_t index : loadOrder_)
            take(index);
    } else {
        result.reserve(records_.size());
        for (uint32_t index = 1; index <= records_.size(); ++index)
            take(index);
    }
}

void ExtensionDB::GetLoadedExtensionIDs(std::vector<std::string>& result, bool includeHidden) const {
    for (const uint32_t index : loadOrder_) {
        const Extension& record = records_[index - 1];
        if (includeHidden || !record.hidden)
            result.push_back(record.id.GetText());
    }
}

void ExtensionDB::FindFileVariants(XMLManager::PatchList& result, std::string_view name, const char* extensions,
                                   bool alwaysOnOnly, bool includeVentureExtension, bool clearFirst) const {
    if (clearFirst)
        result.clear();
    for (const uint32_t index : loadOrder_) {
        const Extension& record = GetExtension(index);
        if (alwaysOnOnly && !record.alwaysOn)
            continue;
        if (!includeVentureExtension && IsVentureExtension(index))
            continue;
        std::string candidate = std::string(kExtensionsFolder) + record.location;
        candidate += name;
        if (ZynLib::FileIO::FindFile(candidate, extensions ? extensions : "", 0, record.personal, true, true).found)
            result.push_back({std::move(candidate), record.personal, index});
    }
}

XMLManager::PatchFile ExtensionDB::FindTopmostFile(std::string_view name, const char* extensions, bool baseFirst,
                                                   bool useLoadOrder, bool alwaysOnOnly, bool makerOnly) const {
    const char* list = extensions ? extensions : "";
    XMLManager::PatchFile result;
    if (baseFirst && ZynLib::FileIO::FindFile(std::string(name), list, 0, false, true, true).found)
        result = {std::string(name), false, 0};
    const size_t count = useLoadOrder ? loadOrder_.size() : records_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = useLoadOrder ? loadOrder_[i] : static_cast<uint32_t>(i + 1);
        const Extension& record = GetExtension(index);
        if ((alwaysOnOnly && !record.alwaysOn) || (makerOnly && !record.maker))
            continue;
        std::string candidate = std::string(kExtensionsFolder) + record.location;
        candidate += name;
        if (ZynLib::FileIO::FindFile(candidate, list, 0, record.personal, true, true).found)
            result = {std::move(candidate), record.personal, index};
    }
    return result;
}

uint64_t ExtensionDB::ParseWorkshopNumber(std::string_view folderName) {
    if (folderName.size() <= 3 || folderName.substr(0, 3) != "ws_")
        return 0;
    uint64_t number = 0;
    for (const char c : folderName.substr(3)) {
        if (c < '0' || c > '9')
            return 0;
        const auto digit = static_cast<uint64_t>(c - '0');
        // A number beyond 64 bits names no store item; wrapping would name a wrong one.
        if (number > (UINT64_MAX - digit) / 10)
            return 0;
        number = number * 10 + digit;
    }
    return number;
}

void ExtensionDB::FindProcessFileVariants(XMLManager::PatchList& result, const char* name, const char* extensions,
                                          bool alwaysOnOnly, bool includeVentureExtension) {
    if (const ExtensionDB* db = Get(); db && name)
        db->FindFileVariants(result, name, extensions, alwaysOnOnly, includeVentureExtension, false);
}

void ExtensionDB::SetVentureContentAvailable(bool available, bool quiet) {
    onlineContentAvailable_.store(available, std::memory_order_release);
    if (!quiet && ventureListener_)
        ventureListener_->OnVentureContentAvailable(available);
}

int32_t ExtensionDB::GetItemValue(uint64_t item) const {
    const auto found = items_.find(item);
    return found == items_.end() ? 0 : found->second.value;
}

const std::string& ExtensionDB::GetItemText(uint64_t item) const {
    static const std::string kNone;
    const auto found = items_.find(item);
    return found == items_.end() ? kNone : found->second.text;
}

void ExtensionDB::SetItem(uint64_t item, int32_t value, std::string text) {
    items_[item] = Item{value, std::move(text)};
}
