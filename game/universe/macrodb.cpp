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

Macro* MacroDB::FindRegistered(uint64_t key, std::string_view name) const {
    const auto found = macros_.find(key);
    return found != macros_.end() && found->second.name == name ? found->second.macro.get() : nullptr;
}

bool MacroDB::Register(std::unique_ptr<Macro> macro) {
    const std::string_view name = macro->GetName();
    const auto [at, inserted] = macros_.try_emplace(ZynLib::FNV1Hash32(name));
    if (inserted) {
        at->second.macro = std::move(macro);
        at->second.name = at->second.macro->GetName();
    } else if (at->second.name != name) {
        Debug::Error("MacroDB::Register(): macro '%.*s' has the key of macro '%.*s'; not registered", int(name.size()),
                     name.data(), int(at->second.name.size()), at->second.name.data());
    }
    return inserted;
}

}  // namespace U
