// Block rebuilds of the dimensions whose lines are arcs or leaders: 10,000
// each of 3-point angular, 2-line angular and ordinate dimensions rebuilt in
// place in their own blocks, and 10,000 arc-length blocks built by their
// recomputor into an entity list (the kind has no point setters to make
// them as dimensions). items_per_second gives rebuilds per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchEngine.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/dimrecompute/recomputors/WzArcDimRecomputor.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"

namespace
{
// Times block rebuilds along two paths. For three kinds, rebuildArcKind fills a fresh database
// with dimensions and then rebuilds that same set in every iteration through one recompute
// protocol object. The arc-length benchmark skips dimension entities: it sets the points of a
// recomputor directly and collects the result in a local list. Databases, dimensions and the style
// record are made before the timed loops.
constexpr int kArcKindCount = 10000;

WzDbDatabasePtr arcKindDatabase()
{
    wzBenchEngine();
    wzLoadRecomputeDimBlockModule();
    WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(wzCreateDatabase(&wzBenchEngine().services, true, 0).get()));
    pDb->createDefaultObjects(0);
    return pDb;
}

WzSmartPtr<WzDbDimension> arcKindDimension(WzDbDatabase* pDb, int kind, int i)
{
    // Lays the dimensions out in rows of 100, ten units apart, with twelve directions in radians.
    // For i = 1234, x is 340, y is 120 and turn is 10 * 0.5 = 5.0.
    const double x = (i % 100) * 10.0, y = (i / 100) * 10.0, turn = (i % 12) * 0.5;
    const WzGePoint3d o(x, y, 0.0);
    const WzGePoint3d a(x + 4.0 * std::cos(turn), y + 4.0 * std::sin(turn), 0.0);
    const WzGePoint3d b(x + 4.0 * std::cos(turn + 1.2), y + 4.0 * std::sin(turn + 1.2), 0.0);
    // The arc point lies at radius 3 on the bisector of the 1.2 radian angle between a and b, so
    // it falls inside the angle being measured.
    const WzGePoint3d arc(x + 3.0 * std::cos(turn + 0.6), y + 3.0 * std::sin(turn + 0.6), 0.0);
    WzSmartPtr<WzDbDimension> pDim;
    if (kind == 0)
    {
        const auto p = WzDb3PointAngularDimension::createObject();
        p->setAngleVertex(o);
        p->setExtLine1Origin(a);
        p->setExtLine2Origin(b);
        p->setArcPoint(arc);
        pDim = WzSmartPtr<WzDbDimension>(p.get());
    }
    else if (kind == 1)
    {
        const auto p = WzDb2LineAngularDimension::createObject();
        // Each line starts a fifth of the way out, 0.8 from o, and ends at 4.0. The segments
        // therefore do not touch, and their common vertex o has to be found by extending them.
        p->setLine1Start(o + (a - o) * 0.2);
        p->setLine1End(a);
        p->setLine2Start(o + (b - o) * 0.2);
        p->setLine2End(b);
        p->setArcPoint(arc);
        pDim = WzSmartPtr<WzDbDimension>(p.get());
    }
    else
    {
        const auto p = WzDbOrdinateDimension::createObject();
        p->setOrigin(WzGePoint3d(0.0, 0.0, 0.0));
        p->setFeaturePoint(o);
        // The leader end shifts sideways by 0, 1 or 2 units, so a third of the leaders end
        // straight above their feature point and the others need an offset.
        p->setLeaderEndPoint(WzGePoint3d(x + (i % 3), y + 3.0, 0.0));
        if (i % 2) p->useYAxis();
        else p->useXAxis();
        pDim = WzSmartPtr<WzDbDimension>(p.get());
    }
    pDb->addObject(pDim.get(), pDb->modelSpaceBlockId());
    pDim->setDimensionStyle(pDb->firstDimStyleId());
    return pDim;
}

void rebuildArcKind(benchmark::State& state, int kind)
{
    const WzDbDatabasePtr pDb = arcKindDatabase();
    std::vector<WzSmartPtr<WzDbDimension>> dimensions;
    for (int i = 0; i < kArcKindCount; ++i) dimensions.push_back(arcKindDimension(pDb.get(), kind, i));
    // One protocol object, looked up from the first dimension, serves the whole set. This relies
    // on the set holding a single kind and not being empty.
    const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(dimensions.front().get());
    if (!pe)
    {
        state.SkipWithError("no recompute protocol");
        // The return must come before the state loop, since a benchmark skipped with an error must
        // not go on to iterate.
        return;
    }
    for (auto _ : state)
        for (const WzSmartPtr<WzDbDimension>& p : dimensions) pe->rebuildDimBlock(p.get(), nullptr);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kArcKindCount));
}

void BM_RebuildThreePointAngular(benchmark::State& state) { rebuildArcKind(state, 0); }
void BM_RebuildTwoLineAngular(benchmark::State& state) { rebuildArcKind(state, 1); }
void BM_RebuildOrdinate(benchmark::State& state) { rebuildArcKind(state, 2); }

void BM_BuildArcLengthBlocks(benchmark::State& state)
{
    const WzDbDatabasePtr pDb = arcKindDatabase();
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle =
        checkedCast<WzDbDimStyleTableRecord>(wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject().get());
    // The style record is filled once, outside the timing, and shared by all the builds below.
    pDb->getDimstyleData(pStyle.get());
    for (auto _ : state)
        for (int i = 0; i < kArcKindCount; ++i)
        {
            // Twelve directions and five sweeps from 0.4 to 2.4 radians give 60 shapes before the
            // pattern repeats. For i = 7, turn is 3.5 and sweep is 0.4 + 2 * 0.5 = 1.4.
            const double turn = (i % 12) * 0.5, sweep = 0.4 + (i % 5) * 0.5;
            // A new recomputor and entity list for each build keep results from carrying over, and
            // their construction and destruction count in the measured time.
            WzArcDimRecomputor r;
            r.database = pDb.get();
            r.linearScale = 1.0;
            r.xLine1Point = WzGePoint3d(10.0 * std::cos(turn), 10.0 * std::sin(turn), 0.0);
            r.xLine2Point = WzGePoint3d(10.0 * std::cos(turn + sweep), 10.0 * std::sin(turn + sweep), 0.0);
            // The arc point sits at half the sweep, 2 units outside the measured radius of 10.
            r.arcPoint = WzGePoint3d(12.0 * std::cos(turn + sweep / 2), 12.0 * std::sin(turn + sweep / 2), 0.0);
            r.computeMeasurement(pStyle.get());
            WzDimEntityList entities;
            r.buildDimBlock(entities, pStyle.get());
            benchmark::DoNotOptimize(entities.data());
        }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kArcKindCount));
}
} // namespace

BENCHMARK(BM_RebuildThreePointAngular)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildTwoLineAngular)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildOrdinate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildArcLengthBlocks)->Unit(benchmark::kMillisecond);
