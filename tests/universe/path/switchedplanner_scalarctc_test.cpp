// The tests of switchedplannersuite.h for the switched scalar kind with a profile per axis.
#include "plannerkinds.h"

namespace {
using PlannerKinds = ::testing::Types<PlannerTest::SwitchedScalarCTC>;
}  // namespace

#include "switchedplannersuite.h"
