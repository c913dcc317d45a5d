// Tessellation into convex pieces (triangles per second, allocations per
// tessellation), hatch strokes per second over a 1,000-segment boundary and
// pattern pieces per second with a pattern of the test data.
//
// Allocations are the heap blocks counted by the program's malloc
// (SimplifierBench.cpp replaces it).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/tess/WzGeHatchPatternStrokes.h"
#include "geometry/tess/WzGeHatchStrokes.h"
#include "geometry/tess/WzGeTess2.h"

// Times the tessellator and the hatch stroke and pattern cutters on shapes computed in code, so
// each run works on the same geometry. The region builders give flat coordinates with index loops,
// which runTess passes to tessellateOnce again and again. boundary1000 and hostileBox fill the
// segment, id and flag arrays that computeHatchStrokesX and computePatternStrokes take. Inputs are
// made before the timed loop, and the counters come from the result of the last iteration.
std::uint64_t wzBenchMallocCount() noexcept;

namespace
{
// The coordinates of all loops lie in one flat array as x, y, x, y, and a loop holds vertex
// numbers, not positions in that array. The first loop has to be the outer boundary, since
// tessellateOnce hangs the others on it as holes.
struct Region
{
    std::vector<double> pts;
    std::vector<std::vector<int>> loops;
    void loop(const std::vector<std::pair<double, double>>& p)
    {
        loops.emplace_back();
        for (const auto& [x, y] : p)
        {
            // The number is taken before the pair is stored: with 4 doubles present the new vertex
            // is number 2, its x at 4 and its y at 5.
            loops.back().push_back(int(pts.size() / 2));
            pts.push_back(x);
            pts.push_back(y);
        }
    }
};

Region star()
{
    Region r;
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 1000; ++i)
    {
        // Even vertices lie at radius 10 and odd ones at 4, which gives 500 spikes with a reflex
        // corner between neighbours. The 1,000 corners make 998 triangles when no vertex is added
        // or dropped.
        const double t = 2 * std::numbers::pi * i / 1000, rad = i % 2 ? 4.0 : 10.0;
        p.emplace_back(rad * std::cos(t), rad * std::sin(t));
    }
    r.loop(p);
    return r;
}
Region comb()
{
    Region r;
    // The base edge comes first, then 200 teeth from right to left. Tooth k spans x from 2k to 2k
    // + 1 and reaches y = 6, and the gaps go down to y = 1, for 800 vertices in all.
    std::vector<std::pair<double, double>> p{{0, 0}, {399, 0}};
    for (int k = 199; k >= 0; --k)
    {
        p.emplace_back(2.0 * k + 1, 6);
        p.emplace_back(2.0 * k, 6);
        // The comma makes both appends depend on the test. Tooth 0 has no gap to its left: its
        // last point (0, 6) closes straight down to (0, 0).
        if (k) p.emplace_back(2.0 * k, 1), p.emplace_back(2.0 * k - 1, 1);
    }
    r.loop(p);
    return r;
}
Region holes()
{
    Region r;
    r.loop({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
        {
            // The holes are 4 wide and 10 apart, the first from 3 to 7 and the last from 93 to 97,
            // so none touches another or the outer square.
            const double x = 3 + 10 * i, y = 3 + 10 * j;
            r.loop({{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}});
        }
    return r;
}
Region eight()
{
    // An "8": an outline of two lobes with a waist, and the two counters.
    Region r;
    std::vector<std::pair<double, double>> outer, a, b;
    for (int i = 0; i < 64; ++i)
    {
        const double t = 2 * std::numbers::pi * i / 64;
        // The cubic term draws the waist in: half the width is 1.5 at y = 0 and about 1.63 near y
        // = 2.9. The counters are 1.2 to either side and span 1 to 4 in height, above and below,
        // so they stay inside.
        outer.emplace_back(3 * std::sin(t) * (1 - 0.5 * std::sin(t) * std::sin(t)), 5 * std::cos(t));
        a.emplace_back(1.2 * std::cos(-t), 2.5 + 1.5 * std::sin(-t));
        b.emplace_back(1.2 * std::cos(-t), -2.5 + 1.5 * std::sin(-t));
    }
    r.loop(outer);
    r.loop(a);
    r.loop(b);
    return r;
}

// Tessellates once; returns the triangles a fan of the pieces gives.
std::size_t tessellateOnce(const Region& r)
{
    const int n = int(r.pts.size() / 2);
    // Sized from the vertex count of all loops together and made anew in each call, so its cost is
    // part of the time and of the allocation count. The contours are created with it, so it has to
    // stay in scope until the result has been walked.
    WzGeTess2::OptimizedHolder holder(3 * n, 2 * n);
    WzGeTess2::Contour* outer = nullptr;
    WzGeTess2::Contour* last = nullptr;
    for (const auto& l : r.loops)
    {
        auto* c = WzGeTess2::Contour::create(r.pts.data(), n, true, holder);
        for (int i : l) c->addVertex(i, 0);
        if (!outer)
            outer = c;
        else
            last->addHole(c);
        last = c;
    }
    std::size_t tris = 0;
    // The result is a linked list of pieces. outer is used without a test, so a region needs at
    // least one loop.
    for (const WzGeTess2::Contour* c = outer->tessellate(); c; c = c->next)
    {
        const int k = c->numVertices();
        // A piece of k corners fans into k - 2 triangles, a hexagon into 4. Without the test a
        // piece of fewer than 2 corners would turn negative in the unsigned sum.
        if (k >= 3) tris += std::size_t(k - 2);
    }
    return tris;
}

void runTess(benchmark::State& state, const Region& r)
{
    std::size_t tris = 0;
    // Read after the caller has built the region, so the region's own vectors do not count.
    const std::uint64_t a0 = wzBenchMallocCount();
    for (auto _ : state)
    {
        tris = tessellateOnce(r);
        benchmark::DoNotOptimize(tris);
    }
    const double allocs = double(wzBenchMallocCount() - a0) / double(state.iterations());
    // This flag multiplies the value by the number of iterations before dividing by the time, so
    // the count of a single tessellation is passed: 998 triangles over 1,000 iterations in half a
    // second show as 1,996,000 per second.
    state.counters["triangles/s"] = benchmark::Counter(double(tris), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocs/tess"] = allocs;
    state.counters["triangles"] = double(tris);
}

void BM_TessStar1000(benchmark::State& s) { runTess(s, star()); }
void BM_TessComb200(benchmark::State& s) { runTess(s, comb()); }
void BM_TessSquare100Holes(benchmark::State& s) { runTess(s, holes()); }
void BM_TessEight(benchmark::State& s) { runTess(s, eight()); }
BENCHMARK(BM_TessStar1000);
BENCHMARK(BM_TessComb200);
BENCHMARK(BM_TessSquare100Holes);
BENCHMARK(BM_TessEight);

// Appends without clearing, so the arrays must come in empty. The result is 1,000 segments, 1,000
// ids that are all 0, and a single flag.
void boundary1000(WzArray<WzGeHatchSegment2d>& segs, WzArray<std::int32_t>& ids, WzArray<std::int32_t>& flags)
{
    // A wavy closed outline of 1,000 segments.
    std::vector<WzGePoint2d> p;
    for (int i = 0; i < 1000; ++i)
    {
        // The radius swings between 45 and 55 in 17 waves around the circle.
        const double t = 2 * std::numbers::pi * i / 1000, rad = 50 + 5 * std::sin(17 * t);
        p.emplace_back(rad * std::cos(t), rad * std::sin(t));
    }
    for (int i = 0; i < 1000; ++i)
    {
        // The remainder closes the outline: segment 999 runs from point 999 back to point 0.
        // Neighbours copy the same point, so their ends match exactly.
        segs.append(WzGeHatchSegment2d{p[std::size_t(i)], p[std::size_t((i + 1) % 1000)]});
        ids.append(0);
    }
    flags.append(1);
}

void BM_HatchStrokes1000Segments(benchmark::State& state)
{
    WzArray<WzGeHatchSegment2d> segs, strokes;
    WzArray<std::int32_t> ids, flags;
    boundary1000(segs, ids, flags);
    std::size_t n = 0;
    for (auto _ : state)
    {
        // Made inside the loop so that no run starts from a family an earlier run has used.
        WzGeEqualStepHatchStrokes fam(0.05, 0.1);
        computeHatchStrokesX(segs, ids, flags, fam, 0, WzGeHatchOutput::kStrokes, strokes, WzGeTolerance(1e-10, 1e-9));
        n = strokes.length();
    }
    state.counters["strokes/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["strokes"] = double(n);
}
BENCHMARK(BM_HatchStrokes1000Segments);

// Counts the pieces and keeps none of their geometry, so storing results adds nothing to the time.
// The count is never reset, hence a new taker for each iteration.
class CountingTaker : public WzGeHatchDashTaker
{
public:
    bool takeDash(const WzGePoint2d&, const WzGePoint2d&) override
    {
        ++n;
        return true;
    }
    std::size_t n = 0;
};

void BM_PatternPieces(benchmark::State& state)
{
    // The first pattern of HSBDR3E0.pat, offsets in each line's own frame.
    WzArray<WzHatchPatternLine> pattern;
    std::ifstream in(std::string(WZ_TESTDATA) + "/patterns/HSBDR3E0.pat");
    std::string line;
    while (std::getline(in, line))
    {
        // Header and comment lines are passed over and do not end the read, so the pattern lines
        // of the whole file go into one array.
        if (line.empty() || line[0] == '*' || line[0] == ';') continue;
        std::vector<double> v;
        std::stringstream ss(line);
        for (std::string item; std::getline(ss, item, ',');) v.push_back(std::atof(item.c_str()));
        // Five numbers are the least a line needs: angle, base point x and y, offset x and y.
        // Exactly five give a line without dashes.
        if (v.size() < 5) continue;
        const double a = v[0] * std::numbers::pi / 180;
        WzHatchPatternLine l;
        l.angle = a;
        l.basePoint = {v[1], v[2]};
        // Turns the offset from the line's own frame into the common one: at 90 degrees an offset
        // of (0, 2) becomes (-2, 0).
        l.offset = {v[3] * std::cos(a) - v[4] * std::sin(a), v[3] * std::sin(a) + v[4] * std::cos(a)};
        for (std::size_t i = 5; i < v.size(); ++i) l.dashes.append(v[i] * 0.1);
        l.offset = {l.offset.x * 0.1, l.offset.y * 0.1};
        pattern.append(l);
    }
    WzArray<WzGeHatchSegment2d> segs;
    WzArray<std::int32_t> ids, flags;
    boundary1000(segs, ids, flags);
    std::size_t n = 0;
    for (auto _ : state)
    {
        CountingTaker t;
        computePatternStrokes(pattern, segs, ids, flags, WzGeTolerance(1e-10, 1e-9), 0, 1e8, t);
        n = t.n;
    }
    state.counters["pieces/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pieces"] = double(n);
}
BENCHMARK(BM_PatternPieces);
} // namespace

namespace
{
// The hostile hatch cases of the tests, timed: spacing 1e-9 over 1e8 through
// the pattern (density test) and through the stroke cutter (line cap), and a
// family based at 1e17.
void hostileBox(double x0, double x1, WzArray<WzGeHatchSegment2d>& segs, WzArray<std::int32_t>& ids,
                WzArray<std::int32_t>& flags)
{
    // A strip one unit high, its corners counterclockwise; the remainder below joins the last
    // corner to the first.
    const WzGePoint2d p[4] = {{x0, 0}, {x1, 0}, {x1, 1}, {x0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        segs.append(WzGeHatchSegment2d{p[i], p[(i + 1) % 4]});
        ids.append(0);
    }
    flags.append(1);
}

void BM_HatchHostileDensePattern(benchmark::State& state)
{
    WzArray<WzGeHatchSegment2d> segs;
    WzArray<std::int32_t> ids, flags;
    hostileBox(0, 1e8, segs, ids, flags);
    WzArray<WzHatchPatternLine> pattern;
    WzHatchPatternLine l;
    l.angle = std::numbers::pi / 2;
    l.offset = {1e-9, 0};
    pattern.append(l);
    for (auto _ : state)
    {
        CountingTaker t;
        benchmark::DoNotOptimize(computePatternStrokes(pattern, segs, ids, flags, WzGeTolerance(1e-10, 1e-9), 0, 1e7, t));
    }
}
BENCHMARK(BM_HatchHostileDensePattern)->Unit(benchmark::kMillisecond);

void BM_HatchHostileLineCap(benchmark::State& state)
{
    WzArray<WzGeHatchSegment2d> segs, strokes;
    WzArray<std::int32_t> ids, flags;
    hostileBox(0, 1e8, segs, ids, flags);
    for (auto _ : state)
    {
        WzGeEqualStepHatchStrokes fam(0, 1e-9);
        // The cut may end by throwing. Catching it here keeps the benchmark going, and the throw
        // is timed as part of the run.
        try
        {
            computeHatchStrokesX(segs, ids, flags, fam, 0, WzGeHatchOutput::kStrokes, strokes, WzGeTolerance(1e-10, 1e-9));
        }
        catch (...)
        {
        }
    }
}
BENCHMARK(BM_HatchHostileLineCap)->Unit(benchmark::kMillisecond);

void BM_HatchHostileFarFamily(benchmark::State& state)
{
    WzArray<WzGeHatchSegment2d> segs, strokes;
    WzArray<std::int32_t> ids, flags;
    // Doubles near 1e17 are 16 apart, so the family's step of 1 is lost when added to its base,
    // while the box keeps its exact width of 1e5.
    hostileBox(1e17, 1e17 + 1e5, segs, ids, flags);
    for (auto _ : state)
    {
        WzGeEqualStepHatchStrokes fam(1e17, 1);
        computeHatchStrokesX(segs, ids, flags, fam, 0, WzGeHatchOutput::kStrokes, strokes, WzGeTolerance(1e-10, 1e-9));
    }
    state.counters["strokes"] = double(strokes.length());
}
BENCHMARK(BM_HatchHostileFarFamily)->Unit(benchmark::kMillisecond);
} // namespace
