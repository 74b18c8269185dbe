// The tests of switchedplannersuite.h for the switched scalar kind in single precision.
#include "plannerkinds.h"

namespace {
using PlannerKinds = ::testing::Types<PlannerTest::SwitchedScalarFloat>;
}  // namespace

#include "switchedplannersuite.h"
