// The final pass: the frame's colour target onto the window, encoded for the display.
#include "common.glsl"

layout(location = 0) in vec2 v_UV;
layout(location = 0) out vec4 o_Colour;

// The scene is rendered in linear light; the window expects gamma-encoded values.
const float kDisplayGamma = 2.2;

void main()
{
    const vec3 linear = SampleSlot(PLS_COPY_GAMMA_INPUT, SAMPLER_RT_CLAMP_LINEAR, v_UV).rgb;
    o_Colour = vec4(pow(max(linear, vec3(0.0)), vec3(1.0 / kDisplayGamma)), 1.0);
}
