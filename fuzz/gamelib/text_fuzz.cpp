// Fuzzes the conversion of raw texts (variant sections, escapes, comments), the reading of
// references and the expansion of spoken lines. The first byte splits the input: a text
// stored as page 1 text 1, and a text resolved against it. Texts come from mod files, so
// nothing may crash, grow without bound or loop, and no stored text may hold a NUL or a
// byte that is no UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gamelib/textconversion.h"
#include "gamelib/textdb.h"
#include "gamelib/textvoice.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/textencoding.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool IsUTF8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t codePoint = 0;
        const size_t length = ZynLib::WellFormedUTF8Length(text.data() + i, text.data() + text.size(), codePoint);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextDB* db = [] {
        Debug::CreateLogger();
        // The log would only slow the run down.
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        return TextDB::Create();
    }();
    if (size == 0)
        return 0;
    const size_t split = size_t(data[0]) * (size - 1) / 255;
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), split);
    const std::string_view read(reinterpret_cast<const char*>(data + 1 + split), size - 1 - split);

    db->pages.clear();
    TextPageTable& page = db->pages[1];
    page.pageId = 1;
    page.isVoice = data[0] & 1;
    ConvertVariantString(page.texts[1], 1, 1, raw, page.isVoice, false);
    const TextEntry& entry = page.texts.find(1)->second;
    Check(entry.size() == 1 || entry.size() == TextVariantBit::Count);
    for (const TextVariant& variant : entry) {
        Check(variant.text.find('\0') == std::string::npos);
        Check(IsUTF8(variant.text));
    }
    for (uint32_t variant = 0; variant < TextVariantBit::Count; variant += 5) {
        const std::string resolved = db->ResolveText(read, "fuzz", true, variant);
        Check(resolved.size() <= std::max(read.size(), TextDB::kMaxResolvedBytes));
        const std::string stored = db->ReadResolvedText(1, 1, nullptr, 0, true, variant);
        Check(stored.size() <= TextDB::kMaxResolvedBytes);
    }
    // Spoken lines built from the stored text: the expansion must settle or stop.
    std::vector<VoiceItem> items{{1, 1, {}, 0}, {1, 1, {}, 0}, {VoiceItem::kPausePage, 500, {}, 0}};
    ConvertFormatVoiceVector(*db, items, data[0] & 15);
    return 0;
}
