// zyngfx/rendercamera.h
#pragma once
#include <cstdint>

namespace ZynGfx {

// A 4x4 float matrix stored as rows, used with row vectors.
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix4 Identity() { return Matrix4{}; }
    friend bool operator==(const Matrix4&, const Matrix4&) = default;
};

// The camera a render queue draws its view with: where it stands and how it projects.
// Queues start with the renderer's default camera: identity matrices, a perspective
// projection from 2 to 50000 units with a vertical field of view of 1.2870022 radians.
struct RenderCamera {
    Matrix4 World;        // row 3 the position, row 2 the forward axis
    Matrix4 View;         // the inverse of the world matrix
    Matrix4 Projection;
    bool Perspective = true;
    float NearClip = 2.0f;
    float FarClip = 50000.0f;
    float FieldOfView = 1.2870022f;
    friend bool operator==(const RenderCamera&, const RenderCamera&) = default;
};

}  // namespace ZynGfx
