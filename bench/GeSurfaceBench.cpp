// NURBS surface queries as the B-rep renderer makes them: a point with two
// derivatives on a rational bicubic surface of 20 x 20 control points, and the
// parameter of a point on a surface whose control net spans a diagonal of 3
// (searched on its scaled copy).

#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"

namespace
{
WzGeKnotVector benchUniformKnots(int numCtrl, int degree)
{
    WzGeKnotVector k;
    const int spans = numCtrl - degree;
    for (int i = 0; i < degree + 1; ++i)
        k.append(0.0);
    for (int i = 1; i < spans; ++i)
        k.append(static_cast<double>(i) / spans);
    for (int i = 0; i < degree + 1; ++i)
        k.append(1.0);
    return k;
}

// A wavy bicubic sheet of n x n control points spanning size x size (plus
// its waves), weights varying over the net when rational.
WzGeNurbSurface benchSheet(int n, double size, bool rational)
{
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const double x = size * i / (n - 1), y = size * j / (n - 1);
            points.append(WzGePoint3d(x + 10.0, y - 4.0, 0.1 * size * std::sin(3.0 * i / n) * std::cos(2.0 * j / n)));
            if (rational)
                weights.append(1.0 + 0.5 * std::sin(0.7 * i + 0.3 * j));
        }
    const WzGeKnotVector k = benchUniformKnots(n, 3);
    return WzGeNurbSurface(3, 3, 0, 0, n, n, points, weights, k, k);
}

void BM_NurbSurfaceEvalTwoDerivatives(benchmark::State& state)
{
    const WzGeNurbSurface s = benchSheet(20, 50.0, true);
    WzArray<WzGeVector3d> derivs;
    WzGeVector3d normal;
    int k = 0;
    for (auto _ : state)
    {
        const double u = (k % 97) / 96.0, v = ((k * 31) % 89) / 88.0;
        ++k;
        benchmark::DoNotOptimize(s.evalPoint(WzGePoint2d(u, v), 2, derivs, normal));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NurbSurfaceEvalTwoDerivatives);

void BM_NurbSurfaceParamOfSmallNet(benchmark::State& state)
{
    // A saddle in a box of 1 x 2 x 2 (diagonal 3).
    WzArray<WzGePoint3d> points;
    const int n = 6;
    const double last = n - 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            points.append(WzGePoint3d(i / last, 2.0 * j / last, 2.0 * i * j / (last * last)));
    const WzGeKnotVector k = benchUniformKnots(n, 3);
    WzGeNurbSurface s(3, 3, 0, 0, n, n, points, WzArray<double>(), k, k);
    int m = 0;
    for (auto _ : state)
    {
        const double u = 0.05 + 0.9 * (m % 13) / 12.0, v = 0.05 + 0.9 * ((m * 7) % 11) / 10.0;
        ++m;
        const WzGePoint3d p(u, 2.0 * v, 2.0 * u * v + 0.01);
        benchmark::DoNotOptimize(s.paramOf(p));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NurbSurfaceParamOfSmallNet);
} // namespace
