// zynlib/xml/index.cpp
#include "zynlib/xml/index.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <string>
#include <utility>

#include "zynlib/containers/hashstring.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/core/mutex.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/text/pathname.h"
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

// The rest of a name that a pattern pastes into its path must stay a plain file name of
// that folder: names reach lookups from saves and scripts ("ship_../../x", "a%00b"). The
// names of macros and templates are lower-case identifiers, so nothing else is needed.
bool IsSafeRemainder(std::string_view rest) {
    return std::all_of(rest.begin(), rest.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace

// Pattern resolutions: entries keep their address (a deque only appends), so answers
// handed to other threads stay valid while later lookups add more.
struct Index::Resolved {
    mutable ZynLib::Mutex lock;
    std::deque<Entry> entries;
    std::vector<std::pair<uint64_t, const Entry*>> byHash;   // sorted by hash
    std::atomic<size_t> count{0};
    bool fullReported = false;
};

Index::Index() : resolved_(std::make_unique<Resolved>()) {}
Index::~Index() = default;
Index::Index(Index&&) noexcept = default;
Index& Index::operator=(Index&&) noexcept = default;

const Index::Entry& Index::GetEmptyEntry() {
    static const Entry empty;
    return empty;
}

std::vector<Index::Entry>::const_iterator Index::LowerBound(uint64_t hash) const {
    return std::lower_bound(entries_.begin(), entries_.end(), hash,
                            [](const Entry& entry, uint64_t key) { return entry.hash < key; });
}

const Index::Entry* Index::FindExact(uint64_t hash) const {
    const auto found = LowerBound(hash);
    return found != entries_.end() && found->hash == hash ? &*found : nullptr;
}

size_t Index::GetResolvedCount() const { return resolved_ ? resolved_->count.load(std::memory_order_relaxed) : 0; }

void Index::Clear() {
    entries_.clear();
    fileName_.clear();
    resolved_ = std::make_unique<Resolved>();
}

void Index::Assign(std::vector<Entry> entries, std::string fileName) {
    // One sort and one merge in place of an insertion per entry: a stable sort keeps the
    // file order among entries of one hash, so the first keeps its name and the last its path.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
    auto out = entries.begin();
    for (auto in = entries.begin(); in != entries.end(); ++in) {
        if (out != entries.begin() && std::prev(out)->hash == in->hash) {
            std::prev(out)->value = std::move(in->value);
            std::prev(out)->extension = in->extension;
        } else {
            if (out != in)
                *out = std::move(*in);
            ++out;
        }
    }
    entries.erase(out, entries.end());
    entries_ = std::move(entries);
    fileName_ = std::move(fileName);
    resolved_ = std::make_unique<Resolved>();
}

bool Index::Import(const char* fileName, std::string_view pathPrefix, OnFailure onFailure) {
    const char* name = fileName ? fileName : "";
    ZynLib::IndexXMLDoc doc;
    doc.Load(name);
    if (!doc.GetErrorText().empty()) {
        const std::string message = "Index::Import(): " + doc.GetErrorText();
        if (onFailure == OnFailure::Exit)
            ZynLib::FatalError(message.c_str(), kExitLoadFailed);
        Debug::Error("%s", message.c_str());
        return false;
    }
    const ZynLib::XMLNode* root = doc.GetRoot();
    if (!root || root->key != ZynLib::IndexKey::Index) {
        const std::string message = "Index::Import(): Invalid index: file '" + std::string(name) + "' is not an index";
        if (onFailure == OnFailure::Exit)
            ZynLib::FatalError(message.c_str(), kExitNotAnIndex);
        Debug::Error("%s", message.c_str());
        return false;
    }

    std::vector<Entry> entries;
    entries.reserve(root->children.size());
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
        if (ZynLib::LeavesFolder(value)) {
            Debug::Error("Index::Import(): Entry '%s' in file '%s' names the path '%s' outside the game folder; skipped",
                         entryName.c_str(), name, value.c_str());
            continue;
        }
        const int32_t extension = extensions ? int32_t(extensions->FindByPath(value, true)) : 0;
        if (!value.empty())
            value.insert(0, pathPrefix);
        const uint64_t hash = ZynLib::FNV1Hash32(std::string_view(entryName));
        entries.push_back(Entry{hash, std::move(entryName), std::move(value), extension});
    }
    Assign(std::move(entries), name);
    return true;
}

const Index::Entry& Index::Find(const char* name, size_t length, bool keep) {
    if (!name || length == 0)
        return GetEmptyEntry();
    const std::string_view requested(name, length);
    const uint64_t hash = ZynLib::FNV1Hash32(requested);
    if (const Entry* exact = FindExact(hash))
        return *exact;

    if (!resolved_)
        resolved_ = std::make_unique<Resolved>();   // a moved-from index
    Resolved& resolved = *resolved_;
    const auto findResolved = [&resolved](uint64_t key) {
        return std::lower_bound(resolved.byHash.begin(), resolved.byHash.end(), key,
                                [](const std::pair<uint64_t, const Entry*>& e, uint64_t k) { return e.first < k; });
    };
    {
        ZynLib::MutexLock lock(resolved.lock);
        const auto at = findResolved(hash);
        if (at != resolved.byHash.end() && at->first == hash)
            return *at->second;
    }

    // Longest wildcard first: "name minus its last character" + "*", down to "*" alone.
    std::string pattern(requested);
    size_t prefixLength = length;
    const Entry* found = nullptr;
    while (!found && prefixLength-- > 0) {
        pattern.resize(prefixLength);
        pattern += '*';
        found = FindExact(ZynLib::FNV1Hash32(std::string_view(pattern)));
    }
    if (!found)
        return GetEmptyEntry();
    // Only a value ending in "*" is a template for the name; a "*" elsewhere is part of
    // the path and replacing it would make a wrong one.
    if (found->value.empty() || found->value.back() != '*')
        return *found;

    const std::string_view rest = requested.substr(prefixLength);
    if (!IsSafeRemainder(rest)) {
        // The name may hold a zero byte: only the part before it is printable.
        Debug::Error("Index::Lookup(): Refusing '%.*s' for the pattern '%s' in '%s': only a-z, 0-9 and _ may stand "
                     "for the '*'",
                     int(length), name, found->name.c_str(), fileName_.c_str());
        return GetEmptyEntry();
    }
    Entry made{hash, std::string(requested), found->value, found->extension};
    made.value.pop_back();
    made.value.append(rest);
    // Valid until this thread's next lookup that does not keep its result.
    thread_local Entry scratch;
    if (!keep) {
        scratch = std::move(made);
        return scratch;
    }

    ZynLib::MutexLock lock(resolved.lock);
    const auto at = findResolved(hash);
    if (at != resolved.byHash.end() && at->first == hash)
        return *at->second;   // another thread resolved it meanwhile
    if (resolved.entries.size() >= kMaxResolved) {
        if (!resolved.fullReported) {
            resolved.fullReported = true;
            Debug::Error("Index::Lookup(): More than %zu names resolved through patterns of '%s'; later ones are not kept",
                         kMaxResolved, fileName_.c_str());
        }
        scratch = std::move(made);
        return scratch;
    }
    const Entry& kept = resolved.entries.emplace_back(std::move(made));
    resolved.byHash.insert(at, {hash, &kept});
    resolved.count.store(resolved.entries.size(), std::memory_order_relaxed);
    return kept;
}
