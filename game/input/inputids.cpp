// input/inputids.cpp
#include "input/inputids.h"

#include <iterator>
#include <string>

namespace ZynIn {
namespace {

#define VESK_ROW(prefix, name, value) {prefix #name, value},

#define VESK_CONTEXT_ROW(name, value) VESK_ROW("INPUT_CONTEXT_", name, value)
constexpr ZynLib::LookupKeySource kContextRows[] = {VESK_INPUT_CONTEXTS(VESK_CONTEXT_ROW){"", 79}};
#define VESK_REQUESTER_ROW(name, value) VESK_ROW("INPUT_CONTEXT_REQUESTER_", name, value)
constexpr ZynLib::LookupKeySource kRequesterRows[] = {VESK_INPUT_CONTEXT_REQUESTERS(VESK_REQUESTER_ROW){"", 22}};
#define VESK_ACTION_ROW(name, value) VESK_ROW("INPUT_ACTION_", name, value)
constexpr ZynLib::LookupKeySource kActionRows[] = {VESK_INPUT_ACTIONS(VESK_ACTION_ROW){"", 284}};
#define VESK_STATE_ROW(name, value) VESK_ROW("INPUT_STATE_", name, value)
constexpr ZynLib::LookupKeySource kStateRows[] = {VESK_INPUT_STATES(VESK_STATE_ROW){"", 124}};
#define VESK_RANGE_ROW(name, value) VESK_ROW("INPUT_RANGE_", name, value)
constexpr ZynLib::LookupKeySource kRangeRows[] = {VESK_INPUT_RANGES(VESK_RANGE_ROW){"", 39}};
#define VESK_FEEDBACK_ROW(name, value) VESK_ROW("", name, value)
constexpr ZynLib::LookupKeySource kFeedbackRows[] = {VESK_INPUT_FEEDBACKS(VESK_FEEDBACK_ROW){"", 34}};

constexpr ZynLib::LookupKeySource kSourceRows[] = {
    {"INPUT_SOURCE_INVALID", 0},
    {"INPUT_SOURCE_KEYBOARD", 1},
    {"INPUT_SOURCE_JOYAXES", 2},
    {"INPUT_SOURCE_JOYAXES_2", 3},
    {"INPUT_SOURCE_JOYAXES_3", 4},
    {"INPUT_SOURCE_JOYAXES_4", 5},
    {"INPUT_SOURCE_JOYAXES_5", 6},
    {"INPUT_SOURCE_JOYAXES_6", 7},
    {"INPUT_SOURCE_JOYAXES_7", 8},
    {"INPUT_SOURCE_JOYAXES_8", 9},
    {"INPUT_SOURCE_JOYBUTTONS", 10},
    {"INPUT_SOURCE_JOYBUTTONS_2", 11},
    {"INPUT_SOURCE_JOYBUTTONS_3", 12},
    {"INPUT_SOURCE_JOYBUTTONS_4", 13},
    {"INPUT_SOURCE_JOYBUTTONS_5", 14},
    {"INPUT_SOURCE_JOYBUTTONS_6", 15},
    {"INPUT_SOURCE_JOYBUTTONS_7", 16},
    {"INPUT_SOURCE_JOYBUTTONS_8", 17},
    {"INPUT_SOURCE_MOUSEAXES", 18},
    {"INPUT_SOURCE_MOUSEBUTTONS", 19},
    {"INPUT_SOURCE_OCULUS_TOUCH_AXES", 20},
    {"INPUT_SOURCE_OCULUS_REMOTE_AXES", 21},
    {"INPUT_SOURCE_VIVE_RIGHT_AXES", 22},
    {"INPUT_SOURCE_VIVE_LEFT_AXES", 23},
    {"INPUT_SOURCE_OCULUS_TOUCH_BUTTONS", 24},
    {"INPUT_SOURCE_OCULUS_REMOTE_BUTTONS", 25},
    {"INPUT_SOURCE_VIVE_RIGHT_BUTTONS", 26},
    {"INPUT_SOURCE_VIVE_LEFT_BUTTONS", 27},
    {"INPUT_SOURCE_VRBUTTONS", 28},
    {"INPUT_SOURCE_EMULATEDMOUSEBUTTONS", 29},
    {"INPUT_SOURCE_COMPASSMENU", 30},
    {"INPUT_SOURCE_COMPASSMENU_2", 31},
    {"INPUT_SOURCE_UNKNOWN", 32},
    {"INPUT_SOURCE_ENUMSIZE", 33},
    {"", 34},
};

// Each base name of a code table once plain and once with each modifier suffix.
#define VESK_KEY_ROWS(prefix, name, value)                                                          \
    {prefix #name, value}, {prefix #name "_SHIFT", (value) + 0x100}, {prefix #name "_CONTROL", (value) + 0x200}, \
        {prefix #name "_SHIFT_CONTROL", (value) + 0x300},
#define VESK_JOY_ROWS(prefix, name, value)                                                         \
    {prefix #name, value}, {prefix #name "_MOD1", (value) + 0x400}, {prefix #name "_MOD2", (value) + 0x800}, \
        {prefix #name "_MOD1_MOD2", (value) + 0xC00},

#define VESK_KEYCODE_ROWS(name, value) VESK_KEY_ROWS("INPUT_KEYCODE_", name, value)
constexpr ZynLib::LookupKeySource kKeycodeRows[] = {VESK_INPUT_KEYCODES(VESK_KEYCODE_ROWS){"", 584}};

#define VESK_INPUT_JOYAXES(X)                                                                                 \
    X(UNKNOWN, 0) X(X, 1) X(Y, 2) X(Z, 3) X(RX, 4) X(RY, 5) X(RZ, 6) X(SLIDER1, 7) X(SLIDER2, 8) X(3LY, 9)     \
        X(3LP, 10) X(3LR, 11) X(3RY, 12) X(3RP, 13) X(3RR, 14) X(VRTRIGGER_L, 15) X(VRTRIGGER_R, 16)
#define VESK_JOYAXIS_ROWS(name, value) VESK_JOY_ROWS("INPUT_JOYAXIS_", name, value)
constexpr ZynLib::LookupKeySource kJoyAxisRows[] = {VESK_INPUT_JOYAXES(VESK_JOYAXIS_ROWS){"", 68}};

// Buttons 12-19 have a second, VR name; the numbered name comes first so it is the one written.
#define VESK_INPUT_XBUTTONS(X)                                                                                  \
    X(XBUTTON_NONE, 0) X(XBUTTON_A, 1) X(XBUTTON_B, 2) X(XBUTTON_X, 3) X(XBUTTON_Y, 4) X(XBUTTON_LEFT_SHOULDER, 5) \
    X(XBUTTON_RIGHT_SHOULDER, 6) X(XBUTTON_BACK, 7) X(XBUTTON_START, 8) X(XBUTTON_LEFT_THUMB, 9)                \
    X(XBUTTON_RIGHT_THUMB, 10) X(XBUTTON_BIGBUTTON, 11) X(XBUTTON_12, 12) X(XBUTTON_13, 13) X(XBUTTON_14, 14)     \
    X(XBUTTON_15, 15) X(XBUTTON_16, 16) X(XBUTTON_17, 17) X(XBUTTON_18, 18) X(XBUTTON_19, 19) X(XBUTTON_20, 20)   \
    X(XBUTTON_21, 21) X(XBUTTON_22, 22) X(XBUTTON_23, 23) X(XBUTTON_24, 24) X(XBUTTON_25, 25) X(XBUTTON_26, 26)   \
    X(XBUTTON_27, 27) X(XBUTTON_28, 28) X(XBUTTON_29, 29) X(XBUTTON_30, 30) X(XBUTTON_31, 31) X(XBUTTON_32, 32)   \
    X(XBUTTON_33, 33) X(XBUTTON_34, 34) X(XBUTTON_35, 35) X(XBUTTON_36, 36) X(XBUTTON_37, 37) X(XBUTTON_38, 38)   \
    X(XBUTTON_39, 39) X(XBUTTON_40, 40) X(XBUTTON_41, 41) X(XBUTTON_42, 42) X(XBUTTON_43, 43) X(XBUTTON_44, 44)   \
    X(XBUTTON_45, 45) X(XBUTTON_46, 46) X(XBUTTON_47, 47) X(XBUTTON_48, 48) X(XBUTTON_49, 49) X(XBUTTON_50, 50)   \
    X(XBUTTON_51, 51) X(XBUTTON_52, 52) X(XBUTTON_53, 53) X(XBUTTON_54, 54) X(XBUTTON_55, 55) X(XBUTTON_56, 56)   \
    X(XBUTTON_57, 57) X(XBUTTON_58, 58) X(XBUTTON_59, 59) X(XBUTTON_60, 60) X(XBUTTON_61, 61) X(XBUTTON_62, 62)   \
    X(XBUTTON_63, 63) X(XBUTTON_64, 64) X(THUMBREST_L, 12) X(THUMBREST_R, 13) X(INDEXPOINTING_L, 14)            \
    X(INDEXPOINTING_R, 15) X(THUMBUP_L, 16) X(THUMBUP_R, 17) X(GRIP, 18) X(APPMENU, 19) X(XBUTTON_DPAD_UP, 65)    \
    X(XBUTTON_DPAD_UP_RIGHT, 66) X(XBUTTON_DPAD_RIGHT, 67) X(XBUTTON_DPAD_DOWN_RIGHT, 68) X(XBUTTON_DPAD_DOWN, 69) \
    X(XBUTTON_DPAD_DOWN_LEFT, 70) X(XBUTTON_DPAD_LEFT, 71) X(XBUTTON_DPAD_UP_LEFT, 72) X(XBUTTON_UNKNOWN, 73)    \
    X(XBUTTON_MAX, 74)
#define VESK_XBUTTON_ROWS(name, value) VESK_JOY_ROWS("INPUT_", name, value)
constexpr ZynLib::LookupKeySource kXButtonRows[] = {VESK_INPUT_XBUTTONS(VESK_XBUTTON_ROWS){"", 332}};

#define VESK_INPUT_MOUSEAXES(X) X(NONE, 0) X(X, 1) X(Y, 2) X(Z, 3) X(X_RAW, 4) X(Y_RAW, 5) X(UNKNOWN, 6)
#define VESK_MOUSEAXIS_ROWS(name, value) VESK_KEY_ROWS("INPUT_MOUSEAXIS_", name, value)
constexpr ZynLib::LookupKeySource kMouseAxisRows[] = {VESK_INPUT_MOUSEAXES(VESK_MOUSEAXIS_ROWS){"", 28}};

#define VESK_INPUT_MOUSEBUTTONS(X)                                                                          \
    X(NONE, 0) X(LEFT, 1) X(LEFT_DOUBLECLICK, 2) X(RIGHT, 3) X(RIGHT_DOUBLECLICK, 4) X(MIDDLE, 5)            \
        X(MIDDLE_DOUBLECLICK, 6) X(SIDE1, 7) X(SIDE1_DOUBLECLICK, 8) X(SIDE2, 9) X(SIDE2_DOUBLECLICK, 10)    \
            X(LEFT_RIGHT, 11) X(LEFT_RIGHT_DOUBLECLICK, 12) X(UNKNOWN, 13)
#define VESK_MOUSEBUTTON_ROWS(name, value) VESK_KEY_ROWS("INPUT_MOUSEBUTTON_", name, value)
constexpr ZynLib::LookupKeySource kMouseButtonRows[] = {VESK_INPUT_MOUSEBUTTONS(VESK_MOUSEBUTTON_ROWS){"", 56}};

constexpr ZynLib::LookupKeySource kCompassRows[] = {
    {"INPUT_COMPASSMENU_UNKNOWN", 0}, {"INPUT_COMPASSMENU_1", 1}, {"INPUT_COMPASSMENU_2", 2},
    {"INPUT_COMPASSMENU_3", 3},       {"INPUT_COMPASSMENU_4", 4}, {"INPUT_COMPASSMENU_5", 5},
    {"INPUT_COMPASSMENU_6", 6},       {"INPUT_COMPASSMENU_7", 7}, {"INPUT_COMPASSMENU_8", 8},
    {"", 9},
};

constexpr ZynLib::LookupKeySource kInputXMLRows[] = {
    {"", 0},           {"action", 1},   {"desc", 2},        {"code", 3},     {"config", 4},
    {"context", 5},    {"copyfrom", 6}, {"excludedcontext", 7}, {"feedback", 8}, {"force", 9},
    {"id", 10},        {"inputcontexts", 11}, {"inputmap", 12}, {"match", 13}, {"maxversion", 14},
    {"mouse", 15},     {"name", 16},    {"param", 17},      {"range", 18},   {"removed", 19},
    {"repeat", 20},    {"sdl", 21},     {"sgn", 22},        {"sinceversion", 23}, {"source", 24},
    {"state", 25},     {"text", 26},    {"toggle", 27},     {"value", 28},   {"version", 29},
    {"", 30},
};
static_assert(std::size(kInputXMLRows) == InputXMLKey::Count + 1);

template <typename E, size_t N>
const InputEnumTable& MakeTable(const char* name, uint32_t unknown, const ZynLib::LookupKeySource (&rows)[N]) {
    static const Tables::NameTable<E, N - 1> table(name, static_cast<E>(unknown), "", rows);
    static const InputEnumTable wrapper{&table, unknown};
    return wrapper;
}

}  // namespace

uint32_t InputEnumTable::FromName(std::string_view name) const { return uint32_t(table->FindId(name)); }

const char* InputEnumTable::ToName(uint32_t value) const {
    // Rows are few hundred at most and only writers and logs ask: a scan keeps the table
    // free of a second sort order for values, which several names may share.
    const ZynLib::LookupKeyEntry* rows = table->GetEntries();
    for (size_t i = 0; i < table->GetCount(); ++i) {
        if (uint32_t(rows[i].id) == value && rows[i].name[0] != '\0')
            return rows[i].name;
    }
    return "";
}

uint32_t InputEnumTable::Parse(const char* text, uint32_t defaultValue, bool numbersAllowed) const {
    return uint32_t(table->Parse(text, int32_t(defaultValue), numbersAllowed));
}

const InputEnumTable& ContextTable() { return MakeTable<ContextID>("ContextID", 77, kContextRows); }
const InputEnumTable& RequesterTable() { return MakeTable<ContextRequesterID>("ContextRequesterID", 0, kRequesterRows); }
const InputEnumTable& ActionTable() { return MakeTable<ActionID>("ActionID", 0, kActionRows); }
const InputEnumTable& StateTable() { return MakeTable<StateID>("StateID", 0, kStateRows); }
const InputEnumTable& RangeTable() { return MakeTable<RangeID>("RangeID", 0, kRangeRows); }
const InputEnumTable& FeedbackTable() { return MakeTable<InputFeedback>("InputFeedback", 0, kFeedbackRows); }
const InputEnumTable& SourceTable() { return MakeTable<SourceID>("SourceID", 32, kSourceRows); }
const InputEnumTable& KeycodeTable() { return MakeTable<KeycodeID>("KeycodeID", InvalidKeycode, kKeycodeRows); }
const InputEnumTable& JoyAxisTable() { return MakeTable<JoyAxisID>("JoyAxisID", InvalidJoyAxis, kJoyAxisRows); }
const InputEnumTable& XButtonTable() { return MakeTable<XButtonID>("XButtonID", InvalidXButton, kXButtonRows); }
const InputEnumTable& MouseAxisTable() {
    return MakeTable<MouseAxisID>("MouseAxisID", InvalidMouseAxis, kMouseAxisRows);
}
const InputEnumTable& MouseButtonTable() {
    return MakeTable<MouseButtonID>("MouseButtonID", InvalidMouseButton, kMouseButtonRows);
}
const InputEnumTable& CompassInputTable() {
    return MakeTable<CompassInputID>("CompassInputID", InvalidCompassInput, kCompassRows);
}

const ZynLib::LookupKeyNameBase& InputXMLTable() {
    static const ZynLib::LookupKeyName<InputXML, InputXMLKey::Count> table("InputXML", 0, "", kInputXMLRows);
    return table;
}

std::string GetInputXMLName(int32_t key) {
    const ZynLib::LookupKeyEntry* rows = InputXMLTable().GetEntries();
    if (key > 0 && key < InputXMLKey::Count)
        return rows[key].name;
    return std::to_string(key);
}

const char* GetInputModifierName(uint32_t modifier) {
    static constexpr const char* kNames[InputModifierCount] = {"shift", "ctrl", "joystickmod1", "joystickmod2"};
    return modifier < InputModifierCount ? kNames[modifier] : "";
}

const InputEnumTable* CodeTableOfSource(uint32_t source) {
    if (source == 1)
        return &KeycodeTable();
    if ((source >= 2 && source <= 9) || (source >= 20 && source <= 23))
        return &JoyAxisTable();
    if ((source >= 10 && source <= 17) || (source >= 24 && source <= 27))
        return &XButtonTable();
    if (source == 18)
        return &MouseAxisTable();
    if (source == 19 || source == 28 || source == 29)
        return &MouseButtonTable();
    if (source == 30 || source == 31)
        return &CompassInputTable();
    return nullptr;
}

}  // namespace ZynIn
