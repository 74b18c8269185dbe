// online/contentsync.cpp
#include "online/contentsync.h"

#include "zynlib/core/debuglog.h"

namespace Network {

void DLCSyncWorker::CreateAutoPatcher(ContentSyncHolder& holder) { holder.open_ = true; }

int32_t DLCSyncWorker::SyncExtension(ContentSyncHolder&, const std::string& folder, bool) {
    // The auto-patch protocol arrives with the online service client; until then there is
    // no content server to ask, and a sync can only fail, which the caller treats as
    // "online mode off".
    Debug::Error("DLCSyncWorker::SyncExtension(): no content server for '%s'", folder.c_str());
    return ResultNoServer;
}

}  // namespace Network
