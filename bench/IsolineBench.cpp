// Isoline drawing on the hot path of every curved solid in a conversion (the
// renderer keeps no isolines): isoline draws per second for a cylinder band,
// a sphere, a torus, a trimmed NURBS patch and a body of 500 faces at
// ISOLINES 4 and 16 and at the same counts given per direction (a surface's
// own), and edge wires per second for the same bodies.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "gi/WzGiDummyDraw.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/tess/edges/wrEdgeWiresImpl.h"
#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"
#include "modeler/brep_render/wrDrawBrepImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "tests/modeler/brep/BrepMockBody.h"

namespace
{
constexpr double kIsoPi = 3.14159265358979323846;

// A bicubic 6 x 6 sheet over [0, 3] x [0, 3] with a gentle bump.
WzGeNurbSurface* isoSheet()
{
    WzArray<WzGePoint3d> points;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) points.append(WzGePoint3d(i, j, 0.4 * std::sin(i * 0.9) * std::cos(j * 0.6)));
    WzArray<double> k;
    for (int i = 0; i < 4; ++i) k.append(0.0);
    for (int i = 1; i < 3; ++i) k.append(double(i));
    for (int i = 0; i < 4; ++i) k.append(3.0);
    return new WzGeNurbSurface(3, 3, 0, 0, 6, 6, points, WzArray<double>(), WzGeKnotVector(k), WzGeKnotVector(k));
}

// Body kinds: 0 cylinder band, 1 sphere, 2 torus, 3 trimmed NURBS patch,
// 4 a grid of 500 cylinder-patch faces.
std::unique_ptr<brep_mock::MockBody> isoBody(int kind)
{
    auto body = std::make_unique<brep_mock::MockBody>();
    if (kind == 0)
    {
        brep_mock::buildCylinderBand(*body, 1.5, 4.0);
        body->faceList[0]->makeSurface = [] {
            return new WzGeCylinder(1.5, WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                    WzGeInterval(0, 4.0), 0, 2 * kIsoPi);
        };
    }
    else if (kind == 1 || kind == 2)
    {
        // A closed surface without loops: the face is the whole domain.
        body->addFace();
        if (kind == 1)
            body->faceList[0]->makeSurface = [] {
                return new WzGeSphere(3, WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kIsoPi / 2,
                                      kIsoPi / 2, -kIsoPi, kIsoPi);
            };
        else
            body->faceList[0]->makeSurface = [] {
                return new WzGeTorus(5, 1, WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kIsoPi,
                                     kIsoPi, -kIsoPi, kIsoPi);
            };
    }
    else if (kind == 3)
    {
        const std::unique_ptr<WzGeNurbSurface> sheet(isoSheet());
        int v[4];
        const double uv[4][2] = {{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}};
        for (int i = 0; i < 4; ++i) v[i] = body->addVertex(sheet->evalPoint(WzGePoint2d(uv[i][0], uv[i][1])));
        const int f = body->addPolygonFace({{v[0], v[1], v[2], v[3]}});
        body->faceList[std::size_t(f)]->makeSurface = [] { return isoSheet(); };
        body->faceList[std::size_t(f)]->kindValue = kNurbSurface;
        body->linkPartners();
    }
    else
    {
        // 500 patches of one cylinder, 20 around by 25 along.
        const int around = 20, along = 25;
        const auto at = [&](int i, int j) { return j * (around + 1) + i; };
        for (int j = 0; j <= along; ++j)
            for (int i = 0; i <= around; ++i)
            {
                const double a = -kIsoPi + 2 * kIsoPi * i / around;
                body->addVertex(WzGePoint3d(2 * std::cos(a), 2 * std::sin(a), 0.4 * j));
            }
        for (int j = 0; j < along; ++j)
            for (int i = 0; i < around; ++i)
            {
                const int f = body->addPolygonFace({{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}});
                body->faceList[std::size_t(f)]->makeSurface = [] {
                    return new WzGeCylinder(2, WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                            WzGeInterval(0, 10), -kIsoPi, kIsoPi);
                };
            }
        body->linkPartners();
    }
    return body;
}

void BM_IsolineDraw(benchmark::State& state)
{
    const auto body = isoBody(int(state.range(0)));
    WzBrBrep brep;
    brep.setImplementation(body.get());
    wrIsolineRequest request;
    request.countU = request.count = std::int32_t(state.range(1));
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> draw(traits);
    wrDrawBrep drawer(request);
    for (auto _ : state) drawer.drawBody(brep, &draw);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsolineDraw)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {4, 16}})
    ->ArgNames({"body", "isolines"})
    ->Unit(benchmark::kMicrosecond);

// The surfaces' own counts (mode 0x10): every face's box split per direction.
void BM_IsolineDrawPerDirection(benchmark::State& state)
{
    const auto body = isoBody(int(state.range(0)));
    WzBrBrep brep;
    brep.setImplementation(body.get());
    wrIsolineRequest request;
    request.countU = request.count = std::int32_t(state.range(1));
    request.perDirection = true;
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> draw(traits);
    wrDrawBrep drawer(request);
    for (auto _ : state) drawer.drawBody(brep, &draw);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsolineDrawPerDirection)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {4, 16}})
    ->ArgNames({"body", "isolines"})
    ->Unit(benchmark::kMicrosecond);

void BM_EdgeWires(benchmark::State& state)
{
    const auto body = isoBody(int(state.range(0)));
    WzBrBrep brep;
    brep.setImplementation(body.get());
    wrRenderSettings settings;
    for (auto _ : state)
    {
        wrFaceTable table;
        table.buildFaceTable(brep, &settings);
        WzArray<WzGePoint3d> pool;
        wrEdgeWires wires(pool);
        benchmark::DoNotOptimize(wires.buildWires(brep, table, settings, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EdgeWires)->DenseRange(0, 4)->ArgName("body")->Unit(benchmark::kMicrosecond);
} // namespace
