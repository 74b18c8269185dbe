// startup/config/configstore.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "zynlib/xml/charxmlnode.h"

// One per-user settings store: a small XML document in the personal folder ("<name>.xml",
// read also as "<name>.xml.gz") whose root "root" holds one element per key, the element's
// text being the value. Keys compare without regard to case; the first matching element is
// the key's. A signed store ends with a "signature" element checked on load and re-made on
// save; a store whose signature does not verify is backed up as "<name>_invalid.<ext>" and
// starts empty. The game client owns the four stores ("config", "ventureconfig",
// "userdata", "userdata_signed"). No lock of its own: one thread at a time.
class ConfigStore {
public:
    ConfigStore(std::string name, bool isSigned);

    // (Re)loads the root. Personal file first (`fileName` replaces the store's name when
    // not empty), falling back to the default "libraries/<name>" in the game data; with
    // `useDefault` the default only. A missing or broken default leaves the store without
    // a root when `defaultRequired`, else with an empty one. With `useDefault` and
    // `mergeSystem`, "libraries/<name><suffix>" files of the system suffixes override keys.
    // Every problem is logged; nothing here is fatal. When both "<file>.xml.gz" and
    // "<file>.xml" exist, the newer is read. A signed personal file that cannot be checked
    // (no key installed) is left in place and the store starts empty; one that cannot be
    // read for the check is left in place and the store keeps no root, so that no write
    // replaces it. Only a file whose signature does not verify is backed up.
    void Load(bool useDefault, bool defaultRequired, bool mergeSystem, std::string_view fileName = {});
    // Writes the whole store to "<name>.xml" in the personal folder (a temporary file renamed
    // into place, so a failed write keeps the old file). True without writing when saving is
    // not allowed; false without a root, when a signed store may not be saved in the
    // current game mode or no signing key is installed, or when the write failed (the store
    // in memory is unchanged). After a good write a "<name>.xml.gz" beside the file is
    // removed, so that it cannot shadow the file at the next load.
    // `async` is accepted for the callers' sake; the write happens before the call returns.
    bool Save(bool async = false);

    const std::string& GetName() const { return name_; }
    bool IsSigned() const { return signed_; }
    bool IsSaveAllowed() const { return saveAllowed_; }
    // Cleared for the main store by "dontsaveconfig".
    void SetSaveAllowed(bool allowed) { saveAllowed_ = allowed; }
    bool HasRoot() const { return root_ != nullptr; }
    // The root, or null before the first load or when a required default was missing.
    const ZynLib::CharXMLNode* GetRoot() const { return root_.get(); }

    // The element of the key, or null.
    const ZynLib::CharXMLNode* FindKey(std::string_view key) const;
    bool HasKey(std::string_view key) const { return FindKey(key) != nullptr; }
    // The key's text; `defaultValue` when the key is missing (an empty value gives "").
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // The key's text in lower case; "" when missing.
    std::string GetLowerString(std::string_view key) const;
    // Missing or empty gives the default; "1" is true; else true exactly for "true" in any case.
    bool GetBool(std::string_view key, bool defaultValue) const;
    // The leading decimal integer up to ";"; the default when missing, empty or not a number.
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    // The value read as a float up to ";" from the store's root `root` (may be null); the
    // default when missing, empty or not a number.
    static float GetFloat(const ZynLib::CharXMLNode* root, std::string_view key, float defaultValue);
    float GetFloat(std::string_view key, float defaultValue) const { return GetFloat(root_.get(), key, defaultValue); }
    // Whether the key's text equals `name` exactly; false when missing.
    bool Equals(std::string_view key, std::string_view name) const;

    // Sets the key's text, appending its element when missing; an empty value keeps the
    // element without text. False when the store has no root. Memory only until Save.
    bool SetString(std::string_view key, std::string_view value);
    // Removes the key's first element; false when there was none.
    bool RemoveKey(std::string_view key);

    // Process-wide list of system suffixes ("_linux", ...) whose default files a merging
    // load applies in order. Guarded by its own mutex.
    static void AddSystemSuffix(std::string_view suffix);
    static void ClearSystemSuffixes();

    // Who answers whether the current game mode keeps user data of its own, in which case
    // signed stores must not be written. The game client installs it; none means "no".
    using GameModeUserDataQuery = bool (*)();
    static void SetGameModeUserDataQuery(GameModeUserDataQuery query);
    // Who checks the embedded signature of a personal signed file (personal name without
    // extension, whether the compressed variant is the one read): 1 valid, -1 the file could
    // not be read, any other value not valid. The XML manager's check when none is set.
    using SignatureCheck = int (*)(const char* fileName, bool preferGz);
    static void SetSignatureCheck(SignatureCheck check);

private:
    // Step 5 of a load: checks a personal signed file and takes the document's root.
    void TakeDocument(ZynLib::CharXMLNode::Ptr root, const std::string& fileName, const std::string& extension,
                      bool fromPersonal, const std::string& displayName);
    void MergeSystemFiles();
    ZynLib::CharXMLNode* FindKeyNode(std::string_view key);

    std::string name_;
    bool signed_;
    bool saveAllowed_ = true;
    ZynLib::CharXMLNode::Ptr root_;
};
