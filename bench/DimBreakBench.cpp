// The breaks of one rotated dimension crossed by 1,000 and by 10,000 lines,
// and by a mixture (1,000 lines, 100 splines, 100 texts and a block
// reference nested 10 deep): its rebuilt block's entities cut where the
// crossings meet them; items_per_second gives break runs per second, the
// counter crossing tests per run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchEngine.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbSpline.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/dimrecompute/breaks/WzDimBreakBuilder.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbText.h"

namespace
{
struct BreakBenchDrawing
{
    WzDbDatabasePtr pDb;
    WzDimEntityList entities;
    WzDimBreakData data;

    // A rotated dimension from (0, 0) to (length, 0), its line at y 10,
    // rebuilt once; nothing crosses it yet.
    explicit BreakBenchDrawing(double length)
        : pDb(static_cast<WzDbDatabase*>(wzCreateDatabase(&wzBenchEngine().services, true, 0).get()))
    {
        pDb->createDefaultObjects(0);
        const auto pDim = WzDbRotatedDimension::createObject();
        pDim->setExtLine1Origin(WzGePoint3d(0, 0, 0));
        pDim->setExtLine2Origin(WzGePoint3d(length, 0, 0));
        pDim->setDimLinePoint(WzGePoint3d(length / 2.0, 10, 0));
        pDb->addObject(pDim.get(), pDb->modelSpaceBlockId());
        pDim->setDimensionStyle(pDb->firstDimStyleId());
        const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(pDim.get());
        if (!pe) return;
        pe->rebuildDimBlock(pDim.get(), nullptr);
        const WzDbObjectPtr pObject = pDim->dimBlockId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            if (WzSmartPtr<WzDbEntity> p = tryCast<WzDbEntity>(it->objectId().open(WzDb::kForRead).get()))
                entities.push_back(p);
    }
    void cross(WzDbEntity* pEntity)
    {
        WzDimBreakPointRef ref;
        ref.subentPath = {pDb->addObject(pEntity, pDb->modelSpaceBlockId())};
        data.refs.push_back(ref);
    }
    // A slanted line across the dimension line and both extension lines' span at x.
    static WzSmartPtr<WzDbLine> slantedLine(double x)
    {
        const auto pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(x - 3, -5, 0));
        pLine->setEndPoint(WzGePoint3d(x + 3, 20, 0));
        return pLine;
    }
    WzDbObjectId newBlock(const WzString& name)
    {
        const auto pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(name);
        const WzDbObjectPtr pTable = pDb->blockTableId().open(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    }
    void appendTo(const WzDbObjectId& block, WzDbEntity* p)
    {
        const WzDbObjectPtr pBlock = block.open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pBlock.get())->appendEntity(p);
    }
};

void runBreaks(benchmark::State& state, const BreakBenchDrawing& drawing)
{
    if (drawing.entities.empty())
    {
        state.SkipWithError("no rebuilt block");
        return;
    }
    std::size_t tests = 0, pieces = 0;
    for (auto _ : state)
    {
        WzDimBreakBuilder builder(0.125);
        builder.setInput(drawing.entities, WzGeMatrix3d::kIdentity);
        builder.breakEntities(drawing.data);
        tests = builder.crossingTests;
        pieces = builder.outputEntities.size();
        benchmark::DoNotOptimize(builder.outputEntities.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["crossing_tests"] = double(tests);
    state.counters["pieces"] = double(pieces);
}

void BM_BreakDimensionCrossedByLines(benchmark::State& state)
{
    const int lines = int(state.range(0));
    wzBenchEngine();
    wzLoadRecomputeDimBlockModule();
    BreakBenchDrawing drawing(lines);
    for (int i = 0; i < lines; ++i) drawing.cross(BreakBenchDrawing::slantedLine(0.5 + i).get());
    runBreaks(state, drawing);
}

// 1,000 lines, 100 splines, 100 texts, and one reference to a block nested
// ten deep whose innermost block holds a line: every kind of crossing the
// builder meets in a crowded drawing.
void BM_BreakDimensionCrossedByMixture(benchmark::State& state)
{
    wzBenchEngine();
    wzLoadRecomputeDimBlockModule();
    constexpr int kLines = 1000, kSplines = 100, kTexts = 100, kDepth = 10;
    const double length = kLines + kSplines + kTexts + 2;
    BreakBenchDrawing drawing(length);
    for (int i = 0; i < kLines; ++i) drawing.cross(BreakBenchDrawing::slantedLine(0.5 + i).get());
    // Splines wave up across the dimension line.
    for (int i = 0; i < kSplines; ++i)
    {
        const double x = kLines + 0.5 + i;
        WzArray<WzGePoint3d> fit;
        for (int k = 0; k < 6; ++k) fit.append(WzGePoint3d(x + 0.3 * ((k % 2) ? 1 : -1), -5 + 5 * k, 0));
        const auto pSpline = WzDbSpline::createObject();
        pSpline->setFitData(fit, 3, 0.0, WzGeVector3d(), WzGeVector3d());
        drawing.cross(pSpline.get());
    }
    // Texts standing on the dimension line.
    for (int i = 0; i < kTexts; ++i)
    {
        const auto pText = WzDbText::createObject();
        pText->setPosition(WzGePoint3d(kLines + kSplines + 0.5 + i, 9.8, 0));
        pText->setHeight(0.5);
        pText->setTextString(WzString(u"X"));
        drawing.cross(pText.get());
    }
    // Block i holds a reference to block i + 1; the last holds a line.
    std::vector<WzDbObjectId> blocks;
    for (int d = 0; d < kDepth; ++d)
    {
        WzString name;
        name.format(u"NEST%d", d);
        blocks.push_back(drawing.newBlock(name));
    }
    drawing.appendTo(blocks.back(), BreakBenchDrawing::slantedLine(0.0).get());
    for (int d = kDepth - 2; d >= 0; --d)
    {
        const auto pRef = WzDbBlockReference::createObject();
        pRef->setBlockTableRecord(blocks[std::size_t(d) + 1]);
        pRef->setPosition(WzGePoint3d(0.1, 0, 0));
        drawing.appendTo(blocks[std::size_t(d)], pRef.get());
    }
    const auto pTop = WzDbBlockReference::createObject();
    pTop->setBlockTableRecord(blocks.front());
    pTop->setPosition(WzGePoint3d(length - 1.5, 0, 0));
    drawing.cross(pTop.get());
    runBreaks(state, drawing);
}
} // namespace

BENCHMARK(BM_BreakDimensionCrossedByLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreakDimensionCrossedByMixture)->Unit(benchmark::kMillisecond);
