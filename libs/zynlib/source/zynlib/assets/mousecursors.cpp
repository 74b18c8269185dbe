// zynlib/assets/mousecursors.cpp
#include "zynlib/assets/mousecursors.h"

#include <SDL.h>

#include "zynlib/core/debuglog.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/xml/index.h"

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
            reader_ ? reader_(path.c_str(), hotX, hotY, personal) : nullptr;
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
