// Motion planners: the closed-form stop value beside stepping the laws to rest, and a
// crowd of three-axis planners with cached rates beside recomputing the rate's power in
// every step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "allocationcounter.h"
#include "universe/path/omega.h"
#include "universe/path/omegaswitched.h"
#include "zynlib/core/debuglog.h"

using BenchSupport::CountsAllocations;

namespace {

using Scalar = JPM::OmegaSwitched<JPM::JPScalar, double, JPM::MapCTC, 3, 20>;

// A speed planner cruising at `cruise` under rate and acceleration limits of 5: the state
// in which a distance move asks for its stop value every step.
Scalar Cruising(double cruise, double& value) {
    Scalar p;
    p.SetLimits(5.0, 5.0, 5.0, 5.0);
    p.SetStopValueEnabled(true);
    value = 0;
    double target = cruise;
    for (int n = 0; n < 1000; ++n)
        p.Step(value, target);
    return p;
}

// The distance covered while the laws bring the value from its state to rest at 0.
double SteppedStopDistance(Scalar p, double value) {
    double travelled = 0;
    for (int n = 0; n < 100000; ++n) {
        double target = 0;
        p.Step(value, target);
        travelled += value * p.GetStepTime();
        if (std::abs(value) < 1e-9 && std::abs(p.axes[0].velocity) < 1e-9)
            break;
    }
    return travelled;
}

// range(0): the cruise value. 20 needs no root search; 5 is short enough to need it.
void BM_StopValueClosedForm(benchmark::State& state) {
    double value;
    Scalar p = Cruising(static_cast<double>(state.range(0)), value);
    const double stepped = SteppedStopDistance(p, value);
    double predicted = 0;
    for (auto _ : state) {
        p.MarkAxisDirty(0);
        predicted = p.GetAxisStopValue(0, true);
        benchmark::DoNotOptimize(predicted);
    }
    state.counters["relative_error"] = std::abs(predicted - stepped) / stepped;
}
BENCHMARK(BM_StopValueClosedForm)->Arg(20)->Arg(5);

void BM_StopValueSteppingToRest(benchmark::State& state) {
    double value;
    const Scalar p = Cruising(static_cast<double>(state.range(0)), value);
    for (auto _ : state)
        benchmark::DoNotOptimize(SteppedStopDistance(p, value));
}
BENCHMARK(BM_StopValueSteppingToRest)->Arg(20)->Arg(5);

constexpr int CrowdSize = 10000;
constexpr int CrowdSteps = 500;  // 10 s of game time at 0.02 s

template <class P>
struct Crowd {
    std::vector<P> start;
    std::vector<P> planners;
    std::vector<JPM::Vec3<double>> values;
    std::vector<JPM::Vec3<double>> targets;

    Crowd() {
        start.resize(CrowdSize);
        for (int i = 0; i < CrowdSize; ++i) {
            const double spread = 1.0 + (i % 97) * 0.05;
            if constexpr (requires { P::ProfileCount; }) {
                start[i].SetResponseTime(0.5 * spread);
            } else {
                const JPM::Vec3<double> velocity{10 * spread, 8 * spread, 5 * spread};
                const JPM::Vec3<double> acceleration{5 * spread, 4 * spread, 6 * spread};
                start[i].SetLimits(velocity, velocity, acceleration, acceleration);
            }
        }
        planners = start;
        values.assign(CrowdSize, JPM::Vec3<double>{});
        targets.resize(CrowdSize);
        for (int i = 0; i < CrowdSize; ++i)
            targets[i] = JPM::Vec3<double>{20.0 + i % 13, -15.0 - i % 7, 8.0 + i % 5};
    }
};

// Invalidates the rate key of every profile, so the next step recomputes each rate it
// uses (one power per profile) as a planner without the cache would.
template <class P>
void ForgetRates(P& p) {
    if constexpr (requires { P::ProfileCount; }) {
        for (auto& profile : p.profiles)
            profile.rateKey[0] = -1;
    } else {
        for (auto& set : p.profiles)
            for (auto& profile : set)
                profile.rateKey[0] = -1;
    }
}

template <class P, bool Recompute>
void BM_Crowd(benchmark::State& state) {
    const long beforeCrowd = BenchSupport::Allocations();
    Crowd<P> crowd;
    if (CountsAllocations && BenchSupport::Allocations() == beforeCrowd) {
        state.SkipWithError("the allocation counter saw none of the crowd's allocations");
        return;
    }
    long allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < CrowdSize; ++i) {
            crowd.planners[i] = crowd.start[i];
            crowd.values[i] = JPM::Vec3<double>{};
        }
        const long before = BenchSupport::Allocations();
        state.ResumeTiming();
        for (int n = 0; n < CrowdSteps; ++n) {
            for (int i = 0; i < CrowdSize; ++i) {
                P& p = crowd.planners[i];
                if constexpr (Recompute)
                    ForgetRates(p);
                JPM::Vec3<double> target = crowd.targets[i];
                p.Step(crowd.values[i], target);
            }
        }
        benchmark::DoNotOptimize(crowd.values.data());
        allocated += BenchSupport::Allocations() - before;
    }
    if (CountsAllocations)
        state.counters["allocations_per_step"] =
            static_cast<double>(allocated) / (static_cast<double>(state.iterations()) * CrowdSteps * CrowdSize);
    state.SetItemsProcessed(state.iterations() * CrowdSteps * CrowdSize);
}

using Plain3 = JPM::Omega<JPM::JPVec3, double, JPM::MapCTC, 3, 20>;
using Switched3 = JPM::OmegaSwitched<JPM::JPVec3, double, JPM::MapCTC, 3, 20>;
// A crowd this size is memory-bound, and other processes' use of the shared cache shows
// in single runs: the median of a few is the figure to compare.
#define JPM_CROWD(planner, recompute, name)                                                      \
    BENCHMARK(BM_Crowd<planner, recompute>)                                                       \
        ->Name(name)                                                                              \
        ->Unit(benchmark::kMillisecond)                                                           \
        ->Repetitions(5)                                                                          \
        ->DisplayAggregatesOnly(true)
JPM_CROWD(Plain3, false, "BM_Crowd10s/Plain3/CachedRates");
JPM_CROWD(Plain3, true, "BM_Crowd10s/Plain3/RecomputedPower");
JPM_CROWD(Switched3, false, "BM_Crowd10s/Switched3/CachedRates");
JPM_CROWD(Switched3, true, "BM_Crowd10s/Switched3/RecomputedPower");
#undef JPM_CROWD

}  // namespace

int main(int argc, char** argv) {
    Debug::CreateLogger();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ZynLib::ShutdownLog();
    return 0;
}
