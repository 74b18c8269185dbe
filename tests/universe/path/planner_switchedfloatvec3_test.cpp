// The tests of plannersuite.h for the switched float and three-axis kinds.
#include "plannerkinds.h"

namespace {
using PlannerKinds = ::testing::Types<PlannerTest::SwitchedScalarFloat, PlannerTest::SwitchedVec3>;
}  // namespace

#include "plannersuite.h"
