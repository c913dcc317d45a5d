// Point-and-normal evaluations of the analytic surface definitions, through
// the bounded surface that makeGeSurface hands out (the path of every mesh
// vertex of a face) and on the library's bare surface, per kind; and their
// exact NURBS patches made per second. Items processed are evaluations or
// patches.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/records/Definition.h"
#include "modeler/acis/geometry/surfaces/ConeDef.h"
#include "modeler/acis/geometry/surfaces/PlaneDef.h"
#include "modeler/acis/geometry/surfaces/SphereDef.h"
#include "modeler/acis/geometry/surfaces/TorusDef.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamInTextWZ.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// Off the axes, as read from a model at 700.
const char* const kAcisBenchSurfaces[] = {
    "plane 1 -2 0.5 0.66666666666666663 -0.33333333333333331 0.66666666666666663 0.44721359549995793 "
    "0.89442719099991586 0 forward_v I I I I ",
    "cone 1 2 3 0 0.6 0.8 2 0 0 1 I I 0 1 2 forward I I I I ",
    "cone 1 2 3 0 0.6 0.8 2 0 0 1 I I 0.6 0.8 2 forward I I I I ",
    "sphere 1 -2 3 2.5 1 0 0 0 0.6 0.8 forward_v I I I I ",
    "torus 1 2 3 0 0.6 0.8 3 1 1 0 0 forward_v I I I I ",
};
// Labels, index for index with kAcisBenchSurfaces; the benchmark argument selects from both, so
// they must grow together, as must the DenseRange bounds. Entries 1 and 2 are both cone records
// that differ in one pair of numbers, 0 1 against 0.6 0.8, and the first of them is the cylinder.
const char* const kAcisBenchKinds[] = {"plane", "cylinder", "cone", "sphere", "torus"};

// Parses one of the texts above as a definition at version 700. The kind is not checked, so it
// must be 0 to 4. Callers declare the file before the result, so the definition is destroyed
// first.
std::unique_ptr<ACIS::SurfaceDef> benchSurface(ACIS::File& file, int kind)
{
    const std::string text = kAcisBenchSurfaces[kind];
    WzMemoryStreamPtr source = newMemoryStream(1024);
    source->writeBytes(text.data(), std::uint32_t(text.size()));
    source->rewind();
    ACIS::AUXStreamBufWZIn buffer(source.get());
    buffer.setMode(ACIS::AUXStreamBufWZIn::kText);
    ACIS::AUXStreamInTextWZ in(&buffer, 700);
    std::unique_ptr<ACIS::Definition> p = ACIS::readDefinition(ACIS::kSurfaceDefinition, file, in);
    // The cast is unchecked and relies on kSurfaceDefinition yielding a SurfaceDef; release passes
    // the ownership on, so there is one owner throughout.
    return std::unique_ptr<ACIS::SurfaceDef>(static_cast<ACIS::SurfaceDef*>(p.release()));
}

void evaluate(benchmark::State& state, const WzGeSurface& surface)
{
    WzArray<WzGeVector3d> derivatives;
    WzGeVector3d normal;
    double u = 0.0;
    for (auto _ : state)
    {
        // The point moves in each pass along v = 0.7 - u, for example (0.25, 0.45), and u starts
        // again at 0 after passing 1. This keeps the evaluations from all being of one point.
        u += 1e-3;
        if (u > 1.0) u = 0.0;
        benchmark::DoNotOptimize(surface.evalPoint(WzGePoint2d(u, 0.7 - u), 1, derivatives, normal));
        benchmark::DoNotOptimize(normal);
    }
    state.SetItemsProcessed(state.iterations());
    // Takes the first benchmark argument as the kind, so each caller must be registered with it.
    state.SetLabel(kAcisBenchKinds[state.range(0)]);
}

void BM_AcisSurfaceThroughAdaptor(benchmark::State& state)
{
    ACIS::File file;
    const auto d = benchSurface(file, int(state.range(0)));
    const std::unique_ptr<WzGeSurface> pSurface(d->makeGeSurface());
    evaluate(state, *pSurface);
}
BENCHMARK(BM_AcisSurfaceThroughAdaptor)->DenseRange(0, 4);

void BM_AcisSurfaceBare(benchmark::State& state)
{
    ACIS::File file;
    const auto d = benchSurface(file, int(state.range(0)));
    const std::unique_ptr<WzGeSurface> pBounded(d->makeGeSurface());
    // The library surface the adaptor forwards to.
    WzGeSurface* pBase = nullptr;
    // The cast requires makeGeSurface to have returned a WzGeExternalBoundedSurface. The base
    // surface is then owned here, apart from the bounded one.
    static_cast<const WzGeExternalBoundedSurface&>(*pBounded).getBaseSurface(pBase);
    const std::unique_ptr<WzGeSurface> pOwned(pBase);
    evaluate(state, *pBase);
}
BENCHMARK(BM_AcisSurfaceBare)->DenseRange(0, 4);

void BM_AcisSurfaceToNurbs(benchmark::State& state)
{
    ACIS::File file;
    const auto d = benchSurface(file, int(state.range(0)));
    // One finite range for all the kinds, so that the plane too, which has no bounds of its own,
    // gives a patch.
    const WzGeInterval u(-1.0, 0.5), v(-1.0, 1.0);
    for (auto _ : state)
    {
        WzGeNurbSurface nurbs;
        benchmark::DoNotOptimize(d->toNurbSurface(nurbs, u, v));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(kAcisBenchKinds[state.range(0)]);
}
BENCHMARK(BM_AcisSurfaceToNurbs)->DenseRange(0, 4);
} // namespace
