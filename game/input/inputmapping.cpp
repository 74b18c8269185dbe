// input/inputmapping.cpp
#include "input/inputmapping.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "zynlib/debuglog.h"
#include "zynlib/numbertext.h"
#include "zynlib/xmlattribute.h"

namespace ZynIn {
namespace {

constexpr const char* kMissingId = "<ID attribute missing>";
constexpr uint32_t kTargetMouseSelect = 130;
constexpr uint32_t kTargetMouseInteract = 131;
constexpr uint32_t kTargetMouseSelectAndInteract = 132;
constexpr float kMinSensitivity = 0.01f;
constexpr float kDefaultSensitivity = 0.5f;

struct RangeOption {
    const char* param;
    uint32_t range;
};

// The profile options that invert one range each.
constexpr RangeOption kInversions[] = {
    {"invert_steering_yaw", 1},          {"invert_steering_pitch", 2},           {"invert_steering_roll", 3},
    {"invert_direct_mouse_steering_yaw", 29}, {"invert_direct_mouse_steering_pitch", 30},
    {"invert_direct_mouse_steering_roll", 31}, {"invert_controllermouse_x", 23}, {"invert_controllermouse_y", 24},
    {"invert_compassmenu_x", 36},        {"invert_compassmenu_y", 37},           {"invert_throttle", 4},
    {"invert_strafe_left_right", 5},     {"invert_strafe_up_down", 6},           {"invert_fp_yaw", 13},
    {"invert_fp_pitch", 14},             {"invert_fp_walk", 15},                 {"invert_fp_strafe", 16},
    {"invert_fp_mouse_yaw", 7},          {"invert_fp_mouse_pitch", 8},
};

// The profile options that set one range's sensitivity each (default 0.5).
constexpr RangeOption kSensitivities[] = {
    {"sensitivity_fp_yaw", 13},
    {"sensitivity_fp_pitch", 14},
    {"sensitivity_fp_mouse_yaw", 7},
    {"sensitivity_fp_mouse_pitch", 8},
    {"sensitivity_direct_mouse_steering_yaw", 29},
    {"sensitivity_direct_mouse_steering_pitch", 30},
    {"sensitivity_direct_mouse_steering_roll", 31},
};

const char* IdText(const ZynLib::XMLNode& node) {
    const ZynLib::XMLAttribute* id = node.FindAttribute(InputXMLKey::Id);
    return id ? id->value.c_str() : kMissingId;
}

void ReadFeedback(const ZynLib::XMLNode& function, uint32_t id, uint32_t context, FeedbackMap& table) {
    for (const ZynLib::XMLNode& feedback : function.FindChildren(InputXMLKey::Feedback)) {
        const uint32_t reason = FeedbackTable().Parse(feedback.FindAttributeValue(InputXMLKey::Id, ""), 0, false);
        const uint32_t text = ZynLib::ParseUInt32(feedback.FindAttributeValue(InputXMLKey::Text, ""), 0, ';', nullptr,
                                                  nullptr, 0);
        table[id][context][reason] = text;
    }
}

}  // namespace

InputMapping::InputMapping() : tables_(std::make_unique<MappingTables>()) {}

void InputMapping::SetDefaultModifierInputs(uint32_t modifier, std::vector<InputBinding> inputs) {
    if (modifier < InputModifierCount)
        defaultModifiers_[modifier] = std::move(inputs);
}

float InputMapping::GetRangeSensitivity(uint32_t range) const {
    const auto found = tables_->sensitivities.find(range);
    return found == tables_->sensitivities.end() ? 1.0f : found->second;
}

bool InputMapping::IsRangeInverted(uint32_t range) const { return tables_->invertedRanges.contains(range); }

bool InputMapping::LoadContextsAndProfile(const char* fileName, bool secondPass) {
    InputProfile profile;
    if (!profile.LoadFile(fileName, true, false)) {
        Debug::Error("InputMapping::LoadContextsAndProfile(): Error loading the file \"%s\".", fileName ? fileName : "");
        return false;
    }
    for (int pass = secondPass ? 1 : 0; pass < 2; ++pass) {
        auto tables = std::make_unique<MappingTables>();
        if (!ReadContexts(profile, *tables))
            return false;
        if (UpgradeLegacyProfile(profile)) {
            InputProfile upgraded(profile);
            upgraded.name.clear();
            // A failed save is logged by the writer; the upgraded bindings still apply.
            static_cast<void>(upgraded.SaveFile("inputmap"));
        }
        ApplyOptions(profile, fileName, *tables);
        {
            ZynLib::MutexLock lock(lock_);
            tables_.swap(tables);
            loaded_ = false;
        }
        if (pass == 1)
            break;

        const uint32_t version0 = profile.version;
        const uint32_t maxversion0 = profile.maxversion;
        if (!profile.LoadFile(fileName, false, true, &tables_->index))
            Debug::Error("InputMapping::LoadContextsAndProfile(): Error loading default profile \"%s\".", fileName);
        profileVersion_ = profile.version;
        newerProfile_ = profile.version < maxversion0;
        if (profile.version == version0)
            break;
        profile.maxversion = std::max(maxversion0, profile.version);
        profile.name.clear();
        // A save that fails is reported by the writer; the merged profile is built all the
        // same, rather than the old file read back as if it had been written.
        static_cast<void>(profile.SaveFile(fileName));
    }
    ZynLib::MutexLock lock(lock_);
    loaded_ = true;
    return true;
}

bool InputMapping::ReadContexts(const InputProfile& profile, MappingTables& tables) {
    InputXMLDoc doc;
    doc.Load("libraries/contexts");
    const ZynLib::XMLNode* root = doc.GetRoot();
    if (!doc.GetErrorText().empty()) {
        Debug::Error("InputMapping::LoadContextsAndProfile(): %s", doc.GetErrorText().c_str());
        return false;
    }
    if (!root || root->key != InputXMLKey::Inputcontexts) {
        Debug::Error("Context data file has an incorrect XML root node: %s",
                     GetInputXMLName(root ? root->key : 0).c_str());
        return false;
    }
    for (const ZynLib::XMLNode& element : root->FindChildren(InputXMLKey::Context)) {
        const ZynLib::XMLAttribute* idAttribute = element.FindAttribute(InputXMLKey::Id);
        const uint32_t context = idAttribute ? ContextTable().Parse(idAttribute->value.c_str(), 77, false) : 0;
        if (context < FirstMappedContext || context > LastMappedContext) {
            Debug::Error("Context entry has missing or invalid ID in context data file!");
            continue;
        }
        InputContextMap& map = tables.maps[context];
        InputContextFunctions& functions = tables.functions[context];
        for (const ZynLib::XMLNode::Ptr& childPtr : element.children) {
            if (!childPtr || childPtr->IsComment())
                continue;
            const ZynLib::XMLNode& child = *childPtr;
            const char* idText = child.FindAttributeValue(InputXMLKey::Id, "");
            switch (child.key) {
            case InputXMLKey::Action: {
                const uint32_t id = ActionTable().Parse(idText, 0, false);
                if (id == 0) {
                    Debug::Error("Invalid action specified in context data: %s", IdText(child));
                    break;
                }
                const bool repeat = ZynLib::GetAttributeBool(child, InputXMLKey::Repeat, false);
                auto [first, last] = profile.actions.equal_range(id);
                for (auto at = first; at != last; ++at) {
                    const InputBinding& b = at->second;
                    map.actions.try_emplace({b.source, b.code, b.sgn}, MappedAction{id, repeat, b.toggle != 0});
                }
                functions.actions.push_back(id);
                tables.index.Declare(FunctionKind::Action, id, context);
                ReadFeedback(child, id, context, actionFeedback_);
                break;
            }
            case InputXMLKey::State: {
                const uint32_t id = StateTable().Parse(idText, 0, false);
                if (id == 0) {
                    Debug::Error("Invalid state specified in context data: %s", IdText(child));
                    break;
                }
                auto [first, last] = profile.states.equal_range(id);
                for (auto at = first; at != last; ++at) {
                    const InputBinding& b = at->second;
                    auto [entry, inserted] =
                        map.states.try_emplace({b.source, b.code, b.sgn}, MappedFunction{id, b.toggle != 0});
                    // Select and interaction menu on one input become the combined state.
                    if (!inserted && ((entry->second.id == kTargetMouseSelect && id == kTargetMouseInteract) ||
                                      (entry->second.id == kTargetMouseInteract && id == kTargetMouseSelect)))
                        entry->second.id = kTargetMouseSelectAndInteract;
                }
                functions.states.push_back(id);
                tables.index.Declare(FunctionKind::State, id, context);
                ReadFeedback(child, id, context, stateFeedback_);
                break;
            }
            case InputXMLKey::Range: {
                const uint32_t id = RangeTable().Parse(idText, 0, false);
                if (id == 0) {
                    Debug::Error("Invalid range specified in context data: %s  - Make sure your contexts.xml and "
                                 "input_const files are up to date.",
                                 IdText(child));
                    break;
                }
                auto [first, last] = profile.ranges.equal_range(id);
                for (auto at = first; at != last; ++at) {
                    const InputBinding& b = at->second;
                    map.ranges.try_emplace({b.source, b.code, b.sgn}, MappedFunction{id, b.toggle != 0});
                }
                functions.ranges.push_back(id);
                tables.index.Declare(FunctionKind::Range, id, context);
                ReadFeedback(child, id, context, rangeFeedback_);
                break;
            }
            case InputXMLKey::Excludedcontext: {
                const uint32_t excluded = ContextTable().Parse(idText, 77, false);
                if (excluded == 0 || excluded == 77) {
                    Debug::Error("Invalid excluded context specified in context data: %s  - Make sure your "
                                 "contexts.xml and input_const files are up to date.",
                                 IdText(child));
                    break;
                }
                tables.excluded[context].push_back(excluded);
                tables.index.Exclude(context, excluded);
                break;
            }
            default:
                Debug::Error("Context data file contains an invalid tag: %s", GetInputXMLName(child.key).c_str());
                break;
            }
        }
    }
    return true;
}

void InputMapping::ApplyOptions(const InputProfile& profile, const char* fileName, MappingTables& tables) const {
    for (const RangeOption& option : kInversions) {
        if (profile.GetParamBool(option.param, false))
            tables.invertedRanges.insert(option.range);
    }
    for (const RangeOption& option : kSensitivities) {
        const std::string text = profile.GetParam(option.param);
        float value = kDefaultSensitivity;
        if (!text.empty()) {
            value = ZynLib::ParseFloat(text.c_str(), ';', nullptr, nullptr, kDefaultSensitivity);
            // "nan" or "inf" would pass the floor and reach the steering and camera listeners.
            if (!std::isfinite(value)) {
                Debug::Error("InputMapping::LoadContextsAndProfile(): Option \"%s\" of input profile \"%s\" is not a "
                             "finite number, using %g",
                             option.param, fileName, double(kDefaultSensitivity));
                value = kDefaultSensitivity;
            }
        }
        tables.sensitivities[option.range] = std::max(value, kMinSensitivity);
    }
    InputOptions& options = tables.options;
    options.invertMousePitch = profile.GetParamBool("invert_mouse_pitch", false);
    options.invertMouseYaw = profile.GetParamBool("invert_mouse_yaw", false);
    options.invertMouseRoll = profile.GetParamBool("invert_mouse_roll", true);
    // A percentage of the axis range: anything outside 0-100 would overflow the dead-zone
    // threshold of the axes.
    options.deadZone = uint32_t(std::clamp(profile.GetParamInt("deadzone", 25), 0, 100));
    options.bidirectionalThrottle = profile.GetParamBool("bidirectionalthrottle", true);
    options.stickSteeringAdaptive = profile.GetParamBool("stick_steering_adaptive", true);
    options.mouseSteeringAdaptive = profile.GetParamBool("mouse_steering_adaptive", true);
    options.yawIntoRoll = profile.GetParamInt("yaw_into_roll", 0);
    for (uint32_t modifier = 0; modifier < InputModifierCount; ++modifier)
        tables.modifierInputs[modifier] = GetConfigModifierButtons(profile, modifier, fileName, defaultModifiers_[modifier]);
}

bool InputMapping::UpgradeLegacyProfile(InputProfile& profile) {
    const uint32_t version = profile.version;
    bool changed = false;
    if (version < 178) {
        if (version < 158) {
            auto [first, last] = profile.states.equal_range(91);
            for (auto at = first; at != last; ++at)
                at->second.toggle = 1;
        }
        for (uint32_t state : {kTargetMouseSelect, kTargetMouseInteract, kTargetMouseSelectAndInteract})
            profile.states.erase(state);
        const uint32_t mouseButtons = uint32_t(SourceID::MOUSEBUTTONS);
        profile.states.emplace(kTargetMouseSelect, InputBinding{mouseButtons, 1, 0, 0});
        const uint32_t interactCode = profile.GetParamInt("mousehudmode", 1) == 2 ? 2 : 3;
        profile.states.emplace(kTargetMouseInteract, InputBinding{mouseButtons, interactCode, 0, 0});
        profile.RemoveParams("mousehudmode");
        changed = true;
    }
    if (version >= 174 && version <= 179) {
        const InputBinding padY{10, 4, 0, 0};
        auto [first, last] = profile.states.equal_range(126);
        for (auto at = first; at != last; ++at) {
            if (at->second.source == padY.source && at->second.code == padY.code && at->second.sgn == 0) {
                profile.states.erase(at);
                profile.actions.emplace(169, padY);
                changed = true;
                break;
            }
        }
    }
    if (version <= 181 && (profile.id == 11 || profile.id == 12) && !profile.GetParamBool("invert_compassmenu_y", false)) {
        auto [first, last] = profile.ranges.equal_range(37);
        for (auto at = first; at != last; ++at) {
            if (at->second.source == 2 && at->second.code == 5 && at->second.sgn == 0) {
                profile.SetParam("invert_compassmenu_y", "true");
                changed = true;
                break;
            }
        }
    }
    if (version <= 194) {
        for (const char* param : {"allow_mouse_vr_pointer", "sensitivity_vr_mouse_yaw", "sensitivity_vr_mouse_pitch"})
            profile.RemoveParams(param);
    }
    return changed;
}

}  // namespace ZynIn
