// tables/mergedstaticinit.cpp
#include "tables/mergedstaticinit.h"

#include "tables/collisiontables.h"
#include "tables/componentdbxmltables.h"
#include "tables/componenttables.h"
#include "tables/componentxmltable.h"
#include "tables/factiontables.h"
#include "tables/gamestartxmltable.h"
#include "tables/logtables.h"
#include "tables/savexmltable.h"
#include "tables/templatetables.h"
#include "tables/unlockxmltable.h"
#include "tables/weapontables.h"

namespace ZynLib {

void MergedStaticInit() {
    // Every table is a function-local static, so this order is the order of building, and
    // a table some other file's initialiser asked for earlier is simply found built.
    static const bool done = [] {
        ZynPhys::InitCollisionTables();
        U::InitComponentTables();
        U::InitComponentDBXMLTables();
        U::InitComponentXMLTable();
        U::InitFactionTables();
        U::InitGameStartTables();
        U::InitLogTables();
        U::InitSaveXMLTable();
        U::InitTemplateTables();
        U::InitUnlockDBXMLTable();
        U::InitWeaponTables();
        return true;
    }();
    (void)done;
}

}  // namespace ZynLib

// The anchor the linker is told to keep (see this library's CMakeLists.txt): nothing else
// refers to this file, and without it a program that meets an XML format's table only
// through the engine's registered-table pointer would find that table never built.
extern "C" const bool vesk_tables_static_init = (ZynLib::MergedStaticInit(), true);
