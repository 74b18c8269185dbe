// zyngfx/displaysetup.cpp
#include "zyngfx/displaysetup.h"

namespace ZynGfx {

DisplaySetup DisplaySetup::WithAntiAliasing(DisplaySetup r, int32_t mode) {
    r.aaMode = mode;
    if (mode != 0) {
        if (IsSSAA(mode) || IsFSR3(r.upMode))
            r.upMode = 0;
    }
    if (r.dlssMode == 0 && r.dlssFrameGen == 0)
        r.dlss = 1;
    return r;
}

DisplaySetup DisplaySetup::WithUpscaling(DisplaySetup r, int32_t mode) {
    r.upMode = mode;
    if (mode == 0) {
        r.fsr3FrameGen = 0;
        return r;
    }
    if (IsSSAA(r.aaMode) || IsFSR3(mode))
        r.aaMode = 0;
    r.dlss = 1;
    r.dlssMode = 0;
    r.dlssFrameGen = 0;
    return r;
}

DisplaySetup DisplaySetup::WithFSR3FrameGen(DisplaySetup r, int32_t value) {
    r.fsr3FrameGen = r.upMode != 0 ? value : 0;
    return r;
}

DisplaySetup DisplaySetup::WithDLSS(DisplaySetup r, int32_t value, bool frameGenAvailable) {
    r.dlss = value;
    if (value == 0) {
        r.dlssMode = 1;   // auto
        if (frameGenAvailable) {
            r.dlssFrameGen = 1;
            r.presentMode = 2;   // immediate
        }
    } else {
        r.dlssMode = 0;
        if (frameGenAvailable)
            r.dlssFrameGen = 0;
        if (value == 1)
            return r;
    }
    r.aaMode = 0;
    r.upMode = 0;
    r.fsr3FrameGen = 0;
    return r;
}

DisplaySetup DisplaySetup::WithDLSSMode(DisplaySetup r, int32_t mode) {
    r.dlssMode = mode;
    if (mode == 0) {
        if (r.dlssFrameGen == 0)
            r.dlss = 1;
    } else {
        r.aaMode = 0;
        r.upMode = 0;
        r.fsr3FrameGen = 0;
    }
    return r;
}

DisplaySetup DisplaySetup::WithDLSSFrameGen(DisplaySetup r, int32_t mode) {
    r.dlssFrameGen = mode;
    if (mode == 0) {
        r.dlss = r.dlssMode != 0 ? 0 : 1;
        return r;
    }
    if (IsMSAA(r.aaMode))
        r.aaMode = 0;
    r.presentMode = 2;
    r.fsr3FrameGen = 0;
    r.dlss = 0;
    return r;
}

namespace {

// The upscaler's input size from the output size along one axis; none of the DLSS
// upscaler is built in, so its modes never apply.
int32_t UpscaledInput(int32_t size, int32_t up) {
    const float s = float(size);
    switch (up) {
    case 1: return size / 2;
    case 2: case 7: return int32_t(s / 1.7f);
    case 3: case 6: return int32_t(s / 1.5f);
    case 4: return int32_t(s / 1.3f);
    case 8: return int32_t(s * 0.5f);
    case 9: return int32_t(s / 3.0f);
    default: return size;
    }
}

// Supersampling factors along each axis for ssaa_2x, 4x, 6x and 9x.
constexpr int32_t kSsaaWidth[4] = {1, 2, 2, 3};
constexpr int32_t kSsaaHeight[4] = {2, 2, 3, 3};

int32_t SceneSize(int32_t size, int32_t aa, int32_t up, const int32_t (&ssaa)[4]) {
    if (DisplaySetup::IsSSAA(aa))
        return size * ssaa[aa - 8];
    if (aa == 13)   // taa_half
        return size / 2;
    if (aa > 13)
        return size;
    return UpscaledInput(size, up);
}

}  // namespace

int32_t DisplaySetup::GetSceneWidth() const { return SceneSize(renderWidth, aaMode, upMode, kSsaaWidth); }
int32_t DisplaySetup::GetSceneHeight() const { return SceneSize(renderHeight, aaMode, upMode, kSsaaHeight); }

int32_t GetDLSSAutoMode(int32_t autoIndex) {
    constexpr int32_t kModes[5] = {4, 3, 2, 5, 6};
    return autoIndex >= 0 && autoIndex < 5 ? kModes[autoIndex] : 0;
}

}  // namespace ZynGfx
