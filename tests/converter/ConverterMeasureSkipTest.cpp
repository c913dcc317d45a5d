// Zooming to extents measures the drawing before drawing it. The measuring
// pass leaves out each own entity whose drawn box lies inside what it has
// gathered so far; the extents it measures are bit for bit those of the pass
// that draws everything, in model space and in paper layouts with viewports.
// Through the graphics cache nothing is left out.

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "converter/CConverter.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
struct MeasureSkipRun
{
    bool any = false;
    WzGePoint3d lo, hi;
    std::uint64_t skipped = 0;
};

struct MeasureSkipSwitch
{
    ~MeasureSkipSwitch() { WzGsBaseVectorizer::setSkipsContainedEntities(true); }
};

bool measureSkipSameBits(const WzGePoint3d& a, const WzGePoint3d& b)
{
    const double x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
    return std::memcmp(x, y, sizeof x) == 0;
}

TEST(ConverterMeasureSkipTest, LeavingOutContainedEntitiesMeasuresTheSameExtents)
{
    struct Case
    {
        const char* drawing;
        const char16_t* view;  // empty: the drawing's current layout
        bool skips;            // some own entity is known to lie inside
    };
    const Case cases[] = {
        {"drawings/example_2000.dxf", u"", true},
        {"drawings/example_2018.dwg", u"Layout1", false},  // viewports only
        {"drawings/2013/gh44-error.dwg", u"", true},  // paper space with viewports
        {"drawings/2013/gh44-error.dwg", u"Model", true},
        {"drawings/2018/Dynblocks.dwg", u"", true},
        {"drawings/2018/Dynblocks.dwg", u"Layout1", false},
        {"drawings/2018/Polyline.dwg", u"", false},
        {"drawings/2018/Arc.dwg", u"", false},
        {"drawings/r11/entities-2d.dwg", u"", false},
        {"drawings/2004/HatchG.dwg", u"", false},
    };
    const MeasureSkipSwitch restore;
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(320), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(240), ConvResult::kOk);
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.drawing) + " " + u8(k.view));
        MeasureSkipRun runs[2];
        for (int skipping = 0; skipping < 2; ++skipping)
        {
            WzGsBaseVectorizer::setSkipsContainedEntities(skipping == 1);
            const std::uint64_t before = WzGsBaseVectorizer::containedEntitiesSkipped();
            ASSERT_EQ(c->put_InputFile(u16(testdata(k.drawing))), ConvResult::kOk) << u8(prompt(*c));
            const ConvView view = std::u16string(k.view);
            const std::string out = scratch.file("measure" + std::to_string(n++));
            ASSERT_EQ(c->Convert(u16(out), std::u16string(k.view).empty() ? nullptr : &view), ConvResult::kOk)
                << u8(prompt(*c));
            MeasureSkipRun& r = runs[skipping];
            r.any = converter.context().lastMeasuredExtents(r.lo, r.hi);
            r.skipped = WzGsBaseVectorizer::containedEntitiesSkipped() - before;
        }
        EXPECT_EQ(runs[0].skipped, 0u);
        if (k.skips)
        {
            EXPECT_GT(runs[1].skipped, 0u);
        }
        EXPECT_EQ(runs[0].any, runs[1].any);
        EXPECT_TRUE(measureSkipSameBits(runs[0].lo, runs[1].lo));
        EXPECT_TRUE(measureSkipSameBits(runs[0].hi, runs[1].hi));
    }

    // Drawing through the graphics cache, the nodes keep their own extents:
    // nothing is left out.
    converter.context().setDrawStraightThrough(false);
    const std::uint64_t before = WzGsBaseVectorizer::containedEntitiesSkipped();
    ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/example_2000.dxf"))), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_EQ(c->Convert(u16(scratch.file("cached")), nullptr), ConvResult::kOk) << u8(prompt(*c));
    converter.context().setDrawStraightThrough(true);
    EXPECT_EQ(WzGsBaseVectorizer::containedEntitiesSkipped(), before);
}

// A drawing of the entity groups given (lines, circles, polylines in the
// world, plan view).
std::string measureSkipDxf(const std::string& entities)
{
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n" +
           entities + "  0\nENDSEC\n  0\nEOF\n";
}

std::string measureSkipCircle(const char* x, const char* y, const char* r)
{
    return std::string("  0\nCIRCLE\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n") + x + "\n 20\n" + y +
           "\n 30\n0.0\n 40\n" + r + "\n";
}

std::string measureSkipLine(const char* x0, const char* y0, const char* x1, const char* y1)
{
    return std::string("  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n") + x0 + "\n 20\n" + y0 +
           "\n 30\n0.0\n 11\n" + x1 + "\n 21\n" + y1 + "\n 31\n0.0\n";
}

// Two vertices; the first segment's bulge and the plane's normal are given.
std::string measureSkipPolyline(const char* x0, const char* y0, const char* x1, const char* y1,
                                const char* bulge = "0.0", const char* normalY = "0.0", const char* normalZ = "1.0")
{
    return std::string("  0\nLWPOLYLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n2\n 70\n0\n 10\n") +
           x0 + "\n 20\n" + y0 + "\n 42\n" + bulge + "\n 10\n" + x1 + "\n 20\n" + y1 + "\n210\n0.0\n220\n" + normalY +
           "\n230\n" + normalZ + "\n";
}

// Drawings made so that an entity inside the extents gathered before it
// lies at the edge of what its drawn box promises.
// - Far out, the measurers start each run of points from a box of +-1e20
//   and so measure a line wholly beyond it as reaching back to 1e20, while a
//   circle is measured exactly: a line inside such a circle's box still
//   widens the extents.
// - A polyline whose normal is a hair off z (its unit normal's z rounds to
//   1): its arcs are measured a little out of the plane the box assumes.
// - A polyline whose normal equals z within the tolerance: its arcs are
//   drawn in the plane z = elevation, its lines in the tilted plane, and far
//   from the origin the two lie apart.
// - An arc far out in a plane along y: its start vector, taken between
//   points far out on x, turns it a little within the plane, and the
//   rounding of x reaches z.
TEST(ConverterMeasureSkipTest, EntitiesAtTheEdgeOfTheirBoxMeasureTheSameExtents)
{
    struct Case
    {
        const char* name;
        std::string entities;
    };
    const Case cases[] = {
        {"line beyond +x", measureSkipCircle("1e40", "0.0", "1e39") + measureSkipLine("1e40", "0.0", "1.001e40", "1.0")},
        {"polyline beyond -x",
         measureSkipCircle("-1e30", "5.0", "1e29") + measureSkipPolyline("-1e30", "5.0", "-0.99e30", "6.0")},
        {"line beyond +y", measureSkipCircle("0.0", "3e25", "1e24") + measureSkipLine("0.0", "3e25", "1.0", "3.01e25")},
        {"near, inside the box", measureSkipCircle("0.0", "3e17", "1e16") + measureSkipLine("0.0", "3e17", "1.0", "3e17")},
        {"half circle tilted 1e-20",
         "  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n-2.0\n 20\n-2.0\n 30\n-1e-21\n 11\n2.0\n 21\n2.0\n"
         " 31\n1e-19\n" +
             measureSkipPolyline("0.5359590230599383", "-0.9364002241429745", "-0.710943902170136", "-0.5751770340833193",
                                 "1.0000000000001", "1e-20")},
        {"half circle tilted 3e-16, far out",
         "  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n-1e4\n 20\n999999990000.0\n 30\n-1.0\n 11\n1e4\n"
         " 21\n1000000010000.0\n 31\n-1e-4\n" +
             measureSkipPolyline("0.0", "1e12", "1.0", "1e12", "1.0", "3e-16")},
        {"flat arc in the x-z plane, far out on x",
         "  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n-1000000010000.0\n 20\n-1.0\n 30\n-1000.00001\n"
         " 11\n-999999990000.0\n 21\n1.0\n 31\n-999.0\n" +
             measureSkipPolyline("1e12", "-1000.0000006", "1e12", "-999.9999993", "0.014", "1.0", "0.0")},
    };
    const MeasureSkipSwitch restore;
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_ImageFormat(0), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(64), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(48), ConvResult::kOk);
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string drawing = scratch.file("edge" + std::to_string(n++) + ".dxf");
        std::ofstream(drawing, std::ios::binary) << measureSkipDxf(k.entities);
        MeasureSkipRun runs[2];
        for (int skipping = 0; skipping < 2; ++skipping)
        {
            WzGsBaseVectorizer::setSkipsContainedEntities(skipping == 1);
            ASSERT_EQ(c->put_InputFile(u16(drawing)), ConvResult::kOk) << u8(prompt(*c));
            ASSERT_EQ(c->Convert(u16(scratch.file("edge" + std::to_string(n++))), nullptr), ConvResult::kOk)
                << u8(prompt(*c));
            MeasureSkipRun& r = runs[skipping];
            r.any = converter.context().lastMeasuredExtents(r.lo, r.hi);
        }
        EXPECT_TRUE(runs[0].any);
        EXPECT_EQ(runs[0].any, runs[1].any);
        EXPECT_TRUE(measureSkipSameBits(runs[0].lo, runs[1].lo));
        EXPECT_TRUE(measureSkipSameBits(runs[0].hi, runs[1].hi));
    }
}
} // namespace

namespace
{
std::string measureSkipFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A hatch of one edge loop: line edges through the corners given, the last
// edge an arc of the radius given through the loop's last and first corners
// when it is not 0 (its centre halfway between them).
std::string measureSkipHatch(const char* pattern, const std::vector<std::pair<double, double>>& corners,
                             double arc = 0.0)
{
    const bool solid = std::string(pattern) == "SOLID";
    std::string s = std::string("  0\nHATCH\n100\nAcDbEntity\n  8\n0\n100\nAcDbHatch\n 10\n0.0\n 20\n0.0\n 30\n0.0\n") +
                    "210\n0.0\n220\n0.0\n230\n1.0\n  2\n" + pattern + "\n 70\n" + (solid ? "1" : "0") +
                    "\n 71\n0\n 91\n1\n 92\n1\n 93\n" + std::to_string(corners.size()) + "\n";
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % n];
        if (i + 1 == n && arc != 0.0)
        {
            s += " 72\n2\n 10\n" + std::to_string((a.first + b.first) / 2) + "\n 20\n" +
                 std::to_string((a.second + b.second) / 2) + "\n 40\n" + std::to_string(arc) +
                 "\n 50\n90.0\n 51\n270.0\n 73\n1\n";
            continue;
        }
        s += " 72\n1\n 10\n" + std::to_string(a.first) + "\n 20\n" + std::to_string(a.second) + "\n 11\n" +
             std::to_string(b.first) + "\n 21\n" + std::to_string(b.second) + "\n";
    }
    s += " 97\n0\n 75\n0\n 76\n1\n";
    if (!solid) s += " 52\n0.0\n 41\n1.0\n 77\n0\n 78\n0\n";
    return s + " 98\n0\n";
}
} // namespace

// Leaving an entity out of the measuring pass must leave the image as it
// was, not only the extents: a hatch caches what its first drawing worked
// out (at the measuring view's deviation) for the drawing that follows.
TEST(ConverterMeasureSkipTest, LeavingOutHatchesSplinesAndPointsDrawsTheSameImage)
{
    struct Case
    {
        const char* name;
        std::string drawing;  // a shared drawing, or DXF entities made here
        bool made;
        bool skips;
    };
    const std::vector<std::pair<double, double>> square = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
    const std::vector<std::pair<double, double>> small = {{-3, -2}, {4, -2}, {4, 5}, {-3, 5}};
    const std::string frame = measureSkipLine("-500.0", "-400.0", "500.0", "400.0") +
                              measureSkipLine("-500.0", "400.0", "500.0", "-400.0");
    const Case cases[] = {
        {"example", "drawings/example_2000.dxf", false, true},
        {"gradients", "drawings/2004/HatchG.dwg", false, false},
        {"splines", "drawings/2018/Spline.dwg", false, false},
        {"points", "drawings/2018/Point.dwg", false, false},
        {"solid line loops inside a frame",
         frame + measureSkipHatch("SOLID", square) + measureSkipHatch("SOLID", small), true, true},
        // Curves are sampled at the deviation of the first drawing, which is
        // the measuring pass's (the view before the zoom): these must be
        // measured by drawing.
        {"curved and patterned loops inside a frame",
         frame + measureSkipHatch("SOLID", square, 20.0) + measureSkipHatch("ANSI31", small) +
             measureSkipHatch("ANSI31", square, 20.0),
         true, false},
    };
    const MeasureSkipSwitch restore;
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->put_Width(200), ConvResult::kOk);
    ASSERT_EQ(c->put_Height(150), ConvResult::kOk);
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::string input = testdata(k.drawing);
        if (k.made)
        {
            input = scratch.file("made" + std::to_string(n++) + ".dxf");
            std::ofstream(input, std::ios::binary) << measureSkipDxf(k.drawing);
        }
        std::string images[2];
        std::uint64_t skipped = 0;
        for (int skipping = 0; skipping < 2; ++skipping)
        {
            WzGsBaseVectorizer::setSkipsContainedEntities(skipping == 1);
            const std::uint64_t before = WzGsBaseVectorizer::containedEntitiesSkipped();
            ASSERT_EQ(c->put_InputFile(u16(input)), ConvResult::kOk) << u8(prompt(*c));
            const std::string out = scratch.file("image" + std::to_string(n++));
            ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
            images[skipping] = measureSkipFileBytes(out + ".png");
            skipped = WzGsBaseVectorizer::containedEntitiesSkipped() - before;
        }
        ASSERT_FALSE(images[0].empty());
        EXPECT_TRUE(images[0] == images[1]);
        if (k.skips) EXPECT_GT(skipped, 0u);
    }
}
