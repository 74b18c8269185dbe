// tables/factiontables.cpp
#include "tables/factiontables.h"

namespace U {

namespace {

VESK_TABLE_ENUM_SOURCE(kFightRuleSettingRows, FightRuleSetting, VESK_FIGHT_RULE_SETTINGS)
VESK_TABLE_VALUED_ENUM_SOURCE(kDiplomacyExclusionFlagRows, DiplomacyExclusionFlag, VESK_DIPLOMACY_EXCLUSION_FLAGS)

}  // namespace

const DiplomacyExclusionFlagTable& GetDiplomacyExclusionFlagTable() {
    static const DiplomacyExclusionFlagTable table("DiplomacyExclusionFlag", DiplomacyExclusionFlag::None, "",
                                                   kDiplomacyExclusionFlagRows);
    return table;
}

const FightRuleSettingTable& GetFightRuleSettingTable() {
    static const FightRuleSettingTable table("FightRuleSetting", FightRuleSetting::Invalid, "",
                                             kFightRuleSettingRows);
    return table;
}

void InitFactionTables() {
    GetDiplomacyExclusionFlagTable();
    GetFightRuleSettingTable();
}

}  // namespace U
