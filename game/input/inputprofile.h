// input/inputprofile.h
#pragma once
#include <cstdint>
#include <map>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/contextfunctionindex.h"
#include "input/inputids.h"
#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace ZynIn {

using InputXMLTableType = ZynLib::LookupKeyName<InputXML, InputXMLKey::Count>;
using InputXMLNode = ZynLib::XMLNode;
using InputXMLFormat = ZynLib::XMLNodeBase<InputXMLNode, InputXMLTableType, false, false>;
using InputXMLDoc = XMLDocBase<InputXMLFormat>;

// One physical input driving one function: source, code with modifier bits, the half of
// an axis (sgn) and the toggle flag.
struct InputBinding {
    uint32_t source = 0;
    uint32_t code = 0;
    int8_t sgn = 0;
    uint8_t toggle = 0;

    // Equal for the merge: same source and code, and sgn values that are compatible (one
    // of them 0, or both the same). The toggle flag is not compared.
    bool SameInput(const InputBinding& other) const {
        return source == other.source && code == other.code && (sgn == 0 || other.sgn == 0 || sgn == other.sgn);
    }
    bool operator==(const InputBinding&) const = default;
};

// Bindings of one kind of function, equal ids in insertion order.
using BindingMap = std::multimap<uint32_t, InputBinding>;

// An input profile: which input drives which action, state and range, and the options of
// its "config" element. Created empty, filled by one load (and perhaps one merge), read or
// written, discarded.
class InputProfile {
public:
    InputProfile();
    InputProfile(const InputProfile& other);
    InputProfile& operator=(const InputProfile&) = delete;

    // Reads "inputmap"-style profile `fileName` (no folder, no extension). personal: the
    // player's file first, from the personal folder; merge: merge into the bindings already
    // held instead of replacing them. A personal file that cannot be read is kept under a
    // dated backup name (so that the next save cannot destroy it) and the library file of
    // the same name is read instead. `contexts` answers the merge's conflict guard (null:
    // no context declares anything, so nothing conflicts). True when a file with an
    // "inputmap" root was read.
    [[nodiscard]] bool LoadFile(const char* fileName, bool personal, bool merge,
                                const ContextFunctionIndex* contexts = nullptr);

    // Writes the profile as "<fileName>.xml" into the personal folder, through a temporary
    // file that replaces the old one only when complete; then removes "<fileName>.xml.gz"
    // so that an older compressed copy can never shadow it. False (logged) when the file
    // could not be written; the old file is then untouched.
    [[nodiscard]] bool SaveFile(const char* fileName) const;

    // Whether `binding` is already used, in a context that clashes with the contexts
    // declaring `functionName`, by another binding of the profile (contexts 3 and 75,
    // debug, never clash).
    bool HasConflictingBinding(const InputBinding& binding, const char* functionName,
                               const ContextFunctionIndex& contexts) const;
    // For a run of guard questions against one contexts index: the contexts in which each
    // input is used are indexed once, so that each question looks its input up instead of
    // walking every binding. A merge (LoadFile) keeps the index current as it adds and
    // removes bindings and drops it at its end; a caller that changes the maps itself must
    // end the run first.
    void BeginConflictGuard(const ContextFunctionIndex& contexts);
    void EndConflictGuard();

    BindingMap& Map(FunctionKind kind) {
        return kind == FunctionKind::Action ? actions : kind == FunctionKind::State ? states : ranges;
    }
    const BindingMap& Map(FunctionKind kind) const { return const_cast<InputProfile*>(this)->Map(kind); }

    // --- config params ---
    // The "value" of the first "param" with the name; "" when absent.
    std::string GetParam(std::string_view name) const;
    // "1" or "true" (any case) true, any other non-empty text false, empty the default.
    bool GetParamBool(std::string_view name, bool defaultValue) const;
    int32_t GetParamInt(std::string_view name, int32_t defaultValue) const;
    void SetParam(std::string_view name, std::string_view value);
    void RemoveParams(std::string_view name);

    uint32_t version = 0;
    uint32_t maxversion = 0;
    uint32_t id = 1;
    std::string name;
    BindingMap actions;
    BindingMap states;
    BindingMap ranges;
    ZynLib::XMLNode::Ptr config;   // never null


private:
    // Per input (source, code): the contexts its bindings are declared in, one set for each
    // sgn (-1, 0, +1).
    using UsedContexts = std::array<ContextFunctionIndex::ContextSet, 3>;
    static uint64_t InputOf(const InputBinding& binding) { return (uint64_t(binding.source) << 32) | binding.code; }
    void IndexUsedInput(FunctionKind kind, uint32_t functionId, const InputBinding& binding);

    bool LoadChosen(const char* fileName, bool personalFile, bool merge, const ContextFunctionIndex* contexts,
                    bool fallback);
    void ApplyEntry(const ZynLib::XMLNode& element, bool merge, uint32_t oldVersion, bool personalFile,
                    const char* fileName, const ContextFunctionIndex* contexts);

    std::unordered_map<uint64_t, UsedContexts> usedContexts_;
    const ContextFunctionIndex* guardIndex_ = nullptr;   // set while the guard's index is current
};

// Reads a code of the source's table from an attribute: missing, empty or unknown gives
// the table's invalid value; a text starting with a digit, "%" or "-" is a number.
uint32_t ReadCodeAttribute(const ZynLib::XMLNode& node, int32_t key, uint32_t source);
// An action or state id from a name (or, when allowed, a number); 0 when unknown.
uint32_t ActionIDFromText(const char* text, bool allowNumber);
uint32_t StateIDFromText(const char* text, bool allowNumber);
// Looks a function name up as an action, else a state, else a range; false when unknown.
bool ResolveFunctionName(const char* text, FunctionKind& kind, uint32_t& id);
// The name of a function id, or "" when it has none.
const char* FunctionName(FunctionKind kind, uint32_t id);

// The inputs of modifier 0-3: the profile's "custom_modifier_<name>" param, else
// `defaults`. Bad entries are logged with the profile file name and skipped.
std::vector<InputBinding> GetConfigModifierButtons(const InputProfile& profile, uint32_t modifier,
                                                   const char* profileFileName,
                                                   const std::vector<InputBinding>& defaults);
// Writes `current` as the custom param of the modifier, or removes the param when the
// inputs equal `defaults`.
void StoreCustomModifier(InputProfile& profile, uint32_t modifier, const std::vector<InputBinding>& current,
                         const std::vector<InputBinding>& defaults);

}  // namespace ZynIn
