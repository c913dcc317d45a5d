// B-rep models built from client data: a closed control mesh of 100,000
// quads (a torus, whose quads are not planar and are cut in two) into a
// faceted body, one non-planar face of many corners cut into triangles (the
// largest is near the ear-cutting cap), and a planar region bounded by 1,000
// straight edges. Items processed are mesh faces, face corners or region
// edges.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/curves/WzGeLineSeg3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisPlanarRegion.h"
#include "modeler/acis/builders/CSubDMeshConverter.h"

namespace
{
ACIS::SubDMeshData brepBenchTorusMesh(int around, int across)
{
    ACIS::SubDMeshData m;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j)
        {
            const double u = 2.0 * std::numbers::pi * i / around, w = 2.0 * std::numbers::pi * j / across;
            const double r = 10.0 + 3.0 * std::cos(w);
            m.positions.push_back({r * std::cos(u), r * std::sin(u), 3.0 * std::sin(w)});
        }
    const auto at = [&](int i, int j) { return (i % around) * across + (j % across); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j)
            m.faces.insert(m.faces.end(), {4, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    return m;
}

void BM_SubDMeshToBody(benchmark::State& state)
{
    const ACIS::SubDMeshData mesh = brepBenchTorusMesh(400, 250);
    for (auto _ : state)
    {
        ACIS::File file;
        const std::int32_t result = ACIS::convertSubDMesh(file, mesh, false);
        if (result != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(file.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SubDMeshToBody)->Unit(benchmark::kMillisecond);

// Corners around a circle, every other one lifted: the face stays
// non-planar until it is cut down to a triangle.
void BM_SubDNonPlanarFace(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    ACIS::SubDMeshData mesh;
    mesh.faces.push_back(n);
    for (int i = 0; i < n; ++i)
    {
        const double a = 2.0 * std::numbers::pi * i / n;
        mesh.positions.push_back({4.0 * std::cos(a), 4.0 * std::sin(a), i % 2 ? 0.01 : 0.0});
        mesh.faces.push_back(i);
    }
    for (auto _ : state)
    {
        ACIS::File file;
        if (ACIS::convertSubDMesh(file, mesh, true) != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(file.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SubDNonPlanarFace)->Arg(1000)->Arg(5700)->Unit(benchmark::kMillisecond);

void BM_PlanarRegion1000Edges(benchmark::State& state)
{
    std::vector<std::unique_ptr<WzGeCurve3d>> curves;
    std::vector<const WzGeCurve3d*> loop;
    const int n = 1000;
    const auto corner = [&](int i) {
        const double a = 2.0 * std::numbers::pi * (i % n) / n;
        return WzGePoint3d(5.0 * std::cos(a), 5.0 * std::sin(a), 0.0);
    };
    for (int i = 0; i < n; ++i)
    {
        curves.push_back(std::make_unique<WzGeLineSeg3d>(corner(i), corner(i + 1)));
        loop.push_back(curves.back().get());
    }
    for (auto _ : state)
    {
        ACIS::File file;
        if (!ACIS::makePlanarRegionBody(file, loop.data(), n)) state.SkipWithError("region failed");
        benchmark::DoNotOptimize(file.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlanarRegion1000Edges)->Unit(benchmark::kMillisecond);
} // namespace
