// W2D fonts, texts, views and viewports in the drawing pass.

#include <gtest/gtest.h>

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDbLine.h"
#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "tests/dwfimport/w2d/W2dImportFixture.h"

namespace {

using namespace w2dtest;
using dwftest::W2dEventsBuilder;

constexpr double kTvPi = 3.14159265358979323846;

std::u16string tvText(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

// Font operands: name, height, rotation, width scale, spacing, oblique, flags, bold, italic, underline.
std::vector<DwfKitValue> tvFont(std::int64_t height, std::int64_t spacing = 1024, std::int64_t flags = 0,
                              std::int64_t underline = 0, std::int64_t widthScale = 1024, std::int64_t oblique = 0)
{
    // The operands are told apart by position, so the order must stay. 1024 is the neutral value
    // for width scale and spacing: the tests below expect no format code for it, and a width of
    // 0.5 for 512.
    return {text(u"Arial"), integer(height), integer(0), integer(widthScale), integer(spacing), integer(oblique),
            integer(flags), integer(0), integer(0), integer(underline)};
}

// Puts a known frame in front of the tested events, so that expected sizes follow from one scale.
// Events have to stay inside that frame, or the extents grow and the numbers in the tests no
// longer hold.
class W2dTextAndViewsTest : public W2dImportTest
{
protected:
    // The stream after a frame of (0, 0)-(1000, 500) on 200 x 100 (scale
    // 0.19): what it made after the frame's line, as multiline texts.
    std::vector<WzSmartPtr<WzDbEntity>> made(const W2dEventsBuilder& events)
    {
        W2dEventsBuilder all;
        all.polyline({{0, 0}, {1000, 500}});
        // The frame has to stay in front, because its line is removed below as the first entity.
        DwfKit::DwfKitEventStream s = *events.build();
        while (const DwfKit::DwfKitEvent* p = s.next()) all.event(p->opcode, p->operands, p->nesting);
        m_db = newDatabase();
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_EQ(importStream(all), 0);
        std::vector<WzSmartPtr<WzDbEntity>> entities = modelEntities();
        EXPECT_FALSE(entities.empty());
        // A failed EXPECT does not stop the function, and erasing the first element of an empty
        // vector is undefined.
        if (!entities.empty()) entities.erase(entities.begin());
        return entities;
    }
};

TEST_F(W2dTextAndViewsTest, EachTextTakesTheStyleOfItsFontAndTheLastFontIsTheDrawingsTextStyle)
{
    const auto e = made(W2dEventsBuilder()
                            .event(DwfOpcode::kFont, tvFont(100))
                            .text(u"plain", {100, 100})
                            .event(DwfOpcode::kFont, tvFont(100, 1024, 0x8))
                            .text(u"underlined", {100, 200})
                            .event(DwfOpcode::kFont, tvFont(100))
                            .text(u"plain again", {100, 300})
                            .event(DwfOpcode::kLayer, {integer(4), text(u"Notes")})
                            .event(DwfOpcode::kLayer, {integer(5), text(u"Walls")})
                            .event(DwfOpcode::kLayer, {integer(4), text(u"Notes")}));
    ASSERT_EQ(e.size(), 3u);
    const auto style = [&](std::size_t i) { return checkedCast<WzDbMText>(e[i].get())->textStyle(); };
    EXPECT_NE(style(0), style(1));
    EXPECT_EQ(style(2), style(0));
    // The third font equals the first and finds its style again, so the drawing's text style goes
    // back to style(0), although style(1) was made later.
    EXPECT_EQ(m_db->getTEXTSTYLE(), style(0));
    const auto layers = checkedCast<WzDbSymbolTable>(m_db->layerTableId().openOrThrow(WzDb::kForRead).get());
    // Layer 4 is chosen again at the end. The current layer follows the last layer opcode, not the
    // layer that was made last.
    EXPECT_EQ(m_db->getCLAYER(), layers->getAt(WzString(u"Notes")));
}

TEST_F(W2dTextAndViewsTest, ASecondImportNamesItsStylesAfterThoseTheDrawingHas)
{
    // Each flags value gives a font that differs from the others, and so a style of its own. The
    // text behind it makes an entity through which the test can reach that style.
    const auto fonts = [](std::int64_t first, std::int64_t count) {
        W2dEventsBuilder b;
        for (std::int64_t flags = first; flags < first + count; ++flags)
            b.event(DwfOpcode::kFont, tvFont(100, 1024, flags)).text(u"t", {100, 100});
        return b;
    };
    // Both calls work on the drawing from SetUp, since importStream renews the importer but not
    // m_db. Flags 0 and 1 come again in the second import and still get new styles, style2 and
    // style3, instead of sharing the earlier ones. The model space then holds two texts and three
    // texts, in that order.
    ASSERT_EQ(importStream(fonts(0, 2)), 0);
    // The same drawing again: its styles style0 and style1 stay as they are.
    ASSERT_EQ(importStream(fonts(0, 3)), 0);
    const auto entities = modelEntities();
    ASSERT_EQ(entities.size(), 5u);
    std::vector<std::u16string> names;
    for (const auto& e : entities)
    {
        const auto style = checkedCast<WzDbTextStyleTableRecord>(
            checkedCast<WzDbMText>(e.get())->textStyle().openOrThrow(WzDb::kForRead).get());
        names.push_back(tvText(style->getName()));
    }
    const std::vector<std::u16string> expected{u"style0", u"style1", u"style2", u"style3", u"style4"};
    EXPECT_EQ(names, expected);
}

TEST_F(W2dTextAndViewsTest, FontsDifferingOnlyInHeightShareOneStyle)
{
    const auto e = made(W2dEventsBuilder()
                            .event(DwfOpcode::kFont, tvFont(100))
                            .text(u"one", {100, 100})
                            .event(DwfOpcode::kFont, tvFont(200))
                            .text(u"two", {100, 200})
                            .event(DwfOpcode::kFont, tvFont(200, 1024, 0x8))
                            .text(u"three", {100, 300}));
    ASSERT_EQ(e.size(), 3u);
    const auto t0 = checkedCast<WzDbMText>(e[0].get());
    const auto t1 = checkedCast<WzDbMText>(e[1].get());
    const auto t2 = checkedCast<WzDbMText>(e[2].get());
    // The height is kept in each text and not in the style, so heights of 100 and 200 can share
    // one style.
    EXPECT_EQ(t0->textStyle(), t1->textStyle());
    EXPECT_NE(t2->textStyle(), t0->textStyle()) << "other flags, another style";
    EXPECT_NEAR(t1->textHeight() / t0->textHeight(), 2.0, 1e-9);
    EXPECT_TRUE(std::isfinite(t0->textHeight()) && t0->textHeight() > 0.0);
    // The W2D height over the font's (height - internal leading) / ascent.
    const double ratio = m_importer->fontTable.fontEntries[0].heightRatio;
    EXPECT_GE(ratio, 1.0);
    // 100 logical units are 19 mm at the scale of 0.19. The ratio is at least 1, so the text
    // height is 19 mm or less.
    EXPECT_NEAR(t0->textHeight(), 100 * 0.19 / ratio, 1e-9);
}

// A backslash in the text is doubled and a brace gets a backslash in front. Otherwise the
// multiline text would take \P for a paragraph break and the braces for a group.
TEST_F(W2dTextAndViewsTest, FormatCodesGoInFrontOfTheEscapedText)
{
    struct Case
    {
        const char* what;
        std::vector<DwfKitValue> font;
        std::u16string text;
        std::u16string contents;
    };
    // Spacing is divided by 1024 and kept between 0.75 and 4: 4096 gives 4, 512 gives 0.5 and is
    // raised to 0.75, 8192 gives 8 and is lowered to 4. Flags 0x18 join 0x8, which underlines,
    // with 0x10, which draws the line above. The separate underline operand gives the same \L code
    // as the flag.
    const Case cases[] = {
        {"plain", tvFont(100), u"plain", u"plain"},
        {"backslashes and braces", tvFont(100), u"a\\P{b}", u"a\\\\P\\{b\\}"},
        {"spacing 4096", tvFont(100, 4096), u"x", u"\\T4;x"},
        {"spacing 512", tvFont(100, 512), u"x", u"\\T0.75;x"},
        {"spacing 8192 is limited", tvFont(100, 8192), u"x", u"\\T4;x"},
        {"underline and overline", tvFont(100, 1024, 0x18), u"x", u"\\O\\Lx"},
        {"the underline byte", tvFont(100, 1024, 0, 1), u"x", u"\\Lx"},
        {"width and oblique", tvFont(100, 1024, 0, 0, 512, 2048), u"x", u"\\W0.5;\\Q11;x"},
    };
    for (const Case& k : cases)
    {
        const auto e = made(W2dEventsBuilder().event(DwfOpcode::kFont, k.font).text(k.text, {100, 100}));
        ASSERT_EQ(e.size(), 1u) << k.what;
        EXPECT_EQ(tvText(checkedCast<WzDbMText>(e[0].get())->contents()), k.contents) << k.what;
    }
}

// The first two points of the bounds give the baseline at y = 100, the other two the top side at y
// = 0, below it. The importer answers such a box with half a turn and an oblique angle of 0.
TEST_F(W2dTextAndViewsTest, TextPlacedByItsBounds)
{
    // Baseline along +x, its top side pointing down: a mirrored box.
    const auto e = made(W2dEventsBuilder()
                            .event(DwfOpcode::kFont, tvFont(100, 1024, 0x2000))
                            .event(DwfOpcode::kText, {points({{100, 100}}), text(u"m"),
                                                      points({{100, 100}, {300, 100}, {300, 0}, {100, 0}})}));
    ASSERT_EQ(e.size(), 1u);
    const auto t = checkedCast<WzDbMText>(e[0].get());
    EXPECT_NEAR(t->rotation(), kTvPi, 1e-12);
    // Checked in parts, because other codes may stand beside the oblique one; the last character
    // shows that the codes stay in front of the text.
    const std::u16string contents = tvText(t->contents());
    EXPECT_NE(contents.find(u"\\Q0;"), std::u16string::npos);
    EXPECT_EQ(contents.substr(contents.size() - 1), u"m");
}

// The view becomes no entity. Its 1000 x 500 units times 0.19 give 190 x 95, and the centre is
// half of each.
TEST_F(W2dTextAndViewsTest, AViewInTheModelChangesTheActiveViewportRecordOnly)
{
    const auto e = made(W2dEventsBuilder().event(DwfOpcode::kView, {points({{0, 0}, {1000, 500}})}));
    EXPECT_TRUE(e.empty());
    const auto table = checkedCast<WzDbSymbolTable>(m_db->viewportTableId().openOrThrow(WzDb::kForRead).get());
    const auto active =
        checkedCast<WzDbViewportTableRecord>(table->getAt(WzString(u"*Active")).openOrThrow(WzDb::kForRead).get());
    EXPECT_NEAR(active->width(), 190.0, 1e-9);
    EXPECT_NEAR(active->height(), 95.0, 1e-9);
    EXPECT_NEAR(active->centerPoint().x, 95.0, 1e-9);
    EXPECT_NEAR(active->centerPoint().y, 47.5, 1e-9);
}

TEST_F(W2dTextAndViewsTest, ADegenerateViewIsSkippedWithAWarning)
{
    // Both corners have x = 10, so the view has no width. The two entities counted below are the
    // frame's line and the polyline behind the view, as modelEntities still includes the frame.
    made(W2dEventsBuilder().event(DwfOpcode::kView, {points({{10, 0}, {10, 500}})}).polyline({{0, 0}, {5, 5}}));
    EXPECT_EQ(m_importer->warningCount, 1u);
    EXPECT_EQ(modelEntities().size(), 2u) << "the stream goes on";
}

// The colon in the name is replaced by an underscore, so the record has to be looked up as
// "North_1". The second view has no height and gets no record. 500 x 250 times 0.19 gives 95 x
// 47.5.
TEST_F(W2dTextAndViewsTest, NamedViewsAreViewRecords)
{
    made(W2dEventsBuilder()
             .event(DwfOpcode::kNamedView, {text(u"North:1"), points({{0, 0}, {500, 250}})})
             .event(DwfOpcode::kNamedView, {text(u"flat"), points({{0, 0}, {500, 0}})}));
    const auto table = checkedCast<WzDbSymbolTable>(m_db->viewTableId().openOrThrow(WzDb::kForRead).get());
    ASSERT_TRUE(table->has(WzString(u"North_1")));
    EXPECT_FALSE(table->has(WzString(u"flat")));
    const auto view = checkedCast<WzDbViewTableRecord>(table->getAt(WzString(u"North_1")).openOrThrow(WzDb::kForRead).get());
    EXPECT_NEAR(view->width(), 95.0, 1e-9);
    EXPECT_NEAR(view->height(), 47.5, 1e-9);
}

// A viewport with a contour opens a block that takes the lines after it, and the model space gets
// one reference to that block. The viewport with a contour count of 0 ends the block without
// opening another, so the third line goes to the model space.
TEST_F(W2dTextAndViewsTest, ViewportsFillAClippedBlockUntilTheNextViewport)
{
    const auto e = made(W2dEventsBuilder()
                            .event(DwfOpcode::kViewport, {text(u"vp"), integer(1), integer(5),
                                                          points({{0, 0}, {500, 0}, {500, 500}, {0, 500}, {0, 0}})})
                            .polyline({{10, 10}, {20, 20}})
                            .polyline({{30, 10}, {40, 20}})
                            .event(DwfOpcode::kViewport, {text(u"none"), integer(0)})
                            .polyline({{50, 10}, {60, 20}}));
    // The reference, then the line after the viewport without a contour.
    ASSERT_EQ(e.size(), 2u);
    const auto ref = checkedCast<WzDbBlockReference>(e[0].get());
    EXPECT_EQ(ref->colorIndex(), 7);
    EXPECT_EQ(blockEntities(ref->blockTableRecord()).size(), 2u);
    const WzDbSpatialFilterPtr filter = openSpatialFilterOf(ref.get());
    ASSERT_TRUE(filter);
    // Five points are given and the fifth repeats the first, so four remain.
    EXPECT_EQ(filter->boundary().length(), 4u) << "a closed contour clips with one point less";
    EXPECT_TRUE(filter->isEnabled());
    // This line lies outside the block and is mapped like plain geometry: 50 * 0.19 = 9.5.
    EXPECT_NEAR(checkedCast<WzDbLine>(e[1].get())->startPoint().x, 50 * 0.19, 1e-9);
}

} // namespace
