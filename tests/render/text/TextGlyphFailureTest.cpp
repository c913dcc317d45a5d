// What text drawing does with glyphs that cannot be drawn: a glyph whose
// shape data is broken fails the text (after the rest of it is drawn, so the
// caller reports the entity instead of losing it in silence), and a
// character no font holds draws as its font's missing-glyph form and is
// counted. The built-in fonts hold the symbols of the legacy codes %%127,
// %%128 and %%129.

#include <cmath>

#include "gi/WzGiTextStyle.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzGiDefaultContext.h"
#include "tests/render/RenderFixture.h"

using namespace shxtest;

namespace text_glyph_failure_test
{
// Every point the sink received, in order (polylines, then arcs, then circles).
std::vector<WzGePoint3d> pointsOf(const RecordingSink& sink)
{
    std::vector<WzGePoint3d> out;
    for (const RecordedPolyline& p : sink.polylines) out.insert(out.end(), p.points.begin(), p.points.end());
    for (const auto& a : sink.arcs) out.insert(out.end(), a.begin(), a.end());
    for (const auto& c : sink.circles)
    {
        out.push_back(c.first);
        out.push_back(WzGePoint3d(c.second, 0, 0));
    }
    return out;
}

void expectSamePoints(const std::vector<WzGePoint3d>& got, const std::vector<WzGePoint3d>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << what << " point " << i;
    }
}

bool sameDrawing(const std::vector<WzGePoint3d>& a, const std::vector<WzGePoint3d>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].x - b[i].x) > 1e-12 || std::fabs(a[i].y - b[i].y) > 1e-12) return false;
    return true;
}

Bytes repeated(const Bytes& unit, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// 'C' draws one stroke two units east; 'A' and 'B' fail as the case says.
struct HostileFont
{
    const char* name;
    Bytes (*make)();
    WzResult expected;
};

Bytes negativeRecordLengths()
{
    Bytes b = shapeFont({infoShape("f", 6, 0, 2), Shape{67, "C", {0x20}}, Shape{90, "X", {0x14}},
                         Shape{65, "A", {0x14}}, Shape{66, "B", {0x14}}});
    // The index entry of 'X' (the third) says -30000 bytes: the records of
    // 'A' and 'B' after it start 30000 bytes before the data.
    const std::size_t header = std::string("WzEngine test shapes 1.0\r\n\x1a").size();
    const std::size_t entryX = header + 6 + 4 * 2;
    b[entryX + 2] = std::uint8_t(-30000 & 0xFF);
    b[entryX + 3] = std::uint8_t((-30000 >> 8) & 0xFF);
    return b;
}

Bytes selfCallingSubshapes()
{
    return shapeFont({infoShape("f", 6, 0, 2), Shape{67, "C", {0x20}}, Shape{65, "A", {7, 65}},
                      Shape{66, "B", {7, 66}}});
}

Bytes fanOut()
{
    // Three levels of 200 calls each: 8 million pen-up moves, far past any
    // budget of one glyph; the moves draw nothing.
    return shapeFont({infoShape("f", 6, 0, 2), Shape{67, "C", {0x20}}, Shape{65, "A", repeated({7, 70}, 200)},
                      Shape{66, "B", repeated({7, 70}, 200)}, Shape{70, "x", repeated({7, 71}, 200)},
                      Shape{71, "y", repeated({7, 72}, 200)}, Shape{72, "z", {2, 0x14}}});
}

class HostileTextTest : public RenderRuntimeTest, public ::testing::WithParamInterface<HostileFont>
{
protected:
    void SetUp() override { clearTextExtentsCache(); }
    WzStaticRxObject<WzGiDefaultContext> ctx;
};

TEST_P(HostileTextTest, TextWhoseGlyphsFailIsDrawnAsFarAsItCanBeAndThenFails)
{
    const HostileFont& k = GetParam();
    const Bytes bytes = k.make();
    WzFontPtr pFont = fontFromBytes(bytes);
    ASSERT_TRUE(pFont);
    const WzGiTextStyle style = shapeFontStyle(pFont.get());
    for (const char16_t* text : {u"AB", u"CAB"})
    {
        RecordingSink sink;
        try
        {
            ctx.drawText(&sink, WzGePoint3d(1, 1, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), text, -1, false,
                         &style, nullptr);
            ADD_FAILURE() << k.name << ": the text was drawn as if nothing failed";
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), k.expected) << k.name;
        }
        // 'C' (two units of six above: a third of the height) is drawn
        // before the failing glyphs; they add nothing.
        if (text[0] == u'C')
            expectSamePoints(pointsOf(sink), {WzGePoint3d(1, 1, 0), WzGePoint3d(1 + 2.0 / 6.0, 1, 0)}, k.name);
        else
            EXPECT_TRUE(pointsOf(sink).empty()) << k.name;
        // Broken glyphs are not missing characters.
        EXPECT_EQ(ctx.missingGlyphCount(), 0u) << k.name;
    }
    // The same font measures without failing: the extents of what it can draw.
    WzGePoint3d lo, hi;
    ctx.textExtentsBox(style, u"CAB", -1, 0, lo, hi, nullptr);
    EXPECT_TRUE(std::isfinite(lo.x) && std::isfinite(hi.x) && std::isfinite(lo.y) && std::isfinite(hi.y));
}

TEST_P(HostileTextTest, MeasuringTellsTheFailureAndMeasuresWhatTheOtherGlyphsHold)
{
    const HostileFont& k = GetParam();
    const Bytes bytes = k.make();
    WzFontPtr pFont = fontFromBytes(bytes);
    ASSERT_TRUE(pFont);
    const WzGiTextStyle style = shapeFontStyle(pFont.get());
    // 'C' is one stroke two units east, in a font six units high.
    const WzGePoint3d origin(0, 0, 0), strokeEnd(2.0 / 6.0, 0, 0);
    struct Row
    {
        const char16_t* text;
        WzResult status;
        WzGePoint3d lo, hi;
    } rows[] = {
        {u"AB", k.expected, origin, origin},
        {u"CAB", k.expected, origin, strokeEnd},
        {u"ABC", k.expected, origin, strokeEnd},
        // Good text and no text measure as they always did.
        {u"C", eOk, origin, strokeEnd},
        {u"", eOk, origin, origin},
    };
    for (const Row& row : rows)
    {
        // The second time from the cache: the failure is kept with the box.
        for (int pass = 0; pass < 2; ++pass)
        {
            WzGePoint3d lo(9, 9, 9), hi(-9, -9, -9), checkedLo(9, 9, 9), checkedHi(-9, -9, -9);
            EXPECT_EQ(ctx.checkedTextExtentsBox(style, row.text, -1, 0, checkedLo, checkedHi, nullptr), row.status)
                << k.name << " pass " << pass;
            ctx.textExtentsBox(style, row.text, -1, 0, lo, hi, nullptr);
            for (const auto& [got, want] : {std::pair{lo, row.lo}, std::pair{hi, row.hi},
                                            std::pair{checkedLo, row.lo}, std::pair{checkedHi, row.hi}})
            {
                EXPECT_NEAR(got.x, want.x, 1e-12) << k.name << " pass " << pass;
                EXPECT_NEAR(got.y, want.y, 1e-12) << k.name << " pass " << pass;
                EXPECT_NEAR(got.z, want.z, 1e-12) << k.name << " pass " << pass;
            }
        }
    }
}

// A shape is measured as its one glyph is: a broken one tells its failure.
TEST_P(HostileTextTest, MeasuringAShapeTellsTheFailureOfItsGlyph)
{
    const HostileFont& k = GetParam();
    const Bytes bytes = k.make();
    WzFontPtr pFont = fontFromBytes(bytes);
    ASSERT_TRUE(pFont);
    WzGiTextStyle style = shapeFontStyle(pFont.get());
    style.setShapeFile(true);
    const WzGePoint3d origin(0, 0, 0), strokeEnd(2.0 / 6.0, 0, 0);
    struct Row
    {
        std::int32_t shape;
        WzResult status;
        WzGePoint3d hi;
    } rows[] = {{'A', k.expected, origin}, {'B', k.expected, origin}, {'C', eOk, strokeEnd}};
    for (const Row& row : rows)
    {
        WzGePoint3d lo(9, 9, 9), hi(-9, -9, -9), checkedLo(9, 9, 9), checkedHi(-9, -9, -9);
        EXPECT_EQ(ctx.checkedShapeExtentsBox(style, row.shape, checkedLo, checkedHi), row.status)
            << k.name << " shape " << row.shape;
        ctx.shapeExtentsBox(style, row.shape, lo, hi);
        for (const auto& [got, want] : {std::pair{lo, origin}, std::pair{hi, row.hi}, std::pair{checkedLo, origin},
                                        std::pair{checkedHi, row.hi}})
        {
            EXPECT_NEAR(got.x, want.x, 1e-12) << k.name << " shape " << row.shape;
            EXPECT_NEAR(got.y, want.y, 1e-12) << k.name << " shape " << row.shape;
            EXPECT_NEAR(got.z, want.z, 1e-12) << k.name << " shape " << row.shape;
        }
    }
}

const HostileFont kHostileFonts[] = {
    {"NegativeRecordLengths", negativeRecordLengths, eInvalidIndex},
    {"SelfCallingSubshapes", selfCallingSubshapes, eKeyNotFound},
    {"FanOut", fanOut, eKeyNotFound},
};

INSTANTIATE_TEST_SUITE_P(Fonts, HostileTextTest, ::testing::ValuesIn(kHostileFonts),
                         [](const ::testing::TestParamInfo<HostileFont>& info) { return std::string(info.param.name); });

class MissingGlyphTest : public RenderRuntimeTest
{
protected:
    void SetUp() override
    {
        clearTextExtentsCache();
        ASSERT_TRUE(fontTable());
    }
    // What the text draws at the origin, one unit high.
    std::vector<WzGePoint3d> drawn(WzFont* pFont, const char16_t* text)
    {
        const WzGiTextStyle style = shapeFontStyle(pFont);
        RecordingSink sink;
        ctx.drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), text, -1, false,
                     &style, nullptr);
        return pointsOf(sink);
    }
    WzStaticRxObject<WzGiDefaultContext> ctx;
};

TEST_F(MissingGlyphTest, LegacyCodesDrawTheSymbolsOfTheBuiltInFonts)
{
    WzFontPtr pText = fontTable()->defaultTextFont();
    WzFontPtr pGdt = fontTable()->defaultGdtFont();
    struct Row
    {
        WzFont* pFont;
        const char16_t* legacy;
        const char16_t* symbol;  // the same symbol by its own code
    } rows[] = {
        {pText.get(), u"%%127", u"%%d"},   {pText.get(), u"%%128", u"%%p"},   {pText.get(), u"%%129", u"%%c"},
        {pGdt.get(), u"%%127", u"%%130"},  {pGdt.get(), u"%%128", u"%%131"},  {pGdt.get(), u"%%129", u"%%132"},
    };
    const std::vector<WzGePoint3d> question = drawn(pText.get(), u"?");
    const std::vector<WzGePoint3d> box = drawn(pText.get(), u"\uFFFD");
    for (const Row& row : rows)
    {
        const std::vector<WzGePoint3d> legacy = drawn(row.pFont, row.legacy);
        ASSERT_FALSE(legacy.empty());
        expectSamePoints(legacy, drawn(row.pFont, row.symbol), "legacy code");
        EXPECT_FALSE(sameDrawing(legacy, question));
        EXPECT_FALSE(sameDrawing(legacy, box));
    }
    // Three different symbols.
    EXPECT_FALSE(sameDrawing(drawn(pText.get(), u"%%127"), drawn(pText.get(), u"%%128")));
    EXPECT_FALSE(sameDrawing(drawn(pText.get(), u"%%128"), drawn(pText.get(), u"%%129")));
    EXPECT_FALSE(sameDrawing(drawn(pText.get(), u"%%127"), drawn(pText.get(), u"%%129")));
    EXPECT_EQ(ctx.missingGlyphCount(), 0u);
}

TEST_F(MissingGlyphTest, CharactersNoFontHoldsDrawAsTheMissingGlyphFormAndAreCounted)
{
    WzFontPtr pText = fontTable()->defaultTextFont();
    // The built-in font's missing-glyph form: an empty box 14 wide and 21
    // high from x = 3, in units of the 21-unit capital height; the next
    // character starts 20 units on.
    const double u = 1.0 / 21.0;
    const std::vector<WzGePoint3d> box = {WzGePoint3d(3 * u, 0, 0), WzGePoint3d(17 * u, 0, 0),
                                          WzGePoint3d(17 * u, 21 * u, 0), WzGePoint3d(3 * u, 21 * u, 0),
                                          WzGePoint3d(3 * u, 0, 0)};
    // Two CJK characters, then a Cyrillic one the font lacks as well.
    expectSamePoints(drawn(pText.get(), u"\u4E2D"), box, "CJK character");
    EXPECT_EQ(ctx.missingGlyphCount(), 1u);
    std::vector<WzGePoint3d> two = box;
    for (const WzGePoint3d& p : box) two.push_back(WzGePoint3d(p.x + 20 * u, p.y, 0));
    expectSamePoints(drawn(pText.get(), u"\u4E2D\u6587"), two, "two CJK characters");
    EXPECT_EQ(ctx.missingGlyphCount(), 3u);
    drawn(pText.get(), u"\u0416");
    EXPECT_EQ(ctx.missingGlyphCount(), 4u);

    // What the font holds is not counted: letters, the degree sign, the
    // no-break space (drawn as a space).
    ctx.resetMissingGlyphCount();
    drawn(pText.get(), u"A%%d\u00B0\u00A0B");
    EXPECT_EQ(ctx.missingGlyphCount(), 0u);

    // A font of a file without the form draws '?' for a missing character,
    // and one without '?' draws nothing; both count it.
    const Bytes withQuestion = shapeFont({infoShape("f", 6, 0, 2), Shape{63, "q", {0x14}}});
    const Bytes withNothing = shapeFont({infoShape("f", 6, 0, 2), Shape{65, "A", {0x14}}});
    WzFontPtr pQuestion = fontFromBytes(withQuestion);
    WzFontPtr pNothing = fontFromBytes(withNothing);
    ASSERT_TRUE(pQuestion && pNothing);
    expectSamePoints(drawn(pQuestion.get(), u"\u4E2D"), drawn(pQuestion.get(), u"?"), "question mark");
    EXPECT_TRUE(drawn(pNothing.get(), u"\u4E2D").empty());
    EXPECT_EQ(ctx.missingGlyphCount(), 2u);
}
} // namespace text_glyph_failure_test
