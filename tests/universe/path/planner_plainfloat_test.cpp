// The tests of plannersuite.h for the plain scalar kind in single precision.
#include "plannerkinds.h"

namespace {
using PlannerKinds = ::testing::Types<PlannerTest::PlainScalarFloat>;
}  // namespace

#include "plannersuite.h"
