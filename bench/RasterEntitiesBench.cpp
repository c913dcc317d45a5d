// Wipeouts and inverted clips: 10,000 wipeouts of 13 points drawn (fill and
// frame), 100 wipeouts of 10,000 self-crossing points (the crossing test and
// the triangulation of their fill), the crossing test of comb boundaries
// (bounded by its budget), and the keyhole polygon of a simple 100,000-point
// wavy circle (the crossing test of the result decides it). And a reference
// with an inverted filter to a block of 100,000 lines, drawn once with its
// keyhole made anew (the reference measured, the keyhole built).
// Items are wipeouts, wipeouts, boundary points, boundary points and lines.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchEngine.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDbLine.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "database/raster/WzDbRasterImageImpl.h"
#include "database/raster/WzDbWipeout.h"
#include "gi/WzGiDummyDraw.h"

namespace
{
WzArray<WzGePoint2d> starOf(int count, bool crossing)
{
    WzArray<WzGePoint2d> points;
    for (int i = 0; i < count; ++i)
    {
        // A star with every other point pulled in stays simple; stepping by
        // a third of the way round makes it cross itself.
        const double a = (crossing ? 3.0 : 1.0) * 6.283185307179586 * i / count;
        const double r = (i % 2) ? 0.45 : 0.3;
        points.append(WzGePoint2d(r * std::cos(a), r * std::sin(a)));
    }
    points.append(WzGePoint2d(points[0]));
    return points;
}

std::vector<WzDbWipeoutPtr> wipeoutsOf(int count, int points, bool crossing)
{
    std::vector<WzDbWipeoutPtr> out;
    const WzArray<WzGePoint2d> boundary = starOf(points, crossing);
    for (int i = 0; i < count; ++i)
    {
        WzDbWipeoutPtr p = WzDbWipeout::createObject();
        p->setClipBoundary(boundary);
        p->setDisplayOption(WzDbRasterImage::kClip, true);
        out.push_back(p);
    }
    return out;
}

void drawAll(benchmark::State& state, const std::vector<WzDbWipeoutPtr>& wipeouts)
{
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> draw(traits);
    for (auto _ : state)
        for (const WzDbWipeoutPtr& p : wipeouts)
            benchmark::DoNotOptimize(p->subWorldDraw(&draw));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(wipeouts.size()));
}

void BM_WipeoutsOf13Points(benchmark::State& state)
{
    wzBenchEngine();
    drawAll(state, wipeoutsOf(10000, 12, false));
}
BENCHMARK(BM_WipeoutsOf13Points)->Unit(benchmark::kMillisecond);

void BM_WipeoutsOf10000SelfCrossingPoints(benchmark::State& state)
{
    wzBenchEngine();
    drawAll(state, wipeoutsOf(100, 10000, true));
}
BENCHMARK(BM_WipeoutsOf10000SelfCrossingPoints)->Unit(benchmark::kMillisecond);

// A comb of 200,000 teeth: simple, but every edge shares one x range, so the
// crossing test runs to its budget of box comparisons.
void BM_CrossingTestOfComb(benchmark::State& state)
{
    WzArray<WzGePoint2d> comb;
    const int teeth = int(state.range(0));
    for (int i = 0; i <= teeth; ++i) comb.append(WzGePoint2d(i % 2, i));
    comb.append(WzGePoint2d(-1, teeth));
    comb.append(WzGePoint2d(-1, 0));
    for (auto _ : state) benchmark::DoNotOptimize(boundaryCrossesItself(comb.asArrayPtr(), comb.length(), 1e-10));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(comb.length()));
}
BENCHMARK(BM_CrossingTestOfComb)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);

// A wavy circle: a simple boundary of many short edges.
WzArray<WzGePoint2d> wavyCircleOf(int count)
{
    WzArray<WzGePoint2d> points;
    for (int i = 0; i < count; ++i)
    {
        const double a = 6.283185307179586 * i / count;
        const double r = 0.4 + 0.01 * std::sin(50.0 * a);
        points.append(WzGePoint2d(r * std::cos(a), r * std::sin(a)));
    }
    return points;
}

void BM_KeyholeOf100000Points(benchmark::State& state)
{
    const WzArray<WzGePoint2d> boundary = wavyCircleOf(100000);
    const double rectangle[4] = {-10.0, -10.0, 10.0, 10.0};
    WzArray<WzGePoint2d> keyhole;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildKeyholePolygon(boundary, rectangle, keyhole));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(boundary.length()));
}
BENCHMARK(BM_KeyholeOf100000Points)->Unit(benchmark::kMillisecond);

void BM_InvertedFilterOver100000Lines(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    const WzRxObjectPtr pMade = wzCreateDatabase(&engine.services, true, 0);
    const WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(pMade.get()));
    pDb->createDefaultObjects(0);
    const int lines = 100000;
    const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"MANY"));
    checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(pBlock.get());
    for (int i = 0; i < lines; ++i)
    {
        const WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(i % 1000, i / 1000, 0.0));
        pLine->setEndPoint(WzGePoint3d(i % 1000 + 0.5, i / 1000 + 0.5, 0.0));
        pBlock->appendEntity(pLine.get());
    }
    const WzDbBlockReferencePtr pRef = WzDbBlockReference::createObject();
    pRef->setBlockTableRecord(pBlock->objectId());
    checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get())
        ->appendEntity(pRef.get());
    const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
    WzArray<WzGePoint2d> corners;
    corners.append(WzGePoint2d(100, 20));
    corners.append(WzGePoint2d(400, 60));
    pRef->ensureExtensionDictionary();
    const WzDbObjectPtr pExt = pRef->extensionDictionary().openOrThrow(WzDb::kForWrite);
    const WzDbDictionaryPtr pFilters = WzDbDictionary::createObject();
    checkedCast<WzDbDictionary>(pExt.get())->setAt(WzString(u"ACAD_FILTER"), pFilters.get());
    pFilters->setAt(WzString(u"SPATIAL"), pFilter.get());
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> draw(traits);
    for (auto _ : state)
    {
        // A new definition drops the keyhole, so each draw makes it again.
        pFilter->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
        pFilter->setInverted(true);
        benchmark::DoNotOptimize(pRef->worldDraw(&draw));
    }
    if (pFilter->needsKeyhole() || pFilter->invertedBoundary().length() != 4 + 7) state.SkipWithError("no keyhole made");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * lines);
}
BENCHMARK(BM_InvertedFilterOver100000Lines)->Unit(benchmark::kMillisecond);
} // namespace
