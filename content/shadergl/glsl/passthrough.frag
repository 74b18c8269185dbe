// The simplest scene pass: one flat colour per material.
layout(location = 0) out vec4 o_Colour;

layout(set = 4, binding = 0) uniform BLOCK_MATERIAL
{
    vec4 u_Colour;
};

void main()
{
    o_Colour = u_Colour;
}
