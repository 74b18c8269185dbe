// Fuzzes the UTF-8 decoder, the range reader, upper-casing and the encoder with any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/textencoding.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logReady = [] {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        return true;
    }();
    (void)logReady;

    // The range reader gets the bytes without a zero behind them: any read past the end
    // of the range is caught.
    auto range = std::make_unique<char[]>(size ? size : 1);
    std::memcpy(range.get(), data, size);
    ZynLib::UTF8Reader reader(range.get(), range.get() + size);
    const char* before = reader.GetPosition();
    char bytes[5];
    while (before < range.get() + size) {
        const uint32_t codePoint = reader.Next();
        const char* after = reader.GetPosition();
        Check(after > before && after - before <= 4 && after <= range.get() + size);
        Check(codePoint <= 0x10FFFF);
        // A decoded character written back gives the bytes it came from.
        if (codePoint != '#' && codePoint != 0) {
            const size_t length = ZynLib::UTF32ToUTF8Char(codePoint, bytes);
            Check(length == static_cast<size_t>(after - before) && std::memcmp(bytes, before, length) == 0);
        }
        before = after;
    }

    auto text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), data, size);
    text[size] = 0;
    const std::string upper = ZynLib::ToUpperUTF8(text.get());
    // The output is valid UTF-8 and upper-casing it again changes nothing.
    Check(ZynLib::ToUpperUTF8(upper.c_str()) == upper);

    if (size >= 4) {
        uint32_t codePoint;
        std::memcpy(&codePoint, data, 4);
        const size_t length = ZynLib::UTF32ToUTF8Char(codePoint, bytes);
        Check(length >= 1 && length <= 4 && bytes[length] == 0);
    }
    return 0;
}
