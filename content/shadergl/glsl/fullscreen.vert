// A full-screen pass: one triangle of three vertices that covers the screen, drawn without
// vertex buffers.
layout(location = 0) out vec2 v_UV;

void main()
{
    const vec2 corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
    v_UV = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
