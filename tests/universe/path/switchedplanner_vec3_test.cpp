// The tests of switchedplannersuite.h for the switched three-axis kind.
#include "plannerkinds.h"

namespace {
using PlannerKinds = ::testing::Types<PlannerTest::SwitchedVec3>;
}  // namespace

#include "switchedplannersuite.h"
