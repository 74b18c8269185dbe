// The stand-in for a shader whose description is missing: loud diagonal stripes, so that
// nobody mistakes it for the real thing.
layout(location = 0) in vec2 v_UV;
layout(location = 0) out vec4 o_Colour;

void main()
{
    const float stripe = step(0.5, fract((gl_FragCoord.x + gl_FragCoord.y) / 32.0));
    o_Colour = vec4(mix(vec3(1.0, 0.0, 1.0), vec3(0.1, 0.1, 0.1), stripe), 1.0);
}
