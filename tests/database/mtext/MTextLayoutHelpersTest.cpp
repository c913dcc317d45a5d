// The small pieces of multiline-text layout: attachment parts and mirrors,
// the mirror choice on a mirrored text, the text axes, one vertical step of a
// line, fragment adjustments and texts, and the code strings.

#include <gtest/gtest.h>

#include <cmath>

#include "database/mtext/WzMTextLayoutHelpers.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

namespace mtext_layout_helpers_test
{
TEST(MTextLayoutHelpersTest, AttachmentParts)
{
    const int horizontal[] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    for (int a = 0; a <= 10; ++a) EXPECT_EQ(mtextHorizontalPart(a), horizontal[a]) << a;
    // Setting the horizontal part keeps the row; outside 4..9 counts as top.
    EXPECT_EQ(mtextWithHorizontalPart(5, 2), 6);
    EXPECT_EQ(mtextWithHorizontalPart(9, 0), 7);
    EXPECT_EQ(mtextWithHorizontalPart(12, 1), 2);
    // Setting the vertical part keeps the column; centre and right only.
    EXPECT_EQ(mtextWithVerticalPart(2, 1), 8);
    EXPECT_EQ(mtextWithVerticalPart(9, 3), 3);
    EXPECT_EQ(mtextWithVerticalPart(4, 2), 4);
    EXPECT_EQ(mtextWithVerticalPart(0, 1), 7);
    for (int bad : {-1, 3})
        EXPECT_THROW(mtextWithHorizontalPart(1, bad), WzError);
    for (int bad : {0, 4})
        EXPECT_THROW(mtextWithVerticalPart(1, bad), WzError);
    // Mirrors.
    const int horizontalMirror[] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 3};
    const int verticalMirror[] = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3, 7};
    for (int a = 0; a <= 10; ++a)
    {
        EXPECT_EQ(mtextMirroredHorizontally(a), horizontalMirror[a]) << a;
        EXPECT_EQ(mtextMirroredVertically(a), verticalMirror[a]) << a;
    }
}

TEST(MTextLayoutHelpersTest, MirrorChoice)
{
    const struct
    {
        double u, b, w, v;
        bool horizontal;
    } cases[] = {
        {1, 0, -1, 0, true},          // reading backward after a mirror in Y
        {1, 0, 1, 0, false},          // upside down after a mirror in X
        {1, 0, 0, -1, true},          // straight down
        {1, 0, 0, 1, false},          // straight up
        {-1, 0, 1, 0, true},          // an old backward text turned forward
        {0, 1, -0.5, 0.5, true},      // old straight up, new leaning left
        {0, 1, 0.5, 0.5, false},
        {0, 1, 0, -1, true},          // up turned to down: the last rule
        {0, -1, 0, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mtextIsHorizontalMirror(c.u, c.b, c.w, c.v), c.horizontal) << c.u << c.b << c.w << c.v;
}

TEST(MTextLayoutHelpersTest, TextAxes)
{
    const WzGeVector3d direction(0.0, 2.0, 0.0), normal(0.0, 0.0, 1.0);
    WzGeVector3d x, y, n;
    mtextAxes({&direction, &normal, false, false, nullptr}, x, y, n);
    EXPECT_NEAR(y.x, -1.0, 1e-12);
    EXPECT_NEAR(y.length(), 1.0, 1e-12);
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(M_PI / 2, WzGeVector3d(1.0, 0.0, 0.0), WzGePoint3d());
    mtextAxes({&direction, &normal, true, false, &turn}, x, y, n);
    EXPECT_NEAR(x.x, 1.0, 1e-12);
    EXPECT_NEAR(n.y, -1.0, 1e-12);
    mtextAxes({&direction, &normal, true, true, &turn}, x, y, n);
    EXPECT_NEAR(n.z, 1.0, 1e-12);
    EXPECT_NEAR(y.y, 1.0, 1e-12);
}

TEST(MTextLayoutHelpersTest, VerticalStep)
{
    struct Case
    {
        WzMTextLineStep line;
        bool p, q;
        double y, expectedY;
        bool expectedP, expectedQ;
    };
    const double g = 2.0;
    const Case cases[] = {
        {{1, 1, 5, 2, true}, false, false, 0, 1 - 2, true, false},   // + g/2, then - (h - e) / 2
        {{1, -1, 5, 2, true}, false, true, 0, -1 - 2.5, true, false},
        {{1, 1, 5, 3, true}, true, false, 0, 1 - 5, false, true},
        {{1, 1, 5, 3, true}, false, false, 0, 2 - 5, false, true},
        {{1, 1, 5, 1, true}, true, false, 0, -1, false, false},
        {{1, 1, 5, 1, true}, false, true, 0, -2, false, false},
        {{1, 1, 5, 7, true}, true, true, 0, 0, true, true},
        {{-1, 1, 5, 1, false}, true, false, 0, 0, true, false},
        {{1, 1, 5, 1, false}, true, false, 0, -2, true, false},
        {{1, 1, 5, 1, false}, false, true, 0, -5, false, true},
    };
    for (const Case& c : cases)
    {
        double y = c.y;
        bool p = c.p, q = c.q;
        mtextVerticalStep(c.line, y, p, q, g);
        EXPECT_DOUBLE_EQ(y, c.expectedY);
        EXPECT_EQ(p, c.expectedP);
        EXPECT_EQ(q, c.expectedQ);
    }
}

TEST(MTextLayoutHelpersTest, FragmentAccessorsAndCodes)
{
    EXPECT_DOUBLE_EQ(mtextVerticalAdjustment(true, 0.0, 2.5), 0.15625);
    EXPECT_DOUBLE_EQ(mtextVerticalAdjustment(true, -0.3, 2.5), -0.3);
    EXPECT_DOUBLE_EQ(mtextVerticalAdjustment(true, 5e-11, 2.5), 2.5 / 16);
    EXPECT_DOUBLE_EQ(mtextVerticalAdjustment(false, 7.0, 2.5), 0.0);
    EXPECT_DOUBLE_EQ(mtextNonNegative(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(mtextNonNegative(3.0), 3.0);
    EXPECT_FALSE(mtextIsNegative(-0.0));
    EXPECT_TRUE(mtextIsNegative(-1e-300));
    const char16_t buffer[] = u"abc";
    EXPECT_TRUE(mtextFragmentText(buffer, 0).isEmpty());
    EXPECT_EQ(mtextFragmentText(buffer, 2), WzString(u"ab"));
    EXPECT_EQ(mtextFormatCode(WzMTextCode::kOverlineOn), WzString(u"\\O"));
    EXPECT_EQ(mtextFormatCode(WzMTextCode::kStrikeOff), WzString(u"\\k"));
    EXPECT_EQ(mtextFormatCode(WzMTextCode::kGroupBegin), WzString(u"{"));
    EXPECT_EQ(mtextDegreeSign().getLength(), 1);
    EXPECT_EQ(mtextDegreeSign().charAt(0), char16_t(0xB0));
    EXPECT_EQ(mtextPlusMinusSign().charAt(0), char16_t(0xB1));
}
} // namespace mtext_layout_helpers_test
