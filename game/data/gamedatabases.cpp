// data/gamedatabases.cpp
#include "data/gamedatabases.h"

#include "data/basketdb.h"
#include "data/componentgroupdbs.h"
#include "data/keyedlibraries.h"
#include "data/parameterlist.h"
#include "data/savelist.h"
#include "universe/macrodb.h"
#include "universe/templatecomponent.h"

namespace U {

namespace {

struct FolderPrefixes {
    std::string libraryFolder;
    std::string indexFolder;
    std::string indexEntryPrefix;
};

FolderPrefixes& Prefixes() {
    static FolderPrefixes prefixes;
    return prefixes;
}

}  // namespace

const std::string& GetLibraryFolder() { return Prefixes().libraryFolder; }
const std::string& GetIndexFolder() { return Prefixes().indexFolder; }
const std::string& GetIndexEntryPrefix() { return Prefixes().indexEntryPrefix; }

void CreateGameDatabases() {
    FolderPrefixes& prefixes = Prefixes();
    prefixes.indexEntryPrefix.clear();
    prefixes.libraryFolder = kLibraryFolder;
    prefixes.indexFolder = kIndexFolder;

    // The other databases join here in their fixed order as they are built; the parameter
    // list is the twelfth of them.
    ParameterList::Create();
    KeyedLibraries::Create();
    BasketDB::Create();
    CharacterGroupDB::Create();
    ShipGroupDB::Create();
    RoomGroupDB::Create();
    PropGroupDB::Create();
    ModuleGroupDB::Create();
    StationGroupDB::Create();
    // Not a library: the list of savegames, which lives for the whole run.
    SaveList::Create();
}

void DestroyGameDatabases() {
    // The savegame list's refresh is ended before anything goes.
    SaveList::Destroy();
    // Reverse order of creation. Baskets point to wares of the keyed libraries; macros
    // point to their templates.
    StationGroupDB::Destroy();
    ModuleGroupDB::Destroy();
    PropGroupDB::Destroy();
    RoomGroupDB::Destroy();
    ShipGroupDB::Destroy();
    CharacterGroupDB::Destroy();
    BasketDB::Destroy();
    KeyedLibraries::Destroy();
    ParameterList::Destroy();
    MacroDB::Destroy();
    TemplateDB::Destroy();
}

}  // namespace U
