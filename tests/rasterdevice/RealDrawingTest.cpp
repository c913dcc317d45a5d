// Drawings through the module's device and view into an 800 x 600 bitmap,
// the view zoomed to the extents of model space as the converter zooms it:
// the line, circle and arc of real drawings land where the geometry the CAD
// application listed for them puts them, in their colour, and the pixel
// farthest from them is background; a model space made by hand of ACI lines,
// a circle and a filled solid shows each in its colour.

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "support/ListingSupport.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/curves/WzDbPolyline.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiContext.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

using namespace rastertest;

namespace
{
struct DrawingCase
{
    const char* drawing;  // below drawings/, without extension
    const char* kind;     // "line", "circle" or "arc"
};

class RealDrawingTest : public DrawingViewTest, public ::testing::WithParamInterface<DrawingCase>
{
protected:
    WzDbDatabasePtr read(const std::string& path)
    {
        const std::u16string wide(path.begin(), path.end());
        WzRxObjectPtr p = m_services.readFile(WzString(wide.c_str()));
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }

    // Model space of the drawing through a device of the module and one view
    // zoomed to its extents (2 per cent to spare) into the bitmap.
    void render(WzDbDatabase* pDb, HvRasterBitmap& bitmap)
    {
        const Rendered r = renderModelSpace(pDb, bitmap, kW, kH, RenderOptions());
        EXPECT_GE(r.entities, 1);
        EXPECT_TRUE(r.zoomed);
    }
};

// True when a pixel within one of (x, y) has the colour.
bool nearColour(const HvRasterBitmap& bitmap, double x, double y, ARGB color)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (bitmap.pixel(ix + dx, iy + dy) == color)
                return true;
    return false;
}

TEST_P(RealDrawingTest, TheListedGeometryLandsInItsColourAndAFarPointIsBackground)
{
    const DrawingCase k = GetParam();
    const std::string base = std::string(WZ_TESTDATA) + "/drawings/" + k.drawing;
    const std::string listing = wztest::readListingFile(base + ".txt");
    const std::string kind = k.kind;

    // Points of the curve by the listing's closed form.
    std::vector<WzGePoint3d> points;
    const int n = 2000;
    if (kind == "line")
    {
        const WzGePoint3d a = wztest::listedPoint(listing, "StartPoint");
        const WzGePoint3d b = wztest::listedPoint(listing, "EndPoint");
        ASSERT_TRUE(std::isfinite(a.x + a.y + b.x + b.y)) << k.drawing;
        for (int i = 0; i <= n; ++i)
            points.push_back(a + (b - a) * (double(i) / n));
    }
    else
    {
        const WzGePoint3d c = wztest::listedPoint(listing, "Center");
        const double r = wztest::listedNumber(listing, "Radius");
        ASSERT_TRUE(std::isfinite(c.x + c.y + r)) << k.drawing;
        double a0 = 0.0, a1 = 2.0 * M_PI;
        if (kind == "arc")
        {
            a0 = wztest::listedNumber(listing, "StartAngle");
            a1 = wztest::listedNumber(listing, "EndAngle");
            ASSERT_TRUE(std::isfinite(a0 + a1)) << k.drawing;
            if (a1 <= a0)
                a1 += 2.0 * M_PI;
        }
        for (int i = 0; i <= n; ++i)
        {
            const double t = a0 + (a1 - a0) * i / n;
            points.emplace_back(c.x + r * std::cos(t), c.y + r * std::sin(t), 0.0);
        }
    }
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const WzGePoint3d& p : points)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    const FitTransform fit(x0, y0, x1, y1, kW, kH);

    WzDbDatabasePtr pDb = read(base + ".dwg");
    ASSERT_TRUE(pDb);
    HvRasterBitmap bitmap;
    render(pDb.get(), bitmap);

    // Layer 0's colour 7 is white; on black it stays white.
    int probes = 0;
    for (int i = 50; i + 50 < int(points.size()); i += 97, ++probes)
        EXPECT_TRUE(nearColour(bitmap, fit.px(points[i].x), fit.py(points[i].y), kWhite))
            << k.drawing << " point " << i << " at " << fit.px(points[i].x) << "," << fit.py(points[i].y);
    EXPECT_GE(probes, 15);
    // The grid pixel farthest from the curve.
    double best = -1;
    int bx = 0, by = 0;
    for (int y = 4; y < kH; y += 16)
        for (int x = 4; x < kW; x += 16)
        {
            double nearest = 1e300;
            for (std::size_t i = 0; i < points.size(); i += 4)
                nearest = std::min(nearest, std::hypot(fit.px(points[i].x) - x, fit.py(points[i].y) - y));
            if (nearest > best)
                best = nearest, bx = x, by = y;
        }
    EXPECT_GT(best, 20.0);
    EXPECT_EQ(bitmap.pixel(bx, by), kBlack) << bx << "," << by;
    bitmap.release();
}

TEST_F(RealDrawingTest, AHandMadeModelSpaceShowsEachEntityInItsColour)
{
    WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
    WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(p.get()));
    ASSERT_TRUE(pDb);
    pDb->createDefaultObjects(0);
    {
        WzDbObjectPtr pSpaceObject = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        auto* pSpace = dynamic_cast<WzDbBlockTableRecord*>(pSpaceObject.get());
        ASSERT_NE(pSpace, nullptr);
        // A red diagonal line, a green circle, a blue filled square (140, 10)
        // to (180, 50) and a yellow horizontal line; extents (0, 0) to
        // (200, 100).
        WzDbLinePtr pRed = WzDbLine::createObject();
        pRed->setStartPoint(WzGePoint3d(0, 0, 0));
        pRed->setEndPoint(WzGePoint3d(200, 100, 0));
        pRed->setColorIndex(1);
        pSpace->appendEntity(pRed.get());
        WzDbCirclePtr pGreen = WzDbCircle::createObject();
        pGreen->setCenter(WzGePoint3d(50, 60, 0));
        pGreen->setRadius(25);
        pGreen->setColorIndex(3);
        pSpace->appendEntity(pGreen.get());
        // Filled: a polyline 40 wide (solids have no drawing of their own yet).
        WzDbPolylinePtr pBlue = WzDbPolyline::createObject();
        pBlue->addVertexAt(0, WzGePoint2d(140, 30));
        pBlue->addVertexAt(1, WzGePoint2d(180, 30));
        pBlue->setConstantWidth(40);
        pBlue->setColorIndex(5);
        pSpace->appendEntity(pBlue.get());
        WzDbLinePtr pYellow = WzDbLine::createObject();
        pYellow->setStartPoint(WzGePoint3d(10, 95, 0));
        pYellow->setEndPoint(WzGePoint3d(120, 95, 0));
        pYellow->setColorIndex(2);
        pSpace->appendEntity(pYellow.get());
    }
    HvRasterBitmap bitmap;
    render(pDb.get(), bitmap);
    const FitTransform fit(0, 0, 200, 100, kW, kH);
    constexpr ARGB kYellow = 0xFFFFFF00u;
    for (int i = 5; i < 100; i += 7)
    {
        const double t = i / 100.0;
        EXPECT_TRUE(nearColour(bitmap, fit.px(200 * t), fit.py(100 * t), kRed)) << "line at " << t;
        // The circle's chords run up to two pixels inside it at this size.
        const double a = t * 2 * M_PI;
        const double r = 25 - 2 / fit.scale;
        EXPECT_TRUE(nearColour(bitmap, fit.px(50 + r * std::cos(a)), fit.py(60 + r * std::sin(a)), kGreen) ||
                    nearColour(bitmap, fit.px(50 + 25 * std::cos(a)), fit.py(60 + 25 * std::sin(a)), kGreen))
            << "circle at " << a;
        EXPECT_TRUE(nearColour(bitmap, fit.px(10 + 110 * t), fit.py(95), kYellow)) << "top line at " << t;
    }
    // The square is filled: its inside away from the red line is blue.
    for (double x = 145; x <= 175; x += 5)
        for (double y = 15; y <= 45; y += 5)
            if (std::fabs(y - x / 2) > 4)
            {
                EXPECT_EQ(bitmap.pixel(int(fit.px(x)), int(fit.py(y))), kBlue) << x << "," << y;
            }
    // Inside the circle, away from every entity: background.
    EXPECT_EQ(bitmap.pixel(int(fit.px(40)), int(fit.py(65))), kBlack);
    EXPECT_EQ(bitmap.pixel(int(fit.px(100)), int(fit.py(10))), kBlack);
    bitmap.release();
}

INSTANTIATE_TEST_SUITE_P(Drawings, RealDrawingTest,
                         ::testing::Values(DrawingCase{"2000/Line", "line"}, DrawingCase{"2000/circle", "circle"},
                                           DrawingCase{"2000/Arc", "arc"}, DrawingCase{"2018/Line", "line"},
                                           DrawingCase{"2010/Arc", "arc"}, DrawingCase{"2013/circle", "circle"}));
}  // namespace
