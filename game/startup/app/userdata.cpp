// startup/app/userdata.cpp
// Named user data of the player (scenario results, unlock flags, upload markers): read and
// written through a target that may divert them to a secondary store while the game counts
// as modified, so that a modified game never writes into the signed store.
#include "startup/app/gameclient.h"

namespace Vesk {

ConfigStore* GameClient::ChooseUserDataStore(const UserDataTarget& target) const {
    if (target.modifiedScope && CountsAsModified())
        return target.secondary;
    return target.primary;
}

std::string GameClient::GetUserData(const UserDataTarget& target, const char* name) const {
    if (!name)
        return {};
    if (target.secondary && (GetModifiedState() == 1 || CodeCountsAsModified(GetModificationCode()))) {
        if (target.secondary->HasKey(name))
            return target.secondary->GetString(name);
    }
    return target.primary ? target.primary->GetString(name) : std::string();
}

bool GameClient::SetUserData(const UserDataTarget& target, const char* name, const char* value, bool save) {
    ConfigStore* store = ChooseUserDataStore(target);
    if (!store || !name)
        return false;
    if (!store->SetString(name, value ? value : ""))
        return false;
    // A refused save (a signed store in a modified game, a failed write) is a failed set as
    // far as the caller can tell: the entry would not outlive the session.
    return !save || store->Save(true);
}

void GameClient::RemoveUserData(const UserDataTarget& target, const char* name, bool save) {
    ConfigStore* store = ChooseUserDataStore(target);
    if (!store || !name)
        return;
    if (store != target.primary && target.primary && target.primary->HasKey(name))
        store->SetString(name, "");
    else
        store->RemoveKey(name);
    if (save)
        store->Save(true);
}

bool GameClient::SaveUserData(const UserDataTarget& target, bool async) {
    ConfigStore* store = ChooseUserDataStore(target);
    return store && store->Save(async);
}

}  // namespace Vesk
