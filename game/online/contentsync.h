// online/contentsync.h
#pragma once
#include <cstdint>
#include <string>

namespace Network {

// The connection of one content synchronisation: the network handler and the auto-patch
// peer that talks to the content server. The game client holds one, created empty by the
// process entry.
class ContentSyncHolder {
public:
    // Whether a handler is attached (between CreateAutoPatcher and Close).
    bool IsOpen() const { return open_; }
    // Detaches and frees the handler and the peer; nothing when none is attached.
    void Close() { open_ = false; }

private:
    friend class DLCSyncWorker;
    bool open_ = false;
};

// Validates an extension folder against the content server and, when allowed, downloads
// the files that fail. Result codes: 0 valid (updated when allowed), 7 cancelled by the
// user, anything else a failure.
class DLCSyncWorker {
public:
    static constexpr int32_t ResultValid = 0;
    static constexpr int32_t ResultCancelled = 7;
    // No content server to ask.
    static constexpr int32_t ResultNoServer = 2;

    // Attaches the network handler and the auto-patch peer to the holder.
    static void CreateAutoPatcher(ContentSyncHolder& holder);
    // Runs the sync of `folder` through the holder's peer, waiting for its end.
    static int32_t SyncExtension(ContentSyncHolder& holder, const std::string& folder, bool updateAllowed);
};

}  // namespace Network
