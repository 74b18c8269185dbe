// input/contextfunctionindex.cpp
#include "input/contextfunctionindex.h"

namespace ZynIn {
namespace {

bool IsMappedContext(uint32_t context) { return context >= FirstMappedContext && context <= LastMappedContext; }

}  // namespace

ContextFunctionIndex::ContextFunctionIndex()
    : actions_(ActionCount), states_(StateCount), ranges_(RangeCount) {}

void ContextFunctionIndex::Clear() {
    for (auto* sets : {&actions_, &states_, &ranges_}) {
        for (ContextSet& set : *sets)
            set.reset();
    }
    for (ContextSet& set : excluded_)
        set.reset();
}

void ContextFunctionIndex::Declare(FunctionKind kind, uint32_t id, uint32_t context) {
    std::vector<ContextSet>& sets = kind == FunctionKind::Action ? actions_ : kind == FunctionKind::State ? states_ : ranges_;
    if (id < sets.size() && IsMappedContext(context))
        sets[id].set(context);
}

void ContextFunctionIndex::Exclude(uint32_t context, uint32_t excluded) {
    if (IsMappedContext(context) && excluded < ContextCount)
        excluded_[context].set(excluded);
}

const ContextFunctionIndex::ContextSet& ContextFunctionIndex::ContextsOf(FunctionKind kind, uint32_t id) const {
    const std::vector<ContextSet>& sets =
        kind == FunctionKind::Action ? actions_ : kind == FunctionKind::State ? states_ : ranges_;
    return id < sets.size() ? sets[id] : none_;
}

const ContextFunctionIndex::ContextSet& ContextFunctionIndex::ExcludedBy(uint32_t context) const {
    return context < ContextCount ? excluded_[context] : none_;
}

void ContextFunctionIndex::CollectContexts(FunctionKind kind, uint32_t id, std::vector<uint32_t>& out) const {
    const ContextSet& set = ContextsOf(kind, id);
    for (uint32_t context = FirstMappedContext; context <= LastMappedContext; ++context) {
        if (set.test(context))
            out.push_back(context);
    }
}

}  // namespace ZynIn
