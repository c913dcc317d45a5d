// Hatch evaluation: ANSI31 over a boundary of 1,000 line segments at about
// 10,000 and 500,000 dashes (dashes per second), a solid with 100 holes
// (triangles per second), each gradient shape over about 1,000 fill
// triangles (result triangles per second), and a second evaluation at the
// same deviation, which the drawing skips (the cache check alone). The
// counters give the cache bytes per million dashes.

#include <benchmark/benchmark.h>

#include <cmath>

#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiDummyDraw.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Builds hatches by setting the fields of their records directly, without a drawing file, and
// times their evaluation or drawing. Each benchmark calls hatchDrawSetup first, because the
// classes must be registered before a hatch is created. ringLoop and patternHatch make the input.
// evaluateHatch leaves its result in the record, strokes for a pattern and a cached fill for
// solids and gradients, and the benchmarks count their items there.
constexpr double kDrawBenchTurn = 6.283185307179586;

// Registers a class only if it has no description yet, so it also works after other code in the
// program has registered some of them.
struct HatchDrawBenchSetup
{
    HatchDrawBenchSetup()
    {
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbHatch})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
    }
};

void hatchDrawSetup()
{
    // A local static is constructed on the first call alone, so later calls do nothing.
    static HatchDrawBenchSetup s;
}

WzDbHatchImpl& recordOf(const WzSmartPtr<WzDbHatch>& p)
{
    // The cast is unchecked and relies on a hatch's record being a WzDbHatchImpl. The reference
    // holds no count: the caller has to keep the hatch alive while using it.
    return *static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p.get()));
}

// Vertices run counterclockwise and the first is not repeated at the end; the closed flag stands
// for the last edge. With 4 segments the points lie at 0, 90, 180 and 270 degrees.
WzDbHatchLoop ringLoop(double cx, double cy, double radius, int segments, std::int32_t type)
{
    WzDbHatchLoop loop;
    loop.m_loopType = type | WzDbHatchLoop::kPolyline;
    loop.m_hasGeometry = true;
    loop.m_closed = true;
    for (int i = 0; i < segments; ++i)
    {
        const double a = kDrawBenchTurn * i / segments;
        loop.m_vertices.append(WzGePoint2d(cx + radius * std::cos(a), cy + radius * std::sin(a)));
    }
    return loop;
}

// ANSI31's lines (at 45 degrees) with the given spacing and dashes of the
// given length (0: unbroken lines) over a ring of 1,000 segments and radius 10.
WzSmartPtr<WzDbHatch> patternHatch(double spacing, double dash = 0.0)
{
    WzSmartPtr<WzDbHatch> p = WzDbHatch::createObject();
    WzDbHatchImpl& r = recordOf(p);
    r.m_patternName = WzString(u"ANSI31");
    r.m_patternType = WzDbHatchImpl::kPreDefined;
    r.m_loops.push_back(ringLoop(0.0, 0.0, 10.0, 1000, WzDbHatchLoop::kExternal));
    WzHatchPatternLine line;
    line.angle = kDrawBenchTurn / 8.0;
    // At right angles to the line and as long as the spacing: at 45 degrees a spacing of 0.08
    // gives about (-0.057, 0.057).
    line.offset = WzGeVector2d(-spacing * std::sin(line.angle), spacing * std::cos(line.angle));
    if (dash > 0.0)
    {
        line.dashes.append(dash);
        // A negative length is a gap, so the pattern repeats every two dash lengths.
        line.dashes.append(-dash);
    }
    r.m_patternLines.push_back(line);
    // The same value that HatchBenchDraw returns as its deviation, which lets the draw benchmark
    // ask for the tolerance already recorded.
    r.m_cachedFillTolerance = 0.001;
    return p;
}

void BM_HatchPatternDashes(benchmark::State& state)
{
    hatchDrawSetup();
    // Dashes: about the area (314) over the spacing times twice the dash.
    const bool dense = state.range(0) != 0;
    // Dense: 314 / (0.004 * 0.157) is about 500,000 dashes. Otherwise 314 / (0.08 * 0.392) is
    // about 10,000.
    const WzSmartPtr<WzDbHatch> p = dense ? patternHatch(0.004, 0.0785) : patternHatch(0.08, 0.196);
    WzDbHatchImpl& r = recordOf(p);
    std::uint64_t dashes = 0;
    for (auto _ : state)
    {
        // Cleared before each evaluation so that every run starts as a pattern, whatever the
        // previous one left in the flag.
        r.m_fillAsSolid = false;
        benchmark::DoNotOptimize(r.evaluateHatch(100000000u, 0.0, false));
        dashes += r.m_strokeStarts.length();
    }
    const double perEvaluation = double(dashes) / double(std::max<std::int64_t>(1, state.iterations()));
    state.SetItemsProcessed(std::int64_t(dashes));
    state.counters["dashes"] = perEvaluation;
    // Uses the allocated length of both arrays, so spare capacity counts too. Without any spare
    // the figure would be two points per dash times a million. No dashes gives 0 and avoids a
    // division by zero.
    state.counters["cacheBytesPerMillionDashes"] =
        perEvaluation > 0 ? double(r.m_strokeStarts.physicalLength() + r.m_strokeEnds.physicalLength()) *
                                sizeof(WzGePoint2d) / perEvaluation * 1e6
                          : 0.0;
}
BENCHMARK(BM_HatchPatternDashes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HatchSolidWith100Holes(benchmark::State& state)
{
    hatchDrawSetup();
    WzSmartPtr<WzDbHatch> p = WzDbHatch::createObject();
    WzDbHatchImpl& r = recordOf(p);
    r.m_solidFill = 1;
    r.m_patternName = WzString(u"SOLID");
    r.m_patternType = WzDbHatchImpl::kPreDefined;
    WzDbHatchLoop outer;
    outer.m_loopType = WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline;
    outer.m_hasGeometry = true;
    outer.m_closed = true;
    for (const WzGePoint2d& q : {WzGePoint2d(0, 0), WzGePoint2d(100, 0), WzGePoint2d(100, 100), WzGePoint2d(0, 100)})
        outer.m_vertices.append(q);
    r.m_loops.push_back(outer);
    // Centres run from 5 to 95 in steps of 10 with radius 3, which leaves 4 between neighbouring
    // holes and 2 to the border.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) r.m_loops.push_back(ringLoop(5.0 + 10.0 * i, 5.0 + 10.0 * j, 3.0, 16, 0));
    std::uint64_t triangles = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(r.evaluateHatch(1000000u, 0.0, false));
        // The face list is counted as four entries per triangle, so 12 entries are 3 triangles.
        // Without a cached fill the run adds nothing.
        triangles += r.m_cachedFill ? r.m_cachedFill->faces.length() / 4 : 0;
    }
    state.SetItemsProcessed(std::int64_t(triangles));
}
BENCHMARK(BM_HatchSolidWith100Holes)->Unit(benchmark::kMillisecond);

// A ring of 500 segments fills with about 1,000 triangles.
void BM_HatchGradientShapes(benchmark::State& state)
{
    hatchDrawSetup();
    static const char16_t* const names[] = {u"SPHERICAL", u"HEMISPHERICAL", u"CURVED", u"LINEAR", u"CYLINDER"};
    WzSmartPtr<WzDbHatch> p = WzDbHatch::createObject();
    WzDbHatchImpl& r = recordOf(p);
    r.m_solidFill = 1;
    r.m_gradientFill = 1;
    r.m_patternName = WzString(u"SOLID");
    r.m_patternType = WzDbHatchImpl::kPreDefined;
    // The benchmark argument picks the shape. The labels below use the same index, so both lists
    // must keep the same order and cover the range 0 to 4 registered for this benchmark.
    r.m_gradientName = WzString(names[state.range(0)]);
    r.m_patternAngle = 0.4;
    WzCmColor c0, c1;
    c0.setRGB(255, 0, 0);
    c1.setRGB(0, 0, 255);
    r.m_gradientColors.append(c0);
    r.m_gradientColors.append(c1);
    r.m_loops.push_back(ringLoop(0.0, 0.0, 10.0, 500, WzDbHatchLoop::kExternal));
    std::uint64_t triangles = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(r.evaluateHatch(1000000u, 0.0, false));
        triangles += r.m_cachedFill ? r.m_cachedFill->faces.length() / 4 : 0;
    }
    state.SetItemsProcessed(std::int64_t(triangles));
    static const char* const labels[] = {"spherical", "hemispherical", "curved", "linear", "cylinder"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_HatchGradientShapes)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Lives on the stack, so the reference calls do nothing and the count stays at 1. The members are
// mutable because the const accessors hand them out for writing.
class HatchBenchDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.001; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<WzGiDummyWorldGeometry> geometry_;
};

// The second draw at the same deviation: no evaluation, only the dashes
// handed over (dashes per second).
void BM_HatchSecondDrawSameDeviation(benchmark::State& state)
{
    hatchDrawSetup();
    const WzSmartPtr<WzDbHatch> p = patternHatch(0.08);
    HatchBenchDraw draw;
    // The first draw stays outside the timed loop, and the stroke count is read after it.
    p->subWorldDraw(&draw);
    // This pattern has no dashes, so these are whole lines: a circle 20 across at a spacing of
    // 0.08 takes about 250.
    const std::uint32_t dashes = recordOf(p).m_strokeStarts.length();
    for (auto _ : state) benchmark::DoNotOptimize(p->subWorldDraw(&draw));
    state.SetItemsProcessed(state.iterations() * std::int64_t(dashes));
    state.counters["dashes"] = dashes;
}
BENCHMARK(BM_HatchSecondDrawSameDeviation)->Unit(benchmark::kMicrosecond);
} // namespace
