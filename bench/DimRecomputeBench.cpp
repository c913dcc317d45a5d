// Dimension block rebuilds: 10,000 rotated dimensions with the text at its
// default position and 1,000 with a moved text (DIMTMOVE 1), each rebuilt in
// place in its own block (built-in font); items_per_second gives rebuilds
// per second and allocs/rebuild the heap allocations of one rebuild.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchEngine.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/registry/WzDbDatabase.h"

// Counted by the global operator new of the conveyor benchmark.
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
// Keeps a database together with the dimensions placed in it, so the database lives as long as the
// set being timed. makeDimensions fills the set before timing starts, and rebuildAll then rebuilds
// every member in each iteration, reading the allocation counter around the pass.
struct RebuildSet
{
    WzDbDatabasePtr pDb;
    std::vector<WzSmartPtr<WzDbRotatedDimension>> dimensions;
};

RebuildSet makeDimensions(int count, bool movedText)
{
    wzBenchEngine();
    wzLoadRecomputeDimBlockModule();
    RebuildSet set;
    set.pDb = WzDbDatabasePtr(
        static_cast<WzDbDatabase*>(wzCreateDatabase(&wzBenchEngine().services, true, 0).get()));
    set.pDb->createDefaultObjects(0);
    for (int i = 0; i < count; ++i)
    {
        const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
        const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
        p->setExtLine1Origin(WzGePoint3d(x, y, 0.0));
        // The second origin is 3 to 6 units along and one unit up. For i = 5 it is 3.0 + 2.5 = 5.5
        // units to the right of the first.
        p->setExtLine2Origin(WzGePoint3d(x + 3.0 + (i % 7) * 0.5, y + 1.0, 0.0));
        p->setDimLinePoint(WzGePoint3d(x, y + 2.0, 0.0));
        // Four rotations, 0, 0.4, 0.8 and 1.2 radians, mix horizontal dimension lines with slanted
        // ones.
        p->setRotation((i % 4) * 0.4);
        set.pDb->addObject(p.get(), set.pDb->modelSpaceBlockId());
        p->setDimensionStyle(set.pDb->firstDimStyleId());
        if (movedText)
        {
            p->setDimtmove(1);
            // Places the text 2, 3 or 4 units above the dimension line point; the next call marks
            // this position as the one to use.
            p->setTextPosition(WzGePoint3d(x + 1.0, y + 4.0 + (i % 3), 0.0));
            p->useSetTextPosition();
        }
        set.dimensions.push_back(p);
    }
    return set;
}

void rebuildAll(benchmark::State& state, int count, bool movedText)
{
    RebuildSet set = makeDimensions(count, movedText);
    const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(set.dimensions.front().get());
    if (!pe)
    {
        state.SkipWithError("no recompute protocol");
        return;
    }
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        // Reading the counter inside the loop leaves out the allocations made while the set was
        // built.
        const std::uint64_t before = wzBenchHeapAllocations();
        for (const WzSmartPtr<WzDbRotatedDimension>& p : set.dimensions) pe->rebuildDimBlock(p.get(), nullptr);
        allocations += wzBenchHeapAllocations() - before;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(count));
    // Averages over the whole run, so allocations made only by a first rebuild are spread over the
    // later ones. Two iterations of 1,000 dimensions divide the total by 2,000.
    state.counters["allocs/rebuild"] = double(allocations) / double(state.iterations() * count);
}

void BM_RebuildRotatedDefaultPosition(benchmark::State& state) { rebuildAll(state, 10000, false); }
void BM_RebuildRotatedMovedText(benchmark::State& state) { rebuildAll(state, 1000, true); }
} // namespace

BENCHMARK(BM_RebuildRotatedDefaultPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildRotatedMovedText)->Unit(benchmark::kMillisecond);
