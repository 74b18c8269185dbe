// data/keyedlibrary.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "data/databaseitem.h"
#include "zynlib/containers/db.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace U {

// One library read by the keyed importer: its file, the words of its messages and the
// names of its elements.
struct KeyedLibraryInfo {
    const char* library;    // name in the library folder, without extension ("wares")
    const char* importer;   // origin of its messages ("WareDB::Import()")
    const char* kind;       // what its file holds, for "is an invalid ware XML file"
    const char* root;       // root element
    const char* entry;      // entry element, one per record
    // Origin of the duplicate message where it differs from `importer`.
    const char* duplicateImporter = nullptr;
};

// The key ids of a library's names in the format it is read in.
struct KeyedLibraryKeys {
    int32_t root = 0;
    int32_t entry = 0;
    DBItemKeys item;
};

// The import skeleton every keyed library shares, after the caller emptied its database:
// loads `path` with `doc` (from the personal folder with `personal`), logs a load error as
// "<importer>: %s" and a missing or other root as "<importer>: File '%s' is an invalid
// <kind> XML file" (false in both cases), then hands every entry element to `add` in
// document order with its id. When `add` answers false the id was defined before: the
// duplicate message names the id and the path, and the first definition stays.
// `importer` replaces the library's own origin (null: the library's).
[[nodiscard]] bool ImportKeyedEntries(XMLDocCore& doc, const char* path, bool personal, const KeyedLibraryInfo& info,
                                      const char* importer, const KeyedLibraryKeys& keys,
                                      const std::function<bool(const ZynLib::XMLNode&, const std::string&)>& add);

// The record of a library that keeps no more than the item base reads.
class LibraryEntryData : public DBItem {
public:
    LibraryEntryData(const ZynLib::XMLNode& element, ZynLib::DBDataItemFields fields);
};

// What the load sequence and the registry of keyed libraries ask of every one of them.
class KeyedLibrary {
public:
    virtual ~KeyedLibrary() = default;
    // Empties the database (it reads as not loaded), then reads `path` (the library folder
    // and the library name, without extension). True, and loaded, when the file was read
    // and had the right root; duplicates do not make it fail.
    virtual bool Import(const char* path) = 0;
    // Adds the entries of a further file (the player's own file in the personal folder)
    // to those held; the loaded state stays as it is. Messages name `importer`.
    virtual bool ImportMore(const char* path, bool personal, const char* importer) = 0;
    // Empties the database; it reads as not loaded.
    virtual void Empty() = 0;
    // Marks the database loaded: for the imports a caller composes of several files.
    virtual void SetLoaded() = 0;
    virtual bool IsLoaded() const = 0;
    virtual size_t GetCount() const = 0;
    // The record of an id (case-sensitive), or null.
    virtual const DBItem* FindEntry(std::string_view id) const = 0;
    virtual const KeyedLibraryInfo& GetInfo() const = 0;
};

// A library database filled by the keyed importer: records of type Item keyed by the hash
// of their id, read from a file of the XML format Format. Item is built from its element
// and the item base's fields (Item(const XMLNode&, DBDataItemFields)). The database is
// filled on the thread that loads the game libraries and only read afterwards.
template <class Item, class Format>
class KeyedLibraryDB : public ZynLib::DB<KeyedLibraryDB<Item, Format>, Item, ZynLib::SimpleHashString, MemCategory(3)>,
                       public KeyedLibrary {
    using Base = ZynLib::DB<KeyedLibraryDB<Item, Format>, Item, ZynLib::SimpleHashString, MemCategory(3)>;

public:
    // `keys` are the names of `info` in Format's table, which must be built by now.
    KeyedLibraryDB(const KeyedLibraryInfo& info, const KeyedLibraryKeys& keys) : info_(info), keys_(keys) {}

    bool Import(const char* path) override {
        this->Clear();
        typename Format::Document doc;
        if (!ImportKeyedEntries(doc, path, false, info_, nullptr, keys_, Adder()))
            return false;
        ResolveAfterImport();
        this->SetState(kLoaded);
        return true;
    }
    bool ImportMore(const char* path, bool personal, const char* importer) override {
        typename Format::Document doc;
        return ImportKeyedEntries(doc, path, personal, info_, importer, keys_, Adder());
    }
    void Empty() override { this->Clear(); }
    void SetLoaded() override { this->SetState(kLoaded); }
    bool IsLoaded() const override { return this->GetState() == kLoaded; }
    size_t GetCount() const override { return this->GetItems().size(); }
    const DBItem* FindEntry(std::string_view id) const override { return Find(id); }
    const KeyedLibraryInfo& GetInfo() const override { return info_; }

    // The record of an id (case-sensitive), or null.
    const Item* Find(std::string_view id) const {
        const auto found = this->GetItems().find(ZynLib::SimpleHashString(id));
        return found != this->GetItems().end() ? &found->second : nullptr;
    }

protected:
    // Work that needs every record of the file (references between records, caches of
    // well-known entries); runs once the entries are read, before the library reads as loaded.
    virtual void ResolveAfterImport() {}

private:
    static constexpr uint32_t kLoaded = 1;

    std::function<bool(const ZynLib::XMLNode&, const std::string&)> Adder() {
        return [this](const ZynLib::XMLNode& element, const std::string& id) {
            const ZynLib::SimpleHashString key{std::string_view(id)};
            if (this->items_.contains(key))
                return false;
            this->items_.try_emplace(key, element, ReadDBItemFields(element, id, keys_.item));
            return true;
        };
    }

    const KeyedLibraryInfo& info_;
    KeyedLibraryKeys keys_;
};

}  // namespace U
