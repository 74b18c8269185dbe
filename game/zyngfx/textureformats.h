// zyngfx/textureformats.h
// Engine texture format codes (the Vulkan format number minus 8) and their families.
#pragma once
#include <cstdint>

namespace ZynGfx {

// The sRGB form of an unsigned-normalised 8-bit or block format; other codes unchanged.
int32_t ToSrgbFormat(int32_t engineFormat);
// The linear form of an sRGB format; other codes unchanged.
int32_t FromSrgbFormat(int32_t engineFormat);
// Depth formats, with or without stencil (stencil alone is none).
bool IsDepthFormat(int32_t engineFormat);
// The small set of formats some passes treat apart: codes 16, 17, 21 and 47.
bool IsFormatInSet(int32_t engineFormat);

}  // namespace ZynGfx
