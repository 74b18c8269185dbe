// The simplest scene pass: positions through the view's transform, nothing else.
layout(set = 1, binding = 0) uniform BLOCK_VIEW
{
    mat4 u_ViewProjection;
};

void main()
{
    gl_Position = vec4(IN_VERTEXLOCATION_POSITION, 1.0) * u_ViewProjection;
}
