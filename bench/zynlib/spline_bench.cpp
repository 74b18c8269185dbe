// Evaluating a 64-segment composite spline: ours (binary search of the parameter table)
// beside a front-to-back scan of the table, the obvious way to find the segment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "zynlib/math/random.h"
#include "zynlib/math/spline.h"

namespace {

using Composite = Math::CompositeSpline<MemCategory(3)>;

constexpr int kSegments = 64;
constexpr int kQueries = 4096;

// A winding, climbing path of 65 points, like a long highway.
const Composite& Path() {
    static const Composite spline = [] {
        std::vector<Math::SplinePoint> points;
        std::vector<float> widths;
        for (int i = 0; i <= kSegments; ++i) {
            const float a = i * 0.35f;
            points.push_back({{1000.0f * i, 40.0f * std::sin(a * 0.5f), 2500.0f * std::sin(a)}, {}});
            widths.push_back(100.0f + 10.0f * (i % 7));
        }
        std::vector<Math::SplineTangentLengths> lengths;
        Composite result;
        result.Build(points, widths, lengths);
        result.ComputeLength(16);
        return result;
    }();
    return spline;
}

// Pinned parameters in random order, so the branch predictor cannot learn the segment.
const std::vector<float>& Queries() {
    static const std::vector<float> queries = [] {
        ZynLib::Random random(0x5911E);
        std::vector<float> result(kQueries);
        for (float& u : result)
            u = random.NextFloat(1.0f);
        return result;
    }();
    return queries;
}

void BM_CompositePosition(benchmark::State& state) {
    const Composite& spline = Path();
    for (auto _ : state) {
        for (float u : Queries())
            benchmark::DoNotOptimize(spline.GetPosition(u));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
}

// The same mapping with the segment found by scanning the table from the front.
Math::Vector3 PositionByScan(const Composite& spline, float u) {
    const auto& knots = spline.GetKnots();
    const auto& segments = spline.GetSegments();
    size_t k = 0;
    while (k + 1 < segments.size() && knots[k + 1].parameter < u)
        ++k;
    const auto& segment = segments[k];
    const float local = (u - knots[k].parameter) * spline.GetLength() / segment.spline.GetLength();
    return segment.offset + segment.spline.GetPosition(local);
}

void BM_CompositePositionLinearScan(benchmark::State& state) {
    const Composite& spline = Path();
    for (auto _ : state) {
        for (float u : Queries())
            benchmark::DoNotOptimize(PositionByScan(spline, u));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
}

// The path mesh's per-sample cost: a bank angle takes a delta and a tangent.
void BM_CompositeBankAngle(benchmark::State& state) {
    const Composite& spline = Path();
    for (auto _ : state) {
        for (float u : Queries())
            benchmark::DoNotOptimize(spline.GetBankAngle(u, 0.02f, 1.0f, 0.5f));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
}

BENCHMARK(BM_CompositePosition);
BENCHMARK(BM_CompositePositionLinearScan);
BENCHMARK(BM_CompositeBankAngle);

}  // namespace

BENCHMARK_MAIN();
