// Primitives per second through a chain of forwarding conveyor nodes into a
// counting sink, and heap allocations per primitive (counted by a global
// operator new of this program).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "geometry/base/WzGeScale3d.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiShellData.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "gi/conveyor/WzGiModelToViewProc.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// Sends primitives through conveyor chains into counting sinks and reports how many heap
// allocations each primitive costs. The global operator new defined below raises this counter; a
// benchmark reads it before and after its loop and divides the difference by the primitives drawn.
// The replacement holds for the whole program, so allocations from other code and threads during a
// loop are counted too. Chains are wired by reference and do not own their parts, so the order in
// which those parts are taken down matters.
std::atomic<std::uint64_t> g_conveyorBenchNews{0};

// Out of line so the compiler does not pair the free with a new expression.
[[gnu::noinline]] void conveyorBenchFree(void* p) noexcept
{
    std::free(p);
}
}  // namespace

// The standard array form of new calls this one by default, so arrays are counted as well.
void* operator new(std::size_t n)
{
    // Relaxed order is enough, as the counter guards no other data.
    g_conveyorBenchNews.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes asks for one, because malloc(0) may return null and null has to
    // mean failure here.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { conveyorBenchFree(p); }
void operator delete(void* p, std::size_t) noexcept { conveyorBenchFree(p); }

// Stands outside the unnamed namespace so that other benchmark files of the program can declare it
// and read the counter.
std::uint64_t wzBenchHeapAllocations() noexcept
{
    return g_conveyorBenchNews.load(std::memory_order_relaxed);
}

namespace
{
// Adds the point count of a polyline and 1 for a circle, so the total mixes points and primitives.
// It exists to make the delivered data count as used; the calls not overridden go to the empty
// base.
class CountingSink : public WzGiEmptyGeometry
{
public:
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        m_points += n;
        benchmark::DoNotOptimize(p);
    }
    void circleProc(const WzGePoint3d&, double r, const WzGeVector3d&, const WzGeVector3d*) override
    {
        m_points += 1;
        benchmark::DoNotOptimize(r);
    }
    std::uint64_t m_points = 0;
};

// Forwards every polyline and circle to its destination.
class ForwardNode : public WzGiConveyorNodeImpl<ForwardNode, WzGiConveyorNode>, public WzGiEmptyGeometry
{
public:
    // Reference counting does nothing here because the benchmark owns the nodes through
    // unique_ptr; a count that deleted a node would free it twice.
    void addReference() override {}
    void releaseReference() override {}
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                      std::int64_t m) override
    {
        destinationGeometry().polylineProc(n, p, pN, pE, m);
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d* pE) override
    {
        destinationGeometry().circleProc(c, r, n, pE);
    }
};

// Arguments: points per polyline (0: circles), nodes in the chain.
void BM_ConveyorForwarding(benchmark::State& state)
{
    const auto nPoints = std::uint32_t(state.range(0));
    const int nNodes = int(state.range(1));
    // At least one point is kept, since the circle case takes pts[0] as its centre when the
    // argument is 0.
    std::vector<WzGePoint3d> pts(nPoints ? nPoints : 1);
    for (std::uint32_t i = 0; i < pts.size(); ++i) pts[i] = WzGePoint3d(i * 0.5, i * 0.25, 1.0);
    CountingSink sink;
    WzGiConveyorEntryPoint entry;
    std::vector<std::unique_ptr<ForwardNode>> nodes;
    // pLast is the output still to be connected. With three nodes the chain runs entry, node 0,
    // node 1, node 2, sink; with none, the entry feeds the sink directly.
    WzGiConveyorOutput* pLast = &entry;
    for (int i = 0; i < nNodes; ++i)
    {
        nodes.push_back(std::make_unique<ForwardNode>());
        nodes.back()->input().addSource(*pLast);
        pLast = &nodes.back()->output();
    }
    pLast->setDestination(sink);
    const WzGeVector3d normal(0.0, 0.0, 1.0);
    // Taken after the chain is built, so wiring it does not count.
    const std::uint64_t newsBefore = g_conveyorBenchNews.load();
    std::uint64_t primitives = 0;
    for (auto _ : state)
    {
        if (nPoints) entry.geometry().polylineProc(nPoints, pts.data());
        else entry.geometry().circleProc(pts[0], 2.0, normal);
        ++primitives;
    }
    state.SetItemsProcessed(std::int64_t(primitives));
    // The divisor falls back to 1, so a run without primitives does not divide by zero.
    state.counters["news_per_primitive"] =
        double(g_conveyorBenchNews.load() - newsBefore) / double(primitives ? primitives : 1);
    benchmark::DoNotOptimize(sink.m_points);
    // Downstream first: a node resets its sources when it goes, so they must
    // still be there.
    while (!nodes.empty()) nodes.pop_back();
}
// The last pair has no nodes and serves as the base: its distance from the first pair is the cost
// of three forwarding steps.
BENCHMARK(BM_ConveyorForwarding)->Args({2, 3})->Args({50, 3})->Args({0, 3})->Args({2, 0});

// Counts every primitive the processor delivers.
class ProcessorSink : public CountingSink
{
public:
    // A circle under a non-uniform scale is an ellipse, so the sink also has to take this form.
    void ellipArcProc(const WzGeEllipArc3d&, const WzGePoint3d*, std::uint32_t, const WzGeVector3d*) override
    {
        m_points += 1;
    }
    void circArcProc(const WzGePoint3d&, double r, const WzGeVector3d&, const WzGeVector3d&, double, std::int32_t,
                     const WzGeVector3d*) override
    {
        m_points += 1;
        benchmark::DoNotOptimize(r);
    }
    void textProc(const WzGePoint3d& p, const WzGeVector3d&, const WzGeVector3d&, const char16_t*, std::int32_t, bool,
                  const WzGiTextStyle*, const WzGeVector3d*) override
    {
        m_points += 1;
        benchmark::DoNotOptimize(p);
    }
    void shellProc(std::uint32_t nv, const WzGePoint3d* p, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override
    {
        // Counts vertices, so the 121-point grid adds 121 if it arrives as one shell.
        m_points += nv;
        benchmark::DoNotOptimize(p);
    }
};

// The runtime with the graphics module, once for the program.
void startConveyorRuntime()
{
    // Both statics are set up on the first call only, however often a benchmark function is
    // entered. The services are initialized before the module entry is asked for.
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    static const bool s_started = [] {
        rxInitialize(&s_services);
        return wzGiModuleEntry() != nullptr;
    }();
    (void)s_started;
}

WzGeMatrix3d benchTransform(int kind)
{
    WzGeMatrix3d m;
    switch (kind)
    {
    case 1: return WzGeMatrix3d::translation({5, -3, 2});
    case 2:
        m.setToScaling(2.5);
        return WzGeMatrix3d::rotation(0.7, WzGeVector3d(1, 2, 3).normal()) * m;
    case 3:
        // Negating x alone turns a right-handed frame into a left-handed one.
        m.setToScaling(WzGeScale3d(-1, 1, 1));
        return m;
    case 4:
        m.setToScaling(WzGeScale3d(2, 1, 0.5));
        return m;
    // Makes the fourth coordinate 1 - 0.01 z, so a point at z = 1 is divided by 0.99.
    case 5: m(3, 2) = -0.01; return m;
    default: return m;
    }
}

// Arguments: transform kind (0 identity, 1 translation, 2 rotation with
// uniform scale, 3 mirror, 4 non-uniform scale, 5 perspective), primitive
// (0 two-point polyline, 1 fifty-point polyline, 2 circle, 3 arc, 4 text,
// 5 shell of 100 faces).
void BM_ModelToViewProcessor(benchmark::State& state)
{
    startConveyorRuntime();
    const int kind = int(state.range(0));
    const int primitive = int(state.range(1));
    WzGiModelToViewProcPtr proc = createInstance<WzGiModelToViewProc>();
    WzGiConveyorEntryPoint entry;
    ProcessorSink sink;
    // The entry feeds the processor and the processor feeds the sink, so each draw below passes
    // through the transform once.
    proc->modelInput().addSource(entry);
    proc->output().setDestination(sink);
    proc->setEyeToOutputTransform(benchTransform(kind));
    std::vector<WzGePoint3d> pts(121);
    // An 11 by 11 grid, row by row. The integer division comes before the scaling: i = 12 is
    // column 1, row 1, giving (0.5, 0.25, 1).
    for (std::uint32_t i = 0; i < pts.size(); ++i) pts[i] = WzGePoint3d(i % 11 * 0.5, i / 11 * 0.25, 1.0);
    std::vector<std::int32_t> faces;
    // Each face is its vertex count followed by four grid indices, so the first is 4, 0, 1, 12,
    // 11. A hundred faces make 500 entries.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            faces.insert(faces.end(), {4, r * 11 + c, r * 11 + c + 1, r * 11 + c + 12, r * 11 + c + 11});
    const WzGeVector3d normal(0, 0, 1), ref(1, 0, 0), up(0, 1, 0);
    WzGiConveyorGeometry& g = entry.geometry();
    auto draw = [&]() {
        switch (primitive)
        {
        case 0: g.polylineProc(2, pts.data()); break;
        case 1: g.polylineProc(50, pts.data()); break;
        case 2: g.circleProc(pts[3], 2.0, normal); break;
        case 3: g.circArcProc(pts[3], 2.0, normal, ref, 1.5, 0); break;
        case 4: g.textProc(pts[3], ref, up, u"Text", 4, false, nullptr); break;
        default: g.shellProc(121, pts.data(), std::int32_t(faces.size()), faces.data()); break;
        }
    };
    draw(); // scratch curves and buffers come with the first primitive
    const std::uint64_t newsBefore = g_conveyorBenchNews.load();
    std::uint64_t primitives = 0;
    for (auto _ : state)
    {
        draw();
        ++primitives;
    }
    state.SetItemsProcessed(std::int64_t(primitives));
    state.counters["news_per_primitive"] =
        double(g_conveyorBenchNews.load() - newsBefore) / double(primitives ? primitives : 1);
    benchmark::DoNotOptimize(sink.m_points);
    // The entry is declared after the processor and so is destroyed first; without this the
    // processor would still refer to it.
    proc->modelInput().removeSource(entry);
}
// Runs all 36 pairs of transform and primitive.
BENCHMARK(BM_ModelToViewProcessor)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}});

// The extents accumulator alone. Argument: primitive as above (text left
// out: it has no measuring context here).
void BM_ExtentsAccumulator(benchmark::State& state)
{
    startConveyorRuntime();
    const int primitive = int(state.range(0));
    WzGiExtAccumPtr accum = createInstance<WzGiExtAccum>();
    // Primitives go straight into the accumulator, with no entry point or sink.
    WzGiConveyorGeometry& g = accum->geometry();
    std::vector<WzGePoint3d> pts(121);
    for (std::uint32_t i = 0; i < pts.size(); ++i) pts[i] = WzGePoint3d(i % 11 * 0.5, i / 11 * 0.25, 1.0);
    std::vector<std::int32_t> faces;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            faces.insert(faces.end(), {4, r * 11 + c, r * 11 + c + 1, r * 11 + c + 12, r * 11 + c + 11});
    // The tilted normal gives circles and arcs an extent along all three axes, and ref is taken
    // perpendicular to it as the arc's start direction.
    const WzGeVector3d normal = WzGeVector3d(0.2, 0.3, 1).normal(), ref = normal.perpVector();
    auto draw = [&]() {
        switch (primitive)
        {
        case 0: g.polylineProc(2, pts.data()); break;
        case 1: g.polylineProc(50, pts.data()); break;
        case 2: g.circleProc(pts[3], 2.0, normal); break;
        case 3: g.circArcProc(pts[3], 2.0, normal, ref, 1.5, 0); break;
        default: g.shellProc(121, pts.data(), std::int32_t(faces.size()), faces.data()); break;
        }
    };
    // Keeps first-use allocations out of the count.
    draw();
    const std::uint64_t newsBefore = g_conveyorBenchNews.load();
    std::uint64_t primitives = 0;
    for (auto _ : state)
    {
        draw();
        ++primitives;
    }
    state.SetItemsProcessed(std::int64_t(primitives));
    state.counters["news_per_primitive"] =
        double(g_conveyorBenchNews.load() - newsBefore) / double(primitives ? primitives : 1);
    // Nothing resets the box between draws; the same primitive is drawn on each pass. Reading it
    // at the end makes the accumulated result count as used.
    WzGeExtents3d box;
    benchmark::DoNotOptimize(accum->getExtents(box));
}
// Here 4 reaches the default case and means the shell, whereas the processor benchmark uses 4 for
// text.
BENCHMARK(BM_ExtentsAccumulator)->DenseRange(0, 4);
}  // namespace
