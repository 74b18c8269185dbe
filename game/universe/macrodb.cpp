// universe/macrodb.cpp
#include "universe/macrodb.h"

#include "universe/macro.h"

namespace U {

MacroDB::MacroDB() = default;
MacroDB::~MacroDB() = default;

void MacroDB::Clear() {
    macros_.clear();
    index_ = Index();
}

bool MacroDB::ImportIndex(const char* fileName, Index::OnFailure onFailure) {
    return index_.Import(fileName, {}, onFailure);
}

Macro* MacroDB::FindRegistered(uint64_t nameHash) const {
    const auto found = macros_.find(nameHash);
    return found != macros_.end() ? found->second.get() : nullptr;
}

bool MacroDB::Register(std::unique_ptr<Macro> macro) {
    const uint64_t hash = ZynLib::FNV1Hash32(std::string_view(macro->GetName()));
    return macros_.try_emplace(hash, std::move(macro)).second;
}

}  // namespace U
