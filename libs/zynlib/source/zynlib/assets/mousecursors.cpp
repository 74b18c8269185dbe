// zynlib/assets/mousecursors.cpp
#include "zynlib/assets/mousecursors.h"

#include <SDL.h>

#include "zynlib/core/debuglog.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/xml/index.h"

namespace {

// A path that stays below the folder it is read from: not absolute, no drive, and no ".."
// that climbs above its start.
bool StaysInsideFolder(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\' || path.find(':') != std::string_view::npos)
        return false;
    int depth = 0;
    while (!path.empty()) {
        const size_t end = path.find_first_of("/\\");
        const std::string_view part = path.substr(0, end);
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    }
    return true;
}

}  // namespace

MouseCursors::MouseCursors(CursorFileReader reader, CursorMaker maker, CursorFreer freer)
    : reader_(reader), maker_(maker ? maker : &SDL_CreateColorCursor), freer_(freer ? freer : &SDL_FreeCursor) {}

MouseCursors::~MouseCursors() {
    for (auto& named : cursors_)
        freer_(named.second);
}

bool MouseCursors::Load(const char* indexFileName) {
    Index index;
    if (!index.Import(indexFileName))
        return false;
    const ExtensionDB* extensions = ExtensionDB::Get();
    for (const Index::Entry& entry : index.GetEntries()) {
        if (entry.name.empty() || entry.value.empty() || cursors_.contains(entry.name))
            continue;
        const bool personal = extensions && extensions->GetExtension(uint32_t(entry.extension)).personal;
        const std::string path = entry.value + ".cur";
        int hotX = 0;
        int hotY = 0;
        SDL_Surface* image =
            reader_ && StaysInsideFolder(entry.value) ? reader_(path.c_str(), hotX, hotY, personal) : nullptr;
        SDL_Cursor* cursor = image ? maker_(image, hotX, hotY) : nullptr;
        if (image)
            SDL_FreeSurface(image);
        if (!cursor) {
            Debug::Error("Failed to load mouse cursor '%s' from file %s.cur", entry.name.c_str(), entry.value.c_str());
            continue;
        }
        cursors_.try_emplace(entry.name, cursor);
    }
    return true;
}

SDL_Cursor* MouseCursors::Find(const std::string& name) const {
    const auto found = cursors_.find(name);
    return found == cursors_.end() ? nullptr : found->second;
}
