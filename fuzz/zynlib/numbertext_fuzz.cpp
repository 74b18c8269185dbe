// Fuzzes the number field parsers, the float writer and the tokenizer. The first three
// bytes choose the terminator, the radix and the write precision; the rest is the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/stringutil.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The end pointer must stay inside the field's text, zero byte included.
void CheckEnd(const char* end, const char* text, size_t length) { Check(end >= text && end <= text + length); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logReady = [] {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        return true;
    }();
    (void)logReady;
    if (size < 3)
        return 0;

    static constexpr char kTerminators[] = {0, ';', ',', ']', ' ', '\n', '#', '.'};
    static constexpr int kRadixes[] = {0, 2, 8, 10, 16, 3, -1, 0};
    const char terminator = kTerminators[data[0] % std::size(kTerminators)];
    const int radix = kRadixes[data[1] % std::size(kRadixes)];
    const unsigned precision = data[2] < 128 ? data[2] : ZynLib::kAutoPrecision;
    data += 3;
    size -= 3;

    // An exact-size copy, so that a read past the zero byte is caught.
    auto buffer = std::make_unique<char[]>(size + 1);
    std::memcpy(buffer.get(), data, size);
    buffer[size] = 0;
    const char* text = buffer.get();
    const size_t length = std::strlen(text);

    // Walk the text as a list reader does, field by field.
    for (const char* p = text; *p;) {
        const char* end = p;
        bool error = false;
        ZynLib::ParseInt32(p, radix, terminator, &end, &error, 0);
        CheckEnd(end, text, length);
        end = p;
        ZynLib::ParseUInt16(p, radix, terminator, &end, &error, 0);
        CheckEnd(end, text, length);
        end = p;
        ZynLib::ParseInt16(p, radix, terminator, &end, &error, 0);
        CheckEnd(end, text, length);
        end = p;
        const double value = ZynLib::ParseDouble(p, terminator, &end, &error, 0.0);
        CheckEnd(end, text, length);
        ZynLib::ParseFloat(p, terminator, nullptr, nullptr, 0.0f);

        // What the writer produces for a finite value, the reader must take back.
        if (std::isfinite(value)) {
            const std::string written = ZynLib::DoubleToString(precision, value);
            bool readError = false;
            ZynLib::ParseDouble(written.c_str(), 0, nullptr, &readError, 0.0);
            Check(!readError);
        }
        ZynLib::FloatToString(precision, static_cast<float>(value));
        p = end > p ? end : p + 1;
    }
    ZynLib::ParseUInt32(text, radix, terminator);

    // Without skipping, the fields joined by the delimiter give the text back.
    ZynLib::StringTokenizer tokenizer(std::string_view(text, length), terminator ? terminator : ';');
    std::string joined;
    std::string_view token;
    bool first = true;
    while (tokenizer.Next(token)) {
        if (!first)
            joined.push_back(terminator ? terminator : ';');
        joined.append(token);
        first = false;
    }
    Check(joined == std::string_view(text, length));

    ZynLib::IsIntegerText(std::string_view(text, length));
    ZynLib::IsNumberText(std::string_view(text, length));
    ZynLib::UnescapeControlCharacters(text);
    return 0;
}
