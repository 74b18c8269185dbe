// input/inputmapping.h
#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "input/contextfunctionindex.h"
#include "input/inputprofile.h"
#include "zynlib/mutex.h"

namespace ZynIn {

// One physical input as the mapping sees it; context maps are keyed by it, so an input
// leads to at most one action, one state and one range per context.
struct InputKey {
    uint32_t source = 0;
    uint32_t code = 0;
    int8_t sgn = 0;
    auto operator<=>(const InputKey&) const = default;
};

struct MappedAction {
    uint32_t action = 0;
    bool repeat = false;
    bool toggle = false;
};
struct MappedFunction {
    uint32_t id = 0;
    bool toggle = false;
};

// The bindings of one context.
struct InputContextMap {
    std::map<InputKey, MappedAction> actions;
    std::map<InputKey, MappedFunction> states;
    std::map<InputKey, MappedFunction> ranges;
};

// The functions a context declares, in file order (an id declared twice is listed twice).
struct InputContextFunctions {
    std::vector<uint32_t> actions;
    std::vector<uint32_t> states;
    std::vector<uint32_t> ranges;
};

// function id -> context id -> feedback reason -> text id.
using FeedbackMap = std::map<uint32_t, std::map<uint32_t, std::map<uint32_t, uint32_t>>>;

// The player's input options from the profile's "config" element.
struct InputOptions {
    bool invertMousePitch = false;
    bool invertMouseYaw = false;
    bool invertMouseRoll = true;
    uint32_t deadZone = 25;   // percent, 0-100
    bool bidirectionalThrottle = true;
    bool stickSteeringAdaptive = true;
    bool mouseSteeringAdaptive = true;
    int32_t yawIntoRoll = 0;
};

// Everything one load builds. Built aside and swapped in whole, so that a reader on
// another thread never sees half a mapping.
struct MappingTables {
    std::array<InputContextMap, ContextCount> maps;
    std::array<InputContextFunctions, ContextCount> functions;
    std::array<std::vector<uint32_t>, ContextCount> excluded;
    ContextFunctionIndex index;
    std::set<uint32_t> invertedRanges;
    std::map<uint32_t, float> sensitivities;
    InputOptions options;
    std::array<std::vector<InputBinding>, InputModifierCount> modifierInputs;
};

// The input mapping: per context, which input triggers which action, state and range,
// built from the contexts file and the player's profile.
class InputMapping {
public:
    InputMapping();

    // Loads profile `fileName` (personal first) and "libraries/contexts" and rebuilds every
    // context map. On the first pass it also merges the shipped default profile into the
    // player's, saves the result when its version changed and rebuilds once from it.
    // False when the profile or the contexts file cannot be read; the mapping in force
    // then stays as it was.
    [[nodiscard]] bool LoadContextsAndProfile(const char* fileName, bool secondPass = false);

    // Default inputs of the modifier buttons, used when the profile names none.
    void SetDefaultModifierInputs(uint32_t modifier, std::vector<InputBinding> inputs);

    // The tables in force; hold the lock while reading them from a thread other than the
    // one that loads.
    const MappingTables& GetTables() const { return *tables_; }
    ZynLib::Mutex& GetLock() const { return lock_; }

    bool IsLoaded() const { return loaded_; }
    uint32_t GetProfileVersion() const { return profileVersion_; }
    bool HasNewerProfile() const { return newerProfile_; }

    // Sensitivity of a range, 1.0 when none is set; whether a range is inverted.
    float GetRangeSensitivity(uint32_t range) const;
    bool IsRangeInverted(uint32_t range) const;

    const FeedbackMap& GetActionFeedback() const { return actionFeedback_; }
    const FeedbackMap& GetStateFeedback() const { return stateFeedback_; }
    const FeedbackMap& GetRangeFeedback() const { return rangeFeedback_; }

    // Brings a profile up to the current layout; true when it changed anything.
    static bool UpgradeLegacyProfile(InputProfile& profile);

private:
    bool ReadContexts(const InputProfile& profile, MappingTables& tables);
    void ApplyOptions(const InputProfile& profile, const char* fileName, MappingTables& tables) const;

    mutable ZynLib::Mutex lock_;
    std::unique_ptr<MappingTables> tables_;
    FeedbackMap actionFeedback_;
    FeedbackMap stateFeedback_;
    FeedbackMap rangeFeedback_;
    std::array<std::vector<InputBinding>, InputModifierCount> defaultModifiers_;
    uint32_t profileVersion_ = 0;
    bool newerProfile_ = false;
    bool loaded_ = false;
};

}  // namespace ZynIn
