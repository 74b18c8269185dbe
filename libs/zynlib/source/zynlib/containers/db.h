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

// Base of database items: the id of a library entry with its key, its name and description
// as written and as shown, and one number (the extension that supplied the entry).
template <MemType Category>
class DBDataItem {
public:
    DBDataItem(std::string_view id, std::string_view rawName, std::string_view name, std::string_view rawDescription,
               std::string_view description, uint32_t number);
    virtual ~DBDataItem();

    virtual const std::string& GetID() const;
    virtual const std::string& GetRawName() const;
    virtual const std::string& GetName() const;
    virtual const std::string& GetRawDescription() const;
    virtual const std::string& GetDescription() const;

    SimpleHashString GetKey() const { return key_; }
    uint32_t GetNumber() const { return number_; }

private:
    SimpleHashString key_;
    std::string id_;
    std::string rawName_;
    std::string name_;
    std::string rawDescription_;
    std::string description_;
    uint32_t number_;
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
