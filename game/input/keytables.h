// input/keytables.h
#pragma once
#include <array>
#include <cstdint>

namespace ZynIn {

// The input system names keyboard keys by one-byte key codes in the PC scan-code
// numbering (set 1, extended keys with 0x80 added); SDL names them by scancode. These
// tables translate between the two. 0 means "no key" in both directions.
constexpr uint32_t KeyTableSize = 512;       // SDL scancode -> key code
constexpr uint32_t ReverseKeyTableSize = 240;  // key code -> SDL scancode
// Key codes the input system accepts; 0 and 239 upwards are no keys.
constexpr uint32_t MinKeyCode = 1;
constexpr uint32_t MaxKeyCode = 238;

// Key codes the game refers to by name.
namespace Key {
enum : uint8_t {
    LeftShift = 0x2A,
    RightShift = 0x36,
    LeftControl = 0x1D,
    RightControl = 0x9D,
};
}  // namespace Key

using KeyTable = std::array<uint8_t, KeyTableSize>;
using ReverseKeyTable = std::array<uint16_t, ReverseKeyTableSize>;

// The key code of each SDL scancode.
const KeyTable& GetKeyTable();
// The SDL scancode of each key code: the exact inverse of the key table, plus the
// keypad-period code 0x53, which SDL reports as the keypad decimal key.
const ReverseKeyTable& GetReverseKeyTable();

// Both lookups answer 0 outside their tables.
inline uint8_t ScancodeToKeyCode(uint32_t scancode) { return scancode < KeyTableSize ? GetKeyTable()[scancode] : 0; }
inline uint16_t KeyCodeToScancode(uint32_t code) {
    return code < ReverseKeyTableSize ? GetReverseKeyTable()[code] : 0;
}

}  // namespace ZynIn
