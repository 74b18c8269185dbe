// The frame's descriptor table (set 0), as every stage sees it: samplers, and the image
// slots addressed by number (the fixed target slots first, then textures, then the views
// registered for one frame). GFX_BINDLESS_COUNT and the other counts come from the device;
// the fixed slots are the PLS_ defines.
#ifndef COMMON_GLSL
#define COMMON_GLSL

layout(set = 0, binding = 4) uniform sampler Samplers[GFX_SAMPLER_COUNT];
layout(set = 0, binding = 5) uniform texture2D Textures[GFX_BINDLESS_COUNT];

vec4 SampleSlot(int slot, int samplerState, vec2 uv)
{
    return texture(sampler2D(Textures[slot], Samplers[samplerState]), uv);
}

#endif
