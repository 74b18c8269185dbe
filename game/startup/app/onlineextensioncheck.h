// startup/app/onlineextensioncheck.h
#pragma once
#include <cstdint>
#include <string>

namespace Network {
class ContentSyncHolder;
}

namespace Vesk {

// The online extension, whose files are checked against the content server at start.
inline constexpr const char* OnlineExtensionId = "vrd_dlc_ventures";
inline constexpr const char* OnlineExtensionFolder = "extensions/vrd_dlc_ventures";

// Online-extension states the command line sets before the check.
namespace OnlineExtensionState {
enum : int32_t { Validated = 0, NotValidated = 1, NoUpdate = 4, Cancelled = 7, NotEnabled = 8 };
}  // namespace OnlineExtensionState

// Runs one content sync of a folder: 0 valid, 7 cancelled, anything else a failure.
using ExtensionSyncFunction = int32_t (*)(Network::ContentSyncHolder& holder, const std::string& folder,
                                          bool updateAllowed);
// The sync the check runs; the content-sync worker unless replaced (tests). Null restores it.
void SetExtensionSyncFunction(ExtensionSyncFunction function);

}  // namespace Vesk
