// zynlib/core/byteorder.cpp
#include "zynlib/core/byteorder.h"

#include <algorithm>

#include "zynlib/core/debuglog.h"

namespace ZynLib {

void SwapRecordBytes(void* buffer, const char* layout, size_t count) {
    if (count == 0)
        return;
    if (!buffer || !layout) {
        Debug::Error("SwapRecordBytes(): no buffer or no layout; %zu bytes left as they are", count);
        return;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    const char* field = layout;
    bool advanced = false;   // whether this pass over the layout moved on
    while (done < count) {
        const unsigned size = static_cast<unsigned char>(*field);
        if (size == 0) {
            // A layout that moves nothing would start over for ever.
            if (!advanced) {
                Debug::Error("SwapRecordBytes(): the layout has no field of 1, 2 or 4 bytes; %zu bytes left as they are",
                             count - done);
                return;
            }
            field = layout;
            advanced = false;
            continue;
        }
        ++field;
        if (size != 1 && size != 2 && size != 4)
            continue;
        // A record cut short at the end of the data must not reach past it.
        if (size > count - done) {
            Debug::Error("SwapRecordBytes(): the last %zu bytes do not fill a field of %u bytes; left as they are",
                         count - done, size);
            return;
        }
        std::reverse(bytes + done, bytes + done + size);
        done += size;
        advanced = true;
    }
}

}  // namespace ZynLib
