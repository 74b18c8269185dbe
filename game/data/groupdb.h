// data/groupdb.h
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/databaseitem.h"
#include "data/groupdbxml.h"
#include "universe/gamerandom.h"
#include "zynlib/math/random.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/containers/db.h"
#include "zynlib/core/singleton.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace ZynLib {

// Which names of its format a kind of group database gives which role, as key ids.
struct GroupKindKeys {
    int32_t root = 0;
    int32_t group = 0;          // a group element, child of the root
    int32_t key = 0;            // its name attribute: the group's key
    int32_t nameText = 0;       // the item's name
    int32_t description = 0;
    int32_t leaf = 0;           // a single value
    int32_t reference = 0;      // another group of the same database
    int32_t entry = 0;          // a weighted entry, read like a group
    int32_t selection = 0;
    int32_t weight = 0;
    int32_t order = 0;          // order key of an entry
    int32_t content = 0;        // when set, a group's content is read from its first child of this name
};

// Limits that keep a mod file from hanging or exhausting the game.
inline constexpr int kMaxGroupNesting = 64;

// What an import knows while it reads contents: the file for the messages, the group
// being read and whether its too deep nesting has been reported.
struct GroupReadContext {
    const char* file = "";
    const std::string* group = nullptr;
    bool depthReported = false;
};

// Non-template reporting, shared by every kind.
namespace GroupDBMessages {
void LoadError(const std::string& text);
void BadRoot(const char* file, const char* root);
void Duplicate(const std::string& key, const char* file);
void NegativeWeight(const GroupReadContext& context, int32_t weight);
void TooDeep(GroupReadContext& context);
void Cycle(const std::string& group, const char* file);
}  // namespace GroupDBMessages


// The content of one group: a single value, a reference to another group of the same
// database, or weighted entries each holding a content of its own, and how an entry is
// chosen. Read-only once its database is imported.
template <class Value>
class GroupClass {
public:
    struct Entry {
        int32_t weight = 0;
        std::unique_ptr<GroupClass> content;
    };
    // Ordered by order key; equal keys keep the order in which they were added.
    using EntryMap = std::multimap<int32_t, Entry>;

    explicit GroupClass(const XMLNode* element, Value value) : element_(element), value_(std::move(value)) {}

    const Value& GetValue() const { return value_; }
    const GroupClass* GetReference() const { return reference_; }
    const EntryMap& GetEntries() const { return entries_; }
    SelType GetSelectionType() const { return selection_; }
    // The sum of the weights, a weight of 0 counted as 1. 64 bits: weights come from data.
    int64_t GetTotalWeight() const { return totalWeight_; }

    // Appends every value the content can yield (a content without value, reference or
    // entries yields its default value); `clear` empties the list first, `unique` sorts
    // it and drops repeats. Ends on any database, since imports cut reference cycles.
    void CollectValues(std::vector<Value>& list, bool unique, bool clear) const {
        if (clear)
            list.clear();
        Collect(list);
        if (unique) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    }

    // Reads the content from its element (set while the library is read) and forgets the
    // element. `depth` counts the "select" levels above it.
    template <class Database>
    void ReadContent(const Database& db, const std::string& contextKey, const GroupKindKeys& keys,
                     GroupReadContext& context, int depth) {
        const XMLNode* element = element_;
        element_ = nullptr;
        value_ = db.DefaultValue();
        if (!element)
            return;
        if (const XMLAttribute* leaf = keys.leaf ? element->FindAttribute(keys.leaf) : nullptr) {
            value_ = db.ValueFromText(leaf->value, contextKey);
            return;
        }
        if (const XMLAttribute* reference = keys.reference ? element->FindAttribute(keys.reference) : nullptr) {
            reference_ = db.FindContent(db.KeyFromText(reference->value, contextKey));
            return;
        }
        entries_.clear();
        totalWeight_ = 0;
        const XMLAttribute* selection = keys.selection ? element->FindAttribute(keys.selection) : nullptr;
        selection_ = !selection ? SelType::Random : GetSelTypeTable().FindValue(std::string_view(selection->value));
        // A "one" group would be its own only entry and be read again without end: like a
        // basket's, it has no entries.
        if (selection_ == SelType::One)
            return;
        if (depth >= kMaxGroupNesting) {
            GroupDBMessages::TooDeep(context);
            return;
        }
        for (const XMLNode& child : element->FindChildren(keys.entry))
            if (db.AcceptsEntry(child, keys.leaf))
                AddEntry(child, db.DefaultValue(), keys, context);
        for (auto& [order, entry] : entries_)
            entry.content->ReadContent(db, contextKey, keys, context, depth + 1);
    }

    // Adds the entry an entry element describes, after every entry whose order key is not
    // greater; a negative weight is reported and counts as 0.
    void AddEntry(const XMLNode& element, Value defaultValue, const GroupKindKeys& keys, GroupReadContext& context) {
        int32_t weight = ReadInt(element, keys.weight);
        if (weight < 0) {
            GroupDBMessages::NegativeWeight(context, weight);
            weight = 0;
        }
        Entry entry{weight, std::make_unique<GroupClass>(&element, std::move(defaultValue))};
        entries_.emplace_hint(entries_.upper_bound(ReadInt(element, keys.order)), ReadInt(element, keys.order),
                              std::move(entry));
        totalWeight_ += weight == 0 ? 1 : weight;
    }

    // Forgets a reference that leads back into itself (found by the import).
    void CutReference() { reference_ = nullptr; }

private:
    static int32_t ReadInt(const XMLNode& element, int32_t key) {
        const XMLAttribute* attribute = key ? element.FindAttribute(key) : nullptr;
        return attribute ? ParseInt32(attribute->value.c_str()) : 0;
    }
    void Collect(std::vector<Value>& list) const {
        if (reference_)
            reference_->Collect(list);
        else if (!entries_.empty())
            for (const auto& [order, entry] : entries_)
                entry.content->Collect(list);
        else
            list.push_back(value_);
    }

    const XMLNode* element_;
    Value value_;
    const GroupClass* reference_ = nullptr;
    EntryMap entries_;
    SelType selection_ = SelType::First;
    int64_t totalWeight_ = 0;
};

// A database item that is a group.
template <class Value>
class GroupItemClass : public GroupClass<Value>, public DBDataItem<MemCategory(3)> {
public:
    GroupItemClass(const XMLNode* element, Value value, DBDataItemFields fields)
        : GroupClass<Value>(element, std::move(value)), DBDataItem<MemCategory(3)>(std::move(fields)) {}
};

// The group database of one kind (DBClass): groups keyed by their whole name, read from
// one library file of the kind's format.
template <class DBClass, class Format, class Value>
class GroupDB : public DB<DBClass, GroupItemClass<Value>, std::string, MemCategory(3)> {
public:
    using Content = GroupClass<Value>;
    using Item = GroupItemClass<Value>;

    explicit GroupDB(const GroupKindKeys& keys) : keys_(keys) {}

    virtual std::string DefaultKey() const { return std::string(); }
    virtual std::string KeyFromText(const std::string& text, const std::string& contextKey) const {
        static_cast<void>(contextKey);
        return text;
    }
    virtual Value DefaultValue() const = 0;
    virtual Value ValueFromText(const std::string& text, const std::string& contextKey) const = 0;
    virtual bool AcceptsEntry(const XMLNode& entry, int32_t leafKey) const = 0;

    // Empties the database and fills it from one library file; true when the file was read
    // and had the right root (duplicates do not make it fail). Reference cycles are cut
    // with a message, so that picks and collections always end.
    bool ImportDB(const char* fileName);

    // One value of the group, picked by its selection rules with the calling thread's game
    // random state; the default value when no group has the key.
    Value GetRandomValue(const std::string& key) const;

    const Item* Find(const std::string& key) const {
        const auto found = this->GetItems().find(key);
        return found != this->GetItems().end() ? &found->second : nullptr;
    }
    // The content of the group with the key, or null.
    const Content* FindContent(const std::string& key) const { return Find(key); }
    bool IsLoaded() const { return this->GetState() != 0; }
    const GroupKindKeys& GetKeys() const { return keys_; }

private:
    GroupKindKeys keys_;
};

namespace GroupDBDetail {

// Cuts every reference that leads back into a content being walked and reports each cut
// with the group holding it. Walks with a stack of its own: reference chains come from
// data and may be long.
template <class Value>
void CutCycles(const std::vector<std::pair<GroupClass<Value>*, const std::string*>>& groups, const char* file) {
    using Content = GroupClass<Value>;
    std::map<const Content*, const std::string*> owners;
    for (const auto& [content, key] : groups)
        owners.emplace(content, key);
    enum class Mark { Walking, Done };
    std::map<const Content*, Mark> marks;
    struct Frame {
        Content* content;
        const std::string* group;
        typename Content::EntryMap::const_iterator next;
        bool referenceSeen;
    };
    for (const auto& [top, topKey] : groups) {
        if (marks.contains(top))
            continue;
        std::vector<Frame> stack{{top, topKey, top->GetEntries().begin(), false}};
        marks[top] = Mark::Walking;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            Content* next = nullptr;
            const std::string* nextGroup = frame.group;
            if (!frame.referenceSeen) {
                frame.referenceSeen = true;
                if (const Content* reference = frame.content->GetReference()) {
                    const auto mark = marks.find(reference);
                    if (mark != marks.end() && mark->second == Mark::Walking) {
                        GroupDBMessages::Cycle(*frame.group, file);
                        frame.content->CutReference();
                    } else if (mark == marks.end()) {
                        // References name top-level groups only, which the database owns.
                        next = const_cast<Content*>(reference);
                        const auto owner = owners.find(reference);
                        nextGroup = owner != owners.end() ? owner->second : frame.group;
                    }
                }
            } else if (frame.next != frame.content->GetEntries().end()) {
                next = frame.next->second.content.get();
                ++frame.next;
            } else {
                marks[frame.content] = Mark::Done;
                stack.pop_back();
                continue;
            }
            if (next) {
                marks[next] = Mark::Walking;
                stack.push_back({next, nextGroup, next->GetEntries().begin(), false});
            }
        }
    }
}

// The entry a pick takes from `content`: a weighted draw for "random" and "random_except",
// else the first entry. Draws from `random` only when the total weight is above 1.
template <class Value>
const GroupClass<Value>* PickEntry(const GroupClass<Value>& content, Random& random, bool& drew) {
    const auto& entries = content.GetEntries();
    if (entries.empty())
        return nullptr;
    const SelType selection = content.GetSelectionType();
    if (selection != SelType::Random && selection != SelType::RandomExcept)
        return entries.begin()->second.content.get();
    const int64_t total = content.GetTotalWeight();
    const auto walk = [&]() -> const GroupClass<Value>* {
        int64_t n = total;
        if (total > 1) {
            n = int64_t(random.NextBelow(size_t(total)));
            drew = true;
        }
        for (const auto& [order, entry] : entries) {
            n -= entry.weight == 0 ? 1 : entry.weight;
            if (n < 0)
                return entry.content.get();
        }
        return nullptr;
    };
    if (const GroupClass<Value>* chosen = walk())
        return chosen;
    if (selection == SelType::RandomExcept)
        if (const GroupClass<Value>* chosen = walk())
            return chosen;
    return entries.begin()->second.content.get();
}

}  // namespace GroupDBDetail

template <class DBClass, class Format, class Value>
bool GroupDB<DBClass, Format, Value>::ImportDB(const char* fileName) {
    const char* file = fileName ? fileName : "";
    this->Clear();
    U::InitGroupDBXMLFormats();
    typename Format::Document doc;
    doc.Load(file);
    if (!doc.GetErrorText().empty()) {
        GroupDBMessages::LoadError(doc.GetErrorText());
        return false;
    }
    const XMLNode* root = doc.GetRoot();
    if (!root || root->key != keys_.root) {
        // An unknown root has no name to give back; its lookup reported it already.
        GroupDBMessages::BadRoot(file, !root ? "(null)" : root->key ? Format::Table::FormatXMLName(root->key) : "(unknown)");
        return false;
    }

    // First pass: every group exists before any content is read, so a reference may name
    // a group further down the file.
    std::vector<const XMLNode*> duplicates;
    for (const XMLNode& element : root->FindChildren(keys_.group)) {
        const std::string keyText = element.FindAttributeValue(keys_.key);
        std::string key = KeyFromText(keyText, DefaultKey());
        if (this->items_.contains(key)) {
            GroupDBMessages::Duplicate(keyText, file);
            duplicates.push_back(&element);
            continue;
        }
        const XMLNode* content = &element;
        if (keys_.content) {
            const auto children = element.FindChildren(keys_.content);
            content = children.AtEnd() ? nullptr : &children.Current();
        }
        U::DBItemKeys itemKeys{0, keys_.nameText, keys_.description};
        ZynLib::DBDataItemFields fields = U::ReadDBItemFields(element, key, itemKeys);
        this->items_.try_emplace(key, content, DefaultValue(), std::move(fields));
    }

    // Second pass: the contents, with references resolved to the groups of the first.
    std::vector<std::pair<Content*, const std::string*>> groups;
    for (const XMLNode& element : root->FindChildren(keys_.group)) {
        if (std::find(duplicates.begin(), duplicates.end(), &element) != duplicates.end())
            continue;
        const auto found = this->items_.find(KeyFromText(element.FindAttributeValue(keys_.key), DefaultKey()));
        if (found == this->items_.end())
            continue;
        GroupReadContext context{file, &found->first, false};
        found->second.ReadContent(static_cast<const DBClass&>(*this), found->first, keys_, context, 0);
        groups.emplace_back(&found->second, &found->first);
    }
    GroupDBDetail::CutCycles<Value>(groups, file);
    this->SetState(1);
    return true;
}

template <class DBClass, class Format, class Value>
Value GroupDB<DBClass, Format, Value>::GetRandomValue(const std::string& key) const {
    const Item* item = Find(key);
    if (!item)
        return DefaultValue();
    Random& state = U::GameRandom::State();
    Random random(state.GetState());
    bool drew = false;
    const Content* content = item;
    for (;;) {
        while (content->GetReference())
            content = content->GetReference();
        const Content* chosen = GroupDBDetail::PickEntry(*content, random, drew);
        if (!chosen)
            break;
        content = chosen;
    }
    if (drew)
        state.SetState(random.GetState());
    return content->GetValue();
}

// Group databases whose values are texts (macro names, construction-plan ids), in the
// component group format.
template <class DBClass>
class StringGroupDB : public GroupDB<DBClass, U::ComponentGroupDBXMLFormat, std::string> {
public:
    using GroupDB<DBClass, U::ComponentGroupDBXMLFormat, std::string>::GroupDB;

    std::string DefaultValue() const override { return std::string(); }
    std::string ValueFromText(const std::string& text, const std::string& contextKey) const override {
        static_cast<void>(contextKey);
        return text;
    }
    bool AcceptsEntry(const XMLNode& entry, int32_t leafKey) const override {
        static_cast<void>(entry);
        static_cast<void>(leafKey);
        return true;
    }
};

}  // namespace ZynLib
