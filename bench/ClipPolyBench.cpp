// Polygon clip shapes and the sweep-line clipper: polygons per second against
// a convex 8-gon (half-spaces), a concave 40-gon with a hole (crossings and
// traversal) and a self-crossing 200-gon (the sweep-line clipper); polylines and
// arcs per second against the concave shape; execute on subject and clip
// stars of 1,000 and 10,000 edges each; with the heap allocations per item
// (the program's counting operator new).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/poly/HvClipPoly.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/clip/polyclip/HvPolyTree.h"
#include "geometry/curves/WzGeCircArc3d.h"

// A running count for the whole program, so the benchmarks use only differences: one reading just
// before the timing loop, after a warm-up call, and one after it.
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
using namespace HvClip;

// Even points take r0 and odd ones r1: equal radii give a regular polygon, different ones a zigzag
// star with n / 2 tips. The points run counter-clockwise from phase, in radians. An odd n would
// put two r0 points side by side at the seam; all the calls here pass an even n.
std::vector<WzGePoint3d> ring(int n, double r0, double r1, double cx = 50, double cy = 50, double phase = 0)
{
    std::vector<WzGePoint3d> p;
    for (int i = 0; i < n; ++i)
    {
        const double a = phase + 2 * M_PI * i / n;
        const double r = (i % 2) ? r1 : r0;
        p.push_back(WzGePoint3d(cx + r * std::cos(a), cy + r * std::sin(a), 0));
    }
    return p;
}

// 0 convex 8-gon, 1 concave 40-gon with a square hole, 2 self-crossing 200-gon.
ClipPoly* benchShape(ClipSpace& space, int kind)
{
    ClipPoly* s = space.createPoly();
    // The contour input carries a bare pointer into pts. A temporary vector passed as the argument
    // is still alive during addContour, as it lasts until the whole call statement ends.
    auto add = [&](const std::vector<WzGePoint3d>& pts, bool bInverted) {
        ClipContourInput in{pts.data(), int(pts.size()), WzGeVector3d(0, 0, 1), 0.0};
        s->addContour(in, bInverted);
    };
    if (kind == 0) add(ring(8, 45, 45), false);
    else if (kind == 1)
    {
        // Twenty tips at radius 45 and twenty notches at 30. The square's corners are about 7.1
        // from the centre, so the hole stays well clear of the notches.
        add(ring(40, 45, 30), false);
        add({WzGePoint3d(45, 45, 0), WzGePoint3d(55, 45, 0), WzGePoint3d(55, 55, 0), WzGePoint3d(45, 55, 0)}, true);
    }
    else
    {
        // A star polygon {200/67}: every edge crosses many others.
        std::vector<WzGePoint3d> p;
        // Since 67 and 200 have no common factor, i * 67 % 200 visits each of the 200 positions
        // once before closing: 0, 67, 134, 1, 68 and so on. Each edge spans 120.6 degrees of the
        // circle.
        for (int i = 0; i < 200; ++i)
        {
            const double a = 2 * M_PI * double((i * 67) % 200) / 200;
            p.push_back(WzGePoint3d(50 + 45 * std::cos(a), 50 + 45 * std::sin(a), 0));
        }
        add(p, false);
    }
    space.addShape(s);
    return s;
}

void BM_ClipPolyPolygons(benchmark::State& state)
{
    ClipSpace space;
    // The argument picks the shape by the numbering of benchShape(). The hexagon below reaches
    // from about x = 42 to x = 118, while no shape goes beyond x = 95, so part of it is always
    // outside.
    benchShape(space, int(state.range(0)));
    // A hexagon across the boundary.
    const std::vector<WzGePoint3d> hex = ring(6, 40, 40, 80, 50, 0.3);
    // Building the chain and releasing the result belong to the measured work. The chain is made
    // afresh each time because clipPolygons works on the list it is given, and that list is
    // released at the end.
    auto once = [&]() {
        ClipChainList chains;
        ClipChain* c = space.newChain();
        for (const WzGePoint3d& p : hex) c->appendVertex(space.newVertex(p));
        chains.append(c);
        space.clipPolygons(chains);
        benchmark::DoNotOptimize(chains.pFirst);
        chains.releaseAll();
    };
    once();  // warms the pools: the counts are of the steady state
    std::uint64_t items = 0;
    const std::uint64_t before = wzBenchHeapAllocations();
    for (auto _ : state)
    {
        once();
        ++items;
    }
    state.counters["allocs/item"] = double(wzBenchHeapAllocations() - before) / double(items ? items : 1);
    state.SetItemsProcessed(std::int64_t(items));
}
BENCHMARK(BM_ClipPolyPolygons)->Arg(0)->Arg(1)->Arg(2);

void BM_ClipPolyPolylines(benchmark::State& state)
{
    ClipSpace space;
    benchShape(space, 1);
    std::vector<WzGePoint3d> pl;
    // A zigzag from x = 0 to 99 between y = 20 and y = 80. The count given to clipPolyline is one
    // less than the number of points: 9 for these 10.
    for (int i = 0; i < 10; ++i) pl.push_back(WzGePoint3d(i * 11.0, 50 + ((i % 2) ? 30 : -30), 0));
    {
        ClipIntervalList warm;
        space.clipPolyline(std::uint32_t(pl.size() - 1), pl.data(), warm);
        warm.releaseAll();
    }
    std::uint64_t items = 0;
    const std::uint64_t before = wzBenchHeapAllocations();
    for (auto _ : state)
    {
        ClipIntervalList list;
        space.clipPolyline(std::uint32_t(pl.size() - 1), pl.data(), list);
        benchmark::DoNotOptimize(list.pFirst);
        list.releaseAll();
        ++items;
    }
    state.counters["allocs/item"] = double(wzBenchHeapAllocations() - before) / double(items ? items : 1);
    state.SetItemsProcessed(std::int64_t(items));
}
BENCHMARK(BM_ClipPolyPolylines);

void BM_ClipPolyArcs(benchmark::State& state)
{
    ClipSpace space;
    benchShape(space, 1);
    // Radius 38 lies between the notches (30) and the tips (45), so the circle crosses each of the
    // 40 outer edges once, and it passes well outside the hole.
    const WzGeCircArc3d arc(WzGePoint3d(50, 50, 0), WzGeVector3d(0, 0, 1), 38.0);
    {
        ClipIntervalList warm;
        space.clipCurve(&arc, true, warm);
        warm.releaseAll();
    }
    std::uint64_t items = 0;
    const std::uint64_t before = wzBenchHeapAllocations();
    for (auto _ : state)
    {
        ClipIntervalList list;
        space.clipCurve(&arc, true, list);
        benchmark::DoNotOptimize(list.pFirst);
        list.releaseAll();
        ++items;
    }
    state.counters["allocs/item"] = double(wzBenchHeapAllocations() - before) / double(items ? items : 1);
    state.SetItemsProcessed(std::int64_t(items));
}
BENCHMARK(BM_ClipPolyArcs);

void BM_PolyClipExecute(benchmark::State& state)
{
    const int n = int(state.range(0));
    ClipContext ctx;
    PolyClip clip(&ctx, PolyClip::kPreserveCollinear);
    // The chain serves only to hand the points over: it is released as soon as addPath returns,
    // before any execute.
    auto add = [&](const std::vector<WzGePoint3d>& pts, int type) {
        ClipChain* c = ctx.newChain();
        for (const WzGePoint3d& p : pts) c->appendVertex(ctx.newVertex(p));
        clip.addPath(*c, type, true);
        clipRelease(c);
    };
    // Two zigzag stars, the second turned by half a step: about 2n crossings.
    add(ring(n, 45, 35), PolyClip::kSubject);
    // Half of the 2 * pi / n step between points, 0.18 degrees for n = 1,000, so that no vertex of
    // one star falls on a vertex of the other.
    add(ring(n, 45, 35, 50, 50, M_PI / n), PolyClip::kClip);
    {
        PolyTree warm(&ctx);
        clip.execute(PolyClip::kIntersection, warm, PolyClip::kEvenOdd, PolyClip::kEvenOdd);
        warm.clear();
    }
    std::uint64_t items = 0;
    const std::uint64_t before = wzBenchHeapAllocations();
    for (auto _ : state)
    {
        // The paths were added once, before the loop, and every execute runs on them again. An
        // iteration therefore times the clipping and the clearing of its own tree, not the adding
        // of paths.
        PolyTree tree(&ctx);
        const bool bOk = clip.execute(PolyClip::kIntersection, tree, PolyClip::kEvenOdd, PolyClip::kEvenOdd);
        benchmark::DoNotOptimize(bOk);
        tree.clear();
        ++items;
    }
    // The test on items keeps the division defined when the loop body has not run.
    state.counters["allocs/item"] = double(wzBenchHeapAllocations() - before) / double(items ? items : 1);
    state.SetItemsProcessed(std::int64_t(items));
}
BENCHMARK(BM_PolyClipExecute)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace
