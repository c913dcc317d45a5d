// Vertical multiline text against glyph boxes that run down the column: each
// character steps one text size down, its box one text size wide centred on
// the pen ([-0.5, 0.5] x scale) from the pen's height down to its last inked
// character; trailing blanks add length but no box. Columns, their step,
// the attachment, the plane, the engine choice and hostile sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../text/FixedBoxesMeasurer.h"
#include "MTextFixture.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "gi/WzGiViewport.h"

namespace mtext_vertical_test
{
using namespace wzmtext;

// Horizontal styles measure as the fixed boxes do; vertical ones down.
class ColumnBoxes : public text_test::FixedBoxes
{
public:
    // Takes over only for vertical styles. With size 1 and scale 1, "ab " has 3 characters, 2 of
    // them inked: the pen ends at y = -3 while the box runs from (-0.5, -2) to (0.5, 0).
    void extents(WzDbDatabase* pDb, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo,
                 WzGePoint3d& hi, WzGePoint3d* pEnd) const override
    {
        if (!style.isVertical()) return FixedBoxes::extents(pDb, style, text, lo, hi, pEnd);
        const double size = style.textSize(), half = 0.5 * size * style.xScale();
        int n = text.getLength(), inked = n;
        while (inked > 0 && text.chars()[inked - 1] == u' ') --inked;
        // The end point counts every character and is set before the return for uninked text, so a
        // run of blanks still moves the pen although its box stays a point at the origin.
        if (pEnd) *pEnd = WzGePoint3d(0.0, -n * size, 0.0);
        lo = hi = WzGePoint3d::kOrigin;
        if (inked == 0) return;
        lo = WzGePoint3d(-half, -inked * size, 0.0);
        hi = WzGePoint3d(half, 0.0, 0.0);
        ++calls;
    }
};

// Puts the column boxes in place as the text measurer for its own lifetime and gives the previous
// one back at the end. It can't be copied: a copy would hold boxes that were never installed, and
// its destructor would restore the measurer too early.
class ColumnBoxesInUse
{
public:
    ColumnBoxesInUse() : m_pPrevious(setTextMeasurer(&boxes)) {}
    ~ColumnBoxesInUse() { setTextMeasurer(m_pPrevious); }
    ColumnBoxesInUse(const ColumnBoxesInUse&) = delete;
    ColumnBoxesInUse& operator=(const ColumnBoxesInUse&) = delete;
    // Declared ahead of m_pPrevious because members are built in declaration order: the boxes must
    // exist before the initializer of m_pPrevious hands out their address.
    ColumnBoxes boxes;

private:
    const WzDbTextMeasurer* m_pPrevious;
};

struct Placed
{
    std::u16string text;
    double x, y;
};

// Fragments without characters are dropped, so the expected lists name only what carries text, in
// the order the layout put it out.
std::vector<Placed> texts(const std::vector<TextFragment>& out)
{
    std::vector<Placed> got;
    for (const TextFragment& f : out)
        if (!f.text.empty()) got.push_back({f.text, f.position.x, f.position.y});
    return got;
}

void expectPlaced(const std::vector<TextFragment>& out, const std::vector<Placed>& want, const char* what)
{
    const auto got = texts(out);
    // The sizes must agree before the loop indexes both lists. A mismatch leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ(got[i].text, want[i].text) << what << " " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " " << i;
    }
}

class MTextVerticalTest : public ::testing::Test
{
protected:
    // The data goes in and comes out: the layout writes the resulting sizes and flags into it, and
    // the tests read them after the call. Only the vertical flag is set on the style here; the
    // text height comes from the data.
    std::vector<TextFragment> layout(const std::u16string& contents, LayoutData& data)
    {
        WzGiTextStyle style;
        style.setVertical(true);
        std::vector<TextFragment> out;
        layoutMTextVertical(data, WzString(contents.data(), int(contents.size())), style, nullptr, out);
        return out;
    }
    // Spacing style 1 is at-least spacing and 2 is exactly spacing; the defaults give columns that
    // are kPitch apart.
    static LayoutData at(double width, int attachment, int spacingStyle = 1, double factor = 1.0)
    {
        LayoutData data;
        data.textHeight = 1.0;
        data.width = width;
        data.attachment = attachment;
        data.lineSpacingStyle = spacingStyle;
        data.lineSpacingFactor = factor;
        return data;
    }
    ColumnBoxesInUse m_boxes;
};

// At height 1 and factor 1 a column of one text size's width steps on by
// 1/3 + 1/2 + 2/3 under at-least spacing, by 2 under exactly spacing.
constexpr double kPitch = 1.5;

// Each expected x is the pen in the middle of its column, half a text size in from the column's
// edge. Two columns therefore span 0.5 + 1.5 + 0.5 = 2.5, which is the p + 1 of the table.
TEST_F(MTextVerticalTest, ColumnsStepAcrossAndTheAttachmentAnchorsTheBlock)
{
    struct Case
    {
        const char* name;
        const char16_t* contents;
        double width;
        int attachment, spacingStyle;
        double factor;
        double actualWidth, actualHeight;
        std::vector<Placed> placed;
    };
    const double p = kPitch;
    // Middle centre, traced: the block is 2.5 wide, so the first pen stands at 0.5 - 1.25 = -0.75,
    // and a column 2 long starts 1 above the location. Under exactly spacing the step is 2 x 1.5 =
    // 3, so three columns span 3 + 3 + 1 = 7. In the wrapped case "ab cd" needs 5 against a width
    // of 3, so each word gets its own column, and the height is 2 rather than 3 because the blank
    // at the break does not count.
    const Case cases[] = {
        {"top left: the first column's box starts at the location", u"ab\\Pcd", 0.0, 1, 1, 1.0, p + 1.0, 2.0,
         {{u"ab", 0.5, 0.0}, {u"cd", 0.5 + p, 0.0}}},
        {"middle centre: centred across and down", u"ab\\Pcd", 0.0, 5, 1, 1.0, p + 1.0, 2.0,
         {{u"ab", 0.5 - (p + 1.0) / 2.0, 1.0}, {u"cd", 0.5 + p - (p + 1.0) / 2.0, 1.0}}},
        {"bottom right: ends at the location", u"ab\\Pcd", 0.0, 9, 1, 1.0, p + 1.0, 2.0,
         {{u"ab", 0.5 - (p + 1.0), 2.0}, {u"cd", 0.5 + p - (p + 1.0), 2.0}}},
        {"middle left: each column centred on its own length", u"abcd\\Pe", 0.0, 4, 1, 1.0, p + 1.0, 4.0,
         {{u"abcd", 0.5, 2.0}, {u"e", 0.5 + p, 0.5}}},
        {"exactly spacing 1.5: columns 3 apart", u"ab\\Pcd\\Pe", 0.0, 1, 2, 1.5, 3.0 + 3.0 + 1.0, 2.0,
         {{u"ab", 0.5, 0.0}, {u"cd", 3.5, 0.0}, {u"e", 6.5, 0.0}}},
        {"at-least factor 2 doubles the step", u"a\\Pb", 0.0, 1, 1, 2.0, 2.0 * p + 1.0, 1.0,
         {{u"a", 0.5, 0.0}, {u"b", 0.5 + 2.0 * p, 0.0}}},
        {"wrapped at blanks against the width; trailing blanks dropped", u"ab cd ef", 3.0, 1, 1, 1.0,
         2.0 * p + 1.0, 2.0, {{u"ab", 0.5, 0.0}, {u"cd", 0.5 + p, 0.0}, {u"ef", 0.5 + 2.0 * p, 0.0}}},
        {"a fraction: upper above lower down the column, a wider step", u"a\\S1/2;b", 0.0, 1, 1, 1.0, 1.0, 4.0,
         {{u"a", 0.5, 0.0}, {u"1", 0.5, -1.0}, {u"2", 0.5, -2.0}, {u"b", 0.5, -3.0}}},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, since the layout writes its results into it.
        LayoutData data = at(c.width, c.attachment, c.spacingStyle, c.factor);
        const auto out = layout(c.contents, data);
        EXPECT_TRUE(data.verticalLayout) << c.name;
        EXPECT_NEAR(data.actualWidth, c.actualWidth, 1e-9) << c.name;
        EXPECT_NEAR(data.actualHeight, c.actualHeight, 1e-9) << c.name;
        // Stays 1 whether the text fills one, two or three vertical columns, so it is no count of
        // those.
        EXPECT_EQ(data.columnBreaks, 1) << c.name;
        expectPlaced(out, c.placed, c.name);
        for (const TextFragment& f : out) EXPECT_TRUE(f.style->isVertical()) << c.name;
    }
}

// The width limits how far a column runs down, not how far the block runs across. "a bc" is
// exactly 4 long and still fits; a further " d" would make it 6.
TEST_F(MTextVerticalTest, WrappedColumnsNeverPassTheWidthAndIndentsDoNotApply)
{
    // Columns of at most 4 characters: each holds as many words as fit.
    LayoutData data = at(4.0, 1);
    // The leading code asks for a first-line indent of 2 and a left indent of 3; if either
    // applied, some column would start away from y = 0.
    const auto out = layout(u"\\pi2,l3;a bc d efgh ij", data);
    const auto got = texts(out);
    const std::vector<std::u16string> want{u"a bc", u"d", u"efgh", u"ij"};
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ(got[i].text, want[i]) << i;
        EXPECT_LE(double(got[i].text.size()), 4.0) << i;
        EXPECT_NEAR(got[i].y, 0.0, 1e-12) << "no first-line or left indent, column " << i;
        EXPECT_NEAR(got[i].x, 0.5 + kPitch * double(i), 1e-9) << i;
    }
    // No column could still take the next word.
    EXPECT_GT(double(want[0].size() + 1 + want[1].size()), 4.0);
    // The first two breaks were needed: 4 + 1 + 1 and 1 + 1 + 4 both come to 6, past the limit of
    // 4. Without this check, a layout that breaks too early could pass the length test above.
    EXPECT_GT(double(want[1].size() + 1 + want[2].size()), 4.0);
    EXPECT_NEAR(data.actualHeight, 4.0, 1e-9);
}

// In local axes the pens are at (0.5, 0) and (2, 0). Turned a quarter and moved to the location
// they become (3, -1.5) and (3, 0), so the columns now follow one another along world y.
TEST_F(MTextVerticalTest, TheBlockTurnsAboutTheLocationIntoTheTextsPlane)
{
    LayoutData data = at(0.0, 1);
    data.location = WzGePoint3d(3.0, -2.0, 1.5);
    data.direction = WzGeVector3d(0.0, 1.0, 0.0);
    const auto out = layout(u"ab\\Pcd", data);
    // Local x runs along world y, local y along world -x.
    expectPlaced(out, {{u"ab", 3.0, -1.5}, {u"cd", 3.0, -2.0 + 0.5 + kPitch}}, "turned a quarter");
    for (const TextFragment& f : out) EXPECT_NEAR(f.position.z, 1.5, 1e-12);
}

// Empty text is centred here, so a block of no size must still give exact zeros. The second text
// combines bad numbers with out-of-range choices, and only finite results are asked of it, not
// particular ones.
TEST_F(MTextVerticalTest, EmptyAndHostileTextsStayBoundedAndFinite)
{
    LayoutData empty = at(0.0, 5);
    const auto none = layout(u"", empty);
    EXPECT_TRUE(texts(none).empty());
    EXPECT_EQ(empty.actualWidth, 0.0);
    EXPECT_EQ(empty.actualHeight, 0.0);

    const double nan = std::nan(""), inf = HUGE_VAL;
    LayoutData bad = at(nan, 42, 7, nan);
    bad.textHeight = -inf;
    bad.location = WzGePoint3d(nan, 0.0, inf);
    bad.direction = WzGeVector3d(0.0, 0.0, 0.0);
    // Besides the bad data, the contents bring empty paragraphs, a fraction and a relative height
    // factor near the largest double, which can overflow once multiplied.
    const auto out = layout(u"ab\\Pc\\S1/2;d\\P\\P{\\H1e308x;x}", bad);
    // Some text must come out, or the loop over the fragments would pass without checking a thing.
    EXPECT_FALSE(texts(out).empty());
    for (const TextFragment& f : out)
        EXPECT_TRUE(std::isfinite(f.position.x) && std::isfinite(f.position.y) && std::isfinite(f.position.z));
    EXPECT_TRUE(std::isfinite(bad.actualWidth) && std::isfinite(bad.actualHeight));
}

class MTextVerticalEntityTest : public mtext_test::MTextTest
{
protected:
    // As a member of the derived fixture it is installed after the base is built and taken out
    // before the base is destroyed.
    ColumnBoxesInUse m_boxes;
};

// Flow 3 wins over a horizontal style and flow 1 over a vertical one; only flow 5 leaves the
// choice to the style. The width tells the engines apart: "ab" over "cd" is 2 wide in lines, but
// 2.5 in columns.
TEST_F(MTextVerticalEntityTest, FlowDirectionAndTheStylesVerticalFlagChooseTheEngine)
{
    const auto pVertical = checkedCast<WzDbTextStyleTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
    pVertical->setIsVertical(true);
    const WzDbObjectId vertical = addSymbolRecord(m_pDb->textStyleTableId(), pVertical.get(), WzString(u"V"));
    struct Case
    {
        const char* name;
        int flow;
        bool verticalStyle, laidOutVertically;
    };
    const Case cases[] = {
        {"top to bottom", 3, false, true},
        {"by style, a vertical style", 5, true, true},
        {"by style, a horizontal style", 5, false, false},
        {"left to right, even in a vertical style", 1, true, false},
    };
    for (const Case& c : cases)
    {
        WzSmartPtr<WzDbMText> p = newMText();
        p->setContents(WzString(u"ab\\Pcd"));
        p->setTextHeight(1.0);
        p->setTextStyle(c.verticalStyle ? vertical : m_standard);
        p->setFlowDirection(c.flow);
        p->setAttachment(1);
        // Setting the properties lays nothing out. The flag changes only once a size is asked for,
        // so this check has to come before actualWidth() and the last one after it.
        EXPECT_EQ(rec(p.get())->m_verticalLayout, false) << c.name;
        if (c.laidOutVertically)
        {
            EXPECT_NEAR(p->actualWidth(), kPitch + 1.0, 1e-9) << c.name;
            EXPECT_NEAR(p->actualHeight(), 2.0, 1e-9) << c.name;
        }
        else
            EXPECT_NEAR(p->actualWidth(), 2.0, 1e-9) << c.name;
        EXPECT_EQ(rec(p.get())->m_verticalLayout, c.laidOutVertically) << c.name;
    }
}
// A view turned about a slanted axis and moved: its eye axes in model space.
class TurnedView : public WzGiDummyViewport
{
public:
    WzGeMatrix3d eyeToModelTransform() const override
    {
        // The rotation applies first, then the move. Dividing (1, 2, 2) by its length 3 makes the
        // axis a unit vector.
        return WzGeMatrix3d::translation(WzGeVector3d(5.0, -7.0, 2.0)) *
               WzGeMatrix3d::rotation(0.7, WzGeVector3d(1.0, 2.0, 2.0) / 3.0, WzGePoint3d(1.0, 1.0, 1.0));
    }
};

TEST_F(MTextVerticalEntityTest, TextFacingTheViewTakesTheViewsAxesInAModelView)
{
    WzStaticRxObject<TurnedView> view;
    const WzGeMatrix3d m = view.eyeToModelTransform();
    // Vectors take only the turn and not the move, so these are the view's own directions. The
    // slanted axis keeps them apart from the world axes and from the text's direction, so no case
    // can pass with another one's axes.
    const WzGeVector3d eyeX = WzGeVector3d(1.0, 0.0, 0.0).transformBy(m), eyeZ = WzGeVector3d(0.0, 0.0, 1.0).transformBy(m);
    struct Case
    {
        const char* name;
        bool follow, withView;
        int tileMode;
        WzGeVector3d x, z;
    };
    const WzGeVector3d dir(0.0, 1.0, 0.0), worldX(1.0, 0.0, 0.0), worldZ(0.0, 0.0, 1.0);
    const Case cases[] = {
        {"its own axes", false, true, 0, dir, worldZ},
        {"facing a model view", true, true, 0, eyeX, eyeZ},
        {"facing the view of a tiled model", true, true, 1, worldX, worldZ},
        {"facing no view", true, false, 0, worldX, worldZ},
    };
    // The view's axes count only when the text follows a view, a view is given and the tile value
    // is 0. Text that follows without the other two falls back to world x and z, not to its own
    // direction.
    for (const Case& c : cases)
    {
        WzMTextRendererData r;
        r.m_direction = dir;
        r.m_axesFollowView = c.follow;
        r.m_pAxesView = c.withView ? &view : nullptr;
        r.m_axesViewValue = std::uint8_t(c.tileMode);
        WzGeVector3d x, y, z;
        r.getAxes(x, y, z);
        EXPECT_TRUE(x.isEqualTo(c.x, WzGeTolerance(1e-12, 1e-12))) << c.name;
        EXPECT_TRUE(z.isEqualTo(c.z, WzGeTolerance(1e-12, 1e-12))) << c.name;
        // The axes must be right-handed: for the text's own axes, z (0, 0, 1) crossed with x (0,
        // 1, 0) gives y = (-1, 0, 0).
        EXPECT_TRUE(y.isEqualTo(c.z.crossProduct(c.x), WzGeTolerance(1e-12, 1e-12))) << c.name;
    }
}

} // namespace mtext_vertical_test
