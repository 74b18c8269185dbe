// tables/factiontables.h
#pragma once
#include <cstdint>

#include "tables/nametable.h"

namespace U {

// The setting of a fight rule, one list of ROW(enumerator, name). No row has Invalid's
// value: an unknown name reads as 3, and 3 reads as the empty name.
#define VESK_FIGHT_RULE_SETTINGS(ROW) ROW(Unset, "") ROW(Hold, "hold") ROW(Engage, "engage")
enum class FightRuleSetting : int32_t { VESK_FIGHT_RULE_SETTINGS(VESK_TABLE_ENUMERATOR) Invalid };
inline constexpr size_t FightRuleSettingCount = 0 VESK_FIGHT_RULE_SETTINGS(VESK_TABLE_COUNT);

// The reasons for a diplomacy exclusion between two factions: 64 single bits, one list of
// ROW(enumerator, name, value). The only 64-bit table: the top bit ("dlc11_4") makes the
// value negative as a signed number, which files carry as names or as a 64-bit number.
#define VESK_DIPLOMACY_EXCLUSION_FLAGS(ROW) \
    ROW(None, "none", 0) ROW(Base1, "base_1", int64_t(1) << 0) ROW(Base2, "base_2", int64_t(1) << 1) \
    ROW(Base3, "base_3", int64_t(1) << 2) ROW(Base4, "base_4", int64_t(1) << 3) ROW(Base5, "base_5", int64_t(1) << 4) \
    ROW(Base6, "base_6", int64_t(1) << 5) ROW(Base7, "base_7", int64_t(1) << 6) ROW(Base8, "base_8", int64_t(1) << 7) \
    ROW(Base9, "base_9", int64_t(1) << 8) ROW(Base10, "base_10", int64_t(1) << 9) ROW(Base11, "base_11", int64_t(1) << 10) \
    ROW(Base12, "base_12", int64_t(1) << 11) ROW(Base13, "base_13", int64_t(1) << 12) ROW(Base14, "base_14", int64_t(1) << 13) \
    ROW(Base15, "base_15", int64_t(1) << 14) ROW(Base16, "base_16", int64_t(1) << 15) ROW(Base17, "base_17", int64_t(1) << 16) \
    ROW(Base18, "base_18", int64_t(1) << 17) ROW(Base19, "base_19", int64_t(1) << 18) ROW(Base20, "base_20", int64_t(1) << 19) \
    ROW(Dlc1_1, "dlc1_1", int64_t(1) << 20) ROW(Dlc1_2, "dlc1_2", int64_t(1) << 21) ROW(Dlc1_3, "dlc1_3", int64_t(1) << 22) \
    ROW(Dlc1_4, "dlc1_4", int64_t(1) << 23) ROW(Dlc2_1, "dlc2_1", int64_t(1) << 24) ROW(Dlc2_2, "dlc2_2", int64_t(1) << 25) \
    ROW(Dlc2_3, "dlc2_3", int64_t(1) << 26) ROW(Dlc2_4, "dlc2_4", int64_t(1) << 27) ROW(Dlc3_1, "dlc3_1", int64_t(1) << 28) \
    ROW(Dlc3_2, "dlc3_2", int64_t(1) << 29) ROW(Dlc3_3, "dlc3_3", int64_t(1) << 30) ROW(Dlc3_4, "dlc3_4", int64_t(1) << 31) \
    ROW(Dlc4_1, "dlc4_1", int64_t(1) << 32) ROW(Dlc4_2, "dlc4_2", int64_t(1) << 33) ROW(Dlc4_3, "dlc4_3", int64_t(1) << 34) \
    ROW(Dlc4_4, "dlc4_4", int64_t(1) << 35) ROW(Dlc5_1, "dlc5_1", int64_t(1) << 36) ROW(Dlc5_2, "dlc5_2", int64_t(1) << 37) \
    ROW(Dlc5_3, "dlc5_3", int64_t(1) << 38) ROW(Dlc5_4, "dlc5_4", int64_t(1) << 39) ROW(Dlc6_1, "dlc6_1", int64_t(1) << 40) \
    ROW(Dlc6_2, "dlc6_2", int64_t(1) << 41) ROW(Dlc6_3, "dlc6_3", int64_t(1) << 42) ROW(Dlc6_4, "dlc6_4", int64_t(1) << 43) \
    ROW(Dlc7_1, "dlc7_1", int64_t(1) << 44) ROW(Dlc7_2, "dlc7_2", int64_t(1) << 45) ROW(Dlc7_3, "dlc7_3", int64_t(1) << 46) \
    ROW(Dlc7_4, "dlc7_4", int64_t(1) << 47) ROW(Dlc8_1, "dlc8_1", int64_t(1) << 48) ROW(Dlc8_2, "dlc8_2", int64_t(1) << 49) \
    ROW(Dlc8_3, "dlc8_3", int64_t(1) << 50) ROW(Dlc8_4, "dlc8_4", int64_t(1) << 51) ROW(Dlc9_1, "dlc9_1", int64_t(1) << 52) \
    ROW(Dlc9_2, "dlc9_2", int64_t(1) << 53) ROW(Dlc9_3, "dlc9_3", int64_t(1) << 54) ROW(Dlc9_4, "dlc9_4", int64_t(1) << 55) \
    ROW(Dlc10_1, "dlc10_1", int64_t(1) << 56) ROW(Dlc10_2, "dlc10_2", int64_t(1) << 57) ROW(Dlc10_3, "dlc10_3", int64_t(1) << 58) \
    ROW(Dlc10_4, "dlc10_4", int64_t(1) << 59) ROW(Dlc11_1, "dlc11_1", int64_t(1) << 60) ROW(Dlc11_2, "dlc11_2", int64_t(1) << 61) \
    ROW(Dlc11_3, "dlc11_3", int64_t(1) << 62) ROW(Dlc11_4, "dlc11_4", INT64_MIN)
enum class DiplomacyExclusionFlag : int64_t { VESK_DIPLOMACY_EXCLUSION_FLAGS(VESK_TABLE_VALUED_ENUMERATOR) };
inline constexpr size_t DiplomacyExclusionFlagCount = 0 VESK_DIPLOMACY_EXCLUSION_FLAGS(VESK_TABLE_VALUED_COUNT);
static_assert(DiplomacyExclusionFlagCount == 65);

using FightRuleSettingTable = Tables::NameTable<FightRuleSetting, FightRuleSettingCount>;
using DiplomacyExclusionFlagTable = Tables::NameTable<DiplomacyExclusionFlag, DiplomacyExclusionFlagCount>;

// The tables, built on first use (and all of them before the game's main work starts).
const FightRuleSettingTable& GetFightRuleSettingTable();
const DiplomacyExclusionFlagTable& GetDiplomacyExclusionFlagTable();

// This file's start-up initialiser: builds its tables in their fixed order.
void InitFactionTables();

}  // namespace U
