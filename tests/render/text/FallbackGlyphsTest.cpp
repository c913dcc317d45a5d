// Characters a shape font lacks, drawn in the outline face the host names
// for them, keep the text's run: in vertical text the glyph is centred on
// the column and the pen goes on below it, as the shape glyphs around it
// step down their column.

#include <gtest/gtest.h>

#include <vector>

#include "gi/WzGiTextStyle.h"
#include "platform/WzFontCatalogue.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/layout/LayoutFixture.h"

namespace fallback_glyphs_test
{
using shxtest::Shape;

// Records the shape glyphs' strokes and where each outline text goes.
class Sink : public RecordingSink
{
public:
    void textProc(const WzGePoint3d& position, const WzGeVector3d&, const WzGeVector3d&, const char16_t*,
                  std::int32_t, bool, const WzGiTextStyle*, const WzGeVector3d*) override
    {
        outlines.push_back(position);
    }
    std::vector<WzGePoint3d> outlines;
};

class FallbackGlyphsTest : public layouttest::LayoutHelperTest
{
};

TEST_F(FallbackGlyphsTest, VerticalTextStepsDownPastAFallbackGlyph)
{
    if (!wz::platform::fontCatalogue().hasFamily(u"WenQuanYi Micro Hei"))
        GTEST_SKIP() << "the WenQuanYi fonts are not installed";
    // "A" draws a stroke 4 to the east; in vertical text (code 14) the pen
    // then goes back west and 8 down: the column's next cell.
    const shxtest::Bytes bytes = shxtest::shapeFont(
        {shxtest::infoShape("column", 8, 2, 2), Shape{65, "A", {1, 0x40, 2, 14, 0x48, 14, 0x8C}}});
    const WzFontPtr pFont = fontFromBytes(bytes);
    ASSERT_TRUE(pFont);
    const WzDbDatabasePtr db = newDatabase();
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    WzGiTextStyle style;
    style.set(WzString(u"column.shx"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    style.setLoadedFont(WzRxObjectPtr(pFont.get()));
    style.setFontsLoaded(true);
    style.setShxFont(true);
    style.setVertical(true);
    Sink sink;
    context->drawText(&sink, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0),
                      u"A\u4e2dA", -1, false, &style, nullptr);
    ASSERT_EQ(sink.polylines.size(), 2u);
    ASSERT_EQ(sink.outlines.size(), 1u);
    const WzGePoint3d first = sink.polylines[0].points.front(), second = sink.polylines[1].points.front();
    const WzGePoint3d cjk = sink.outlines[0];
    // "A" leaves the pen 1 down (8 of the font's 8 units above the
    // baseline). The fallback glyph, as tall as the font's capitals, fills
    // the cell below that, centred on the column; the second "A" is in the
    // first one's column, under it.
    EXPECT_NEAR(cjk.y, -2.0, 1e-9);
    EXPECT_LT(cjk.x, first.x - 0.2);
    EXPECT_NEAR(second.x, first.x, 1e-9);
    EXPECT_NEAR(second.y, -2.0, 1e-9);
    // Measured as drawn: the pen ends a cell below the second "A".
    WzGePoint3d lo, hi, end;
    context->textExtentsBox(style, u"A\u4e2dA", -1, 0, lo, hi, &end);
    EXPECT_NEAR(end.x, 0.0, 1e-9);
    EXPECT_NEAR(end.y, -3.0, 1e-9);
}
}  // namespace fallback_glyphs_test
