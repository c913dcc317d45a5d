// Paper outlines of plot settings with values the ordinary tests do not
// choose: margins larger than the paper, rotation and unit codes out of
// range, negative scales, and lengths whose division by the scale leaves
// the doubles. Each outline is checked against the closed form; none may
// hold a corner that is not finite.

#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/layouts/WzDbLayout.h"

namespace layout_filed_numbers_test
{
// One row: what goes into the plot settings and the two opposite corners expected of each outline.
// The suffixes 0 and 2 are indexes into the four-corner arrays; corners 1 and 3 are derived from
// these two, so they have no column.
struct OutlineCase
{
    const char* what;
    double width, height, left, bottom, right, top;
    WzGePoint2d offset, origin;
    std::int16_t rotation, units;
    // Picks which scale the row tests: true sets plot flag 16, so that factor is the scale, and
    // false leaves the flags 0, so that numerator over denominator is.
    bool standard;
    double factor, numerator, denominator;
    WzGePoint2d paper0, paper2, printable0, printable2;
};

TEST(PaperOutlineEdgeTest, OutlinesOfOddPlotSettingsMatchTheClosedForm)
{
    const double kNan = std::nan(""), kInf = std::numeric_limits<double>::infinity();
    // The image origin is not divided by the scale, which the closed form below hides because it
    // is written for scale 1. For the custom scale -2 the lower left x is -7 + (-5 - 1) / -2 = -4
    // and the upper right x is -7 + (210 - 6) / -2 = -109.
    const WzGePoint2d o(5, 6), i(7, 8);
    // xl = -(ox + ix) - L, yb = -(oy + iy) - B, xr = W + xl, yt = H + yb.
    const OutlineCase cases[] = {
        {"margins beyond the paper", 210, 297, 300, 2, 3, 400, o, i, 0, 1, false, 1, 1, 1, {-312, -16}, {-102, 281},
         {-12, -14}, {-105, -119}},
        {"rotation 7 counts as none", 210, 297, 1, 2, 3, 4, o, i, 7, 1, false, 1, 1, 1, {-13, -16}, {197, 281},
         {-12, -14}, {194, 277}},
        {"rotation -1 counts as none", 210, 297, 1, 2, 3, 4, o, i, -1, 1, false, 1, 1, 1, {-13, -16}, {197, 281},
         {-12, -14}, {194, 277}},
        {"pixels are not divided", 210, 297, 1, 2, 3, 4, o, i, 0, 2, false, 1, 1, 1, {-13, -16}, {197, 281},
         {-12, -14}, {194, 277}},
        {"unknown units are not divided", 210, 297, 1, 2, 3, 4, o, i, 0, 9, false, 1, 1, 1, {-13, -16}, {197, 281},
         {-12, -14}, {194, 277}},
        {"negative custom scale mirrors", 210, 297, 1, 2, 3, 4, o, i, 0, 1, false, 1, -2, 1, {-4, -4},
         {-109, -152.5}, {-4.5, -5}, {-107.5, -150.5}},
        {"negative paper", -210, -297, 1, 2, 3, 4, o, i, 0, 1, false, 1, 1, 1, {-13, -16}, {-223, -313}, {-12, -14},
         {-226, -317}},
        {"standard scale just above the zero rule", 210, 297, 1, 2, 3, 4, WzGePoint2d(0, 0), WzGePoint2d(0, 0), 0, 1,
         true, 2e-10, 1, 1, {-5e9, -1e10}, {1.045e12, 1.475e12}, {0, 0}, {1.03e12, 1.455e12}},
        // Lengths that leave the doubles once divided count as at scale 0:
        // every corner at the image origin.
        {"huge paper at scale 1/2", 1.5e308, 1e308, 1, 2, 3, 4, o, i, 0, 1, false, 1, 1, 2, {-7, -8}, {-7, -8},
         {-7, -8}, {-7, -8}},
        {"huge paper at a tiny standard scale", 1e300, 1e300, 1, 2, 3, 4, o, i, 1, 1, true, 1e-9, 1, 1, {-7, -8},
         {-7, -8}, {-7, -8}, {-7, -8}},
        {"offset and origin adding past the doubles", 210, 297, 1, 2, 3, 4, WzGePoint2d(1e308, 1e308),
         WzGePoint2d(8e307, 8e307), 0, 1, false, 1, 1, 1, {-8e307, -8e307}, {-8e307, -8e307}, {-8e307, -8e307},
         {-8e307, -8e307}},
        {"huge inches", 1e308, 1e308, 1, 2, 3, 4, o, i, 3, 0, false, 1, 1e-5, 1, {-7 / 25.4, -8 / 25.4},
         {-7 / 25.4, -8 / 25.4}, {-7 / 25.4, -8 / 25.4}, {-7 / 25.4, -8 / 25.4}},
        // Values no file gives, set in memory.
        {"offset no number", 210, 297, 1, 2, 3, 4, WzGePoint2d(kNan, 6), i, 0, 1, false, 1, 1, 1, {-7, -8}, {-7, -8},
         {-7, -8}, {-7, -8}},
        {"paper infinite", kInf, 297, 1, 2, 3, 4, o, i, 2, 1, false, 1, 1, 1, {-7, -8}, {-7, -8}, {-7, -8},
         {-7, -8}},
        {"image origin no number", 210, 297, 1, 2, 3, 4, o, WzGePoint2d(kNan, kNan), 0, 1, false, 1, 1, 1, {0, 0},
         {0, 0}, {0, 0}, {0, 0}},
    };
    for (const OutlineCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbLayoutPtr p = WzDbLayout::createObject();
        // The values go straight into the implementation object, so paperOutline sees exactly what
        // the row says, numbers that are not finite included.
        auto* s = static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(p.get()));
        s->m_paperWidth = c.width;
        s->m_paperHeight = c.height;
        s->m_leftMargin = c.left;
        s->m_bottomMargin = c.bottom;
        s->m_rightMargin = c.right;
        s->m_topMargin = c.top;
        s->m_plotOffset = c.offset;
        s->m_imageOrigin = c.origin;
        s->m_rotation = c.rotation;
        s->m_paperUnits = c.units;
        s->m_plotFlags = std::int16_t(c.standard ? 16 : 0);
        s->m_standardScaleFactor = c.factor;
        s->m_customNumerator = c.numerator;
        s->m_customDenominator = c.denominator;
        // Corners run from lower left (0) through upper left (1) and upper right (2) to lower
        // right (3), as the equalities below require.
        WzGePoint2d paper[4], printable[4];
        p->paperOutline(paper, printable);
        const auto near = [](const WzGePoint2d& got, const WzGePoint2d& want, const char* which) {
            // The tolerance grows with the larger expected coordinate and is never below 1e-12.
            // For the corner (1.045e12, 1.475e12) it is about 1.5, while a corner of (0, 0) is
            // held to 1e-12.
            const double tol = 1e-12 * std::max({1.0, std::fabs(want.x), std::fabs(want.y)});
            EXPECT_NEAR(got.x, want.x, tol) << which;
            EXPECT_NEAR(got.y, want.y, tol) << which;
        };
        near(paper[0], c.paper0, "paper lower left");
        near(paper[2], c.paper2, "paper upper right");
        near(printable[0], c.printable0, "printable lower left");
        near(printable[2], c.printable2, "printable upper right");
        // Neighbouring corners share a coordinate, so these are compared exactly: the outline has
        // to stay a rectangle along the axes even where rounding moves the corners themselves.
        EXPECT_EQ(paper[1].x, paper[0].x);
        EXPECT_EQ(paper[1].y, paper[2].y);
        EXPECT_EQ(paper[3].x, paper[2].x);
        EXPECT_EQ(paper[3].y, paper[0].y);
        EXPECT_EQ(printable[1].x, printable[0].x);
        EXPECT_EQ(printable[3].y, printable[0].y);
        // Covers all four corners, so the coordinates not compared with a row above are also known
        // to be finite.
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_TRUE(std::isfinite(paper[k].x) && std::isfinite(paper[k].y)) << k;
            EXPECT_TRUE(std::isfinite(printable[k].x) && std::isfinite(printable[k].y)) << k;
        }
        // The extents the sheet adds stay finite too.
        WzGePoint2d lo(1e20, 1e20), hi(-1e20, -1e20);
        // The box starts inside out, its low corner at 1e20 and its high one at -1e20, like an
        // empty extent. Both are finite, so a failure here comes from what the sheet adds.
        p->addPaperToExtents(lo, hi);
        EXPECT_TRUE(std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y));
    }
}
} // namespace layout_filed_numbers_test
