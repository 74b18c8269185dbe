// Fuzzes the game's own load of a saved game: arbitrary bytes as the save "save/fuzz.xml"
// in the personal folder, loaded by GameClass::Load for the bundled game start on the
// bundled universe: the check before the reset, both passes and every section reader the
// game registers (universe, logbooks). A load that fails must leave no game half loaded; a
// load that succeeds must stand with its universe; neither may leave a state bit set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/gamestart.h"
#include "data/gamestartdb.h"
#include "data/parameterlist.h"
#include "fuzzgamefolder.h"
#include "startup/session/gameclass.h"
#include "tables/savexmltable.h"
#include "universe/universeclass.h"
#include "zynlib/io/fileio.h"
#include "zynlib/containers/hashednamemap.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

struct Session {
    Session() {
        const FuzzGame::Folder& folder = FuzzGame::Folder::Get();
        // The registration tables' savegame names, as the game has them before main.
        static_cast<void>(U::GetSaveXMLTable());
        const std::filesystem::path content(VESK_CONTENT_DIR);
        for (const char* part : {"index", "assets", "libraries"})
            std::filesystem::create_directory_symlink(content / part, folder.Game() / part);
        personal = ZynLib::FileIO::Get()->GetPersonalRoot();
        std::filesystem::create_directories(personal + "save");
        ZynLib::HashedNameMap::Create();
        U::GameStartDB::Create()->Import();
        ParameterList::Create();
        start = U::GameStartDB::GetInstance()->Find("vesk_default");
        Check(start != nullptr);
        game = std::make_unique<GameClass>();
        game->SetCompressedSaves(false);
    }

    std::string personal;
    const U::GameStart* start = nullptr;
    std::unique_ptr<GameClass> game;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGame::KeepPathsFromStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session session;
    if (size > 1 << 20)
        return 0;
    {
        std::ofstream out(session.personal + "save/fuzz.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    GameClass& game = *session.game;
    const bool hadUniverse = game.HasUniverse();
    const std::string guid = game.GetGuid();
    if (game.Load("fuzz", session.start)) {
        Check(game.HasUniverse());
        Check(game.GetUniverse() && game.GetUniverse()->GetGalaxy());
        Check(!game.IsNewGame());
    } else {
        // Refused by the check (the game stays as it was) or failed after the reset (reset).
        const bool untouched = game.HasUniverse() == hadUniverse && game.GetGuid() == guid;
        Check(untouched || (game.IsNewGame() && !game.HasUniverse() && !game.GetUniverse()));
    }
    Check(game.GetStateFlags() == 0);
    return 0;
}
