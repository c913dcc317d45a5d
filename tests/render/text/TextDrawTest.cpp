#include <cmath>
#include <limits>
#include <string>

#include "gi/WzGiTextStyle.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzGiDefaultContext.h"
#include "tests/render/RenderFixture.h"

using namespace shxtest;

namespace
{
WzGiTextStyle styleWith(WzFont* pFont, WzFont* pBig = nullptr, double size = 1.0)
{
    WzGiTextStyle s;
    s.set(WzString(u"custom.shx"), WzString(), size, 1.0, 0.0, 1.0, false, false, false, false, false);
    s.setLoadedFont(WzRxObjectPtr(pFont));
    s.setLoadedBigFont(WzRxObjectPtr(pBig));
    s.setFontsLoaded(true);
    s.setShxFont(true);
    return s;
}

WzFontPtr fontOf(std::uint8_t above, std::vector<Shape> shapes)
{
    shapes.insert(shapes.begin(), infoShape("f", above, 0, 2));
    return fontFromBytes(shapeFont(shapes));
}

void expectPoint(const WzGePoint3d& got, const WzGePoint3d& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}
}  // namespace

class TextDrawTest : public RenderRuntimeTest
{
protected:
    void SetUp() override { clearTextExtentsCache(); }
    WzStaticRxObject<WzGiDefaultContext> ctx;
};

TEST_F(TextDrawTest, GlyphUnitsAreDividedByTheAboveHeightBeforeUAndVApply)
{
    WzFontPtr pFont = fontOf(6, {Shape{65, "A", {8, 6, 6}}});
    const WzGiTextStyle style = styleWith(pFont.get());
    const WzGePoint3d p(10, -4, 3);
    const WzGeVector3d u(2, 1, 0);
    const WzGeVector3d v(-0.5, 3, 0.2);
    RecordingSink sink;
    ctx.drawText(&sink, p, u, v, u"A", -1, false, &style, nullptr);
    ASSERT_EQ(sink.polylines.size(), 1u);
    expectPoint(sink.polylines[0].points.front(), p);
    expectPoint(sink.polylines[0].points.back(), WzGePoint3d(p.x + u.x + v.x, p.y + u.y + v.y, p.z + u.z + v.z));

    // Length 0 draws nothing; -1 stops at the terminating 0.
    sink.clear();
    ctx.drawText(&sink, p, u, v, u"AA", 0, false, &style, nullptr);
    EXPECT_TRUE(sink.polylines.empty());
    const char16_t two[] = u"AA\0A";
    ctx.drawText(&sink, p, u, v, two, -1, false, &style, nullptr);
    EXPECT_EQ(sink.polylines.size(), 2u);
}

TEST_F(TextDrawTest, BigFontCharactersStayOnTheMainBaseline)
{
    // Main font above 5, big font above 10: a big character of advance 10
    // moves the pen by one unit, like a main character of advance 5.
    WzFontPtr pMain = fontOf(5, {Shape{65, "A", {0x50}}});
    WzFontPtr pBig = fontFromBytes(bigFont({{0x81, 0x9F}}, "big", {10, 0, 0, 10, 0}, {Shape{0x8140, "k", {2, 0xA0}}}));
    const WzGiTextStyle style = styleWith(pMain.get(), pBig.get());
    RecordingSink sink;
    const char16_t text[] = {0x81, 0x40, u'A', 0};
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), text, -1, false, &style,
                 nullptr);
    ASSERT_EQ(sink.polylines.size(), 1u);
    expectPoint(sink.polylines[0].points.front(), WzGePoint3d(1, 0, 0));
    expectPoint(sink.polylines[0].points.back(), WzGePoint3d(2, 0, 0));
    // Without a big font the main font draws everything (its '?' is missing,
    // so the pair draws nothing and advances by nothing).
    const WzGiTextStyle alone = styleWith(pMain.get());
    sink.clear();
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), text, -1, false, &alone,
                 nullptr);
    ASSERT_EQ(sink.polylines.size(), 1u);
    expectPoint(sink.polylines[0].points.front(), WzGePoint3d(0, 0, 0));
}

TEST_F(TextDrawTest, FixedSpacingReplacesOrAddsToTheAdvance)
{
    WzFontPtr pFont = fontOf(2, {Shape{65, "A", {0x10}}});
    WzGiTextStyle style = styleWith(pFont.get());
    style.setCharSpacing(2.5);
    style.setFixedSpacing(true);
    style.setSpacingReplacesAdvance(true);
    const WzGeVector3d u(0, 3, 0);  // along y, three units per glyph height
    const WzGeVector3d v(-3, 0, 0);
    RecordingSink sink;
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), u, v, u"AAA", -1, false, &style, nullptr);
    ASSERT_EQ(sink.polylines.size(), 3u);
    // Every step is w / sF = 2.5 * 2 glyph units: 2.5 * |u| in the world.
    for (int i = 0; i < 3; ++i) expectPoint(sink.polylines[std::size_t(i)].points.front(), WzGePoint3d(0, 7.5 * i, 0));
    style.setSpacingReplacesAdvance(false);
    sink.clear();
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), u, v, u"AA", -1, false, &style, nullptr);
    ASSERT_EQ(sink.polylines.size(), 2u);
    // Added: the glyph's own advance (1 of 2 glyph units) plus the step.
    expectPoint(sink.polylines[1].points.front(), WzGePoint3d(0, 1.5 + 7.5, 0));
}

TEST_F(TextDrawTest, DecorationComesFromTheStyleForRawTextAndFromCodesOtherwise)
{
    WzFontPtr pFont = fontOf(10, {Shape{65, "A", {0x10}}});
    WzGiTextStyle style = styleWith(pFont.get());
    style.setUnderlined(true);
    RecordingSink sink;
    const WzGePoint3d o(0, 0, 0);
    ctx.drawText(&sink, o, WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"A", -1, true, &style, nullptr);
    EXPECT_EQ(sink.polylines.size(), 2u);
    sink.clear();
    ctx.drawText(&sink, o, WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"A", -1, false, &style, nullptr);
    EXPECT_EQ(sink.polylines.size(), 1u);
    sink.clear();
    ctx.drawText(&sink, o, WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"%%uA", -1, false, &style, nullptr);
    ASSERT_EQ(sink.polylines.size(), 2u);
    EXPECT_NEAR(sink.polylines[1].points[0].y, -0.2, 1e-12);
}

TEST_F(TextDrawTest, ExtrusionReachesOnlyShapeFontGeometry)
{
    WzFontPtr pFont = fontOf(10, {Shape{65, "A", {0x10}}});
    WzGiTextStyle style = styleWith(pFont.get());
    const WzGeVector3d extrusion(0, 0, 2);
    RecordingSink sink;
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"A", -1, false, &style,
                 &extrusion);
    ASSERT_EQ(sink.extrusions.size(), 1u);
    EXPECT_EQ(sink.extrusions[0].z, 2.0);
    style.setShxFont(false);
    sink.clear();
    sink.extrusions.clear();
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"A", -1, false, &style,
                 &extrusion);
    EXPECT_EQ(sink.polylines.size(), 1u);
    EXPECT_TRUE(sink.extrusions.empty());
}

TEST_F(TextDrawTest, ExtentsOfBlankTextAndTheCache)
{
    WzFontPtr pFont = fontOf(4, {Shape{65, "A", {0x14, 0x30}}, Shape{32, "sp", {2, 0x20}}});
    const WzGiTextStyle style = styleWith(pFont.get(), nullptr, 2.0);
    WzGePoint3d lo, hi, end;
    ctx.textExtentsBox(style, u"", -1, 0, lo, hi, &end);
    expectPoint(lo, WzGePoint3d(0, 0, 0));
    expectPoint(hi, WzGePoint3d(0, 0, 0));
    ctx.textExtentsBox(style, u"   ", -1, 0, lo, hi, &end);
    expectPoint(lo, WzGePoint3d(0, 0, 0));
    expectPoint(hi, WzGePoint3d(0, 0, 0));
    // Three spaces of 2 glyph units at size 2 over above 4.
    expectPoint(end, WzGePoint3d(3.0, 0, 0));

    // Each 'A' climbs one glyph unit: the second starts where the first ends.
    ctx.textExtentsBox(style, u"AA", -1, 0, lo, hi, &end);
    expectPoint(lo, WzGePoint3d(0, 0, 0));
    expectPoint(hi, WzGePoint3d(3.0, 1.0, 0));
    expectPoint(end, WzGePoint3d(3.0, 1.0, 0));
    const std::size_t cached = textExtentsCacheSize();
    ctx.textExtentsBox(style, u"AA", -1, 0, lo, hi, &end);
    EXPECT_EQ(textExtentsCacheSize(), cached);
    // A different size or flags misses.
    WzGiTextStyle bigger = style;
    bigger.setTextSize(4.0);
    ctx.textExtentsBox(bigger, u"AA", -1, 0, lo, hi, &end);
    EXPECT_EQ(textExtentsCacheSize(), cached + 1);
    expectPoint(hi, WzGePoint3d(6.0, 2.0, 0));
    ctx.textExtentsBox(style, u"AA", -1, 4, lo, hi, &end);
    EXPECT_EQ(textExtentsCacheSize(), cached + 2);

    // Backward and upside-down styles measure the same box.
    WzGiTextStyle mirrored = style;
    mirrored.setBackward(true);
    mirrored.setUpsideDown(true);
    WzGePoint3d lo2, hi2;
    ctx.textExtentsBox(mirrored, u"AA", -1, 0, lo2, hi2, nullptr);
    ctx.textExtentsBox(style, u"AA", -1, 0, lo, hi, nullptr);
    expectPoint(lo2, lo);
    expectPoint(hi2, hi);
    // A shape measured alone, through the shape path.
    ctx.shapeExtentsBox(style, 65, lo, hi);
    expectPoint(lo, WzGePoint3d(0, 0, 0));
    expectPoint(hi, WzGePoint3d(1.5, 0.5, 0));
}

TEST_F(TextDrawTest, ObliqueAngleShearsWithinEightyFiveDegrees)
{
    WzFontPtr pFont = fontOf(4, {Shape{65, "A", {0x44}}});
    WzGiTextStyle style = styleWith(pFont.get());
    const double deg = 3.14159265358979323846 / 180.0;
    WzGePoint3d lo, hi;
    ctx.textExtentsBox(style, u"A", -1, 0, lo, hi, nullptr);
    EXPECT_NEAR(hi.x, 0.0, 1e-12);
    style.setObliquingAngle(85 * deg);
    ctx.textExtentsBox(style, u"A", -1, 0, lo, hi, nullptr);
    EXPECT_NEAR(hi.x, std::tan(85 * deg), 1e-9);
    // 86 degrees is no slant.
    style.setObliquingAngle(86 * deg);
    ctx.textExtentsBox(style, u"A", -1, 0, lo, hi, nullptr);
    EXPECT_NEAR(hi.x, 0.0, 1e-12);
    // Slanting back by 85 degrees.
    style.setObliquingAngle(-85 * deg);
    ctx.textExtentsBox(style, u"A", -1, 0, lo, hi, nullptr);
    EXPECT_NEAR(lo.x, -std::tan(85 * deg), 1e-9);
}

TEST_F(TextDrawTest, BuiltInTextFontMeasuresWithinItsHeight)
{
    // A style whose font nothing can find draws in the built-in text font.
    WzGiTextStyle style;
    style.set(WzString(u"txt.shx"), WzString(), 0.2, 1.0, 0.0, 1.0, false, false, false, false, false);
    WzGePoint3d lo, hi, end;
    ctx.textExtentsBox(style, u"some text", -1, 0, lo, hi, &end);
    EXPECT_LE(hi.y - lo.y, 0.2 * 27.0 / 21.0 + 1e-12);
    EXPECT_GT(hi.y - lo.y, 0.1);
    EXPECT_GT(end.x, 0.2 * 4);
    // Every printable character, measured and drawn.
    std::u16string all;
    for (char16_t c = 32; c < 127; ++c) all.push_back(c);
    all += u"%%d%%p%%c";
    ctx.textExtentsBox(style, all.c_str(), -1, 0, lo, hi, &end);
    EXPECT_TRUE(std::isfinite(hi.x) && hi.x > lo.x);
    RecordingSink sink;
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(0.2, 0, 0), WzGeVector3d(0, 0.2, 0), all.c_str(), -1, false,
                 &style, nullptr);
    EXPECT_GT(sink.polylines.size(), 95u);
    // A shape-file style that finds nothing gets the one-shape font: a
    // shape it lacks measures nothing.
    WzGiTextStyle shapes = style;
    shapes.setShapeFile(true);
    ctx.shapeExtentsBox(shapes, 65, lo, hi);
    expectPoint(lo, WzGePoint3d(0, 0, 0));
    expectPoint(hi, WzGePoint3d(0, 0, 0));
}

TEST_F(TextDrawTest, GlyphsLeftOfAndBelowTheOriginKeepTheirExtents)
{
    // Shapes drawn wholly into the other quadrants: their boxes end at the
    // origin (maximum or minimum there) and must still be measured.
    struct Case
    {
        std::int8_t dx, dy;
    };
    for (const Case c : {Case{-4, -4}, Case{-3, 0}, Case{0, -2}, Case{-4, 2}, Case{3, -1}})
    {
        clearTextExtentsCache();
        WzFontPtr pFont = fontOf(4, {Shape{65, "A", {8, std::uint8_t(c.dx), std::uint8_t(c.dy)}}});
        const WzGiTextStyle style = styleWith(pFont.get(), nullptr, 2.0);
        // Size 2 over above 4: half a unit per glyph unit.
        const WzGePoint3d want0(std::min(0, int(c.dx)) * 0.5, std::min(0, int(c.dy)) * 0.5, 0);
        const WzGePoint3d want1(std::max(0, int(c.dx)) * 0.5, std::max(0, int(c.dy)) * 0.5, 0);
        WzGePoint3d lo, hi, end;
        ctx.textExtentsBox(style, u"A", -1, 0, lo, hi, &end);
        expectPoint(lo, want0);
        expectPoint(hi, want1);
        expectPoint(end, WzGePoint3d(c.dx * 0.5, c.dy * 0.5, 0));
        ctx.shapeExtentsBox(style, 65, lo, hi);
        expectPoint(lo, want0);
        expectPoint(hi, want1);
    }
}

TEST_F(TextDrawTest, NonFiniteSizesAndAxesGiveNothingRatherThanNaN)
{
    WzFontPtr pFont = fontOf(4, {Shape{65, "A", {0x44}}});
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Measuring: a size that is not finite, or so large that the advances
    // overflow, measures nothing and is not kept in the cache.
    for (const double size : {nan, inf, -inf, 1e308})
    {
        const WzGiTextStyle style = styleWith(pFont.get(), nullptr, size);
        const std::size_t cached = textExtentsCacheSize();
        WzGePoint3d lo(1, 1, 1), hi(1, 1, 1), end(1, 1, 1);
        ctx.textExtentsBox(style, u"AAAA", -1, 0, lo, hi, &end);
        expectPoint(lo, WzGePoint3d(0, 0, 0));
        expectPoint(hi, WzGePoint3d(0, 0, 0));
        expectPoint(end, WzGePoint3d(0, 0, 0));
        EXPECT_EQ(textExtentsCacheSize(), cached) << size;
    }
    // Drawing: a position or axis that is not finite draws nothing.
    const WzGiTextStyle style = styleWith(pFont.get());
    const WzGePoint3d p(1, 2, 3);
    const WzGeVector3d u(0.6, 0.8, 0), v(-0.8, 0.6, 0);
    struct Case
    {
        WzGePoint3d p;
        WzGeVector3d u, v;
    };
    for (const Case& c : {Case{WzGePoint3d(nan, 0, 0), u, v}, Case{p, WzGeVector3d(inf, 0, 0), v},
                          Case{p, u, WzGeVector3d(0, nan, 0)}})
    {
        RecordingSink sink;
        ctx.drawText(&sink, c.p, c.u, c.v, u"AA", -1, false, &style, nullptr);
        EXPECT_TRUE(sink.polylines.empty());
    }
    RecordingSink sink;
    ctx.drawText(&sink, p, u, v, u"AA", -1, false, &style, nullptr);
    EXPECT_EQ(sink.polylines.size(), 2u);
}

TEST_F(TextDrawTest, LengthsRunningPastTheTerminatingZeroAreCutThere)
{
    // The text ends at its 0 whatever the length says: nothing beyond it is
    // read, measured or taken into the cache key.
    WzFontPtr pFont = fontOf(4, {Shape{65, "A", {0x44}}, Shape{88, "X", {0x14}}});
    const WzGiTextStyle style = styleWith(pFont.get());
    WzGePoint3d lo, hi, end, lo2, hi2, end2;
    ctx.textExtentsBox(style, u"A", -1, 0, lo, hi, &end);
    const std::size_t cached = textExtentsCacheSize();
    const std::vector<char16_t> tail1 = {u'A', 0, u'X', u'X'};
    ctx.textExtentsBox(style, tail1.data(), 4, 0, lo2, hi2, &end2);
    expectPoint(lo2, lo);
    expectPoint(hi2, hi);
    expectPoint(end2, end);
    EXPECT_EQ(textExtentsCacheSize(), cached);
    // Exactly the characters and the 0 in the buffer, a length far beyond.
    const std::vector<char16_t> exact = {u'A', 0};
    ctx.textExtentsBox(style, exact.data(), 1000, 0, lo2, hi2, &end2);
    expectPoint(hi2, hi);
    RecordingSink sink;
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), exact.data(), 1000, false,
                 &style, nullptr);
    EXPECT_EQ(sink.polylines.size(), 1u);
}

namespace
{
// A font that places whole strings: it reverses them and draws each code as
// a one-unit stroke with an advance of 2 units (its capital is 1 unit high).
class PlacingFont : public WzFont
{
public:
    PlacingFont() { setKindFlags(kFontTrueType); }
    bool needsPlacement() const override { return true; }
    bool isShapeFont() const override { return false; }
    double heightAbove() const override { return 1.0; }
    void placeGlyphs(const std::vector<char16_t>& chars, std::vector<std::uint32_t>& glyphs,
                     std::vector<WzGeVector2d>&) override
    {
        placed = chars;
        glyphs.assign(chars.rbegin(), chars.rend());
    }
    WzResult emitGlyph(char16_t code, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                       const WzGlyphDrawOptions& options) override
    {
        drawn.push_back(code);
        flags.push_back(options.flags);
        const WzGePoint3d stroke[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(0, 1, 0)};
        if (pSink) pSink->polylineProc(2, stroke, nullptr, nullptr, -1);
        advance = WzGeVector2d(2.0, 0.0);
        return eOk;
    }
    WzResult emitGlyphInContext(char16_t code, WzGeVector2d& advance, WzGiCommonDraw*,
                                const WzGlyphDrawOptions& options) override
    {
        drawn.push_back(code);
        flags.push_back(options.flags);
        advance = WzGeVector2d(2.0, 0.0);
        return eOk;
    }
    std::vector<char16_t> placed;
    std::vector<char16_t> drawn;
    std::vector<std::uint16_t> flags;
};
}  // namespace

TEST_F(TextDrawTest, FontsThatPlaceWholeStringsDrawTheirGlyphCodesInTurn)
{
    WzStaticRxObject<PlacingFont> font;
    WzGiTextStyle style = styleWith(&font);
    style.setShxFont(false);
    RecordingSink sink;
    ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"ab%%uc", -1, false,
                 &style, nullptr);
    // The iterator's characters (the control code consumed), then the codes
    // the font made of them, each one advance further.
    EXPECT_EQ(std::u16string(font.placed.begin(), font.placed.end()), u"abc");
    EXPECT_EQ(std::u16string(font.drawn.begin(), font.drawn.end()), u"cba");
    ASSERT_EQ(sink.polylines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) expectPoint(sink.polylines[i].points.front(), WzGePoint3d(2.0 * double(i), 0, 0));

    // Measured as drawn: three advances of 2 at size 1.
    font.drawn.clear();
    WzGePoint3d lo, hi, end;
    ctx.textExtentsBox(style, u"ab%%uc", -1, 0, lo, hi, &end);
    EXPECT_NEAR(end.x, 6.0, 1e-9);
    EXPECT_EQ(std::u16string(font.drawn.begin(), font.drawn.end()), u"cba");
}

// %%u, %%o and %%k turn decorations on for a placed string as for any
// other: drawn and measured alike. States that change inside the string
// cannot be told apart once the font has reordered it.
TEST_F(TextDrawTest, PlacedStringsKeepTheDecorationsTheirCodesTurnOn)
{
    WzStaticRxObject<PlacingFont> font;
    WzGiTextStyle style = styleWith(&font);
    style.setShxFont(false);
    using O = WzGlyphDrawOptions;
    const std::uint16_t all = O::kUnderline | O::kOverline | O::kStrikethrough;
    struct Case
    {
        const char16_t* text;
        bool raw;
        std::uint16_t bits;
    } cases[] = {
        {u"%%uabc", false, O::kUnderline},
        {u"%%uab%%u", false, O::kUnderline},
        {u"%%o%%kab", false, O::kOverline | O::kStrikethrough},
        {u"abc", false, 0},
        {u"a%%ubc", false, 0},
        {u"%%uab", true, 0},  // raw: the codes are characters
    };
    clearTextExtentsCache();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        font.flags.clear();
        RecordingSink sink;
        ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), c.text, -1, c.raw,
                     &style, nullptr);
        const std::vector<std::uint16_t> drawnFlags = font.flags;
        ASSERT_FALSE(drawnFlags.empty());
        for (const std::uint16_t f : drawnFlags) EXPECT_EQ(f & all, c.bits);
        font.flags.clear();
        WzGePoint3d lo, hi, end;
        ctx.textExtentsBox(style, c.text, -1, c.raw ? std::uint32_t(WzGiDefaultContext::kMeasureRaw) : 0u, lo, hi, &end);
        EXPECT_EQ(font.flags.size(), drawnFlags.size());
        for (const std::uint16_t f : font.flags) EXPECT_EQ(f & all, c.bits);
    }
}

namespace
{
// An outline font whose glyphs are one-unit strokes half a unit wide; it
// keeps the text properties each glyph was drawn with.
class StrokeOutlineFont : public WzFont
{
public:
    StrokeOutlineFont() { setKindFlags(kFontTrueType); }
    bool isShapeFont() const override { return false; }
    double heightAbove() const override { return 1.0; }
    double advanceOf(char16_t, WzGeVector2d& advance, WzGePoint3d*, WzGePoint3d*,
                     const WzGlyphDrawOptions&) override
    {
        advance = WzGeVector2d(0.5, 0.0);
        return 0.5;
    }
    WzResult emitGlyph(char16_t, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                       const WzGlyphDrawOptions& options) override
    {
        flags.push_back(options.flags);
        const WzGePoint3d stroke[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(0, 1, 0)};
        if (pSink) pSink->polylineProc(2, stroke, nullptr, nullptr, -1);
        advance = WzGeVector2d(0.5, 0.0);
        return eOk;
    }
    WzResult emitGlyphInContext(char16_t, WzGeVector2d& advance, WzGiCommonDraw*,
                                const WzGlyphDrawOptions& options) override
    {
        flags.push_back(options.flags);
        advance = WzGeVector2d(0.5, 0.0);
        return eOk;
    }
    std::vector<std::uint16_t> flags;
};

// A context that places vertical outline text character by character and
// turns both outline-font switches on.
class VerticalOutlineContext : public WzGiDefaultContext
{
public:
    bool verticalTrueTypeByCharacter() const override { return true; }
    bool trueTypeShellsWithoutFaceData() const override { return true; }
    bool trueTypeCurvedPaths() const override { return true; }
};
}  // namespace

TEST_F(TextDrawTest, VerticalOutlineTextIsCentredInCellsStackedDownwards)
{
    WzStaticRxObject<StrokeOutlineFont> font;
    WzGiTextStyle style = styleWith(&font);
    style.setShxFont(false);
    style.setVertical(true);
    struct Case
    {
        const WzGiDefaultContext* pContext;
        WzGePoint3d first, second;
        std::uint16_t switches;
    };
    WzStaticRxObject<VerticalOutlineContext> byCharacter;
    const std::uint16_t both = WzGlyphDrawOptions::kTrueTypeSwitch1 | WzGlyphDrawOptions::kTrueTypeSwitch2;
    // Centred: (1 - 0.5) / 2 to the right; the first cell lies below the
    // insertion point, each next one a full height lower. The plain context
    // places the glyphs side by side, and sets no switch.
    const Case cases[] = {{&byCharacter, WzGePoint3d(0.25, -1, 0), WzGePoint3d(0.25, -2, 0), both},
                          {&ctx, WzGePoint3d(0, 0, 0), WzGePoint3d(0.5, 0, 0), 0}};
    for (const Case& c : cases)
    {
        font.flags.clear();
        RecordingSink sink;
        c.pContext->drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"ab", -1,
                             false, &style, nullptr);
        ASSERT_EQ(sink.polylines.size(), 2u);
        expectPoint(sink.polylines[0].points.front(), c.first);
        expectPoint(sink.polylines[1].points.front(), c.second);
        ASSERT_EQ(font.flags.size(), 2u);
        EXPECT_EQ(font.flags[0] & both, c.switches);
    }
    // Measured the same way: the pen ends on the baseline of the cell that
    // would come next, the third below the origin.
    WzGePoint3d lo, hi, end;
    byCharacter.textExtentsBox(style, u"ab", -1, 0, lo, hi, &end);
    EXPECT_NEAR(end.y, -3.0, 1e-9);
    EXPECT_NEAR(end.x, 0.0, 1e-9);
}

// The measurement cache is shared by every context: one that places
// vertical outline text by character is not answered with another's box.
TEST_F(TextDrawTest, ContextsThatPlaceDifferentlyMeasureApart)
{
    WzStaticRxObject<StrokeOutlineFont> font;
    WzGiTextStyle style = styleWith(&font);
    style.setShxFont(false);
    style.setVertical(true);
    WzStaticRxObject<VerticalOutlineContext> byCharacter;
    clearTextExtentsCache();
    WzGePoint3d lo, hi, plainEnd, end;
    ctx.textExtentsBox(style, u"abc", -1, 0, lo, hi, &plainEnd);
    byCharacter.textExtentsBox(style, u"abc", -1, 0, lo, hi, &end);
    EXPECT_NEAR(end.y, -4.0, 1e-9);
    EXPECT_NEAR(end.x, 0.0, 1e-9);
    ctx.textExtentsBox(style, u"abc", -1, 0, lo, hi, &end);
    expectPoint(end, plainEnd);
    EXPECT_NEAR(plainEnd.y, 0.0, 1e-9);
}

TEST_F(TextDrawTest, HandlesAndIdsWithoutADatabase)
{
    EXPECT_EQ(WzGiDefaultContext::handleOfObjectId(WzDbObjectId()), 0u);
    EXPECT_TRUE(ctx.objectIdForHandle(WzDbHandle(0x1F)).isNull());
}
