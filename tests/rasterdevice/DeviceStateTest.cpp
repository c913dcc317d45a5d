// The raster device's drawing state as a view sets it from the traits of each
// primitive: colour fading, the pen of a plot style, dragged colours; and
// what the device prepares for its paints (colour depth, palette, plot
// generator, DPI) in the converter's setting, without a device context.


#include "RasterViewFixture.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiSelfGdiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/vectorizer/WzPsPlotStyleValues.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzVariant.h"

using namespace rastertest;

namespace
{
// A drawing context with chosen fade percentages, plot styles and plot
// generation.
class StateTestContext : public WzGiContext
{
public:
    std::int32_t fadingIntensityPercentage(std::int32_t kind) const override { return fade[kind % 3]; }
    std::uint32_t plotStyleMode() const override { return plotStyles ? 1u : 0u; }
    void plotStyleByColor(std::int32_t, void* pValues) const override
    {
        *static_cast<WzPsPlotStyleValues*>(pValues) = style;
    }
    bool isPlotGeneration() const override { return plotGeneration; }
    std::int32_t lineweightStyle(std::int32_t which) const override { return lineStyle[which % 3]; }

    std::int32_t fade[3] = {50, 50, 70};
    bool plotStyles = false;
    WzPsPlotStyleValues style;
    bool plotGeneration = false;
    std::int32_t lineStyle[3] = {1, 2, 2};
};

class DeviceStateTest : public RasterViewTest
{
protected:
    WzGiContext* contextForDevice() override
    {
        context = WzSmartPtr<StateTestContext>(WzRxObjectImpl<StateTestContext>::createObject());
        return context.get();
    }
    void setProperty(const char16_t* name, bool value)
    {
        WzRxVariantPtr v = WzRxVariant::createObject();
        v->setBool(value);
        dynamic_cast<WzRxDictionary*>(device->properties().get())->putAt(WzString(name), v.get());
    }
    // Draws one line of the colour and reports what the geometry and the
    // surface hold while the line is drawn.
    struct Seen
    {
        std::uint32_t gdiColor = 0xDEADu;
        std::uint32_t surfaceColor = 0xDEADu;
        std::int32_t linetype = -1, fillStyle = -1, penWidth = -1, backgroundMode = -1;
        std::uint32_t penStyle = 0;
    };
    Seen drawLine(const WzCmEntityColor& color, std::int32_t fillType = 2)
    {
        Seen seen;
        const WzGePoint3d line[2] = {{-10, 3, 0}, {10, 3, 0}};
        auto pDrawable = fnDrawable(
            [&](WzGiWorldDraw* pWd) {
                pWd->subEntityTraits().setTrueColor(color);
                pWd->subEntityTraits().setFillType(fillType);
                pWd->geometry().polyline(2, line, nullptr, -1);
                const HvGiGDIGeometryPDF& g = device->geometry();
                seen.gdiColor = g.penColor();
                seen.surfaceColor = surface.currentColor;
                seen.linetype = g.linetype();
                seen.fillStyle = g.fillStyle();
                seen.penWidth = g.penWidth();
                seen.penStyle = g.penStyle();
                seen.backgroundMode = g.backgroundMode();
            });
        view->eraseAllDrawables();
        view->addDrawable(pDrawable.get(), nullptr);
        device->invalidate();
        device->update();
        view->eraseAllDrawables();
        return seen;
    }
    static WzCmEntityColor trueColor(std::uint32_t r, std::uint32_t g, std::uint32_t b)
    {
        return WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByColor) << 24 | r << 16 | g << 8 | b);
    }
    static WzCmEntityColor indexColor(std::uint16_t index)
    {
        return WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByACI) << 24 | index);
    }

    WzSmartPtr<StateTestContext> context;
};

TEST_F(DeviceStateTest, FadingBlendsTheGdiColourTowardsTheBackgroundAndLeavesTheImageColour)
{
    // Black towards a white background: channel = 255 - (255 * factor >> 8),
    // factor = 255 - trunc(fade% * 2.55), the fade of active sources
    // combined as 100 - product of (100 - p).
    device->setBackgroundColor(0xFFFFFFu);
    struct FadeCase
    {
        std::int32_t percent[3];
        bool applies[3];
        std::uint32_t channel;
    };
    const FadeCase cases[] = {
        {{50, 50, 70}, {false, false, false}, 0},  // nothing applies: no fading
        {{50, 50, 70}, {true, false, false}, 128},  // 50%: factor 128
        {{50, 50, 70}, {true, true, false}, 192},   // 75%: factor 64
        {{50, 50, 70}, {false, false, true}, 179},  // 70%: factor 77
        {{50, 50, 70}, {true, true, true}, 238},    // 93%: factor 18
        {{0, 50, 70}, {true, false, false}, 0},     // applies with no percentage: inactive
        {{150, 0, 0}, {true, false, false}, 255},   // past 100 counts as 100: the background itself
    };
    for (const FadeCase& c : cases)
    {
        for (int i = 0; i < 3; ++i)
        {
            context->fade[i] = c.percent[i];
            view->setFadeApplied(i, c.applies[i]);
        }
        const Seen seen = drawLine(trueColor(0, 0, 0));
        EXPECT_EQ(seen.gdiColor, c.channel | c.channel << 8 | c.channel << 16)
            << c.percent[0] << " " << c.percent[1] << " " << c.percent[2] << " applies " << c.applies[0]
            << c.applies[1] << c.applies[2];
        EXPECT_EQ(seen.surfaceColor, 0u);
    }
    for (int i = 0; i < 3; ++i)
        view->setFadeApplied(i, false);
}

TEST_F(DeviceStateTest, APlotStyleGivesThePenItsColourWeightLinetypeCapsJoinsAndFill)
{
    setProperty(u"DoubleBufferEnabled", false);  // plain output: plot styles count
    context->plotStyles = true;
    context->style.color = trueColor(0, 0, 255);
    context->style.lineweight = 0.5;
    context->style.linetype = 3;
    context->style.endStyle = 0;   // flat caps
    context->style.joinStyle = 1;  // bevel joins
    context->style.fill_style = 66;
    Seen seen = drawLine(indexColor(1), 1);
    EXPECT_EQ(seen.surfaceColor, colorRef(0, 0, 255));
    EXPECT_EQ(seen.linetype, 3);
    EXPECT_EQ(seen.penStyle & 0x10007u, 0x10007u);  // geometric, user dashes
    EXPECT_EQ(seen.penStyle & 0x3300u, 0x200u | 0x1000u);
    EXPECT_EQ(seen.fillStyle, 66);
    EXPECT_EQ(seen.backgroundMode, wz::gdi::kTransparent);
    EXPECT_EQ(seen.penWidth, 50);  // 0.5 mm at the view's default scale of 100 pixels a millimetre
    // The object's own colour and linetype, round caps and joins.
    context->style = WzPsPlotStyleValues();
    seen = drawLine(indexColor(5));
    EXPECT_EQ(seen.surfaceColor, colorRef(0, 0, 255));
    EXPECT_EQ(seen.linetype, WzPsPlotStyleValues::kObjectLinetype);
    EXPECT_EQ(seen.penStyle & 0x3300u, 0u);
    EXPECT_EQ(seen.fillStyle, HvGiGDIGeometryPDF::kFillNone);
    // Without plot styles the traits give the pen: solid, linetype 0.
    context->plotStyles = false;
    seen = drawLine(indexColor(5));
    EXPECT_EQ(seen.linetype, 0);
    EXPECT_EQ(seen.penWidth, 0);
}

TEST_F(DeviceStateTest, DraggedColoursAreXoredWithTheFirstPaletteEntry)
{
    setProperty(u"DoubleBufferEnabled", false);
    setProperty(u"DrawDragging", true);
    palette[0] = 0xFFFFFFu;
    device->setLogicalPalette(palette, 8);
    EXPECT_EQ(drawLine(indexColor(1)).gdiColor, 0x0000FFu ^ 0xFFFFFFu);
    EXPECT_EQ(drawLine(trueColor(0, 0, 255)).gdiColor, 0xFF0000u ^ 0xFFFFFFu);
    // An index past the palette fails the drawable (counted), nothing drawn.
    const Seen past = drawLine(indexColor(9));
    EXPECT_EQ(past.gdiColor, 0xDEADu);
    EXPECT_GE(device->lastUpdateFailure().drawableErrors, 1u);
    EXPECT_EQ(device->lastUpdateFailure().firstDrawableErrors.front().code, eInvalidIndex);
    EXPECT_EQ(surface.savedClipCount(), 0u);
    EXPECT_EQ(device->geometry().savedDcCount(), 0u);
}

TEST_F(DeviceStateTest, GeneratingAPlotMakesThePlotGeneratorOnce)
{
    const WzRxObjectPtr pGenerator = device->plotGenerator();
    ASSERT_TRUE(pGenerator);
    EXPECT_EQ(device->plotGenerator().get(), pGenerator.get());
    context->plotGeneration = true;
    const Seen seen = drawLine(indexColor(1));
    EXPECT_NE(seen.gdiColor, 0xDEADu);  // the view drew
    EXPECT_EQ(device->lastUpdateFailure().code, 0);
    EXPECT_EQ(surface.savedClipCount(), 0u);
    EXPECT_EQ(device->geometry().savedDcCount(), 0u);
}

// While a plot is generated a 0.5 mm plot style at a tenth of the view's
// default scale is a band of 5 pixels about the line, in the plot style's
// colour: drawn by the device (flat caps, mitre joins) or as the generator's
// outlines (triangle caps), and also through the depth clip.
TEST_F(DeviceStateTest, PlotGenerationDrawsLineweightsAsBandsOfDevicePixels)
{
    setProperty(u"DoubleBufferEnabled", false);
    context->plotStyles = true;
    context->plotGeneration = true;
    context->style.color = trueColor(0, 0, 255);
    context->style.lineweight = 0.5;
    context->style.linetype = 0;
    context->style.joinStyle = 0;
    view->setLineweightToDcScale(0.1);
    struct Case
    {
        const char* what;
        std::int16_t endStyle;
        bool depthClip;
    };
    const Case cases[] = {
        {"device polyline", 0, false},
        {"generator outlines", 3, false},
        {"device polyline, depth clipped", 0, true},
        {"generator outlines, depth clipped", 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        context->style.endStyle = c.endStyle;
        view->setEnableFrontClip(c.depthClip);
        view->setFrontClip(100.0);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        drawLine(indexColor(1));
        // The line runs at y 3 from x -10 to 10.
        for (const double y : {2.0, 3.0, 4.0})
            EXPECT_EQ(world(0, y), kBlue) << y;
        EXPECT_NE(world(0, 7), kBlue);
        EXPECT_NE(world(0, -1), kBlue);
        EXPECT_NE(world(-14, 3), kBlue);
        EXPECT_EQ(device->lastUpdateFailure().code, 0);
        EXPECT_EQ(surface.savedClipCount(), 0u);
    }
    view->setEnableFrontClip(false);
}

TEST_F(DeviceStateTest, TheConvertersDevicePreparesDepthZeroWithAOneEntryPaletteAndRepaintsEverything)
{
    EXPECT_FALSE(device->prepared());
    EXPECT_EQ(device->createdPalette(), 0u);
    int draws = 0;
    auto pDrawable = fnDrawable([&](WzGiWorldDraw*) { ++draws; });
    view->addDrawable(pDrawable.get(), nullptr);
    device->update();
    EXPECT_TRUE(device->prepared());
    EXPECT_EQ(device->colorDepth(), 0u);
    EXPECT_TRUE(device->paletteNeeded());
    const wz::gdi::Handle first = device->createdPalette();
    EXPECT_NE(first, 0u);
    // Without double buffering every update draws the whole device again.
    const int once = draws;
    ASSERT_GT(once, 0);
    device->update();
    EXPECT_GT(draws, once);
    EXPECT_EQ(device->createdPalette(), first);  // prepared once
    // A new device context is prepared again (a new palette).
    WzRxVariantPtr hdc = WzRxVariant::createObject();
    hdc->setInt64(0x1234);
    dynamic_cast<WzRxDictionary*>(device->properties().get())->putAt(WzString(u"WindowHDC1"), hdc.get());
    device->update();
    EXPECT_TRUE(device->prepared());
    EXPECT_NE(device->createdPalette(), 0u);
    EXPECT_NE(device->createdPalette(), first);
    // With double buffering a valid device is not drawn again.
    setProperty(u"DrawSelection", true);
    const int before = draws;
    device->update();
    EXPECT_EQ(draws, before);
    view->eraseAllDrawables();
}

TEST_F(DeviceStateTest, DpiReadsOneUntilSet)
{
    auto* pDict = dynamic_cast<WzRxDictionary*>(device->properties().get());
    auto dpi = [&] { return dynamic_cast<WzRxVariant*>(pDict->getAt(WzString(u"DPI1")).get())->asInt32(); };
    EXPECT_EQ(dpi(), 1);
    WzRxVariantPtr v = WzRxVariant::createObject();
    for (std::int32_t set : {96, 0, -5, 300})
    {
        v->setInt32(set);
        pDict->putAt(WzString(u"DPI1"), v.get());
        EXPECT_EQ(dpi(), set > 0 ? set : 1) << set;
    }
}
}  // namespace

namespace
{
TEST_F(DeviceStateTest, FurtherVectorizersComeFromOneKeptCloneEach)
{
    WzGsBaseVectorizer* const own = view->acquireVectorizer();
    EXPECT_EQ(own, static_cast<WzGsBaseVectorizer*>(view.get()));
    EXPECT_EQ(view->extraViewCount(), 0u);
    WzGsBaseVectorizer* const second = view->acquireVectorizer();
    ASSERT_NE(second, own);
    EXPECT_EQ(view->extraViewCount(), 1u);
    // The clone sees the world as the view does.
    auto* pClone = dynamic_cast<HvGDIVectorizeViewPDF*>(second);
    ASSERT_NE(pClone, nullptr);
    WzGePoint3d a(7.25, -3.5, 0.0), b(7.25, -3.5, 0.0);
    a.transformBy(view->worldToDeviceMatrix(0));
    b.transformBy(pClone->worldToDeviceMatrix(0));
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NE(a.x, 7.25);  // mapped to the device, not the identity
    view->releaseVectorizer(second);
    view->releaseVectorizer(own);
    EXPECT_EQ(view->vectorizersInUse(), 0u);
    // Acquired again: the same two, no new clone; a third at once makes one.
    EXPECT_EQ(view->acquireVectorizer(), own);
    EXPECT_EQ(view->acquireVectorizer(), second);
    WzGsBaseVectorizer* const third = view->acquireVectorizer();
    EXPECT_NE(third, second);
    EXPECT_EQ(view->extraViewCount(), 2u);
    // The clones serve the view only: the device does not draw them.
    EXPECT_EQ(device->numViews(), 1u);
    for (int i = 0; i < 3; ++i)
        view->releaseVectorizer(nullptr);
    view->releaseVectorizer(nullptr);  // one release too many leaves the count at 0
    EXPECT_EQ(view->vectorizersInUse(), 0u);
    // Updates borrow the view's own vectorizer and give it back.
    const Seen seen = drawLine(indexColor(1));
    EXPECT_EQ(seen.surfaceColor, colorRef(255, 0, 0));
    EXPECT_EQ(view->vectorizersInUse(), 0u);
    EXPECT_EQ(view->extraViewCount(), 2u);
}
}  // namespace

namespace
{
TEST_F(DeviceStateTest, PaletteAndBackgroundColoursLoseTheirTopByte)
{
    std::uint32_t flagged[256];
    for (std::uint32_t i = 0; i < 256; ++i)
        flagged[i] = 0xFF000000u | i * 0x010101u;
    device->setLogicalPalette(flagged, 256);
    std::uint32_t count = 0;
    const std::uint32_t* pStored = device->logicalPalette(count);
    ASSERT_EQ(count, 256u);
    for (std::uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(pStored[i], i * 0x010101u) << i;
    device->setBackgroundColor(0xFF123456u);
    EXPECT_EQ(device->backgroundColor(), 0x123456u);
    // Render types sorted, highlight redrawn by the device; block references
    // have no nodes of their own here.
    EXPECT_EQ(device->flags() & (kGsDeviceSortRenderTypes | kGsDeviceRedrawsHighlight | kGsDeviceBlockRefNodes),
              kGsDeviceSortRenderTypes | kGsDeviceRedrawsHighlight);
}

TEST_F(DeviceStateTest, BlocksCacheSetsTheBlockReferenceFlagAtEachUpdate)
{
    for (const bool on : {true, false, true, false})
    {
        setProperty(u"BlocksCache", on);
        EXPECT_EQ(device->deviceProps().blocksCache, on);
        device->update();
        EXPECT_EQ((device->flags() & kGsDeviceBlockRefNodes) != 0, on) << on;
        // Other flags are left as they were.
        EXPECT_TRUE(device->flags() & kGsDeviceSortRenderTypes);
    }
}
}  // namespace

namespace
{
TEST_F(DeviceStateTest, EachCreatedDeviceIsNewAndHoldsTheModule)
{
    const std::uint32_t before = s_pModule->referenceCount();
    WzGsDevicePtr a = s_pModule->createDevice();
    WzGsDevicePtr b = s_pModule->createDevice();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(s_pModule->referenceCount(), before + 2);
    for (const WzGsDevicePtr& d : {a, b})
    {
        auto* pDevice = dynamic_cast<HvGsGDIVectorizeDevicePDF*>(d.get());
        ASSERT_NE(pDevice, nullptr);
        EXPECT_EQ(pDevice->module(), s_pModule);
        // The converter's device: no target prepared before its first update.
        EXPECT_FALSE(pDevice->prepared());
    }
    a = nullptr;
    b = nullptr;
    EXPECT_EQ(s_pModule->referenceCount(), before);
}

TEST_F(DeviceStateTest, AClientOfACompositeDeviceRepaintsOnlyWhatWasInvalidated)
{
    int draws = 0;
    auto pDrawable = fnDrawable([&](WzGiWorldDraw*) { ++draws; });
    view->addDrawable(pDrawable.get(), nullptr);
    device->setFlags(device->flags() | kGsDeviceCompositeClient);
    device->update();
    const int first = draws;
    EXPECT_GT(first, 0);
    // Valid and not double buffered: a plain device would draw it all again.
    device->update();
    EXPECT_EQ(draws, first);
    device->invalidate();
    device->update();
    EXPECT_GT(draws, first);
    device->setFlags(device->flags() & ~kGsDeviceCompositeClient);
    view->eraseAllDrawables();
}
}  // namespace

namespace
{
class OwnerDrawTestObject : public WzGiSelfGdiDrawable
{
public:
    bool draw(std::uintptr_t, const WzGsDCRect&) const override { return false; }
};

TEST_F(DeviceStateTest, OwnerDrawObjectsReachTheGeometryOnlyWithoutReducedOutput)
{
    auto pObject = WzSmartPtr<OwnerDrawTestObject>(WzRxObjectImpl<OwnerDrawTestObject>::createObject());
    // Views here run world draws only: the drawable hands the object to the
    // view's viewport geometry itself.
    auto pDrawable = fnDrawable([&](WzGiWorldDraw*) {
        static_cast<WzGiViewportGeometry&>(*view).ownerDrawDc(WzGePoint3d(1, 2, 0), WzGeVector3d(10, 0, 0),
                                                      WzGeVector3d(0, 5, 0), pObject.get());
    });
    view->addDrawable(pDrawable.get(), nullptr);
    const HvGiGDIGeometryPDF& g = device->geometry();
    // Reduced output (the converter's setting): not drawn at all.
    device->update();
    EXPECT_EQ(g.ownerDrawRequests(), 0u);
    setProperty(u"DoubleBufferEnabled", false);
    device->update();
    EXPECT_EQ(g.ownerDrawRequests(), 1u);  // handed on; no device context draws it
    // Recorded into a display list (holding the object), handed on as the
    // list plays.
    view->setRecordsDisplayLists(true);
    device->update();
    EXPECT_EQ(g.ownerDrawRequests(), 2u);
    device->update();
    EXPECT_EQ(g.ownerDrawRequests(), 3u);
    view->eraseAllDrawables();
    view->setRecordsDisplayLists(false);
}
}  // namespace

namespace
{
TEST_F(DeviceStateTest, EachViewTakesTheLineweightStyleOfItsDrawingContext)
{
    struct StyleCase
    {
        std::int32_t points, cap, join;
        bool nonRound;
    };
    for (const StyleCase& c : {StyleCase{1, 2, 2, false}, StyleCase{0, 0, 2, true}, StyleCase{1, 2, 1, true},
                               StyleCase{1, 1, 0, true}})
    {
        context->lineStyle[0] = c.points;
        context->lineStyle[1] = c.cap;
        context->lineStyle[2] = c.join;
        drawLine(indexColor(1));
        EXPECT_EQ(device->geometry().nonRoundStyle(), c.nonRound) << c.cap << " " << c.join;
    }
}
}  // namespace
