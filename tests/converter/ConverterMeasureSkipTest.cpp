// Zooming to extents measures the drawing before drawing it. The measuring
// pass leaves out each own entity whose drawn box lies inside what it has
// gathered so far; the extents it measures are bit for bit those of the pass
// that draws everything, in model space and in paper layouts with viewports.
// Through the graphics cache nothing is left out.

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "converter/CConverter.h"
#include "converter/CIMGRender.h"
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

// A converter writing images of the format and size given.
IConverterPtr measureSkipConverter(int format, int width, int height)
{
    IConverterPtr c = createConverter();
    EXPECT_EQ(c->put_ImageFormat(format), ConvResult::kOk);
    EXPECT_EQ(c->put_Width(width), ConvResult::kOk);
    EXPECT_EQ(c->put_Height(height), ConvResult::kOk);
    return c;
}

// One conversion of the drawing (of the view named, or of its current
// layout) with leaving out on or off: what was measured, and how many of
// the drawing's own entities were left out.
MeasureSkipRun measureSkipConvert(IConverter& c, const ScratchFolder& scratch, const std::string& drawing,
                                  bool skipping, int& n, const char16_t* view = u"")
{
    CConverter& converter = static_cast<CConverter&>(c);
    WzGsBaseVectorizer::setSkipsContainedEntities(skipping);
    const std::uint64_t before = WzGsBaseVectorizer::containedEntitiesSkipped();
    MeasureSkipRun r;
    EXPECT_EQ(c.put_InputFile(u16(drawing)), ConvResult::kOk) << u8(prompt(c));
    const ConvView named = std::u16string(view);
    EXPECT_EQ(c.Convert(u16(scratch.file("measure" + std::to_string(n++))), *view ? &named : nullptr),
              ConvResult::kOk)
        << u8(prompt(c));
    r.any = converter.context().lastMeasuredExtents(r.lo, r.hi);
    r.skipped = WzGsBaseVectorizer::containedEntitiesSkipped() - before;
    return r;
}

// The same conversion with leaving out off, then on.
std::array<MeasureSkipRun, 2> measureSkipBothWays(IConverter& c, const ScratchFolder& scratch,
                                                  const std::string& drawing, int& n, const char16_t* view = u"")
{
    std::array<MeasureSkipRun, 2> runs;
    for (int skipping = 0; skipping < 2; ++skipping)
        runs[skipping] = measureSkipConvert(c, scratch, drawing, skipping == 1, n, view);
    return runs;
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
        // Texts and attribute definitions, in model space and on paper.
        {"drawings/example_r12.dxf", u"", true},
        {"drawings/example_2000.dxf", u"Layout1", false},
        {"drawings/2000/TS1.dxf", u"", false},
        {"drawings/2000/Text.dwg", u"", false},
        {"drawings/2018/Text.dwg", u"", false},
    };
    const MeasureSkipSwitch restore;
    ScratchFolder scratch;
    IConverterPtr c = measureSkipConverter(0, 320, 240);
    CConverter& converter = static_cast<CConverter&>(*c);
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.drawing) + " " + u8(k.view));
        const std::array<MeasureSkipRun, 2> runs = measureSkipBothWays(*c, scratch, testdata(k.drawing), n, k.view);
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
    IConverterPtr c = measureSkipConverter(0, 64, 48);
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string drawing = scratch.file("edge" + std::to_string(n++) + ".dxf");
        std::ofstream(drawing, std::ios::binary) << measureSkipDxf(k.entities);
        const std::array<MeasureSkipRun, 2> runs = measureSkipBothWays(*c, scratch, drawing, n);
        EXPECT_TRUE(runs[0].any);
        EXPECT_EQ(runs[0].any, runs[1].any);
        EXPECT_TRUE(measureSkipSameBits(runs[0].lo, runs[1].lo));
        EXPECT_TRUE(measureSkipSameBits(runs[0].hi, runs[1].hi));
    }
}

// --- block references --------------------------------------------------------------------------

std::string mskGroup(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }

std::string mskNum(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

struct MskPoint
{
    double x, y, z;
};

std::string mskPoint(int code, const MskPoint& p)
{
    return mskGroup(code, mskNum(p.x)) + mskGroup(code + 10, mskNum(p.y)) + mskGroup(code + 20, mskNum(p.z));
}

std::string mskLine(const MskPoint& a, const MskPoint& b, const std::string& layer = "0",
                    const std::string& linetype = "")
{
    return mskGroup(0, "LINE") + mskGroup(8, layer) + (linetype.empty() ? "" : mskGroup(6, linetype)) +
           mskPoint(10, a) + mskPoint(11, b);
}

std::string mskCircle(const MskPoint& c, double r)
{
    return mskGroup(0, "CIRCLE") + mskGroup(8, "0") + mskPoint(10, c) + mskGroup(40, mskNum(r));
}

std::string mskArc(const MskPoint& c, double r, double from, double to)
{
    return mskGroup(0, "ARC") + mskGroup(8, "0") + mskPoint(10, c) + mskGroup(40, mskNum(r)) +
           mskGroup(50, mskNum(from)) + mskGroup(51, mskNum(to));
}

std::string mskPolyline(double x0, double y0, double x1, double y1, double bulge)
{
    return mskGroup(0, "LWPOLYLINE") + mskGroup(8, "0") + mskGroup(90, "2") + mskGroup(70, "0") +
           mskGroup(10, mskNum(x0)) + mskGroup(20, mskNum(y0)) + mskGroup(42, mskNum(bulge)) +
           mskGroup(10, mskNum(x1)) + mskGroup(20, mskNum(y1));
}

std::string mskBlock(const std::string& name, const MskPoint& base, const std::string& body)
{
    return mskGroup(0, "BLOCK") + mskGroup(8, "0") + mskGroup(2, name) + mskGroup(70, "0") + mskPoint(10, base) +
           mskGroup(3, name) + body + mskGroup(0, "ENDBLK") + mskGroup(8, "0");
}

struct MskInsert
{
    MskPoint at;
    MskPoint scale = {1.0, 1.0, 1.0};
    double rotation = 0.0;
    MskPoint normal = {0.0, 0.0, 1.0};
    std::string layer = "0";
};

std::string mskInsert(const std::string& name, const MskInsert& k, const std::string& attributes = "")
{
    return mskGroup(0, "INSERT") + mskGroup(8, k.layer) + (attributes.empty() ? "" : mskGroup(66, "1")) +
           mskGroup(2, name) + mskPoint(10, k.at) + mskGroup(41, mskNum(k.scale.x)) +
           mskGroup(42, mskNum(k.scale.y)) + mskGroup(43, mskNum(k.scale.z)) + mskGroup(50, mskNum(k.rotation)) +
           mskPoint(210, k.normal) + attributes + (attributes.empty() ? "" : mskGroup(0, "SEQEND") + mskGroup(8, "0"));
}

// Lines, circles, arcs and polylines of a unit of `size`, off the base point.
std::string mskContent(double size)
{
    const double s = size;
    return mskLine({0.1 * s, 0.2 * s, 0.0}, {0.9 * s, -0.4 * s, 0.0}) + mskCircle({0.3 * s, 0.1 * s, 0.0}, 0.25 * s) +
           mskArc({-0.2 * s, 0.5 * s, 0.0}, 0.4 * s, 15.0, 250.0) + mskPolyline(-0.5 * s, -0.5 * s, 0.5 * s, -0.2 * s, 0.7);
}

// A drawing of these blocks, layers and linetypes (table entries) and
// model-space entities.
std::string mskDrawing(const std::string& tables, const std::string& blocks, const std::string& entities)
{
    return mskGroup(0, "SECTION") + mskGroup(2, "HEADER") + mskGroup(9, "$ACADVER") + mskGroup(1, "AC1009") +
           mskGroup(0, "ENDSEC") + mskGroup(0, "SECTION") + mskGroup(2, "TABLES") + tables + mskGroup(0, "ENDSEC") +
           mskGroup(0, "SECTION") + mskGroup(2, "BLOCKS") + blocks + mskGroup(0, "ENDSEC") + mskGroup(0, "SECTION") +
           mskGroup(2, "ENTITIES") + entities + mskGroup(0, "ENDSEC") + mskGroup(0, "EOF");
}

// A line across the cube about c of half side h: the extents the references
// after it are measured against.
std::string mskFrame(const MskPoint& c, double h)
{
    return mskLine({c.x - h, c.y - h, c.z - h}, {c.x + h, c.y + h, c.z + h});
}

struct MskRun
{
    MeasureSkipRun run;
    std::uint64_t references = 0;  // references left out
};

MskRun mskConvert(IConverter& c, const ScratchFolder& scratch, const std::string& drawing, bool skipping, int& n,
                  std::uint64_t budget = CIMGRender::kDefaultDrawBudget)
{
    CConverter& converter = static_cast<CConverter&>(c);
    converter.context().setDrawBudget(budget);
    const std::uint64_t referencesBefore = WzGsBaseVectorizer::containedChargedSkipped();
    MskRun r;
    r.run = measureSkipConvert(c, scratch, drawing, skipping, n);
    r.references = WzGsBaseVectorizer::containedChargedSkipped() - referencesBefore;
    converter.context().setDrawBudget(CIMGRender::kDefaultDrawBudget);
    return r;
}

// References placed every way a block transform can be made, inside the
// extents of a frame drawn first, and others that must be drawn: the
// extents are those of drawing everything, and the references that can be
// left out are (all but the first of a kind, whose drawing is counted).
TEST(ConverterMeasureSkipTest, BlockReferencesMeasureTheSameExtents)
{
    // Whether references are left out; some cases are about the bits alone
    // (the reader may repair what they hold).
    enum Skips
    {
        kLeftOut,
        kMeasured,
        kBitsOnly,
    };
    struct Case
    {
        const char* name;
        std::string tables, blocks, entities;
        Skips skips;
    };
    const MskPoint o{0.0, 0.0, 0.0};
    const std::string unit = mskBlock("U", {0.5, -0.25, 0.0}, mskContent(10.0));
    const auto three = [](const std::string& name, MskInsert k) {
        std::string s;
        for (int i = 0; i < 3; ++i, k.at.x += 7.0, k.at.y -= 3.0) s += mskInsert(name, k);
        return s;
    };
    MskInsert rotated{{-20.0, 10.0, 0.0}};
    rotated.rotation = 37.0;
    MskInsert mirrored{{5.0, 5.0, 0.0}, {-1.0, 1.0, 1.0}, 200.0};
    MskInsert stretched{{-30.0, -20.0, 4.0}, {3.0, 0.5, 2.0}, 11.0};
    MskInsert tilted{{10.0, -10.0, 2.0}};
    tilted.normal = {0.31, -0.22, 0.92};
    MskInsert farOut{{1e12, -2e12, 0.0}, {1e9, 1e9, 1e9}, 73.0};
    MskInsert tiny{{3.0, 4.0, 0.0}, {1e-9, 1e-9, 1e-9}, 5.0};
    MskInsert onDashed{{0.0, 0.0, 0.0}};
    onDashed.layer = "DASHEDLAYER";
    // Reaches exactly to the frame's corner: its margin keeps it measured.
    MskInsert atTheEdge{{95.0, 95.0, 0.0}};
    const std::string tables =
        mskGroup(0, "TABLE") + mskGroup(2, "LTYPE") + mskGroup(0, "LTYPE") + mskGroup(2, "DASHED") +
        mskGroup(70, "0") + mskGroup(3, "__ __") + mskGroup(72, "65") + mskGroup(73, "2") + mskGroup(40, "0.75") +
        mskGroup(49, "0.5") + mskGroup(49, "-0.25") + mskGroup(0, "ENDTAB") + mskGroup(0, "TABLE") +
        mskGroup(2, "LAYER") + mskGroup(0, "LAYER") + mskGroup(2, "DASHEDLAYER") + mskGroup(70, "0") +
        mskGroup(62, "3") + mskGroup(6, "DASHED") + mskGroup(0, "ENDTAB");
    const std::string nested =
        unit + mskBlock("N", o, mskInsert("U", rotated) + mskInsert("U", stretched) + mskLine({-9, -9, 0}, {9, 9, 1}));
    const std::string attribute = mskGroup(0, "ATTRIB") + mskGroup(8, "0") + mskPoint(10, {1.0, 1.0, 0.0}) +
                                  mskGroup(40, "2.5") + mskGroup(1, "VALUE") + mskGroup(2, "TAG") + mskGroup(70, "0");
    const Case cases[] = {
        {"rotated", "", unit, mskFrame(o, 100.0) + three("U", rotated), kLeftOut},
        {"mirrored", "", unit, mskFrame(o, 100.0) + three("U", mirrored), kLeftOut},
        {"non-uniform", "", unit, mskFrame(o, 100.0) + three("U", stretched), kLeftOut},
        {"tilted normal", "", unit, mskFrame(o, 100.0) + three("U", tilted), kLeftOut},
        {"far out", "", unit, mskFrame({1e12, -2e12, 0.0}, 1e11) + three("U", farOut), kLeftOut},
        {"tiny scale", "", unit, mskFrame(o, 100.0) + three("U", tiny), kLeftOut},
        {"nested", "", nested, mskFrame(o, 100.0) + three("N", MskInsert{{1.0, 2.0, 0.0}}), kLeftOut},
        {"layer 0 content on a dashed layer", tables, unit, mskFrame(o, 100.0) + three("U", onDashed), kLeftOut},
        {"at the frame's corner", "", mskBlock("E", o, mskLine({0, 0, 0}, {5, 5, 100})),
         mskFrame(o, 100.0) + three("E", atTheEdge), kMeasured},
        {"first, then inside", "", unit, three("U", rotated) + mskFrame(o, 100.0) + three("U", stretched), kLeftOut},
        {"ByBlock linetype content", "", mskBlock("L", o, mskLine({0, 0, 0}, {5, 5, 0}, "0", "BYBLOCK")),
         mskFrame(o, 100.0) + three("L", rotated), kLeftOut},
        {"ByBlock linetype content on a dashed layer", tables,
         mskBlock("L", o, mskLine({0, 0, 0}, {5, 5, 0}, "0", "BYBLOCK")), mskFrame(o, 100.0) + three("L", onDashed),
         kLeftOut},
        {"attributes", "", unit,
         mskFrame(o, 100.0) + mskInsert("U", rotated, attribute) + mskInsert("U", mirrored, attribute) +
             mskInsert("U", stretched, attribute),
         kMeasured},
        {"self-inserting", "", mskBlock("S", o, mskLine({0, 0, 0}, {5, 5, 0}) + mskInsert("S", MskInsert{{1, 1, 0}})),
         mskFrame(o, 100.0) + three("S", rotated), kBitsOnly},
    };
    const MeasureSkipSwitch restore;
    ScratchFolder scratch;
    IConverterPtr c = measureSkipConverter(0, 64, 48);
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string drawing = scratch.file("refs" + std::to_string(n++) + ".dxf");
        std::ofstream(drawing, std::ios::binary) << mskDrawing(k.tables, k.blocks, k.entities);
        const MskRun off = mskConvert(*c, scratch, drawing, false, n);
        const MskRun on = mskConvert(*c, scratch, drawing, true, n);
        EXPECT_TRUE(off.run.any);
        EXPECT_EQ(off.run.any, on.run.any);
        EXPECT_TRUE(measureSkipSameBits(off.run.lo, on.run.lo));
        EXPECT_TRUE(measureSkipSameBits(off.run.hi, on.run.hi));
        if (k.skips != kBitsOnly)
        {
            EXPECT_EQ(on.references > 0, k.skips == kLeftOut) << on.references;
        }
    }
}

// Copies charge the work budget, their texts a draw per glyph. A measuring
// pass that spends it stops measuring where the references' copies spend
// it, whether they were left out or drawn: the last reference, whose block
// ends in a reference far out, has that part cut when the budget runs out
// inside it, and measured when it does not. Budgets are swept across the
// point where it runs out in the last block.
TEST(ConverterMeasureSkipTest, ReferencesLeftOutChargeTheBudgetTheyWouldHaveSpent)
{
    const std::string text = mskGroup(0, "TEXT") + mskGroup(8, "0") + mskPoint(10, {0.2, 0.3, 0.0}) +
                             mskGroup(40, "0.25") + mskGroup(1, "Abc");
    const MeasureSkipSwitch restore;
    ScratchFolder scratch;
    IConverterPtr c = measureSkipConverter(0, 64, 48);
    int n = 0;
    for (const bool withText : {false, true})
    {
        SCOPED_TRACE(withText ? "curves and a text" : "curves");
        std::string body = withText ? text : "", last;
        for (int i = 0; i < 30; ++i) body += mskLine({double(i) * 0.1, 0.0, 0.0}, {double(i) * 0.1, 1.0, 0.0});
        for (int i = 0; i < 200; ++i) last += mskLine({double(i) * 0.01, 0.0, 0.0}, {double(i) * 0.01, -1.0, 0.0});
        last += mskInsert("G", MskInsert{{5000.0, 5000.0, 0.0}});
        std::string entities = mskFrame({0.0, 0.0, 0.0}, 100.0);
        for (int i = 0; i < 100; ++i)
        {
            MskInsert k{{double(i % 10) * 9.0 - 45.0, double(i / 10) * 9.0 - 45.0, 0.0}};
            k.rotation = double(i) * 7.0;
            entities += mskInsert("B", k);
        }
        entities += mskInsert("F", MskInsert{{0.0, 0.0, 0.0}});
        const std::string blocks = mskBlock("B", {0.0, 0.0, 0.0}, body) + mskBlock("F", {0.0, 0.0, 0.0}, last) +
                                   mskBlock("G", {0.0, 0.0, 0.0}, mskLine({0, 0, 0}, {1, 1, 0}));
        const std::string drawing = scratch.file("budget" + std::to_string(n++) + ".dxf");
        std::ofstream(drawing, std::ios::binary) << mskDrawing("", blocks, entities);
        // The 102 own entities add 16 draws each (1632); the copies of B
        // charge 31 each (and the glyphs of their text), 3100 in all, and
        // F's lines 200 more.
        int cut = 0;
        for (std::uint64_t fixed = 1400; fixed <= 2300; fixed += 75)
        {
            SCOPED_TRACE(fixed);
            const MskRun off = mskConvert(*c, scratch, drawing, false, n, fixed);
            const MskRun on = mskConvert(*c, scratch, drawing, true, n, fixed);
            EXPECT_TRUE(off.run.any);
            EXPECT_TRUE(measureSkipSameBits(off.run.lo, on.run.lo));
            EXPECT_TRUE(measureSkipSameBits(off.run.hi, on.run.hi));
            EXPECT_GT(on.references, 40u);
            if (off.run.hi.x < 1000.0) ++cut;
        }
        EXPECT_GT(cut, 0);
        const MskRun whole = mskConvert(*c, scratch, drawing, true, n);
        EXPECT_GT(whole.run.hi.x, 1000.0);
        EXPECT_GT(whole.references, 90u);
    }
}

// A shared drawing whose blocks hold curves alone leaves references out.
TEST(ConverterMeasureSkipTest, SharedDrawingsLeaveReferencesOut)
{
    const char* drawings[] = {"drawings/2018/Dynblocks.dwg"};
    const MeasureSkipSwitch restore;
    ScratchFolder scratch;
    IConverterPtr c = measureSkipConverter(0, 64, 48);
    int n = 0;
    for (const char* name : drawings)
    {
        SCOPED_TRACE(name);
        const MskRun on = mskConvert(*c, scratch, testdata(name), true, n);
        EXPECT_GT(on.references, 0u);
    }
}

// A text of the groups given (first alignment point, height, string and
// more), on layer 0 in the style of the drawing.
std::string measureSkipText(const char* x, const char* y, const char* height, const char* text,
                            const std::string& more = "")
{
    return std::string("  0\nTEXT\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n") + x + "\n 20\n" + y +
           "\n 30\n0.0\n 40\n" + height + "\n  1\n" + text + "\n" + more + "100\nAcDbText\n";
}

// Texts of every alignment, slant, width, mirroring, thickness and normal
// inside the extents of the lines before them, and texts reaching past
// them: the pass that leaves out the ones inside measures the same extents
// to the last bit, and does leave them out.
TEST(ConverterMeasureSkipTest, TextsInsideTheExtentsAreLeftOut)
{
    struct Case
    {
        const char* name;
        std::string texts;
        int inside;  // texts that lie inside the lines
    };
    const std::string frame = measureSkipLine("-100.0", "-100.0", "100.0", "100.0") +
                              "  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n"
                              " 30\n-50.0\n 11\n0.0\n 21\n0.0\n 31\n50.0\n";
    std::string every;
    int count = 0;
    for (const char* h : {"0", "1", "2", "4"})
        for (const char* v : {"0", "1", "2", "3"})
        {
            if (std::string(h) == "4" && std::string(v) != "0") continue;
            every += measureSkipText("3.5", "-2.0", "2.5", "Abg jy",
                                     std::string(" 50\n33.0\n 72\n") + h + "\n 11\n13.5\n 21\n1.0\n 31\n0.0\n" +
                                         "100\nAcDbText\n 73\n" + v + "\n");
            ++count;
        }
    const std::string varied =
        measureSkipText("-20.0", "10.0", "3.0", "aligned", " 72\n3\n 11\n20.0\n 21\n-15.0\n 31\n0.0\n") +
        measureSkipText("-20.0", "10.0", "3.0", "fit", " 72\n5\n 11\n20.0\n 21\n-15.0\n 31\n0.0\n") +
        measureSkipText("-20.0", "10.0", "3.0", "same points", " 72\n5\n 11\n-20.0\n 21\n10.0\n 31\n0.0\n") +
        measureSkipText("5.0", "5.0", "4.0", "%%uslanted%%u 45%%d", " 51\n-40.0\n 41\n0.3\n") +
        measureSkipText("5.0", "5.0", "4.0", "mirrored", " 71\n6\n 39\n-7.5\n") +
        measureSkipText("-30.0", "-30.0", "2.0", "tilted",
                        " 39\n3.0\n210\n0.31\n220\n-0.72\n230\n0.62\n") +
        measureSkipText("-30.0", "-30.0", "2.0", "", "") +
        "  0\nATTDEF\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 40\n2.0\n"
        "  1\ndefault\n100\nAcDbAttributeDefinition\n  3\nprompt\n  2\nTAG\n 70\n0\n";
    const std::string past = measureSkipText("90.0", "90.0", "30.0", "past the corner") +
                             measureSkipText("-99.0", "0.0", "1.0", "thick", " 39\n80.0\n");
    const Case cases[] = {
        {"alignments", frame + every, count},
        {"varied", frame + varied, 8},
        {"some reach past", frame + every + past + varied, 0},
    };
    const MeasureSkipSwitch restore;
    ScratchFolder scratch;
    IConverterPtr c = measureSkipConverter(0, 64, 48);
    int n = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string drawing = scratch.file("texts" + std::to_string(n++) + ".dxf");
        std::ofstream(drawing, std::ios::binary) << measureSkipDxf(k.texts);
        const std::array<MeasureSkipRun, 2> runs = measureSkipBothWays(*c, scratch, drawing, n);
        EXPECT_TRUE(runs[0].any);
        EXPECT_EQ(runs[0].skipped, 0u);
        if (k.inside > 0)
        {
            EXPECT_EQ(runs[1].skipped, std::uint64_t(k.inside));
        }
        else
        {
            EXPECT_GT(runs[1].skipped, 0u);
        }
        EXPECT_TRUE(measureSkipSameBits(runs[0].lo, runs[1].lo));
        EXPECT_TRUE(measureSkipSameBits(runs[0].hi, runs[1].hi));
    }
}
} // namespace

namespace
{
std::string measureSkipFileBytes(const std::string& path)
{
    return wztest::readTestFileString(path);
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
    IConverterPtr c = measureSkipConverter(3, 200, 150);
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
        if (k.skips)
        {
            EXPECT_GT(skipped, 0u);
        }
    }
}
