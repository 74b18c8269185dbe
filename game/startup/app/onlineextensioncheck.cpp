// startup/app/onlineextensioncheck.cpp
// The online mode rests on one extension whose files must match the content server's. A
// cancelled sync ends the start; any other failure only switches the online mode off.
#include "startup/app/onlineextensioncheck.h"

#include "online/contentsync.h"
#include "startup/app/exitcode.h"
#include "startup/app/gameclient.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/containers/hashstring.h"

namespace Vesk {
namespace {

ExtensionSyncFunction g_sync = nullptr;

int32_t RunSync(Network::ContentSyncHolder& holder, bool updateAllowed) {
    holder.Close();
    Network::DLCSyncWorker::CreateAutoPatcher(holder);
    const int32_t result = g_sync ? g_sync(holder, OnlineExtensionFolder, updateAllowed)
                                  : Network::DLCSyncWorker::SyncExtension(holder, OnlineExtensionFolder, updateAllowed);
    holder.Close();
    return result;
}

void ForgetUpdateOnce(ConfigStore& store) {
    store.RemoveKey("allow_update_once");
    store.Save(false);
}

}  // namespace

void SetExtensionSyncFunction(ExtensionSyncFunction function) { g_sync = function; }

int32_t GameClient::CheckOnlineExtension() {
    stores_.ventureConfig.Load(false, false, false);
    bool validate = false;
    bool update = false;
    bool updateOnce = false;
    if (online_.extensionState == OnlineExtensionState::NotValidated) {
        update = stores_.ventureConfig.GetBool("allow_update", false);
        updateOnce = stores_.ventureConfig.GetBool("allow_update_once", false);
    } else if (online_.extensionState == OnlineExtensionState::NoUpdate) {
        validate = stores_.ventureConfig.GetBool("allow_validation", false);
    } else {
        validate = stores_.ventureConfig.GetBool("allow_validation", false);
        update = stores_.ventureConfig.GetBool("allow_update", false);
        updateOnce = stores_.ventureConfig.GetBool("allow_update_once", false);
    }

    if (validate) {
        online_.extensionState = RunSync(online_.contentSync, update || updateOnce);
        if (online_.extensionState == OnlineExtensionState::Cancelled) {
            if (Debug::IsEnabled(Debug::Cat::General))
                Debug::Print(Debug::Cat::General, Debug::LevelWarning, "Venture extension sync was cancelled, exiting");
            return ExitCode::VentureSyncCancelled;
        }
        if (online_.extensionState != OnlineExtensionState::Validated) {
            Debug::Error("Could not validate and update the venture DLC. Online mode will be disabled.");
            // A failure that may have been the server's (1) spends the one-time update;
            // one of this installation's own (above 1) keeps it for the next start.
            if (updateOnce && online_.extensionState <= OnlineExtensionState::NotValidated)
                ForgetUpdateOnce(stores_.ventureConfig);
            return ExitCode::Success;
        }
    } else {
        online_.extensionState = OnlineExtensionState::NotValidated;
    }
    if (updateOnce)
        ForgetUpdateOnce(stores_.ventureConfig);
    return ExitCode::Success;
}

void GameClient::FinishOnlineExtensionCheck() {
    if (online_.extensionState != OnlineExtensionState::Validated)
        return;
    const ExtensionDB* extensions = ExtensionDB::Get();
    if (!extensions || !extensions->IsEnabled(ZynLib::FNV1Hash32(OnlineExtensionId), false, true)) {
        Debug::Error("Warning: Venture DLC has been validated but is not enabled");
        online_.extensionState = OnlineExtensionState::NotEnabled;
    }
}

}  // namespace Vesk
