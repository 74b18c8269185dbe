// The tests of plannersuite.h for the switched scalar kinds in double precision.
#include "plannerkinds.h"

namespace {
using PlannerKinds = ::testing::Types<PlannerTest::SwitchedScalarCTC, PlannerTest::SwitchedScalarCTT>;
}  // namespace

#include "plannersuite.h"
