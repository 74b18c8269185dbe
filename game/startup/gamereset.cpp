// startup/gamereset.cpp
#include "startup/gameclass.h"

void GameClass::Reset(bool final, bool loadLock) {
    static_cast<void>(loadLock);
    const GameStateFlagScope resetting(stateFlags_, GameStateFlags::Resetting);
    // The systems' own clear operations (logbooks, economy log, missions, AI, universe
    // teardown, ...) run first, in the order they were registered: the game's own record
    // below is what they may still look at.
    for (const std::function<void(bool)>& step : resetSteps_)
        step(final);

    isNewGame_ = true;
    if (!final && modified_ != ModifiedKind::NotModified)
        SetModified(ModifiedKind::NotModified);
    hasUniverse_ = false;
    info_ = SavegameInfo{};
    versionHistory_.clear();
    gameTime_ = 0.0;
    guid_.clear();
}
