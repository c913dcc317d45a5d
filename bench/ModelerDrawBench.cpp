// Drawing the 3D solid and regions of example_2018.dwg through the modeler:
// cold (the body made from the model bytes and the isoline wires grabbed)
// and warm (the kept wires played back, the body drawing its edges; the
// silhouettes of a viewport kept), in standard display.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "BenchModeler.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiViewport.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "runtime/streams/WzFileStreams.h"

namespace
{
// A member of the draw objects below, so counting references does nothing and the count reads as
// 1; the owning draw object ends its life.
class ModelerDrawBenchContext : public WzGiContext
{
public:
    WzDbDatabase* database() const override { return pDb; }
    std::uint32_t silhouetteFlags() const override { return 0x2; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzDbDatabase* pDb = nullptr;
};

// Counts what is drawn, so that nothing is optimised away.
class ModelerDrawBenchGeometry : public WzGiDummyWorldGeometry
{
public:
    // Adds the number of vertices, whereas an arc or a circle below adds one whatever its size.
    // The sum is a sink for the results and not a measure of the detail drawn.
    void polyline(std::uint32_t count, const WzGePoint3d*, const WzGeVector3d*, std::int64_t) override
    {
        points += count;
    }
    void ellipArc(const WzGeEllipArc3d&, const WzGePoint3d*, std::int32_t) override { ++points; }
    void circle(const WzGePoint3d&, double, const WzGeVector3d&) override { ++points; }
    std::uint64_t points = 0;
};

// Takes the world part of a draw. It lives on the benchmark's stack, so its reference counting is
// switched off as well.
class ModelerDrawBenchWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    // The same tolerance for every kind and place, so curves are split alike in each run.
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.01; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<ModelerDrawBenchGeometry> geometry_;
    ModelerDrawBenchContext ctx;
};

// Takes the viewport part, for entities whose worldDraw returns false. Its geometry is the plain
// dummy, so nothing drawn here is added to the point count.
class ModelerDrawBenchViewportDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return *WzGiDummyViewport::instance(); }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return true; }
    WzDbObjectId viewportObjectId() const override { return viewportId; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<WzGiDummyViewportGeometry> geometry_;
    ModelerDrawBenchContext ctx;
    // Null until the benchmark sets it; it is what viewportObjectId reports to the entity being
    // drawn.
    WzDbObjectId viewportId;
};

// Holds the drawing, its modeler entities and the copies of their models. Entry i of entities and
// entry i of both copy lists belong together.
struct ModelerDrawBenchDrawing
{
    WzDbDatabasePtr pDb;
    std::vector<WzDbEntityPtr> entities;
    // Two copies of each model: drawing from the other copy makes the body
    // again, as a first drawing does.
    std::vector<WzStreamBufPtr> copies[2];

    ModelerDrawBenchDrawing()
    {
        wzBenchModeler();
        pDb = wzBenchReadDrawing("example_2018.dwg");
        // Leaves the entity list empty, which both benchmarks catch by their count check.
        if (!pDb) return;
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForRead).get()));
            // A failed cast to WzDbEntity gives a null pointer, which fails both tests and is
            // skipped too.
            if (!dynamic_cast<WzDb3dSolid*>(p.get()) && !dynamic_cast<WzDbRegion*>(p.get())) continue;
            WzStreamBuf* pModel = implOf(p.get()).m_pModelData.get();
            // Skipping before anything is stored keeps the three lists the same length.
            if (!pModel) continue;
            entities.push_back(p);
            for (auto& c : copies)
            {
                const WzMemoryStreamPtr pCopy = newMemoryStream(std::uint32_t(pModel->size() + 1));
                // The source is rewound before the copy and again after it, since it is read twice
                // and still belongs to the entity. The copy is rewound as well, because writing
                // leaves it at its end.
                pModel->rewind();
                pModel->copyRangeTo(pCopy.get(), 0, 0);
                pModel->rewind();
                pCopy->rewind();
                c.push_back(WzStreamBufPtr(pCopy.get()));
            }
        }
    }
    static WzDbModelerGeometryImpl& implOf(WzDbEntity* p)
    {
        // The cast is unchecked: the caller must pass a solid, region or other modeler entity, as
        // the type test in the constructor ensures.
        return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p));
    }
};

// Read once and shared by both benchmarks, so the models that the cold one puts into the entities
// are still there when the warm one runs after it.
ModelerDrawBenchDrawing& modelerDrawBenchDrawing()
{
    static ModelerDrawBenchDrawing s_drawing;
    return s_drawing;
}

void BM_ModelerDrawColdExample2018(benchmark::State& state)
{
    ModelerDrawBenchDrawing& d = modelerDrawBenchDrawing();
    if (d.entities.size() != 3)
    {
        state.SkipWithError("example_2018.dwg has not its solid and two regions");
        return;
    }
    ModelerDrawBenchWorldDraw wd;
    wd.ctx.pDb = d.pDb.get();
    std::size_t round = 0;
    for (auto _ : state)
    {
        // Rounds 0, 1, 2 take copies 0, 1, 0, so within the loop an entity gets another stream
        // than in the round before.
        const std::vector<WzStreamBufPtr>& models = d.copies[round++ % 2];
        for (std::size_t i = 0; i < d.entities.size(); ++i)
        {
            WzDbModelerGeometryImpl& r = ModelerDrawBenchDrawing::implOf(d.entities[i].get());
            r.m_pModelData = models[i];
            // Without this the wires kept from the round before could be played back, and the draw
            // would no longer be cold. It comes after the model is replaced and before the draw.
            r.dropCachedGraphics();
            d.entities[i]->worldDraw(&wd);
        }
    }
    benchmark::DoNotOptimize(wd.geometry_.points);
    state.counters["entities"] = double(d.entities.size());
}
BENCHMARK(BM_ModelerDrawColdExample2018)->Unit(benchmark::kMicrosecond);

void BM_ModelerDrawWarmExample2018(benchmark::State& state)
{
    ModelerDrawBenchDrawing& d = modelerDrawBenchDrawing();
    if (d.entities.size() != 3)
    {
        state.SkipWithError("example_2018.dwg has not its solid and two regions");
        return;
    }
    ModelerDrawBenchWorldDraw wd;
    wd.ctx.pDb = d.pDb.get();
    ModelerDrawBenchViewportDraw vd;
    vd.ctx.pDb = d.pDb.get();
    // The id of the block table stands in for a viewport's: a real id of this drawing, though no
    // viewport is behind it.
    vd.viewportId = d.pDb->blockTableId();
    // One untimed pass makes the bodies and fills what the entities keep, so the loop below times
    // repeated draws. As usual for drawables, a false result from worldDraw asks for a
    // viewportDraw; an entity that returns true is finished.
    for (const WzDbEntityPtr& p : d.entities)
        if (!p->worldDraw(&wd)) p->viewportDraw(&vd);
    for (auto _ : state)
        for (const WzDbEntityPtr& p : d.entities)
            if (!p->worldDraw(&wd)) p->viewportDraw(&vd);
    // The points include those of the untimed pass; they only keep the work from being dropped and
    // are not reported.
    benchmark::DoNotOptimize(wd.geometry_.points);
    state.counters["entities"] = double(d.entities.size());
}
BENCHMARK(BM_ModelerDrawWarmExample2018)->Unit(benchmark::kMicrosecond);
} // namespace
