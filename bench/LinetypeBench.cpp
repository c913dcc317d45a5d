// Linetypes through the classic linetyper behind the redirection node, into a
// counting sink: lines under a six-dash pattern (ns per dash), a long
// lightweight polyline with its own linetype generation with and without
// width, dashed circles as true curves and tessellated, setLinetype over
// three linetypes with and without the per-linetype cache, lines under a
// continuous linetype against a chain without linetyper, and polylines under
// a symbol-based linetype of a wide round-capped stroke and an offset
// component with a symbol each repetition (strokes per second), and one
// wide stroke over a long zigzag polyline split into a piece per segment
// (ns per segment: the split stays linear in the segments).

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <vector>

#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiLinetypeTraits.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/linetype/WzGiLinetyper.h"
#include "gi/linetype/symbol/WzGiDgLinetypeTraits.h"
#include "gi/linetype/symbol/WzGiDgStrokeGeometry.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// Both objects are function-local statics, so the first setup in the process does the work and
// later ones find it done. The services object is declared first because the initializer below
// passes its address on, and it stays alive until the process exits.
void startLinetypeRuntime()
{
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    static const bool s_started = [] {
        // The Rx system is initialized before the gi module entry is asked for. The lambda puts
        // both steps under one static, so they run once and in this order.
        rxInitialize(&s_services);
        return wzGiModuleEntry() != nullptr;
    }();
    (void)s_started;
}

// Answers for a linetype record without a database. It lives as a member of the benchmark setup,
// so its reference methods do nothing: the smart pointers that openDrawable hands out must not
// delete it.
class BenchLinetypeRecord : public WzGiDrawable
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits* pTraits) override
    {
        // A record with nonzero flags returns here and leaves the traits untouched. The continuous
        // record takes this path, so its empty dash list is never passed on.
        if (flags) return flags;
        // The cast yields null for traits of another kind; the record then writes nothing and
        // still returns 0.
        if (auto* p = dynamic_cast<WzGiLinetypeTraits*>(pTraits))
        {
            p->setDashes(dashes.data(), std::uint32_t(dashes.size()));
            p->setPatternLength(0.0);
        }
        return 0;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    void addReference() override {}
    void releaseReference() override {}

    std::uint32_t flags = 0;
    std::vector<WzLinetypeDash> dashes;
};

// Turns the address of an object into its id, so two live objects cannot share one. The stub
// pointer is a lookup key here and does not point at a real stub. An object must stay at its
// address for as long as its id is in use.
WzDbObjectId benchIdOf(const void* p)
{
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(const_cast<void*>(p)));
}

// Resolves ids to the records of the benchmark. A benchmark adds its own records to the map before
// it passes their ids to setLinetype.
class BenchRecordsContext : public DummyContext
{
public:
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override
    {
        // An id that was not registered gives a null pointer instead of an error.
        auto it = records.find(id.stub());
        return it == records.end() ? WzGiDrawablePtr() : WzGiDrawablePtr(it->second);
    }
    // Keyed by the stub address that benchIdOf produces. The pointers are not owned, so the
    // records must outlive their use through this context.
    std::map<const void*, WzGiDrawable*> records;
};

// The least context the linetyper can be run with: everything is visible, there is no viewport,
// view or current drawable, a regeneration is not aborted, and both node transforms return the
// same matrix.
class BenchConveyorContext : public WzGiConveyorContext
{
public:
    WzGiContext& giContext() const override { return records; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    const WzGiSubEntityTraitsData& effectiveTraits() const override { return effective; }
    // The traits passed in are dropped, so effectiveTraits keeps returning the member as it was
    // constructed.
    void setEffectiveTraits(const WzGiSubEntityTraitsData&, const WzGeVector3d*) override {}
    bool effectivelyVisible() const override { return true; }
    const WzGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
    const WzGiDrawable* currentDrawable() const override { return nullptr; }
    const WzGiViewport* giViewport() const override { return nullptr; }
    const WzGsView* gsView() const override { return nullptr; }
    bool regenAbort() const override { return false; }
    const WzGiPathNode* currentGiPath() const override { return nullptr; }
    const WzGiDeviation& eyeDeviation() const override { return deviation; }
    const WzGeMatrix3d& modelToWorldForNode() const override { return identity; }
    const WzGeMatrix3d& worldToModelForNode() const override { return identity; }

    // Mutable because the const getters above return these two as non-const references.
    mutable WzStaticRxObject<BenchRecordsContext> records;
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzGiSubEntityTraitsData effective;
    WzGeMatrix3d identity;
    // Gives the same tolerance for every kind and point. It equals the values the setup passes to
    // setDeviation, so both sources of a deviation agree.
    struct FixedDeviation : WzGiDeviation
    {
        double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.01; }
    } deviation;
};

// End of the chain. Polylines, polygons and arcs share one counter, so a dash counts as one piece
// in whichever of these forms it arrives. Full circles are counted apart, which keeps the circles
// of the symbol out of the stroke count.
class BenchCountingSink : public WzGiEmptyGeometry
{
public:
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        ++pieces;
        points += n;
        // Marks the pointer as used, so the compiler cannot drop the work of producing the
        // vertices.
        benchmark::DoNotOptimize(p);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*) override
    {
        ++pieces;
        points += n;
        benchmark::DoNotOptimize(p);
    }
    void circArcProc(const WzGePoint3d& c, double, const WzGeVector3d&, const WzGeVector3d&, double, std::int32_t,
                     const WzGeVector3d*) override
    {
        ++pieces;
        benchmark::DoNotOptimize(&c);
    }
    void circleProc(const WzGePoint3d& c, double, const WzGeVector3d&, const WzGeVector3d*) override
    {
        ++circles;
        benchmark::DoNotOptimize(&c);
    }
    std::uint64_t pieces = 0;
    std::uint64_t circles = 0;
    std::uint64_t points = 0;
};

// A long lightweight polyline zigzagging along x, with or without width.
class BenchPolyline : public WzGiPolyline
{
public:
    BenchPolyline(std::uint32_t n, bool wide) : m_n(n), m_wide(wide) {}
    // The polyline is a local variable of the benchmark, so counting references must not lead to
    // its deletion.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t numVerts() const override { return m_n; }
    bool isClosed() const override { return false; }
    WzGeVector3d normal() const override { return WzGeVector3d::kZAxis; }
    double thickness() const override { return 0; }
    // Stays 0 for the wide polyline too; its width is reported through hasWidth and getWidthsAt.
    double constantWidth() const override { return 0; }
    bool hasWidth() const override { return m_wide; }
    // Asks for the pattern to run on through the vertices instead of starting again at each
    // segment.
    bool hasPlinegen() const override { return true; }
    double elevation() const override { return 0; }
    // A polyline of n vertices has n - 1 segments, and the last vertex answers kPoint. With 10 000
    // vertices, 0 to 9998 are lines and 9999 is a point. Adding to i rather than subtracting from
    // m_n avoids an unsigned wrap when the count is 0.
    SegType segType(std::uint32_t i) const override { return i + 1 < m_n ? kLine : kPoint; }
    // There is no range check: for the last vertex this would build a segment to a point beyond
    // the polyline. Callers go by segType first.
    void getLineSegAt(std::uint32_t i, WzGeLineSeg3d& s) const override
    {
        const WzGePoint2d a = at(i), b = at(i + 1);
        s.set(WzGePoint3d(a.x, a.y, 0), WzGePoint3d(b.x, b.y, 0));
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg2d& s) const override { s.set(at(i), at(i + 1)); }
    // segType does not report arcs, so the two arc getters leave their argument as it is.
    void getArcSegAt(std::uint32_t, WzGeCircArc3d&) const override {}
    void getArcSegAt(std::uint32_t, WzGeCircArc2d&) const override {}
    void getPointAt(std::uint32_t i, WzGePoint2d& p) const override { p = at(i); }
    double getBulgeAt(std::uint32_t) const override { return 0; }
    void getWidthsAt(std::uint32_t, double& w0, double& w1) const override { w0 = w1 = m_wide ? 0.3 : 0.0; }

private:
    // Vertices are computed on demand rather than stored: 0 gives (0, 0), 1 gives (1, 1), 2 gives
    // (2, 0). Each segment is therefore about 1.414 long, and 10 000 vertices make a curve of
    // about 14 141 units, or some 5 656 repetitions of a 2.5-unit pattern.
    WzGePoint2d at(std::uint32_t i) const { return WzGePoint2d(double(i), (i % 2) ? 1.0 : 0.0); }
    std::uint32_t m_n;
    bool m_wide;
};

// Builds the chain that most of the benchmarks draw through: source, linetyper, counting sink. The
// context holds raw pointers to the three record members, so a setup must not be copied or moved.
struct LinetypeBenchSetup
{
    LinetypeBenchSetup()
    {
        // Comes before the linetyper is created by class further down.
        startLinetypeRuntime();
        // Six elements: dash, gap, dot, gap, dash, gap (2.5 units).
        for (double l : {1.0, -0.5, 0.0, -0.3, 0.4, -0.3}) dashed.dashes.push_back(dash(l));
        // A repetition of 0.75 units. A circle of radius 10 is about 62.8 units around and so
        // takes roughly 84 dashes.
        for (double l : {0.5, -0.25}) center.dashes.push_back(dash(l));
        continuous.flags = 0x20000;
        // The key is the address of the record, the same one that a benchmark gets from
        // benchIdOf(&s.dashed), so its id finds the record again.
        for (BenchLinetypeRecord* p : {&dashed, &center, &continuous}) context.records.records[benchIdOf(p).stub()] = p;
        redir = wzGiCreateByClass<WzGiLinetypeRedir>();
        redir->setDrawContext(&context);
        WzArray<double> deviations;
        for (int i = 0; i < 5; ++i) deviations.append(0.01);
        redir->setDeviation(deviations);
        // Geometry sent to source.destination() passes through the linetyper and ends in the sink.
        redir->input().addSource(source);
        redir->output().setDestination(sink);
    }
    // Members are destroyed in reverse order, so the source goes before the linetyper. It is
    // detached here while both still exist.
    ~LinetypeBenchSetup() { redir->input().removeSource(source); }
    // The sign of the length carries the kind of element: positive is a dash, negative a gap and
    // zero a dot.
    static WzLinetypeDash dash(double l)
    {
        WzLinetypeDash d;
        d.m_length = l;
        return d;
    }

    BenchConveyorContext context;
    BenchLinetypeRecord dashed, center, continuous;
    WzGiLinetypeRedirPtr redir;
    WzGiConveyorEntryPoint source;
    BenchCountingSink sink;
};

// 10 000 lines of 200 units (about 80 repetitions of a 2.5-unit pattern).
void BM_LinetypeDashedLines(benchmark::State& state)
{
    LinetypeBenchSetup s;
    // Set before the timed loop, so reading the record and preparing the pattern stay out of the
    // time per dash.
    s.redir->setLinetype(benchIdOf(&s.dashed), 1.0, 0.0);
    // (3, 4, 0) has length 5, so this is the unit vector (0.6, 0.8, 0). Each line then runs from a
    // to a + (120, 160, 0), which is exactly 200 units long.
    const WzGeVector3d dir = WzGeVector3d(3, 4, 0) / 5.0;
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
        {
            const WzGePoint3d a(i * 0.1, 0, 0);
            const WzGePoint3d pts[2] = {a, a + dir * 200.0};
            s.source.destination().polylineProc(2, pts, nullptr, nullptr, -1);
        }
    state.SetItemsProcessed(std::int64_t(s.sink.pieces));
    // The sink counts over all iterations, hence both divisions. A repetition has three drawn
    // elements, so 80 repetitions give about 240 pieces if each dot arrives as a piece too.
    state.counters["dashes_per_line"] = double(s.sink.pieces) / double(state.iterations()) / 10000.0;
    // A rate alone would be pieces per second; kInvert turns it into seconds per piece. A million
    // pieces in 0.05 s are shown as 50 n, that is 50 ns.
    state.counters["ns_per_dash"] = benchmark::Counter(double(s.sink.pieces), benchmark::Counter::kIsRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinetypeDashedLines)->Unit(benchmark::kMillisecond);

// A 10 000-vertex polyline laid as one curve; argument 1: with width.
void BM_LinetypePlinegenPolyline(benchmark::State& state)
{
    LinetypeBenchSetup s;
    s.redir->setLinetype(benchIdOf(&s.dashed), 1.0, 0.0);
    const BenchPolyline polyline(10000, state.range(0) != 0);
    // The polyline goes in whole through plineProc, so the linetyper asks it for its segments and
    // widths instead of receiving a vertex array.
    for (auto _ : state) s.source.destination().plineProc(polyline, nullptr, 0, 0);
    state.SetItemsProcessed(std::int64_t(s.sink.pieces));
    state.counters["ns_per_dash"] = benchmark::Counter(double(s.sink.pieces), benchmark::Counter::kIsRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinetypePlinegenPolyline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 1 000 circles of radius 10; argument 1: option1 (true curves).
void BM_LinetypeCircles(benchmark::State& state)
{
    LinetypeBenchSetup s;
    s.redir->setOption1(state.range(0) != 0);
    s.redir->setLinetype(benchIdOf(&s.center), 1.0, 0.0);
    // A tilted normal keeps the circles out of the xy plane.
    const WzGeVector3d normal = WzGeVector3d(1, 2, 2).normal();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            s.source.destination().circleProc(WzGePoint3d(i, 0, 0), 10.0, normal, nullptr);
    // Arcs and tessellated polylines both count as pieces, so the time per dash can be compared
    // between the two arguments.
    state.SetItemsProcessed(std::int64_t(s.sink.pieces));
    state.counters["ns_per_dash"] = benchmark::Counter(double(s.sink.pieces), benchmark::Counter::kIsRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinetypeCircles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10 000 setLinetype calls cycling over three linetypes; argument 1: cache on.
void BM_LinetypeSetLinetype(benchmark::State& state)
{
    LinetypeBenchSetup s;
    // Switched on before the loop, so the first round over the three linetypes can fill the cache
    // and later calls can draw on it.
    if (state.range(0)) s.redir->enableCache();
    const WzDbObjectId ids[3] = {benchIdOf(&s.dashed), benchIdOf(&s.center), benchIdOf(&s.continuous)};
    std::uint32_t answers = 0;
    // Neighbouring calls in a batch ask for different linetypes, so a shortcut for an unchanged
    // linetype cannot hide the cost. Only at a batch boundary does one repeat: 9999 % 3 is 0, and
    // the next batch starts at 0 again.
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) answers += s.redir->setLinetype(ids[i % 3], 1.0, 0.001);
    // The sum of the answers is kept alive so that the calls cannot be optimized away.
    benchmark::DoNotOptimize(answers);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 10000);
    state.counters["ns_per_setLinetype"] = benchmark::Counter(double(state.iterations()) * 10000,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinetypeSetLinetype)->Arg(0)->Arg(1);

// 10 000 lines under a continuous linetype (argument 1) against the same
// lines fed to the sink with no linetyper at all (argument 0).
void BM_LinetypeContinuousOverhead(benchmark::State& state)
{
    LinetypeBenchSetup s;
    s.redir->setLinetype(benchIdOf(&s.continuous), 1.0, 0.0);
    // The target is chosen once, outside the loop. Both arguments then make the same call on a
    // base reference, and the difference between them is the cost of the linetyper.
    WzGiConveyorGeometry& target = state.range(0) ? s.source.destination() : static_cast<WzGiConveyorGeometry&>(s.sink);
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
        {
            const WzGePoint3d pts[2] = {WzGePoint3d(i, 0, 0), WzGePoint3d(i, 5, 0)};
            target.polylineProc(2, pts, nullptr, nullptr, -1);
        }
    // Counts the lines fed in rather than the pieces received, so both arguments divide by the
    // same number.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_LinetypeContinuousOverhead)->Arg(0)->Arg(1);
}  // namespace

// The symbol of the symbol-based linetype: a small circle.
class BenchSymbolBlock : public WzGiDrawable
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits*) override { return 0; }
    bool worldDraw(WzGiWorldDraw* pWd) override
    {
        // Counts how often the block itself is drawn. The sink counts the circles that arrive, and
        // the two together show how far one recording is reused.
        ++recordings;
        pWd->geometry().circle(WzGePoint3d(0, 0, 0), 0.1, WzGeVector3d::kZAxis);
        return true;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    void addReference() override {}
    void releaseReference() override {}
    int recordings = 0;
};

// A symbol-based linetype: a wide stroke with round caps, and a component
// at an offset whose gap carries a symbol.
class BenchDgLinetypeRecord : public WzGiDrawable
{
public:
    // Both components repeat every 1.5 units, a dash of 1.0 and a gap of 0.5, so they stay in step
    // along the curve. pSymbol must be the address under which the benchmark registers the symbol.
    explicit BenchDgLinetypeRecord(const void* pSymbol)
    {
        WzGiDgLinetypeComponent wide;
        wide.m_solidLength = 1.0;
        WzGiDgLinetypeStroke dash;
        dash.m_flags = WzGiDgLinetypeStroke::kDash;
        dash.m_length = 1.0;
        dash.m_widthMode = WzGiDgLinetypeStroke::kBothSides;
        dash.m_startWidth = dash.m_endWidth = 0.2;
        dash.m_capMode = WzGiDgLinetypeStroke::kRound8;
        WzGiDgLinetypeStroke gap;
        gap.m_length = 0.5;
        wide.m_strokes.append(dash);
        wide.m_strokes.append(gap);
        WzGiDgLinetypeComponent offset;
        offset.m_solidLength = 1.0;
        offset.m_offset = 0.3;
        // A copy of the wide dash that changes just the width mode, so the length stays the same.
        WzGiDgLinetypeStroke thin = dash;
        thin.m_widthMode = WzGiDgLinetypeStroke::kNoWidth;
        WzGiDgLinetypeStroke symbolGap = gap;
        symbolGap.m_anchor = WzGiDgLinetypeStroke::kAtCentre;
        // Forms the id the same way as benchIdOf, which is what lets the context find the symbol.
        symbolGap.m_symbolId = WzDbObjectId(reinterpret_cast<WzDbStub*>(const_cast<void*>(pSymbol)));
        offset.m_strokes.append(thin);
        offset.m_strokes.append(symbolGap);
        components.append(wide);
        components.append(offset);
    }
    std::uint32_t setAttributes(WzGiDrawableTraits* pTraits) override
    {
        // Counted before the cast, so a read with traits of another kind counts as a fill as well.
        ++fills;
        if (auto* p = dynamic_cast<WzGiDgLinetypeTraits*>(pTraits)) p->setComponents(components);
        return 0x100000;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    void addReference() override {}
    void releaseReference() override {}

    WzGiDgLinetypeComponents components;
    int fills = 0;
};

// 10 000 polylines of 20 vertices (19 units each).
void BM_LinetypeSymbolBasedPolylines(benchmark::State& state)
{
    LinetypeBenchSetup s;
    BenchSymbolBlock symbol;
    BenchDgLinetypeRecord record(&symbol);
    // Both records must be in the map before setLinetype, since the linetype is opened through the
    // context by id and refers to the symbol by id too.
    s.context.records.records[benchIdOf(&record).stub()] = &record;
    s.context.records.records[benchIdOf(&symbol).stub()] = &symbol;
    s.redir->enableCache();
    s.redir->setLinetype(benchIdOf(&record), 1.0, 0.0);
    std::vector<WzGePoint3d> pts(20);
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
        {
            // The vertices are rewritten for each polyline inside the timed loop, at a new z. The
            // zigzag is 19 × 1.414, or about 26.9 units long, which makes some 18 repetitions of
            // the 1.5-unit pattern.
            for (std::size_t k = 0; k < pts.size(); ++k)
                pts[k] = WzGePoint3d(double(k), (k % 2) ? 1.0 : 0.0, i * 0.01);
            s.source.destination().polylineProc(std::uint32_t(pts.size()), pts.data(), nullptr, nullptr, -1);
            // A linetype change and back per polyline, as entities alternate.
            s.redir->setLinetype(benchIdOf(&record), 1.0, 0.0);
        }
    state.SetItemsProcessed(std::int64_t(s.sink.pieces));
    state.counters["strokes_per_s"] = benchmark::Counter(double(s.sink.pieces), benchmark::Counter::kIsRate);
    state.counters["strokes_per_polyline"] = double(s.sink.pieces) / double(state.iterations()) / 10000.0;
    // With the cache the record is filled once (once more by the classic
    // linetyper in front, which reads every record first).
    state.counters["fills"] = double(record.fills);
    state.counters["recordings_per_symbol"] = double(symbol.recordings);
    // The circle counter serves as the number of symbols placed, since the symbol consists of a
    // single circle.
    state.counters["symbol_replays_per_s"] = benchmark::Counter(double(s.sink.circles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LinetypeSymbolBasedPolylines)->Unit(benchmark::kMillisecond);

// Calls the splitting code directly, without a linetyper or setup. The pieces go to the void
// geometry, so the time is that of the split alone.
void BM_LinetypeStrokePiecesPerSegment(benchmark::State& state)
{
    // The outline of a stroke 0.2 wide: both sides offset along the zigzag.
    const int segments = int(state.range(0));
    WzArray<WzGePoint3d> vertices, outline;
    for (int i = 0; i <= segments; ++i) vertices.append(WzGePoint3d(i, (i % 2) * 1.0, 0));
    // The lower side runs forward and the upper side below runs back, so the points form one ring
    // around the stroke. With 1000 segments there are 1001 vertices and 2002 outline points.
    for (int i = 0; i <= segments; ++i) outline.append(vertices[i] + WzGeVector3d(0, -0.1, 0));
    for (int i = segments; i >= 0; --i) outline.append(vertices[i] + WzGeVector3d(0, 0.1, 0));
    const WzGePolyline3d polyline(vertices);
    WzGiDgStrokeGeometry::PiecesOutput out;
    out.pDestination = &WzGiEmptyGeometry::kVoid();
    // The indexes name the first and the last segment, both included: 0 and 999 for 1000 segments.
    for (auto _ : state) WzGiDgStrokeGeometry::emitPieces(out, outline, polyline, 0, segments - 1, true);
    state.SetItemsProcessed(state.iterations() * segments);
}
// The sizes differ by a factor of 16. While the split is linear, the time grows about 16 times and
// the items per second stay level.
BENCHMARK(BM_LinetypeStrokePiecesPerSegment)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);
