// zyngfx/be/objectconstants.h
#pragma once
#include <cstdint>

#include "zyngfx/rendercamera.h"

namespace ZynGfx {

// The per-draw block of set 3 (768 bytes, from uniform pool B): the object's transforms to
// clip and world space, shadow-cascade transforms, a colour or vector, a scalar and the mesh
// flags as the shaders read them. Bytes not written are zero.
struct ObjectConstants {
    Matrix4 Clip;            // y-flipped
    Matrix4 World;
    Matrix4 PreviousClip;    // y-flipped
    Matrix4 Cascades[5];
    float Vector[4];
    float Scalar;
    int32_t MeshFlags[4];    // mesh flag bits 0x10, 0x04, 0x08, 0x40 as 1 or 0
    int32_t MeshFlag20;      // mesh flag bit 0x20 as 1 or 0
    uint8_t Padding[768 - 552];

    // The mesh flags used when no mesh is selected.
    static constexpr uint32_t kNoMeshFlags = 92;

    // Every field zero.
    ObjectConstants();
    // The block of a draw that passes its own matrices; the previous clip transform equals
    // the current one (no motion).
    static ObjectConstants FromTransforms(const Matrix4& world, const Matrix4& clip, const float vector[4],
                                          uint32_t meshFlags, float scalar);
    // The clip-space flip applied when matrices go to GPU blocks: the second component of
    // every row negated.
    static Matrix4 FlipY(const Matrix4& matrix);
};
static_assert(sizeof(ObjectConstants) == 768, "the shaders read a 768-byte block");

}  // namespace ZynGfx
