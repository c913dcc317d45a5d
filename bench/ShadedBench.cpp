// Shaded drawing on the hot path of shaded views and of silhouettes (which
// tessellate first): triangles per second and peak heap bytes per face for
// a cube (planar path), a cylinder band, a sphere and a torus (parameter
// grid), a NURBS patch (parameter grid and NURBS trimmed grid) and a body of
// 500 faces (planes, and NURBS patches on both grids); render-cache replays
// per second and silhouette draws per second from the cache.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiViewport.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "tests/modeler/brep/BrepMockBody.h"

namespace
{
constexpr double kShadedPi = 3.14159265358979323846;

// A bicubic 6 x 6 sheet over [0, 3] x [0, 3] with a gentle bump; its
// boundary is bent, so the face is the square of its corners' straight edges
// traced on it (as the isoline benchmark's patch).
WzGeNurbSurface* shadedSheet()
{
    // The 36 control points run from 0 to 5 in x and y, while both parameters run from 0 to 3;
    // parameter values are therefore not coordinates. The inner loop steps j, so points with the
    // same i lie together.
    WzArray<WzGePoint3d> points;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) points.append(WzGePoint3d(i, j, 0.4 * std::sin(i * 0.9) * std::cos(j * 0.6)));
    // Clamped knots 0,0,0,0,1,2,3,3,3,3: ten values, as 6 control points of degree 3 need (6 + 3 +
    // 1). Changing the point count or the degree means changing these loops too.
    WzArray<double> k;
    for (int i = 0; i < 4; ++i) k.append(0.0);
    for (int i = 1; i < 3; ++i) k.append(double(i));
    for (int i = 0; i < 4; ++i) k.append(3.0);
    // The caller owns the returned surface.
    return new WzGeNurbSurface(3, 3, 0, 0, 6, 6, points, WzArray<double>(), WzGeKnotVector(k), WzGeKnotVector(k));
}

// A bilinear patch over one grid cell of a flat sheet.
WzGeNurbSurface* cellPatch(double x, double y)
{
    WzArray<WzGePoint3d> points;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) points.append(WzGePoint3d(x + i, y + j, 0));
    // Four knots for 2 control points of degree 1 (2 + 1 + 1), so the parameters 0 to 1 span
    // exactly one cell.
    const double k[] = {0, 0, 1, 1};
    return new WzGeNurbSurface(1, 1, 0, 0, 2, 2, points, WzArray<double>(), WzGeKnotVector(4, k),
                               WzGeKnotVector(4, k));
}

// Bodies: 0 cube, 1 cylinder band, 2 sphere, 3 torus, 4 NURBS patch, 5 500
// plane faces, 6 500 NURBS faces.
std::unique_ptr<brep_mock::MockBody> shadedBody(int kind)
{
    auto body = std::make_unique<brep_mock::MockBody>();
    if (kind == 0)
    {
        brep_mock::buildBox(*body, 2, 3, 4);
        for (brep_mock::MockFace* f : body->faceList)
        {
            // The plane through the face's loop, its normal by the winding.
            std::vector<WzGePoint3d> pts;
            // Takes the point where each coedge begins in loop direction: the edge's start when
            // the sense agrees, its end when it is reversed. Without this the points would be out
            // of order and the normal wrong.
            for (const brep_mock::MockCoedge* c : f->loops[0]->coedges)
                pts.push_back(c->sense ? c->pEdge->pStart->position : c->pEdge->pEnd->position);
            // Needs the first three points not to be collinear, or the cross product has no
            // direction; the corners of a box face meet this.
            const WzGeVector3d n = (pts[1] - pts[0]).crossProduct(pts[2] - pts[1]).normal();
            const WzGePoint3d o = pts[0];
            // Captured by value, because the function is called after pts and this loop pass are
            // gone. Each call makes a new surface.
            f->makeSurface = [o, n] { return new WzGePlane(o, n); };
        }
    }
    else if (kind == 1)
    {
        brep_mock::buildCylinderBand(*body, 1.5, 4.0);
        body->faceList[0]->makeSurface = [] {
            return new WzGeCylinder(1.5, WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                    WzGeInterval(0, 4.0), 0, 2 * kShadedPi);
        };
        body->faceList[0]->kindValue = kCylinder;
    }
    else if (kind == 2 || kind == 3)
    {
        // No vertices or loops are added for the sphere and torus: the surfaces below are given
        // their full closed parameter ranges instead.
        body->addFace();
        if (kind == 2)
            body->faceList[0]->makeSurface = [] {
                return new WzGeSphere(3, WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                      -kShadedPi / 2, kShadedPi / 2, -kShadedPi, kShadedPi);
            };
        else
            body->faceList[0]->makeSurface = [] {
                return new WzGeTorus(5, 1, WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                     -kShadedPi, kShadedPi, -kShadedPi, kShadedPi);
            };
        body->faceList[0]->kindValue = kind == 2 ? kSphere : kTorus;
    }
    else if (kind == 4)
    {
        // Used only to place the corners, and freed at the end of this branch; the face makes its
        // own sheet through makeSurface.
        const std::unique_ptr<WzGeNurbSurface> sheet(shadedSheet());
        int v[4];
        const double uv[4][2] = {{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}};
        // Evaluating the corners on the sheet puts the vertices exactly on the surface. Their
        // parameters, 0.5 to 2.5, keep the face inside the sheet's 0 to 3.
        for (int i = 0; i < 4; ++i) v[i] = body->addVertex(sheet->evalPoint(WzGePoint2d(uv[i][0], uv[i][1])));
        const int f = body->addPolygonFace({{v[0], v[1], v[2], v[3]}});
        body->faceList[std::size_t(f)]->makeSurface = [] { return shadedSheet(); };
        body->faceList[std::size_t(f)]->kindValue = kNurbSurface;
        body->linkPartners();
    }
    else
    {
        const int nx = 25, ny = 20;
        // Index of a grid vertex, with 26 vertices to a row: at(2, 3) = 3 * 26 + 2 = 80. It holds
        // only while the body starts empty and the vertices are added row by row, as the next loop
        // does.
        const auto at = [&](int i, int j) { return j * (nx + 1) + i; };
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) body->addVertex(WzGePoint3d(i, j, 0));
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
            {
                // The corners run counter-clockwise seen from +z, which agrees with the plane
                // normal (0, 0, 1) used below. 25 x 20 cells give the 500 faces.
                const int f = body->addPolygonFace({{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}});
                brep_mock::MockFace* face = body->faceList[std::size_t(f)];
                const double x = i, y = j;
                if (kind == 5)
                {
                    face->makeSurface = [] { return new WzGePlane(WzGePoint3d(), WzGeVector3d(0, 0, 1)); };
                }
                else
                {
                    // x and y are captured by value, so each face keeps its own cell after the
                    // loop has moved on.
                    face->makeSurface = [x, y] { return cellPatch(x, y); };
                    face->kindValue = kNurbSurface;
                }
            }
        // Called once all faces exist, since neighbouring cells share edges with faces added
        // later.
        body->linkPartners();
    }
    return body;
}

class ShadedBenchViewport : public WzGiDummyViewport
{
public:
    // An oblique direction, along none of the axes of the bodies, so no box face is seen edge-on.
    WzGeVector3d viewDirection() const override { return WzGeVector3d(0.3, -0.8, 0.5).normal(); }
};

// Counts what is drawn; samples the live heap at every shell.
class ShadedBenchGeometry : public WzGiDummyViewportGeometry
{
public:
    void shell(std::uint32_t, const WzGePoint3d*, std::uint32_t faceListSize, const std::int32_t*,
               const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        // A triangle takes four entries in a face list, its vertex count and three indices, so 48
        // entries are 12 triangles. The count is right only while every face in the shell is a
        // triangle.
        triangles += faceListSize / 4;
        ++shells;
        // Off by default, so that the timed draws do not pay for the heap query. Memory taken and
        // freed between two shells is not seen.
        if (sampleHeap) peak = std::max(peak, mallinfo2().uordblks);
    }
    void polyline(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, std::int64_t) override { ++lines; }
    std::uint64_t triangles = 0, shells = 0, lines = 0;
    bool sampleHeap = false;
    std::size_t peak = 0;
};

class ShadedBenchDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return view; }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }
    // Reference counting does nothing: these objects live on the stack, and their scope alone ends
    // their life.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // Mutable because the const accessors above hand out non-const references to these members.
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<ShadedBenchGeometry> geometry_;
    mutable WzStaticRxObject<ShadedBenchViewport> view;
};

// Keeps a body and all that draws it together. The member order matters: destruction runs
// backwards, so the renderer goes before the settings, brep and body it was pointed at. The
// renderer is given addresses of members, so a run must stay where it was built.
struct ShadedRun
{
    explicit ShadedRun(int kind, bool nurbsGrid) : body(shadedBody(kind))
    {
        brep.setImplementation(body.get());
        // The settings are filled in before the renderer receives them.
        settings.maxNormalAngle = 10;
        settings.nurbsGridSwitch = nurbsGrid ? 1 : 0;
        renderer.setBrep(&brep);
        renderer.setSettings(&settings);
    }
    std::unique_ptr<brep_mock::MockBody> body;
    WzBrBrep brep;
    wrRenderSettings settings;
    WzBrepRendererImpl renderer;
};

// range(0): body kind; range(1): NURBS trimmed grid switch.
void BM_ShadedTessellate(benchmark::State& state)
{
    ShadedRun run(int(state.range(0)), state.range(1) != 0);
    run.renderer.disableCaching(true); // every draw tessellates
    // One draw outside the timing for the triangles and the heap peak.
    ShadedBenchDraw probe;
    probe.geometry_.sampleHeap = true;
    // Read after the body and renderer are set up, so their memory is not counted in the peak.
    const std::size_t before = mallinfo2().uordblks;
    run.renderer.draw(&probe, WzBrepRendererImpl::kShaded, nullptr);
    const std::uint64_t triangles = probe.geometry_.triangles;
    // Shells stand in for faces, which assumes one shell for each face drawn. At least 1, so that
    // a draw without shells does not divide by zero.
    const double faces = double(std::max<std::uint64_t>(probe.geometry_.shells, 1));
    ShadedBenchDraw draw;
    // A second draw object with heap sampling left off; the probe's triangle count is used for the
    // rate, so this one's growing totals do not matter.
    for (auto _ : state) benchmark::DoNotOptimize(run.renderer.draw(&draw, WzBrepRendererImpl::kShaded, nullptr));
    // The count is for one draw; the library multiplies it by the iterations and divides by the
    // time. 1000 triangles over 200 iterations in 0.5 s give 400,000 per second.
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles"] = double(triangles);
    // The sizes are unsigned, so a peak not above the start is reported as 0 rather than wrapping
    // round. With 1,000,000 bytes before, a peak of 1,600,000 and 6 shells, the result is 100,000.
    state.counters["peakBytes/face"] = double(probe.geometry_.peak > before ? probe.geometry_.peak - before : 0) / faces;
}
// The grid switch is tried both ways only for bodies 4 and 6, the ones with NURBS faces.
BENCHMARK(BM_ShadedTessellate)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({5, 0})
    ->Args({6, 0})
    ->Args({6, 1})
    ->ArgNames({"body", "nurbsGrid"})
    ->Unit(benchmark::kMicrosecond);

void BM_ShadedCacheReplay(benchmark::State& state)
{
    ShadedRun run(int(state.range(0)), false);
    run.renderer.enableCaching();
    ShadedBenchDraw draw;
    // This untimed draw fills the cache, so caching must be enabled before it. The loop then
    // repeats the same draw with the same view and settings.
    run.renderer.draw(&draw, WzBrepRendererImpl::kShaded, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(run.renderer.draw(&draw, WzBrepRendererImpl::kShaded, nullptr));
    // Items are whole draws, not triangles.
    state.SetItemsProcessed(state.iterations());
}
// One curved face against 500 plane faces, to show how replay cost depends on the number of faces.
BENCHMARK(BM_ShadedCacheReplay)->Arg(2)->Arg(5)->ArgName("body")->Unit(benchmark::kMicrosecond);

void BM_ShadedSilhouettes(benchmark::State& state)
{
    ShadedRun run(int(state.range(0)), false);
    run.renderer.enableCaching();
    ShadedBenchDraw draw;
    // The first call does the tessellation outside the timing; the timed calls use the same
    // renderer and the same view direction.
    run.renderer.drawSilhouettes(&draw);
    for (auto _ : state) benchmark::DoNotOptimize(run.renderer.drawSilhouettes(&draw));
    state.SetItemsProcessed(state.iterations());
}
// Only the cylinder band, sphere and torus: smooth bodies, whose silhouettes depend on the view
// direction and not just on their edges.
BENCHMARK(BM_ShadedSilhouettes)->Arg(1)->Arg(2)->Arg(3)->ArgName("body")->Unit(benchmark::kMicrosecond);
} // namespace
