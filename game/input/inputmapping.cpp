// input/inputmapping.cpp
#include "input/inputmapping.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/xml/xmlattribute.h"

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
    ZynLib::MutexLock lock(lock_);
    const auto found = tables_->sensitivities.find(range);
    return found == tables_->sensitivities.end() ? 1.0f : found->second;
}

bool InputMapping::IsRangeInverted(uint32_t range) const {
    ZynLib::MutexLock lock(lock_);
    return tables_->invertedRanges.contains(range);
}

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
        tables->IndexKeys();
        {
            ZynLib::MutexLock lock(lock_);
            tables_.swap(tables);
            loaded_ = false;
            ResetFrameState();
        }
        if (modifierInputsHandler_)
            modifierInputsHandler_(tables_->modifierInputs);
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
    ReresolvePresses();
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

// --- run-time side ------------------------------------------------------------------------

namespace ZynIn {
namespace {

constexpr double kClickAlternativeSeconds = 0.2;
constexpr uint32_t kTargetMouseContext = 7;
constexpr uint32_t kMouseCombinations[4] = {0x300, 0x100, 0x200, 0};
// Mouse wheel steps and pointer units a captured mouse axis must travel.
constexpr float kCaptureWheel = 120.0f;
constexpr float kCaptureMouse = 540.0f;
constexpr float kCaptureAxis = 0.5f;
constexpr float kMouseAxisScale = 0.0055555557f;   // 1/180: pointer units to range values

bool IsMouseButtonSource(uint32_t source) { return source == 19 || source == 29; }

// An action binding with a non-zero action wins over a state binding of the same key.
bool LookupInContextMap(const InputContextMap& map, uint32_t context, const InputKey& key, ResolvedBinding& out) {
    const auto action = map.actions.find(key);
    if (action != map.actions.end() && action->second.action != 0) {
        out = {1, action->second.action, context, action->second.repeat};
        return true;
    }
    const auto state = map.states.find(key);
    if (state != map.states.end()) {
        out = {2, state->second.id, context, state->second.toggle};
        return true;
    }
    return false;
}

void AddContexts(std::unordered_map<uint64_t, ContextList>& index, uint64_t key, uint32_t context) {
    ContextList& list = index[key];
    if (list.empty() || list.back() != context)
        list.push_back(uint8_t(context));
}

}  // namespace

void MappingTables::IndexKeys() {
    contextsOfKey.clear();
    contextsOfInput.clear();
    bindingsOfKey.Clear();
    // From the highest context down, so that every list is already in visiting order.
    for (uint32_t context = LastMappedContext; context >= FirstMappedContext; --context) {
        const InputContextMap& map = maps[context];
        auto index = [&](const InputKey& key) {
            AddContexts(contextsOfKey, PackInputKey(key.source, key.code, key.sgn), context);
            AddContexts(contextsOfInput, PackInputKey(key.source, key.code, 0), context);
        };
        auto resolve = [&](const InputKey& key) {
            ResolvedBinding binding;
            if (LookupInContextMap(map, context, key, binding))
                bindingsOfKey.Add(PackInputKey(key.source, key.code, key.sgn), binding);
        };
        for (const auto& entry : map.actions) {
            index(entry.first);
            resolve(entry.first);
        }
        for (const auto& entry : map.states) {
            index(entry.first);
            // A key with an action entry as well was resolved with it.
            if (!map.actions.contains(entry.first))
                resolve(entry.first);
        }
        for (const auto& entry : map.ranges)
            index(entry.first);
    }
    bindingsOfKey.Finish();
}

uint32_t InputMapping::KeptModifiers(uint32_t source, uint32_t modifiers) {
    if (source == 1 || source == 18 || source == 19)
        return modifiers & 0x300;
    if (source >= 2 && source <= 17)
        return modifiers & 0xc00;
    return 0;
}

// --- contexts -----------------------------------------------------------------------------

bool InputMapping::AddContextRequest(uint32_t context, uint32_t requester, int32_t priority, bool active,
                                     bool replace) {
    ZynLib::MutexLock lock(lock_);
    auto [entry, inserted] = requests_.try_emplace({context, requester}, ContextRequest{priority, active});
    if (inserted)
        return true;
    if (!replace) {
        Debug::Error("[InputMapping::AddContextRequest] There is already a ContextRequest for Context %s, Requester %s, "
                     "priority %d",
                     ContextTable().ToName(context < ContextCount ? context : 77),
                     RequesterTable().ToName(requester < RequesterCount ? requester : RequesterCount - 1), priority);
        return false;
    }
    entry->second = ContextRequest{priority, active};
    return true;
}

void InputMapping::RemoveContextRequest(uint32_t context, uint32_t requester) {
    ZynLib::MutexLock lock(lock_);
    requests_.erase({context, requester});
}

void InputMapping::RemoveRequestsOf(uint32_t requester) {
    ZynLib::MutexLock lock(lock_);
    std::erase_if(requests_, [requester](const auto& entry) { return entry.first.second == requester; });
}

bool InputMapping::IsContextRequested(uint32_t context) const {
    ZynLib::MutexLock lock(lock_);
    const ContextRequest* best = nullptr;
    for (auto at = requests_.lower_bound({context, 0}); at != requests_.end() && at->first.first == context; ++at) {
        if (!best || at->second.priority > best->priority)
            best = &at->second;
    }
    return best && best->active;
}

bool InputMapping::IsContextActive(uint32_t context) const {
    ZynLib::MutexLock lock(lock_);
    return context < ContextCount && active_.test(context);
}

bool InputMapping::IsInputBound(const InputKey& key) const {
    ZynLib::MutexLock lock(lock_);
    const auto found = tables_->contextsOfInput.find(PackInputKey(key.source, key.code, 0));
    if (found == tables_->contextsOfInput.end())
        return false;
    for (uint8_t context : found->second) {
        if (active_.test(context))
            return true;
    }
    return false;
}

uint32_t InputMapping::FindBoundRange(const InputKey& key, uint32_t lowestContext) const {
    ZynLib::MutexLock lock(lock_);
    const auto found = tables_->contextsOfKey.find(PackInputKey(key.source, key.code, key.sgn));
    if (found == tables_->contextsOfKey.end())
        return 0;
    for (uint8_t context : found->second) {
        if (context <= lowestContext)
            break;
        if (!active_.test(context))
            continue;
        const auto range = tables_->maps[context].ranges.find(key);
        if (range != tables_->maps[context].ranges.end())
            return range->second.id;
    }
    return 0;
}

uint32_t InputMapping::FindStateInContext(uint32_t context, const InputKey& key) const {
    if (context >= ContextCount)
        return 0;
    ZynLib::MutexLock lock(lock_);
    const auto& states = tables_->maps[context].states;
    const auto found = states.find(key);
    return found == states.end() ? 0 : found->second.id;
}

bool InputMapping::LookupInContext(uint32_t context, const InputKey& key, ResolvedBinding& out) const {
    return LookupInContextMap(tables_->maps[context], context, key, out);
}

bool InputMapping::ResolveBindings(const InputKey& key, uint32_t modifiers, ResolvedBinding& primary,
                                   ResolvedBinding& alternative) const {
    ZynLib::MutexLock lock(lock_);
    primary = {};
    alternative = {};
    auto resolveExact = [&](const InputKey& exact) {
        for (const ResolvedBinding& binding :
             tables_->bindingsOfKey.Find(PackInputKey(exact.source, exact.code, exact.sgn))) {
            if (active_.test(binding.context)) {
                primary = binding;
                return true;
            }
        }
        return false;
    };
    if (!IsMouseButtonSource(key.source)) {
        const uint32_t kept = KeptModifiers(key.source, modifiers);
        return resolveExact({key.source, key.code | kept, key.sgn});
    }
    // Emulated clicks share the mouse's bindings.
    const uint32_t code = key.code & 0xff;
    for (uint32_t combination : kMouseCombinations) {
        if ((modifiers & combination) == combination && resolveExact({19, code | combination, key.sgn}))
            break;
    }
    if (targetMouseTest_ && targetMouseTest_()) {
        ResolvedBinding target;
        for (uint32_t combination : kMouseCombinations) {
            if ((modifiers & combination) == combination &&
                LookupInContext(kTargetMouseContext, {19, code | combination, key.sgn}, target))
                break;
        }
        if (target.kind != 0) {
            if (primary.kind == 0)
                primary = target;
            else
                alternative = target;
        }
    }
    return primary.kind != 0;
}

// --- presses ------------------------------------------------------------------------------

void InputMapping::RaiseCapture(const std::string& event, int64_t value) {
    capture_.store(0, std::memory_order_release);
    captureValues_.clear();
    if (captureSink_)
        captureSink_(event, value);
}

uint32_t InputMapping::Press(const InputKey& key, uint32_t modifiers) {
    const uint32_t kept = KeptModifiers(key.source, modifiers);
    ZynLib::MutexLock lock(lock_);
    const bool capturing = IsCapturing();
    for (InputPress& queued : presses_) {
        if (queued.key != key || queued.released)
            continue;
        const bool repeating = queued.primary.kind == 1 && queued.primary.flag && !queued.oneShot && !capturing &&
                               !queued.alternativePending;
        if (!repeating)
            return queued.done || queued.primary.kind == 0 ? 0 : 1;
        ResolvedBinding primary, alternative;
        ResolveBindings(key, queued.modifiers, primary, alternative);
        if (primary != queued.primary || alternative != queued.alternative) {
            queued.oneShot = true;
            return 1;
        }
        queued.released = true;
        break;
    }

    InputPress press;
    press.key = key;
    press.modifiers = kept;
    const bool joystick = key.source >= 2 && key.source <= 17;
    const bool blocked = joystick && slotBlocked_[(key.source - 2) % 8].load(std::memory_order_acquire) != 0;
    if (!capturing && !blocked) {
        ResolveBindings(key, kept, press.primary, press.alternative);
        if (press.primary.kind == 0 && IsMouseButtonSource(key.source) && (key.code & 1) == 0 && key.code != 0) {
            // A double-click without its own binding is a second single click.
            ResolveBindings({key.source, key.code - 1, key.sgn}, kept, press.primary, press.alternative);
        } else if (press.primary.kind != 0 && IsMouseButtonSource(key.source) && (key.code & 1) == 0) {
            press.oneShot = true;
        }
        press.alternativePending = press.alternative.kind != 0;
    }
    presses_.push_back(press);

    if (capturing) {
        const int64_t value = int64_t(key.code | kept);
        switch (key.source) {
        case 1: RaiseCapture("keyboardInput", value); break;
        case 19: RaiseCapture("mousebuttonsInput", value); break;
        case 29: RaiseCapture("emulatedmousebuttonsInput", value); break;
        case 30:
        case 31: RaiseCapture("compassMenuInput" + std::to_string(key.source - 29), value); break;
        default:
            if (IsJoyButtonSource(key.source))
                RaiseCapture("joybuttonsInput" + std::to_string(key.source - 9), value);
            break;
        }
        return 0;
    }
    return press.primary.kind != 0 ? 1 : 0;
}

void InputMapping::Release(const InputKey& key) {
    ZynLib::MutexLock lock(lock_);
    for (InputPress& press : presses_) {
        if (press.key == key)
            press.released = true;
    }
}

void InputMapping::CancelSlot(uint32_t slot) {
    if (slot >= 8)
        return;
    ZynLib::MutexLock lock(lock_);
    for (InputPress& press : presses_) {
        if (press.key.source == slot + 10 || press.key.source == slot + 2) {
            press.cancelled = true;
            press.released = true;
        }
    }
    for (auto& halves : joyHalves_[slot])
        halves = {0, 0};
}

void InputMapping::CancelKeyboard() {
    {
        ZynLib::MutexLock lock(lock_);
        for (InputPress& press : presses_) {
            if (press.key.source == uint32_t(SourceID::KEYBOARD)) {
                press.cancelled = true;
                press.released = true;
            }
        }
    }
    ZynLib::MutexLock lock(rangeLock_);
    rangeSet_.reset();
}

void InputMapping::SetSlotBlocked(uint32_t slot, bool blocked) {
    if (slot < slotBlocked_.size())
        slotBlocked_[slot].store(blocked ? 1 : 0, std::memory_order_release);
}

size_t InputMapping::GetQueuedPressCount() const {
    ZynLib::MutexLock lock(lock_);
    return presses_.size();
}

void InputMapping::ResetFrameState() {
    for (auto& toggled : toggledStates_)
        toggled.second = false;
    ZynLib::MutexLock lock(rangeLock_);
    rangeSet_.reset();
}

void InputMapping::ReresolvePresses() {
    for (InputPress& press : presses_) {
        if (press.released || press.done || press.primary.kind == 0)
            continue;
        ResolvedBinding primary, alternative;
        const bool found = ResolveBindings(press.key, press.modifiers, primary, alternative);
        if (!found || primary != press.primary || alternative != press.alternative)
            press.oneShot = true;
    }
}

// --- analog values ------------------------------------------------------------------------

void InputMapping::StoreRangeValue(uint32_t range, float value) {
    if (range == 0 || range >= RangeCount)
        return;
    const bool inverted = IsRangeInverted(range);
    ZynLib::MutexLock lock(rangeLock_);
    if (value == 0.0f && rangeSet_.test(range))
        return;
    rangeValues_[range] = inverted ? -value : value;
    rangeSet_.set(range);
}

void InputMapping::HandleInputEvent(const InputKey& key, uint32_t modifiers, float value) {
    const bool mouseAxis = key.source == uint32_t(SourceID::MOUSEAXES);
    const bool joystickAxis = key.source >= 2 && key.source <= 9;
    if (IsCapturing()) {
        ZynLib::MutexLock lock(lock_);
        const uint64_t packed = PackInputKey(key.source, key.code, key.sgn);
        const int64_t reported = int64_t(key.code | modifiers);
        if (mouseAxis) {
            float& accumulated = captureValues_[packed];
            accumulated += value;
            const float limit = key.code == 3 ? kCaptureWheel : kCaptureMouse;
            if (std::fabs(accumulated) >= limit)
                RaiseCapture(accumulated < 0.0f ? "mouseaxesInputNegSgn" : "mouseaxesInputPosSgn", reported);
            return;
        }
        const auto [start, first] = captureValues_.try_emplace(packed, value);
        if (first)
            return;
        const float difference = value - start->second;
        if (std::fabs(difference) > kCaptureAxis && joystickAxis)
            RaiseCapture((difference < 0.0f ? "joyaxesInputNegSgn" : "joyaxesInputPosSgn") +
                             std::to_string(key.source - 1),
                         reported);
        return;
    }

    // Axis halves as buttons. Codes outside the tables have no halves.
    std::array<uint8_t, 2>* halves = nullptr;
    bool pressed = false;
    if (mouseAxis && key.code >= 1 && key.code < mouseHalves_.size()) {
        halves = &mouseHalves_[key.code];
        pressed = value != 0.0f;
    } else if (joystickAxis && key.code < 64) {
        halves = &joyHalves_[key.source - 2][key.code];
        pressed = std::fabs(value) > 0.5f;
    }
    const uint32_t code = key.code | modifiers;
    uint32_t bindingContext = 0;
    int searchedHalf = -1;
    if (halves) {
        const int pressedHalf = pressed ? (value > 0.0f ? 1 : 0) : -1;
        for (int half = 0; half < 2; ++half) {
            uint8_t& flag = (*halves)[half];
            const int8_t sgn = half == 0 ? -1 : 1;
            if (half != pressedHalf) {
                if (flag != 0) {
                    flag = 0;
                    Release({key.source, key.code, sgn});
                }
                continue;
            }
            if (flag == 2)
                return;   // held by a dispatched binding
            if (flag == 0) {
                searchedHalf = half;
                ZynLib::MutexLock lock(lock_);
                const auto found = tables_->contextsOfKey.find(PackInputKey(key.source, code, sgn));
                if (found != tables_->contextsOfKey.end()) {
                    ResolvedBinding binding;
                    for (uint8_t context : found->second) {
                        if (active_.test(context) && LookupInContext(context, {key.source, code, sgn}, binding)) {
                            bindingContext = context;
                            break;
                        }
                    }
                }
            }
        }
    }

    const uint32_t range = FindBoundRange({key.source, code, 0}, bindingContext);
    if (range != 0) {
        float scaled = value * GetRangeSensitivity(range);
        const bool steering = range == 7 || range == 8 || (range >= 29 && range <= 32);
        if (mouseAxis && (key.code == 1 || key.code == 2) && !steering)
            scaled *= kMouseAxisScale;
        StoreRangeValue(range, scaled);
        return;
    }
    if (searchedHalf >= 0) {
        const int8_t sgn = searchedHalf == 0 ? -1 : 1;
        (*halves)[searchedHalf] = uint8_t(Press({key.source, key.code, sgn}, modifiers) + 1);
    }
}

// --- capture ------------------------------------------------------------------------------

bool InputMapping::SetCapture(bool on) {
    if (!on)
        return capture_.exchange(0, std::memory_order_acq_rel) != 0;
    const bool was = capture_.exchange(1, std::memory_order_acq_rel) != 0;
    captureRequested_.store(1, std::memory_order_release);
    return was;
}

// --- game thread --------------------------------------------------------------------------

void InputMapping::CallStateListeners(uint32_t state, bool on) {
    auto [first, last] = stateListeners_.equal_range(state);
    for (auto at = first; at != last; ++at)
        at->second.state(state, on);
}

void InputMapping::Dispatch(const ResolvedBinding& binding) {
    if (binding.kind == 1) {
        auto [first, last] = actionListeners_.equal_range(binding.id);
        for (auto at = first; at != last; ++at)
            at->second.action(binding.id);
        return;
    }
    if (binding.kind != 2)
        return;
    if (!binding.flag) {
        CallStateListeners(binding.id, true);
        return;
    }
    const auto toggled = toggledStates_.find(binding.id);
    if (toggled != toggledStates_.end()) {
        toggledStates_.erase(toggled);
        CallStateListeners(binding.id, false);
    } else {
        toggledStates_.emplace(binding.id, true);
        CallStateListeners(binding.id, true);
    }
}

void InputMapping::ProcessPress(InputPress& press, double now) {
    currentInput_ = press.key;
    const ResolvedBinding* binding = &press.primary;
    if (press.released) {
        if (press.alternativePending)
            binding = &press.alternative;
    } else if (press.alternativePending) {
        if (press.alternativeDeadline < 0.0) {
            press.alternativeDeadline = now + kClickAlternativeSeconds;
            binding = &press.alternative;
        } else if (now >= press.alternativeDeadline) {
            press.alternativePending = false;
        } else {
            binding = &press.alternative;
        }
    }
    if (press.routing == 0) {
        const uint32_t code = press.key.code & 0xff;
        const bool click = IsMouseButtonSource(press.key.source) && code >= 1 && code <= 4;
        press.routing = click && pointerTest_ && pointerTest_() ? 1 : 2;
    }
    const bool ending = press.released || press.oneShot;
    if (!press.fired) {
        if (press.routing == 1) {
            press.fired = true;
        } else if (!press.alternativePending || ending) {
            press.dispatched = *binding;
            press.fired = true;
            Dispatch(*binding);
        }
    }
    if (ending) {
        if (press.routing == 2 && press.fired && press.dispatched.kind == 2 && !press.dispatched.flag)
            CallStateListeners(press.dispatched.id, false);
        press.done = true;
    }
}

bool InputMapping::ProcessEvents(double now) {
    {
        ZynLib::MutexLock lock(lock_);
        for (auto at = toggledStates_.begin(); at != toggledStates_.end();) {
            if (at->second) {
                ++at;
                continue;
            }
            const uint32_t state = at->first;
            at = toggledStates_.erase(at);
            CallStateListeners(state, false);
        }
        // Listeners may queue presses; walk by index and look at each press once.
        const size_t count = presses_.size();
        for (size_t index = 0; index < count && index < presses_.size(); ++index) {
            InputPress& press = presses_[index];
            if (press.cancelled) {
                // A held state that went off while nobody could see the release still goes off.
                if (!press.done && press.fired && press.routing == 2 && press.dispatched.kind == 2 &&
                    !press.dispatched.flag) {
                    currentInput_ = press.key;
                    CallStateListeners(press.dispatched.id, false);
                }
                press.done = true;
                continue;
            }
            if (!press.done && press.primary.kind != 0)
                ProcessPress(press, now);
        }
        // Done-and-released presses, and released ones that never had a binding, are over.
        std::erase_if(presses_, [](const InputPress& press) {
            return press.released && (press.done || press.primary.kind == 0);
        });
        currentInput_ = {};
    }
    {
        ZynLib::MutexLock lock(lock_);
        ZynLib::MutexLock rangeLock(rangeLock_);
        for (uint32_t range = 1; range < RangeCount; ++range) {
            if (!rangeSet_.test(range))
                continue;
            auto [first, last] = rangeListeners_.equal_range(range);
            for (auto at = first; at != last; ++at)
                at->second.range(range, rangeValues_[range]);
        }
        rangeSet_.reset();
    }

    bool changed = false;
    ZynLib::MutexLock lock(lock_);
    if (requests_.empty())
        return false;
    // One walk over the requests, which are ordered by context, decides every context as
    // IsContextRequested would: the highest priority, the first of equals.
    std::bitset<ContextCount> wanted;
    for (auto at = requests_.begin(); at != requests_.end();) {
        const uint32_t context = at->first.first;
        const ContextRequest* best = nullptr;
        for (; at != requests_.end() && at->first.first == context; ++at) {
            if (!best || at->second.priority > best->priority)
                best = &at->second;
        }
        if (best->active && context < ContextCount)
            wanted.set(context);
    }
    for (uint32_t context = FirstMappedContext; context <= LastMappedContext; ++context) {
        const bool requested = wanted.test(context);
        if (requested == active_.test(context))
            continue;
        active_.set(context, requested);
        changed = true;
        for (const auto& listener : contextListeners_)
            listener.second(context, requested);
    }
    return changed;
}

ListenerId InputMapping::AddActionListener(uint32_t action, ActionListener listener) {
    ZynLib::MutexLock lock(lock_);
    const ListenerId id = nextListener_++;
    actionListeners_.emplace(action, Listener{id, std::move(listener), {}, {}});
    return id;
}

ListenerId InputMapping::AddStateListener(uint32_t state, StateListener listener) {
    ZynLib::MutexLock lock(lock_);
    const ListenerId id = nextListener_++;
    stateListeners_.emplace(state, Listener{id, {}, std::move(listener), {}});
    return id;
}

ListenerId InputMapping::AddRangeListener(uint32_t range, RangeListener listener) {
    ZynLib::MutexLock lock(lock_);
    const ListenerId id = nextListener_++;
    rangeListeners_.emplace(range, Listener{id, {}, {}, std::move(listener)});
    return id;
}

ListenerId InputMapping::AddContextListener(ContextListener listener) {
    ZynLib::MutexLock lock(lock_);
    const ListenerId id = nextListener_++;
    contextListeners_.emplace_back(id, std::move(listener));
    return id;
}

void InputMapping::RemoveListener(ListenerId id) {
    ZynLib::MutexLock lock(lock_);
    for (auto* listeners : {&actionListeners_, &stateListeners_, &rangeListeners_})
        std::erase_if(*listeners, [id](const auto& entry) { return entry.second.id == id; });
    std::erase_if(contextListeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace ZynIn
