// A visual transition: blends the frame towards a colour by the transition's progress.
#include "common.glsl"

layout(location = 0) in vec2 v_UV;
layout(location = 0) out vec4 o_Colour;

layout(set = 4, binding = 0) uniform BLOCK_MATERIAL
{
    vec4 u_TransitionColour;   // rgb: the colour faded to
    vec4 u_TransitionProgress; // x: 0 the frame, 1 the colour
};

void main()
{
    const vec3 frame = SampleSlot(PLS_COPY_GAMMA_INPUT, SAMPLER_RT_CLAMP_LINEAR, v_UV).rgb;
    o_Colour = vec4(mix(frame, u_TransitionColour.rgb, clamp(u_TransitionProgress.x, 0.0, 1.0)), 1.0);
}
