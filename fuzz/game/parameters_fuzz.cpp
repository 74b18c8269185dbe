// Fuzzes the parameter list loader: arbitrary bytes as "libraries/parameters.xml", read
// through the file layer in its three phases into a fresh list, then once more after a
// reset. Every limit the list promises its readers must hold whatever the file says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "data/parameterlist.h"
#include "fuzzgamefolder.h"
#include "zynlib/containers/hashednamemap.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool StrictlyAscending(const ZynLib::NameIdList& list) {
    return std::adjacent_find(list.begin(), list.end(), [](uint32_t a, uint32_t b) { return a >= b; }) == list.end();
}

void CheckList(const ParameterList& list) {
    Check(list.aiFlight.skills.empty() || list.aiFlight.skills.size() == 6);
    Check(list.aiFlight.massTrafficReturnTime != 0.0f);
    Check(list.aiCombat.skillFactors.size() >= list.aiCombat.reactionTimes.size());
    Check(list.aiCombat.madScoreDecayRate >= 0.0f);
    Check(list.aiCombat.madScoreDecayDelay >= 0.0);
    Check(list.aiCombat.missileOverkillHitFactor >= 0.01f);
    Check(StrictlyAscending(list.combat.dumbfireMissileTags));
    Check(StrictlyAscending(list.combat.guidedMissileTags));
    Check(StrictlyAscending(list.combat.torpedoTags));
    Check(list.navigation.travelSpeedSpace >= 0.1f);
    Check(list.navigation.travelSpeedHighway >= 0.1f);
    Check(list.workforce.populationStep >= 1);
    Check(list.workforce.populationLimitSteps >= 1);
    Check(list.workforce.populationMax >= 0.0f);
    Check(list.workforce.capacityMax >= 0.0f);
    Check(list.workforce.capacityMin >= 0);
    Check(list.workforce.capacityLimit >= 1);
    Check(list.orders.failuresQueueMax <= 100);
    Check(list.input.controllerMouseThreshold >= 0.0f && list.input.controllerMouseThreshold <= 1.0f);
    Check(list.economy.logSettings.entries.empty() || list.economy.logSettings.entries.size() == 5);
    for (const U::EconomyLogSetting& log : list.economy.logSettings.entries) {
        Check(log.updateRange >= 0.0);
        Check(log.maxAge >= 0.0);
        Check(log.condenseStart >= 0.0);
        Check(log.condenseStep >= 300.0);
    }
    Check(list.economy.logSettings.checkInterval >= 60.0);
    Check(list.economy.criticalWareLogAbortedBuildDrain >= 0.0);
    for (int32_t shape = 0; shape < int32_t(U::FormationShapeCount); ++shape) {
        const int32_t level = list.GetFormationSkillLevel(shape);
        Check(level >= 0 && level < 6);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGame::KeepPathsFromStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzGame::Folder& folder = FuzzGame::Folder::Get();
    if (size > 1 << 20)
        return 0;
    folder.Write("libraries/parameters.xml", std::string_view(reinterpret_cast<const char*>(data), size));

    const auto list = std::make_unique<ParameterList>();
    for (int phase = 0; phase < 3; ++phase)
        list->LoadFromFile("parameters", phase);
    CheckList(*list);
    // A load over a list that holds a load's values must keep the same limits.
    list->LoadFromFile("parameters", 0);
    CheckList(*list);
    list->Reset();
    CheckList(*list);
    ZynLib::HashedNameMap::Destroy();
    return 0;
}
