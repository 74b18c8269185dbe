// zynlib/extensionrequirementlist.cpp
#include "zynlib/extensionrequirementlist.h"

#include <algorithm>
#include <cstdio>

#include "zynlib/extensiondb.h"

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
    const auto at = std::lower_bound(
        entries_.begin(), entries_.end(), requirement.idHash,
        [](const ExtensionRequirement& entry, uint64_t hash) { return entry.idHash < hash; });
    if (at != entries_.end() && at->idHash == requirement.idHash && requirement.version >= at->version) {
        at->version = requirement.version;
        at->versionText = requirement.versionText;
        return;
    }
    const auto offset = at - entries_.begin();
    // Doubling growth: a list filled one requirement at a time moves its entries rarely.
    if (entries_.size() == entries_.capacity())
        entries_.reserve(entries_.empty() ? 1 : entries_.capacity() * 2);
    entries_.insert(entries_.begin() + offset, requirement);
}
