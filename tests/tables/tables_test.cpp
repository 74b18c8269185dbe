// The registration tables themselves: spot checks of the listed rows, the invariants over
// every row of every table, the XML formats' reports and the start-up build.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "logcapture.h"
#include "tables/collisiontables.h"
#include "tables/componentdbxmltables.h"
#include "tables/componenttables.h"
#include "tables/factiontables.h"
#include "tables/logtables.h"
#include "tables/templatetables.h"
#include "tables/unlockxmltable.h"
#include "tables/weapontables.h"

namespace {

// Asked for by a static initialiser of this file, which may run before or after that of the
// tables library: either way the table must answer.
const U::KillMethod kKillMethodAtStart = U::GetKillMethodTable().FindValue("collided");

// One table behind one interface, so that a single list of cases covers every kind.
struct AnyTable {
    const char* label;
    bool positional;   // values are the row positions
    std::function<int32_t(const char*)> byName;
    std::function<const char*(int32_t)> byValue;
    std::vector<ZynLib::LookupKeyEntry> rows;
    int32_t invalidValue;
    std::string invalidName;
};

template <typename Table>
AnyTable View(const char* label, const Table& table, bool positional = true) {
    using E = decltype(table.GetInvalidValue());
    const auto rows = table.GetRows();
    return {label,
            positional,
            [&table](const char* name) { return static_cast<int32_t>(table.FindValue(name)); },
            [&table](int32_t value) { return table.FindName(static_cast<E>(value)); },
            std::vector<ZynLib::LookupKeyEntry>(rows.begin(), rows.end()),
            static_cast<int32_t>(table.GetInvalidValue()),
            table.GetInvalidName()};
}

std::vector<AnyTable> AllTables() {
    return {
        View("CollisionGroup", ZynPhys::GetCollisionGroupTable()),
        View("CollisionMask", ZynPhys::GetCollisionMaskTable()),
        View("ComponentClass", U::GetComponentClassTable()),
        View("ComponentState", U::GetComponentStateTable()),
        View("ControllerClass", U::GetControllerClassTable()),
        View("ControlState", U::GetControlStateTable()),
        View("KillMethod", U::GetKillMethodTable()),
        View("TagMatch", U::GetTagMatchTable()),
        View("PlayerActivity", U::GetPlayerActivityTable()),
        View("LoadingScreenMode", U::GetLoadingScreenModeTable()),
        View("ScenarioConfigXML", U::GetScenarioConfigXMLTable()),
        View("LogType", U::GetLogTypeTable()),
        View("LogEventType", U::GetLogEventTypeTable()),
        View("MacroPositioning", U::GetMacroPositioningTable()),
        View("EntityPlatformPriority", U::GetEntityPlatformPriorityTable(), false),
        View("LibraryDBXML", U::GetLibraryDBXMLTable()),
        View("TemplateCompatibility", U::GetTemplateCompatibilityTable()),
        View("ComponentDBXML", U::GetComponentDBXMLTable()),
        View("ComponentGroupDBXML", U::GetComponentGroupDBXMLTable()),
        View("UnlockDBXML", U::GetUnlockDBXMLTable()),
        View("WeaponSystem", U::GetWeaponSystemTable(), false),
        View("FightRuleSetting", U::GetFightRuleSettingTable()),
    };
}

const AnyTable& Find(const std::vector<AnyTable>& tables, const char* label) {
    for (const AnyTable& t : tables)
        if (std::strcmp(t.label, label) == 0)
            return t;
    ADD_FAILURE() << "no table " << label;
    return tables.front();
}

TEST(RegistrationTables, ListedNamesAndValuesAnswerBothWays) {
    const std::vector<AnyTable> tables = AllTables();
    // Each case: a name and the value it reads as (the invalid value for a miss).
    struct ByName {
        const char* table;
        const char* name;
        int32_t value;
    } byName[] = {
        {"CollisionGroup", "ai", 8}, {"CollisionGroup", "ai_smallship", 9}, {"CollisionGroup", "none", 0},
        {"CollisionGroup", "construction_collider", 18}, {"CollisionGroup", "Default", 0},
        {"CollisionGroup", "a", 0},  {"CollisionGroup", "", 0},
        {"CollisionMask", "all", 1}, {"CollisionMask", "sensor_trigger", 12},
        {"CollisionMask", "signalleak_lineofsight", 34}, {"CollisionMask", "bogus", 0},
        {"ComponentClass", "ship_m", 92}, {"ComponentClass", "buildstorage", 8}, {"ComponentClass", "buildmodule", 9},
        {"ComponentClass", "forceemitter", 45}, {"ComponentClass", "fogvolume", 46},
        {"ComponentClass", "accessory", 0}, {"ComponentClass", "walkablemodule", 120},
        {"ComponentClass", "ship", 117}, {"ComponentClass", "Ship", 121}, {"ComponentClass", "spaceship", 121},
        {"ComponentClass", "", 121},
        {"ComponentState", "wreck", 1}, {"ComponentState", "destroyed", 3},
        {"ControllerClass", "camera_zoom", 14}, {"ControllerClass", "targetspeed", 28},
        {"ControllerClass", "player", 47}, {"ControllerClass", "camera_", 0}, {"ControllerClass", "", 0},
        {"ControlState", "none", 3}, {"ControlState", "manual", 4},
        {"KillMethod", "unknown", 0}, {"KillMethod", "weaponswap", 20}, {"KillMethod", "exploded", 0},
        {"KillMethod", "", 0},   // no empty row: the invalid value, which is "unknown"
        {"TagMatch", "exact", 3}, {"TagMatch", "some", 0},
        {"PlayerActivity", "scan_longrange", 2}, {"PlayerActivity", "scan", 3}, {"PlayerActivity", "fly", 5},
        {"LoadingScreenMode", "kairon_reverse", 3}, {"LoadingScreenMode", "kairon", 2},
        {"LoadingScreenMode", "reverse", 0},
        {"ScenarioConfigXML", "notspec", 1}, {"ScenarioConfigXML", "value", 14}, {"ScenarioConfigXML", "values", 0},
        {"LogType", "money", 3}, {"LogType", "bank", 4},
        {"LogEventType", "debug", 39}, {"LogEventType", "tf_payout", 33}, {"LogEventType", "tf", 0},
        {"MacroPositioning", "attach", 2}, {"MacroPositioning", "", 0}, {"MacroPositioning", "snap", 3},
        {"EntityPlatformPriority", "vip", 40}, {"EntityPlatformPriority", "missionactor", 200},
        {"EntityPlatformPriority", "captain", 0}, {"EntityPlatformPriority", "", 0},
        {"LibraryDBXML", "id", 20}, {"LibraryDBXML", "icon", 21}, {"LibraryDBXML", "individual", 22},
        {"LibraryDBXML", "independent", 23}, {"LibraryDBXML", "type", 49}, {"LibraryDBXML", "types", 0},
        {"TemplateCompatibility", "any", 1}, {"TemplateCompatibility", "otherall", 3},
        {"TemplateCompatibility", "exact", 4}, {"TemplateCompatibility", "Exact", 0},
        {"ComponentDBXML", "owner", 66}, {"ComponentDBXML", "overridenpc", 67}, {"ComponentDBXML", "welfare", 119},
        {"ComponentDBXML", "weight", 120}, {"ComponentDBXML", "actor", 1}, {"ComponentGroupDBXML", "weight", 12},
        {"ComponentGroupDBXML", "character", 1}, {"UnlockDBXML", "seed", 39}, {"UnlockDBXML", "secrecy", 40},
        {"UnlockDBXML", "weight", 47},
        {"WeaponSystem", "tug", 8192}, {"WeaponSystem", "all", 0}, {"WeaponSystem", "drone|bomb", 0},
        {"FightRuleSetting", "engage", 2}, {"FightRuleSetting", "flee", 3}, {"FightRuleSetting", "", 0},
        {"TemplateCompatibility", "other", 0}, {"TemplateCompatibility", "", 0},
    };
    // Each case: a value and the name it prints as (the invalid name for a miss).
    struct ByValue {
        const char* table;
        int32_t value;
        const char* name;
    } byValue[] = {
        {"CollisionGroup", 0, "none"}, {"CollisionGroup", 19, "none"}, {"CollisionGroup", 9, "ai_smallship"},
        {"CollisionMask", 12, "sensor_trigger"}, {"CollisionMask", 35, "none"},
        {"ComponentClass", 117, "ship"}, {"ComponentClass", 121, ""}, {"ComponentClass", 122, ""},
        {"ComponentClass", 90, "ship_xs"}, {"ComponentClass", 94, "ship_xl"}, {"ComponentClass", -1, ""},
        {"ComponentState", 3, ""}, {"ComponentState", 2, "construction"},
        {"ControllerClass", 48, ""}, {"ControllerClass", 1, "animation"},
        {"ControlState", 4, ""}, {"ControlState", 2, "auto"},
        {"KillMethod", 0, "unknown"}, {"KillMethod", 21, ""},
        {"TagMatch", 1, "all"},
        {"PlayerActivity", 5, ""}, {"PlayerActivity", 4, "vave"},
        {"LoadingScreenMode", 1, "normal"},
        {"ScenarioConfigXML", 13, "drawcalls"}, {"ScenarioConfigXML", 15, ""},
        {"LogType", 0, "cargo"}, {"LogType", 4, ""},
        {"LogEventType", 21, "orderqueue_add"}, {"LogEventType", 40, ""},
        {"MacroPositioning", 3, ""}, {"MacroPositioning", 1, "align"},
        {"EntityPlatformPriority", 50, ""}, {"EntityPlatformPriority", 0, "none"},
        {"EntityPlatformPriority", 100, "controlentity"}, {"EntityPlatformPriority", 1, ""},
        {"LibraryDBXML", 21, "icon"}, {"LibraryDBXML", 50, ""},
        {"TemplateCompatibility", 2, "all"}, {"TemplateCompatibility", 4, "exact"}, {"TemplateCompatibility", 5, ""},
        {"TemplateCompatibility", 0, ""},
    };
    TestLog::Capture capture;
    for (const ByName& c : byName)
        EXPECT_EQ(Find(tables, c.table).byName(c.name), c.value) << c.table << " \"" << c.name << "\"";
    for (const ByValue& c : byValue)
        EXPECT_STREQ(Find(tables, c.table).byValue(c.value), c.name) << c.table << " " << c.value;
    EXPECT_TRUE(capture.Messages().empty()) << "enumeration lookups never report";
}

TEST(RegistrationTables, InvalidValueAndNamePerTable) {
    const std::vector<AnyTable> tables = AllTables();
    struct Case {
        const char* table;
        size_t rows;
        int32_t invalidValue;
        const char* invalidName;
    } cases[] = {
        {"CollisionGroup", 19, 0, "none"}, {"CollisionMask", 35, 0, "none"}, {"ComponentClass", 122, 121, ""},
        {"ComponentState", 4, 3, ""},      {"ControllerClass", 48, 0, ""},   {"ControlState", 5, 4, ""},
        {"KillMethod", 21, 0, ""},         {"TagMatch", 4, 0, ""},           {"PlayerActivity", 6, 5, ""},
        {"LoadingScreenMode", 4, 0, ""},   {"ScenarioConfigXML", 15, 0, ""}, {"LogType", 5, 4, ""},
        {"LogEventType", 40, 0, ""},       {"MacroPositioning", 4, 3, ""},   {"EntityPlatformPriority", 6, 0, ""},
        {"LibraryDBXML", 50, 0, ""},       {"TemplateCompatibility", 5, 0, ""},
        {"ComponentDBXML", 121, 0, ""},    {"ComponentGroupDBXML", 13, 0, ""}, {"UnlockDBXML", 48, 0, ""},
        {"WeaponSystem", 15, 0, ""},       {"FightRuleSetting", 3, 3, ""},   // 3: a value no row has
    };
    ASSERT_EQ(std::size(cases), tables.size());
    for (const Case& c : cases) {
        const AnyTable& t = Find(tables, c.table);
        EXPECT_EQ(t.rows.size(), c.rows) << c.table;
        EXPECT_EQ(t.invalidValue, c.invalidValue) << c.table;
        EXPECT_EQ(t.invalidName, c.invalidName) << c.table;
    }
}

// Over every row of every table: each name reads back as the first row of that name, each
// value prints as the first row of that value, names other than the empty one are unique,
// values are unique, and positional tables number their rows 0 to N-1.
TEST(RegistrationTables, EveryRowAnswersBothWays) {
    for (const AnyTable& t : AllTables()) {
        std::set<std::string> names;
        std::set<int32_t> values;
        for (size_t i = 0; i < t.rows.size(); ++i) {
            const ZynLib::LookupKeyEntry& row = t.rows[i];
            ASSERT_NE(row.name, nullptr) << t.label << " row " << i;
            EXPECT_EQ(row.length, std::strlen(row.name)) << t.label << " row " << i;
            if (t.positional) {
                EXPECT_EQ(row.id, static_cast<int32_t>(i)) << t.label << " row " << i;
            }
            EXPECT_TRUE(values.insert(row.id).second) << t.label << " value " << row.id << " twice";
            EXPECT_STREQ(t.byValue(row.id), row.name) << t.label << " value " << row.id;
            if (row.length == 0)
                continue;
            EXPECT_TRUE(names.insert(row.name).second) << t.label << " name " << row.name << " twice";
            EXPECT_EQ(t.byName(row.name), row.id) << t.label << " name " << row.name;
        }
        // The first unnamed row, if any, answers the empty name.
        for (const ZynLib::LookupKeyEntry& row : t.rows)
            if (row.length == 0) {
                EXPECT_EQ(t.byName(""), row.id) << t.label;
                break;
            }
    }
}

// "Alphabetical but for" rules: only the listed pairs may break the order.
TEST(RegistrationTables, ListsAreAlphabeticalButForTheKeptNumbers) {
    struct Case {
        const char* table;
        int32_t first, last;                  // the alphabetical run
        std::set<int32_t> exceptions;         // values that may sort before their predecessor
    } cases[] = {
        {"ComponentClass", 0, 109, {9, 18, 20, 46, 91, 92, 93}},   // ship sizes: xs, s, m, l, xl
        {"ComponentClass", 110, 120, {}},
        {"LibraryDBXML", 1, 49, {21, 23}},
        {"ComponentDBXML", 1, 120, {67, 120}},   // "owner" before "overridenpc", "welfare" before "weight"
        {"ComponentGroupDBXML", 1, 12, {}},
        {"UnlockDBXML", 1, 47, {40}},            // "seed" before "secrecy"
    };
    const std::vector<AnyTable> tables = AllTables();
    for (const Case& c : cases) {
        const AnyTable& t = Find(tables, c.table);
        for (int32_t v = c.first + 1; v <= c.last; ++v) {
            const bool ordered = std::strcmp(t.byValue(v - 1), t.byValue(v)) < 0;
            EXPECT_EQ(ordered, !c.exceptions.count(v)) << c.table << " " << t.byValue(v - 1) << " / " << t.byValue(v);
        }
    }
}

TEST(RegistrationTables, EnumeratorsMatchTheirNames) {
    EXPECT_STREQ(U::GetComponentClassTable().FindName(U::ComponentClassID::ShipM), "ship_m");
    EXPECT_STREQ(U::GetComponentClassTable().FindName(U::ComponentClassID::CollectableShieldRestore),
                 "collectableshieldrestore");
    EXPECT_STREQ(U::GetComponentClassTable().FindName(U::ComponentClassID::WalkableModule), "walkablemodule");
    EXPECT_STREQ(U::GetControllerClassTable().FindName(U::MovementControllerKind::Targetspeed), "targetspeed");
    EXPECT_STREQ(U::GetLogEventTypeTable().FindName(U::LogEventType::Debug), "debug");
    EXPECT_STREQ(U::GetEntityPlatformPriorityTable().FindName(U::EntityPlatformPriority::Representative),
                 "representative");
    EXPECT_STREQ(ZynPhys::GetCollisionMaskTable().FindName(ZynPhys::CollisionMask::SignalleakLineofsight),
                 "signalleak_lineofsight");
    EXPECT_STREQ(ZynPhys::GetCollisionGroupTable().FindName(ZynPhys::CollisionGroup::ConstructionCollider),
                 "construction_collider");
    EXPECT_STREQ(U::GetTemplateCompatibilityTable().FindName(U::TemplateCompatibility::OtherAll), "otherall");
    EXPECT_EQ(U::GetTemplateCompatibilityTable().FindValue("all"), U::TemplateCompatibility::All);
    EXPECT_EQ(kKillMethodAtStart, U::KillMethod::Collided);
}

// The XML formats' tables serve the XML framework through their registered instance, with
// its reports for what a file names wrongly.
TEST(RegistrationTables, XMLFormatsReportUnknownNamesAndIds) {
    using Library = ZynLib::LookupKeyName<U::LibraryDBXML, U::LibraryDBXMLCount>;
    using Scenario = ZynLib::LookupKeyName<U::ScenarioConfigXML, U::ScenarioConfigXMLCount>;
    // Looked up through the registered instances only: the tables were built before main.
    ASSERT_NE(Library::Get(), nullptr);
    ASSERT_NE(Scenario::Get(), nullptr);
    {
        TestLog::Capture capture;
        EXPECT_EQ(Library::LookupName("icon", "libraries/roles.xml"), 21);
        EXPECT_STREQ(Library::FormatXMLName(20), "id");
        EXPECT_EQ(Scenario::LookupName("drawcalls"), 13);
        EXPECT_TRUE(capture.Messages().empty());
    }
    struct Case {
        const char* name;
        const char* origin;
        const char* message;
    } cases[] = {
        {"Icon", "libraries/roles.xml",
         "LookupKeyName::LookupName(): The key name \"Icon\" is not recognized in lookup LibraryDBXML. Originated "
         "from: libraries/roles.xml"},
        {"", "", "LookupKeyName::LookupName(): The key name \"\" is not recognized in lookup LibraryDBXML."},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        EXPECT_EQ(Library::LookupName(c.name, c.origin), 0) << c.name;
        EXPECT_TRUE(capture.Heard(c.message)) << c.name;
    }
    TestLog::Capture capture;
    EXPECT_STREQ(Scenario::FormatXMLName(15), "");
    EXPECT_TRUE(
        capture.Heard("LookupKeyName::FormatXMLName(): The lookup ID 15 does not exist in 'ScenarioConfigXML'"));
}

TEST(RegistrationTables, EveryTableIsRegisteredBeforeMain) {
    // Asked through the registered instances, which only the start-up build sets.
    EXPECT_NE((ZynLib::LookupKeyName<ZynPhys::CollisionGroup, ZynPhys::CollisionGroupCount>::Get()), nullptr);
    EXPECT_NE((ZynLib::LookupKeyName<ZynPhys::CollisionMask, ZynPhys::CollisionMaskCount>::Get()), nullptr);
    EXPECT_NE((ZynLib::LookupKeyName<U::ComponentClassID, U::ComponentClassCount>::Get()), nullptr);
    EXPECT_NE((ZynLib::LookupKeyName<U::PlayerActivity, 6>::Get()), nullptr);
    EXPECT_NE((ZynLib::LookupKeyName<U::EntityPlatformPriority, 6>::Get()), nullptr);
    EXPECT_NE((ZynLib::LookupKeyName<U::LibraryDBXML, U::LibraryDBXMLCount>::Get()), nullptr);
    // The accessors answer the registered instance, not a second table.
    EXPECT_EQ((ZynLib::LookupKeyName<U::MacroPositioning, 4>::Get()), &U::GetMacroPositioningTable());
}

TEST(SensorCollisionMask, SavedNamesLoadAndMasksWithoutNameSaveAsNumbers) {
    using ZynPhys::CollisionMask;
    struct Load {
        const char* text;
        CollisionMask mask;
    } loads[] = {
        {"all", CollisionMask::All},
        {"ships", CollisionMask::Ships},
        {"none", CollisionMask::SensorTrigger},
        {"nonsense", CollisionMask::SensorTrigger},
        {"", CollisionMask::SensorTrigger},
        {nullptr, CollisionMask::SensorTrigger},
    };
    for (const Load& c : loads)
        EXPECT_EQ(ZynPhys::SensorCollisionMaskFromText(c.text), c.mask) << (c.text ? c.text : "(null)");
    struct Save {
        int32_t mask;
        const char* text;
    } saves[] = {{1, "all"}, {12, "sensor_trigger"}, {0, "0"}, {35, "35"}, {-2, "-2"}};
    for (const Save& c : saves)
        EXPECT_EQ(ZynPhys::SensorCollisionMaskToText(CollisionMask{c.mask}), c.text) << c.mask;
}

}  // namespace
