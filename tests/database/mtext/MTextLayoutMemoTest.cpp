// The layout memo of a text: a layout asked for again with the same inputs
// is taken from the memo exactly as the engines made it, and any input the
// engines read that differs lays the text out again. Glyph boxes are one
// text size per character (times the x scale).

#include "../text/FixedBoxesMeasurer.h"
#include "MTextFixture.h"

#include <functional>
#include <vector>

#include "database/mtext/WzMTextLayoutMemo.h"

namespace mtext_layout_memo_test
{
// One layout's arguments as a plain value, so a test can change a single field and lay out again
// with the rest equal.
struct Inputs
{
    WzMTextRendererData r;
    WzMTextColumnsData columns;
    WzGiTextStyle style;
    std::uint8_t readerFlag = 0;
};

// What one layout leaves behind. The layout reads and writes the renderer and column data in
// place, so both come back here with their measures next to the fragments.
struct Laid
{
    WzMTextRendererData r;
    WzMTextColumnsData columns;
    std::vector<wzmtext::TextFragment> fragments;
};

class MTextLayoutMemoTest : public mtext_test::MTextTest
{
protected:
    // Starts each case from the same text. At one unit per character, "epsilonzetaeta" is 14 wide
    // against a width of 9, so the text both wraps and meets a word too long for its line.
    static Inputs baseInputs()
    {
        Inputs in;
        in.r.m_contents = WzString(u"{\\C1;alpha} beta gamma\\Pdelta epsilonzetaeta theta");
        in.r.m_textHeight = 1.0;
        in.r.m_width = 9.0;
        in.r.m_location = WzGePoint3d(3.0, -2.0, 0.5);
        in.style.set(WzString(u"txt.shx"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
        in.style.setShxFont(true);
        return in;
    }
    // Lays out copies, so the caller's inputs stay as they were and can be used again. With a null
    // memo the result comes straight from the engines, which the tests use as the reference.
    static Laid layOut(const Inputs& in, WzMTextLayoutMemo* pMemo)
    {
        Laid out{in.r, in.columns, {}};
        WzDbMTextImpl::layoutRendererData(nullptr, in.style, out.r, &out.columns, out.fragments, in.readerFlag,
                                          pMemo);
        return out;
    }
    // Its count of measuring calls shows whether the engines ran, which equal results alone cannot
    // tell.
    text_test::FixedBoxesInUse m_boxes;
};

// Compares exactly, with no tolerance: one case moves the location by the smallest step a double
// has near -2, and that must count as a difference.
bool samePoint(const WzGePoint3d& a, const WzGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Bit for bit: the fragments' places, texts and sizes, the measures and the
// columns' used sizes.
bool sameLayout(const Laid& a, const Laid& b)
{
    // Must come first, since the loop indexes both lists by the length of the first.
    if (a.fragments.size() != b.fragments.size()) return false;
    for (std::size_t i = 0; i < a.fragments.size(); ++i)
    {
        const wzmtext::TextFragment& f = a.fragments[i];
        const wzmtext::TextFragment& g = b.fragments[i];
        // Of the style only the size and x scale are compared, so a change elsewhere in it shows
        // only through places or measures.
        if (!samePoint(f.position, g.position) || f.text != g.text || f.style->textSize() != g.style->textSize() ||
            f.style->xScale() != g.style->xScale())
            return false;
    }
    return a.r.m_actualWidth == b.r.m_actualWidth && a.r.m_actualHeight == b.r.m_actualHeight &&
           a.r.m_firstLineAscent == b.r.m_firstLineAscent && a.r.m_lastLineDescent == b.r.m_lastLineDescent &&
           a.r.m_columnBreaks == b.r.m_columnBreaks && a.r.m_longWordMet == b.r.m_longWordMet &&
           a.r.m_verticalLayout == b.r.m_verticalLayout && a.r.m_width == b.r.m_width &&
           a.columns.m_columnWidthsUsed == b.columns.m_columnWidthsUsed &&
           a.columns.m_columnHeightsUsed == b.columns.m_columnHeightsUsed &&
           a.columns.m_lastColumnHeight == b.columns.m_lastColumnHeight;
}

// Adds columns to the base inputs: three of width 9 with a gutter of 1. The height of 2 is the
// value the "defined height" case later raises to 5.
void toColumns(Inputs& in)
{
    in.columns.m_columnType = 1;
    in.columns.m_columnCount = 3;
    in.columns.m_columnWidth = 9.0;
    in.columns.m_columnGutter = 1.0;
    in.r.m_definedHeight = 2.0;
}

TEST_F(MTextLayoutMemoTest, SameInputsGiveTheLayoutTheEnginesMade)
{
    for (const bool columned : {false, true})
    {
        SCOPED_TRACE(columned ? "columns" : "plain");
        Inputs in = baseInputs();
        if (columned) toColumns(in);
        const Laid fresh = layOut(in, nullptr);
        // Keeps the comparisons below from passing on empty or trivial layouts.
        ASSERT_GT(fresh.fragments.size(), 3u);
        WzMTextLayoutMemo memo;
        const Laid first = layOut(in, &memo);
        const Laid second = layOut(in, &memo);
        EXPECT_TRUE(sameLayout(first, fresh));
        EXPECT_TRUE(sameLayout(second, fresh));
        // Laid out anew, not recalled, once the memo is cleared or copied.
        memo.clear();
        // This call also fills the memo again, which the last check of the loop relies on.
        EXPECT_TRUE(sameLayout(layOut(in, &memo), fresh));
        const WzMTextLayoutMemo copy(memo);
        m_boxes.boxes.calls = 0;
        layOut(in, const_cast<WzMTextLayoutMemo*>(&copy));
        EXPECT_GT(m_boxes.boxes.calls, 0);
        // The original memo must still hold its layout after being copied; no measuring at all
        // proves it was recalled.
        m_boxes.boxes.calls = 0;
        layOut(in, &memo);
        EXPECT_EQ(m_boxes.boxes.calls, 0);
    }
}

TEST_F(MTextLayoutMemoTest, AnyInputTheLayoutReadsLaysTheTextOutAgain)
{
    struct Case
    {
        const char* name;
        bool columned;
        std::function<void(Inputs&)> change;
    };
    // The text height case uses the next double above 1.0, so a memo that compared with a
    // tolerance would wrongly give back the old layout.
    const Case cases[] = {
        {"contents", false, [](Inputs& in) { in.r.m_contents = WzString(u"alpha beta gamma\\Pdelta"); }},
        {"text height", false, [](Inputs& in) { in.r.m_textHeight = 1.0000000000000002; }},
        {"width", false, [](Inputs& in) { in.r.m_width = 14.0; }},
        {"location", false, [](Inputs& in) { in.r.m_location.y = -2.0000000000000004; }},
        {"direction", false, [](Inputs& in) { in.r.m_direction = WzGeVector3d(0.6, 0.8, 0.0); }},
        {"normal", false, [](Inputs& in) { in.r.m_normal = WzGeVector3d(0.0, 0.0, -1.0); }},
        {"attachment", false, [](Inputs& in) { in.r.m_attachment = 9; }},
        {"line spacing", false, [](Inputs& in) { in.r.m_lineSpacingFactor = 1.5; }},
        {"line spacing style", false,
         [](Inputs& in) {
             in.r.m_lineSpacingFactor = 0.5;
             in.r.m_lineSpacingStyle = 2;
         }},
        {"long words broken", false,
         [](Inputs& in) {
             // At width 5 the 14-character word needs at least three pieces.
             in.r.m_width = 5.0;
             in.r.m_breakLongWords = true;
         }},
        {"reader flag", false, [](Inputs& in) { in.readerFlag = 1; }},
        {"style x scale", false, [](Inputs& in) { in.style.setXScale(0.5); }},
        {"style TrueType", false,
         [](Inputs& in) { in.style.setTrueTypeDescription(WzString(u"DejaVu Sans"), 34); }},
        {"style vertical", false, [](Inputs& in) { in.style.setVertical(true); }},
        {"column width", true, [](Inputs& in) { in.columns.m_columnWidth = 12.0; }},
        {"column count", true, [](Inputs& in) { in.columns.m_columnCount = 1; }},
        {"defined height", true, [](Inputs& in) { in.r.m_definedHeight = 5.0; }},
        {"no columns", true, [](Inputs& in) { in.columns.m_columnType = 0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Inputs in = baseInputs();
        if (c.columned) toColumns(in);
        WzMTextLayoutMemo memo;
        const Laid before = layOut(in, &memo);
        c.change(in);
        const Laid fresh = layOut(in, nullptr);
        // If the change left the layout equal, a stale recall would look correct and the next
        // check would prove nothing.
        ASSERT_FALSE(sameLayout(fresh, before)) << "the change must matter to the layout";
        EXPECT_TRUE(sameLayout(layOut(in, &memo), fresh));
        // And back: the memo held the changed layout, the first comes again.
        Inputs back = baseInputs();
        if (c.columned) toColumns(back);
        EXPECT_TRUE(sameLayout(layOut(back, &memo), before));
    }
}
} // namespace mtext_layout_memo_test
