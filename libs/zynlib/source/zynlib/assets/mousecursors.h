// zynlib/assets/mousecursors.h
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "zynlib/containers/poolmap.h"

struct SDL_Cursor;
struct SDL_Surface;

// The mouse-cursor library: the platform colour cursors of the cursor index file
// ("libraries/mousecursors"), kept by their lower-cased index names. Filled once while
// the game libraries load; the cursors live as long as the library.
class MouseCursors {
public:
    // Reads a cursor file (the path with its extension) into a 32-bit colour image and its
    // hot spot; null when the file is missing or not such an image. `personal`: the file
    // lies in the personal folder. The caller frees the image. The input system supplies it.
    using CursorFileReader = SDL_Surface* (*)(const char* path, int& hotX, int& hotY, bool personal);
    // The platform's colour-cursor calls; null selects SDL's. Headless runs (whose video
    // driver makes no cursors) and tests pass their own.
    using CursorMaker = SDL_Cursor* (*)(SDL_Surface* image, int hotX, int hotY);
    using CursorFreer = void (*)(SDL_Cursor* cursor);

    explicit MouseCursors(CursorFileReader reader, CursorMaker maker = nullptr, CursorFreer freer = nullptr);
    MouseCursors(const MouseCursors&) = delete;
    MouseCursors& operator=(const MouseCursors&) = delete;
    ~MouseCursors();

    // Imports the index file and makes a cursor of every entry with a name and a value
    // from "<value>.cur". The first cursor loaded under a name stays. A cursor that cannot
    // be read or made is logged and skipped, and so is a value that is no relative path
    // inside its folder (absolute, with a drive, or climbing out with ".."): extensions
    // add entries, and an entry must not reach files elsewhere. An index that cannot be
    // imported loads nothing and answers false.
    [[nodiscard]] bool Load(const char* indexFileName);

    // The cursor of a lower-cased name, or null.
    SDL_Cursor* Find(const std::string& name) const;
    size_t GetCount() const { return cursors_.size(); }

private:
    CursorFileReader reader_;
    CursorMaker maker_;
    CursorFreer freer_;
    ZynTL::poolmap<std::string, SDL_Cursor*> cursors_;
};
