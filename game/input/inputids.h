// input/inputids.h
#pragma once
#include <cstdint>
#include <string_view>

#include "input/inputids.def"
#include "tables/nametable.h"

// The input system's fixed enumerations and their name tables. Data files (contexts,
// profiles, feedback) and log lines use the names, memory holds the numbers.
namespace ZynIn {

#define VESK_INPUT_ENUMERATOR(name, value) name = value,
// Input contexts; a context is a set of bindings in force while something requests it.
enum class ContextID : uint32_t { VESK_INPUT_CONTEXTS(VESK_INPUT_ENUMERATOR) };
// Who requests a context.
enum class ContextRequesterID : uint32_t { VESK_INPUT_CONTEXT_REQUESTERS(VESK_INPUT_ENUMERATOR) };
enum class ActionID : uint32_t { VESK_INPUT_ACTIONS(VESK_INPUT_ENUMERATOR) };
enum class StateID : uint32_t { VESK_INPUT_STATES(VESK_INPUT_ENUMERATOR) };
enum class RangeID : uint32_t { VESK_INPUT_RANGES(VESK_INPUT_ENUMERATOR) };
#undef VESK_INPUT_ENUMERATOR
// Feedback reasons 1-34 (the "id" of a feedback element); 0 is no reason.
enum class InputFeedback : uint32_t {};

// Kind of device and input of a binding (the "source" attribute).
enum class SourceID : uint32_t {
    INVALID = 0,
    KEYBOARD = 1,
    JOYAXES = 2,        // 2-9: joystick slots 1-8
    JOYBUTTONS = 10,    // 10-17: joystick slots 1-8
    MOUSEAXES = 18,
    MOUSEBUTTONS = 19,
    OCULUS_TOUCH_AXES = 20,
    OCULUS_REMOTE_AXES = 21,
    VIVE_RIGHT_AXES = 22,
    VIVE_LEFT_AXES = 23,
    OCULUS_TOUCH_BUTTONS = 24,
    OCULUS_REMOTE_BUTTONS = 25,
    VIVE_RIGHT_BUTTONS = 26,
    VIVE_LEFT_BUTTONS = 27,
    VRBUTTONS = 28,
    EMULATEDMOUSEBUTTONS = 29,
    COMPASSMENU = 30,
    COMPASSMENU_2 = 31,
    UNKNOWN = 32,
    ENUMSIZE = 33,
};

// The modifier buttons, their names and the code bits they add.
enum class InputModifier : uint32_t { Shift = 0, Ctrl = 1, JoystickMod1 = 2, JoystickMod2 = 3 };
constexpr uint32_t InputModifierCount = 4;
constexpr uint32_t ModifierBitShift = 0x100;
constexpr uint32_t ModifierBitControl = 0x200;
constexpr uint32_t ModifierBitJoy1 = 0x400;
constexpr uint32_t ModifierBitJoy2 = 0x800;
constexpr uint32_t ModifierBits[InputModifierCount] = {ModifierBitShift, ModifierBitControl, ModifierBitJoy1,
                                                       ModifierBitJoy2};
const char* GetInputModifierName(uint32_t modifier);

// Code tables: a base value in the low 8 bits plus modifier bits.
enum class KeycodeID : uint32_t {};
enum class JoyAxisID : uint32_t {};
enum class XButtonID : uint32_t {};
enum class MouseAxisID : uint32_t {};
enum class MouseButtonID : uint32_t {};
enum class CompassInputID : uint32_t {};

// Sizes of the enumerations (one past the highest value).
constexpr uint32_t ContextCount = 79;
constexpr uint32_t RequesterCount = 22;
constexpr uint32_t ActionCount = 385;
constexpr uint32_t StateCount = 143;
constexpr uint32_t RangeCount = 40;
constexpr uint32_t FeedbackCount = 35;
constexpr uint32_t SourceCount = 34;
// Contexts the mapping holds bindings for.
constexpr uint32_t FirstMappedContext = 1;
constexpr uint32_t LastMappedContext = 76;
// Invalid codes of the code tables: what a missing, empty or unknown code reads as.
constexpr uint32_t InvalidKeycode = 0;
constexpr uint32_t InvalidJoyAxis = 0;
constexpr uint32_t InvalidXButton = 73;
constexpr uint32_t InvalidMouseAxis = 6;
constexpr uint32_t InvalidMouseButton = 13;
constexpr uint32_t InvalidCompassInput = 0;

// Keys of the input XML formats (profiles and contexts).
enum class InputXML : int32_t {};
namespace InputXMLKey {
enum : int32_t {
    None, Action, Desc, Code, Config, Context, Copyfrom, Excludedcontext, Feedback, Force, Id, Inputcontexts,
    Inputmap, Match, Maxversion, Mouse, Name, Param, Range, Removed, Repeat, Sdl, Sgn, Sinceversion, Source,
    State, Text, Toggle, Value, Version, Count
};
}  // namespace InputXMLKey

// One name table per enumeration. Lookups by name are exact and case-sensitive and answer
// the table's unknown value; values without a name answer "". Never report.
struct InputEnumTable {
    const ZynLib::LookupKeyNameBase* table;
    uint32_t unknownValue;

    uint32_t FromName(std::string_view name) const;
    const char* ToName(uint32_t value) const;
    // A data-file token: blanks dropped, up to ";"; with numbers allowed a text starting
    // with a digit, "-" or "%" is a number. Unknown gives `defaultValue`.
    uint32_t Parse(const char* text, uint32_t defaultValue, bool numbersAllowed) const;
    // Every row (name, value) in list order.
    const ZynLib::LookupKeyEntry* Rows() const { return table->GetEntries(); }
    size_t RowCount() const { return table->GetCount(); }
};

const InputEnumTable& ContextTable();
const InputEnumTable& RequesterTable();
const InputEnumTable& ActionTable();
const InputEnumTable& StateTable();
const InputEnumTable& RangeTable();
const InputEnumTable& FeedbackTable();
const InputEnumTable& SourceTable();
const InputEnumTable& KeycodeTable();
const InputEnumTable& JoyAxisTable();
const InputEnumTable& XButtonTable();
const InputEnumTable& MouseAxisTable();
const InputEnumTable& MouseButtonTable();
const InputEnumTable& CompassInputTable();
// The registered key table of the input XML formats; built on first use, which the
// profile and contexts readers make before they read.
const ZynLib::LookupKeyNameBase& InputXMLTable();
// A key's name, or its decimal number when it has none.
std::string GetInputXMLName(int32_t key);

// The code table of a source, or null for sources without one (invalid, unknown, 20-28 as
// far as writing goes is decided by the writer).
const InputEnumTable* CodeTableOfSource(uint32_t source);
// Axes (joystick 2-9, mouse 18, VR 20-23) read "sgn"; everything else is digital.
constexpr bool IsAnalogSource(uint32_t source) {
    return (source >= 2 && source <= 9) || source == 18 || (source >= 20 && source <= 23);
}
constexpr bool IsJoyButtonSource(uint32_t source) { return source >= 10 && source <= 17; }

}  // namespace ZynIn
