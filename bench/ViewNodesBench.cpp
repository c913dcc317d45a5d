// The view nodes: the perspective preprocessor on 50-point polylines and on
// arcs (reduced to polylines), and the hidden-line remover over a field of
// 20,000 triangles and 20,000 segments (candidates tested per segment), and
// a 2000 x 1500 24-bit image resampled through a perspective matrix.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"

#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/hlr/WzGiHLRemoverImpl.h"
#include "gi/perspective/WzGiPerspectivePreprocessorImpl.h"
#include "gi/raster/WzGiPerspectiveRasterImage.h"

namespace
{
// Adds up the vertices that reach it through polylineProc. The vertex, normal and extrusion
// pointers are ignored, so the sink's own cost stays small beside that of the node in front of it.
class ViewNodesCountingSink : public WzGiEmptyGeometry
{
public:
    std::uint64_t points = 0;
    void polylineProc(std::uint32_t n, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        points += n;
    }
};

// Wires entry, node and sink into a chain: geometry sent to entry passes the preprocessor and ends
// in the counter. The node is declared last and so is destroyed first, while the entry and sink it
// is connected to still exist.
struct PreprocessorRig
{
    PreprocessorRig()
    {
        node = WzRxObjectImpl<WzGiPerspectivePreprocessorImpl>::createObject();
        node->input().addSource(entry);
        node->output().setDestination(sink);
        WzArray<double> dev;
        // The same 0.01 goes into all five slots, so the number of points an arc is reduced to
        // does not depend on which slot the node reads.
        for (int i = 0; i < 5; ++i)
            dev.append(0.01);
        node->setDeviationValues(dev);
    }
    // Undoes the addSource of the constructor before the members are destroyed.
    ~PreprocessorRig() { node->input().removeSource(entry); }
    WzGiConveyorEntryPoint entry;
    ViewNodesCountingSink sink;
    WzSmartPtr<WzGiPerspectivePreprocessorImpl> node;
};

void BM_PerspectivePolyline50(benchmark::State& state)
{
    PreprocessorRig rig;
    std::vector<WzGePoint3d> pts;
    // The remainders give a zigzag with varying depth rather than a flat line: i = 12 gives (12,
    // 84 % 11 = 7, 36 % 5 = 1).
    for (int i = 0; i < 50; ++i)
        pts.emplace_back(i, (i * 7) % 11, (i * 3) % 5);
    const WzGeVector3d normal(0, 0, 1);
    for (auto _ : state)
        rig.entry.geometry().polylineProc(50, pts.data(), &normal, nullptr, -1);
    // One item is a whole polyline of 50 points, not a point.
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(rig.sink.points);
}
BENCHMARK(BM_PerspectivePolyline50);

void BM_PerspectiveArc(benchmark::State& state)
{
    PreprocessorRig rig;
    // The arc's plane is tilted, and its start vector has to lie in that plane, so it is taken
    // from n.perpVector() instead of being written out.
    const WzGeVector3d n = WzGeVector3d(0.3, -0.5, 0.8).normal();
    for (auto _ : state)
        rig.entry.geometry().circArcProc(WzGePoint3d(5, 5, 1), 10, n, n.perpVector(), 2.5, 0, nullptr);
    state.SetItemsProcessed(state.iterations());
    // The sink adds up over the whole run and the same arc is sent in each iteration, so the
    // quotient is the number of points of a single arc.
    state.counters["points"] = benchmark::Counter(double(rig.sink.points) / double(state.iterations()));
}
BENCHMARK(BM_PerspectiveArc);

void BM_HiddenLineRemover20k(benchmark::State& state)
{
    // The fixed seed gives the same field on each call, so the timings and the candidate count of
    // one build can be compared between runs.
    std::mt19937 rng(20000);
    std::uniform_real_distribution<double> xy(0.0, 1000.0), z(-50.0, 50.0), off(-4.0, 4.0);
    std::vector<WzGePoint3d> tri, seg;
    for (int i = 0; i < 20000; ++i)
    {
        const WzGePoint3d c(xy(rng), xy(rng), z(rng));
        tri.push_back(c);
        // Corners lie at most 4 units from c along each axis in a field 1000 units wide, so a
        // triangle covers very little of it. Segments reach at most 12 units in x and y. A segment
        // can therefore meet few of the 20,000 triangles.
        tri.push_back(c + WzGeVector3d(off(rng), off(rng), off(rng)));
        tri.push_back(c + WzGeVector3d(off(rng), off(rng), off(rng)));
        const WzGePoint3d a(xy(rng), xy(rng), z(rng));
        seg.push_back(a);
        seg.push_back(a + WzGeVector3d(off(rng) * 3, off(rng) * 3, off(rng)));
    }
    // Laid out like a shell's face list: the corner count 3, then the corner indices.
    const std::int32_t list[4] = {3, 0, 1, 2};
    double candidates = 0;
    for (auto _ : state)
    {
        // Building the node and feeding it 40,000 pieces of geometry is kept out of the timing. A
        // new node is built per iteration so that process() starts from the same input.
        state.PauseTiming();
        auto node = WzRxObjectImpl<WzGiHLRemoverImpl>::createObject();
        WzGiConveyorEntryPoint entry;
        node->input().addSource(entry);
        node->enable(true);
        for (int i = 0; i < 20000; ++i)
        {
            // The bare simplifier draws a shell's faces only when filled:
            // the triangles go in as the simplifier would hand them over.
            node->setVertexData(3, &tri[std::size_t(i) * 3]);
            // Skips the count and passes the three indices. They refer to the vertex pointer set
            // just before, so that call has to come first for each triangle.
            node->triangleOut(list + 1, nullptr);
            entry.geometry().polylineProc(2, &seg[std::size_t(i) * 2], nullptr, nullptr, -1);
        }
        state.ResumeTiming();
        node->process();
        // Average per segment: 60,000 tests in total would give 3. It is read here because the
        // node is released below.
        candidates = double(node->candidatesTested()) / 20000.0;
        // Teardown is not timed either. The source is removed while entry still exists, as entry
        // goes out of scope at the end of this body. The timer must run again before the next
        // iteration, whose first step is to pause it.
        state.PauseTiming();
        node->input().removeSource(entry);
        node = nullptr;
        state.ResumeTiming();
    }
    state.counters["candidates/segment"] = candidates;
}
BENCHMARK(BM_HiddenLineRemover20k)->Unit(benchmark::kMillisecond);

// 24-bit rows in memory.
class ViewNodesRowsImage : public WzGiRasterImage
{
public:
    void init(std::uint32_t width, std::uint32_t height)
    {
        // The size is stored before scanLineSize() is asked for, because the row size depends on
        // the width.
        m_width = width;
        m_height = height;
        m_rows.resize(std::size_t(scanLineSize()) * height);
        // Fills the rows with repeatable noise by keeping bits 24 to 31 of the product: i = 1
        // gives 0x9E, i = 2 gives 0x3C.
        for (std::size_t i = 0; i < m_rows.size(); ++i) m_rows[i] = std::uint8_t(i * 2654435761u >> 24);
    }
    std::uint32_t pixelWidth() const override { return m_width; }
    std::uint32_t pixelHeight() const override { return m_height; }
    std::uint32_t colorDepth() const override { return 24; }
    std::uint32_t numColors() const override { return 0; }
    std::uint32_t color(std::uint32_t) const override { return 0; }
    std::uint32_t paletteDataSize() const override { return 0; }
    void paletteData(std::uint8_t*) const override {}
    // Copies whole rows without a range check: first + count must not exceed the height, and p
    // must have room for count rows.
    void scanLines(std::uint8_t* p, std::uint32_t first, std::uint32_t count) const override
    {
        std::memcpy(p, m_rows.data() + std::size_t(first) * scanLineSize(), std::size_t(count) * scanLineSize());
    }
    // The pointer stays good until init() resizes the rows or the image is destroyed.
    const std::uint8_t* scanLinesPointer() const override { return m_rows.data(); }
    PixelFormat pixelFormat() const override { return PixelFormat{}; }
    std::uint32_t scanLinesAlignment() const override { return 4; }

private:
    std::uint32_t m_width = 0, m_height = 0;
    std::vector<std::uint8_t> m_rows;
};

void BM_PerspectiveImage2000x1500(benchmark::State& state)
{
    auto pImage = WzRxObjectImpl<ViewNodesRowsImage>::createObject();
    pImage->init(2000, 1500);
    WzGeMatrix3d m;
    m(3, 0) = 2e-4; // the far side about 1.4 times nearer the eye
    std::uint64_t pixels = 0;
    for (auto _ : state)
    {
        // Declared inside the loop because they are passed as plain variables the call may write
        // to; each iteration starts from the same placement and an empty boundary.
        WzGePoint3d origin;
        WzGeVector3d u(1, 0, 0), v(0, 1, 0);
        std::vector<WzGePoint2d> boundary;
        const WzGiRasterImagePtr p = makePerspectiveRasterImage(pImage.get(), origin, u, v, boundary, m, false);
        benchmark::DoNotOptimize(p->scanLinesPointer());
        // Widened before the multiplication so that the product is formed in 64 bits.
        pixels = std::uint64_t(p->pixelWidth()) * p->pixelHeight();
    }
    state.counters["pixels"] = double(pixels);
}
BENCHMARK(BM_PerspectiveImage2000x1500)->Unit(benchmark::kMillisecond);
}  // namespace
