#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "uiruntime/Framework/box3.h"
#include "uiruntime/Framework/matrix.h"
#include "uiruntime/Framework/vector3.h"

using Praxa::CBox3;
using Praxa::CMatrix;
using Praxa::CVector3;

namespace {
void ExpectMatrixNear(const CMatrix& actual, const float (&expected)[16], const char* what) {
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(actual.m[e], expected[e], 1e-5f) << what << " element " << e;
}
}  // namespace

TEST(UiMath, VectorEqualityAndDifferenceAreStrictAtTheTolerance) {
    // Powers of two keep the differences exact in f32.
    struct Case { float dz; bool equal; bool differs; } cases[] = {
        {0.0f, true, false}, {0.00005f, true, false}, {0.0002f, false, true},
    };
    for (const auto& c : cases) {
        const CVector3 a(1.0f, 2.0f, 0.0f), b(1.0f, 2.0f, c.dz);
        EXPECT_EQ(a == b, c.equal) << c.dz;
        EXPECT_EQ(a != b, c.differs) << c.dz;
    }
    const CVector3 a(0.0f, 0.0f, 0.0f), onTolerance(0.0f, 0.0f, CVector3::kTolerance);
    EXPECT_FALSE(a == onTolerance);
    EXPECT_FALSE(a != onTolerance);
}

TEST(UiMath, NormalizeLeavesNearZeroAndNearUnitVectorsAlone) {
    struct Case { CVector3 v; CVector3 expected; } cases[] = {
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
        {{std::sqrt(1.0000005f), 0.0f, 0.0f}, {std::sqrt(1.0000005f), 0.0f, 0.0f}},
        {{std::sqrt(0.0000005f), 0.0f, 0.0f}, {std::sqrt(0.0000005f), 0.0f, 0.0f}},
    };
    for (auto& c : cases) {
        CVector3 v = c.v;
        v.Normalize();
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.z, c.expected.z);
    }
    const CVector3 cross = CVector3(1, 0, 0).Cross(CVector3(0, 1, 0));
    EXPECT_TRUE(cross == CVector3(0, 0, 1));
}

TEST(UiMath, BoxesGrowFromEmptyAndTransformByTheirCorners) {
    CBox3 box;
    EXPECT_TRUE(box.IsEmpty());
    box.Add(CVector3(2, 3, 4));
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_TRUE(box.GetMin() == CVector3(2, 3, 4));
    EXPECT_TRUE(box.GetMax() == CVector3(2, 3, 4));
    box.Add(CBox3());
    EXPECT_TRUE(box.GetMax() == CVector3(2, 3, 4));

    CBox3 cube(CVector3(-1, -1, -1), CVector3(1, 1, 1));
    CMatrix rotation;
    rotation.SetEulerRotation(CVector3(0, 0, std::numbers::pi_v<float> / 4), 0);
    cube.Transform(rotation);
    EXPECT_NEAR(cube.GetMin().x, -1.4142f, 1e-4f);
    EXPECT_NEAR(cube.GetMax().y, 1.4142f, 1e-4f);
    EXPECT_NEAR(cube.GetMin().z, -1.0f, 1e-5f);
    EXPECT_NEAR(cube.GetMax().z, 1.0f, 1e-5f);
}

TEST(UiMath, InvertReturnsTheDeterminantAndLeavesSingularMatricesAlone) {
    CMatrix identity;
    EXPECT_FLOAT_EQ(identity.Invert(), 1.0f);
    EXPECT_TRUE(identity.IsIdentity());

    CMatrix singular;
    singular.SetScale(1, 0, 1);
    singular.SetTranslation(5, 6, 7);
    const CMatrix before = singular;
    EXPECT_EQ(singular.Invert(), 0.0f);
    for (int e = 0; e < 16; ++e) EXPECT_EQ(singular.m[e], before.m[e]) << e;

    CMatrix scaled;
    scaled.SetScale(2, 4, 8);
    scaled.SetTranslation(1, 1, 1);
    EXPECT_FLOAT_EQ(scaled.Invert(), 64.0f);
    ExpectMatrixNear(scaled, {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.25f, -0.125f, 1}, "inverse");

    // A general affine matrix times its inverse is the identity.
    CMatrix general;
    general.SetEulerRotation(CVector3(0.3f, -0.7f, 1.1f), 5);
    general.Scale(2, 3, 0.5f);
    general.SetTranslation(4, -2, 9);
    CMatrix inverse = general;
    inverse.Invert();
    general.MultiplyAffine(inverse);
    EXPECT_TRUE(general.IsIdentity());
}

TEST(UiMath, MultiplyPutsTheArgumentOnTheLeft) {
    CMatrix translate;
    translate.SetTranslation(1, 2, 3);
    CMatrix scale;
    scale.SetScale(2, 2, 2);
    CMatrix product = scale;
    product.Multiply(translate);  // translate * scale: the translation is scaled too
    CVector3 p(0, 0, 0);
    p.Transform(product);
    EXPECT_TRUE(p == CVector3(2, 4, 6));
}

TEST(UiMath, EulerRotationFollowsTheOrderTable) {
    CMatrix rotation;
    rotation.SetTranslation(7, 7, 7);
    rotation.SetEulerRotation(CVector3(0, 0, std::numbers::pi_v<float> / 2), 0);
    ExpectMatrixNear(rotation, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "order 0 about z");

    // Every order with a single non-zero angle is the same rotation; orders differ only once
    // angles combine, and an order of 12 or more reads as order 4.
    const CVector3 angles(0.4f, -0.9f, 1.3f);
    CMatrix order4, order12, order200, order0;
    order4.SetEulerRotation(angles, 4);
    order12.SetEulerRotation(angles, 12);
    order200.SetEulerRotation(angles, 200);
    order0.SetEulerRotation(angles, 0);
    EXPECT_TRUE(order12.Equals(order4));
    EXPECT_TRUE(order200.Equals(order4));
    EXPECT_FALSE(order0.Equals(order4));
    for (uint32_t order = 0; order < 12; ++order) {
        CMatrix single, reference;
        single.SetEulerRotation(CVector3(0, 0.8f, 0), order);
        reference.SetEulerRotation(CVector3(0, 0.8f, 0), 0);
        EXPECT_TRUE(single.Equals(reference)) << order;
    }
}

TEST(UiMath, NodeLocalMatrixMirrorsZWithoutTheOrientationFlag) {
    CMatrix local;
    local.SetNodeLocal(CVector3(1, 2, 3), CVector3(), CVector3(1, 1, 1), CVector3(), 0, false);
    EXPECT_FLOAT_EQ(local.At(4, 1), 1.0f);
    EXPECT_FLOAT_EQ(local.At(4, 2), 2.0f);
    EXPECT_FLOAT_EQ(local.At(4, 3), -3.0f);
    EXPECT_FLOAT_EQ(local.At(4, 4), 1.0f);

    local.SetNodeLocal(CVector3(1, 2, 3), CVector3(), CVector3(2, 2, 2), CVector3(1, 0, 1), 0, true);
    // The pivot is scaled and moved to the origin before the position applies.
    EXPECT_FLOAT_EQ(local.At(4, 1), -1.0f);
    EXPECT_FLOAT_EQ(local.At(4, 3), 2.0f - 3.0f);
    EXPECT_FLOAT_EQ(local.At(1, 1), 2.0f);
}
