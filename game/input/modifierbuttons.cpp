// input/modifierbuttons.cpp
#include "input/modifierbuttons.h"

#include <algorithm>

#include "input/inputnames.h"
#include "zynlib/core/debuglog.h"

namespace ZynIn {
namespace {

bool Contains(const std::vector<InputKey>& list, const InputKey& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

void Erase(std::vector<InputKey>& list, const InputKey& key) {
    const auto found = std::find(list.begin(), list.end(), key);
    if (found != list.end())
        list.erase(found);
}

bool SuitsModifier(uint32_t modifier, const InputKey& key) {
    if (key.code > 255)
        return false;
    return modifier < 2 ? key.source == uint32_t(SourceID::KEYBOARD) : IsJoyButtonSource(key.source);
}

std::string Name(const InputKey& key) { return GetLocalizedInputName(key, false, false); }

}  // namespace

bool ModifierButtons::IsDown(const InputKey& key) const { return Contains(down_, key); }

void ModifierButtons::Update(const InputKey& key, bool down) {
    if (!IsMapped(key))
        return;
    if (down) {
        if (!IsDown(key))
            down_.push_back(key);
    } else {
        Erase(down_, key);
    }
    for (uint32_t modifier = 0; modifier < InputModifierCount; ++modifier) {
        const std::vector<InputKey>& list = buttons_[modifier];
        if (!Contains(list, key))
            continue;
        if (down)
            pressed_[modifier] = true;
        else if (pressed_[modifier])
            pressed_[modifier] = std::any_of(list.begin(), list.end(), [&](const InputKey& b) { return IsDown(b); });
    }
}

bool ModifierButtons::Map(uint32_t modifier, const InputKey& key, bool checkOnly, bool downNow) {
    if (modifier >= InputModifierCount)
        return false;
    const char* modifierName = GetInputModifierName(modifier);
    if (!SuitsModifier(modifier, key)) {
        if (!checkOnly)
            Debug::Error("Failed to map '%s' to modifier '%s': Input is not a suitable %s", Name(key).c_str(),
                         modifierName, modifier < 2 ? "keyboard key" : "controller/joystick button");
        return false;
    }
    if (IsMapped(key)) {
        if (!checkOnly)
            Debug::Error("Failed to map button '%s' to modifier '%s': Button is already a mapped modifier button",
                         Name(key).c_str(), modifierName);
        return false;
    }
    std::vector<InputKey>& list = buttons_[modifier];
    if (list.size() >= MaxButtons) {
        if (!checkOnly)
            Debug::Error("Failed to map button '%s' to modifier '%s': Modifier already at maximum of %zu modifier buttons",
                         Name(key).c_str(), modifierName, MaxButtons);
        return false;
    }
    if (checkOnly)
        return true;
    list.push_back(key);
    allMapped_.push_back(key);
    if (downNow) {
        down_.push_back(key);
        pressed_[modifier] = true;
    }
    return true;
}

bool ModifierButtons::Unmap(uint32_t modifier, const InputKey& key, bool checkOnly) {
    if (modifier < InputModifierCount && IsMapped(key) && Contains(buttons_[modifier], key)) {
        if (checkOnly)
            return true;
        std::vector<InputKey>& list = buttons_[modifier];
        Erase(list, key);
        Erase(allMapped_, key);
        Erase(down_, key);
        if (pressed_[modifier])
            pressed_[modifier] = std::any_of(list.begin(), list.end(), [&](const InputKey& b) { return IsDown(b); });
        return true;
    }
    if (!checkOnly)
        Debug::Error("Failed to unmap button '%s' from modifier '%s': Button is not a mapped modifier button",
                     Name(key).c_str(), GetInputModifierName(modifier));
    return false;
}

bool ModifierButtons::Move(uint32_t modifier, const InputKey& key, size_t position, bool checkOnly) {
    const bool listed = modifier < InputModifierCount && Contains(buttons_[modifier], key);
    if (listed && position < buttons_[modifier].size()) {
        if (checkOnly)
            return true;
        std::vector<InputKey>& list = buttons_[modifier];
        Erase(list, key);
        list.insert(list.begin() + std::ptrdiff_t(position), key);
        return true;
    }
    if (!checkOnly)
        Debug::Error("Failed to move button '%s' of modifier '%s' to position %zu: %s", Name(key).c_str(),
                     GetInputModifierName(modifier), position,
                     listed ? "Invalid position" : "Button is not a mapped modifier button");
    return false;
}

void ModifierButtons::Clear() {
    allMapped_.clear();
    down_.clear();
    for (uint32_t modifier = 0; modifier < InputModifierCount; ++modifier) {
        buttons_[modifier].clear();
        pressed_[modifier] = false;
    }
}

void ModifierButtons::ReleaseAll() {
    down_.clear();
    pressed_.fill(false);
}

bool ModifierButtons::IsMapped(const InputKey& key) const { return Contains(allMapped_, key); }

uint32_t ModifierButtons::PressedBits(uint32_t mask) const {
    uint32_t bits = 0;
    for (uint32_t modifier = 0; modifier < InputModifierCount; ++modifier) {
        if (pressed_[modifier])
            bits |= ModifierBits[modifier];
    }
    return bits & mask;
}

const std::vector<InputKey>& ModifierButtons::GetButtons(uint32_t modifier) const {
    static const std::vector<InputKey> none;
    return modifier < InputModifierCount ? buttons_[modifier] : none;
}

}  // namespace ZynIn
