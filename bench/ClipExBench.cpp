// The extended ortho clipper under one stage: primitives per second inside,
// outside and crossing (2- and 50-point polylines, circles tessellated and as
// analytic curves, 100-face shells, images) against a rectangle, a concave
// 12-gon with a hole, an inverted loop and two stages; with the heap
// allocations per primitive (the program's counting operator new). The
// single-loop rectangle through the prism intersector for comparison.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "gi/WzGiImageBGRA32.h"
#include "gi/clip/WzGiOrthoClipperExImpl.h"
#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"

std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
// Counts what arrives; keeps nothing.
class CountSink : public WzGiEmptyGeometry
{
public:
    std::uint64_t n = 0;
    void polylineProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        ++n;
    }
    void shellProc(std::uint32_t, const WzGePoint3d*, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override
    {
        ++n;
    }
};

std::vector<WzGePoint2d> concave12()
{
    std::vector<WzGePoint2d> p;
    for (int i = 0; i < 12; ++i)
    {
        const double a = 2 * M_PI * i / 12, r = (i % 2) ? 30 : 45;
        p.emplace_back(50 + r * std::cos(a), 50 + r * std::sin(a));
    }
    for (const WzGePoint2d& q : {WzGePoint2d(45, 45), WzGePoint2d(55, 45), WzGePoint2d(55, 55), WzGePoint2d(45, 55)})
        p.push_back(q);
    return p;
}

void setStage(WzGiOrthoClipperExImpl& node, int kind)
{
    const WzGePoint2d rect[4] = {WzGePoint2d(10, 10), WzGePoint2d(90, 10), WzGePoint2d(90, 90), WzGePoint2d(10, 90)};
    const std::int32_t four = 4;
    switch (kind)
    {
    case 0: node.setBoundaryEx(false, 4, rect, false, 0, false, 0); break;
    case 1:
    {
        const std::vector<WzGePoint2d> p = concave12();
        const std::int32_t counts[2] = {12, -4};
        node.setPolygons(false, 2, counts, std::uint32_t(p.size()), p.data(), false, 0, false, 0);
        break;
    }
    case 2:
    {
        // Keeps all but a small square: "inside" primitives lie away from it.
        const WzGePoint2d hole[4] = {WzGePoint2d(140, 140), WzGePoint2d(160, 140), WzGePoint2d(160, 160),
                                     WzGePoint2d(140, 160)};
        node.setBoundaryEx(true, 4, hole, false, 0, false, 0);
        break;
    }
    default:
    {
        node.setBoundaryEx(false, 4, rect, false, 0, false, 0);
        const WzGePoint2d second[4] = {WzGePoint2d(5, 5), WzGePoint2d(95, 5), WzGePoint2d(95, 95), WzGePoint2d(5, 95)};
        node.pushPolygons(1, &four, 4, second, false, 0, nullptr, 0, nullptr, false);
        break;
    }
    }
}

// Where a primitive of the placement sits: inside, outside, crossing.
WzGePoint3d placeOf(int stage, int placement)
{
    if (stage == 2) return placement == 0 ? WzGePoint3d(40, 40, 0) : placement == 1 ? WzGePoint3d(150, 150, 0)
                                                                                     : WzGePoint3d(140, 150, 0);
    if (stage == 1) return placement == 0 ? WzGePoint3d(30, 50, 0) : placement == 1 ? WzGePoint3d(300, 300, 0)
                                                                                     : WzGePoint3d(95, 50, 0);
    return placement == 0 ? WzGePoint3d(50, 50, 0) : placement == 1 ? WzGePoint3d(300, 300, 0) : WzGePoint3d(90, 50, 0);
}

struct Primitives
{
    std::vector<WzGePoint3d> line2, line50, shellVertices;
    std::vector<std::int32_t> shellFaces;
    WzGiRasterImagePtr pImage;
    Primitives()
    {
        line2 = {WzGePoint3d(-3, -1, 0), WzGePoint3d(3, 1, 0)};
        for (int i = 0; i < 50; ++i) line50.emplace_back(-4 + 8.0 * i / 49, 2 * std::sin(i * 0.5), 0);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
            {
                const std::int32_t b = std::int32_t(shellVertices.size());
                const double x = -4 + j * 0.8, y = -4 + i * 0.8;
                shellVertices.insert(shellVertices.end(), {WzGePoint3d(x, y, 0), WzGePoint3d(x + 0.7, y, 0),
                                                           WzGePoint3d(x + 0.7, y + 0.7, 0), WzGePoint3d(x, y + 0.7, 0)});
                shellFaces.insert(shellFaces.end(), {4, b, b + 1, b + 2, b + 3});
            }
        const WzGiImageBGRA32 block(64, 64, nullptr);
        pImage = WzGiRasterImageBGRA32::create(&block);
    }
};

// Moves the points to the place and sends primitive kind k.
void send(WzGiConveyorGeometry& g, const Primitives& p, int kind, const WzGePoint3d& at,
          std::vector<WzGePoint3d>& scratch)
{
    auto moved = [&](const std::vector<WzGePoint3d>& src) -> const std::vector<WzGePoint3d>& {
        scratch.resize(src.size());
        for (std::size_t i = 0; i < src.size(); ++i) scratch[i] = src[i] + (at - WzGePoint3d(0, 0, 0));
        return scratch;
    };
    switch (kind)
    {
    case 0: g.polylineProc(2, moved(p.line2).data(), nullptr, nullptr, -1); break;
    case 1: g.polylineProc(50, moved(p.line50).data(), nullptr, nullptr, -1); break;
    case 2:
    case 3: g.circleProc(at, 4, WzGeVector3d(0, 0, 1), nullptr); break;
    case 4:
        g.shellProc(std::uint32_t(p.shellVertices.size()), moved(p.shellVertices).data(),
                    std::int32_t(p.shellFaces.size()), p.shellFaces.data(), nullptr, nullptr, nullptr);
        break;
    default:
        g.rasterProc(at - WzGeVector3d(4, 4, 0), WzGeVector3d(0.125, 0, 0), WzGeVector3d(0, 0.125, 0), p.pImage.get(),
                     nullptr, 0, false, 50, 50, 0);
        break;
    }
}

// Sends primitive kind k at the place for every iteration, after a few sends
// that bring the node's pools to their steady state; counts allocations.
void sendRepeatedly(benchmark::State& state, WzGiConveyorGeometry& g, int kind, const WzGePoint3d& at)
{
    const Primitives p;
    std::vector<WzGePoint3d> scratch;
    for (int i = 0; i < 8; ++i) send(g, p, kind, at, scratch);
    const std::uint64_t before = wzBenchHeapAllocations();
    std::uint64_t items = 0;
    for (auto _ : state)
    {
        send(g, p, kind, at, scratch);
        ++items;
    }
    state.counters["allocs/item"] = double(wzBenchHeapAllocations() - before) / double(items ? items : 1);
    state.SetItemsProcessed(std::int64_t(items));
}

// Arguments: stage kind (0 rectangle, 1 concave 12-gon with hole, 2
// inverted, 3 two stages), primitive (0 2-point, 1 50-point polyline, 2
// circle, 3 circle as analytic curve, 4 100-face shell, 5 image), placement
// (0 inside, 1 outside, 2 crossing).
void BM_ClipExPrimitives(benchmark::State& state)
{
    const int stage = int(state.range(0)), kind = int(state.range(1)), placement = int(state.range(2));
    WzStaticRxObject<WzGiOrthoClipperExImpl> node;
    CountSink sink;
    node.output().setDestination(sink);
    WzArray<double> devs;
    for (int i = 0; i < 5; ++i) devs.append(0.01);
    node.setDeviationValues(devs);
    node.setAnalyticCurves(kind == 3);
    setStage(node, stage);
    sendRepeatedly(state, node.conveyorTarget(), kind, placeOf(stage, placement));
}
BENCHMARK(BM_ClipExPrimitives)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3, 4, 5}, {0, 1, 2}})->MinTime(0.05);

// The rectangle through the prism intersector, for comparison.
void BM_ClipExPrismComparison(benchmark::State& state)
{
    const int kind = int(state.range(0)), placement = int(state.range(1));
    WzStaticRxObject<WzGiOrthoPrismIntersectorImpl> node;
    CountSink sink;
    node.output().setDestination(sink);
    WzArray<double> devs;
    for (int i = 0; i < 5; ++i) devs.append(0.01);
    node.setDeviationValues(devs);
    const WzGePoint2d rect[4] = {WzGePoint2d(10, 10), WzGePoint2d(90, 10), WzGePoint2d(90, 90), WzGePoint2d(10, 90)};
    node.set(4, rect, false, 0, false, 0);
    sendRepeatedly(state, node.conveyorTarget(), kind, placeOf(0, placement));
}
BENCHMARK(BM_ClipExPrismComparison)->ArgsProduct({{0, 1, 2, 4, 5}, {0, 1, 2}})->MinTime(0.05);
}  // namespace
