// The grid paths of the shaded mode, face by face: triangles per second and
// the pool bytes one face takes (node and edge blocks, the largest record
// storage of a face) for a cylinder band, a sphere, a torus, a rational
// NURBS patch with a hole (the knot grid of the general path and the
// trimmed grid of the NURBS grid switch), a body of 500 curved faces, the
// grid lines of a hostile knot vector (items: lines laid), and the boundary
// refinement of loops that need many pieces (items: nodes made).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/tess/adapters/wrNurbSurfaceImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceCommonImpl.h"
#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"
#include "modeler/brep_render/tess/mesh/GridPathSupport.h"
#include "modeler/brep_render/tess/mesh/wrTrimGridImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kGridBenchPi = 3.14159265358979323846;

// Block capacity is summed, not the records in use, so a pool that holds one big block reports the
// whole block. Memory that a record owns outside itself is not counted. The product is taken in
// double, so large pools cannot overflow a 32-bit count.
template <class T> double poolBytes(const stPool<T>& pool)
{
    double bytes = 0.0;
    for (std::uint32_t i = 0; i < pool.blockCount(); ++i) bytes += double(pool.blockSize(i)) * sizeof(T);
    return bytes;
}

// Meshes every face of the body on the grid path once per iteration, the
// pools rewound after each face as the shaded driver does.
void meshBody(benchmark::State& state, brep_mock::MockBody& body)
{
    WzBrBrep brep;
    brep.setImplementation(&body);
    const wrRenderSettings settings;
    std::uint64_t triangles = 0, faces = 0;
    double bytes = 0.0;
    for (auto _ : state)
    {
        // The face table and the edge wires are built anew inside the timed loop, so the reported
        // rate covers the preparation of the body as well as the meshing of its faces.
        wrFaceTable table;
        table.buildFaceTable(brep, &settings);
        // The wires and every face's tessellation share this point array, so it is declared before
        // them and lives for the whole iteration.
        WzArray<WzGePoint3d> pool;
        wrEdgeWires wires(pool);
        // The wires are built from the face table, so the table comes first. A failure ends the
        // run with an error before any rate or counter is set.
        if (!wires.buildWires(brep, table, settings, nullptr))
        {
            state.SkipWithError("wires");
            return;
        }
        stNodePool nodes;
        stEdgePool edges;
        for (brep_mock::MockFace* f : body.faceList)
        {
            WzBrFace face;
            face.setImplementation(f);
            wrFaceInfo* info = table.findFaceInfo(face);
            // A face without table info is left out of the face count too, so it does not pull the
            // average down.
            if (!info) continue;
            wrFaceTess tess(info->surface.get(), &pool, &edges, &nodes);
            WzArray<stLoop> tris(0, -100);
            // Only a zero result adds triangles. A face that returns anything else still counts as
            // a face below and lowers triangles_per_face.
            if (grid_path::meshGridFace(tess, face, wires, edges, nodes, tris) == 0) triangles += tris.length();
            ++faces;
            // The loops in tess still point at pooled nodes here, but nothing reads them after the
            // rewind; both objects end with this pass, before the next face allocates.
            nodes.rewind();
            edges.rewind();
        }
        // The pools belong to the iteration, so each pass overwrites the figure and the counter
        // shows the last one. It is read after the final rewind and therefore rests on block
        // sizes, not on live records.
        bytes = poolBytes(nodes) + poolBytes(edges);
        benchmark::DoNotOptimize(pool.length());
    }
    state.SetItemsProcessed(std::int64_t(triangles));
    // The guard covers a body whose faces were all skipped, where the division would otherwise be
    // zero by zero.
    state.counters["triangles_per_face"] = faces ? double(triangles) / double(faces) : 0.0;
    state.counters["pool_bytes"] = bytes;
}

void BM_GridPathCylinderBand(benchmark::State& state)
{
    brep_mock::MockBody body;
    brep_mock::buildCylinderBand(body, 1.5, 4.0);
    // The surface has to agree with the band built above: the same radius 1.5, and a height
    // interval of 0 to 4.0 over a full turn. Otherwise the boundary would not lie on the surface
    // being meshed.
    body.faceList[0]->makeSurface = [] {
        return new WzGeCylinder(1.5, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, 4.0), 0, 2 * kGridBenchPi);
    };
    // The kind is set apart from the surface factory, so the two must be changed together.
    body.faceList[0]->kindValue = kCylinder;
    meshBody(state, body);
}
BENCHMARK(BM_GridPathCylinderBand);

// Each call allocates a new sphere of radius 3 over its full range, pole to pole and once around.
// The body of 500 faces relies on this to give each face its own surface.
WzGeSurface* benchSphere(const WzGePoint3d& c)
{
    return new WzGeSphere(3, c, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kGridBenchPi / 2, kGridBenchPi / 2,
                          -kGridBenchPi, kGridBenchPi);
}

void BM_GridPathSphere(benchmark::State& state)
{
    brep_mock::MockBody body;
    // No loop or edge is added here: the face covers a closed surface, and its extent comes from
    // the parameter ranges of the sphere.
    body.addFace();
    body.faceList[0]->makeSurface = [] { return benchSphere(WzGePoint3d(1, 2, 3)); };
    body.faceList[0]->kindValue = kSphere;
    meshBody(state, body);
}
BENCHMARK(BM_GridPathSphere);

void BM_GridPathTorus(benchmark::State& state)
{
    brep_mock::MockBody body;
    body.addFace();
    // Major radius 5 and minor radius 1 give a ring torus, with both angles running a full turn
    // from -pi to pi.
    body.faceList[0]->makeSurface = [] {
        return new WzGeTorus(5, 1, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kGridBenchPi,
                             kGridBenchPi, -kGridBenchPi, kGridBenchPi);
    };
    body.faceList[0]->kindValue = kTorus;
    meshBody(state, body);
}
BENCHMARK(BM_GridPathTorus);

// 500 spheres of one body: the pools are reused face after face.
void BM_GridPathBody500(benchmark::State& state)
{
    brep_mock::MockBody body;
    for (int i = 0; i < 500; ++i)
    {
        body.addFace();
        // The centres form 25 columns by 20 rows, 7 apart. With a diameter of 6 the spheres stay 1
        // apart; the last one, i = 499, sits at (168, 133, 0).
        const WzGePoint3d c(7.0 * (i % 25), 7.0 * (i / 25), 0);
        // The centre is captured by value because c ends with this pass of the loop, while the
        // factory is called later, during meshing.
        body.faceList.back()->makeSurface = [c] { return benchSphere(c); };
        body.faceList.back()->kindValue = kSphere;
    }
    meshBody(state, body);
}
BENCHMARK(BM_GridPathBody500)->Unit(benchmark::kMillisecond);

// A quarter cylinder of radius 2 as a rational patch, 4 spans around.
WzGeNurbSurface* benchPatch()
{
    // The weight cos(45 degrees) on the corner point makes the quadratic an exact circle. At u =
    // 0.5 the weighted sum is (0.5 + 0.7071) / 0.8536 = 1.4142 in both x and y, which is at
    // distance 2 from the axis.
    const double w = std::sqrt(0.5);
    WzArray<WzGePoint3d> pts;
    WzArray<double> weights;
    const WzGePoint3d ring[3] = {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const double rw[3] = {1, w, 1};
    // Points and weights are appended in the same order, with v running fastest, so the point for
    // (i, j) is at index 2 * i + j. The two arrays must stay in step.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
        {
            pts.append(ring[i] + WzGeVector3d(0, 0, 3.0 * j));
            weights.append(rw[i]);
        }
    // The knot counts follow from points + degree + 1: 3 + 2 + 1 = 6 around and 2 + 1 + 1 = 4
    // along. Both directions run from 0 to 1, which is the range the loops below are drawn in.
    const double ku[] = {0, 0, 0, 1, 1, 1};
    const double kv[] = {0, 0, 1, 1};
    return new WzGeNurbSurface(2, 1, 0, 0, 3, 2, pts, weights, WzGeKnotVector(6, ku), WzGeKnotVector(4, kv));
}

// This ring runs clockwise in (u, v) and the hole below runs counter-clockwise, so the two wind in
// opposite senses. The trimmed grid benchmark reverses this one for its own use.
const WzGePoint2d kPatchOuter[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const WzGePoint2d kPatchHole[4] = {{0.3, 0.3}, {0.62, 0.3}, {0.62, 0.5}, {0.3, 0.5}};

void BM_GridPathNurbsPatch(benchmark::State& state)
{
    wrNurbSurface nurbs(benchPatch());
    wrRenderSettings settings;
    settings.linesPerKnotSpan = 8;
    // The surface is handed the address of the settings, so they have to stay alive for as long as
    // it is used.
    nurbs.renderSettings = &settings;
    std::uint64_t triangles = 0;
    double bytes = 0.0;
    // The pools live across iterations and are rewound at the end of each, so later iterations do
    // not start with newly constructed pools.
    stNodePool nodes;
    stEdgePool edges;
    WzArray<WzGePoint3d> pool;
    for (auto _ : state)
    {
        wrFaceTess tess(&nurbs, &pool, &edges, &nodes);
        for (int l = 0; l < 2; ++l)
        {
            stLoop& loop = tess.appendLoop();
            // The first pass makes the outer loop with kind 2, the second the hole with kind 1.
            loop.kind = l == 0 ? 2 : 1;
            for (const WzGePoint2d& p : l == 0 ? kPatchOuter : kPatchHole)
            {
                stNode* n = nodes.allocate();
                n->u = p.x;
                n->v = p.y;
                loop.nodes.append(n);
            }
            // The edges are made once all four nodes exist. The modulo closes the ring, joining
            // node 3 back to node 0.
            for (std::uint32_t i = 0; i < 4; ++i) edges.newEdge(loop.nodes[i], loop.nodes[(i + 1) % 4], 1);
        }
        WzGeLineSeg2d scratch;
        // The order of the steps matters from here on. The boundary gets its extra nodes first,
        // then the grid lines are laid and crossed, the boundary sides are marked, and the regions
        // are built from the crossings and the loops.
        refineBoundary(tess, nurbs, true, nullptr, scratch);
        GridLineGroups u(edges, nodes), v(edges, nodes);
        GridEndList ends(edges, nodes);
        nurbs.tessellate(tess, u, v, ends);
        // This table carries the result of crossing the lines over to the region builder, which
        // takes it together with the loops.
        WzArray<WzArray<stNode*>> crossings(0, -100);
        crossGridLines(crossings, u, v, ends, edges, nodes, tess);
        markBoundarySides(tess.loops);
        WzArray<stLoop> tris(0, -100);
        buildRegions(crossings, tess.loops, tris, edges);
        shareTrianglesAcrossLinks(tris);
        triangles += tris.length();
        // The sizes are read before the rewind, while the records of this iteration are still in
        // place.
        bytes = poolBytes(nodes) + poolBytes(edges);
        nodes.rewind();
        edges.rewind();
    }
    state.SetItemsProcessed(std::int64_t(triangles));
    state.counters["pool_bytes"] = bytes;
}
BENCHMARK(BM_GridPathNurbsPatch);

// A hostile knot grid: 10,000 knots at 65,535 lines per span (6.5e8 lines
// asked), laid within the crossing budget.
void BM_GridPathHostileKnots(benchmark::State& state)
{
    // The end knots are doubled: 0, then 0 to 9997, then 9997 again. That makes 10,000 knots,
    // which is 9998 points + degree 1 + 1. The 9997 spans at 65,535 lines each ask for 655,153,395
    // lines.
    WzArray<double> ku;
    ku.append(0.0);
    for (int k = 0; k < 9998; ++k) ku.append(double(k));
    ku.append(9997.0);
    WzArray<WzGePoint3d> pts;
    // The row j = 0 stays at height 0 while the row j = 1 steps through 0, 0.2 and 0.4, so the
    // patch is not flat.
    for (int i = 0; i < 9998; ++i)
        for (int j = 0; j < 2; ++j) pts.append(WzGePoint3d(0.7 * i, 1.3 * j, 0.2 * (i % 3) * j));
    const double kv[] = {0, 0, 1, 1};
    wrNurbSurface nurbs(new WzGeNurbSurface(1, 1, 0, 0, 9998, 2, pts, WzArray<double>(),
                                            WzGeKnotVector(int(ku.length()), ku.asArrayPtr()), WzGeKnotVector(4, kv)));
    wrRenderSettings settings;
    settings.linesPerKnotSpan = 65535;
    nurbs.renderSettings = &settings;
    stNodePool nodes;
    stEdgePool edges;
    WzArray<WzGePoint3d> pool;
    std::uint64_t lines = 0;
    double bytes = 0.0;
    for (auto _ : state)
    {
        wrFaceTess tess(&nurbs, &pool, &edges, &nodes);
        stLoop& loop = tess.appendLoop();
        loop.kind = 2;
        // The loop is the full parameter rectangle, so its corners have to follow the knot range,
        // 0 to 9997 in u and 0 to 1 in v.
        for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(0, 1), WzGePoint2d(9997, 1), WzGePoint2d(9997, 0)})
        {
            stNode* n = nodes.allocate();
            n->u = p.x;
            n->v = p.y;
            loop.nodes.append(n);
        }
        for (std::uint32_t i = 0; i < 4; ++i) edges.newEdge(loop.nodes[i], loop.nodes[(i + 1) % 4], 1);
        GridLineGroups u(edges, nodes), v(edges, nodes);
        GridEndList ends(edges, nodes);
        nurbs.tessellate(tess, u, v, ends);
        // Lines are counted as laid. They are neither crossed nor turned into triangles here, and
        // the boundary is not refined first, so the time is that of the loop setup and the laying.
        lines += u.lineCount() + v.lineCount();
        bytes = poolBytes(nodes) + poolBytes(edges);
        nodes.rewind();
        edges.rewind();
    }
    state.SetItemsProcessed(std::int64_t(lines));
    state.counters["pool_bytes"] = bytes;
}
BENCHMARK(BM_GridPathHostileKnots)->Unit(benchmark::kMillisecond);

// A plane whose mesh grid is given outright, for the refinement rows.
class RefineBenchAdapter : public wrSurfaceImpl
{
public:
    explicit RefineBenchAdapter(const wrParamGrid& g)
        : plane(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0)), grid(g)
    {
    }
    bool isDegenerateSide(int) override { return false; }
    // Without a box it returns true and leaves g untouched. With one it copies the stored grid and
    // returns false, whatever the box or the isoline request says.
    bool meshGrid(const wrParamBox* pBox, wrParamGrid& g, const wrIsolineRequest*) override
    {
        if (!pBox) return true;
        g = grid;
        return false;
    }
    // No finite parameter difference exceeds this value, so a comparison against it never finds a
    // jump across a seam.
    double seamJumpU() override { return HUGE_VAL; }
    double seamJumpV() override { return HUGE_VAL; }
    int isolineCountU(const wrIsolineRequest&) override { return 0; }
    int isolineCountV(const wrIsolineRequest&) override { return 0; }
    // The reference is to a member, so the adapter must outlive whatever keeps it.
    const WzGeSurface& geSurface() const override { return plane; }
    void computeMaxSteps(double& u, double& v) override { u = v = 0.0; }

    WzGePlane plane;
    wrParamGrid grid;
};

// Adds one loop of kind 2 with a node per point and a closing edge from the last node to the
// first. The returned reference points at the loop owned by tess, and its nodes are good until the
// node pool is rewound.
stLoop& refineBenchLoop(wrFaceTess& tess, stNodePool& nodes, stEdgePool& edges, const WzArray<WzGePoint2d>& pts)
{
    stLoop& loop = tess.appendLoop();
    loop.kind = 2;
    for (const WzGePoint2d& p : pts)
    {
        stNode* n = nodes.allocate();
        n->u = p.x;
        n->v = p.y;
        loop.nodes.append(n);
    }
    const std::uint32_t n = loop.nodes.length();
    for (std::uint32_t i = 0; i < n; ++i) edges.newEdge(loop.nodes[i], loop.nodes[(i + 1) % n], 1);
    return loop;
}

// A saw of 16,384 teeth along u = 0..1, cut to 65,536 lines along u (no v
// lines): 16,385 segments of four pieces each and about 65,000 nodes in one
// chain, the pieces of each segment going in where it stands.
void BM_RefineSawOfShortSegments(benchmark::State& state)
{
    constexpr int kTeeth = 16384;
    RefineBenchAdapter adapter(wrParamGrid{0.0, 0.0, 1.0 / 65536.0, 0.0});
    WzArray<WzGePoint2d> pts;
    // The tooth count is even, so the saw ends at v = 0 as it began. The two points added after it
    // close the outline along v = 0.5.
    for (int t = 0; t <= kTeeth; ++t) pts.append(WzGePoint2d(double(t) / kTeeth, 0.01 * (t % 2)));
    pts.append(WzGePoint2d(1.0, 0.5));
    pts.append(WzGePoint2d(0.0, 0.5));
    stNodePool nodes;
    stEdgePool edges;
    WzArray<WzGePoint3d> points;
    std::uint64_t made = 0;
    for (auto _ : state)
    {
        wrFaceTess tess(&adapter, &points, &edges, &nodes);
        const stLoop& loop = refineBenchLoop(tess, nodes, edges, pts);
        WzGeLineSeg2d scratch;
        if (!refineBoundary(tess, adapter, true, nullptr, scratch))
        {
            state.SkipWithError("refinement");
            return;
        }
        // The loop is a reference into tess, so its length now includes the nodes that refinement
        // put in. Taking off the input points leaves the new ones.
        made += loop.nodes.length() - pts.length();
        nodes.rewind();
        edges.rewind();
        // The point array outlives the iteration, so it is emptied here together with the pools,
        // and each pass starts from the same state.
        points.setLogicalLength(0);
    }
    state.SetItemsProcessed(std::int64_t(made));
}
BENCHMARK(BM_RefineSawOfShortSegments)->Unit(benchmark::kMillisecond);

// Two loops across a seam, their long sides twins, at a step of 1e-9: each
// side is cut into the piece budget's 10,000 pieces, the far loop walks its
// twin's pieces through the graph, and a second pass meets them all again.
void BM_RefineSeamTwinsOverThePieceBudget(benchmark::State& state)
{
    // The v step asks for 1e9 pieces on a side of length 1, far beyond the budget. The u step of
    // 10 is much wider than the loops, which are 0.2 across, so the short sides do not ask for
    // many cuts.
    RefineBenchAdapter adapter(wrParamGrid{0.0, 0.0, 10.0, 1e-9});
    WzArray<WzGePoint2d> nearPts, farPts;
    // The first side of this loop goes up at u = 0 and the first side of the far loop goes down at
    // u = 6. Twin sides therefore run in opposite directions.
    for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(0, 1), WzGePoint2d(0.2, 1), WzGePoint2d(0.2, 0)})
        nearPts.append(p);
    for (const WzGePoint2d& p : {WzGePoint2d(6, 1), WzGePoint2d(6, 0), WzGePoint2d(5.8, 0), WzGePoint2d(5.8, 1)})
        farPts.append(p);
    stNodePool nodes;
    stEdgePool edges;
    WzArray<WzGePoint3d> points;
    std::uint64_t made = 0;
    for (auto _ : state)
    {
        wrFaceTess tess(&adapter, &points, &edges, &nodes);
        refineBenchLoop(tess, nodes, edges, nearPts);
        refineBenchLoop(tess, nodes, edges, farPts);
        // The loops are fetched once both have been appended, so no reference is held while the
        // array grows.
        const stLoop& nearLoop = tess.loops[0];
        const stLoop& farLoop = tess.loops[1];
        for (std::uint32_t k = 0; k < 2; ++k)
        {
            stNode* p = nearLoop.nodes[k];
            // The index is turned round because the sides run opposite ways: near node 0 at (0, 0)
            // pairs with far node 1 at (6, 0), and near node 1 at (0, 1) with far node 0 at (6,
            // 1).
            stNode* q = farLoop.nodes[1 - k];
            stEdge* l = edges.createEdgeBetween(p, q, 0);
            // One link record is entered at both of its nodes, so the twin can be reached from
            // either loop.
            p->addLink(l);
            q->addLink(l);
        }
        WzGeLineSeg2d scratch;
        try
        {
            refineBoundary(tess, adapter, true, nullptr, scratch);
        }
        catch (const WzError&)
        {
            // The exception is turned into a skipped row, so it does not leave the benchmark
            // function and stop the others.
            state.SkipWithError("the pools ran out");
            return;
        }
        // Each loop starts with 4 corners, so 8 nodes are taken off to count the ones made by
        // refinement.
        made += tess.loops[0].nodes.length() + tess.loops[1].nodes.length() - 8;
        nodes.rewind();
        edges.rewind();
        points.setLogicalLength(0);
    }
    state.SetItemsProcessed(std::int64_t(made));
}
BENCHMARK(BM_RefineSeamTwinsOverThePieceBudget)->Unit(benchmark::kMillisecond);

void BM_TrimGridNurbsPatch(benchmark::State& state)
{
    // The grid takes the surface by reference, so the patch is owned here and outlives each grid
    // built on it.
    const std::unique_ptr<WzGeNurbSurface> patch(benchPatch());
    wrRenderSettings settings;
    // The length limit is far larger than the patch, which is 2 by 2 by 3, so the deviation drives
    // the cutting.
    settings.maxEdgeLength = 10000.0;
    settings.surfaceDeviation = 0.1 * 0.01; // fine enough for a few hundred cells
    WzArray<WzArray<WzGePoint2d>> loops;
    for (const WzGePoint2d* l : {kPatchOuter, kPatchHole})
    {
        WzArray<WzGePoint2d> a;
        for (int k = 0; k < 4; ++k) a.append(l[k]);
        // Swapping corners 1 and 3 reverses the ring and keeps its start: (0,0), (1,0), (1,1),
        // (0,1). The test compares addresses, so it picks out the outer array itself.
        if (l == kPatchOuter) std::swap(a[1], a[3]); // counter-clockwise outer
        loops.append(a);
    }
    std::uint64_t triangles = 0;
    double bytes = 0.0;
    for (auto _ : state)
    {
        wrTrimGrid grid(*patch);
        grid.build(WzGeInterval(0, 1, 1e-12), WzGeInterval(0, 1, 1e-12), settings);
        for (const WzArray<WzGePoint2d>& l : loops)
        {
            const bool reversed = loopSignedArea(l) < 0.0;
            for (std::uint32_t k = 0; k < l.length(); ++k)
            {
                wrGridPoint a, b;
                // Here and in the two benchmarks below, a takes the later point and b the earlier
                // one, so a segment is handed over from its end to its start. The modulo supplies
                // the closing segment.
                a.uv = l[(k + 1) % l.length()];
                b.uv = l[k];
                a.onBoundary = b.onBoundary = true;
                grid.addBoundarySegment(a, b, reversed, 0);
            }
        }
        WzArray<std::int32_t> faces;
        WzArray<wrGridPoint> points;
        // The output comes after all segments are in, and it is also given the whole loops in
        // addition to the segments stored in the grid.
        grid.output(faces, points, loops);
        // A triangle takes four entries of the face list, so 400 entries count as 100 triangles.
        triangles += faces.length() / 4;
        // These are lengths in use, not capacities, and the segment arrays held by the cells are
        // not part of the sum.
        bytes = double(grid.cells.length()) * sizeof(wrTrimGridCell) + double(points.length()) * sizeof(wrGridPoint) +
                double(faces.length()) * sizeof(std::int32_t);
    }
    state.SetItemsProcessed(std::int64_t(triangles));
    state.counters["grid_bytes"] = bytes;
}
BENCHMARK(BM_TrimGridNurbsPatch);
// The boundary of a face with a loop of many points inside one flat leaf
// (items: segments stored).
void BM_TrimGridLoopOfManyPoints(benchmark::State& state)
{
    const WzGePlane plane(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0));
    wrRenderSettings settings;
    settings.maxEdgeLength = 10000.0;
    settings.surfaceDeviation = 0.1;
    const std::uint32_t n = std::uint32_t(state.range(0));
    WzArray<WzGePoint2d> loop;
    for (std::uint32_t k = 0; k < n; ++k)
    {
        const double a = 2.0 * kGridBenchPi * double(k) / double(n);
        // The circle spans 0.1 to 0.9 in both directions, so every point is strictly inside the
        // unit square and none falls on its border.
        loop.append(WzGePoint2d(0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)));
    }
    std::uint64_t segments = 0;
    for (auto _ : state)
    {
        wrTrimGrid grid(plane);
        grid.build(WzGeInterval(0, 1, 1e-12), WzGeInterval(0, 1, 1e-12), settings);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            wrGridPoint a, b;
            a.uv = loop[(k + 1) % n];
            b.uv = loop[k];
            a.onBoundary = b.onBoundary = true;
            grid.addBoundarySegment(a, b, false, 0);
        }
        // Reading the first cell is enough because the plane is flat and the length limit is huge,
        // so the square stays one cell. Any change of settings that cuts it would make this count
        // wrong.
        segments += grid.cells[0].segments.length();
    }
    state.SetItemsProcessed(std::int64_t(segments));
}
// Comparing the two sizes shows how insertion scales: equal items per second mean that the cost of
// a segment does not grow with the number already stored.
BENCHMARK(BM_TrimGridLoopOfManyPoints)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

// A face whose grid stops at the leaf budget, with a loop of 20,000 points:
// every uncut leaf's centre is tested against the loops (items: leaves).
void BM_TrimGridLeafBudgetWithALongLoop(benchmark::State& state)
{
    const WzGePlane plane(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0));
    wrRenderSettings settings;
    // Over a square of side 1000 this limit asks for about a million cells each way, so the leaf
    // budget and not the limit ends the cutting.
    settings.maxEdgeLength = 1e-3;
    settings.surfaceDeviation = 0.1;
    const std::uint32_t n = 20000;
    WzArray<WzArray<WzGePoint2d>> loops;
    WzArray<WzGePoint2d> loop;
    for (std::uint32_t k = 0; k < n; ++k)
    {
        const double a = 2.0 * kGridBenchPi * double(k) / double(n);
        loop.append(WzGePoint2d(500.0 + 400.0 * std::cos(a), 500.0 + 400.0 * std::sin(a)));
    }
    loops.append(loop);
    std::uint64_t leaves = 0;
    double bytes = 0.0;
    for (auto _ : state)
    {
        wrTrimGrid grid(plane);
        grid.build(WzGeInterval(0, 1e3, 1e-12), WzGeInterval(0, 1e3, 1e-12), settings);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            wrGridPoint a, b;
            a.uv = loop[(k + 1) % n];
            b.uv = loop[k];
            a.onBoundary = b.onBoundary = true;
            grid.addBoundarySegment(a, b, false, 0);
        }
        WzArray<std::int32_t> faces;
        WzArray<wrGridPoint> points;
        grid.output(faces, points, loops);
        // A cut turns one leaf into a parent with two children, so a tree of n cells has (n + 1) /
        // 2 leaves; 7 cells give 4.
        leaves += (grid.cells.length() + 1) / 2;
        bytes = double(grid.cells.length()) * sizeof(wrTrimGridCell) + double(points.length()) * sizeof(wrGridPoint) +
                double(faces.length()) * sizeof(std::int32_t);
    }
    state.SetItemsProcessed(std::int64_t(leaves));
    state.counters["grid_bytes"] = bytes;
}
BENCHMARK(BM_TrimGridLeafBudgetWithALongLoop)->Unit(benchmark::kMillisecond);
} // namespace
