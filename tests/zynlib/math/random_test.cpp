// Tests for zynlib/random.h: the sequences saved games rely on, and refused arguments.
#include "zynlib/math/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "logcapture.h"

namespace {

using ZynLib::Random;

enum class Draw { Below, UInt, Int, Float };

struct DrawCase {
    Draw draw;
    double argument;
    double result;
    uint64_t stateAfter;
};

// Worked by hand from the step (multiply-add modulo 2^64, rotate right by 30) and the
// draw rules, outside this code. The large arguments tell a 64-bit remainder from one of
// the truncated word.
struct Sequence {
    uint64_t seed;
    DrawCase draws[8];
} const kSequences[] = {
    {0,
     {
         {Draw::Below, 10, 3, 0xDD9E053C5015EDFBULL},
         {Draw::Below, 1099511627783.0, 806310811000.0, 0xCDA36DBBC17E0D73ULL},
         {Draw::UInt, 7, 3, 0xECABAE1B6917B841ULL},
         {Draw::UInt, 4294967295.0, 730955895, 0xFB408EF03050F186ULL},
         {Draw::Int, 1000, 63, 0xE1C5BF7795005C37ULL},
         {Draw::Int, 2147483647, 1705489045, 0x58E7FFE9B3D7B2C1ULL},
         {Draw::Float, 10.0, 9.301445960998535f, 0xB152B0F0EE1DF553ULL},
         {Draw::Float, 1.0, 0.38451096415519714f, 0x72BB3799626F4F54ULL},
     }},
    {0x9E3779B97F4A7C15ULL,
     {
         {Draw::Below, 10, 2, 0xFD1AF000B3ABB886ULL},
         {Draw::Below, 1099511627783.0, 507265644662.0, 0xAC7DAB76201AE823ULL},
         {Draw::UInt, 7, 3, 0xD6AAB1D982103FA9ULL},
         {Draw::UInt, 4294967295.0, 515107157, 0x74D22410A9E1C544ULL},
         {Draw::Int, 1000, 279, 0x561FA90E90D1EA7FULL},
         {Draw::Int, 2147483647, 444270886, 0xFE36EA881E0D3412ULL},
         {Draw::Float, 10.0, 8.09628677368164f, 0xCC2259E5CF43D28DULL},
         {Draw::Float, 1.0, 0.8619056940078735f, 0xCF61DC62DCA5D9EDULL},
     }},
};

double Perform(Random& random, const DrawCase& c) {
    switch (c.draw) {
    case Draw::Below:
        return static_cast<double>(random.NextBelow(static_cast<size_t>(c.argument)));
    case Draw::UInt:
        return random.NextUInt(static_cast<uint32_t>(c.argument));
    case Draw::Int:
        return random.NextInt(static_cast<int>(c.argument));
    case Draw::Float:
        return random.NextFloat(static_cast<float>(c.argument));
    }
    return -1;
}

TEST(Random, ReproducesKnownSequencesFromSeeds) {
    for (const Sequence& sequence : kSequences) {
        Random random(sequence.seed);
        int index = 0;
        for (const DrawCase& c : sequence.draws) {
            EXPECT_EQ(Perform(random, c), c.result) << "seed " << sequence.seed << " draw " << index;
            EXPECT_EQ(random.GetState(), c.stateAfter) << "seed " << sequence.seed << " draw " << index;
            ++index;
        }
    }
}

TEST(Random, StoredStateContinuesTheSequence) {
    Random first(0);
    first.NextBelow(10);
    Random resumed;
    resumed.SetState(first.GetState());
    EXPECT_EQ(resumed.NextInt(1000), first.NextInt(1000));
    EXPECT_EQ(resumed.GetState(), first.GetState());
}

TEST(Random, FloatReachesItsUpperBound) {
    // Seeds whose next raw word has the low word 0xFFFFFF80 (rounds up to 2^32) and 0xFFFFFF7F.
    Random top(0xC5D0A11621535015ULL);
    EXPECT_EQ(top.NextFloat(0.5f), 0.5f);
    Random below(0x392916ECE1535015ULL);
    EXPECT_EQ(below.NextFloat(1.0f), 0.99999994f);
}

TEST(Random, FloatAcceptsZeroAndNaN) {
    Random random(5);
    EXPECT_EQ(random.NextFloat(0.0f), 0.0f);
    EXPECT_NE(random.GetState(), 5u);
    EXPECT_TRUE(std::isnan(random.NextFloat(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Random, OneAlwaysGivesZeroButAdvances) {
    Random random(77);
    for (int i = 0; i < 4; ++i) {
        const uint64_t before = random.GetState();
        EXPECT_EQ(random.NextInt(1), 0);
        EXPECT_NE(random.GetState(), before);
    }
}

TEST(Random, RefusedArgumentsLogAndKeepTheState) {
    TestLog::Capture capture;
    Random random(42);
    EXPECT_EQ(random.NextBelow(0), 0u);
    EXPECT_EQ(random.NextUInt(0), 0u);
    EXPECT_EQ(random.NextInt(-3), 0);
    EXPECT_EQ(random.NextInt(0), 0);
    EXPECT_EQ(random.NextFloat(-0.5f), 0.0f);
    EXPECT_EQ(random.GetState(), 42u);
    EXPECT_TRUE(capture.Heard("Random: Non-positive argument 0"));
    EXPECT_TRUE(capture.Heard("Random: Non-positive argument -3"));
    EXPECT_TRUE(capture.Heard("Random: Non-positive argument -0.500000"));
}

}  // namespace
