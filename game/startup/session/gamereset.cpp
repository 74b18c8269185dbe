// startup/session/gamereset.cpp
#include "startup/session/gameclass.h"

#include <utility>

#include "data/parameterlist.h"
#include "universe/importidmap.h"
#include "universe/universeclass.h"
#include "zynlib/extensions/extensiondb.h"

GameClass::GameClass() {
    extensionResolver_ = [](SavegamePatch& patch) {
        const ExtensionDB* db = ExtensionDB::Get();
        return db ? ResolveSavegamePatch(*db, patch) : 0;
    };
    // The three logs: written streamed, read in the second pass, when the objects their
    // entries name exist; old saves convert by the version and build they were written in.
    const std::pair<const char*, U::LogbookBase*> logs[] = {
        {"log", &logbook_}, {"messages", &messages_}, {"tickercache", &tickerCache_}};
    // The universe: its parameters and the galaxy's tree. A game without a universe object
    // writes an empty section, and no universe can be read without one.
    writers_.Set("universe", [this](U::SaveXMLDoc& doc, ZynLib::XMLNode&) { return !universe_ || universe_->Export(doc); });
    readers_.Set("universe", [this](const ZynLib::XMLNode& section, int pass) {
        return universe_ && universe_->Import(section, pass);
    });
    for (const auto& entry : logs) {
        U::LogbookBase* log = entry.second;
        const char* section = entry.first;
        writers_.Set(section, [log](U::SaveXMLDoc& doc, ZynLib::XMLNode&) { return log->Export(doc); });
        readers_.Set(section, [this, log](const ZynLib::XMLNode& node, int pass) {
            if (pass == 1)
                log->Import(node, info_.version, info_.build);
            return true;
        });
    }
}

GameClass::~GameClass() = default;

void GameClass::Reset(bool final, bool loadLock) {
    static_cast<void>(loadLock);
    const GameStateFlagScope resetting(stateFlags_, GameStateFlags::Resetting);
    // The systems' own clear operations (logbooks, economy log, missions, AI, universe
    // teardown, ...) run first, in the order they were registered: the game's own record
    // below is what they may still look at.
    for (const std::function<void(bool)>& step : resetSteps_)
        step(final);
    tickerCache_.Clear();
    messages_.Clear();
    logbook_.Clear();
    // The next game unlocks the online extension's content again if its save has any.
    SetVentureContentAvailable(false);
    storyStates_.clear();
    // Saved ids of the last load mean nothing to the next one.
    U::ImportIDMap::Destroy();
    if (ParameterList* parameters = ParameterList::GetInstance())
        parameters->Reset();
    // The universe goes last: the clear steps above may still look at its components.
    universe_.reset();

    isNewGame_ = true;
    if (!final && modified_ != ModifiedKind::NotModified)
        SetModified(ModifiedKind::NotModified);
    hasUniverse_ = false;
    info_ = SavegameInfo{};
    versionHistory_.clear();
    gameTime_ = 0.0;
    guid_.clear();
}
