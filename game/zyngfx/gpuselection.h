// zyngfx/gpuselection.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZynGfx {

// Which graphics device the renderer is to use: picked automatically, by index in the
// back end's device list, or by the device's identifier (its UUID text).
struct GpuChoice {
    int32_t index = -1;     // -1: automatic
    std::string deviceId;   // empty unless chosen by identifier
};

// The identifiers of the devices the back end found, in its order; the back end reports
// them when it enumerates devices. Main thread.
void SetAvailableGpuIds(std::vector<std::string> ids);

// Chooses the device whose identifier equals `id` (case ignored) and answers true. An
// unknown identifier logs "Couldn't find requested gpu uuid '%s' falling back to
// auto-selection." and leaves the choice automatic.
bool SelectGpuById(GpuChoice& choice, std::string_view id);

}  // namespace ZynGfx
