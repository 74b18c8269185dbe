// input/cursorrules.h
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ZynIn {

// What decides whether the system cursor is shown and the pointer confined: the input
// system's own modes and what the player's side tells it.
struct CursorConditions {
    bool focused = false;            // the game window has the input focus
    bool captureRequested = false;   // the options menu waits for an input to bind
    bool mouseMode = true;
    bool mouseEmulation = false;
    bool forcedVisible = false;
    bool confine = false;            // the display mode's confine-mouse setting
    // The player's side.
    bool mouseSteering = false;      // or mouse steering held
    bool alternateSteering = false;
    bool mouseLook = false;
    bool mouseLookSteering = false;  // steering modes stay in effect during mouse look
    bool inControl = false;
    bool firstPerson = false;
    bool paused = false;
    bool specialView = false;

    // Steering by the pointer is in effect: the cursor becomes the fly-to cursor.
    bool SteeringCursor() const { return mouseSteering && inControl && (!mouseLook || mouseLookSteering); }
};

struct CursorDecision {
    bool hidden = false;   // relative mouse mode
    bool grab = false;     // the pointer is confined to the window
    bool operator==(const CursorDecision&) const = default;
};

// Whether the cursor is hidden and the pointer confined under these conditions.
CursorDecision DecideCursor(const CursorConditions& conditions);

// The name of the cursor image to show: the first non-empty of the three name slots from
// the highest; when none is set or it is "default", "flyto" while steering by the pointer,
// else "cursor".
std::string_view ChooseCursorName(const std::array<std::string, 3>& slots, const CursorConditions& conditions);

}  // namespace ZynIn
