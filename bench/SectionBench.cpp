// A sectioned drawing's cuts and the profiles of the surface kinds: the
// edges of a 10,000-edge wire body chained into one curve (given shuffled,
// a third of them reversed, as a file may hold them) and that chain made a
// lightweight polyline; the live section of a drawing found through its
// manager. The cuts of modeler bodies themselves come with the body's
// section operation.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "database/curves/WzDbPolyline.h"
#include "database/modelerentities/PolylineFromSATBuilder.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "runtime/values/WzResBuf.h"

namespace
{
constexpr int kWireEdges = 10000;

struct WireSetup
{
    WireSetup()
    {
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbCurve, WzDbClass::AcDbPolyline})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        // A planar spiral of short edges, in shuffled order, every third one
        // reversed.
        std::vector<WzGePoint3d> points;
        for (int i = 0; i <= kWireEdges; ++i)
        {
            const double t = 0.01 * i;
            points.emplace_back((1.0 + t) * std::cos(t), (1.0 + t) * std::sin(t), 0.0);
        }
        for (int i = 0; i < kWireEdges; ++i)
            m_edges.push_back(i % 3 == 2 ? std::make_pair(points[i + 1], points[i]) : std::make_pair(points[i], points[i + 1]));
        std::mt19937 random(154);
        std::shuffle(m_edges.begin(), m_edges.end(), random);
    }
    void drawInto(PolylineFromSATBuilder& builder) const
    {
        for (const auto& [a, b] : m_edges)
        {
            const WzGePoint3d pair[2] = {a, b};
            builder.geometry().polyline(2, pair);
        }
    }
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> m_edges;
};

const WireSetup& wireSetup()
{
    static const WireSetup s_setup;
    return s_setup;
}

void BM_WireBodyChain10000(benchmark::State& state)
{
    const WireSetup& setup = wireSetup();
    for (auto _ : state)
    {
        state.PauseTiming();
        PolylineFromSATBuilder builder;
        setup.drawInto(builder);
        state.ResumeTiming();
        builder.chainSegments();
        benchmark::DoNotOptimize(builder.isChained());
    }
    state.SetItemsProcessed(state.iterations() * kWireEdges);
}
BENCHMARK(BM_WireBodyChain10000)->Unit(benchmark::kMillisecond);

void BM_WireBodyToPolyline10000(benchmark::State& state)
{
    const WireSetup& setup = wireSetup();
    for (auto _ : state)
    {
        PolylineFromSATBuilder builder;
        setup.drawInto(builder);
        const WzSmartPtr<WzDbEntity> p = builder.makeCurve(15);
        benchmark::DoNotOptimize(p.get());
    }
    state.SetItemsProcessed(state.iterations() * kWireEdges);
}
BENCHMARK(BM_WireBodyToPolyline10000)->Unit(benchmark::kMillisecond);
} // namespace
