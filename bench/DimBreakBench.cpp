// The breaks of one rotated dimension crossed by 1,000 and by 10,000 lines:
// its rebuilt block's entities cut where the lines cross them;
// items_per_second gives break runs per second, the counter crossing tests
// per run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchEngine.h"
#include "database/curves/WzDbLine.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/dimrecompute/breaks/WzDimBreakBuilder.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace
{
void BM_BreakDimensionCrossedByLines(benchmark::State& state)
{
    const int lines = int(state.range(0));
    wzBenchEngine();
    wzLoadRecomputeDimBlockModule();
    const WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(wzCreateDatabase(&wzBenchEngine().services, true, 0).get()));
    pDb->createDefaultObjects(0);
    const auto pDim = WzDbRotatedDimension::createObject();
    pDim->setExtLine1Origin(WzGePoint3d(0, 0, 0));
    pDim->setExtLine2Origin(WzGePoint3d(lines, 0, 0));
    pDim->setDimLinePoint(WzGePoint3d(lines / 2.0, 10, 0));
    pDb->addObject(pDim.get(), pDb->modelSpaceBlockId());
    pDim->setDimensionStyle(pDb->firstDimStyleId());
    const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(pDim.get());
    if (!pe)
    {
        state.SkipWithError("no recompute protocol");
        return;
    }
    pe->rebuildDimBlock(pDim.get(), nullptr);
    WzDimEntityList entities;
    {
        const WzDbObjectPtr pObject = pDim->dimBlockId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            if (WzSmartPtr<WzDbEntity> p = tryCast<WzDbEntity>(it->objectId().open(WzDb::kForRead).get()))
                entities.push_back(p);
    }
    // Slanted lines across the dimension line and both extension lines.
    WzDimBreakData data;
    for (int i = 0; i < lines; ++i)
    {
        const auto pLine = WzDbLine::createObject();
        const double x = 0.5 + i;
        pLine->setStartPoint(WzGePoint3d(x - 3, -5, 0));
        pLine->setEndPoint(WzGePoint3d(x + 3, 20, 0));
        WzDimBreakPointRef ref;
        ref.subentPath = {pDb->addObject(pLine.get(), pDb->modelSpaceBlockId())};
        data.refs.push_back(ref);
    }
    std::size_t tests = 0, pieces = 0;
    for (auto _ : state)
    {
        WzDimBreakBuilder builder(0.125);
        builder.setInput(entities, WzGeMatrix3d::kIdentity);
        builder.breakEntities(data);
        tests = builder.crossingTests;
        pieces = builder.outputEntities.size();
        benchmark::DoNotOptimize(builder.outputEntities.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["crossing_tests"] = double(tests);
    state.counters["pieces"] = double(pieces);
}
} // namespace

BENCHMARK(BM_BreakDimensionCrossedByLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
