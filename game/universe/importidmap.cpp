// universe/importidmap.cpp
#include "universe/importidmap.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "zynlib/text/numbertext.h"

namespace U {

bool ImportIDMap::Insert(uint64_t savedID, uint64_t currentID) {
    uint64_t& entry = ids_[savedID];
    if (entry != 0 && entry != currentID)
        return false;
    entry = currentID;
    return true;
}

uint64_t ImportIDMap::Find(uint64_t savedID) const {
    const auto found = ids_.find(savedID);
    return found != ids_.end() ? found->second : 0;
}

std::string FormatBracketedHexID(uint64_t id) {
    char text[24];
    std::snprintf(text, sizeof(text), "[0x%" PRIx64 "]", id);
    return text;
}

uint64_t ParseBracketedHexID(std::string_view text) {
    if (text.size() < 3 || text.front() != '[' || text.back() != ']')
        return 0;
    std::string_view inner = text.substr(1, text.size() - 2);
    for (size_t at = 0; at < inner.size(); ++at)
        if (!std::isxdigit(static_cast<unsigned char>(inner[at])) && !(at == 1 && inner[at] == 'x'))
            return 0;
    int base = 10;
    if (inner.size() > 2 && inner[0] == '0' && inner[1] == 'x') {
        inner.remove_prefix(2);
        base = 16;
        // Sixteen digits hold every identifier; a longer text is no identifier, even when
        // its leading digits are zeros, so that one object never has two spellings.
        if (inner.size() > 16)
            return 0;
    }
    uint64_t value = 0;
    // A partial read ("[1f]" as decimal) or an overflow is no identifier.
    if (!ZynLib::ReadNumber(inner, value, base))
        return 0;
    return value;
}

uint64_t ResolveBracketedHexID(std::string_view text) {
    const uint64_t saved = ParseBracketedHexID(text);
    const ImportIDMap* map = ImportIDMap::GetInstance();
    return saved != 0 && map ? map->Find(saved) : 0;
}

}  // namespace U
