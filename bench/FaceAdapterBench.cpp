// The face surface adapters on the hot path of every mesh vertex and
// isoline point: point inversions and evaluations per second per kind (the
// analytic kinds, a 10 x 10 NURBS, a surface of revolution through the
// adapter of other kinds), edge traces per second, and node and edge
// allocations per second from pools after a rewind.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep_render/tess/adapters/wrConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrNurbSurfaceImpl.h"
#include "modeler/brep_render/tess/adapters/wrPlaneImpl.h"
#include "modeler/brep_render/tess/adapters/wrSphereImpl.h"
#include "modeler/brep_render/tess/adapters/wrTorusImpl.h"
#include "modeler/brep_render/tess/adapters/wrUnkSurfaceImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeRegisterImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"

namespace
{
// Measures the speed of the surface adapters that face tessellation works through, along with edge
// tracing and the node and edge pools. A kind number from 0 to 8 picks an adapter and its label,
// and the sampler spreads parameter pairs over that adapter's surface. The evaluation benchmark
// feeds those pairs in directly, while the inversion benchmark first turns them into surface
// points, outside the timed loop. The edge and pool benchmarks build their own objects. The
// analytic surfaces share one tilted frame placed away from the origin.
constexpr double kBenchPi = 3.14159265358979323846;
const WzGeVector3d kAxis = WzGeVector3d(0.3, -0.5, 0.81).normal();
// Built from kAxis, so it must stay below it: constants at namespace scope in one file are
// initialized in the order they are written.
const WzGeVector3d kRef = kAxis.perpVector().normal();
const WzGePoint3d kAt(2.5, -1.25, 4.0);

// A 10 x 10 bicubic sheet with a gentle bump.
WzGeNurbSurface* nurbs10()
{
    WzArray<WzGePoint3d> points;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) points.append(WzGePoint3d(i, j, 0.5 * std::sin(i * 0.7) * std::cos(j * 0.5)));
    // Clamped cubic knots: 4 zeros, 1 to 6, then 4 sevens. That makes 14, which is the 10 control
    // points plus the degree 3 plus 1; a change in the number of points must change the knots with
    // it.
    WzArray<double> k;
    for (int i = 0; i < 4; ++i) k.append(0.0);
    for (int i = 1; i < 7; ++i) k.append(double(i));
    for (int i = 0; i < 4; ++i) k.append(7.0);
    return new WzGeNurbSurface(3, 3, 0, 0, 10, 10, points, WzArray<double>(), WzGeKnotVector(k), WzGeKnotVector(k));
}

// The number also indexes kKindNames and comes from the DenseRange(0, 8) of two benchmarks. A new
// kind needs a case, a name at the same position and wider ranges, or it falls into the default
// branch.
std::unique_ptr<wrSurface> adapterOf(int kind)
{
    switch (kind)
    {
    // The two directions are unit vectors perpendicular to kAxis, so the plane's normal runs along
    // kAxis.
    case 0: return std::make_unique<wrPlane>(new WzGePlane(kAt, kRef, kAxis.crossProduct(kRef)));
    case 1: return std::make_unique<wrSphere>(new WzGeSphere(3, kAt, kAxis, kRef, -kBenchPi / 2, kBenchPi / 2, -kBenchPi, kBenchPi));
    case 2: return std::make_unique<wrCylinder>(new WzGeCylinder(2, kAt, kAxis, kRef, WzGeInterval(-3, 5), -kBenchPi, kBenchPi));
    case 3:
        return std::make_unique<wrCone>(new WzGeCone(std::cos(0.5), std::sin(0.5), kAt, 2, kAxis, kRef,
                                                     WzGeInterval(-1, 2), -kBenchPi, kBenchPi));
    case 4: return std::make_unique<wrTorus>(new WzGeTorus(5, 1, kAt, kAxis, kRef, -kBenchPi, kBenchPi, -kBenchPi, kBenchPi));
    case 5:
        return std::make_unique<wrEllipCylinder>(
            new WzGeEllipCylinder(1.5, 3, kAt, kAxis, kRef, WzGeInterval(-2, 2), -kBenchPi, kBenchPi));
    case 6:
        return std::make_unique<wrEllipCone>(new WzGeEllipCone(std::cos(0.6), std::sin(0.6), kAt, 1, 2, kAxis, kRef,
                                                               WzGeInterval(-1, 1), -kBenchPi, kBenchPi));
    case 7: return std::make_unique<wrNurbSurface>(nurbs10());
    // Kind 8 takes the same torus as kind 4, so the two rates compare the general adapter with the
    // dedicated one on equal geometry.
    default:
        // A surface of revolution drawn through the adapter of other kinds.
        return std::make_unique<wrUnkSurface>(
            new WzGeTorus(5, 1, kAt, kAxis, kRef, -kBenchPi, kBenchPi, -kBenchPi, kBenchPi), nurbs10());
    }
}

const char* const kKindNames[] = {"plane",         "sphere",         "cylinder", "cone", "torus", "ellipCylinder",
                                  "ellipCone",     "nurbs10x10",     "revolvedThroughUnk"};

// Parameters spread over the inner part of the envelope.
std::vector<WzGePoint2d> samplesOf(const wrSurface& a, int n)
{
    WzGeInterval iu(1e-12), iv(1e-12);
    a.geSurface().getEnvelope(iu, iv);
    // A direction without bounds, as on a plane, gets the range -5 to 5, since there is no finite
    // envelope to spread samples over.
    const double u0 = iu.isBounded() ? iu.lowerBound() : -5, u1 = iu.isBounded() ? iu.upperBound() : 5;
    const double v0 = iv.isBounded() ? iv.lowerBound() : -5, v1 = iv.isBounded() ? iv.upperBound() : 5;
    std::vector<WzGePoint2d> out;
    for (int i = 0; i < n; ++i)
    {
        // Multiplying by 37 and 61 modulo n scatters neighbouring samples, so consecutive queries
        // don't creep along the surface. With n = 256 both factors are odd and no residue repeats:
        // i = 1 gives s = 0.05 + 0.9 * 37 / 256, about 0.18, and t about 0.26. Both stay between
        // 0.05 and 0.95, away from seams and poles.
        const double s = 0.05 + 0.9 * ((i * 37) % n) / double(n), t = 0.05 + 0.9 * ((i * 61) % n) / double(n);
        out.emplace_back(u0 + s * (u1 - u0), v0 + t * (v1 - v0));
    }
    return out;
}

void BM_AdapterInversion(benchmark::State& state)
{
    const std::unique_ptr<wrSurface> a = adapterOf(int(state.range(0)));
    state.SetLabel(kKindNames[state.range(0)]);
    std::vector<WzGePoint3d> points;
    // Evaluated before the loop, so that only the inversion is timed. Each point comes from the
    // adapter's own surface.
    for (const WzGePoint2d& uv : samplesOf(*a, 256)) points.push_back(a->geSurface().evalPoint(uv));
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a->paramOfPoint(points[i], 0.0));
        i = (i + 1) % points.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdapterInversion)->DenseRange(0, 8);

void BM_AdapterEvaluation(benchmark::State& state)
{
    const std::unique_ptr<wrSurface> a = adapterOf(int(state.range(0)));
    state.SetLabel(kKindNames[state.range(0)]);
    // The same 256 pairs as in the inversion benchmark, so both rates of a kind cover the same
    // places.
    const std::vector<WzGePoint2d> params = samplesOf(*a, 256);
    std::size_t i = 0;
    WzGePoint3d p;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(evalSurfacePoint(p, a->geSurface(), params[i]));
        i = (i + 1) % params.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdapterEvaluation)->DenseRange(0, 8);

// A circle across the seam of a cylinder, traced into its parameter plane
// with fresh samples each time (the scratch entry of the register).
void BM_EdgeTrace(benchmark::State& state)
{
    wrCylinder cyl(new WzGeCylinder(2, kAt, kAxis, kRef, WzGeInterval(-3, 5), -kBenchPi, kBenchPi));
    wrEdgeRegister reg;
    cyl.edgeCursor = &reg;
    cyl.deviation = 0.01;
    // Radius 2 equals the cylinder's and the height 0.5 lies within its -3 to 5, so the whole
    // circle is on the surface.
    const WzGeCircArc3d circle(kAt + kAxis * 0.5, kAxis, kRef, 2, 0, 2 * kBenchPi);
    // Passed as both ends of the edge because the circle is closed. The angle 0.4 keeps the start
    // off the seam at pi.
    const WzGePoint3d start = circle.evalPoint(0.4);
    WzArray<WzGePoint2d> out;
    for (auto _ : state)
    {
        reg.noteEdge(WzBrEdge(), false);
        // Empties the array, so that no points of the previous pass are left in it.
        out.setLogicalLength(0);
        cyl.edgeParamPoints(start, start, true, true, circle, nullptr, &out);
        benchmark::DoNotOptimize(out.length());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EdgeTrace);

// 1,000 nodes joined by 1,000 edges per face, the pools rewound after each.
void BM_PoolAllocationAfterRewind(benchmark::State& state)
{
    stNodePool nodes;
    stEdgePool edges;
    for (auto _ : state)
    {
        // The head of the chain: 1,000 edges in a row need one node more than there are edges.
        stNode* previous = nodes.allocate();
        for (int i = 0; i < 1000; ++i)
        {
            stNode* n = nodes.allocate();
            n->u = i;
            n->v = 0.5 * i;
            benchmark::DoNotOptimize(edges.newEdge(previous, n, 1));
            previous = n;
        }
        // Rewinding gives the storage back for the next pass, so no node or edge pointer may be
        // used afterwards; previous ends with the pass.
        nodes.rewind();
        edges.rewind();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_PoolAllocationAfterRewind);
} // namespace
