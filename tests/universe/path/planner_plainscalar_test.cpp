// The tests of plannersuite.h for the plain scalar kinds in double precision.
#include "plannerkinds.h"

namespace {
using PlannerKinds = ::testing::Types<PlannerTest::PlainScalarCTC, PlannerTest::PlainScalarCTT>;
}  // namespace

#include "plannersuite.h"
