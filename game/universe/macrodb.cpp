// universe/macrodb.cpp
#include "universe/macrodb.h"

#include "universe/macro.h"
#include "zynlib/core/debuglog.h"

namespace U {

MacroDB::MacroDB() = default;
MacroDB::~MacroDB() = default;

void MacroDB::Clear() {
    macros_.clear();
    loadedFiles_.clear();
    index_ = Index();
}

bool MacroDB::ImportIndex(const char* fileName, Index::OnFailure onFailure) {
    return index_.Import(fileName, {}, onFailure);
}

Macro* MacroDB::FindRegistered(std::string_view name) const {
    const auto found = macros_.find(ZynLib::FNV1Hash32(name));
    return found != macros_.end() && found->second->GetName() == name ? found->second.get() : nullptr;
}

bool MacroDB::Register(std::unique_ptr<Macro> macro) {
    const uint64_t hash = ZynLib::FNV1Hash32(std::string_view(macro->GetName()));
    const auto [at, inserted] = macros_.try_emplace(hash, std::move(macro));
    if (!inserted && at->second->GetName() != macro->GetName())
        Debug::Error("MacroDB::Register(): macro '%s' has the key of macro '%s'; not registered",
                     macro->GetName().c_str(), at->second->GetName().c_str());
    return inserted;
}

}  // namespace U
