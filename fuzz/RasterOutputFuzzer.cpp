// Drives the raster device's geometry output over a 64 x 64 bitmap with
// primitives decoded from bytes: polylines, polygons (filled or not),
// extruded polylines, shells and meshes with vertex colours, clip
// rectangles and polygons, wide polylines and state changes (colours, fill
// styles, linetypes, lineweights, colour mode, background).
// Coordinates may be small grid values, huge (+-1e300, +-1e7), infinite or
// not numbers; counts and face lists come from the bytes.
// Each input is a sequence of operations: one byte chooses the operation,
// the bytes after it are its arguments.
// An input whose first byte has its top bit set goes through a view of the
// raster device instead: the bytes become a drawable's polylines, polygons
// and TrueType texts (of any extents, vertical or not), drawn by a device
// update with display lists on or off, under a camera whose field,
// perspective, front and back clips and fading come from the bytes.
// Checks: errors reported as WzError are allowed, anything else aborts; after
// the paint every clip push is popped, and no GDI object outlives the paint.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <functional>

#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/HvGiGDIGeometryPDF.h"
#include "graphics/rasterdevice/HvRasterBitmap.h"
#include "platform/gdi/WzGdi.h"
#include "runtime/errors/WzError.h"

namespace
{
// Aborting instead of throwing keeps a failed check out of reach of the WzError handlers below, so
// the fuzzer records the input as a crash.
[[noreturn]] void rasterFuzzFail() { std::abort(); }

// A cursor over borrowed bytes. Reading past the end yields zeros and no signal, so any input
// decodes to something, and a loop that should stop with the bytes has to ask more().
struct RasterInput
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool more() const { return pos < size; }
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    // Low byte first, then sign extended: FF FF gives -1 and 00 80 gives -32768. The two reads are
    // separate declarators, which fixes their order.
    std::int32_t int16()
    {
        const std::uint32_t lo = byte(), hi = byte();
        return static_cast<std::int16_t>(lo | hi << 8);
    }
    // Kinds 0 to 248 take a second byte as a fraction, so 40, 128 gives 40 - 32 + 0.5 = 8.5 and
    // the range is -32 to just under 217. The special values take one byte. Once the input has run
    // out the result is -32.
    double coord()
    {
        const std::uint8_t kind = byte();
        switch (kind)
        {
        case 249: return -INFINITY;
        case 250: return std::nan("");
        case 251: return 1e300;
        case 252: return -1e300;
        case 253: return 1e7;
        case 254: return -1e7;
        case 255: return INFINITY;
        default: return static_cast<double>(kind) - 32.0 + byte() / 256.0;
        }
    }
    WzGePoint3d point()
    {
        // Named locals make x come from the earlier bytes; the order of evaluation inside the
        // constructor call would be up to the compiler.
        const double x = coord();
        const double y = coord();
        return WzGePoint3d(x, y, 0.0);
    }
};

class RasterFuzzTraits : public WzGiDummySubEntityTraits
{
};

// The least a geometry object needs around it: no drawable, viewport or view, identity transforms,
// everything visible and no abort. The one part that varies is the fill type in effective, which
// rasterFuzzOne writes directly and which lasts until the input ends.
class RasterFuzzContext : public WzGiConveyorContext
{
public:
    WzGiContext& giContext() const override { return *DummyContext::instance(); }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    const WzGiSubEntityTraitsData& effectiveTraits() const override { return effective; }
    // Traits offered here are dropped, so effective changes only where an operation sets it.
    void setEffectiveTraits(const WzGiSubEntityTraitsData&, const WzGeVector3d*) override {}
    bool effectivelyVisible() const override { return true; }
    const WzGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
    const WzGiDrawable* currentDrawable() const override { return nullptr; }
    const WzGiViewport* giViewport() const override { return nullptr; }
    const WzGsView* gsView() const override { return nullptr; }
    bool regenAbort() const override { return false; }
    const WzGiPathNode* currentGiPath() const override { return nullptr; }
    const WzGiDeviation& eyeDeviation() const override { return deviation; }
    const WzGeMatrix3d& modelToWorldForNode() const override { return identity; }
    const WzGeMatrix3d& worldToModelForNode() const override { return identity; }

    class FixedDeviation : public WzGiDeviation
    {
    public:
        // The tolerance ignores the point, so infinite or NaN coordinates cannot turn it into a
        // useless number.
        double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.5; }
    };
    // Mutable because subEntityTraits() is const yet hands out a reference that can be written
    // through.
    mutable WzStaticRxObject<RasterFuzzTraits> traits;
    WzGiSubEntityTraitsData effective;
    FixedDeviation deviation;
    WzGeMatrix3d identity;
};

// Runs one operation. The vectors live for this call only, while clips, colours and styles set on
// geo and surface carry over to later operations. If a call throws, the cursor stays after the
// bytes already read, and the next operation starts there.
void rasterFuzzOne(RasterInput& in, HvGiGDIGeometryPDF& geo, CIMGRenderSurface& surface, RasterFuzzContext& ctx)
{
    std::vector<WzGePoint3d> points;
    std::vector<std::int32_t> counts;
    std::vector<WzCmEntityColor> colors;
    // Delivers n points even when the bytes run out; the missing ones become (-32, -32).
    auto readPoints = [&](std::size_t n) {
        points.clear();
        for (std::size_t i = 0; i < n; ++i)
            points.push_back(in.point());
    };
    const std::uint8_t op = in.byte();
    // Only the low four bits choose, so 0x06 and 0x16 both draw a shell. The default branch is
    // operation 15.
    switch (op % 16)
    {
    case 0:
        readPoints(in.byte() % 64);
        geo.polylineOut(static_cast<std::uint32_t>(points.size()), points.data());
        break;
    case 1:
        ctx.effective.setFillType(in.byte() % 2 ? 1 : 2);
        readPoints(in.byte() % 64);
        geo.polygonOut(static_cast<std::uint32_t>(points.size()), points.data());
        break;
    case 2:
    {
        const WzGeVector3d extrusion(in.coord(), in.coord(), 0.0);
        readPoints(in.byte() % 32);
        geo.polylineProc(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, &extrusion);
        break;
    }
    case 3: geo.pushClipRect(in.int16(), in.int16(), in.int16(), in.int16()); break;
    // Nothing pairs this with a push, so it may run with no clip to pop.
    case 4: geo.popClip(); break;
    case 5:
    {
        std::vector<std::int32_t> rects;
        const int n = in.byte() % 6;
        // Four numbers per rectangle. When the byte drawn with a number is a multiple of 4, the
        // number is scaled by 65536, so 100 becomes 6553600. The extremes still fit 32 bits:
        // -32768 * 65536 is exactly the lowest value.
        for (int i = 0; i < 4 * n; ++i)
            rects.push_back(in.int16() * (in.byte() % 4 == 0 ? 65536 : 1));
        geo.setClipRegions(static_cast<std::uint32_t>(n), rects.data());
        break;
    }
    case 6:
    case 7:
    {
        // A shell (6) or a mesh (7), with vertex colours when asked.
        ctx.effective.setFillType(in.byte() % 2 ? 1 : 2);
        const bool colored = in.byte() % 2;
        readPoints(in.byte() % 24);
        // Colours are read even when colored is false, so that switch does not shift the meaning
        // of the bytes after them. There is one for each point.
        for (std::size_t i = 0; i < points.size(); ++i)
            colors.push_back(WzCmEntityColor(0xC2000000u | in.byte() << 16 | in.byte() << 8 | in.byte()));
        // The array is handed over after the last push_back, since growth would move it.
        WzGiVertexData data;
        data.setTrueColors(colors.data());
        if (op % 16 == 6)
        {
            std::vector<std::int32_t> faces;
            const int n = in.byte() % 24;
            // Entries run from -128 to 127 and are not checked against the points or each other,
            // so negative and out-of-range numbers reach shellProc.
            for (int i = 0; i < n; ++i)
                faces.push_back(static_cast<std::int8_t>(in.byte()));
            geo.shellProc(static_cast<std::uint32_t>(points.size()), points.data(),
                          static_cast<std::int32_t>(faces.size()), faces.data(), nullptr, nullptr,
                          colored ? &data : nullptr);
        }
        else
        {
            const std::uint32_t rows = in.byte() % 6, columns = in.byte() % 6;
            // meshProc is given no point count, so the grid has to be covered here. With at most
            // 23 points a 5 x 5 grid is skipped, while 5 x 4 needs 20 points. A grid with zero
            // rows or columns passes the test and is sent on.
            if (std::size_t(rows) * columns <= points.size())
                geo.meshProc(rows, columns, points.data(), nullptr, nullptr, colored ? &data : nullptr);
        }
        break;
    }
    case 8:
    {
        readPoints(in.byte() % 48);
        const int loops = in.byte() % 6;
        // Loop sizes are signed bytes that may be negative or fail to add up to the number of
        // points.
        for (int i = 0; i < loops; ++i)
            counts.push_back(static_cast<std::int8_t>(in.byte()));
        const std::uint8_t mode = in.byte();
        if (mode % 3 == 0)
            geo.setClipPolygons(static_cast<std::uint32_t>(points.size()), points.data(), counts.data(),
                                static_cast<std::uint32_t>(loops));
        else
        {
            // These polygons go straight to the surface, bypassing geo. Mode 4 gives 4 % 3 = 1 and
            // sets fill, mode 5 clears it, and the flag keeps its value afterwards.
            surface.fill = mode % 3 == 1;
            surface.gdipPolygonSet(static_cast<std::uint32_t>(points.size()), points.data(),
                                   static_cast<std::uint32_t>(loops), counts.data(), false);
        }
        break;
    }
    case 9:
    {
        readPoints(in.byte() % 16);
        // The width read after these is a coordinate, so it may be zero, negative, infinite or
        // NaN.
        const std::int32_t cap = in.byte() % 4, join = in.byte() % 4;
        geo.outputWidePolyline(points.data(), static_cast<std::uint32_t>(points.size()), cap, join, in.coord());
        break;
    }
    // The cast to unsigned comes before the shift, so negative numbers shift cleanly: 0x1234 and
    // 0x56 give 0x00123456, while -1 and 0 give 0xFFFFFF00.
    case 10: geo.setColor(static_cast<std::uint32_t>(in.int16()) << 8 | in.byte()); break;
    case 11: geo.setEntityColor(WzCmEntityColor((in.byte() % 2 ? 0xC3000000u : 0xC2000000u) | in.int16())); break;
    case 12:
        geo.setFillStyle(60 + in.byte() % 20);
        geo.setLinetype(in.byte() % 40 - 2);
        geo.setCapStyle(in.byte() % 5);
        geo.setJoinStyle(in.byte() % 5);
        break;
    case 13:
        geo.setLineweight(in.int16());
        surface.settings().useLineweights = in.byte() % 2;
        // Negative numbers wrap into the upper half of the range, -1 becoming 65535.
        surface.currentColorIndex = static_cast<std::uint16_t>(in.int16());
        break;
    case 14:
        surface.settings().colorMode = in.byte() % 2;
        // The remainder keeps the sign, so the index runs from -299 to 299. A refusal here leaves
        // the colour mode set just before in force.
        surface.setBackgroundIndex(in.int16() % 300);  // past 255: WzError 5
        break;
    default:
        geo.setTrueTypeText(in.byte() % 2);
        geo.setReducedOutput(in.byte() % 2);
        {
            // Three x, y pairs; a braced list is evaluated left to right, so they follow the order
            // of the bytes.
            const std::int32_t xy[] = {in.int16(), in.int16(), in.int16(), in.int16(), in.int16(), in.int16()};
            surface.gdipFillDevicePolygon(3, xy);
            // A glyph's loops, filled by their own pixel centres.
            double glyph[16];
            for (double& v : glyph)
                v = in.coord();
            // Loops of 5 and 3 points make 8 pairs, exactly the 16 numbers in glyph. The sizes and
            // the array have to change together.
            const std::uint32_t loops[] = {5, 3};
            surface.gdipFillGlyphLoops(2, loops, glyph);
        }
        break;
    }
}
// A drawable whose world draw runs the decoded primitives.
class RasterFuzzDrawable : public WzGiDrawable
{
public:
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* pNode) override { m_pNode = pNode; }
    WzGsCache* gsNode() const override { return m_pNode; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (draw)
            draw(pWd);
        return true;
    }
    std::function<void(WzGiWorldDraw*)> draw;

private:
    WzGsCache* m_pNode = nullptr;
};

// Extents the bytes chose for every text.
class RasterFuzzGiContext : public DummyContext
{
public:
    // The same box answers for any string and style. Its corners are unordered, so low may lie
    // above high, and the last pointer is left unwritten.
    void textExtentsBox(const WzGiTextStyle&, const char16_t*, std::int32_t, std::uint32_t, WzGePoint3d& low,
                        WzGePoint3d& high, WzGePoint3d*) const override
    {
        low = boxLow;
        high = boxHigh;
    }
    WzGePoint3d boxLow, boxHigh;
};

// Takes its settings from the front of the input, builds a new device and view, and paints on the
// caller's surface. The settings are read in a fixed order, so inserting one changes what existing
// inputs mean.
void rasterFuzzThroughAView(RasterInput& in, CIMGRenderSurface& surface)
{
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    // Runs once per process, because the services and the module are kept between inputs. The
    // services are initialised before the module is loaded.
    static HvWinGDIModuleImage* s_pModule = [] {
        rxInitialize(&s_services);
        return hvLoadWinGDIModule();
    }();
    if (!s_pModule)
        rasterFuzzFail();
    // Declared ahead of the device that points to it, so it is destroyed after the device.
    WzStaticRxObject<RasterFuzzGiContext> context;
    context.boxLow = in.point();
    context.boxHigh = in.point();
    WzGsDevicePtr pDevice = s_pModule->createDevice();
    auto* pGdi = dynamic_cast<HvGsGDIVectorizeDevicePDF*>(pDevice.get());
    if (!pGdi)
        rasterFuzzFail();
    pGdi->setUserGiContext(&context);
    WzSmartPtr<WzGsView> pView = pDevice->createView(nullptr, false);
    auto* pGdiView = dynamic_cast<HvGDIVectorizeViewPDF*>(pView.get());
    if (!pGdiView)
        rasterFuzzFail();
    pDevice->addView(pView.get());
    pDevice->onSize(WzGsDCRect{{0, 0}, {64, 64}});
    std::uint32_t palette[256];
    // One entry for each value a byte can hold, so any colour index the drawable sets has a
    // palette entry.
    for (int i = 0; i < 256; ++i)
        palette[i] = CIMGRenderSettings::colorTableEntry(i);
    pDevice->setLogicalPalette(palette, 256);
    pGdiView->setRenderContext(&surface);
    pGdiView->setRecordsDisplayLists(in.byte() % 2);
    pGdiView->setMode(in.byte() % 8);
    // Perspective, front and back clips at any depth, fading sources.
    const std::uint8_t viewBits = in.byte();
    const double front = in.coord(), back = in.coord();
    // Bits 3 to 5 switch the three fades; bit 0 is perspective, bit 1 the front clip and bit 2 the
    // back clip. For example 0x2B turns on perspective, the front clip and fades 0 and 2.
    for (int i = 0; i < 3; ++i)
        pGdiView->setFadeApplied(i, (viewBits >> (3 + i) & 1) != 0);
    const double field = in.coord();
    WzStaticRxObject<RasterFuzzDrawable> drawable;
    // Copies the remaining bytes without moving the caller's cursor, so the caller later runs the
    // same bytes again as direct operations.
    std::vector<std::uint8_t> script(in.data + in.pos, in.data + in.size);
    drawable.draw = [&script](WzGiWorldDraw* pWd) {
        // A new cursor for each draw makes a repaint produce the same primitives as the first
        // paint.
        RasterInput s{script.data(), script.size()};
        std::vector<WzGePoint3d> points;
        // The end of the bytes is tested only between primitives; one begun near the end is
        // completed with zeros. Bytes 7, 1, 0, 2 mean colour 7, fill type 1, a polyline and two
        // points to follow.
        for (int op = 0; op < 32 && s.more(); ++op)
        {
            pWd->subEntityTraits().setColor(s.byte());
            pWd->subEntityTraits().setFillType(s.byte() % 2 ? 1 : 2);
            const std::uint8_t kind = s.byte() % 3;
            points.clear();
            const int n = s.byte() % 16;
            for (int i = 0; i < n; ++i)
                points.push_back(s.point());
            if (kind == 0)
                pWd->geometry().polyline(std::uint32_t(points.size()), points.data(), nullptr, -1);
            else if (kind == 1)
                pWd->geometry().polygon(std::uint32_t(points.size()), points.data());
            else
            {
                // The points read above are unused for a text; its position comes from further
                // bytes. The size is a coordinate, so it may be zero, negative or not finite.
                WzGiTextStyle style;
                style.setTrueTypeDescription(WzString(u"Arial"), 0);
                style.setTextSize(s.coord());
                style.setVertical(s.byte() % 2 != 0);
                pWd->geometry().text(s.point(), WzGeVector3d(0, 0, 1), WzGeVector3d(s.coord(), s.coord(), 0), u"Ab",
                                     2, false, style);
            }
        }
    };
    try
    {
        // Inside the try because field may be infinite or NaN. If this is refused, the clips and
        // both updates are skipped and control goes on to the cleanup.
        pGdiView->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), field, field,
                          viewBits & 1);
        pGdiView->setEnableFrontClip((viewBits & 2) != 0);
        pGdiView->setFrontClip(front);
        pGdiView->setEnableBackClip((viewBits & 4) != 0);
        pGdiView->setBackClip(back);
        pGdiView->addDrawable(&drawable, nullptr);
        pDevice->update();
        // Forces a second paint, which meets the drawable after the first update has had the
        // chance to give it a node.
        pDevice->invalidate();
        pDevice->update();
    }
    catch (const WzError&)
    {
    }
    // Outside the try, so it runs after an error too. The drawable is destroyed before the view
    // and device, being declared later, and so has to be taken out of the view first.
    pGdiView->eraseAllDrawables();
    pDevice->eraseAllViews();
    pDevice->setUserGiContext(nullptr);
    // Tested before any direct operation has touched the surface, so a clip left here comes from
    // the view, even if its paint was cut short by an error.
    if (surface.savedClipCount() != 0)
        rasterFuzzFail();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // GDI+ stays up between inputs: starting it costs more than an input.
    static wz::gdiplus::Session s_rasterFuzzSession;
    // Counted after the session has started, so objects made by that start belong to the baseline.
    const std::size_t gdiObjects = wz::gdi::liveObjectCount();
    {
        HvRasterBitmap bitmap;
        if (bitmap.create(64, 64) != 0)
            rasterFuzzFail();
        CIMGRenderSurface surface;
        surface.attachGraphics(bitmap.graphics(), 64, 64);
        RasterFuzzContext ctx;
        HvGiGDIGeometryPDF geo;
        // geo keeps working with surface and ctx, both declared before it and so destroyed after
        // it.
        geo.setRenderContext(&surface);
        geo.setDrawContext(&ctx);
        geo.setOutputRect(0, 64, 64, 0);
        geo.attachDc(0);
        RasterInput in{data, size};
        // The size test comes first because an empty input has no data[0].
        if (size > 0 && (data[0] & 0x80))
        {
            in.byte();
            rasterFuzzThroughAView(in, surface);
        }
        for (int op = 0; op < 64 && in.more(); ++op)
        {
            // One try per operation: an error ends only that operation, and the next one runs on
            // whatever state it left.
            try
            {
                rasterFuzzOne(in, geo, surface, ctx);
            }
            catch (const WzError&)
            {
            }
        }
        // Inputs may push more than they pop, so the rest is undone here. The loop ends only
        // because popClip lowers the count; after it, a clip still saved on the surface means a
        // push and its pop did not match.
        while (geo.savedDcCount() > 0)
            geo.popClip();
        if (surface.savedClipCount() != 0)
            rasterFuzzFail();
        geo.releaseGdiObjects();
        // Lets go of the bitmap's graphics while the bitmap still exists.
        surface.attachGraphics(nullptr, 0, 0);
    }
    // Compared after the block has closed, when bitmap, surface and geo are gone. A lower count
    // fails as well as a higher one.
    if (wz::gdi::liveObjectCount() != gdiObjects)
        rasterFuzzFail();
    return 0;
}
