// startup/saveformat/requiredextensions.cpp
#include "startup/saveformat/requiredextensions.h"

#include <algorithm>

#include "zynlib/extensions/extensiondb.h"

int32_t ResolveSavegamePatch(const ExtensionDB& db, SavegamePatch& patch) {
    patch.index = -1;
    if (patch.id.empty()) {
        patch.state = 1;
        return 0;
    }
    const uint64_t hash = ZynLib::FNV1Hash32(patch.id.c_str());
    if (!patch.versionOutOfRange) {
        const uint32_t required = uint32_t(std::max(patch.version, 0));
        uint32_t index = db.FindExtension(hash, patch.personal, required);
        if (index == 0)
            index = db.FindExtension(hash, !patch.personal, required);
        if (index != 0) {
            const ExtensionDB::Extension& record = db.GetExtension(index);
            patch.index = int32_t(index);
            patch.state = !record.enabled ? 2 : record.errorCode != ExtensionDB::ErrorNone ? 5 : 1;
            return int32_t(record.version);
        }
    }
    // Too old, or not there at all: the highest version installed in either folder tells which.
    int32_t installed = -1;
    for (int32_t candidate = 1; candidate <= db.GetCount(); ++candidate) {
        const ExtensionDB::Extension& record = db.GetExtension(uint32_t(candidate));
        if (record.id.GetHash() == hash && int32_t(record.version) > installed) {
            installed = int32_t(record.version);
            patch.index = candidate;
        }
    }
    patch.state = installed < 0 ? 3 : 4;
    return std::max(installed, 0);
}
