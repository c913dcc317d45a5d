// Single-line text measured through the engine as the component starts it:
// the root module registers the measurer, strings measure with the size of
// their glyphs, and the justified texts of real drawings, aligned anew from
// their alignment points, land where their DXF twins put them (the twins'
// fonts are absent: the built-in font stands in, so within a fraction of the
// text's extent).

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "database/text/WzDbText.h"
#include "database/text/WzDbTextMeasure.h"
#include "gi/WzGiTextExtentsCache.h"
#include "gi/WzGiTextStyle.h"
#include "render/text/WzFont.h"
#include "render/text/WzFontTable.h"
#include "render/text/WzTextExtentsMeasurer.h"
#include "runtime/text/WzCharMapper.h"
#include "tests/database/DwgObjectMap.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/ShxWriter.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace text_measurer_test
{
// What a DXF record says of one justified text: h and v are its horizontal and vertical
// justification codes, (px, py) the position and (ax, ay) the alignment point. The rotation is
// kept in radians. A record that leaves out a code keeps the default here, so a missing width
// factor counts as 1.
struct TwinText
{
    std::uint64_t handle = 0;
    std::string kind, text;
    int h = 0, v = 0;
    double px = 0, py = 0, ax = 0, ay = 0, height = 0, rotation = 0, widthFactor = 1;
};

// The justified TEXT, ATTRIB and ATTDEF records of a DXF twin.
std::vector<TwinText> justifiedTwins(const std::string& path)
{
    const auto pairs = wztest::readDxfPairs(path);
    std::vector<TwinText> out;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        // Code 0 opens a record; the inner loop reads its pairs up to the next code 0 without
        // moving i, and the outer loop then skips over them.
        if (pairs[i].first != 0) continue;
        const std::string& kind = pairs[i].second;
        if (kind != "TEXT" && kind != "ATTRIB" && kind != "ATTDEF") continue;
        TwinText t;
        t.kind = kind;
        // Set once the attribute part of an ATTRIB or ATTDEF begins. Apart from the vertical
        // justification in code 74, the values of that part are passed over, so they cannot
        // overwrite those of the text part.
        bool attributePart = false;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            const auto& [code, value] = pairs[j];
            if (code == 100 && (value == "AcDbAttribute" || value == "AcDbAttributeDefinition")) attributePart = true;
            // Extended data starts at 1001 and runs to the record's end, so reading stops there.
            if (code == 1001) break;
            if (code == 5 && !t.handle) t.handle = std::stoull(value, nullptr, 16);
            if (code == 74 && attributePart) t.v = std::stoi(value);
            if (attributePart) continue;
            if (code == 1) t.text = value;
            if (code == 10) t.px = std::stod(value);
            if (code == 20) t.py = std::stod(value);
            if (code == 11) t.ax = std::stod(value);
            if (code == 21) t.ay = std::stod(value);
            if (code == 40) t.height = std::stod(value);
            if (code == 41) t.widthFactor = std::stod(value);
            if (code == 50) t.rotation = std::stod(value) * 3.14159265358979323846 / 180.0;
            if (code == 72) t.h = std::stoi(value);
            // For TEXT the vertical justification is code 73; attributes give theirs in code 74
            // above.
            if (code == 73 && kind == "TEXT") t.v = std::stoi(value);
        }
        if (t.h != 0 || t.v != 0) out.push_back(t);
    }
    return out;
}

class TextMeasurerTest : public DbContextEngineTest
{
};

// Bit for bit: a cached measure answers what the first measure found.
bool samePoint(const WzGePoint3d& a, const WzGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(TextMeasurerTest, TheRootModuleRegistersAMeasurerThatSizesStrings)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    // The reference is held across the engine's stop and restart below, where the last check finds
    // the same object registered again.
    const WzDbTextMeasurer& measurer = textMeasurer();
    WzGiTextStyle style;
    style.setTextSize(2.5);
    style.loadFonts(db.get());
    WzGePoint3d lo, hi, endA, endAB, endB;
    // lo and hi are shared by the three calls, so afterwards they hold the box of AB, the last
    // one; the pen ends are kept apart.
    measurer.extents(db.get(), style, WzString(u"A"), lo, hi, &endA);
    measurer.extents(db.get(), style, WzString(u"B"), lo, hi, &endB);
    measurer.extents(db.get(), style, WzString(u"AB"), lo, hi, &endAB);
    // Advances add up; a capital reaches the text size above the baseline.
    EXPECT_GT(endA.x, 0.5);
    EXPECT_NEAR(endAB.x, endA.x + endB.x, 1e-9);
    EXPECT_NEAR(hi.y, 2.5, 0.1);
    EXPECT_GT(hi.x - lo.x, endA.x);
    EXPECT_LE(hi.x, endAB.x + 1e-9);
    // The x scale stretches the box and the advance alone.
    WzGiTextStyle wide = style;
    wide.setXScale(2.0);
    WzGePoint3d wlo, whi, wend;
    measurer.extents(db.get(), wide, WzString(u"AB"), wlo, whi, &wend);
    EXPECT_NEAR(wend.x, 2.0 * endAB.x, 1e-9);
    EXPECT_NEAR(whi.x - wlo.x, 2.0 * (hi.x - lo.x), 1e-9);
    EXPECT_NEAR(whi.y, hi.y, 1e-9);
    // The descent ratio is the loaded font's own.
    const WzFontPtr pFont = tryCast<WzFont>(style.loadedFont().get());
    ASSERT_TRUE(pFont);
    ASSERT_GT(pFont->heightAbove(), 0.0);
    EXPECT_DOUBLE_EQ(measurer.descentRatio(style, false), std::fabs(pFont->depthBelow()) / pFont->heightAbove());
    EXPECT_EQ(measurer.descentRatio(style, true), 0.0);  // no big font

    // Once the engine stops, strings measure empty again.
    engineUninitialize();
    // The measurer is fetched anew: after the stop textMeasurer() still answers, and what it
    // returns gives a zero box and advance. No database is needed for that.
    textMeasurer().extents(nullptr, style, WzString(u"AB"), lo, hi, &endAB);
    EXPECT_EQ(hi.x, 0.0);
    EXPECT_EQ(endAB.x, 0.0);
    engineInitialize(&m_system);
    EXPECT_EQ(&textMeasurer(), &measurer);
}

TEST_F(TextMeasurerTest, ShapeFontsTellTheirGlyphsThroughTheirCodesAndCodePages)
{
    const WzDbTextMeasurer& measurer = textMeasurer();
    WzGiTextStyle none;
    none.setLoadedFont(WzRxObjectPtr());
    // The answer has three values: -1 when there is no font to ask, 0 for a lacking glyph and 1
    // for a held one.
    EXPECT_EQ(measurer.hasGlyph(nullptr, none, u'A'), -1);
    EXPECT_EQ(measurer.fontKind(none), 0u);

    // A shape font of the later kind holds 'A', the code page's 'é' (0xE9)
    // and its own diameter code.
    const char16_t diameter = diameterSymbolCode(makeFakeFont(kFontShapes11, {}).get());
    std::uint16_t fang = 0;  // U+623F in the big font's code page
    // The big fonts below are filled with this code, so a failed mapping would leave fang at 0 and
    // make the big-font rows meaningless.
    ASSERT_EQ(WzCharMapper::unicodeToCodePage(0x623F, kCodePageAnsi936, fang), eOk);
    const WzFontPtr pShapes = makeFakeFont(kFontShapes11, {u'A', char16_t(0xE9), diameter});
    // Both big fonts hold the same one glyph and differ in file name. The rows below expect the
    // name gbcbig.shx to settle the code page by itself, while for mine.shx the code page of the
    // style decides.
    const WzFontPtr pNamedBig = makeFakeFont(kFontBig, {char16_t(fang)}, WzString(u"fonts/gbcbig.shx"));
    const WzFontPtr pOtherBig = makeFakeFont(kFontBig, {char16_t(fang)}, WzString(u"mine.shx"));
    const WzFontPtr pUnicode = makeFakeFont(kFontUnifont, {char16_t(0x623F)});
    // One question to hasGlyph(): holds is the answer expected for c with these fonts and this
    // code page. The diameter row asks for U+2205, which the font does not list; it counts as held
    // because the font has its own diameter code. U+0160 does have a place in page 1252, but the
    // font lacks it and there is no big font to turn to.
    struct Case
    {
        const char* name;
        WzFontPtr pFont, pBig;
        std::int32_t codePage;
        char16_t c;
        int holds;
    } cases[] = {
        {"plain letter", pShapes, nullptr, kCodePageAnsi1252, u'A', 1},
        {"through the code page", pShapes, nullptr, kCodePageAnsi1252, char16_t(0xE9), 1},
        {"lacking, no big font", pShapes, nullptr, kCodePageAnsi1252, char16_t(0x160), 0},
        {"own diameter code", pShapes, nullptr, kCodePageAnsi1252, char16_t(0x2205), 1},
        {"big font of a named code page", pShapes, pNamedBig, kCodePageAnsi1252, char16_t(0x623F), 1},
        {"unnamed big font, single-byte style", pShapes, pOtherBig, kCodePageAnsi1252, char16_t(0x623F), 0},
        {"unnamed big font, double-byte style", pShapes, pOtherBig, kCodePageAnsi936, char16_t(0x623F), 1},
        {"Unicode shape font asked directly", pUnicode, nullptr, kCodePageAnsi1252, char16_t(0x623F), 1},
        {"Unicode shape font lacking", pUnicode, nullptr, kCodePageAnsi1252, u'A', 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzGiTextStyle style;
        style.setShxFont(true);
        style.setCodePage(c.codePage);
        style.setLoadedFont(WzRxObjectPtr(c.pFont.get()));
        if (c.pBig) style.setLoadedBigFont(WzRxObjectPtr(c.pBig.get()));
        EXPECT_EQ(measurer.hasGlyph(nullptr, style, c.c), c.holds);
    }
    // The kinds the font-coverage split tells apart.
    struct Kind
    {
        // font is the flag given to the fake font, told the kind expected from fontKind().
        // kFontShapes11 is told as 0, the same value as for a style without a font, so 0 does not
        // mean that the font is missing.
        std::uint32_t font, told;
    } kinds[] = {{kFontShapes10, WzDbTextMeasurer::kFirstShapeFont},
                 {kFontUnifont, WzDbTextMeasurer::kUnicodeShapeFont},
                 {kFontShapes11, 0u},
                 {kFontTrueType, WzDbTextMeasurer::kTrueTypeFont}};
    for (const Kind& k : kinds)
    {
        WzGiTextStyle style;
        style.setLoadedFont(WzRxObjectPtr(makeFakeFont(k.font, {}).get()));
        EXPECT_EQ(measurer.fontKind(style), k.told) << k.font;
    }
}

TEST_F(TextMeasurerTest, ObliquedShapeTextIsMeasuredAsDrawnAndCellsHoldTheInk)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const WzDbTextMeasurer& measurer = textMeasurer();
    WzGiTextStyle style;
    style.setTextSize(2.0);
    style.loadFonts(db.get());
    ASSERT_TRUE(style.isShxFont());
    const WzString text(u"HI");
    WzGePoint3d lo, hi, end, clo, chi, cend, olo, ohi;
    measurer.extents(db.get(), style, text, lo, hi, &end);
    measurer.cellExtents(db.get(), style, text, clo, chi, &cend);
    ASSERT_GT(hi.x, lo.x);
    // The cells take the pen's moves as well: they hold the ink and end
    // where the pen does.
    EXPECT_LE(clo.x, lo.x + 1e-9);
    EXPECT_LE(clo.y, lo.y + 1e-9);
    EXPECT_GE(chi.x, hi.x - 1e-9);
    EXPECT_GE(chi.y, hi.y - 1e-9);
    EXPECT_NEAR(cend.x, end.x, 1e-9);

    // Upright, drawing measures the ink; slanted by 15 degrees the drawn box
    // leans right by the slant of its height.
    ASSERT_TRUE(measurer.obliqueExtents(db.get(), style, text, olo, ohi));
    EXPECT_NEAR(olo.x, lo.x, 1e-6);
    EXPECT_NEAR(ohi.x, hi.x, 1e-6);
    EXPECT_NEAR(ohi.y, hi.y, 1e-6);
    WzGiTextStyle slanted = style;
    const double angle = 15.0 * 3.14159265358979323846 / 180.0;
    slanted.setObliquingAngle(angle);
    ASSERT_TRUE(measurer.obliqueExtents(db.get(), slanted, text, olo, ohi));
    // The tangent of 15 degrees is about 0.268, so with letters about 2 high the right edge moves
    // by about 0.54. The tolerance is 0.05 * 2 = 0.1, small enough that an unslanted box would
    // fail.
    EXPECT_NEAR(ohi.x, hi.x + std::tan(angle) * hi.y, 0.05 * style.textSize());
    EXPECT_NEAR(ohi.y, hi.y, 1e-6);
    // Nothing to draw, nothing measured.
    EXPECT_FALSE(measurer.obliqueExtents(db.get(), slanted, WzString(), olo, ohi));
}

TEST_F(TextMeasurerTest, AMeasuredStringsCacheEntryOutlivesItAndAZeroInsideEndsIt)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const WzDbTextMeasurer& measurer = textMeasurer();
    WzGiTextStyle style;
    style.setTextSize(1.75);
    style.loadFonts(db.get());
    // Texts no other test measures: the first measure of each stores it.
    const char16_t zeroInside[] = {u'Q', u'7', 0, u'W', u'W', u'W'};
    // head is the part of text in front of its first zero, and the whole text where it has none.
    struct Case
    {
        const char* name;
        WzString text, head;
    } cases[] = {
        {"plain", WzString(u"cache 41/97 outlives"), WzString(u"cache 41/97 outlives")},
        {"a zero inside", WzString(zeroInside, 6), WzString(u"Q7")},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzGePoint3d lo, hi, end, clo, chi, cend;
        {
            // Measured from a string that is gone before the second measure:
            // the stored keys hold their own characters.
            auto pText = std::make_unique<WzString>(WzString(c.text.chars(), c.text.getLength()));
            measurer.extents(db.get(), style, *pText, lo, hi, &end);
            measurer.cellExtents(db.get(), style, *pText, clo, chi, &cend);
            // The characters are freed and a string of other letters is made at once, which may
            // land in the same memory. A cache key that still pointed there would then no longer
            // match the text.
            pText.reset();
            const WzString overwrite(u"xxxxxxxxxxxxxxxxxxxxxxxx");
            (void)overwrite.chars();
        }
        ASSERT_GT(end.x, 0.0);
        WzGePoint3d lo2, hi2, end2, clo2, chi2, cend2, hlo, hhi, hend;
        measurer.extents(db.get(), style, c.text, lo2, hi2, &end2);
        measurer.cellExtents(db.get(), style, c.text, clo2, chi2, &cend2);
        // For the second case this measures Q7 alone, which has to give the same advance as Q7,
        // zero, WWW: the three W add nothing.
        measurer.extents(db.get(), style, c.head, hlo, hhi, &hend);
        EXPECT_TRUE(samePoint(lo2, lo));
        EXPECT_TRUE(samePoint(hi2, hi));
        EXPECT_TRUE(samePoint(end2, end));
        EXPECT_TRUE(samePoint(clo2, clo));
        EXPECT_TRUE(samePoint(chi2, chi));
        EXPECT_TRUE(samePoint(cend2, cend));
        // Characters after a zero are not measured.
        EXPECT_TRUE(samePoint(hend, end));
        EXPECT_TRUE(samePoint(hhi, hi));
    }
}

TEST_F(TextMeasurerTest, CellsAndInkTogetherAreTheBoxesMeasuredApart)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const WzDbTextMeasurer& measurer = textMeasurer();
    WzGiTextStyle base;
    base.setTextSize(2.5);
    base.loadFonts(db.get());
    ASSERT_TRUE(base.isShxFont());
    WzGiTextStyle narrow = base, tiny = base, tracked = base, fixed = base, mirrored = base, vertical = base,
                  slanted = base;
    narrow.setXScale(0.37);
    tiny.setTextSize(0.0123);
    tracked.setTrackingPercent(1.3);
    fixed.setFixedSpacing(true);
    fixed.setCharSpacing(0.91);
    mirrored.setBackward(true);
    mirrored.setUpsideDown(true);
    vertical.setVertical(true);
    slanted.setObliquingAngle(0.35);
    const char16_t zeroInside[] = {u'A', u'g', 0, u'W'};
    struct Case
    {
        const char* name;
        const WzGiTextStyle* style;
        WzString text;
    } cases[] = {
        {"words and blanks", &base, WzString(u"cell 12/34  ")},
        {"width factor", &narrow, WzString(u"Wide jig")},
        {"tiny height", &tiny, WzString(u"tiny 0.0123")},
        {"tracking", &tracked, WzString(u"tracked text")},
        {"fixed spacing", &fixed, WzString(u"fixed 1")},
        {"mirrored", &mirrored, WzString(u"mirror")},
        {"vertical", &vertical, WzString(u"down")},
        {"slanted", &slanted, WzString(u"lean")},
        {"underline and degree codes", &base, WzString(u"%%uunder%%u 90%%d")},
        {"lacking characters", &base, WzString(u"\u0416\u4e2d?")},
        {"a zero inside", &base, WzString(zeroInside, 4)},
        {"blanks only", &base, WzString(u"   ")},
        {"empty", &base, WzString()},
    };
    // One cache serves the whole process, so entries of earlier cases or tests may still be in it
    // until clear() is called.
    WzGiTextExtentsCache& cache = WzGiTextExtentsCache::instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzGiTextStyle& style = *c.style;
        // Apart, from an empty cache: the boxes each walk measures.
        cache.clear();
        WzGePoint3d cLo, cHi, cEnd, iLo, iHi, iEnd;
        measurer.cellExtents(db.get(), style, c.text, cLo, cHi, &cEnd);
        measurer.extents(db.get(), style, c.text, iLo, iHi, &iEnd);
        // The order of got is fixed by the call below: cell low, high and end, then ink low, high
        // and end. Captured by reference, the six expected points are those of the current case.
        const auto same = [&](const WzGePoint3d* got) {
            EXPECT_TRUE(samePoint(got[0], cLo));
            EXPECT_TRUE(samePoint(got[1], cHi));
            EXPECT_TRUE(samePoint(got[2], cEnd));
            EXPECT_TRUE(samePoint(got[3], iLo));
            EXPECT_TRUE(samePoint(got[4], iHi));
            EXPECT_TRUE(samePoint(got[5], iEnd));
        };
        WzGePoint3d got[6];
        // Together from an empty cache (one walk), from the boxes just
        // cached, and with only one of the two cached.
        for (int cached = 0; cached < 4; ++cached)
        {
            SCOPED_TRACE(cached);
            // Round 0 starts from an empty cache, 1 finds both boxes left by round 0, 2 finds just
            // the cells and 3 just the ink. Clearing in round 1 would take away the one round that
            // starts with both cached.
            if (cached == 0 || cached >= 2) cache.clear();
            if (cached == 2) measurer.cellExtents(db.get(), style, c.text, got[0], got[1], &got[2]);
            if (cached == 3) measurer.extents(db.get(), style, c.text, got[3], got[4], &got[5]);
            measurer.cellAndInkExtents(db.get(), style, c.text.chars(), c.text.getLength(), got[0], got[1], got[2],
                                       got[3], got[4], got[5]);
            same(got);
            // In round 0 the call is repeated, now with the cache its first run has filled, and
            // the result is checked again.
            if (cached == 0)
                measurer.cellAndInkExtents(db.get(), style, c.text.chars(), c.text.getLength(), got[0], got[1],
                                           got[2], got[3], got[4], got[5]);
            same(got);
        }
    }
}

// Shape fonts whose glyphs scale the next ones, move the pen back or only
// lift it, call subshapes and hold big-font characters: measured together,
// cells and ink are what the two walks measure apart.
TEST_F(TextMeasurerTest, CellsAndInkTogetherHoldForShapeFontsOfEveryKind)
{
    using namespace shxtest;
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const WzDbTextMeasurer& measurer = textMeasurer();
    // The strings measured below pick these glyphs by their letters: codes 65 to 74 are A to J, so
    // C is the shape named double, D half, E lift, H upright only and J down. Codes without a
    // shape here, such as z and Z, serve as the lacking characters.
    const std::vector<Shape> glyphs{
        Shape{32, "space", {2, 0x60}},
        Shape{65, "A", {2, 0x14, 1, 0x34, 0x30}},
        Shape{66, "back", {0x34, 2, 0x58}},
        Shape{67, "double", {4, 2, 0x10}},
        Shape{68, "half", {3, 2, 0x20}},
        Shape{69, "lift", {2, 8, 5, 0xFD}},
        Shape{70, "dot", {1, 2, 0x20}},
        Shape{71, "sub", {0x10, 7, 65}},
        Shape{72, "upright only", {14, 0x14, 0x20}},
        Shape{73, "arc", {10, 2, 0x14, 0x20}},
        Shape{74, "down", {2, 0x4C, 1, 0x20, 2, 0x44}},
    };
    // shapeFont() takes the info shape as the first entry of the list, while unifont() takes it
    // apart from the glyphs, so both files hold the same eleven glyphs.
    std::vector<Shape> plain{infoShape("probe", 10, 3, 2)};
    plain.insert(plain.end(), glyphs.begin(), glyphs.end());
    const Bytes big = bigFont({{0x81, 0x9F}}, "probebig", {0, 0, 2, 12, 0},
                              {Shape{0x8140, "cell", {0x24, 2, 0x30}}, Shape{0x8141, "borrow", {7, 0x41}}});
    // The process id in the name keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wz_cells_ink_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Returns the bare file name, not the path, so the fonts are found through the font folders
    // set below. The stream is a temporary and closes at the end of its statement, so the file is
    // complete before a style loads it. The name is widened character by character, which suits
    // ASCII names alone.
    const auto write = [&](const char* name, const Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           std::streamsize(bytes.size()));
        const std::string file(name);
        return WzString(std::u16string(file.begin(), file.end()).c_str());
    };
    m_services.setFontFolders({dir.string()});
    const WzString plainPath = write("probe.shx", shapeFont(plain));
    const WzString uniPath = write("probeuni.shx", unifont(infoShape("probeuni", 10, 3, 2), glyphs));
    const WzString bigPath = write("probebig.shx", big);

    const auto styleOf = [&](const WzString& font, const WzString& bigFont) {
        WzGiTextStyle style;
        style.setTextSize(2.5);
        style.setFileName(font);
        if (!bigFont.isEmpty()) style.setBigFontFileName(bigFont);
        style.loadFonts(db.get());
        return style;
    };
    WzGiTextStyle shapes = styleOf(plainPath, WzString()), uni = styleOf(uniPath, WzString()),
                  withBig = styleOf(plainPath, bigPath);
    ASSERT_TRUE(shapes.isShxFont());
    // The 10 is the height given to infoShape() above, which shows that probe.shx itself was
    // loaded and not a font standing in for it.
    ASSERT_EQ(tryCast<WzFont>(shapes.loadedFont().get())->heightAbove(), 10.0);
    ASSERT_TRUE(uni.isShxFont());
    ASSERT_TRUE(withBig.loadedBigFont());
    WzGiTextStyle tracked = shapes, narrow = shapes, flipped = shapes, fixed = shapes, huge = shapes,
                  zeroWidth = shapes, negativeWidth = shapes;
    tracked.setTrackingPercent(0.7);
    narrow.setXScale(0.25);
    flipped.setBackward(true);
    fixed.setFixedSpacing(true);
    fixed.setCharSpacing(1.5);
    huge.setTextSize(1e150);
    // A NaN does not equal itself, so samePoint() fails a case whose box holds one, even if both
    // ways of measuring agree on it. Width factors of 0 and below therefore have to give values
    // that compare equal.
    zeroWidth.setXScale(0.0);
    negativeWidth.setXScale(-2.0);
    const char16_t zeroInside[] = {u'C', u'A', 0, u'C'};
    struct Case
    {
        const char* name;
        const WzGiTextStyle* style;
        WzString text;
    } cases[] = {
        {"scales carried from glyph to glyph", &shapes, WzString(u"ACCADDA")},
        {"pen moved back", &shapes, WzString(u"BBAB")},
        {"pen lifted only", &shapes, WzString(u"EE E")},
        {"dots, arcs and subshapes", &shapes, WzString(u"FIGFI")},
        {"codes of upright text only", &shapes, WzString(u"HAH")},
        {"below the baseline", &shapes, WzString(u"JAJ")},
        {"lacking characters", &shapes, WzString(u"AzZ%%d%%uA")},
        {"a zero inside", &shapes, WzString(zeroInside, 4)},
        {"unifont", &uni, WzString(u"ACBEG")},
        {"big font", &withBig, WzString(u"A\u3000C\u4e2dB")},
        {"tracking", &tracked, WzString(u"ACBA")},
        {"width factor", &narrow, WzString(u"ACBA")},
        {"backward", &flipped, WzString(u"ACBA")},
        {"fixed spacing", &fixed, WzString(u"ACB A")},
        {"huge height", &huge, WzString(u"ACB")},
        {"width factor 0", &zeroWidth, WzString(u"ACB")},
        {"negative width factor", &negativeWidth, WzString(u"ACB")},
    };
    WzGiTextExtentsCache& cache = WzGiTextExtentsCache::instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cache.clear();
        WzGePoint3d apart[6], together[6];
        measurer.cellExtents(db.get(), *c.style, c.text, apart[0], apart[1], &apart[2]);
        measurer.extents(db.get(), *c.style, c.text, apart[3], apart[4], &apart[5]);
        for (int twice = 0; twice < 2; ++twice)
        {
            // The first round measures both in one walk, the second takes them from the cache; the
            // points must agree to the last bit in both.
            if (twice == 0) cache.clear();
            measurer.cellAndInkExtents(db.get(), *c.style, c.text.chars(), c.text.getLength(), together[0],
                                       together[1], together[2], together[3], together[4], together[5]);
            for (int i = 0; i < 6; ++i) EXPECT_TRUE(samePoint(together[i], apart[i])) << twice << " " << i;
        }
    }
    // Puts the services back to no font folders before the folder goes. The error_code form of
    // remove_all() reports through its argument instead of throwing, so a failed clean-up does not
    // fail the test.
    m_services.setFontFolders({});
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST_F(TextMeasurerTest, JustifiedTextsOfRealDrawingsAlignWhereTheirTwinsAre)
{
    const char* bases[] = {"example_r14", "example_2000", "example_2018", "sample_2000", "sample_2018",
                           "2000/entities-2d", "2010/gh209_1"};
    int checked = 0;
    for (const char* base : bases)
    {
        SCOPED_TRACE(base);
        const auto twins = justifiedTwins(wztest::drawingPath(std::string(base) + ".dxf"));
        ASSERT_FALSE(twins.empty());
        const WzDbDatabasePtr db = readDrawing("drawings/" + std::string(base) + ".dwg");
        ASSERT_TRUE(db);
        for (const TwinText& t : twins)
        {
            SCOPED_TRACE(t.handle);
            const WzDbObjectId id = db->objectIdForHandle(WzDbHandle(t.handle), false);
            WzDbObjectPtr object = id.open(WzDb::kForWrite);
            ASSERT_TRUE(object);
            // Attributes and their definitions have to pass this cast as well, so they must derive
            // from WzDbText.
            WzDbText* p = dynamic_cast<WzDbText*>(object.get());
            ASSERT_NE(p, nullptr);
            // Two-point texts keep their position and derive their size;
            // the others are moved away first, so that only alignment can
            // bring them back.
            const bool twoPoints = t.h == 3 || t.h == 5;
            if (twoPoints)
            {
                // These overwrite what the drawing held, so a rotation or size that matches a twin
                // with other values can come from adjustAlignment() alone.
                p->setHeight(1.0);
                p->setWidthFactor(1.0);
                p->setRotation(0.0);
            }
            else
                p->setPosition(WzGePoint3d(t.ax + 1000.0, t.ay - 1000.0, p->position().z));
            p->adjustAlignment(db.get());
            const WzGePoint3d P = p->position();
            const double dx = t.ax - t.px, dy = t.ay - t.py, span = std::hypot(dx, dy);
            WzArray<WzGePoint3d> corners;
            p->getBoundingPoints(corners);
            ASSERT_EQ(corners.length(), 4);
            if (twoPoints)
            {
                // Two points: rotation from them exactly, size from the
                // measured advance.
                EXPECT_NEAR(p->rotation(), t.rotation, 1e-9);
                EXPECT_NEAR(P.x, t.px, 1e-9);
                EXPECT_NEAR(P.y, t.py, 1e-9);
                // Code 3 is checked by its height and code 5 by its width factor, both within 20
                // percent because another font is measured.
                if (t.h == 3)
                {
                    EXPECT_NEAR(p->height(), t.height, 0.2 * t.height);
                }
                else
                    EXPECT_NEAR(p->widthFactor(), t.widthFactor, 0.2 * t.widthFactor);
                // The glyph box runs from one point to the other.
                const double ux = dx / span, uy = dy / span;
                for (int i = 0; i < 4; ++i)
                {
                    const double along = (corners[i].x - t.px) * ux + (corners[i].y - t.py) * uy;
                    EXPECT_GT(along, -0.15 * span);
                    EXPECT_LT(along, 1.15 * span);
                }
                EXPECT_GT(corners[1].distanceTo(corners[0]), 0.7 * span);
            }
            else
            {
                EXPECT_NEAR(p->rotation(), t.rotation, 1e-9);
                // With a span of 10 and a height of 2 the position may be off by 0.2 * 10 + 0.05 *
                // 2 = 2.1, far less than the 1000 it was moved away. Where the two points
                // coincide, the height alone gives the tolerance.
                EXPECT_NEAR(P.x, t.px, 0.2 * span + 0.05 * t.height);
                EXPECT_NEAR(P.y, t.py, 0.2 * span + 0.05 * t.height);
                // The measured text reaches from the position towards the
                // alignment point and beyond it for center and middle.
                const double width = corners[1].distanceTo(corners[0]);
                if (t.text.empty())
                {
                    EXPECT_EQ(width, 0.0);
                }
                else
                    EXPECT_GT(width, 0.0);
                // Centered and middle texts have the alignment point at half their width: in a
                // text along x, a dx of 4 stands for a width of 8.
                if (t.h == 1 || t.h == 4)
                {
                    EXPECT_NEAR(width, 2.0 * std::fabs(dx), 0.3 * span + 0.2 * t.height);
                }
            }
            ++checked;
        }
    }
    // Guards against a run that finds too few texts to prove anything: the count goes up once for
    // each twin whose checks were reached to the end.
    EXPECT_GE(checked, 9);
}
} // namespace text_measurer_test
