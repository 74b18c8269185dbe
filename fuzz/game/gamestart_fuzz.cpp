// Fuzzes the game start library import: arbitrary bytes as "libraries/gamestarts.xml", read
// through the file layer into a fresh database, twice. Records and ids must line up, a
// named record must be the one its id finds, sorted lists must stay sorted, and a second
// import must give the same records in place of the first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "data/gamestartdb.h"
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

void CheckPerson(const U::GameStartPerson& person) {
    Check(StrictlyAscending(person.tags));
    Check(StrictlyAscending(person.pageTags));
}

void CheckDatabase(const U::GameStartDB& db) {
    const std::vector<U::GameStart>& records = db.GetGameStarts();
    Check(db.GetIds().size() == records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const U::GameStart& record = records[i];
        Check(db.GetIds()[i] == record.id);
        // Later copies of an id merge into the first record, so an id names one record.
        if (!record.id.empty())
            Check(db.Find(record.id) == &record);
        Check(StrictlyAscending(record.tags));
        const U::GameStartPlayerData& player = record.playerData;
        Check(std::adjacent_find(player.selectedOptions.begin(), player.selectedOptions.end(),
                                 [](const std::string& a, const std::string& b) { return a >= b; }) ==
              player.selectedOptions.end());
        CheckPerson(player.shipPilot);
        for (const U::GameStartPlayerProperty& property : player.playerProperties)
            CheckPerson(property.person);
        // Deep copies of the kept subtrees.
        const U::GameStartPlayerData copy = player.Copy();
        Check(copy.playerProperties.size() == player.playerProperties.size());
        Check(bool(copy.shipLoadout) == bool(player.shipLoadout));
        Check(!copy.shipLoadout || copy.shipLoadout.Get() != player.shipLoadout.Get());
    }
    if (const U::GameStart* recommended = db.GetRecommended())
        Check(recommended->recommendation > 0);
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
    folder.Write("libraries/gamestarts.xml", std::string_view(reinterpret_cast<const char*>(data), size));

    U::GameStartDB* db = U::GameStartDB::Create();
    db->Import();
    CheckDatabase(*db);
    const std::vector<std::string> ids = db->GetIds();
    db->Import();
    CheckDatabase(*db);
    Check(db->GetIds() == ids);
    U::GameStartDB::Destroy();
    // The tags of one run must not pile up in the next.
    ZynLib::HashedNameMap::Destroy();
    return 0;
}
