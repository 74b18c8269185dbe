// startup/saveformat/requiredextensions.h
#pragma once
#include <cstdint>

#include "startup/saveformat/savegamedocument.h"

class ExtensionDB;

// The extensions a saved game requires, checked against the installed ones: sets the
// patch's index and state (see SavegamePatch::state) and returns the installed version that
// decided it (the highest installed one when it is too old; 0 when there is none). The
// save's folder is tried first, then the other one; an entry without an id is the base game.
// A required version out of range is met by no installed version.
int32_t ResolveSavegamePatch(const ExtensionDB& db, SavegamePatch& patch);
