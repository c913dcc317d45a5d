// The device's curve path: circles, glyph-sized arcs, long thin and wide
// lightweight polylines, a NURBS curve and a holed concave face through the
// geometry simplifier into a counting device. Reports points per second and
// heap allocations per primitive (malloc calls, counted by interposing the
// C library's malloc in this program).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiPolyline.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The check is nested so that a preprocessor
// without __has_feature never has to parse the call.
#define WZ_SIMPLIFIER_BENCH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro instead. If both tests hold, the second definition
// is identical to the first and therefore allowed.
#define WZ_SIMPLIFIER_BENCH_SANITIZED 1
#endif

namespace
{
// The constant initializer sets the counter before any dynamic initialization runs, so allocations
// made by static constructors can already use it.
std::atomic<std::uint64_t> g_simplifierBenchMallocs{0};
}  // namespace

// Every heap block of the program, the runtime's arrays included. A
// sanitizer owns malloc itself: there nothing is counted.
#ifndef WZ_SIMPLIFIER_BENCH_SANITIZED
extern "C" void* __libc_malloc(std::size_t);
// Forwarding to the C library's own entry point avoids calling this function again without end.
// The blocks still come from the usual heap, so free needs no counterpart here. Direct calls of
// calloc and realloc do not pass through and are not counted.
extern "C" void* malloc(std::size_t n)
{
    // Relaxed order is enough because the counter guards no other data; the increment is still
    // atomic across threads.
    g_simplifierBenchMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
#endif

// The count for the other benchmarks of the program.
std::uint64_t wzBenchMallocCount() noexcept
{
    return g_simplifierBenchMallocs.load(std::memory_order_relaxed);
}

namespace
{
// Despite the name it reads the malloc counter, so blocks obtained by plain malloc are included.
std::uint64_t wzBenchNewCount() noexcept
{
    return g_simplifierBenchMallocs.load(std::memory_order_relaxed);
}

// Sits at the output end of the simplifier and adds up the points it is given without storing
// them. The calls to DoNotOptimize keep the compiler from dropping the data as unused.
class CountingDevice : public WzGiGeometrySimplifier
{
public:
    void polylineOut(std::uint32_t n, const WzGePoint3d* p) override
    {
        points += n;
        benchmark::DoNotOptimize(p);
    }
    void triangleOut(const std::int32_t idx[3], const WzGeVector3d*) override
    {
        points += 3;
        benchmark::DoNotOptimize(idx);
    }
    // Wide segments reach the device as shells: counted, not reduced.
    void shellProc(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override
    {
        // The vertices of the shell are counted once each, however many faces share them.
        points += nv;
        benchmark::DoNotOptimize(pv);
    }
    std::uint64_t points = 0;
};

// All five entries get the same tolerance, so it does not matter which of them a primitive looks
// up.
void setDeviation(CountingDevice& device, double d)
{
    WzArray<double> values;
    for (int i = 0; i < 5; ++i)
        values.append(d);
    device.setDeviation(values);
}

// A zig-zag lightweight polyline, every fourth segment an arc.
class SimplifierBenchPolyline : public WzGiPolyline
{
public:
    SimplifierBenchPolyline(std::uint32_t n, double width) : m_n(n), m_width(width) {}
    // Reference counting does nothing because the object lives on the stack of the benchmark, and
    // a release must not delete it.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t numVerts() const override { return m_n; }
    bool isClosed() const override { return false; }
    WzGeVector3d normal() const override { return WzGeVector3d::kZAxis; }
    double thickness() const override { return 0; }
    double constantWidth() const override { return m_width; }
    bool hasWidth() const override { return m_width != 0; }
    double elevation() const override { return 0; }
    SegType segType(std::uint32_t i) const override
    {
        // With n vertices there are n - 1 segments. For n = 10000, index 9998 is the last segment,
        // 9999 is reported as a point and anything above as empty.
        if (i + 1 >= m_n) return i + 1 == m_n ? kPoint : kEmpty;
        return i % 4 == 3 ? kArc : kLine;
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg3d& s) const override
    {
        const WzGePoint2d a = at(i), b = at(i + 1);
        s.set(WzGePoint3d(a.x, a.y, 0), WzGePoint3d(b.x, b.y, 0));
    }
    void getLineSegAt(std::uint32_t i, WzGeLineSeg2d& s) const override { s.set(at(i), at(i + 1)); }
    void getArcSegAt(std::uint32_t i, WzGeCircArc3d& arc) const override
    {
        const WzGePoint2d a = at(i), b = at(i + 1);
        // The middle point is the chord's midpoint moved sideways by 0.2 chord lengths, which is a
        // bulge of size 0.2 / 0.5 = 0.4. For i = 3, from (3, 0.7) to (4, 0), it is (3.64, 0.55).
        const WzGePoint2d m((a.x + b.x) / 2 - (b.y - a.y) * 0.2, (a.y + b.y) / 2 + (b.x - a.x) * 0.2);
        arc.set(WzGePoint3d(a.x, a.y, 0), WzGePoint3d(m.x, m.y, 0), WzGePoint3d(b.x, b.y, 0));
    }
    void getArcSegAt(std::uint32_t i, WzGeCircArc2d& arc) const override { arc.set(at(i), at(i + 1), 0.4, false); }
    void getPointAt(std::uint32_t i, WzGePoint2d& p) const override { p = at(i); }
    double getBulgeAt(std::uint32_t i) const override { return i % 4 == 3 ? 0.4 : 0.0; }
    void getWidthsAt(std::uint32_t, double& w0, double& w1) const override { w0 = w1 = m_width; }

private:
    static WzGePoint2d at(std::uint32_t i) { return WzGePoint2d(i * 1.0, (i % 2) * 0.7); }
    std::uint32_t m_n;
    double m_width;
};

template <class Body>
void runPrimitives(benchmark::State& state, CountingDevice& device, Body&& body)
{
    // The body returns how many primitives it drew. This first call is not measured, so the growth
    // of reused arrays does not show up as allocations per primitive, and the point count is
    // cleared after it.
    body();  // warm the scratch arrays
    device.points = 0;
    const std::uint64_t newsBefore = wzBenchNewCount();
    std::uint64_t primitives = 0;
    for (auto _ : state)
        primitives += body();
    // The counter belongs to the whole process, so any allocation by another thread in this span
    // would be counted as well.
    const std::uint64_t news = wzBenchNewCount() - newsBefore;
    state.counters["points/s"] = benchmark::Counter(double(device.points), benchmark::Counter::kIsRate);
    state.counters["allocs/prim"] = primitives ? double(news) / double(primitives) : 0.0;
    state.SetItemsProcessed(std::int64_t(primitives));
}

void BM_SimplifierCircles(benchmark::State& state)
{
    CountingDevice device;
    setDeviation(device, 0.5);
    runPrimitives(state, device, [&] {
        for (int r = 1; r <= 1000; r *= 10)
            device.circleProc(WzGePoint3d(r, 2, 0), double(r), WzGeVector3d::kZAxis);
        // The loop draws radii 1, 10, 100 and 1000, so this value must change with it.
        return 4;
    });
}
BENCHMARK(BM_SimplifierCircles);

void BM_SimplifierGlyphArcs(benchmark::State& state)
{
    CountingDevice device;
    setDeviation(device, 0.002);
    runPrimitives(state, device, [&] {
        // The chord is 0.1 and the rise 0.08, more than half the chord, so the arc is longer than
        // a semicircle, with a radius of about 0.056.
        device.circArc3ptProc(WzGePoint3d(0, 0, 0), WzGePoint3d(0.05, 0.08, 0), WzGePoint3d(0.1, 0, 0));
        return 1;
    });
}
BENCHMARK(BM_SimplifierGlyphArcs);

void BM_SimplifierPolyline(benchmark::State& state)
{
    CountingDevice device;
    setDeviation(device, 0.01);
    // A non-zero argument gives a width of 0.3, which makes hasWidth true; zero gives the thin
    // polyline.
    const SimplifierBenchPolyline pl(10000, state.range(0) ? 0.3 : 0.0);
    runPrimitives(state, device, [&] {
        device.plineProc(pl);
        return 1;
    });
}
BENCHMARK(BM_SimplifierPolyline)->Arg(0)->Arg(1)->ArgNames({"wide"});

void BM_SimplifierNurbs(benchmark::State& state)
{
    CountingDevice device;
    setDeviation(device, 0.5);
    WzArray<WzGePoint3d> cps;
    std::vector<double> knots = {0, 0, 0, 0};
    for (int i = 0; i < 100; ++i)
        cps.append(WzGePoint3d(i * 10.0, std::sin(i * 0.7) * 30.0, 0));
    for (int i = 1; i < 97; ++i)
        knots.push_back(i);
    // With four knots at each end and 1 to 96 between them there are 104, which is 100 control
    // points + degree 3 + 1.
    knots.insert(knots.end(), {97, 97, 97, 97});
    const WzGeNurbCurve3d curve(3, WzGeKnotVector(int(knots.size()), knots.data()), cps);
    runPrimitives(state, device, [&] {
        device.nurbsProc(curve);
        return 1;
    });
}
BENCHMARK(BM_SimplifierNurbs);

void BM_SimplifierHoledFace(benchmark::State& state)
{
    CountingDevice device;
    // A 200-corner star-shaped outline with four square holes.
    std::vector<WzGePoint3d> v;
    // The list opens with the corner count of the outline, followed by its indices. Each hole
    // follows in the same form with a negative count.
    std::vector<std::int32_t> face = {200};
    for (int i = 0; i < 200; ++i)
    {
        const double a = i * 2 * 3.141592653589793 / 200, r = i % 2 ? 100 : 70;
        v.emplace_back(r * std::cos(a), r * std::sin(a), 0);
        face.push_back(i);
    }
    // The farthest hole corner, (38, 38), is about 54 from the centre, well within the inner
    // radius of 70, so the holes do not touch the outline.
    const double centres[4][2] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
    for (const auto& c : centres)
    {
        face.push_back(-4);
        const double s = 8;
        // The corners run clockwise, against the counter-clockwise outline.
        const double corners[4][2] = {{-s, -s}, {-s, s}, {s, s}, {s, -s}};
        for (const auto& k : corners)
        {
            // The index is taken before the vertex is added, so it names the one about to be
            // appended; the first hole starts at 200.
            face.push_back(std::int32_t(v.size()));
            v.emplace_back(c[0] + k[0], c[1] + k[1], 0);
        }
    }
    // The device is given a bare pointer, so this comes after the last vertex is added; further
    // growth could move the storage.
    device.setVertexData(std::uint32_t(v.size()), v.data());
    runPrimitives(state, device, [&] {
        device.shellFaceOut(std::int32_t(face.size()), face.data(), nullptr);
        return 1;
    });
}
BENCHMARK(BM_SimplifierHoledFace);
}  // namespace
