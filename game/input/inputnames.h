// input/inputnames.h
#pragma once
#include <string>

#include "input/inputmapping.h"

namespace ZynIn {

// The name of an input as the player reads it. Until the text pages of the key names
// are read, an input is named by its code table name (source name for sources without
// one), modifiers first and joined by "+"; `noFallback` gives "" for an input without a
// name. `useIcons` is accepted for the icon markup that comes with the text pages.
std::string GetLocalizedInputName(const InputKey& key, bool noFallback, bool useIcons);

}  // namespace ZynIn
