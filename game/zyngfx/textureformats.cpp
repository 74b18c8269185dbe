// zyngfx/textureformats.cpp
#include "zyngfx/textureformats.h"

#include <utility>

namespace ZynGfx {

namespace {

// (linear, sRGB) pairs: R8, R8G8, R8G8B8, B8G8R8, R8G8B8A8, B8G8R8A8, A8B8G8R8, then the
// BC1 RGB, BC1 RGBA, BC2, BC3 and BC7 block formats.
constexpr std::pair<int32_t, int32_t> kSrgbPairs[] = {
    {1, 7}, {8, 14}, {15, 21}, {22, 28}, {29, 35}, {36, 42}, {43, 49},
    {123, 124}, {125, 126}, {127, 128}, {129, 130}, {137, 138},
};

}  // namespace

int32_t ToSrgbFormat(int32_t engineFormat) {
    for (const auto& [linear, srgb] : kSrgbPairs)
        if (engineFormat == linear)
            return srgb;
    return engineFormat;
}

int32_t FromSrgbFormat(int32_t engineFormat) {
    for (const auto& [linear, srgb] : kSrgbPairs)
        if (engineFormat == srgb)
            return linear;
    return engineFormat;
}

bool IsDepthFormat(int32_t engineFormat) {
    return (engineFormat >= 116 && engineFormat <= 118) || (engineFormat >= 120 && engineFormat <= 122);
}

bool IsFormatInSet(int32_t engineFormat) {
    return engineFormat == 16 || engineFormat == 17 || engineFormat == 21 || engineFormat == 47;
}

}  // namespace ZynGfx
