// A sectioned drawing's cuts and the profiles of the surface kinds: the
// edges of a 10,000-edge wire body chained into one curve (given shuffled,
// a third of them reversed, as a file may hold them) and that chain made a
// lightweight polyline; the live section of a drawing found through its
// manager; a body's section geometry from the piece its cut gives (the
// boundary lines and the fill hatch): a box's square and a 10,000-edge
// polygon. The modeler makes no cut of its own: the piece is made from
// curves, as the cut would give it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchEngine.h"
#include "BenchModeler.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/modelerapi/WzSectionGeometryRequest.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/PolylineFromSATBuilder.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/sections/WzDbSection.h"
#include "database/sections/WzDbSectionSettings.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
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

// A cut piece: the region of the closed polygon of n corners about the
// origin in the plane z = 0, and the box it is the section of.
struct CutSetup
{
    explicit CutSetup(int corners)
    {
        wzBenchModeler();
        const WzSmartPtr<WzModelerGeometryCreatorABImpl> pCreator =
            checkedCast<WzModelerGeometryCreatorABImpl>(rxCreateObjectOf(WzModelerGeometryCreatorABImpl::desc()).get());
        m_pBody = pCreator->newModelerBody();
        static_cast<WzModelerGeometryImpl*>(m_pBody.get())->createBox(4.0, 4.0, 4.0);
        std::vector<WzDbEntityPtr> lines;
        std::vector<const WzDbEntity*> curves;
        const double radius = corners == 4 ? std::sqrt(8.0) : 2.0;
        for (int i = 0; i < corners; ++i)
        {
            const double a = 2.0 * M_PI * i / corners + (corners == 4 ? M_PI / 4 : 0.0);
            const double b = 2.0 * M_PI * (i + 1) / corners + (corners == 4 ? M_PI / 4 : 0.0);
            const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            pLine->setStartPoint(WzGePoint3d(radius * std::cos(a), radius * std::sin(a), 0.0));
            pLine->setEndPoint(WzGePoint3d(radius * std::cos(b), radius * std::sin(b), 0.0));
            lines.push_back(WzDbEntityPtr(pLine.get()));
            curves.push_back(pLine.get());
        }
        std::vector<WzModelerGeometryPtr> regions;
        if (pCreator->regionsFromCurves(curves, regions) == eOk && regions.size() == 1)
        {
            m_pPiece = WzDbEntityPtr(dynamic_cast<WzDbEntity*>(createObjectOfClass(WzString(u"AcDbRegion")).get()));
            wzSetModelerBodyOf(m_pPiece.get(), regions[0].get());
        }
        WzArray<WzGePoint3d> line;
        line.append(WzGePoint3d(-10.0, 0.0, 0.0));
        line.append(WzGePoint3d(10.0, 0.0, 0.0));
        m_pSection = WzDbSection::createSection(line, WzGeVector3d(0.0, 1.0, 0.0));
        m_pSettings = WzDbSectionSettings::createObject();
    }
    WzModelerGeometryPtr m_pBody;
    WzDbEntityPtr m_pPiece;
    WzSmartPtr<WzDbSection> m_pSection;
    WzSmartPtr<WzDbSectionSettings> m_pSettings;
};

void sectionBenchCut(benchmark::State& state, const CutSetup& setup)
{
    if (!setup.m_pPiece)
    {
        state.SkipWithError("no cut piece");
        return;
    }
    std::size_t made = 0;
    for (auto _ : state)
    {
        WzSectionGeometryRequest request;
        request.m_pSection = setup.m_pSection.get();
        request.m_pSettings = setup.m_pSettings.get();
        request.m_wantBoundary = request.m_wantFill = true;
        request.m_cutPieces.append(setup.m_pPiece);
        setup.m_pBody->buildSectionGeometry(request, nullptr, nullptr);
        made = request.m_boundary.length() + request.m_fill.length();
        benchmark::DoNotOptimize(made);
    }
    state.counters["entities"] = double(made);
}

void BM_BodySectionOfABox(benchmark::State& state)
{
    static const CutSetup s_setup(4);
    sectionBenchCut(state, s_setup);
}
BENCHMARK(BM_BodySectionOfABox)->Unit(benchmark::kMicrosecond);

void BM_BodySectionOf10000Edges(benchmark::State& state)
{
    static const CutSetup s_setup(10000);
    sectionBenchCut(state, s_setup);
}
BENCHMARK(BM_BodySectionOf10000Edges)->Unit(benchmark::kMillisecond);
} // namespace
