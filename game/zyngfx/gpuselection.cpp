// zyngfx/gpuselection.cpp
#include "zyngfx/gpuselection.h"

#include <string>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/stringutil.h"

namespace ZynGfx {
namespace {

// Written by the back end on the main thread before the configuration is applied.
std::vector<std::string>& AvailableIds() {
    static std::vector<std::string> ids;
    return ids;
}

}  // namespace

void SetAvailableGpuIds(std::vector<std::string> ids) { AvailableIds() = std::move(ids); }

bool SelectGpuById(GpuChoice& choice, std::string_view id) {
    const std::vector<std::string>& ids = AvailableIds();
    for (size_t i = 0; i < ids.size(); ++i)
        if (ZynLib::EqualsNoCase(ids[i], id)) {
            choice.index = int32_t(i);
            choice.deviceId = ids[i];
            return true;
        }
    const std::string text(id);
    Debug::Error("Couldn't find requested gpu uuid '%s' falling back to auto-selection.", text.c_str());
    choice.index = -1;
    choice.deviceId.clear();
    return false;
}

}  // namespace ZynGfx
