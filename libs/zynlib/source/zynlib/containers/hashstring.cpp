// zynlib/containers/hashstring.cpp
#include "zynlib/containers/hashstring.h"

namespace ZynLib {

HashString::HashString(const char* text) : HashString(text ? std::string_view(text) : std::string_view()) {}

HashString::HashString(std::string_view text) : hash_(FNV1Hash32(text)), text_(text) {}

void HashString::Set(std::string_view text) {
    hash_ = FNV1Hash32(text);
    text_.assign(text);
}

}  // namespace ZynLib
