// The raster device's drawing: primitives per second through the geometry
// output into 800 x 600 and 4000 x 3000 bitmaps (short and full-width lines,
// 50-point polylines, filled triangles, 100-point polygons, a clip push and
// pop every 100 primitives, a blended fill over the whole image), lines and
// dots through a view, and the making and clearing of bitmaps.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "gi/WzGiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGiGDIGeometryPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvRasterBitmap.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "platform/gdiplus/WzGdiPlus.h"
#include "platform/gdiplus/WzGdiPlusSession.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// Times the raster device at three levels: lines and fills sent to a render surface, a drawable
// drawn through a device and its view, and the creation and clearing of bitmaps alone. In the
// first two, a surface is attached to a graphics object for the length of a run and detached
// before that object goes away. The enum selects what one pass of rasterBenchDraw draws. The
// benchmark argument is the image width, and the height is three quarters of it.
enum RasterBenchKind
{
    kShortLines,
    kFullLines,
    kPolylines50,
    kTriangles,
    kPolygons100,
    kClipped,
    kBlendedCover,
};

// A deterministic spread of positions over the image.
double rasterBenchSpread(int i, int modulo) { return static_cast<double>((i * 7919) % modulo); }

// Draws one primitive per pass and counts it. The points are built inside the timed loop, so the
// rates include that work, and the bitmap is not cleared between passes, so later primitives land
// on earlier ones.
void rasterBenchDraw(benchmark::State& state, RasterBenchKind kind)
{
    const int width = static_cast<int>(state.range(0));
    // 800 gives 600, and 4000 gives 3000.
    const int height = width * 3 / 4;
    HvRasterBitmap bitmap;
    if (bitmap.create(width, height) != 0)
    {
        state.SkipWithError("no bitmap");
        return;
    }
    CIMGRenderSurface surface;
    surface.attachGraphics(bitmap.graphics(), width, height);
    surface.setBackgroundIndex(0);
    surface.currentColor = 0x0000FF;
    // A transparent entity's fill is laid over the image through a picture.
    if (kind == kBlendedCover)
        surface.alpha = 127;
    HvGiGDIGeometryPDF geo;
    geo.setRenderContext(&surface);
    geo.attachDc(0);
    std::vector<WzGePoint3d> points;
    std::int64_t primitives = 0;
    int i = 0;
    for (auto _ : state)
    {
        // Reading y from 13 places further on keeps it from simply following x. At 800 x 600, i =
        // 1 gives x = 7919 % 800 = 719 and y = 14 * 7919 % 600 = 466.
        const double x = rasterBenchSpread(i, width), y = rasterBenchSpread(i + 13, height);
        // The kinds that append would otherwise keep the first pass's points in front and draw
        // those again. Clearing keeps the capacity, so later passes need no new memory.
        points.clear();
        switch (kind)
        {
        case kShortLines:
        case kClipped:
            points = {WzGePoint3d(x, y, 0), WzGePoint3d(x + 10, y + 3, 0)};
            // Passes 0, 100, 200 and so on draw their line inside a clip over the middle of the
            // image, (200, 150) to (600, 450) at 800 x 600. The clip is popped at once, so the
            // other 99 passes match the short lines.
            if (kind == kClipped && i % 100 == 0)
            {
                geo.pushClipRect(width / 4, height / 4, width * 3 / 4, height * 3 / 4);
                geo.polylineOut(2, points.data());
                geo.popClip();
                break;
            }
            geo.polylineOut(2, points.data());
            break;
        case kFullLines:
            points = {WzGePoint3d(0, y, 0), WzGePoint3d(width, y, 0)};
            geo.polylineOut(2, points.data());
            break;
        case kPolylines50:
            // Points 4 pixels apart make a wave 196 pixels long that swings 10 pixels either way.
            for (int k = 0; k < 50; ++k)
                points.emplace_back(x + 4 * k, y + 10 * std::sin(k * 0.5), 0);
            geo.polylineOut(50, points.data());
            break;
        case kTriangles:
            points = {WzGePoint3d(x, y, 0), WzGePoint3d(x + 30, y, 0), WzGePoint3d(x + 10, y + 25, 0)};
            // Fills go straight to the surface, while lines pass through the geometry output
            // first.
            surface.gdipFillPolygon(3, points.data());
            break;
        case kPolygons100:
            for (int k = 0; k < 100; ++k)
            {
                // The radius swings between 25 and 55 five times around, which makes a concave
                // outline with five lobes.
                const double a = k * 2 * M_PI / 100, r = 40 + 15 * std::sin(5 * a);
                points.emplace_back(x + r * std::cos(a), y + r * std::sin(a), 0);
            }
            surface.gdipFillPolygon(100, points.data());
            break;
        case kBlendedCover:
            // The corners lie 10 pixels beyond the image on every side, so its edge pixels are
            // covered as well.
            points = {WzGePoint3d(-10, -10, 0), WzGePoint3d(width + 10, -10, 0), WzGePoint3d(width + 10, height + 10, 0),
                      WzGePoint3d(-10, height + 10, 0)};
            surface.gdipFillPolygon(4, points.data());
            break;
        }
        ++primitives;
        ++i;
    }
    state.counters["primitives/s"] = benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kIsRate);
    // The geometry output still points at the surface, so it lets go of its objects before the
    // surface is detached.
    geo.releaseGdiObjects();
    surface.attachGraphics(nullptr, 0, 0);
}

void BM_RasterShortLines(benchmark::State& s) { rasterBenchDraw(s, kShortLines); }
void BM_RasterFullWidthLines(benchmark::State& s) { rasterBenchDraw(s, kFullLines); }
void BM_RasterPolylines50(benchmark::State& s) { rasterBenchDraw(s, kPolylines50); }
void BM_RasterFilledTriangles(benchmark::State& s) { rasterBenchDraw(s, kTriangles); }
void BM_RasterPolygons100(benchmark::State& s) { rasterBenchDraw(s, kPolygons100); }
void BM_RasterClipEvery100(benchmark::State& s) { rasterBenchDraw(s, kClipped); }
void BM_RasterBlendedFillOverTheImage(benchmark::State& s) { rasterBenchDraw(s, kBlendedCover); }
// A width of 4000 has 25 times the pixels of 800, while the short lines, 50-point polylines,
// triangles and 100-point polygons keep their size in pixels. Comparing the two runs shows how
// much of their cost depends on the image rather than on the primitive.
BENCHMARK(BM_RasterShortLines)->Arg(800)->Arg(4000);
BENCHMARK(BM_RasterFullWidthLines)->Arg(800)->Arg(4000);
BENCHMARK(BM_RasterPolylines50)->Arg(800)->Arg(4000);
BENCHMARK(BM_RasterFilledTriangles)->Arg(800)->Arg(4000);
BENCHMARK(BM_RasterPolygons100)->Arg(800)->Arg(4000);
BENCHMARK(BM_RasterClipEvery100)->Arg(800)->Arg(4000);
BENCHMARK(BM_RasterBlendedFillOverTheImage)->Arg(800)->Arg(4000);

// 1000 lines of 10 pixels drawn by one drawable through a view of the
// device, one update per iteration.
class RasterBenchDrawable : public WzGiDrawable
{
public:
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    // The node is only remembered and handed back by gsNode; this class does not delete it.
    void setGsNode(WzGsCache* pNode) override { m_pNode = pNode; }
    WzGsCache* gsNode() const override { return m_pNode; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        pWd->subEntityTraits().setColor(1);
        for (int i = 0; i < kLines; ++i)
        {
            // Moves the spread so that it centres on the origin, where the view looks. At 800 x
            // 600, i = 0 gives x = 0 - 400 = -400 and y = 347 - 300 = 47.
            const double x = rasterBenchSpread(i, width) - width / 2.0;
            const double y = rasterBenchSpread(i + 13, height) - height / 2.0;
            // A dot is a stroke of no length, as drawings at small scales are full of.
            const WzGePoint3d p[2] = {{x, y, 0}, dots ? WzGePoint3d(x, y, 0) : WzGePoint3d(x + 10, y + 3, 0)};
            pWd->geometry().polyline(2, p, nullptr, -1);
        }
        return true;
    }
    static constexpr int kLines = 1000;
    // Must match the image, or the lines would not spread over the whole view; the benchmark sets
    // both before adding the drawable.
    int width = 800;
    int height = 600;
    bool dots = false;

private:
    WzGsCache* m_pNode = nullptr;
};

// Lines, or dots written into the image's own memory as a conversion's
// image is, through a view whose clip rectangle holds the whole image.
void rasterBenchThroughAView(benchmark::State& state, bool dots)
{
    const int width = static_cast<int>(state.range(0));
    const int height = width * 3 / 4;
    // One static object serves every run's pair of rxInitialize and rxUninitialize.
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    rxInitialize(&s_services);
    {
        // Declared first in the inner block, so at its end the session closes after the other
        // locals are gone, and rxUninitialize comes after that.
        const wz::gdiplus::Session gdiplus;
        // One 32-bit word per pixel, opaque black, with rows of width * 4 bytes. GDI+ draws into
        // this memory without copying it, so the vector must outlive the bitmap.
        std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0xFF000000u);
        GpBitmap* pBitmap = nullptr;
        GpGraphics* pGraphics = nullptr;
        if (GdipCreateBitmapFromScan0(width, height, width * 4, WzGdipPixelFormat32bppPARGB,
                                      reinterpret_cast<std::uint8_t*>(pixels.data()), &pBitmap) != WzGdipOk ||
            GdipGetImageGraphicsContext(pBitmap, &pGraphics) != WzGdipOk)
        {
            // The bitmap can exist even though making its graphics failed, so it is disposed of
            // here.
            if (pBitmap) GdipDisposeImage(pBitmap);
            state.SkipWithError("no bitmap");
            rxUninitialize();
            return;
        }
        CIMGRenderSurface surface;
        // Passing the pixels as well gives the surface direct access to the image memory, which
        // rasterBenchDraw does not do.
        surface.attachGraphics(pGraphics, width, height, pixels.data());
        surface.setBackgroundIndex(0);
        HvWinGDIModuleImage* pModule = hvLoadWinGDIModule();
        WzGsDevicePtr pDevice = pModule->createDevice();
        WzSmartPtr<WzGsView> pView = pDevice->createView(nullptr, false);
        pDevice->addView(pView.get());
        pDevice->onSize(WzGsDCRect{{0, 0}, {width, height}});
        std::uint32_t palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = CIMGRenderSettings::colorTableEntry(i);
        pDevice->setLogicalPalette(palette, 256);
        // setRenderContext is called on the concrete view class, so the general view pointer is
        // cast down first.
        auto* pGdiView = dynamic_cast<HvGDIVectorizeViewPDF*>(pView.get());
        pGdiView->setRenderContext(&surface);
        // The field is as wide and high as the image, so one drawing unit is one pixel and the
        // 10-unit lines come out about 10 pixels long.
        pGdiView->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), width, height);
        WzSmartPtr<RasterBenchDrawable> pDrawable(WzRxObjectImpl<RasterBenchDrawable>::createObject());
        pDrawable->width = width;
        pDrawable->height = height;
        pDrawable->dots = dots;
        pGdiView->addDrawable(pDrawable.get(), nullptr);
        std::int64_t primitives = 0;
        for (auto _ : state)
        {
            // Marks the image as out of date before each update, so that the lines are drawn again
            // in every pass.
            pDevice->invalidate();
            pDevice->update();
            primitives += RasterBenchDrawable::kLines;
        }
        state.counters["primitives/s"] =
            benchmark::Counter(static_cast<double>(primitives), benchmark::Counter::kIsRate);
        // Teardown runs from the user to the used: the drawable leaves the view, view and device
        // are released before their module is unloaded, and the surface is detached before its
        // graphics and then the bitmap are freed.
        pGdiView->eraseAllDrawables();
        pView = nullptr;
        pDevice = nullptr;
        hvUnloadWinGDIModule();
        surface.attachGraphics(nullptr, 0, 0);
        GdipDeleteGraphics(pGraphics);
        GdipDisposeImage(pBitmap);
    }
    rxUninitialize();
}
void BM_RasterLinesThroughAView(benchmark::State& s) { rasterBenchThroughAView(s, false); }
void BM_RasterDotsThroughAView(benchmark::State& s) { rasterBenchThroughAView(s, true); }
BENCHMARK(BM_RasterLinesThroughAView)->Arg(800)->Arg(4000);
BENCHMARK(BM_RasterDotsThroughAView)->Arg(800)->Arg(4000);

void BM_RasterBitmapCreate(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    HvRasterBitmap bitmap;
    // The same object is created over and over, so from the second pass on each call meets a
    // bitmap that already holds an image.
    for (auto _ : state)
        benchmark::DoNotOptimize(bitmap.create(width, width * 3 / 4));
}
BENCHMARK(BM_RasterBitmapCreate)->Arg(800)->Arg(4000);

void BM_RasterBitmapClear(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    HvRasterBitmap bitmap;
    // Created outside the loop, so only the clearing is timed.
    bitmap.create(width, width * 3 / 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(bitmap.clear(0xFFFFFFFFu));
}
BENCHMARK(BM_RasterBitmapClear)->Arg(800)->Arg(4000);
}  // namespace
