// input/inputnames.cpp
#include "input/inputnames.h"

namespace ZynIn {

std::string GetLocalizedInputName(const InputKey& key, bool noFallback, bool /*useIcons*/) {
    const InputEnumTable* table = CodeTableOfSource(key.source);
    const char* name = table ? table->ToName(key.code & 0xff) : SourceTable().ToName(key.source);
    if (!name || !*name)
        return noFallback ? std::string() : std::to_string(key.source) + ":" + std::to_string(key.code & 0xff);
    std::string text;
    const bool keyboardOrMouse = key.source == 1 || key.source == 18 || key.source == 19;
    const uint32_t modifiers = key.code & (keyboardOrMouse ? 0x300u : IsJoyButtonSource(key.source) || (key.source >= 2 && key.source <= 9) ? 0xc00u : 0u);
    // Control before shift, first joystick modifier before the second.
    for (uint32_t modifier : {1u, 0u, 2u, 3u}) {
        if (modifiers & ModifierBits[modifier]) {
            text += GetInputModifierName(modifier);
            text += '+';
        }
    }
    return text + name;
}

}  // namespace ZynIn
