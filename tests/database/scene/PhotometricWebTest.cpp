// A web light's distribution made whole from the symmetry of its data: the
// horizontal angles each symmetry gives, rows scaled to a largest value of
// exactly 1, and webs that hold nothing to draw.

#include <gtest/gtest.h>

#include <vector>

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
} // namespace photometric_web_test
