#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "render/RenderFixture.h"

using namespace shxtest;

namespace
{
struct Drawn
{
    WzResult result = eOk;
    WzGeVector2d advance;
    RecordingSink sink;
};

// The font of the interpreter table: 'A' (65) is the shape under test, the
// other shapes serve as its subshapes.
WzShxFontPtr tableFont(const Bytes& commands, std::vector<Shape> more = {}, std::uint8_t above = 10)
{
    std::vector<Shape> shapes{infoShape("table", above, 2, 2), Shape{65, "A", commands}};
    shapes.insert(shapes.end(), more.begin(), more.end());
    return tryCast<WzShxFont>(fontFromBytes(shapeFont(shapes)).get());
}

Drawn drawOne(WzShxFont* pFont, char16_t ch, std::uint16_t flags = 0)
{
    Drawn d;
    WzGlyphDrawOptions options;
    options.flags = flags;
    d.result = pFont->emitGlyph(ch, d.advance, &d.sink, options);
    return d;
}

void expectPoints(const std::vector<WzGePoint3d>& got, const std::vector<WzGePoint2d>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
        EXPECT_EQ(got[i].z, 0.0);
    }
}

std::uint32_t kindOfHeader(const std::string& text)
{
    std::string bytes = text;
    bytes.resize(std::max<std::size_t>(bytes.size(), 64), '\0');
    WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
    return readShxHeaderKind(pStream.get());
}
}  // namespace

class ShxFontTest : public RenderRuntimeTest
{
};

TEST_F(ShxFontTest, HeaderKindsFollowTheFirstMatchingWord)
{
    const std::string fortyBytes(37, 'x');
    struct Row
    {
        std::string header;
        std::uint32_t kind;
    } rows[] = {
        {"WzEngine test bigfont 1.0\r\n\x1a", 1},
        {"WzEngine test unifont 1.0\r\n\x1a", 2},
        {"WzEngine test shapes 1.1\r\n\x1a", 264},
        {"WzEngine test shapes 1.0\r\n\x1a", 4},
        {"WzEngine test version 1.1\r\n\x1a", 8},
        {"WzEngine test no version here\r\n\x1a", 0},
        // "1.0" in bytes 37-39 is kept; in bytes 38-40 it loses its last
        // byte when no 0x1A came within 41 bytes.
        {fortyBytes + "1.0" + "yyyy", 4},
        {fortyBytes + "x1.0" + "yyy", 0},
    };
    for (const Row& row : rows) EXPECT_EQ(kindOfHeader(row.header), row.kind) << row.header;
}

TEST_F(ShxFontTest, InterpreterCommandsDrawTheExpectedGeometry)
{
    struct Row
    {
        const char* what;
        Bytes commands;
        std::vector<std::vector<WzGePoint2d>> polylines;
        WzGeVector2d advance;
    } rows[] = {
        // Pen up one north, pen down, three north, three east: the two drawn
        // vectors join into one polyline.
        {"example bytes", {2, 0x14, 1, 0x34, 0x30}, {{{0, 1}, {0, 4}, {3, 4}}}, {3, 4}},
        {"east then north", {2, 0x10, 1, 0x34, 0x30}, {{{1, 0}, {1, 3}, {4, 3}}}, {4, 3}},
        {"every direction", {0x11, 0x13, 0x15, 0x17, 0x19, 0x1B, 0x1D, 0x1F},
         {{{0, 0}, {1, 0.5}, {1.5, 1.5}, {1, 2.5}, {0, 3}, {-1, 2.5}, {-1.5, 1.5}, {-1, 0.5}, {0, 0}}}, {0, 0}},
        {"code 8", {8, 3, 0xFE}, {{{0, 0}, {3, -2}}}, {3, -2}},
        {"code 9", {9, 1, 1, 2, 0, 0, 0}, {{{0, 0}, {1, 1}, {3, 1}}}, {3, 1}},
        {"code 4 scales", {4, 3, 0x10, 3, 3}, {{{0, 0}, {3, 0}}}, {3, 0}},
        {"code 3 by 0 is ignored", {3, 0, 0x10}, {{{0, 0}, {1, 0}}}, {1, 0}},
        {"push and pop", {5, 0x20, 6, 0x14}, {{{0, 0}, {2, 0}}, {{0, 0}, {0, 1}}}, {0, 1}},
        {"bulge 0", {12, 4, 0, 0}, {{{0, 0}, {4, 0}}}, {4, 0}},
        {"code 14 skipped in horizontal text", {14, 0x10, 0x14}, {{{0, 0}, {0, 1}}}, {0, 1}},
        {"code 14 skips code 9 with its pairs", {14, 9, 1, 1, 0, 0, 0x14}, {{{0, 0}, {0, 1}}}, {0, 1}},
        {"subshape", {0x10, 7, 66}, {{{0, 0}, {1, 0}, {1, 1}}}, {1, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        WzShxFontPtr pFont = tableFont(row.commands, {Shape{66, "B", {0x14}}});
        ASSERT_TRUE(pFont);
        const Drawn d = drawOne(pFont.get(), 65);
        EXPECT_EQ(d.result, eOk);
        ASSERT_EQ(d.sink.polylines.size(), row.polylines.size());
        for (std::size_t i = 0; i < row.polylines.size(); ++i) expectPoints(d.sink.polylines[i].points, row.polylines[i]);
        EXPECT_NEAR(d.advance.x, row.advance.x, 1e-9);
        EXPECT_NEAR(d.advance.y, row.advance.y, 1e-9);
    }
}

TEST_F(ShxFontTest, ArcsAndCirclesStayExactPrimitives)
{
    // Octant 0x00, radius 5: a full circle around (-5, 0), back at the start.
    Drawn d = drawOne(tableFont({10, 5, 0x00}).get(), 65);
    ASSERT_EQ(d.sink.circles.size(), 1u);
    EXPECT_NEAR(d.sink.circles[0].first.x, -5.0, 1e-9);
    EXPECT_NEAR(d.sink.circles[0].first.y, 0.0, 1e-9);
    EXPECT_NEAR(d.sink.circles[0].second, 5.0, 1e-9);
    EXPECT_NEAR(d.advance.x, 0.0, 1e-9);

    // Octant 0xC4, radius 2: four octants clockwise from octant 4, over the top.
    d = drawOne(tableFont({10, 2, 0xC4}).get(), 65);
    ASSERT_EQ(d.sink.arcs.size(), 1u);
    const auto& arc = d.sink.arcs[0];
    // Stored counter-clockwise: from (4, 0) over (2, 2) to (0, 0).
    EXPECT_NEAR(arc[0].x, 4.0, 1e-9);
    EXPECT_NEAR(arc[0].y, 0.0, 1e-9);
    EXPECT_NEAR(arc[1].x, 2.0, 1e-9);
    EXPECT_NEAR(arc[1].y, 2.0, 1e-9);
    EXPECT_NEAR(arc[2].x, 0.0, 1e-9);
    EXPECT_NEAR(arc[2].y, 0.0, 1e-9);
    EXPECT_NEAR(d.advance.x, 4.0, 1e-9);

    // Bulge 127 over (4, 0): nearly a half circle on the right of the travel.
    d = drawOne(tableFont({12, 4, 0, 127}).get(), 65);
    ASSERT_EQ(d.sink.arcs.size(), 1u);
    const double h = 4.0 * 127.0 / 254.0;
    // The middle point is the apex, h below the chord's midpoint.
    EXPECT_NEAR(d.sink.arcs[0][1].x, 2.0, 1e-9);
    EXPECT_NEAR(d.sink.arcs[0][1].y, -h, 1e-9);
    EXPECT_NEAR(d.advance.x, 4.0, 1e-9);

    // A fractional arc of one octant from angle 0, radius 3 (high 0, low 3).
    d = drawOne(tableFont({11, 0, 0, 0, 3, 0x01}).get(), 65);
    ASSERT_EQ(d.sink.arcs.size(), 1u);
    const double c = 3.0 * std::sqrt(0.5);
    EXPECT_NEAR(d.advance.x, -3.0 + c, 1e-9);
    EXPECT_NEAR(d.advance.y, c, 1e-9);
}

TEST_F(ShxFontTest, VerticalCommandsRunOnlyInTheCharacterItself)
{
    WzShxFontPtr pFont = tableFont({14, 0x10, 0x14}, {Shape{66, "B", {14, 0x10, 0x14}}, Shape{67, "C", {7, 66}}});
    Drawn d = drawOne(pFont.get(), 65, WzGlyphDrawOptions::kVertical);
    ASSERT_EQ(d.sink.polylines.size(), 1u);
    expectPoints(d.sink.polylines[0].points, {{0, 0}, {1, 0}, {1, 1}});
    // Inside a subshape code 14 is skipped even in vertical text.
    d = drawOne(pFont.get(), 67, WzGlyphDrawOptions::kVertical);
    ASSERT_EQ(d.sink.polylines.size(), 1u);
    expectPoints(d.sink.polylines[0].points, {{0, 0}, {0, 1}});
}

TEST_F(ShxFontTest, TheFourthSubshapeLevelFailsAndKeepsWhatWasDrawn)
{
    WzShxFontPtr pFont = tableFont({7, 66}, {Shape{66, "B", {0x10, 7, 67}}, Shape{67, "C", {0x10, 7, 68}},
                                             Shape{68, "D", {0x10, 7, 69}}, Shape{69, "E", {0x10}}});
    const Drawn d = drawOne(pFont.get(), 65);
    ASSERT_EQ(d.sink.polylines.size(), 1u);
    expectPoints(d.sink.polylines[0].points, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // Not valid: the advance stays that of a new record.
    EXPECT_EQ(d.advance.x, 0.0);
    // Shape 66 alone nests three levels deep and succeeds.
    const Drawn ok = drawOne(pFont.get(), 66);
    EXPECT_NEAR(ok.advance.x, 4.0, 1e-9);
}

TEST_F(ShxFontTest, ScaleLeftByACharacterCarriesToTheNextOneOfTheString)
{
    WzShxFontPtr pFont = tableFont({4, 2, 0x10});
    SequenceHandlePtr pHandle = newSequenceHandle();
    WzGlyphDrawOptions options;
    WzGeVector2d advance;
    ASSERT_EQ(pFont->emitGlyphSeq(65, advance, nullptr, options, pHandle.get()), eOk);
    EXPECT_NEAR(advance.x, 2.0, 1e-12);
    EXPECT_EQ(pHandle->scaleX, 2.0);
    // Second character: starts at scale 2, is built in slot 4 each time.
    ASSERT_EQ(pFont->emitGlyphSeq(65, advance, nullptr, options, pHandle.get()), eOk);
    EXPECT_NEAR(advance.x, 4.0, 1e-12);
    EXPECT_EQ(pHandle->scaleX, 4.0);
    // Character 0 resets the pair.
    pFont->emitGlyphSeq(0, advance, nullptr, options, pHandle.get());
    EXPECT_EQ(pHandle->scaleX, 1.0);
}

TEST_F(ShxFontTest, MissingCharactersFallBackTo32AndQuestionMarkThenNothing)
{
    WzShxFontPtr pFont = tableFont({0x10}, {Shape{32, "space", {2, 0x30}}, Shape{63, "q", {2, 0x50}}});
    EXPECT_NEAR(drawOne(pFont.get(), 160).advance.x, 3.0, 1e-12);
    EXPECT_NEAR(drawOne(pFont.get(), 0x4E00).advance.x, 5.0, 1e-12);
    WzShxFontPtr pBare = tableFont({0x10});
    const Drawn d = drawOne(pBare.get(), 0x4E00);
    EXPECT_EQ(d.result, eCharacterNotFound);
    EXPECT_EQ(d.advance.x, 0.0);
    EXPECT_TRUE(d.sink.polylines.empty());
}

TEST_F(ShxFontTest, DecorationLinesSitAtTheirHeights)
{
    WzShxFontPtr pFont = tableFont({0x40}, {}, 10);
    Drawn d = drawOne(pFont.get(), 65, WzGlyphDrawOptions::kStrikethrough);
    ASSERT_EQ(d.sink.polylines.size(), 2u);
    expectPoints(d.sink.polylines[1].points, {{-1.5, 5.0}, {2.5, 5.0}});
    d = drawOne(pFont.get(), 65,
                WzGlyphDrawOptions::kUnderline | WzGlyphDrawOptions::kOverline | WzGlyphDrawOptions::kStrikethrough);
    ASSERT_EQ(d.sink.polylines.size(), 4u);
    expectPoints(d.sink.polylines[1].points, {{-1.5, -2.0}, {2.5, -2.0}});
    expectPoints(d.sink.polylines[2].points, {{-1.5, 12.0}, {2.5, 12.0}});
    // Tracking scales the advance after the lines are placed.
    WzGlyphDrawOptions options;
    options.tracking = 1.5;
    WzGeVector2d advance;
    pFont->emitGlyph(65, advance, nullptr, options);
    EXPECT_NEAR(advance.x, 6.0, 1e-12);
}

TEST_F(ShxFontTest, GlyphsAreBuiltOncePerSlot)
{
    WzShxFontPtr pFont = tableFont({0x10, 0x14});
    WzGlyphDrawOptions options;
    WzResult status = eOk;
    const ShxGlyph* pFirst = pFont->getGlyph(65, options, false, nullptr, status);
    ASSERT_TRUE(pFirst);
    EXPECT_TRUE(pFirst->valid);
    EXPECT_EQ(pFont->getGlyph(65, options, false, nullptr, status), pFirst);
    options.flags = WzGlyphDrawOptions::kVertical;
    const ShxGlyph* pVertical = pFont->getGlyph(65, options, false, nullptr, status);
    EXPECT_NE(pVertical, pFirst);
    // Extents only: pen-up moves count, nothing is stored.
    WzShxFontPtr pUp = tableFont({2, 0x30, 1, 0x14});
    options.flags = WzGlyphDrawOptions::kExtentsOnly;
    const ShxGlyph* pExt = pUp->getGlyph(65, options, true, nullptr, status);
    ASSERT_TRUE(pExt);
    EXPECT_TRUE(pExt->polylines.points.empty());
    EXPECT_EQ(pExt->minPoint.x, 0.0);
    EXPECT_EQ(pExt->maxPoint.x, 3.0);
    EXPECT_EQ(pExt->maxPoint.y, 1.0);
    options.flags = 0;
    const ShxGlyph* pDrawn = pUp->getGlyph(65, options, false, nullptr, status);
    EXPECT_EQ(pDrawn->minPoint.x, 3.0);
}

TEST_F(ShxFontTest, APenDownThenUpMarksADot)
{
    WzShxFontPtr pFont = tableFont({2, 0x22, 1, 2, 0x20});
    WzGlyphDrawOptions options;
    WzResult status = eOk;
    const ShxGlyph* pGlyph = pFont->getGlyph(65, options, false, nullptr, status);
    ASSERT_TRUE(pGlyph);
    EXPECT_EQ(pGlyph->minPoint.x, 2.0);
    EXPECT_EQ(pGlyph->maxPoint.x, 2.0);
    EXPECT_EQ(pGlyph->maxPoint.y, 2.0);
}

TEST_F(ShxFontTest, IndexRules)
{
    // Duplicate numbers keep the first entry.
    WzFontPtr pDup = fontFromBytes(shapeFont({infoShape("d", 5, 1, 0), Shape{65, "first", {0x10}},
                                              Shape{65, "second", {0x20}}}));
    EXPECT_EQ(tryCast<WzShxFont>(pDup.get())->shapeName(65), WzString(u"first"));
    // 127 and 248 together add kind 0x10, except under "shapes 1.1".
    const std::vector<Shape> both{infoShape("b", 5, 1, 0), Shape{127, "deg", {0x10}}, Shape{248, "deg2", {0x10}}};
    EXPECT_EQ(fontFromBytes(shapeFont(both))->kindFlags(), 4u | 0x10u);
    EXPECT_EQ(fontFromBytes(shapeFont(both, "WzEngine test shapes 1.1\r\n\x1a"))->kindFlags(), 264u);
    // Above 0: the ceiling of the top of 'A'.
    WzFontPtr pCap = fontFromBytes(shapeFont({infoShape("c", 0, 3, 0), Shape{65, "A", {8, 1, 7, 2, 0x14}}}));
    EXPECT_EQ(pCap->heightAbove(), 7.0);
    EXPECT_EQ(pCap->depthBelow(), 0.0);
    // No shape 0: above 1, below 0, and it still loads.
    WzFontPtr pBare = fontFromBytes(shapeFont({Shape{65, "A", {0x14}}}));
    ASSERT_TRUE(pBare);
    EXPECT_EQ(pBare->heightAbove(), 1.0);
    EXPECT_EQ(pBare->depthBelow(), 0.0);
    // Names.
    WzShxFont* pNamed = tryCast<WzShxFont>(pDup.get()).get();
    EXPECT_EQ(pNamed->shapeNumberByName(WzString(u"FIRST")), 65);
    EXPECT_EQ(pNamed->shapeNumberByName(WzString(u"nothing")), 0);
    EXPECT_TRUE(pNamed->shapeName(99).isEmpty());
}

TEST_F(ShxFontTest, UnifontRecordsAndTheHighBitsOfTheirCount)
{
    const Shape info = infoShape("uni", 9, 3, 2, {0, 0, 0});
    WzFontPtr pFont = fontFromBytes(unifont(info, {Shape{0x4E00, "yi", {0x10}}, Shape{65, "A", {0x14}}}));
    ASSERT_TRUE(pFont);
    EXPECT_EQ(pFont->kindFlags(), 2u);
    EXPECT_EQ(pFont->heightAbove(), 9.0);
    EXPECT_EQ(pFont->depthBelow(), 3.0);
    EXPECT_TRUE(pFont->allowsVertical());
    EXPECT_TRUE(pFont->holdsGlyph(0x4E00));
    std::vector<std::uint16_t> codes;
    EXPECT_EQ(pFont->listGlyphCodes(codes), 3);
    // High bits in the count become the number of the information record,
    // which then is no information record.
    WzFontPtr pHigh = fontFromBytes(unifont(info, {Shape{65, "A", {0x14}}}, 5));
    EXPECT_TRUE(pHigh->holdsGlyph(5));
    EXPECT_EQ(pHigh->heightAbove(), 1.0);
}

TEST_F(ShxFontTest, BigFontInformationBytesAndRanges)
{
    WzFontPtr pA = fontFromBytes(bigFont({{0x81, 0x9F}, {0xE0, 0xFC}}, "big", {0, 0, 2, 12, 0}, {}));
    auto* pBigA = dynamic_cast<WzShxBigFont*>(pA.get());
    ASSERT_TRUE(pBigA);
    EXPECT_EQ(pBigA->kindFlags(), 1u);
    EXPECT_EQ(pBigA->charHeight(), 8);
    EXPECT_EQ(pBigA->charWidth(), 12);
    EXPECT_EQ(pBigA->modes(), 2);
    EXPECT_EQ(pBigA->heightAbove(), 8.0);
    EXPECT_EQ(pBigA->depthBelow(), 0.0);
    EXPECT_TRUE(pBigA->isEscapeLeadByte(0x81));
    EXPECT_TRUE(pBigA->isEscapeLeadByte(0x9F));
    EXPECT_FALSE(pBigA->isEscapeLeadByte(0xA0));
    EXPECT_TRUE(pBigA->isEscapeLeadByte(0xFC));

    WzFontPtr pB = fontFromBytes(bigFont({}, "big", {24, 4, 0, 18, 0}, {}));
    auto* pBigB = dynamic_cast<WzShxBigFont*>(pB.get());
    ASSERT_TRUE(pBigB);
    EXPECT_EQ(pBigB->charHeight(), 24);
    EXPECT_EQ(pBigB->depthBelow(), 4.0);
    EXPECT_EQ(pBigB->charWidth(), 24);
}

TEST_F(ShxFontTest, BigFontSubshapesExtendedAndFromTheCompanion)
{
    // Extended subshape: cell 12 x 12 in a font of height 8 and width 12
    // scales y by 1.5 and x by 1; the parent's point and scale come back.
    WzFontPtr pFont = fontFromBytes(bigFont(
        {{0x81, 0x9F}}, "big", {0, 0, 2, 12, 0},
        {Shape{0x8140, "ext", {7, 0, 0x82, 0xA0, 0, 0, 12, 12, 0x10}}, Shape{0x82A0, "cell", {0x14}},
         Shape{0x8141, "borrow", {7, 0x41}}}));
    auto* pBig = dynamic_cast<WzShxBigFont*>(pFont.get());
    ASSERT_TRUE(pBig);
    Drawn d = drawOne(pBig, 0x8140);
    ASSERT_EQ(d.sink.polylines.size(), 2u);
    expectPoints(d.sink.polylines[0].points, {{0, 0}, {0, 1.5}});
    // After the cell the point is back at the origin: the east vector
    // starts a polyline of its own.
    expectPoints(d.sink.polylines[1].points, {{0, 0}, {1, 0}});
    EXPECT_NEAR(d.advance.x, 1.0, 1e-12);
    EXPECT_NEAR(d.advance.y, 0.0, 1e-12);

    // Shape 0x41 is missing from the big font: drawn from the companion,
    // scaled by 8 / 4.
    Drawn missing = drawOne(pBig, 0x8141);
    EXPECT_TRUE(missing.sink.polylines.empty());
    WzShxFontPtr pMain = tableFont({0x10}, {Shape{0x41, "east", {0x10}}}, 4);
    pBig->setCompanion(pMain.get());
    WzShxFontPtr pOther = tryCast<WzShxFont>(fontFromBytes(bigFont(
        {{0x81, 0x9F}}, "big", {0, 0, 2, 12, 0}, {Shape{0x8141, "borrow", {7, 0x41}}})).get());
    pOther->setCompanion(pMain.get());
    d = drawOne(pOther.get(), 0x8141);
    ASSERT_EQ(d.sink.polylines.size(), 1u);
    expectPoints(d.sink.polylines[0].points, {{0, 0}, {2, 0}});
}

TEST_F(ShxFontTest, HostileShapesFailOnlyTheirGlyph)
{
    // A record cut off by the end of the file.
    Bytes bytes = shapeFont({infoShape("h", 6, 2, 0), Shape{66, "ok", {0x10}}, Shape{65, "cut", {0x10, 0x10}}});
    bytes.resize(bytes.size() - 2);
    WzFontPtr pFont = fontFromBytes(bytes);
    ASSERT_TRUE(pFont);
    WzShxFont* pShx = tryCast<WzShxFont>(pFont.get()).get();
    Drawn d = drawOne(pShx, 65);
    EXPECT_EQ(d.result, eInvalidIndex);
    EXPECT_EQ(d.advance.x, 0.0);
    EXPECT_NEAR(drawOne(pShx, 66).advance.x, 1.0, 1e-12);

    // 200 times "multiply the scale by 255": the scale stops at 1e6.
    Bytes grow;
    for (int i = 0; i < 200; ++i)
    {
        grow.push_back(4);
        grow.push_back(255);
    }
    grow.push_back(0x10);
    d = drawOne(tableFont(grow).get(), 65);
    EXPECT_TRUE(std::isfinite(d.advance.x));
    EXPECT_NEAR(d.advance.x, 1e6, 1e-3);

    // A fan-out bomb: each level calls the next 250 times.
    auto fan = [](std::uint8_t target) {
        Bytes b;
        for (int i = 0; i < 250; ++i)
        {
            b.push_back(7);
            b.push_back(target);
        }
        return b;
    };
    WzShxFontPtr pBomb = tableFont(fan(66), {Shape{66, "B", fan(67)}, Shape{67, "C", fan(68)},
                                             Shape{68, "D", {0x10, 0x10, 0x10, 0x10}}});
    const auto start = std::chrono::steady_clock::now();
    d = drawOne(pBomb.get(), 65);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Stopped by the budget, and the caller hears of it.
    EXPECT_EQ(d.result, eKeyNotFound);
    EXPECT_EQ(d.advance.x, 0.0);  // stopped: not valid, no advance
    EXPECT_LT(seconds, 20.0);
    std::size_t points = 0;
    for (const auto& p : d.sink.polylines) points += p.points.size();
    EXPECT_LE(points, std::size_t(WzShxFont::kMaxPointsPerGlyph) + 1);

    // A big-font index offset before the data block.
    Bytes big = bigFont({}, "big", {8, 0, 0, 8, 0}, {Shape{0x8140, "neg", {0x10}}});
    // The second index entry's offset sits 8 bytes after the first's.
    const std::size_t header = std::string("WzEngine test bigfont 1.0\r\n\x1a").size();
    const std::size_t entry = header + 6 + 8 + 4;
    big[entry] = 0;
    big[entry + 1] = 0;
    big[entry + 2] = 0;
    big[entry + 3] = 0;
    WzFontPtr pNeg = fontFromBytes(big);
    ASSERT_TRUE(pNeg);
    d = drawOne(tryCast<WzShxFont>(pNeg.get()).get(), 0x8140);
    EXPECT_EQ(d.result, eInvalidIndex);
    EXPECT_EQ(d.advance.x, 0.0);
}

TEST_F(ShxFontTest, NotAShapeFileMakesNoFontAndAnEmptyBigFontDataBlockThrows)
{
    EXPECT_FALSE(fontFromBytes(headerBytes("WzEngine test, nothing of the kind\r\n\x1a")));
    EXPECT_FALSE(fontFromBytes(Bytes{}));
    Bytes big = headerBytes("WzEngine test bigfont 1.0\r\n\x1a");
    putWord(big, 0);
    putWord(big, 0);
    putWord(big, 0);
    bool threw = false;
    try
    {
        fontFromBytes(big);
    }
    catch (const WzError& e)
    {
        threw = e.code() == eInvalidIndex;
    }
    EXPECT_TRUE(threw);
}

namespace
{
// The definition bytes of shape `number` in a .shp text: decimal numbers,
// numbers with a leading 0 in hexadecimal, "(x,y)" pairs as two bytes.
Bytes shpDefinition(const std::string& path, int number, std::string& name)
{
    std::ifstream in(path);
    std::string line;
    Bytes out;
    bool inShape = false;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '*')
        {
            if (inShape) break;
            std::stringstream ss(line.substr(1));
            std::string num, bytes;
            std::getline(ss, num, ',');
            std::getline(ss, bytes, ',');
            std::getline(ss, name);
            inShape = std::stoi(num) == number;
            continue;
        }
        if (!inShape) continue;
        std::string token;
        for (char ch : line + ",")
        {
            if (ch == '(' || ch == ')' || ch == ' ') continue;
            if (ch != ',')
            {
                token.push_back(ch);
                continue;
            }
            if (token.empty()) continue;
            const bool hex = token.size() > 1 && token[0] == '0';
            const long v = std::stol(token, nullptr, hex ? 16 : 10);
            out.push_back(std::uint8_t(v & 0xFF));
            token.clear();
        }
    }
    return out;
}
}  // namespace

TEST_F(ShxFontTest, TheSharedTestShapeFileMatchesItsSource)
{
    const std::string dir = std::string(WZ_TESTDATA) + "/fonts/";
    std::ifstream file(dir + "test_shape.shx", std::ios::binary);
    ASSERT_TRUE(file.good());
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    WzFontPtr pFont = fontFromBytes(bytes);
    ASSERT_TRUE(pFont);
    EXPECT_EQ(pFont->kindFlags(), 4u);
    WzShxFont* pShx = tryCast<WzShxFont>(pFont.get()).get();
    EXPECT_EQ(pShx->shapeName(1), WzString(u"MY-SHAPE"));
    EXPECT_EQ(pShx->shapeNumberByName(WzString(u"my-shape")), 1);

    std::string name;
    const Bytes source = shpDefinition(dir + "test_shape.shp", 1, name);
    EXPECT_EQ(name, "MY-SHAPE");
    ASSERT_EQ(source.size(), 354u);
    // The record: name, 0, then the definition bytes.
    const Bytes& data = pShx->data();
    const std::string text(data.begin(), data.end());
    const std::size_t at = text.find(std::string("MY-SHAPE") + '\0');
    ASSERT_NE(at, std::string::npos);
    ASSERT_LE(at + 9 + source.size(), data.size());
    EXPECT_TRUE(std::equal(source.begin(), source.end(), data.begin() + std::ptrdiff_t(at + 9)));

    // Drawn and cached.
    WzGlyphDrawOptions options;
    WzResult status = eOk;
    const ShxGlyph* pGlyph = pShx->getGlyph(1, options, false, nullptr, status);
    ASSERT_TRUE(pGlyph);
    EXPECT_TRUE(pGlyph->valid);
    EXPECT_FALSE(pGlyph->polylines.counts.empty());
    EXPECT_LT(pGlyph->minPoint.x, pGlyph->maxPoint.x);
    EXPECT_EQ(pShx->getGlyph(1, options, false, nullptr, status), pGlyph);
}

TEST_F(ShxFontTest, AStrokeFilterSeesThePolylinesBoxAndMayLeaveOutOnlyPlainPolylineGlyphs)
{
    // A filter that records the boxes it is asked about and answers as told.
    struct Filter final : WzShxStrokeFilter
    {
        bool answer = true;
        std::vector<std::pair<WzGePoint2d, WzGePoint2d>> asked;
        bool leavesOut(const WzGePoint2d& lo, const WzGePoint2d& hi) override
        {
            asked.emplace_back(lo, hi);
            return answer;
        }
    };
    const auto emit = [](WzShxFont* pFont, Filter& filter, std::uint16_t flags) {
        Drawn d;
        WzGlyphDrawOptions options;
        options.flags = flags;
        d.result = pFont->emitGlyphSeq(65, d.advance, &d.sink, options, nullptr, &filter);
        return d;
    };
    // Pen up one north, then (0, 1) to (0, 4) to (3, 4), pen up back east.
    WzShxFontPtr pLines = tableFont({2, 0x14, 1, 0x34, 0x30, 2, 0x20});
    ASSERT_TRUE(pLines);
    Filter leave;
    Drawn d = emit(pLines.get(), leave, 0);
    EXPECT_EQ(d.result, eOk);
    EXPECT_TRUE(d.sink.polylines.empty());
    EXPECT_NEAR(d.advance.x, 5.0, 1e-9);
    EXPECT_NEAR(d.advance.y, 4.0, 1e-9);
    ASSERT_EQ(leave.asked.size(), 1u);
    // The box of the drawn points alone, not of the pen-up moves.
    EXPECT_EQ(leave.asked[0].first.x, 0.0);
    EXPECT_EQ(leave.asked[0].first.y, 1.0);
    EXPECT_EQ(leave.asked[0].second.x, 3.0);
    EXPECT_EQ(leave.asked[0].second.y, 4.0);

    Filter keep;
    keep.answer = false;
    d = emit(pLines.get(), keep, 0);
    EXPECT_EQ(keep.asked.size(), 1u);
    ASSERT_EQ(d.sink.polylines.size(), 1u);
    expectPoints(d.sink.polylines[0].points, {{0, 1}, {0, 4}, {3, 4}});

    // Decoration lines reach past the box, and an arc's box is not the
    // points': those glyphs are drawn without asking.
    Filter unasked;
    d = emit(pLines.get(), unasked, WzGlyphDrawOptions::kUnderline);
    EXPECT_TRUE(unasked.asked.empty());
    EXPECT_EQ(d.sink.polylines.size(), 2u);
    WzShxFontPtr pArc = tableFont({2, 0x20, 1, 10, 2, 0xC4, 0x10});
    ASSERT_TRUE(pArc);
    d = emit(pArc.get(), unasked, 0);
    EXPECT_TRUE(unasked.asked.empty());
    EXPECT_EQ(d.sink.arcs.size(), 1u);
}
