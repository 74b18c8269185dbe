// The tests of plannersuite.h for the plain three-axis kinds.
#include "plannerkinds.h"

namespace {
using PlannerKinds = ::testing::Types<PlannerTest::PlainVec3CTC, PlannerTest::PlainVec3CTT>;
}  // namespace

#include "plannersuite.h"
