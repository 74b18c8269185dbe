// zynlib/containers/db.h
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "zynlib/containers/hashstring.h"
#include "zynlib/containers/poolmap.h"
#include "zynlib/core/smem.h"

namespace ZynLib {

// What every library record answers, whatever its database: the interface lists and
// describes entries of any library through it.
class InfoLibraryEntry {
public:
    virtual ~InfoLibraryEntry() = default;

    virtual const std::string& GetID() const = 0;
    // The texts shown; a class may answer another entry's texts here.
    virtual const std::string& GetName() const = 0;
    virtual const std::string& GetRawName() const = 0;
    virtual const std::string& GetDescription() const = 0;
    virtual const std::string& GetRawDescription() const = 0;
    // Media of the entry; the empty text where a library has none.
    virtual const std::string& GetIcon() const { return EmptyText(); }
    virtual const std::string& GetImage() const { return EmptyText(); }
    virtual const std::string& GetBanner() const { return EmptyText(); }
    virtual const std::string& GetVideo() const { return EmptyText(); }
    // The entry this one belongs to (a ware production's ware, a licence's faction), or null.
    virtual const InfoLibraryEntry* GetOwnerEntry() const { return nullptr; }
    // The extension whose patch added or last replaced the entry's element; 0 for base content.
    virtual uint32_t GetSourceExtension() const = 0;

protected:
    static const std::string& EmptyText();
};

// The fields an item is built from; the game side reads them from the entry's element.
struct DBDataItemFields {
    std::string id;
    std::string rawName;
    std::string name;             // rawName with its text references expanded
    std::string rawDescription;
    std::string description;      // rawDescription expanded
    uint32_t sourceExtension = 0;
};

// Base of database items: the id of a library entry with its key, its name and description
// as written and as shown, and the extension that supplied the entry. Complete when built:
// only a derived class that re-keys itself changes the key afterwards.
template <MemType Category>
class DBDataItem : public InfoLibraryEntry {
public:
    DBDataItem(std::string_view id, std::string_view rawName, std::string_view name, std::string_view rawDescription,
               std::string_view description, uint32_t sourceExtension);
    explicit DBDataItem(DBDataItemFields fields);
    ~DBDataItem() override;

    const std::string& GetID() const override;
    const std::string& GetRawName() const override;
    const std::string& GetName() const override;
    const std::string& GetRawDescription() const override;
    const std::string& GetDescription() const override;
    uint32_t GetSourceExtension() const override;

    // The item's own texts, whatever a derived class answers above.
    const std::string& GetOwnName() const { return name_; }
    const std::string& GetOwnRawName() const { return rawName_; }
    const std::string& GetOwnDescription() const { return description_; }
    const std::string& GetOwnRawDescription() const { return rawDescription_; }

    SimpleHashString GetKey() const { return key_; }

protected:
    // A derived class that files itself under another id (a library loadout joins its
    // macro and id) re-keys here; its database must not hold it yet.
    void SetID(std::string_view id);

private:
    SimpleHashString key_;
    std::string id_;
    std::string rawName_;
    std::string name_;
    std::string rawDescription_;
    std::string description_;
    uint32_t sourceExtension_;
};

// The categories the game's libraries use are built once in db.cpp.
extern template class DBDataItem<MemCategory(3)>;
extern template class DBDataItem<MemCategory(15)>;
extern template class DBDataItem<MemCategory(19)>;
extern template class DBDataItem<MemCategory(34)>;
extern template class DBDataItem<MemCategory(39)>;

// The item store of one data library (DBClass): each item is built in place in a node of a
// pooled map keyed by its hashed id, so it keeps its address until it is erased, the
// database is cleared or destroyed. Not thread-safe beyond the state word; the owner
// serialises changes.
template <class DBClass, class Item, class Key = SimpleHashString, MemType Category = MemType::General>
class DB {
public:
    using ItemMap = ZynTL::poolmap<Key, Item, std::less<Key>, Category>;

    DB() = default;
    DB(const DB&) = delete;
    DB& operator=(const DB&) = delete;
    // Every item still held is destroyed and every pool block released.
    virtual ~DB() { items_.clear(); }

    // Destroys every item and keeps the newest pool block for the next import, so a
    // reload of the same library allocates little; the state word becomes 0 in any case.
    virtual void Clear() {
        items_.clear();
        state_.store(0, std::memory_order_release);
    }

    uint32_t GetState() const { return state_.load(std::memory_order_acquire); }
    void SetState(uint32_t state) { state_.store(state, std::memory_order_release); }

    const ItemMap& GetItems() const { return items_; }

protected:
    ItemMap items_;

private:
    std::atomic<uint32_t> state_{0};
};

}  // namespace ZynLib
