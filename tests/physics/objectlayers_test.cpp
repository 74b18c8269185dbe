#include <gtest/gtest.h>

#include "physics/objectlayers.h"
#include "physics/zynoverlapfilter.h"

namespace ZynPhys {
namespace {

TEST(ObjectLayers, BroadPhaseLayerOfEachObjectLayer) {
    const ZynBroadphaseLayer layers;
    EXPECT_EQ(layers.GetNumBroadPhaseLayers(), 3u);
    const BroadPhaseLayer expected[] = {0, 1, 2, 2, 1, 0xFF, 0xFF};
    const ObjectLayer asked[] = {0, 1, 2, 3, 4, 5, 0xFFFF};
    for (size_t i = 0; i < std::size(asked); ++i)
        EXPECT_EQ(layers.GetBroadPhaseLayer(asked[i]), expected[i]) << "object layer " << asked[i];
}

TEST(ObjectLayers, ObjectLayerAgainstBroadPhaseLayer) {
    const ZynObjectVsBroadPhaseLayerFilter filter;
    // Rows: object layers 0-5; columns: broad-phase layers Static, Moving, Characters.
    const bool expected[6][3] = {
        {false, true, false}, {true, true, false}, {false, false, true},
        {false, false, true}, {false, false, false}, {false, false, false},
    };
    for (ObjectLayer layer = 0; layer < 6; ++layer)
        for (BroadPhaseLayer bp = 0; bp < 3; ++bp)
            EXPECT_EQ(filter.ShouldCollide(layer, bp), expected[layer][bp]) << layer << " vs bp " << int(bp);
}

TEST(ObjectLayers, PairTestIsOneSidedForNPC) {
    const ZynObjectLayerPairFilter filter;
    // Rows: first layer; columns: second (Static, Moving, Character, NPC, Disabled).
    const bool expected[5][5] = {
        {false, true, true, true, false}, {true, true, true, true, false}, {true, true, true, true, false},
        {false, false, true, false, false}, {false, false, false, false, false},
    };
    for (ObjectLayer first = 0; first < 5; ++first)
        for (ObjectLayer second = 0; second < 5; ++second)
            EXPECT_EQ(filter.ShouldCollide(first, second), expected[first][second]) << first << "," << second;
}

// Together the two tests give a symmetric rule between bodies: Static-Moving, Moving-Moving,
// Character-Character, Character-NPC, and nothing else.
TEST(ObjectLayers, BodiesMeetByASymmetricRule) {
    const ZynBroadphaseLayer broadphase;
    const ZynObjectVsBroadPhaseLayerFilter objectVsBroadPhase;
    const ZynObjectLayerPairFilter pairs;
    const ZynOverlapFilterCallback::GroupFilters noFilters;
    const ZynOverlapFilterCallback callback(broadphase, objectVsBroadPhase, pairs, noFilters);
    auto meets = [](ObjectLayer a, ObjectLayer b) {
        using namespace ObjectLayerId;
        return (a == Static && b == Moving) || (a == Moving && b != Character && b < NPC) ||
               (a == Character && (b == Character || b == NPC)) || (a == NPC && b == Character);
    };
    for (ObjectLayer a = 0; a < 6; ++a) {
        for (ObjectLayer b = 0; b < 6; ++b) {
            BodyFilterData first, second;
            first.layer = a;
            first.subGroupId = 1;
            second.layer = b;
            second.subGroupId = 2;
            EXPECT_EQ(callback.ShouldCollide(first, second), meets(a, b)) << a << "," << b;
        }
    }
}

}  // namespace
}  // namespace ZynPhys
