// data/gamelibraries.cpp
#include "data/gamelibraries.h"

#include <string>

#include "data/basketdb.h"
#include "data/componentgroupdbs.h"
#include "data/gamedatabases.h"
#include "data/gamestart.h"
#include "data/keyedlibraries.h"
#include "tables/componentxmltable.h"
#include "universe/defaultsource.h"
#include "universe/macro.h"
#include "universe/macrodb.h"
#include "universe/templatecomponent.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"

namespace GameLibraries {
namespace {

std::string IndexPath(const char* name) { return std::string(U::kIndexFolder) + name; }
std::string LibraryPath(const char* name) { return std::string(U::kLibraryFolder) + name; }

// Each hinted macro is looked up once, which loads it (and its file) now. A missing file or
// another root is no error: the hints are an optimisation.
void LoadMacroHints() {
    if (!ZynLib::FileIO::FindFile("libraries/macrohints", "xml.gz xml", 0, false, true, true).found)
        return;
    U::ComponentXMLDoc doc;
    doc.Load(kMacroHintsFile);
    const U::ComponentXMLNode* root = doc.GetRoot();
    if (!doc.GetErrorText().empty() || !root || root->key != U::ComponentKey::Macros)
        return;
    for (const U::ComponentXMLNode& element : root->FindChildren(U::ComponentKey::Macro))
        U::Macro::Find(U::ReadComponentLower(element, U::ComponentKey::Name));
}

// The steps of the sequence, each folding its success into the result when it counts.
class Sequence {
public:
    explicit Sequence(U::KeyedLibraries& libraries) : libraries_(libraries) {}

    bool GetResult() const { return result_; }

    // A library read by the keyed importer.
    bool Keyed(const char* library, bool counts) {
        U::KeyedLibrary* keyed = libraries_.Find(library);
        const bool ok = keyed && keyed->Import(LibraryPath(library).c_str());
        Count(ok, counts);
        return ok;
    }

    // A group database, right before the class database of its kind.
    template <class GroupDB>
    void Groups() {
        Count(GroupDB::Create()->ImportDB(LibraryPath(GroupDB::kLibrary).c_str()), true);
    }

    // Wares are filed under their groups: without the ware groups there are no wares.
    void Wares() {
        const U::KeyedLibrary* groups = libraries_.Find("waregroups");
        if (!groups || !groups->IsLoaded()) {
            if (U::KeyedLibrary* wares = libraries_.Find("wares"))
                wares->Empty();
            Debug::Error("WareDB::Import(): Ware groups are not loaded; the wares are not read");
            Count(false, true);
            return;
        }
        Keyed("wares", true);
    }

    // A library with the player's own additions in the personal folder (loadouts,
    // construction plans): the library first, which empties the database, then the
    // personal file when there is one. Outside the result.
    void LibraryAndPersonal(const char* library, const char* localImporter) {
        Keyed(library, false);
        if (!ZynLib::FileIO::FindFile(library, "xml.gz xml", 0, true, false, false).found)
            return;
        if (U::KeyedLibrary* keyed = libraries_.Find(library))
            static_cast<void>(keyed->ImportMore(library, true, localImporter));
    }

    // Two files read into one database; loaded when both were read.
    void Pair(const char* first, const char* second, bool secondOnlyAfterFirst) {
        const bool firstOk = Keyed(first, true);
        if (!secondOnlyAfterFirst || firstOk)
            Keyed(second, true);
        else
            Skip(second);
    }

    // A library this game does not read: nothing of an earlier game may stay in it.
    void Skip(const char* library) {
        if (U::KeyedLibrary* keyed = libraries_.Find(library))
            keyed->Empty();
    }

private:
    void Count(bool ok, bool counts) {
        if (counts && !ok)
            result_ = false;
    }

    U::KeyedLibraries& libraries_;
    bool result_ = true;
};

}  // namespace

bool Import(const U::GameStart* gameStart, uint64_t seed, bool inStartMenu) {
    // The game start and the seed go to the faction, universe generator and job imports,
    // which join the sequence with their databases.
    static_cast<void>(seed);
    U::KeyedLibraries* libraries = U::KeyedLibraries::Create();
    Sequence step(*libraries);

    step.Keyed("effects", true);
    step.Keyed("behaviours", true);
    step.Keyed("purposes", true);
    step.Keyed("races", true);
    step.Keyed("factions", true);
    step.Keyed("influenceconfigurations", true);
    step.Keyed("stances", true);
    step.Keyed("waregroups", true);
    step.Wares();
    step.Keyed("regionyields", true);
    step.Keyed("regionobjectgroups", true);
    step.Keyed("region_definitions", true);
    step.Groups<U::BasketDB>();
    step.Keyed("entitytypes", true);
    step.Keyed("stock", true);
    step.Keyed("roles", true);
    step.Keyed("posts", true);
    step.Keyed("assignments", true);
    step.Keyed("experiences", true);
    step.Keyed("equipmentcompatibilities", true);
    step.Keyed("modulesets", true);
    step.Keyed("equipmentmods", true);
    step.Keyed("paintmods", true);
    step.Keyed("clothingmods", true);
    step.Keyed("themes", true);
    step.Keyed("bodypartgroups", true);
    // The region worker's pause and the navigation octree cache join here with their systems.

    // Templates before macros: every macro names its template. Neither may be missing.
    U::TemplateDB* templates = U::TemplateDB::Create();
    templates->Clear();
    static_cast<void>(templates->ImportIndex(IndexPath("components").c_str(), Index::OnFailure::Exit));
    U::MacroDB* macros = U::MacroDB::Create();
    macros->Clear();
    static_cast<void>(macros->ImportIndex(IndexPath("macros").c_str(), Index::OnFailure::Exit));
    LoadMacroHints();

    step.Pair("defaults", "mapdefaults", false);
    step.LibraryAndPersonal("loadouts", "LoadoutDB::ImportLocal()");
    step.LibraryAndPersonal("constructionplans", "ConstructionDB::ImportLocal()");
    step.Keyed("loadoutrules", true);
    step.Keyed("terraforming", false);
    step.Keyed("diplomacy", false);
    step.Keyed("highwayconfigurations", true);
    step.Keyed("adsigns", true);
    step.Groups<U::CharacterGroupDB>();
    step.Keyed("characters", true);
    step.Keyed("people", true);
    step.Groups<U::ShipGroupDB>();
    step.Keyed("ships", true);
    step.Groups<U::RoomGroupDB>();
    step.Keyed("rooms", true);
    step.Groups<U::PropGroupDB>();
    step.Keyed("props", true);
    step.Groups<U::ModuleGroupDB>();
    step.Keyed("modules", true);
    step.Groups<U::StationGroupDB>();
    step.Keyed("stations", true);
    step.Keyed("drops", true);
    step.Keyed("unlocks", true);
    step.Keyed("missiongroups", true);
    // The data cache: the audio logs only after the Kairon entries.
    step.Pair("kairon", "audiologs", true);
    step.Keyed("notificationtypes", true);
    step.Keyed("classcatalog", true);

    // The start menu's background game has no universe generator and no jobs.
    if (!inStartMenu && (!gameStart || gameStart->playerData.godEnabled))
        step.Keyed("god", true);
    else
        step.Skip("god");
    if (!inStartMenu && (!gameStart || gameStart->playerData.jobsEnabled))
        step.Keyed("jobs", true);
    else
        step.Skip("jobs");
    // The library broadcast to the data request service's peers joins here with the service.
    return step.GetResult();
}

}  // namespace GameLibraries
