// Drawables through a view of the raster device into the bitmap: where their
// lines and fills land, their colours, the view's clip, and what the view
// leaves out (layouts nested in another drawable, render modes it does not
// run).

#include <algorithm>
#include <cmath>
#include <functional>

#include "RasterViewFixture.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiRasterImage.h"
#include "gi/WzGiTextStyle.h"
#include "graphics/simplifier/FakePolyline.h"
#include "graphics/simplifier/SimplifierFixture.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIBitmapVectorizeDeviceImage.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzVariant.h"

using namespace rastertest;

namespace
{
// A coloured polyline through world points.
WzSmartPtr<FnDrawable> viewLine(std::uint16_t color, std::vector<WzGePoint3d> points)
{
    return fnDrawable([color, points](WzGiWorldDraw* pWd) {
        pWd->subEntityTraits().setColor(color);
        pWd->geometry().polyline(std::uint32_t(points.size()), points.data(), nullptr, -1);
    });
}

class ViewOutputTest : public RasterViewTest
{
};

TEST_F(ViewOutputTest, LinesLandWhereTheViewMapsThemInTheirColours)
{
    const auto red = viewLine(1, {{-20, 5, 0}, {20, 5, 0}});
    const auto blue = viewLine(5, {{-7, -15, 0}, {-7, 15, 0}});
    view->addDrawable(red.get(), nullptr);
    view->addDrawable(blue.get(), nullptr);
    device->update();
    for (int x = -18; x <= 18; x += 4)
        EXPECT_EQ(world(x, 5), kRed) << x;
    for (int y = -14; y <= 14; y += 3)
    {
        if (y != 5)
        {
            EXPECT_EQ(world(-7, y), kBlue) << y;
        }
    }
    EXPECT_EQ(world(25, 5), kBlack);
    EXPECT_EQ(world(0, -20), kBlack);
    EXPECT_EQ(surface.report().failedCalls, 0u);
    EXPECT_EQ(surface.savedClipCount(), 0u);
    view->eraseAllDrawables();
}

TEST_F(ViewOutputTest, AColourLikeTheBackgroundIsDrawnInContrast)
{
    // Black on background 0 draws white; reduced output draws one pixel wide.
    const auto black = viewLine(0, {{-20, -10, 0}, {20, -10, 0}});
    const auto white = viewLine(7, {{-20, 10, 0}, {20, 10, 0}});
    view->addDrawable(black.get(), nullptr);
    view->addDrawable(white.get(), nullptr);
    device->update();
    EXPECT_EQ(world(0, -10), kWhite);
    EXPECT_EQ(world(0, 10), kWhite);
    EXPECT_EQ(countColumn(kWidth / 2, kWhite), 2);
    view->eraseAllDrawables();
}

// A viewport met inside the sheet draws (its frame, as the paper view shows
// it); a layout met inside another drawable does not.
TEST_F(ViewOutputTest, FilledPolygonsFillNestedViewportsDrawAndNestedLayoutsAreLeftOut)
{
    WzRxClass* pViewport = newRxClass(WzString(u"AcDbViewport"), WzGiDrawable::desc());
    WzRxClass* pLayout = newRxClass(WzString(u"AcDbLayout"), WzGiDrawable::desc());
    const auto nested = fnDrawable([](WzGiWorldDraw*) {});
    nested->pClass = pLayout;
    const auto square = fnDrawable([&](WzGiWorldDraw* pWd) {
        pWd->subEntityTraits().setColor(3);
        pWd->subEntityTraits().setFillType(1);
        const WzGePoint3d p[4] = {{-25, -15, 0}, {-5, -15, 0}, {-5, 5, 0}, {-25, 5, 0}};
        pWd->geometry().polygon(4, p);
        // A layout drawn inside this drawable is not drawn at all.
        pWd->geometry().draw(nested.get());
    });
    int viewportDraws = 0, layoutDraws = 0;
    const auto viewport = fnDrawable([&](WzGiWorldDraw*) { ++viewportDraws; });
    viewport->pClass = pViewport;
    const auto layout = fnDrawable([&](WzGiWorldDraw*) { ++layoutDraws; });
    layout->pClass = pLayout;
    const auto outer = fnDrawable([&](WzGiWorldDraw* pWd) {
        pWd->geometry().draw(viewport.get());
        pWd->geometry().draw(layout.get());
    });
    view->addDrawable(square.get(), nullptr);
    view->addDrawable(outer.get(), nullptr);
    device->update();
    EXPECT_EQ(world(-15, -5), kGreen);
    EXPECT_EQ(world(5, -5), kBlack);
    EXPECT_GT(viewportDraws, 0);
    EXPECT_EQ(layoutDraws, 0);
    view->eraseAllDrawables();
    deleteRxClass(pLayout);
    deleteRxClass(pViewport);
}

TEST_F(ViewOutputTest, TheViewClipsToItsRectangleAndRunsModesZeroAndOne)
{
    // The view covers the left half of the device: a line across the whole
    // device stops at the view's edge (one pixel of growth allowed).
    view->setViewport(WzGePoint2d(0, 0), WzGePoint2d(0.5, 1));
    const auto across = viewLine(1, {{-1000, 0, 0}, {1000, 0, 0}});
    view->addDrawable(across.get(), nullptr);
    device->update();
    const int row = kHeight - kHeight / 2;
    EXPECT_EQ(image(2, row), kRed);
    for (int x = kWidth / 2 + 2; x < kWidth; ++x)
        EXPECT_NE(image(x, row), kRed) << x;
    view->eraseAllDrawables();
    struct ModeCase
    {
        std::int32_t asked, runs;
    };
    for (const ModeCase& c : {ModeCase{0, 0}, ModeCase{1, 1}, ModeCase{2, 1}, ModeCase{4, 1}, ModeCase{6, 1}})
    {
        view->setMode(c.asked);
        EXPECT_EQ(view->mode(), c.runs) << c.asked;
    }
}
}  // namespace

namespace
{
TEST_F(ViewOutputTest, RegenerationThreadsFollowTheDeviceProperties)
{
    WzRxObjectPtr pProps = device->properties();
    auto* pDict = dynamic_cast<WzRxDictionary*>(pProps.get());
    ASSERT_NE(pDict, nullptr);
    auto set = [&](const char16_t* name, bool b) {
        WzRxVariantPtr v = WzRxVariant::createObject();
        v->setBool(b);
        pDict->putAt(WzString(name), v.get());
    };
    EXPECT_EQ(view->maxRegenThreads(), 1u);
    WzRxVariantPtr two = WzRxVariant::createObject();
    two->setInt16(2);
    pDict->putAt(WzString(u"MaxRegenThreads"), two.get());
    EXPECT_EQ(view->maxRegenThreads(), 1u);  // multithreading off: 1 whatever the count
    set(u"EnableMultithread", true);
    EXPECT_EQ(view->maxRegenThreads(), 2u);
    set(u"EnableMultithread", false);
    EXPECT_EQ(view->maxRegenThreads(), 1u);
}

TEST_F(ViewOutputTest, ReducedOutputFollowsDoubleBufferEnabledAtEachPaint)
{
    const auto red = viewLine(1, {{-20, 5, 0}, {20, 5, 0}});
    view->addDrawable(red.get(), nullptr);
    device->update();
    EXPECT_TRUE(device->geometry().reducedOutput());
    EXPECT_EQ(device->geometry().linetype(), HvGiGDIGeometryPDF::kDottedLinetype);
    WzRxVariantPtr off = WzRxVariant::createObject();
    off->setBool(false);
    dynamic_cast<WzRxDictionary*>(device->properties().get())->putAt(WzString(u"DoubleBufferEnabled"), off.get());
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    device->invalidate();
    device->update();
    EXPECT_FALSE(device->geometry().reducedOutput());
    EXPECT_EQ(device->geometry().linetype(), 0);
    EXPECT_EQ(world(0, 5), kRed);
    view->eraseAllDrawables();
}
}  // namespace

namespace
{
TEST_F(ViewOutputTest, TheDeviceSnapshotHasTheRectanglesSizeAndNoPixels)
{
    WzRxObjectPtr image;
    device->getSnapshot(image, WzGsDCRect{{0, 0}, {100, 50}});
    auto* pImage = dynamic_cast<WzGiRasterImage*>(image.get());
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->pixelWidth(), 100u);
    EXPECT_EQ(pImage->pixelHeight(), 50u);
    EXPECT_EQ(pImage->scanLineSize(), 300u);
    const std::uint8_t* p = pImage->scanLinesPointer();
    EXPECT_EQ(std::count(p, p + 300 * 50, 0), 300 * 50);
}
}  // namespace

namespace
{
// The bitmap device of the module, sized, with the colour table as palette.
class BitmapDeviceTest : public ViewOutputTest
{
protected:
    void SetUp() override
    {
        ViewOutputTest::SetUp();
        const WzGsDevicePtr p = s_pModule->createBitmapDevice();
        bitmapDevice = WzSmartPtr<HvGsGDIBitmapVectorizeDeviceImage>(
            dynamic_cast<HvGsGDIBitmapVectorizeDeviceImage*>(p.get()));
        ASSERT_TRUE(bitmapDevice);
        std::uint32_t palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = CIMGRenderSettings::colorTableEntry(i);
        bitmapDevice->setLogicalPalette(palette, 256);
        props = dynamic_cast<WzRxDictionary*>(bitmapDevice->properties().get());
        ASSERT_NE(props, nullptr);
    }
    void TearDown() override
    {
        props = nullptr;
        bitmapDevice = nullptr;
        ViewOutputTest::TearDown();
    }
    WzSmartPtr<HvGsGDIBitmapVectorizeDeviceImage> bitmapDevice;
    WzRxDictionary* props = nullptr;
};

TEST_F(BitmapDeviceTest, TheColourTableHasAnEntryForEveryValueOfTheDepth)
{
    // A short palette: the table still covers the depth, black past it.
    std::uint32_t palette[20];
    for (int i = 0; i < 20; ++i)
        palette[i] = CIMGRenderSettings::colorTableEntry(i);
    bitmapDevice->setLogicalPalette(palette, 20);
    bitmapDevice->onSize(WzGsDCRect{{0, 0}, {16, 8}});
    struct DepthCase
    {
        std::int32_t bits;
        std::uint32_t entries;
    };
    for (const DepthCase& c : {DepthCase{8, 256}, DepthCase{4, 16}, DepthCase{1, 2}, DepthCase{24, 0}})
    {
        SCOPED_TRACE(c.bits);
        WzRxVariantPtr v = WzRxVariant::createObject();
        v->setInt32(c.bits);
        props->putAt(WzString(u"BitPerPixel"), v.get());
        bitmapDevice->update();
        const HvGsDIBRasterImage& image = bitmapDevice->image();
        ASSERT_EQ(image.numColors(), c.entries);
        for (std::uint32_t i = 0; i < c.entries; ++i)
        {
            // Red in the low byte, as the palette holds it.
            const std::uint32_t expected = i < 20 ? CIMGRenderSettings::colorTableEntry(int(i)) : 0u;
            EXPECT_EQ(image.color(i), expected) << i;
        }
    }
    // The depth the device prepared for: the one asked at its first update.
    EXPECT_TRUE(bitmapDevice->prepared());
    EXPECT_EQ(bitmapDevice->colorDepth(), 8u);
    EXPECT_NE(bitmapDevice->createdPalette(), 0u);
}

TEST_F(BitmapDeviceTest, BeforeItsFirstUpdateTheImageIsEmpty)
{
    EXPECT_EQ(props->numEntries(), 14u);
    EXPECT_TRUE(props->keyAt(12) == u"RasterImage");
    EXPECT_TRUE(props->keyAt(13) == u"BitPerPixel");
    WzRxObjectPtr pImage = props->getAt(WzString(u"RasterImage"));
    auto* pRaster = dynamic_cast<WzGiRasterImage*>(pImage.get());
    ASSERT_NE(pRaster, nullptr);
    EXPECT_EQ(pRaster->pixelWidth(), 0u);
    EXPECT_EQ(pRaster->pixelHeight(), 0u);
    EXPECT_EQ(pRaster->colorDepth(), 0u);
    EXPECT_EQ(dynamic_cast<WzRxVariant*>(props->getAt(WzString(u"BitPerPixel")).get())->asInt32(), 0);
    // Writing the image changes nothing; an empty output cannot be updated.
    props->putAt(WzString(u"RasterImage"), WzRxVariant::createObject().get());
    EXPECT_EQ(props->getAt(WzString(u"RasterImage")).get(), pImage.get());
    EXPECT_THROW(bitmapDevice->update(), WzError);
}

TEST_F(BitmapDeviceTest, EightBitsGiveAPaletteTableAndTheFormatStaysTwentyFourBit)
{
    WzRxVariantPtr eight = WzRxVariant::createObject();
    eight->setInt32(8);
    props->putAt(WzString(u"BitPerPixel"), eight.get());
    WzRxVariantPtr twelve = WzRxVariant::createObject();
    twelve->setInt32(12);
    EXPECT_THROW(props->putAt(WzString(u"BitPerPixel"), twelve.get()), WzError);
    bitmapDevice->onSize(WzGsDCRect{{0, 0}, {101, 30}});
    bitmapDevice->update();
    auto* pRaster = dynamic_cast<WzGiRasterImage*>(props->getAt(WzString(u"RasterImage")).get());
    ASSERT_NE(pRaster, nullptr);
    EXPECT_EQ(pRaster->pixelWidth(), 101u);
    EXPECT_EQ(pRaster->pixelHeight(), 30u);
    EXPECT_EQ(pRaster->colorDepth(), 8u);
    EXPECT_EQ(pRaster->scanLineSize(), 104u);
    EXPECT_EQ(pRaster->numColors(), 256u);
    EXPECT_EQ(pRaster->color(1), 0x000000FFu);  // red in the low byte
    EXPECT_EQ(pRaster->color(5), 0x00FF0000u);  // blue
    EXPECT_THROW(pRaster->color(256), WzError);
    EXPECT_EQ(pRaster->pixelFormat(), (WzGiRasterImage::PixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24}));
    EXPECT_EQ(dynamic_cast<WzRxVariant*>(props->getAt(WzString(u"BitPerPixel")).get())->asInt32(), 8);
    // Its snapshot reads the DIB: a rectangle half outside lands at its offset.
    const_cast<std::uint8_t*>(pRaster->scanLinesPointer())[0] = 0x5A;  // pixel (0, 0)
    WzRxObjectPtr snap;
    bitmapDevice->getSnapshot(snap, WzGsDCRect{{-2, -1}, {3, 4}});
    auto* pSnap = dynamic_cast<WzGiRasterImage*>(snap.get());
    ASSERT_NE(pSnap, nullptr);
    EXPECT_EQ(pSnap->colorDepth(), 8u);
    EXPECT_EQ(pSnap->scanLinesPointer()[pSnap->scanLineSize() * 1 + 2], 0x5A);
    EXPECT_EQ(pSnap->scanLinesPointer()[0], 0);
}

// Curves that a display list keeps as the lines they reduce to (NURBS
// curves, the arcs of lightweight polylines) are reduced as finely as the
// device reduces them when drawn directly: with lists the image is pixel for
// pixel the image drawn without, on the first frame and on a replay.
TEST_F(ViewOutputTest, CurvesReducedIntoADisplayListDrawTheImageDirectDrawingDraws)
{
    const auto curves = fnDrawable([](WzGiWorldDraw* pWd) {
        pWd->subEntityTraits().setColor(2);
        const double knots[9] = {0, 0, 0, 0, 0.45, 1, 1, 1, 1};
        const WzGePoint3d cp[5] = {{-25, -15, 0}, {-14, 18, 0}, {-2, -19, 0}, {11, 17, 0}, {24, -6, 0}};
        pWd->geometry().nurbs(WzGeNurbCurve3d(3, WzGeKnotVector(9, knots), cp, 5, nullptr, 0));
        pWd->subEntityTraits().setColor(3);
        simplifier_test::FakePolyline pl;
        pl.verts = {{{-27, 17}, 0.9}, {{-4, 9}, -0.7}, {{21, 15}, 0}};
        pWd->geometry().pline(pl);
    });
    std::vector<ARGB> images[3];
    for (int frame = 0; frame < 3; ++frame)
    {
        view->setRecordsDisplayLists(frame > 0);
        if (frame < 2) view->addDrawable(curves.get(), nullptr);
        view->invalidate();
        device->update();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                images[frame].push_back(image(x, y));
        if (frame == 0) view->eraseAllDrawables();
    }
    EXPECT_GT(std::count(images[0].begin(), images[0].end(), kBlack), 0);
    EXPECT_LT(std::count(images[0].begin(), images[0].end(), kBlack), kWidth * kHeight);
    for (int frame = 1; frame < 3; ++frame)
    {
        int differing = 0;
        for (std::size_t i = 0; i < images[0].size(); ++i) differing += images[frame][i] != images[0][i];
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
    view->eraseAllDrawables();
}
}  // namespace

namespace
{
class TextBoxTest : public ViewOutputTest
{
protected:
    void SetUp() override
    {
        ViewOutputTest::SetUp();
        context.addReference();
        device->setUserGiContext(&context);
        view->setRecordsDisplayLists(true);
    }
    void TearDown() override
    {
        view->eraseAllDrawables();
        device->setUserGiContext(nullptr);
        ViewOutputTest::TearDown();
    }
    // One TrueType text at (-10, 5) whose extents are 20 wide and `height` high.
    WzSmartPtr<FnDrawable> ttfText(double height)
    {
        context.boxMin = WzGePoint3d(0, 0, 0);
        context.boxMax = WzGePoint3d(20, height, 0);
        return fnDrawable([height](WzGiWorldDraw* pWd) {
            pWd->subEntityTraits().setColor(1);
            WzGiTextStyle style;
            style.setTrueTypeDescription(WzString(u"Arial"), 0);
            style.setTextSize(height);
            pWd->geometry().text(WzGePoint3d(-10, 5, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), u"AB", 2,
                                 false, style);
            // Something drawn after the text keeps its own traits.
            pWd->subEntityTraits().setColor(5);
            const WzGePoint3d line[2] = {{-20, -10, 0}, {20, -10, 0}};
            pWd->geometry().polyline(2, line, nullptr, -1);
        });
    }
    int redInTextRows() const
    {
        int n = 0;
        for (int y = 4; y <= 7; ++y)
            for (int x = -12; x <= 12; ++x)
                n += world(x, y) == kRed;
        return n;
    }
    WzStaticRxObject<simplifier_test::FakeGiContext> context;
};

TEST_F(TextBoxTest, TextUnderOnePixelIsReplayedAsItsBoxEveryTime)
{
    const auto text = ttfText(0.5);
    view->addDrawable(text.get(), nullptr);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        device->invalidate();
        device->update();
        EXPECT_GE(redInTextRows(), 15);
        EXPECT_EQ(world(0, -10), kBlue);
    }
}

TEST_F(TextBoxTest, VerticalTextUnderOnePixelWideIsReplayedAsItsBox)
{
    // 0.5 wide and 12 high: vertical text counts its width, so the box is
    // drawn; the same extents of horizontal text count the height (glyphs).
    const auto make = [this](bool vertical) {
        context.boxMin = WzGePoint3d(0, 0, 0);
        context.boxMax = WzGePoint3d(0.5, 12, 0);
        return fnDrawable([vertical](WzGiWorldDraw* pWd) {
            pWd->subEntityTraits().setColor(1);
            WzGiTextStyle style;
            style.setTrueTypeDescription(WzString(u"Arial"), 0);
            style.setTextSize(12.0);
            style.setVertical(vertical);
            pWd->geometry().text(WzGePoint3d(-10, 5, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), u"AB", 2,
                                 false, style);
        });
    };
    for (const bool vertical : {true, false})
    {
        SCOPED_TRACE(vertical);
        const auto text = make(vertical);
        view->eraseAllDrawables();
        view->addDrawable(text.get(), nullptr);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        device->invalidate();
        device->update();
        int red = 0;
        for (int y = 6; y <= 16; ++y)
            red += world(-10, y) == kRed || world(-9, y) == kRed;
        if (vertical)
        {
            EXPECT_GE(red, 9);
        }
        else
        {
            EXPECT_EQ(red, 0);
        }
    }
}

TEST_F(TextBoxTest, TrueTypeGlyphsAreDrawnInTheTrueTypeStateShapeFontGlyphsAreNot)
{
    // What the geometry's state is while the drawing context draws glyphs.
    std::vector<int> seen;
    context.onText = [&](WzGiConveyorGeometry*, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
                         const char16_t*, std::int32_t, bool, const WzGiTextStyle*, const WzGeVector3d*) {
        seen.push_back(device->geometry().trueTypeText() ? 1 : 0);
    };
    const auto text = [](bool shx) {
        return fnDrawable([shx](WzGiWorldDraw* pWd) {
            WzGiTextStyle style;
            if (shx)
                style.setShxFont(true);
            else
                style.setTrueTypeDescription(WzString(u"Arial"), 0);
            style.setTextSize(3.0);
            pWd->geometry().text(WzGePoint3d(-10, 5, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), u"AB", 2,
                                 false, style);
        });
    };
    const auto ttf = text(false);
    const auto shx = text(true);
    struct StateCase
    {
        bool lists, shx;
        int duringGlyphs;
    };
    // Recorded into a list the state goes to the list, not to the geometry.
    for (const StateCase& c : {StateCase{false, false, 1}, StateCase{false, true, 0}, StateCase{true, false, 0},
                               StateCase{true, true, 0}})
    {
        SCOPED_TRACE(testing::Message() << "lists " << c.lists << " shx " << c.shx);
        view->setRecordsDisplayLists(c.lists);
        view->eraseAllDrawables();
        view->addDrawable(c.shx ? shx.get() : ttf.get(), nullptr);
        seen.clear();
        device->invalidate();
        device->update();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), c.duringGlyphs);
        // Cleared after the text, and after a list played.
        EXPECT_FALSE(device->geometry().trueTypeText());
        EXPECT_EQ(view->vectFlags() & WzGsBaseVectorizer::kOptHighlighted, 0u);
    }
    context.onText = nullptr;
}

TEST_F(TextBoxTest, TextOfTwoPixelsIsReplayedAsGlyphsWithoutTheBox)
{
    const auto text = ttfText(2.0);
    view->addDrawable(text.get(), nullptr);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        device->invalidate();
        device->update();
        // The drawing context draws no glyphs: nothing where the text is.
        EXPECT_EQ(redInTextRows(), 0);
        EXPECT_EQ(world(0, -10), kBlue);
    }
}
}  // namespace

namespace
{
TEST_F(ViewOutputTest, AViewportClipRegionNarrowsTheViewsClip)
{
    // A triangle of device pixels: (10, 10), (50, 10), (10, 40).
    const std::int32_t counts[] = {3};
    const WzGsDCPoint corners[] = {{10, 10}, {50, 10}, {10, 40}};
    view->setViewportClipRegion(1, counts, corners, 3);
    // Horizontal lines across the whole device at device rows 12 and 35.
    const auto low = viewLine(1, {{-100, 12 - 24, 0}, {100, 12 - 24, 0}});
    const auto high = viewLine(1, {{-100, 35 - 24, 0}, {100, 35 - 24, 0}});
    view->addDrawable(low.get(), nullptr);
    view->addDrawable(high.get(), nullptr);
    device->update();
    // Row 12 runs inside from x 10 to about 47, row 35 from 10 to about 16.
    for (int x = 0; x < kWidth; ++x)
    {
        const double rightAt12 = 50 - (12 - 10) * 40.0 / 30.0, rightAt35 = 50 - (35 - 10) * 40.0 / 30.0;
        const ARGB at12 = image(x, kHeight - 12), at35 = image(x, kHeight - 35);
        if (x < 9 || x > rightAt12 + 1)
        {
            EXPECT_NE(at12, kRed) << x;
        }
        if (x > 11 && x < rightAt12 - 1)
        {
            EXPECT_EQ(at12, kRed) << x;
        }
        if (x < 9 || x > rightAt35 + 1)
        {
            EXPECT_NE(at35, kRed) << x;
        }
    }
    EXPECT_EQ(surface.savedClipCount(), 0u);
    view->eraseAllDrawables();
}
}  // namespace

namespace
{
TEST_F(ViewOutputTest, EachViewStartsFromThePaintsClip)
{
    // Two views side by side; each draws a line across the whole device and
    // is clipped to its own half only, whatever the other view pushed.
    view->setViewport(WzGePoint2d(0, 0), WzGePoint2d(0.5, 1));
    const WzSmartPtr<WzGsView> v2 = device->createView(nullptr, false);
    auto* pRight = dynamic_cast<HvGDIVectorizeViewPDF*>(v2.get());
    ASSERT_NE(pRight, nullptr);
    device->addView(pRight);
    device->onSize(WzGsDCRect{{0, 0}, {kWidth, kHeight}});  // sizes the new view too
    pRight->setRenderContext(&surface);
    pRight->setViewport(WzGePoint2d(0.5, 0), WzGePoint2d(1, 1));
    pRight->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), kWidth / 2.0, kHeight);
    const auto left = viewLine(1, {{-1000, 10, 0}, {1000, 10, 0}});
    const auto right = viewLine(5, {{-1000, -10, 0}, {1000, -10, 0}});
    view->addDrawable(left.get(), nullptr);
    pRight->addDrawable(right.get(), nullptr);
    device->update();
    // Where the lines land depends on how each view fits its field; what
    // matters is which half holds their pixels.
    int redLeft = 0, redRight = 0, blueLeft = 0, blueRight = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const ARGB c = image(x, y);
            redLeft += c == kRed && x <= kWidth / 2;
            redRight += c == kRed && x > kWidth / 2 + 1;
            blueLeft += c == kBlue && x < kWidth / 2 - 1;
            blueRight += c == kBlue && x >= kWidth / 2;
        }
    EXPECT_GE(redLeft, kWidth / 2 - 2);
    EXPECT_EQ(redRight, 0);
    EXPECT_GE(blueRight, kWidth / 2 - 2);
    EXPECT_EQ(blueLeft, 0);
    EXPECT_EQ(surface.savedClipCount(), 0u);
    EXPECT_EQ(device->geometry().savedDcCount(), 0u);
    view->eraseAllDrawables();
    pRight->eraseAllDrawables();
    device->eraseView(pRight);
}
}  // namespace

namespace
{
TEST_F(ViewOutputTest, FrontAndBackClipsCutWhatLiesOutsideTheirDepths)
{
    // Eye z is world z here (target at the origin, camera on +z). A line
    // rising from z = -5 at x = -20 to z = 15 at x = 20 lies between the
    // back clip at 0 and the front clip at 5 for x in [-10, 0] only.
    view->setEnableBackClip(true);
    view->setBackClip(0.0);
    view->setEnableFrontClip(true);
    view->setFrontClip(5.0);
    const auto sloped = viewLine(1, {{-20, 3, -5}, {20, 3, 15}});
    const auto above = viewLine(5, {{-20, -6, 8}, {20, -6, 8}});  // wholly in front of the front clip
    const auto inside = viewLine(3, {{-20, -12, 2.5}, {20, -12, 2.5}});
    view->addDrawable(sloped.get(), nullptr);
    view->addDrawable(above.get(), nullptr);
    view->addDrawable(inside.get(), nullptr);
    device->update();
    for (int x = -18; x <= 18; ++x)
    {
        if (x >= -9 && x <= -1)
        {
            EXPECT_EQ(world(x, 3), kRed) << x;
        }
        if (x <= -12 || x >= 2)
        {
            EXPECT_NE(world(x, 3), kRed) << x;
        }
        EXPECT_NE(world(x, -6), kBlue) << x;
        EXPECT_EQ(world(x, -12), kGreen) << x;
    }
    // Without the clips the whole of each line is drawn again.
    view->setEnableBackClip(false);
    view->setEnableFrontClip(false);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    device->invalidate();
    device->update();
    for (int x = -18; x <= 18; ++x)
    {
        EXPECT_EQ(world(x, 3), kRed) << x;
        EXPECT_EQ(world(x, -6), kBlue) << x;
    }
    EXPECT_EQ(surface.savedClipCount(), 0u);
    view->eraseAllDrawables();
}
}  // namespace

namespace
{
TEST_F(ViewOutputTest, APerspectiveViewDrawsNothingFromNineTenthsOfTheWayToTheEye)
{
    // The projection puts the eye at the focal length in front of the
    // target; the view clips at 0.9 of it, whatever front clip it has.
    view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), kWidth, kHeight, 1);
    const double f = view->focalLength();
    ASSERT_GT(f, 1.0);
    struct DepthCase
    {
        double depth;  // of the line, as a share of the focal length
        bool frontClip;
        double frontAt;  // share of the focal length
        bool drawn;
    };
    const DepthCase cases[] = {
        {0.95, false, 0.0, false}, {0.85, false, 0.0, true}, {0.95, true, 2.0, false},
        {0.85, true, 0.8, false},  {0.5, true, 0.8, true},   {0.0, false, 0.0, true},
        {0.95, true, std::nan(""), false}, {0.85, true, std::nan(""), true},
    };
    for (const DepthCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " front " << c.frontClip << " " << c.frontAt);
        view->setEnableFrontClip(c.frontClip);
        view->setFrontClip(c.frontAt * f);
        const double z = c.depth * f;
        // Short enough to stay on the image even close to the eye.
        const auto line = viewLine(1, {{-1.2, 0.5, z}, {1.2, 0.5, z}});
        view->eraseAllDrawables();
        view->addDrawable(line.get(), nullptr);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        device->invalidate();
        device->update();
        EXPECT_EQ(countImage(kRed) > 0, c.drawn) << countImage(kRed);
    }
    // A line running through the eye's plane keeps only the part in front
    // of the clip: finite pixels, nothing swallowed as non-finite.
    view->setEnableFrontClip(false);
    const auto through = viewLine(5, {{-3, -2, 0.0}, {3, -2, 3.0 * f}});
    view->eraseAllDrawables();
    view->addDrawable(through.get(), nullptr);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    device->invalidate();
    device->update();
    EXPECT_GT(countImage(kBlue), 0);
    EXPECT_EQ(surface.report().droppedPrimitives, 0u);
    EXPECT_EQ(surface.report().swallowedErrors, 0u);
    EXPECT_EQ(surface.savedClipCount(), 0u);
    view->eraseAllDrawables();
}
}  // namespace
