// View backgrounds on a 4000 x 3000 pixel view: a three-colour gradient
// turned off the axes, and a raster image tiled at one device pixel per image
// pixel with tiles of 64 x 48 and 16 x 16 pixels (about 4,100 and 47,400
// tiles), each drawn into the view's vectorizer; the primitives that reach
// the device per background are counted.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchListView.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiRasterImageLoader.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "graphics/gs/properties/WzGsBackground.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
class BgBenchContext : public WzGiContext
{
public:
    void addReference() override {}
    void releaseReference() override {}
};

// Counts what reaches the device.
class BgBenchCounter : public WzGiEmptyGeometry
{
public:
    void polygonProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*) override
    {
        ++count;
    }
    void shellProc(std::uint32_t, const WzGePoint3d*, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override
    {
        ++count;
    }
    void rasterProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiRasterImage*,
                    const WzGePoint2d*, std::uint32_t, bool, double, double, double) override
    {
        ++count;
    }
    std::int64_t count = 0;
};

// The size of the image the loader gives (its pixels are never read).
std::uint32_t g_bgBenchWidth = 64, g_bgBenchHeight = 48;

// Stands in for the raster image loader, which is not built yet.
class BgBenchLoader : public WzGiRasterImageLoader
{
public:
    WzGiRasterImagePtr load(const WzString&, WzGiContext*, std::int32_t) override
    {
        const WzGiImageBGRA32 block(g_bgBenchWidth, g_bgBenchHeight, nullptr);
        return WzGiRasterImageBGRA32::create(&block);
    }
};

class BgBenchRuntime : public BenchListRuntime<BgBenchContext>
{
public:
    BgBenchRuntime() : BenchListRuntime(u"BgBench.hvv")
    {
        addView(nullptr, WzGsDCRect{{0, 3000}, {4000, 0}});
        view->setView(WzGePoint3d(3, -2, 12), WzGePoint3d(3, -2, 2), WzGeVector3d(0.3, 1, 0), 400, 300);
        view->output().setDestination(counter);
        if (WzRxClass* pLoader = WzGiRasterImageLoader::desc())
            pLoader->setConstructorFunction(&rxCreateCounted<BgBenchLoader>);
    }
    ~BgBenchRuntime()
    {
        if (WzRxClass* pLoader = WzGiRasterImageLoader::desc()) pLoader->setConstructorFunction(nullptr);
        view->output().setDestination(WzGiEmptyGeometry::kVoid());
    }

    // Draws the background as a view displaying its properties does: in a
    // pass, with the eye-to-world transform as model transform.
    template <class F>
    void inPass(F&& f)
    {
        view->beginViewPass();
        view->pushModelTransform(view->eyeToWorld());
        f(static_cast<WzGsBaseVectorizer&>(*view));
        view->popModelTransform();
        view->endViewPass();
    }

    BgBenchCounter counter;
};

WzGsBackgroundPtr bgBenchMake(const char16_t* name)
{
    return checkedCast<WzGsBackground>(createObjectOfClass(WzString(name)).get());
}

void BM_GradientBackground(benchmark::State& state)
{
    BgBenchRuntime rt;
    const WzGsBackgroundPtr bg = bgBenchMake(u"WzGsGradientBackgroundImpl");
    WzGiGradientBackgroundTraitsData g;
    g.m_colorTop = WzCmEntityColor(0xC2FF0000u);
    g.m_colorMiddle = WzCmEntityColor(0xC200FF00u);
    g.m_colorBottom = WzCmEntityColor(0xC20000FFu);
    g.m_horizon = 0.3;
    g.m_height = 0.2;
    g.m_rotation = 33.0;
    const WzGsBackgroundData data(g);
    rt.inPass([&](WzGsBaseVectorizer& v) {
        for (auto _ : state) bg->draw(v, nullptr, &data, nullptr);
    });
    state.counters["primitives"] = double(rt.counter.count) / double(state.iterations());
}
BENCHMARK(BM_GradientBackground)->Unit(benchmark::kMicrosecond);

void BM_TiledImageBackground(benchmark::State& state)
{
    g_bgBenchWidth = std::uint32_t(state.range(0));
    g_bgBenchHeight = std::uint32_t(state.range(1));
    BgBenchRuntime rt;
    const WzGsBackgroundPtr bg = bgBenchMake(u"WzGsImageBackgroundImpl");
    WzGiImageBackgroundTraitsData r;
    r.m_imageFilename = WzString(u"tile.png");
    r.m_useTiling = true;
    r.m_xScale = r.m_yScale = 1.0;
    r.m_xOffset = 7.0;
    const WzGsBackgroundData data(r);
    rt.inPass([&](WzGsBaseVectorizer& v) {
        for (auto _ : state) bg->draw(v, nullptr, &data, nullptr);
    });
    state.counters["primitives"] = double(rt.counter.count) / double(state.iterations());
}
BENCHMARK(BM_TiledImageBackground)->Args({64, 48})->Args({16, 16})->Unit(benchmark::kMillisecond);
}  // namespace
