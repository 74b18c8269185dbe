// input/modifierbuttons.h
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/inputmapping.h"

namespace ZynIn {

// The buttons acting as shift, control and the two joystick modifiers: up to eight per
// modifier, each mapped to at most one modifier of the set. Not locked itself: the input
// system guards both of its sets with its modifier lock.
class ModifierButtons {
public:
    static constexpr size_t MaxButtons = 8;

    // A mapped button changed: a press makes every modifier holding it pressed; a release
    // leaves a modifier pressed only while another of its buttons is still down.
    void Update(const InputKey& key, bool down);

    // Adds `key` to modifier 0-3. Shift and control take keyboard keys, the joystick
    // modifiers joystick buttons, never a code above 255; a button serves one modifier,
    // and a modifier takes at most MaxButtons. `downNow`: the button is held at this
    // moment, so the modifier is pressed at once. With `checkOnly` nothing changes and
    // nothing is logged: the answer says whether the change would succeed.
    [[nodiscard]] bool Map(uint32_t modifier, const InputKey& key, bool checkOnly, bool downNow = false);
    [[nodiscard]] bool Unmap(uint32_t modifier, const InputKey& key, bool checkOnly);
    // Moves a mapped button to `position` of its modifier's list; the first button names
    // the modifier.
    [[nodiscard]] bool Move(uint32_t modifier, const InputKey& key, size_t position, bool checkOnly);
    // Forgets every button (the profile's buttons are applied afresh on each load).
    void Clear();
    // Forgets which buttons are held, as when the window regains the focus.
    void ReleaseAll();

    bool IsMapped(const InputKey& key) const;
    bool IsPressed(uint32_t modifier) const { return modifier < InputModifierCount && pressed_[modifier]; }
    // The code bits of the pressed modifiers among `mask` (0x100 shift ... 0x800).
    uint32_t PressedBits(uint32_t mask) const;
    const std::vector<InputKey>& GetButtons(uint32_t modifier) const;

private:
    bool IsDown(const InputKey& key) const;

    std::vector<InputKey> allMapped_;
    std::array<std::vector<InputKey>, InputModifierCount> buttons_;
    std::array<bool, InputModifierCount> pressed_{};
    std::vector<InputKey> down_;   // the mapped buttons held now
};

}  // namespace ZynIn
