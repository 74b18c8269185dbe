// zyngfx/be/objectconstants.cpp
#include "zyngfx/be/objectconstants.h"

#include <cstring>

namespace ZynGfx {

ObjectConstants::ObjectConstants() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

Matrix4 ObjectConstants::FlipY(const Matrix4& matrix) {
    Matrix4 flipped = matrix;
    for (auto& row : flipped.m)
        row[1] = -row[1];
    return flipped;
}

ObjectConstants ObjectConstants::FromTransforms(const Matrix4& world, const Matrix4& clip, const float vector[4],
                                                uint32_t meshFlags, float scalar) {
    ObjectConstants block;
    block.Clip = FlipY(clip);
    block.World = world;
    block.PreviousClip = block.Clip;
    for (int i = 0; i < 4; ++i)
        block.Vector[i] = vector ? vector[i] : 0.0f;
    block.Scalar = scalar;
    static constexpr uint32_t kFlagBits[4] = {0x10, 0x04, 0x08, 0x40};
    for (int i = 0; i < 4; ++i)
        block.MeshFlags[i] = (meshFlags & kFlagBits[i]) ? 1 : 0;
    block.MeshFlag20 = (meshFlags & 0x20) ? 1 : 0;
    return block;
}

}  // namespace ZynGfx
