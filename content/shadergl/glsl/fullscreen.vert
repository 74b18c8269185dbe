// A full-screen quad drawn as a four-vertex triangle strip without vertex buffers.
layout(location = 0) out vec2 v_UV;

void main()
{
    const vec2 corner = vec2(float(gl_VertexIndex & 1), float(gl_VertexIndex >> 1));
    v_UV = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
