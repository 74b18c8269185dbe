// zynlib/xml/index.cpp
#include "zynlib/xml/index.h"

#include <algorithm>

#include "zynlib/core/debuglog.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/text/stringutil.h"

namespace {

const ZynLib::LookupKeySource kIndexXMLRows[] = {
    {"", 0},
    {"index", ZynLib::IndexKey::Index},
    {"entry", ZynLib::IndexKey::Entry},
    {"name", ZynLib::IndexKey::Name},
    {"value", ZynLib::IndexKey::Value},
    {"", int32_t(ZynLib::IndexXMLCount)},
};
const ZynLib::IndexXMLTable kIndexXMLTable("IndexXML", 0, "", kIndexXMLRows);

}  // namespace

const Index::Entry& Index::GetEmptyEntry() {
    static const Entry empty;
    return empty;
}

std::vector<Index::Entry>::iterator Index::LowerBound(uint64_t hash) {
    return std::lower_bound(entries_.begin(), entries_.end(), hash,
                            [](const Entry& entry, uint64_t key) { return entry.hash < key; });
}

bool Index::Import(const char* fileName, std::string_view pathPrefix) {
    const char* name = fileName ? fileName : "";
    ZynLib::IndexXMLDoc doc;
    doc.Load(name);
    if (!doc.GetErrorText().empty()) {
        Debug::Error("Index::Import(): %s", doc.GetErrorText().c_str());
        return false;
    }
    const ZynLib::XMLNode* root = doc.GetRoot();
    if (!root || root->key != ZynLib::IndexKey::Index) {
        Debug::Error("Index::Import(): Invalid index: file '%s' is not an index", name);
        return false;
    }

    // Built aside and swapped in, so that a failed import leaves the old entries whole.
    Index fresh;
    fresh.entries_.reserve(root->children.size());
    const ExtensionDB* extensions = ExtensionDB::Get();
    for (const ZynLib::XMLNode::Ptr& child : root->children) {
        if (child->key != ZynLib::IndexKey::Entry)
            continue;
        std::string entryName = child->FindAttributeValue(ZynLib::IndexKey::Name);
        std::string value = child->FindAttributeValue(ZynLib::IndexKey::Value);
        ZynLib::ToLower(entryName);
        ZynLib::ToLower(value);
        if (entryName.empty())
            continue;
        const int32_t extension = extensions ? int32_t(extensions->FindByPath(value, true)) : 0;
        if (!value.empty())
            value.insert(0, pathPrefix);
        const uint64_t hash = ZynLib::FNV1Hash32(std::string_view(entryName));
        const auto at = fresh.LowerBound(hash);
        if (at != fresh.entries_.end() && at->hash == hash) {
            // Same hash, same entry: the name stays, the later file line wins.
            at->value = std::move(value);
            at->extension = extension;
        } else {
            fresh.entries_.insert(at, Entry{hash, std::move(entryName), std::move(value), extension});
        }
    }
    entries_.swap(fresh.entries_);
    fileName_ = name;
    return true;
}

const Index::Entry& Index::Lookup(const char* name, size_t length) {
    if (!name || length == 0)
        return GetEmptyEntry();
    const std::string_view requested(name, length);
    const uint64_t hash = ZynLib::FNV1Hash32(requested);
    auto found = LowerBound(hash);
    if (found != entries_.end() && found->hash == hash)
        return *found;

    // Longest wildcard first: "name minus its last character" + "*", down to "*" alone.
    std::string pattern(requested);
    size_t prefixLength = length;
    found = entries_.end();
    while (prefixLength-- > 0) {
        pattern.resize(prefixLength);
        pattern += '*';
        const uint64_t patternHash = ZynLib::FNV1Hash32(std::string_view(pattern));
        const auto at = LowerBound(patternHash);
        if (at != entries_.end() && at->hash == patternHash) {
            found = at;
            break;
        }
    }
    if (found == entries_.end())
        return GetEmptyEntry();
    // Only a value ending in "*" is a template for the name; a "*" elsewhere is part of
    // the path and replacing the last character would make a wrong one.
    if (found->value.empty() || found->value.back() != '*')
        return *found;

    Entry resolved{hash, std::string(requested), found->value, found->extension};
    resolved.value.pop_back();
    resolved.value.append(requested.substr(prefixLength));
    const auto at = LowerBound(hash);
    if (at != entries_.end() && at->hash == hash)
        return GetEmptyEntry();
    return *entries_.insert(at, std::move(resolved));
}
