// A small spline of a detail drawing sampled at the extents' deviation (the
// floor relative to its size): every sample point, and only the box of the
// samples, as the extents pass measures it.

#include <benchmark/benchmark.h>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

namespace
{
// A cubic of seven control points, 0.036 units across, far from the origin
// in a drawing of hundreds of units.
WzGeNurbCurve3d detailSpline()
{
    const double knots[] = {0, 0, 0, 0, 0.21, 0.47, 0.73, 1, 1, 1, 1};
    WzArray<WzGePoint3d> points;
    const double offsets[][2] = {{0, 0}, {0.004, 0.011}, {0.012, 0.016}, {0.019, 0.008},
                                 {0.026, 0.002}, {0.031, 0.012}, {0.036, 0.018}};
    for (const auto& o : offsets)
        points.append(WzGePoint3d(771.886 + o[0], 450.214 + o[1], 0.0));
    return WzGeNurbCurve3d(3, WzGeKnotVector(11, knots), points);
}

constexpr double kExtentsDeviation = 3.6e-7;

void BM_SplineSamplePoints(benchmark::State& state)
{
    const WzGeNurbCurve3d curve = detailSpline();
    WzArray<WzGePoint3d> points;
    for (auto _ : state)
    {
        curve.getSamplePoints(curve.startParam(), curve.endParam(), kExtentsDeviation, points);
        benchmark::DoNotOptimize(points.length());
    }
    state.counters["points"] = double(points.length());
}
BENCHMARK(BM_SplineSamplePoints)->Unit(benchmark::kMicrosecond);

void BM_SplineSampleExtents(benchmark::State& state)
{
    const WzGeNurbCurve3d curve = detailSpline();
    WzGeExtents3d box;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.getSampleExtents(curve.startParam(), curve.endParam(), kExtentsDeviation, box));
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_SplineSampleExtents)->Unit(benchmark::kMicrosecond);
} // namespace
