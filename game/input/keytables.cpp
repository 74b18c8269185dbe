// input/keytables.cpp
#include "input/keytables.h"

namespace ZynIn {
namespace {

struct Run {
    uint16_t firstScancode;
    std::initializer_list<uint8_t> codes;   // consecutive scancodes from the first
};

// SDL scancodes missing here (non-US hash and backslash, keypad period, Application,
// Power, right Alt, ...) have no key code.
constexpr Run kRuns[] = {
    {4, {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,   // A-M
         0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C}},  // N-Z
    {30, {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}},                   // 1-9, 0
    // Return, Escape, Backspace, Tab, Space, minus, equals, brackets, backslash
    {40, {0x1C, 0x01, 0x0E, 0x0F, 0x39, 0x0C, 0x0D, 0x1A, 0x1B, 0x2B}},
    // semicolon, apostrophe, grave, comma, period, slash, Caps Lock
    {51, {0x27, 0x28, 0x29, 0x33, 0x34, 0x35, 0x3A}},
    {58, {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58}},  // F1-F12
    {70, {0xB7, 0x46, 0x45}},   // Print Screen, Scroll Lock, Pause
    // Insert, Home, Page Up, Delete, End, Page Down, Right, Left, Down, Up
    {73, {0xD2, 0xC7, 0xC9, 0xD3, 0xCF, 0xD1, 0xCD, 0xCB, 0xD0, 0xC8}},
    // Num Lock, keypad divide, multiply, minus, plus, Enter
    {83, {0xC5, 0xB5, 0x37, 0x4A, 0x4E, 0x9C}},
    {89, {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52}},  // keypad 1-9, 0
    {103, {0x8D, 0x64, 0x65, 0x66}},   // keypad equals, F13-F15
    {220, {0xB3}},                     // keypad decimal
    // left Control, Shift, Alt, GUI, right Control, Shift
    {224, {Key::LeftControl, Key::LeftShift, 0x38, 0xDB, Key::RightControl, Key::RightShift}},
    {231, {0xDC}},   // right GUI
};

constexpr uint16_t kKeypadDecimalScancode = 220;
constexpr uint8_t kKeypadPeriodCode = 0x53;

constexpr KeyTable MakeKeyTable() {
    KeyTable table{};
    for (const Run& run : kRuns) {
        uint16_t scancode = run.firstScancode;
        for (uint8_t code : run.codes)
            table[scancode++] = code;
    }
    return table;
}

constexpr ReverseKeyTable MakeReverseKeyTable() {
    ReverseKeyTable reverse{};
    const KeyTable keys = MakeKeyTable();
    for (uint16_t scancode = 0; scancode < KeyTableSize; ++scancode) {
        if (keys[scancode] != 0)
            reverse[keys[scancode]] = scancode;
    }
    reverse[kKeypadPeriodCode] = kKeypadDecimalScancode;
    return reverse;
}

constexpr KeyTable kKeyTable = MakeKeyTable();
constexpr ReverseKeyTable kReverseKeyTable = MakeReverseKeyTable();

}  // namespace

const KeyTable& GetKeyTable() { return kKeyTable; }
const ReverseKeyTable& GetReverseKeyTable() { return kReverseKeyTable; }

}  // namespace ZynIn
