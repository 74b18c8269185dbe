// startup/session/gamenewgame.cpp
#include <uuid/uuid.h>

#include <cinttypes>
#include <cstdio>

#include "data/gamelibraries.h"
#include "gamelib/textdb.h"
#include "data/gamestart.h"
#include "data/parameterlist.h"
#include "startup/config/commandline.h"
#include "startup/config/configstore.h"
#include "startup/session/gameclass.h"
#include "startup/session/module.h"
#include "startup/config/progresstracker.h"
#include "tables/componenttables.h"
#include "universe/component.h"
#include "universe/galaxy.h"
#include "universe/macro.h"
#include "universe/universeclass.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"
#include "universe/gamerandom.h"

namespace {

// A game begins in this version and build, shown as 9.00 and build 611726.
constexpr int32_t kOriginalVersion = SavegameFile::Version;
constexpr int32_t kOriginalBuild = SavegameFile::Build;

std::string NewGuid() {
    uuid_t uuid;
    uuid_generate(uuid);
    char text[37];
    uuid_unparse_upper(uuid, text);
    return text;
}

U::UniverseSettings SettingsOf(const U::GameStart* gameStart) {
    U::UniverseSettings settings;
    if (!gameStart)
        return settings;
    const U::GameStartPlayerData& data = gameStart->playerData;
    settings.ringHighways = data.ringHighways;
    settings.linearHighways = data.linearHighways;
    settings.regionDamageFactor = data.regionDamageFactor;
    settings.hiddenObjectStationFactor = data.hiddenObjectStationFactor;
    settings.hiddenObjectRegionFactor = data.hiddenObjectRegionFactor;
    for (const U::GameStartClassFactor& factor : data.objectDensities)
        settings.objectDensities.emplace_back(int32_t(factor.componentClass), factor.factor);
    return settings;
}

}  // namespace

void GameClass::ChooseSeedAndGender(const U::GameStart* gameStart) {
    // The text database's player variant follows the game start's gender.
    setup_.playerGender = gameStart && gameStart->playerData.playerFemale ? 1 : 0;
    if (TextDB* texts = TextDB::GetInstance())
        texts->SetVariantBits(uint32_t(setup_.playerGender));
    if (client_.seed != 0) {
        setup_.seed = client_.seed;
        setup_.seedText = client_.seedText;
    } else if (gameStart && !gameStart->playerData.seed.empty()) {
        const std::string& text = gameStart->playerData.seed;
        // A minus sign leaves the seed as it is ("-5" seeds 5); a number beyond 32 bits is
        // no seed number and seeds by its text, as any other name does.
        bool error = false;
        const uint32_t number = Vesk::CommandLine::IsSeedNumberText(text)
                                    ? ZynLib::ParseUInt32(text.c_str() + (text[0] == '-'), 10, ';', nullptr, &error)
                                    : 0;
        setup_.seed = Vesk::CommandLine::IsSeedNumberText(text) && !error ? number : ZynLib::FNV1Hash32(text);
        setup_.seedText = text;
    } else {
        // 0xFFFFFFFF, not 2^32: the seed stays below it.
        setup_.seed = U::GameRandom::NextBelow(4294967295u);
        char text[24];
        snprintf(text, sizeof(text), "%" PRIu64, setup_.seed);
        setup_.seedText = text;
    }
}

void GameClass::WriteStoryStates(const U::GameStart& gameStart) {
    bool storeChanged = false;
    for (const U::GameStartStoryState& entry : gameStart.playerData.storyStates) {
        if (entry.state <= 0) {
            Debug::Error("Attempting to write negative story state value. State will be tet yo 0!");
            continue;
        }
        setup_.storyStates[entry.ref] = entry.state;
        // The user data remember the highest state any game start reached.
        if (client_.userData && client_.userData->GetInt(entry.ref, 0) < entry.state) {
            client_.userData->SetString(entry.ref, std::to_string(entry.state));
            storeChanged = true;
        }
    }
    if (storeChanged)
        client_.userData->Save();
}

bool GameClass::CreateGalaxy(const std::string& map) {
    const U::Macro* macro = U::Macro::Find(map);
    bool created = false;
    if (!macro) {
        Debug::Error("Macro not found: %s", map.c_str());
    } else if (!macro->GetComponentDefaults().isVirtual) {
        ZynLib::CountedPtr<U::Component> component =
            U::Component::CreateFromMacro(setup_.universe.get(), nullptr, nullptr, nullptr, nullptr, macro);
        if (component && component->IsClass(U::ComponentClassID::Galaxy)) {
            U::Galaxy* galaxy = static_cast<U::Galaxy*>(component.Get());
            setup_.universe->SetGalaxy(galaxy);
            if (!galaxy->IsInUniverse())
                galaxy->SetInUniverse(true);
            created = true;
        } else if (component) {
            // Not a galaxy: the tree goes again at once.
            component->Shutdown();
        }
    }
    if (!created) {
        setup_.universe->SetGalaxy(nullptr);
        Debug::Error("Could not create galaxy using map '%s'", map.c_str());
    }
    return created;
}

void GameClass::CreateUniverse(const U::GameStart* gameStart) {
    // The universe object shuts its galaxy down as it goes.
    setup_.universe = std::make_unique<U::UniverseClass>(SettingsOf(gameStart));
    record_.hasUniverse = true;
}

bool GameClass::ImportLibraries(const U::GameStart* gameStart) {
    const U::UModule* module = client_.currentModule ? client_.currentModule() : nullptr;
    return GameLibraries::Import(gameStart, setup_.seed, module && module->IsStartMenu());
}

bool GameClass::NewGame(const std::string& map, bool startMenu, const U::GameStart* gameStart) {
    Reset(false, false);
    ChooseSeedAndGender(gameStart);

    U::UModule* module = client_.currentModule ? client_.currentModule() : nullptr;
    record_.guid = NewGuid();
    record_.info.productId = "Vesk";
    record_.info.originalVersion = kOriginalVersion;
    record_.info.originalBuild = kOriginalBuild;
    record_.info.gameStartId = module ? module->GetGameStartID() : std::string();
    record_.info.seed = setup_.seed;
    record_.info.guid = record_.guid;

    setup_.entryTime = ZynLib::UpdateCurTime();
    record_.info.code = 0;

    ParameterList* parameters = ParameterList::GetInstance();
    if (parameters)
        parameters->LoadFromFile("parameters", 0);
    bool result = ImportLibraries(gameStart);
    if (parameters)
        parameters->LoadFromFile("parameters", 1);

    if (gameStart && (gameStart->CountsAsModified() || !gameStart->CustomValuesWithinLimits()) &&
        record_.modified != ModifiedKind::CustomGameStart) {
        SetModified(ModifiedKind::CustomGameStart);
        if (Debug::IsEnabled(Debug::Cat::Init))
            Debug::Print(Debug::Cat::Init, Debug::LevelWarning,
                         "MODIFIED: The game was started via a custom gamestart that is considered as modified");
    }

    if (client_.progress)
        client_.progress->StartStep("map", "creating map");
    const bool inStartMenu = module && module->IsStartMenu();
    if (Debug::IsEnabled(Debug::Cat::Init)) {
        if (inStartMenu)
            Debug::Print(Debug::Cat::Init, Debug::LevelWarning, "Entering startmenu in %u.%02u (%u)",
                         unsigned(kOriginalVersion / 100), unsigned(kOriginalVersion % 100), unsigned(kOriginalBuild));
        else
            Debug::Print(Debug::Cat::Init, Debug::LevelWarning, "Starting new game using gamestart '%s' in %u.%02u (%u)",
                         record_.info.gameStartId.c_str(), unsigned(kOriginalVersion / 100),
                         unsigned(kOriginalVersion % 100), unsigned(kOriginalBuild));
    }

    // A universe made from half-loaded libraries would be torn down again at once; the
    // failure is reported below without it.
    if (result) {
        CreateUniverse(gameStart);
        if (!CreateGalaxy(map))
            result = false;
    }

    if (client_.progress)
        client_.progress->StartStep("cutscenes");
    // The start menu's background has no scripts or story states and keeps the switches of
    // the game before it.
    if (!startMenu) {
        if (client_.progress)
            client_.progress->StartStep("scripts", "preparing scripts");
        if (gameStart)
            WriteStoryStates(*gameStart);
        setup_.jobsEnabled = gameStart && gameStart->playerData.jobsEnabled;
        setup_.godEngineEnabled = gameStart && gameStart->playerData.godEnabled;
        setup_.zoneJobTrafficEnabled = gameStart && gameStart->playerData.massTrafficEnabled;
        if (!inStartMenu && setup_.godEngineEnabled)
            setup_.godSeed = setup_.seed + kGodSeedOffset;
    }

    if (parameters)
        parameters->LoadFromFile("parameters", 2);

    if (!result)
        Reset(false, false);
    return result;
}
