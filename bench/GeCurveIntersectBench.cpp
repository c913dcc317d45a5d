// The curve base's default intersection (both curves sampled at the default
// tolerance and met as polylines) on two crossing ellipses.

#include <benchmark/benchmark.h>

#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/curves/WzGeEllipArc3d.h"

namespace
{
// Times the general curve intersection on two ellipses lying in the plane z = 1. The call names
// WzGeCurve3dImpl explicitly, which turns off virtual dispatch: without the qualifier an override
// in the ellipse's own class would run instead. The result arrays are new in each pass, so the
// point count reported is that of the last pass alone. After the timing, the first ellipse is
// sampled at the same tolerance to report how fine its polyline is.
void BM_BaseIntersectionOfTwoEllipses(benchmark::State& state)
{
    const WzGeEllipArc3d a(WzGePoint3d(0.3, -0.2, 1.0), WzGeVector3d(1, 0.2, 0).normal(),
                           WzGeVector3d(-0.2, 1, 0).normal(), 5.0, 2.0);
    const WzGeEllipArc3d b(WzGePoint3d(1.0, 0.5, 1.0), WzGeVector3d(0.3, 1, 0).normal(),
                           WzGeVector3d(-1, 0.3, 0).normal(), 4.0, 1.5);
    const auto* impl = static_cast<const WzGeCurve3dImpl*>(a.impl());
    std::size_t found = 0;
    for (auto _ : state)
    {
        WzArray<WzGePoint3d> points;
        WzArray<double> onA;
        WzArray<double> onB;
        WzArray<WzGeInterval> overlapsA;
        WzArray<WzGeInterval> overlapsB;
        impl->WzGeCurve3dImpl::intersectWith(b, points, onA, onB, overlapsA, overlapsB,
                                             WzGeSettings::defaultTolerance);
        found = points.length();
        benchmark::DoNotOptimize(found);
    }
    state.counters["points"] = static_cast<double>(found);
    WzArray<WzGePoint3d> samples;
    a.getSamplePoints(nullptr, WzGeSettings::defaultTolerance.pointValue, samples);
    state.counters["samples"] = static_cast<double>(samples.length());
}
BENCHMARK(BM_BaseIntersectionOfTwoEllipses)->Unit(benchmark::kMillisecond);
} // namespace
