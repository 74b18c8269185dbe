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
    ventureConfig_.Load(false, false, false);
    bool validate = false;
    bool update = false;
    bool updateOnce = false;
    if (onlineExtensionState_ == OnlineExtensionState::NotValidated) {
        update = ventureConfig_.GetBool("allow_update", false);
        updateOnce = ventureConfig_.GetBool("allow_update_once", false);
    } else if (onlineExtensionState_ == OnlineExtensionState::NoUpdate) {
        validate = ventureConfig_.GetBool("allow_validation", false);
    } else {
        validate = ventureConfig_.GetBool("allow_validation", false);
        update = ventureConfig_.GetBool("allow_update", false);
        updateOnce = ventureConfig_.GetBool("allow_update_once", false);
    }

    if (validate) {
        onlineExtensionState_ = RunSync(contentSync_, update || updateOnce);
        if (onlineExtensionState_ == OnlineExtensionState::Cancelled) {
            if (Debug::IsEnabled(Debug::Cat::General))
                Debug::Print(Debug::Cat::General, Debug::LevelWarning, "Venture extension sync was cancelled, exiting");
            return ExitCode::VentureSyncCancelled;
        }
        if (onlineExtensionState_ != OnlineExtensionState::Validated) {
            Debug::Error("Could not validate and update the venture DLC. Online mode will be disabled.");
            // A failure that may have been the server's (1) spends the one-time update;
            // one of this installation's own (above 1) keeps it for the next start.
            if (updateOnce && onlineExtensionState_ <= OnlineExtensionState::NotValidated)
                ForgetUpdateOnce(ventureConfig_);
            return ExitCode::Success;
        }
    } else {
        onlineExtensionState_ = OnlineExtensionState::NotValidated;
    }
    if (updateOnce)
        ForgetUpdateOnce(ventureConfig_);
    return ExitCode::Success;
}

void GameClient::FinishOnlineExtensionCheck() {
    if (onlineExtensionState_ != OnlineExtensionState::Validated)
        return;
    const ExtensionDB* extensions = ExtensionDB::Get();
    if (!extensions || !extensions->IsEnabled(ZynLib::FNV1Hash32(OnlineExtensionId), false, true)) {
        Debug::Error("Warning: Venture DLC has been validated but is not enabled");
        onlineExtensionState_ = OnlineExtensionState::NotEnabled;
    }
}

}  // namespace Vesk
