// A modeler body turned into entities: the revolved surface of
// 2004/Surface.dxf (three tori and a sphere) exploded into its four sheet
// bodies, and the spherical face of a solid sphere copied out as a surface.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchEngine.h"
#include "BenchModeler.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"

namespace
{
// Keeps the database together with the entity found in it, so the entity's drawing stays open for
// as long as the entity is used.
struct ModelerConversionsBenchDrawing
{
    WzDbDatabasePtr pDb;
    WzDbEntityPtr pRevolved;

    ModelerConversionsBenchDrawing()
    {
        // The modeler is started before the drawing is read, so it is there when the entities need
        // it.
        wzBenchModeler();
        pDb = wzBenchReadDrawing("2004/Surface.dxf");
        // A drawing that did not read leaves pRevolved null, which the explode benchmark turns
        // into a skip.
        if (!pDb) return;
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForRead).get()));
            // With several revolved surfaces the last one in the block is kept.
            if (p && p->dynamicClass()->className() == WzString(u"AcDbRevolvedSurface")) pRevolved = p;
        }
    }
};

ModelerConversionsBenchDrawing& modelerConversionsBenchDrawing()
{
    static ModelerConversionsBenchDrawing s_drawing;
    return s_drawing;
}

void BM_ModelerExplodeRevolvedSurface(benchmark::State& state)
{
    ModelerConversionsBenchDrawing& d = modelerConversionsBenchDrawing();
    if (!d.pRevolved)
    {
        state.SkipWithError("2004/Surface.dxf has no revolved surface");
        return;
    }
    std::size_t pieces = 0;
    for (auto _ : state)
    {
        // A fresh array per iteration, so its length counts the pieces of one explode.
        WzArray<WzRxObjectPtr> out;
        d.pRevolved->explode(out);
        pieces += out.length();
        benchmark::DoNotOptimize(out.length());
    }
    // The total is divided by the iterations, so four pieces each time show as 4.
    state.counters["pieces"] = benchmark::Counter(double(pieces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ModelerExplodeRevolvedSurface)->Unit(benchmark::kMicrosecond);

void BM_ModelerCopySphereFace(benchmark::State& state)
{
    // Called for its side effect of starting the modeler; the drawing itself is not used here, so
    // this benchmark runs even if it did not read.
    modelerConversionsBenchDrawing();
    const WzSmartPtr<WzDb3dSolid> pSolid = createInstance<WzDb3dSolid>();
    if (pSolid->createSphere(2.5) != eOk)
    {
        state.SkipWithError("no sphere");
        return;
    }
    // Asks for the body once ahead of the loop, so that work done on a first request stays out of
    // the timing.
    pSolid->body();
    for (auto _ : state)
    {
        // Starts null each time, and the copy of the previous iteration is released within the
        // timed loop.
        WzSmartPtr<WzDbEntity> pFace;
        benchmark::DoNotOptimize(pSolid->copyFaceAsEntity(WzDbSubentityId(WzDbSubentityId::kFace, 1), pFace));
    }
}
BENCHMARK(BM_ModelerCopySphereFace)->Unit(benchmark::kMicrosecond);
} // namespace
