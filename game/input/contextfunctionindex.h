// input/contextfunctionindex.h
#pragma once
#include <bitset>
#include <cstdint>
#include <vector>

#include "input/inputids.h"

namespace ZynIn {

// The three kinds of input function a binding drives.
enum class FunctionKind : uint8_t { Action = 1, State = 2, Range = 3 };

// Which contexts declare which functions, and which contexts each context excludes, as the
// contexts file says. Answers the merge's conflict question with a few bitset operations
// instead of a scan of every context's lists per binding.
class ContextFunctionIndex {
public:
    using ContextSet = std::bitset<ContextCount>;

    ContextFunctionIndex();
    void Clear();
    // Ids outside their enumeration, and contexts outside 1-76, are ignored.
    void Declare(FunctionKind kind, uint32_t id, uint32_t context);
    void Exclude(uint32_t context, uint32_t excluded);

    // The contexts declaring the function; empty for unknown ids.
    const ContextSet& ContextsOf(FunctionKind kind, uint32_t id) const;
    const ContextSet& ExcludedBy(uint32_t context) const;
    // Appends the declaring contexts in increasing order.
    void CollectContexts(FunctionKind kind, uint32_t id, std::vector<uint32_t>& out) const;

private:
    std::vector<ContextSet> actions_;
    std::vector<ContextSet> states_;
    std::vector<ContextSet> ranges_;
    ContextSet excluded_[ContextCount];
    ContextSet none_;
};

}  // namespace ZynIn
