// zynlib/extensions/extensionrequirementlist.cpp
#include "zynlib/extensions/extensionrequirementlist.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "zynlib/extensions/extensiondb.h"

void ExtensionRequirement::SetVersion(int32_t required) {
    version = required;
    char text[32];
    std::snprintf(text, sizeof(text), "%d.%02d", required / 100, required % 100);
    versionText = text;
}

ExtensionRequirement ExtensionRequirement::FromExtension(const ExtensionDB& db, uint32_t index) {
    const ExtensionDB::Extension& extension = db.GetExtension(index);
    ExtensionRequirement requirement;
    requirement.idHash = extension.id.GetHash();
    requirement.id = extension.id.GetText();
    requirement.name = extension.name;
    requirement.personal = extension.personal ? 1 : 0;
    requirement.SetVersion(static_cast<int32_t>(extension.version));
    requirement.extensionIndex = extension.id.IsEmpty() ? 0 : static_cast<int32_t>(index);
    requirement.state = Met;
    requirement.recordedName = extension.name;
    return requirement;
}

void ExtensionRequirementList::Add(const ExtensionRequirement& requirement) {
    // An extension may lie in both folders: the game folder's and the personal folder's are
    // two extensions, each listed once.
    const auto key = [](const ExtensionRequirement& r) { return std::pair(r.idHash, r.personal != 0); };
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), key(requirement),
                                     [&](const ExtensionRequirement& entry, const std::pair<uint64_t, bool>& wanted) {
                                         return key(entry) < wanted;
                                     });
    if (at != entries_.end() && key(*at) == key(requirement)) {
        // The data needs the highest version any of its parts asked for.
        if (requirement.version > at->version) {
            at->version = requirement.version;
            at->versionText = requirement.versionText;
        }
        return;
    }
    const auto offset = at - entries_.begin();
    // Doubling growth: a list filled one requirement at a time moves its entries rarely.
    if (entries_.size() == entries_.capacity())
        entries_.reserve(entries_.empty() ? 1 : entries_.capacity() * 2);
    entries_.insert(entries_.begin() + offset, requirement);
}
