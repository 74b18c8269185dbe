// input/inputmapping.h
#pragma once
#include <array>
#include <atomic>
#include <bitset>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/contextfunctionindex.h"
#include "input/inputprofile.h"
#include "input/keybindingindex.h"
#include "input/resolvedbinding.h"
#include "zynlib/core/mutex.h"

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

// Per input key, the contexts that bind it (any kind), highest first: a resolution visits
// only these instead of every active context.
using ContextList = std::vector<uint8_t>;
constexpr uint64_t PackInputKey(uint32_t source, uint32_t code, int8_t sgn) {
    return (uint64_t(source) << 40) | (uint64_t(code) << 8) | uint8_t(sgn);
}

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
    std::unordered_map<uint64_t, ContextList> contextsOfKey;        // exact (source, code, sgn)
    std::unordered_map<uint64_t, ContextList> contextsOfInput;      // (source, code), any sgn
    // Per exact key, what it resolves to in each context that binds it as an action or a
    // state: a resolution is one lookup and a short walk.
    KeyBindingIndex bindingsOfKey;

    // Fills the three key indexes from the context maps.
    void IndexKeys();
};

// One queued press of a digital input or an axis half, from the press to its completion.
struct InputPress {
    InputKey key;               // code without modifier bits
    uint32_t modifiers = 0;     // the bits held at the press
    ResolvedBinding primary;
    ResolvedBinding alternative;   // a mouse click's target-mouse binding
    ResolvedBinding dispatched;    // what was dispatched, so that its release matches it
    double alternativeDeadline = -1.0;
    bool alternativePending = false;
    bool oneShot = false;
    bool fired = false;
    bool done = false;
    bool released = false;
    // Ended by a focus change or a lost device, not by the input going up.
    bool cancelled = false;
    uint8_t routing = 0;   // 0 undecided, 1 the user interface, 2 the game
};

// Who wants a context on or off, and how strongly. One per (context, requester).
struct ContextRequest {
    int32_t priority = 0;
    bool active = false;
};

using ActionListener = std::function<void(uint32_t action)>;
using StateListener = std::function<void(uint32_t state, bool on)>;
using RangeListener = std::function<void(uint32_t range, float value)>;
using ContextListener = std::function<void(uint32_t context, bool active)>;
using ListenerId = uint64_t;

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

    // Told the modifier-button inputs of the profile on every load, before the load ends.
    void SetModifierInputsHandler(std::function<void(const std::array<std::vector<InputBinding>, InputModifierCount>&)> handler) {
        modifierInputsHandler_ = std::move(handler);
    }

    // --- contexts -------------------------------------------------------------------------

    // Adds a request; an existing one for (context, requester) is replaced with `replace`,
    // else the duplicate is logged and nothing changes (false).
    bool AddContextRequest(uint32_t context, uint32_t requester, int32_t priority, bool active, bool replace);
    void RemoveContextRequest(uint32_t context, uint32_t requester);
    void RemoveRequestsOf(uint32_t requester);
    // The highest-priority request decides (the first in (context, requester) order on a
    // tie); no request means inactive.
    bool IsContextRequested(uint32_t context) const;
    bool IsContextActive(uint32_t context) const;
    // Any active context 1-76 binds the source and code, with any sgn, in any map.
    bool IsInputBound(const InputKey& key) const;
    // The range bound to the exact key in the highest active context above `lowestContext`.
    uint32_t FindBoundRange(const InputKey& key, uint32_t lowestContext) const;
    // The state bound to the exact key in one context, active or not; 0 when none.
    uint32_t FindStateInContext(uint32_t context, const InputKey& key) const;
    // The primary binding of a key (code with modifier bits) in the active contexts, and for
    // mouse clicks the target-mouse alternative. False when there is no primary binding.
    bool ResolveBindings(const InputKey& key, uint32_t modifiers, ResolvedBinding& primary,
                         ResolvedBinding& alternative) const;

    // --- presses (any thread; the queue lock is taken) -------------------------------------

    // Queues a press of `key` with the modifier bits held; 1 when a binding was found.
    uint32_t Press(const InputKey& key, uint32_t modifiers);
    // Marks every queued press of exactly that key released.
    void Release(const InputKey& key);
    // A device left slot 0-7: its presses end as if released.
    void CancelSlot(uint32_t slot);
    // The window regained the focus: keyboard presses end as if released, the ranges of
    // this frame are dropped.
    void CancelKeyboard();
    // Presses from a slot are queued without bindings while it is blocked (the update
    // unblocks it).
    void SetSlotBlocked(uint32_t slot, bool blocked);
    size_t GetQueuedPressCount() const;

    // Feeds one analog or digital value: axis halves act as buttons, else the range bound
    // to the input takes the value; in capture mode the first significant movement is
    // reported instead.
    void HandleInputEvent(const InputKey& key, uint32_t modifiers, float value);
    // The range's value of this frame: a zero does not overwrite a value already stored,
    // inverted ranges are negated.
    void StoreRangeValue(uint32_t range, float value);

    // --- capture ----------------------------------------------------------------------------

    // On: the next input is reported to the user interface instead of dispatched. Answers
    // the previous capture state.
    bool SetCapture(bool on);
    bool IsCapturing() const { return capture_.load(std::memory_order_acquire) != 0; }
    // Taken (and cleared) by the update to decide when the cursor is refreshed.
    std::atomic<uint32_t>& CaptureRequested() { return captureRequested_; }
    bool IsCaptureRequested() const { return captureRequested_.load(std::memory_order_acquire) != 0; }

    // --- game thread --------------------------------------------------------------------------

    // Steps 6 of the update: toggles released by a reload, queued presses dispatched, the
    // ranges of the frame delivered once each, then contexts switched by their requests.
    // Answers whether any context changed.
    bool ProcessEvents(double now);

    ListenerId AddActionListener(uint32_t action, ActionListener listener);
    ListenerId AddStateListener(uint32_t state, StateListener listener);
    ListenerId AddRangeListener(uint32_t range, RangeListener listener);
    ListenerId AddContextListener(ContextListener listener);
    void RemoveListener(ListenerId id);

    // The key being dispatched, for listeners; zero outside dispatch.
    InputKey GetCurrentInput() const { return currentInput_; }

    // Hooks of the areas above input. The pointer test answers whether the pointer is over
    // an interactive element of the user interface (unset: there is no user interface);
    // the target-mouse test whether mouse clicks may reach the target-mouse context (unset:
    // there is no player); the capture sink takes the captured-input events.
    void SetPointerOverInterfaceTest(std::function<bool()> test) { pointerTest_ = std::move(test); }
    void SetTargetMouseTest(std::function<bool()> test) { targetMouseTest_ = std::move(test); }
    void SetCaptureEventSink(std::function<void(const std::string& event, int64_t value)> sink) {
        captureSink_ = std::move(sink);
    }

private:
    bool ReadContexts(const InputProfile& profile, MappingTables& tables);
    void ApplyOptions(const InputProfile& profile, const char* fileName, MappingTables& tables) const;

    struct Listener {
        ListenerId id;
        ActionListener action;
        StateListener state;
        RangeListener range;
    };

    bool LookupInContext(uint32_t context, const InputKey& key, ResolvedBinding& out) const;
    void ProcessPress(InputPress& press, double now);
    void Dispatch(const ResolvedBinding& binding);
    void CallStateListeners(uint32_t state, bool on);
    void RaiseCapture(const std::string& event, int64_t value);
    void ResetFrameState();
    void ReresolvePresses();
    static uint32_t KeptModifiers(uint32_t source, uint32_t modifiers);

    // The queue lock: presses, toggles, requests and the tables swap under it, so that the
    // main thread never resolves a binding in tables being replaced.
    mutable ZynLib::Mutex lock_;
    std::unique_ptr<MappingTables> tables_;
    std::vector<InputPress> presses_;
    std::map<uint32_t, bool> toggledStates_;   // state id -> keep flag
    std::map<std::pair<uint32_t, uint32_t>, ContextRequest> requests_;
    std::bitset<ContextCount> active_;
    std::array<std::atomic<uint32_t>, 8> slotBlocked_{};
    InputKey currentInput_;

    // The ranges of this frame: one slot per range id, so that clearing them frees nothing.
    mutable ZynLib::Mutex rangeLock_;
    std::array<float, RangeCount> rangeValues_{};
    std::bitset<RangeCount> rangeSet_;

    // Axis halves held: 0 no, 1 pressed without binding, 2 held by a dispatched binding.
    // Joystick axis sources 2-9 with codes 0-63, mouse axis codes 1-6 (index 0 unused).
    std::array<std::array<std::array<uint8_t, 2>, 64>, 8> joyHalves_{};
    std::array<std::array<uint8_t, 2>, 7> mouseHalves_{};

    std::atomic<uint32_t> capture_{0};
    std::atomic<uint32_t> captureRequested_{0};
    std::map<uint64_t, float> captureValues_;   // per axis key: start value or accumulated motion

    std::multimap<uint32_t, Listener> actionListeners_;
    std::multimap<uint32_t, Listener> stateListeners_;
    std::multimap<uint32_t, Listener> rangeListeners_;
    std::vector<std::pair<ListenerId, ContextListener>> contextListeners_;
    ListenerId nextListener_ = 1;

    std::function<bool()> pointerTest_;
    std::function<bool()> targetMouseTest_;
    std::function<void(const std::string&, int64_t)> captureSink_;
    std::function<void(const std::array<std::vector<InputBinding>, InputModifierCount>&)> modifierInputsHandler_;

    FeedbackMap actionFeedback_;
    FeedbackMap stateFeedback_;
    FeedbackMap rangeFeedback_;
    std::array<std::vector<InputBinding>, InputModifierCount> defaultModifiers_;
    uint32_t profileVersion_ = 0;
    bool newerProfile_ = false;
    std::atomic<bool> loaded_{false};
};

}  // namespace ZynIn
