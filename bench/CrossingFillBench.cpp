// Fills of outlines that cross themselves heavily: a star polygon whose every
// edge crosses most of the others. The hatch fill shell goes through the sweep
// line, the wipeout triangles through the even-odd union; both stop at their
// work budgets, so the time per fill stays bounded.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/tess/WzGeHatchStrokes.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "runtime/errors/WzError.h"

namespace
{
// Vertex i joined to vertex i + step on a circle: with step near n / 2 about
// n * step crossings.
std::vector<WzGePoint2d> crossingStar(int n, int step)
{
    std::vector<WzGePoint2d> out;
    for (int i = 0; i < n; ++i)
    {
        const double t = 2 * std::numbers::pi * double((std::int64_t(i) * step) % n) / n + 0.123;
        out.emplace_back(100 * std::cos(t), 100 * std::sin(t));
    }
    return out;
}

void BM_HatchFillCrossingStar(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<WzGePoint2d> star = crossingStar(n, n / 2 - 1);
    WzArray<WzGeHatchSegment2d> segs;
    WzArray<std::int32_t> ids, flags;
    flags.append(1);
    for (std::size_t i = 0; i < star.size(); ++i)
    {
        segs.append(WzGeHatchSegment2d{star[i], star[(i + 1) % star.size()]});
        ids.append(0);
    }
    WzGeEqualStepHatchStrokes unused(0, 1);
    std::size_t faces = 0;
    for (auto _ : state)
    {
        WzArray<WzGeHatchSegment2d> strokes;
        WzGeHatchFillShell shell;
        try
        {
            computeHatchStrokesX(segs, ids, flags, unused, 0, WzGeHatchOutput::kFillShell, strokes,
                                 WzGeTolerance(1e-10, 1e-9), nullptr, &shell);
        }
        catch (const WzError&)
        {
            // The budget ran out: no shell, which is the outcome measured.
            shell = WzGeHatchFillShell();
        }
        faces = shell.faces.length() / 4;
        benchmark::DoNotOptimize(faces);
    }
    state.counters["triangles"] = double(faces);
}
BENCHMARK(BM_HatchFillCrossingStar)->Arg(1001)->Arg(4001)->Unit(benchmark::kMillisecond);

void BM_WipeoutStripsCrossingStar(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<WzGePoint2d> star = crossingStar(n, n / 2 - 1);
    std::int64_t triangles = 0;
    for (auto _ : state)
    {
        WzArray<std::int32_t> faces;
        WzArray<WzGePoint3d> points;
        triangles = triangulateByStrips(star.data(), std::int64_t(star.size()), faces, points, WzGeMatrix3d());
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_WipeoutStripsCrossingStar)->Arg(1001)->Arg(10001)->Unit(benchmark::kMillisecond);
} // namespace
