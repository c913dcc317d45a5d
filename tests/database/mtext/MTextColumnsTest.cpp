// Multiline text in columns: how lines split into static and dynamic
// columns by height limits and column breaks, where each column sits by the
// attachment, and the sizes the layout leaves. Glyph boxes are one text size
// per character; lines of height 1 step down by 5/3 after the first.

#include "../text/FixedBoxesMeasurer.h"
#include "MTextFixture.h"

#include <cmath>
#include <map>

#include "geometry/base/WzGeExtents3d.h"

namespace mtext_columns_test
{
// Tests set the columns up through the public setters, force a layout by asking for the width,
// then read the cached fragments and column data from the implementation object.
class MTextColumnsTest : public mtext_test::MTextTest
{
protected:
    // The location is off the origin, so a position that forgets to add it shows up. Callers
    // subtract the 100 again to get column numbers.
    WzSmartPtr<WzDbMText> textOf(const char16_t* contents, int attachment = 1)
    {
        WzSmartPtr<WzDbMText> p = newMText();
        p->setContents(WzString(contents));
        p->setTextHeight(1.0);
        p->setTextStyle(m_standard);
        p->setAttachment(attachment);
        p->setLocation(WzGePoint3d(100.0, 50.0, 0.0));
        return p;
    }
    // The laid-out fragments' texts by the column they start in (x relative
    // to the location, columns 6 apart: width 5, gutter 1).
    std::map<int, std::u16string> byColumn(WzDbMText* p, double left = 0.0)
    {
        // Called for its side effect: measuring lays the text out and fills the cache read below,
        // so the width itself is dropped.
        p->actualWidth();
        std::map<int, std::u16string> out;
        // Fragments are joined in cache order, so "aa" and "bb" of one column give "aabb". The
        // 1e-9 keeps a fragment exactly on a column's edge from rounding down into the column
        // before.
        for (const wzmtext::TextFragment& f : rec(p)->m_layoutCache)
            if (!f.text.empty()) out[int(std::floor((f.position.x - 100.0 - left) / 6.0 + 1e-9))] += f.text;
        return out;
    }
    // A member, so that it exists for the whole of each test body and every layout run there.
    text_test::FixedBoxesInUse m_boxes;
};

// Each line is 2 wide and never wraps in a column of width 5. One to five lines stand 1, 2.67,
// 4.33, 6 and 7.67 high, which decides the splits below.
const char16_t* const kFiveLines = u"aa\\Pbb\\Pcc\\Pdd\\Pee";

TEST_F(MTextColumnsTest, StaticColumnsNeverPassTheirCount)
{
    // Defined height 3: two lines (1 + 5/3) fit a column.
    WzSmartPtr<WzDbMText> p = textOf(kFiveLines);
    p->setStaticColumns(5.0, 1.0, 3);
    p->setDefinedHeight(3.0);
    const std::map<int, std::u16string> columns = byColumn(p.get());
    EXPECT_EQ(columns, (std::map<int, std::u16string>{{0, u"aabb"}, {1, u"ccdd"}, {2, u"ee"}}));
    // Breaks are one fewer than the columns.
    EXPECT_EQ(rec(p.get())->m_columnBreaks, 2);
    EXPECT_DOUBLE_EQ(p->actualWidth(), 3 * 5.0 + 2 * 1.0);

    // More text than three columns hold stays in the third, past the height.
    p->setContents(WzString(u"aa\\Pbb\\Pcc\\Pdd\\Pee\\Pff\\Pgg"));
    EXPECT_EQ(byColumn(p.get()).at(2), u"eeffgg");

    // One short line still spans the three columns.
    p->setContents(WzString(u"a"));
    EXPECT_EQ(byColumn(p.get()).size(), 1u);
    // With static columns the breaks and the width follow the set count, not the columns that hold
    // text: 3 * 5 + 2 * 1 = 17 even for one letter.
    EXPECT_EQ(rec(p.get())->m_columnBreaks, 2);
    EXPECT_DOUBLE_EQ(p->actualWidth(), 17.0);
}

TEST_F(MTextColumnsTest, DynamicColumnsFollowTheirHeights)
{
    struct Case
    {
        const char* name;
        bool autoHeight;
        std::vector<double> heights;
        std::map<int, std::u16string> expected;
        // A count of 0 sets no cap, so text may run on past the stored heights, while 1 keeps
        // every line in the single column although its height is 1.
        int count = -1;  // -1: one per height
    };
    // In the manual case height 1 takes one line, height 5 takes three (4.33, a fourth would need
    // 6), and the last column takes what remains whatever its height. The fifth of the text height
    // is 0.2 here, so 0.1 counts as no limit.
    const Case cases[] = {
        {"auto height: as many columns as needed", true, {}, {{0, u"aabb"}, {1, u"ccdd"}, {2, u"ee"}}},
        {"manual heights 1, 5, 1: one, three, the rest", false, {1.0, 5.0, 1.0}, {{0, u"aa"}, {1, u"bbccdd"}, {2, u"ee"}}},
        {"a first height below a fifth of the text height: no limit", false, {0.1, 1.0}, {{0, u"aabbccddee"}}},
        {"the one column of manual height 0 takes every line", false, {0.0}, {{0, u"aabbccddee"}}},
        {"columns past the stored heights have no limit", false, {1.0}, {{0, u"aa"}, {1, u"bbccddee"}}, 0},
        {"one column of count 1 takes every line", false, {1.0}, {{0, u"aabbccddee"}}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbMText> p = textOf(kFiveLines);
        p->setDynamicColumns(5.0, 1.0, c.autoHeight);
        p->setDefinedHeight(3.0);
        rec(p.get())->editColumns().m_columnHeights = c.heights;
        rec(p.get())->editColumns().m_columnCount = c.autoHeight ? 0 : c.count < 0 ? int(c.heights.size()) : c.count;
        EXPECT_EQ(byColumn(p.get()), c.expected);
        const WzDbMTextImpl* r = rec(p.get());
        // Unlike static columns, dynamic ones count only the columns the text reached, so a single
        // column leaves 0 breaks.
        EXPECT_EQ(r->m_columnBreaks, int(c.expected.size()) - 1);
        ASSERT_EQ(r->columns().m_columnHeightsUsed.size(), c.expected.size());
        if (c.autoHeight)
        {
            for (double used : r->columns().m_columnHeightsUsed) EXPECT_LE(used, 3.0 + 1e-9);
        }
    }
}

TEST_F(MTextColumnsTest, ColumnBreaksStartTheNextColumnWhileTheCountAllows)
{
    WzSmartPtr<WzDbMText> p = textOf(u"a\\Nb\\Nc");
    p->setStaticColumns(5.0, 1.0, 2);
    // Three lines need only 4.33 of the 30, so the column breaks alone split the text.
    p->setDefinedHeight(30.0);
    // The first break moves to the second column; the next finds no column left and acts as a line
    // end, so "c" stays under "b".
    EXPECT_EQ(byColumn(p.get()), (std::map<int, std::u16string>{{0, u"a"}, {1, u"bc"}}));
    p->setDynamicColumns(5.0, 1.0, true);
    EXPECT_EQ(byColumn(p.get()), (std::map<int, std::u16string>{{0, u"a"}, {1, u"b"}, {2, u"c"}}));
}

TEST_F(MTextColumnsTest, BottomRightColumnsEndAtTheLocation)
{
    // Attachment 9 puts the location at the bottom right corner of the whole block of columns.
    WzSmartPtr<WzDbMText> p = textOf(kFiveLines, 9);
    p->setStaticColumns(5.0, 1.0, 3);
    p->setDefinedHeight(3.0);
    p->actualWidth();
    // The block spans 17 to the left of the location; each column's last
    // baseline sits its depth (0.25) above the location's y.
    double right = -1e9;
    std::map<int, double> lowest;
    for (const wzmtext::TextFragment& f : rec(p.get())->m_layoutCache)
    {
        if (f.text.empty()) continue;
        // The block starts at 100 - 17 = 83, so the columns start at 83, 89 and 95, and the last
        // one ends at 100.
        const int column = int(std::floor((f.position.x - (100.0 - 17.0)) / 6.0 + 1e-9));
        right = std::max(right, f.position.x + f.endX);
        lowest[column] = lowest.count(column) ? std::min(lowest[column], f.position.y) : f.position.y;
        EXPECT_GE(f.position.x, 100.0 - 17.0 - 1e-9);
    }
    EXPECT_LE(right, 100.0 + 1e-9);
    ASSERT_EQ(lowest.size(), 3u);
    // Each column is aligned to the bottom by itself: the third holds one line, yet its baseline
    // is as low as the last ones of the two-line columns.
    for (const auto& [column, y] : lowest) EXPECT_NEAR(y, 50.0 + 0.25, 1e-9) << column;
}

TEST_F(MTextColumnsTest, FlowReversedLaysOutAlike)
{
    std::vector<WzGePoint3d> positions[2];
    for (int reversed = 0; reversed < 2; ++reversed)
    {
        WzSmartPtr<WzDbMText> p = textOf(kFiveLines, 5);
        p->setStaticColumns(5.0, 1.0, 3);
        p->setDefinedHeight(3.0);
        // The flag is the only difference between the two runs, so fragments can be compared index
        // by index.
        p->setColumnFlowReversed(reversed == 1);
        p->actualWidth();
        for (const wzmtext::TextFragment& f : rec(p.get())->m_layoutCache) positions[reversed].push_back(f.position);
    }
    ASSERT_EQ(positions[0].size(), positions[1].size());
    for (std::size_t i = 0; i < positions[0].size(); ++i) EXPECT_TRUE(positions[0][i] == positions[1][i]) << i;
}

TEST_F(MTextColumnsTest, HostileColumnDataStaysBounded)
{
    struct Case
    {
        const char* name;
        int count;
        double width, gutter;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Each case spoils one value and keeps the others at 3 columns, width 5 and gutter 1.
    for (const Case c : {Case{"a count past any file's", 32767, 5.0, 1.0}, Case{"a negative count", -4, 5.0, 1.0},
                         Case{"an infinite width", 3, inf, 1.0}, Case{"a NaN gutter", 3, 5.0, std::nan("")}})
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbMText> p = textOf(kFiveLines);
        p->setStaticColumns(5.0, 1.0, 3);
        p->setDefinedHeight(3.0);
        WzDbMTextImpl* r = rec(p.get());
        // The fields are written directly, after the setters, so the layout meets the raw values
        // as a file could hold them.
        r->editColumns().m_columnCount = c.count;
        r->editColumns().m_columnWidth = c.width;
        r->editColumns().m_columnGutter = c.gutter;
        // Drops any cached layout so that the width is measured from the values just written.
        r->clearLayoutCache();
        const double w = p->actualWidth();
        EXPECT_TRUE(std::isfinite(w));
        // Breaks normally follow the static count, so 32767 would give 32766 of them without a
        // cap.
        EXPECT_LE(r->m_columnBreaks, 100);
        for (const wzmtext::TextFragment& f : r->m_layoutCache)
            EXPECT_TRUE(std::isfinite(f.position.x) && std::isfinite(f.position.y));
        WzGeExtents3d box;
        p->geomExtentsByBox(box);
        EXPECT_TRUE(box.isValidExtents());
    }
}
} // namespace mtext_columns_test
