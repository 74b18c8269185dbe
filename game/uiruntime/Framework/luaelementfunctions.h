// uiruntime/Framework/luaelementfunctions.h
#pragma once

struct lua_State;

namespace Praxa {

// The element functions scripts call (getElement, getAttribute, setAttribute, getScreenInfo,
// getElapsedTime, getMousePosition, memoryReport), registered as
// fields of the table at the given stack index.
void RegisterElementFunctions(lua_State* state, int tableIndex);

}  // namespace Praxa
