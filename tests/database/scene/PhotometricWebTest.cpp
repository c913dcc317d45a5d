// A web light's distribution made whole from the symmetry of its data: the
// horizontal angles each symmetry gives, rows scaled to a largest value of
// exactly 1, webs that hold nothing to draw, and the glyph's bounded size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../RecordingDraw.h"
#include "database/scene/WzPhotometricWeb.h"

namespace photometric_web_test
{
TEST(PhotometricWebTest, SymmetriesMakeAFullCircle)
{
    const struct
    {
        const char* what;
        std::vector<double> given;
        int symmetry;
        bool from90;
        std::vector<double> made;
    } cases[] = {
        {"axial", {0}, WzPhotometricWeb::kAxial, false,
         {0, 22.5, 45, 67.5, 90, 112.5, 135, 157.5, 180, 202.5, 225, 247.5, 270, 292.5, 315, 337.5}},
        {"full", {0, 90, 180, 270, 360}, WzPhotometricWeb::kFull, false, {0, 90, 180, 270, 360}},
        {"full from 10 to 350", {10, 180, 350}, WzPhotometricWeb::kFull, false, {10, 180, 350}},
        {"quadrant", {0, 30, 60, 90}, WzPhotometricWeb::kQuadrant, false,
         {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}},
        {"quadrant without 90", {0, 30, 60}, WzPhotometricWeb::kQuadrant, false,
         {0, 30, 60, 120, 150, 180, 210, 240, 300, 330}},
        {"bilateral", {0, 45, 90, 135, 180}, WzPhotometricWeb::kBilateral, false, {0, 45, 90, 135, 180, 225, 270, 315}},
        {"bilateral about 90 to 270", {90, 135, 180, 225, 270}, WzPhotometricWeb::kBilateral, true,
         {0, 45, 90, 135, 180, 225, 270, 315}},
        {"bilateral from 10", {10, 50, 90}, WzPhotometricWeb::kBilateral, true, {90, 130, 170, 10, 50, 90}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<double>> rows;
        for (std::size_t i = 0; i < c.given.size(); ++i) rows.push_back({double(i + 1), 2.0 * double(i + 1)});
        WzPhotometricWeb web;
        web.build({0.0, 90.0}, c.given, rows);
        EXPECT_EQ(web.symmetry(), c.symmetry);
        EXPECT_EQ(web.horizontalAngles90To270(), c.from90);
        ASSERT_EQ(web.horizontalAngles(), c.made);
        ASSERT_EQ(web.rows().size(), c.made.size());
        // Each angle carries the row of the angle it mirrors, scaled.
        const double maximum = c.symmetry == WzPhotometricWeb::kAxial ? 2.0 : 2.0 * double(c.given.size());
        EXPECT_EQ(web.maximumIntensity(), maximum);
        double largest = 0;
        for (std::size_t i = 0; i < c.made.size(); ++i)
        {
            for (double v : web.rows()[i]) largest = std::max(largest, v);
            EXPECT_EQ(web.rows()[i][1], 2.0 * web.rows()[i][0]);
        }
        EXPECT_EQ(largest, 1.0);
        EXPECT_TRUE(web.isLoaded());
    }
}

TEST(PhotometricWebTest, WebsWithNothingToDrawAreNotLoaded)
{
    WzPhotometricWeb web;
    EXPECT_FALSE(web.isLoaded());
    // All zero: no division by zero, and nothing loaded.
    web.build({0, 45, 90}, {0, 90}, {{0, 0, 0}, {0, 0, 0}});
    EXPECT_FALSE(web.isLoaded());
    EXPECT_EQ(web.maximumIntensity(), 0.0);
    for (const auto& row : web.rows())
        for (double v : row) EXPECT_EQ(v, 0.0);
    // Rows that do not match the angles, and empty lists, leave it empty.
    web.build({0, 45, 90}, {0, 90}, {{1, 2, 3}, {1, 2}});
    EXPECT_TRUE(web.horizontalAngles().empty());
    web.build({}, {0}, {{}});
    EXPECT_TRUE(web.horizontalAngles().empty());
    EXPECT_FALSE(web.isLoaded());
}

// The rows a symmetry makes are bounded: a quadrant web four times over the
// cap once mirrored is refused (the web empty), one just within it is made.
TEST(PhotometricWebTest, WebsMadeWholeStayWithinTheirBound)
{
    const struct
    {
        std::size_t horizontal, vertical;
        bool made;
    } webs[] = {
        {91, 1440, true},   // 4 * 91 * 1440 = 524,160
        {91, 1441, false},  // 4 * 91 * 1441 = 524,524
        {1, 10000, true},   // axial: 16 rows
        {2000, 263, false}, // full or not, the bound counts four per row
    };
    for (const auto& w : webs)
    {
        SCOPED_TRACE(std::to_string(w.horizontal) + " x " + std::to_string(w.vertical));
        std::vector<double> horizontal;
        for (std::size_t i = 0; i < w.horizontal; ++i) horizontal.push_back(90.0 * double(i) / double(w.horizontal));
        if (w.horizontal > 1) horizontal.back() = 90.0;
        std::vector<double> vertical(w.vertical, 0.0);
        const std::vector<std::vector<double>> rows(w.horizontal, std::vector<double>(w.vertical, 4.0));
        WzPhotometricWeb web;
        EXPECT_EQ(web.build(vertical, horizontal, rows), w.made);
        EXPECT_EQ(web.isLoaded(), w.made);
        std::size_t values = 0;
        for (const auto& row : web.rows()) values += row.size();
        EXPECT_LE(values, WzPhotometricWeb::kMaxWebValues);
        EXPECT_EQ(values == 0, !w.made);
    }
}

// The glyph is wires through every angle of each direction, three segments
// a grid point less four; a web finer than the cap is drawn through an even
// spread of its angles, the last vertical one kept, so that a web file of
// millions of values stays a glyph of bounded size.
TEST(PhotometricWebTest, GlyphsOfFineWebsStayBounded)
{
    const auto spread = [](std::size_t count, double span) {
        std::vector<double> angles;
        for (std::size_t k = 0; k < count; ++k) angles.push_back(span * double(k) / double(count));
        return angles;
    };
    const struct
    {
        std::size_t horizontal, vertical;
        std::size_t drawnH, drawnV;
    } webs[] = {
        {3, 3, 3, 3},
        {360, 2, 360, 2},
        {361, 2, 361, 2},
        {362, 2, 181, 2},
        {1001, 3, 334, 3},
        {3, 1001, 3, 335},
        {3, 722, 3, 242},
        {3, 721, 3, 361},
        {10000, 2, 358, 2},
    };
    for (const auto& w : webs)
    {
        SCOPED_TRACE(std::to_string(w.horizontal) + " x " + std::to_string(w.vertical));
        std::vector<double> vertical = spread(w.vertical, 180.0);
        vertical.back() = 180.0;
        const std::vector<double> horizontal = spread(w.horizontal, 360.0);
        std::vector<std::vector<double>> rows(w.horizontal, std::vector<double>(w.vertical, 2.0));
        WzPhotometricWeb web;
        web.build(vertical, horizontal, rows);
        ASSERT_EQ(web.horizontalAngles().size(), w.horizontal);
        WzStaticRxObject<draw_test::RecordingWorldGeometry> geometry;
        web.draw(geometry, 3.0);
        EXPECT_EQ(geometry.prims.size(), 3 * w.drawnH * w.drawnV - 4);
        EXPECT_LE(std::max(w.drawnH, w.drawnV), WzPhotometricWeb::kMaxGlyphAngles);
        // Every wire point lies on the sphere of the scaled largest value,
        // and the wires reach the last vertical angle, straight down.
        bool reachesDown = false;
        for (const auto& p : geometry.prims)
            for (const WzGePoint3d& q : p.points)
            {
                EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), 3.0, 1e-9);
                reachesDown = reachesDown || q.z < -3.0 + 1e-9;
            }
        EXPECT_TRUE(reachesDown);
    }
}
} // namespace photometric_web_test
