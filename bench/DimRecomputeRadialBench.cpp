// Rebuilds of radius-kind dimension blocks: 10,000 radial, 10,000 diametric
// and 10,000 jogged radial dimensions of varied sizes and directions, each
// rebuilt in place in its own block (built-in font); items_per_second gives
// rebuilds per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchEngine.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/registry/WzDbDatabase.h"

namespace
{
// Selects which of three radius-type dimensions makeRadialDimensions creates. The choice affects
// just the creation and the defining points; placement, style and fit setting are common to the
// three. rebuildRadialKind then drives the finished set through the base class pointer, so the
// timed loop is the same for each kind.
enum class RadialKind
{
    radius,
    diameter,
    jogged
};

struct RadialSet
{
    WzDbDatabasePtr pDb;
    std::vector<WzSmartPtr<WzDbDimension>> dimensions;
};

RadialSet makeRadialDimensions(int count, RadialKind kind)
{
    wzBenchEngine();
    wzLoadRecomputeDimBlockModule();
    RadialSet set;
    set.pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(wzCreateDatabase(&wzBenchEngine().services, true, 0).get()));
    set.pDb->createDefaultObjects(0);
    for (int i = 0; i < count; ++i)
    {
        // The grid step of 20 exceeds the largest diameter, 17, so the circles stay apart. For i =
        // 250 the centre is (1000, 40), the radius is 0.5 + 7 = 7.5 and the angle is 92.5 radians,
        // which simply wraps around the circle.
        const WzGePoint3d c((i % 100) * 20.0, (i / 100) * 20.0, 0.0);
        const double r = 0.5 + (i % 9), a = 0.37 * i;
        const WzGePoint3d chord = c + WzGeVector3d(std::cos(a), std::sin(a), 0.0) * r;
        WzSmartPtr<WzDbDimension> p;
        if (kind == RadialKind::radius)
        {
            const auto q = WzDbRadialDimension::createObject();
            q->setCenter(c);
            q->setChordPoint(chord);
            p = WzSmartPtr<WzDbDimension>(q.get());
        }
        else if (kind == RadialKind::diameter)
        {
            const auto q = WzDbDiametricDimension::createObject();
            // Mirrors the chord point through the centre, which puts the two points one full
            // diameter apart: 15 units when r is 7.5.
            q->setFarChordPoint(c - (chord - c));
            q->setChordPoint(chord);
            p = WzSmartPtr<WzDbDimension>(q.get());
        }
        else
        {
            const auto q = WzDbRadialDimensionLarge::createObject();
            q->setCenter(c);
            q->setChordPoint(chord);
            // The override centre starts 40% of the way to the chord point and is then shifted by
            // a fixed vector; the jog point stays on the radius at 70%. With r = 7.5 these are 3.0
            // (before the shift) and 5.25 units from the centre.
            q->setCenterOverride(c + (chord - c) * 0.4 + WzGeVector3d(0.3, 0.2, 0.0));
            q->setJogPoint(c + (chord - c) * 0.7);
            p = WzSmartPtr<WzDbDimension>(q.get());
        }
        set.pDb->addObject(p.get(), set.pDb->modelSpaceBlockId());
        p->setDimensionStyle(set.pDb->firstDimStyleId());
        // Cycles the setting through 0 to 3, so each value applies to a quarter of the 10,000
        // dimensions and the average covers all four.
        p->setDimatfit(i % 4);
        set.dimensions.push_back(p);
    }
    return set;
}

void rebuildRadialKind(benchmark::State& state, RadialKind kind)
{
    const int count = 10000;
    RadialSet set = makeRadialDimensions(count, kind);
    // The protocol object found for the first dimension is used for the rest, which holds because
    // a set contains one kind only.
    const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(set.dimensions.front().get());
    if (!pe)
    {
        state.SkipWithError("no recompute protocol");
        return;
    }
    for (auto _ : state)
        for (const WzSmartPtr<WzDbDimension>& p : set.dimensions) pe->rebuildDimBlock(p.get(), nullptr);
    state.SetItemsProcessed(state.iterations() * std::int64_t(count));
}

void BM_RebuildRadial(benchmark::State& state) { rebuildRadialKind(state, RadialKind::radius); }
void BM_RebuildDiametric(benchmark::State& state) { rebuildRadialKind(state, RadialKind::diameter); }
void BM_RebuildJoggedRadial(benchmark::State& state) { rebuildRadialKind(state, RadialKind::jogged); }
} // namespace

BENCHMARK(BM_RebuildRadial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildDiametric)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildJoggedRadial)->Unit(benchmark::kMillisecond);
