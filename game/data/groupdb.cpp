// data/groupdb.cpp
#include "data/groupdb.h"

#include "zynlib/core/debuglog.h"

namespace ZynLib {
namespace GroupDBMessages {

void LoadError(const std::string& text) { Debug::Error("GroupDB::ImportDB(): %s", text.c_str()); }

void BadRoot(const char* file, const char* root) {
    Debug::Error("GroupDB::ImportDB(): File '%s' has an incorrect XML root node: %s", file, root);
}

void Duplicate(const std::string& key, const char* file) {
    Debug::Error("GroupDB::ImportDB(): Duplicate definition of '%s' in file '%s'", key.c_str(), file);
}

void NegativeWeight(const GroupReadContext& context, int32_t weight) {
    Debug::Error("GroupDB::ImportDB(): Negative weight %d in group '%s' in file '%s' counts as 0", int(weight),
                 context.group ? context.group->c_str() : "", context.file);
}

void TooDeep(GroupReadContext& context) {
    if (context.depthReported)
        return;
    context.depthReported = true;
    Debug::Error("GroupDB::ImportDB(): Selections in group '%s' in file '%s' are nested deeper than %d; the deeper ones "
                 "are not read",
                 context.group ? context.group->c_str() : "", context.file, kMaxGroupNesting);
}

void Cycle(const std::string& group, const char* file) {
    Debug::Error("GroupDB::ImportDB(): Cyclic reference in group '%s' in file '%s'", group.c_str(), file);
}

}  // namespace GroupDBMessages
}  // namespace ZynLib
