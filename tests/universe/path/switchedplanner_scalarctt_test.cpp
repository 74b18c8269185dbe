// The tests of switchedplannersuite.h for the switched scalar kind with shared profiles.
#include "plannerkinds.h"

namespace {
using PlannerKinds = ::testing::Types<PlannerTest::SwitchedScalarCTT>;
}  // namespace

#include "switchedplannersuite.h"
