// The edge modes of the body renderer over a body of about 10,000 straight
// edges (a grid of quadrilateral faces) into geometry that draws nothing:
// edges per second in the edges mode (2) and the loop-edge mode (8, each
// inner edge drawn once per face). And the render cache's replay: shells
// per second.

#include <benchmark/benchmark.h>

#include "gi/WzGiDummyDraw.h"
#include "modeler/brep/WzBrBrep.h"
#include "tests/modeler/brep/BrepMockBody.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"

namespace
{
// Measures drawing a B-rep body's edges and replaying cached shells, both into a dummy draw so
// that no output cost is mixed in. The two edge benchmarks share one grid body, built on first
// use, and differ only in the flags that runMode hands to the renderer. The replay benchmark needs
// no body: it fills a render cache by hand and draws it repeatedly.
constexpr int kGridSide = 70; // 2 * 70 * 71 = 9,940 edges

const brep_mock::MockBody& gridBody()
{
    // Never deleted, so the body outlives every WzBrBrep that points to it.
    static const auto* pBody = [] {
        auto* pGrid = new brep_mock::MockBody;
        // The term 0.01 * i * j twists each cell, so its four corners do not lie in one plane.
        for (int j = 0; j <= kGridSide; ++j)
            for (int i = 0; i <= kGridSide; ++i) pGrid->addVertex(WzGePoint3d(i, j, 0.01 * i * j));
        // Vertices were added row by row, 71 to a row: at(0, 1) is 71.
        const auto at = [](int i, int j) { return j * (kGridSide + 1) + i; };
        for (int j = 0; j < kGridSide; ++j)
            for (int i = 0; i < kGridSide; ++i)
                pGrid->addPolygonFace({{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}});
        // Runs after the last face is added, when both faces of every inner edge exist.
        pGrid->linkPartners();
        return pGrid;
    }();
    return *pBody;
}

void runMode(benchmark::State& state, std::uint32_t flags)
{
    auto& body = const_cast<brep_mock::MockBody&>(gridBody());
    WzBrBrep brep;
    brep.setImplementation(&body);
    WzBrepRendererImpl renderer;
    renderer.setBrep(&brep);
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> draw(traits);
    for (auto _ : state) benchmark::DoNotOptimize(renderer.draw(&draw, flags, nullptr));
    // Items are the body's edges, not the lines drawn. In mode 8 the 9,660 inner edges are drawn
    // twice and the 280 border edges once, 19,600 lines for 9,940 items.
    state.SetItemsProcessed(state.iterations() * std::int64_t(body.edgeList.size()));
}

void BM_BrepEdgesMode2(benchmark::State& state)
{
    runMode(state, 2);
}
BENCHMARK(BM_BrepEdgesMode2)->Unit(benchmark::kMillisecond);

void BM_BrepLoopEdgesMode8(benchmark::State& state)
{
    runMode(state, 8);
}
BENCHMARK(BM_BrepLoopEdgesMode8)->Unit(benchmark::kMillisecond);

void BM_BrepRenderCacheReplay(benchmark::State& state)
{
    wrRenderCache cache;
    for (int f = 0; f < 1000; ++f)
    {
        wrRenderCacheElement element;
        for (int i = 0; i < 64; ++i) element.vertices.append(WzGePoint3d(i % 8, i / 8, f));
        element.faceList.width = 3;
        element.edgeVisibility.packing = 1;
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 7; ++i)
            {
                // Index of the cell's lower corner in rows of eight. The cell is split along the
                // diagonal from a to a + 9, giving 98 triangles per shell.
                const std::uint32_t a = std::uint32_t(j * 8 + i);
                for (const std::uint32_t v : {a, a + 1, a + 9, a, a + 9, a + 8}) element.faceList.append(v);
            }
        // Rounds up to whole bytes at four edges each: 98 triangles have 294 edges, which take 74
        // bytes.
        for (std::uint32_t k = 0; k < (element.triangleCount() * 3 + 3) / 4; ++k) element.edgeVisibility.bytes.append(0x15);
        element.setSingleNormal(WzGeVector3d(0, 0, 1));
        // Gives each shell its own marker, from 5 up to 4001.
        element.selectionMarker = 4 * f + 5;
        cache.elements.push_back(element);
    }
    // Not the identity, so the replay has a real shift to deal with.
    cache.transform = WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3));
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> draw(traits);
    for (auto _ : state) cache.drawCache(draw);
    state.SetItemsProcessed(state.iterations() * std::int64_t(cache.elements.size()));
}
BENCHMARK(BM_BrepRenderCacheReplay)->Unit(benchmark::kMillisecond);
} // namespace
