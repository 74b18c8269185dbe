// startup/session/gamereset.cpp
#include "startup/session/gameclass.h"

#include <utility>

#include "data/parameterlist.h"
#include "universe/importidmap.h"
#include "universe/universeclass.h"
#include "zynlib/extensions/extensiondb.h"

GameClass::GameClass() {
    hooks_.extensionResolver = [](SavegamePatch& patch) {
        const ExtensionDB* db = ExtensionDB::Get();
        return db ? ResolveSavegamePatch(*db, patch) : 0;
    };
    // The three logs: written streamed, read in the second pass, when the objects their
    // entries name exist; old saves convert by the version and build they were written in.
    const std::pair<const char*, U::LogbookBase*> logs[] = {
        {"log", &journal_.logbook}, {"messages", &journal_.messages}, {"tickercache", &journal_.tickerCache}};
    // The universe: its parameters and the galaxy's tree. A game without a universe object
    // writes an empty section, and no universe can be read without one.
    hooks_.writers.Set("universe", [this](U::SaveXMLDoc& doc, ZynLib::XMLNode&) {
        return !setup_.universe || setup_.universe->Export(doc);
    });
    hooks_.readers.Set("universe", [this](const ZynLib::XMLNode& section, int pass) {
        return setup_.universe && setup_.universe->Import(section, pass);
    });
    for (const auto& entry : logs) {
        U::LogbookBase* log = entry.second;
        const char* section = entry.first;
        hooks_.writers.Set(section, [log](U::SaveXMLDoc& doc, ZynLib::XMLNode&) { return log->Export(doc); });
        hooks_.readers.Set(section, [this, log](const ZynLib::XMLNode& node, int pass) {
            if (pass == 1)
                log->Import(node, record_.info.version, record_.info.build);
            return true;
        });
    }
}

GameClass::~GameClass() = default;

void GameClass::Reset(bool final, bool loadLock) {
    static_cast<void>(loadLock);
    const GameStateFlagScope resetting(record_.stateFlags, GameStateFlags::Resetting);
    // The systems' own clear operations (logbooks, economy log, missions, AI, universe
    // teardown, ...) run first, in the order they were registered: the game's own record
    // below is what they may still look at.
    for (const std::function<void(bool)>& step : hooks_.resetSteps)
        step(final);
    journal_.tickerCache.Clear();
    journal_.messages.Clear();
    journal_.logbook.Clear();
    // The next game unlocks the online extension's content again if its save has any.
    SetVentureContentAvailable(false);
    setup_.storyStates.clear();
    // Saved ids of the last load mean nothing to the next one.
    U::ImportIDMap::Destroy();
    if (ParameterList* parameters = ParameterList::GetInstance())
        parameters->Reset();
    // The universe goes last: the clear steps above may still look at its components.
    setup_.universe.reset();

    record_.isNewGame = true;
    if (!final && record_.modified != ModifiedKind::NotModified)
        SetModified(ModifiedKind::NotModified);
    record_.hasUniverse = false;
    record_.info = SavegameInfo{};
    record_.versionHistory.clear();
    record_.gameTime = 0.0;
    record_.guid.clear();
}
