// data/gamestart.cpp
#include "data/gamestart.h"

#include <array>

namespace U {

namespace {

constexpr std::array<const char*, size_t(GameStartFlag::Count)> kFlagNames = {
    "budget", "customeditor", "mapeditor", "nosave", "stationdesigner", "kaironhub", "tutorial",
    "usekaironplayercharacter", "personalventure",
};

// Written by each import on the loading thread, read once the game runs.
std::array<uint32_t, size_t(GameStartFlag::Count)> s_flagIds = {};

}  // namespace

const char* GetGameStartFlagName(GameStartFlag flag) {
    return size_t(flag) < kFlagNames.size() ? kFlagNames[size_t(flag)] : "";
}

uint32_t GetGameStartFlagId(GameStartFlag flag) {
    return size_t(flag) < s_flagIds.size() ? s_flagIds[size_t(flag)] : 0;
}

void RegisterGameStartFlags() {
    ZynLib::HashedNameMap* tags = ZynLib::HashedNameMap::Create();
    for (size_t i = 0; i < kFlagNames.size(); ++i)
        s_flagIds[i] = tags->Find(kFlagNames[i]);
}

bool GameStart::CountsAsModified() const { return false; }

bool GameStart::CustomValuesWithinLimits() const { return true; }

}  // namespace U
