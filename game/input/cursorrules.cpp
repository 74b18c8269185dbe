// input/cursorrules.cpp
#include "input/cursorrules.h"

namespace ZynIn {

CursorDecision DecideCursor(const CursorConditions& c) {
    CursorDecision decision;
    if (c.focused) {
        const bool gameTakesPointer =
            !c.forcedVisible && ((c.firstPerson && !c.paused && !c.specialView) ||
                                 (c.alternateSteering && c.inControl && (!c.mouseLook || c.mouseLookSteering) && !c.paused));
        decision.hidden = c.captureRequested || (c.mouseLook && !c.specialView) ||
                          (!c.mouseEmulation && (!c.mouseMode || gameTakesPointer));
        decision.grab = decision.hidden || c.confine || c.SteeringCursor() || c.mouseEmulation;
    }
    return decision;
}

std::string_view ChooseCursorName(const std::array<std::string, 3>& slots, const CursorConditions& conditions) {
    for (size_t slot = slots.size(); slot-- > 0;) {
        if (slots[slot].empty())
            continue;
        if (slots[slot] != "default")
            return slots[slot];
        break;
    }
    return conditions.SteeringCursor() ? "flyto" : "cursor";
}

}  // namespace ZynIn
