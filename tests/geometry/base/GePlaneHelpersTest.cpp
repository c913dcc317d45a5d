// The extents sweep and transform, and the turn and joint direction of
// two vectors about a normal.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGePlaneHelpers.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"

namespace
{
void expectBox(const WzGeExtents2d& box, double x0, double y0, double x1, double y1)
{
    EXPECT_NEAR(box.minPoint().x, x0, 1e-12);
    EXPECT_NEAR(box.minPoint().y, y0, 1e-12);
    EXPECT_NEAR(box.maxPoint().x, x1, 1e-12);
    EXPECT_NEAR(box.maxPoint().y, y1, 1e-12);
}

TEST(GePlaneHelpersTest, ExtentsSweptAndTransformed)
{
    WzGeExtents2d box(WzGePoint2d(0, 0), WzGePoint2d(1, 1));
    sweepExtents2d(box, WzGeVector2d(2, -1));
    expectBox(box, 0, -1, 3, 1);

    WzGeExtents2d turned(WzGePoint2d(0, 0), WzGePoint2d(2, 1));
    WzGeMatrix2d quarter;
    quarter.setToRotation(std::numbers::pi / 2, WzGePoint2d(0, 0));
    transformExtents2d(turned, quarter);
    expectBox(turned, -1, 0, 0, 2);

    // A box turned by 30 degrees about its centre: the closed form of the
    // rotated rectangle's bounds.
    const double a = std::numbers::pi / 6, w = 4, h = 2;
    WzGeExtents2d centred(WzGePoint2d(1, 1), WzGePoint2d(1 + w, 1 + h));
    WzGeMatrix2d turn;
    turn.setToRotation(a, WzGePoint2d(1 + w / 2, 1 + h / 2));
    transformExtents2d(centred, turn);
    const double hw = (w * std::cos(a) + h * std::sin(a)) / 2, hh = (w * std::sin(a) + h * std::cos(a)) / 2;
    expectBox(centred, 3 - hw, 2 - hh, 3 + hw, 2 + hh);

    // Invalid extents stay as they are.
    WzGeExtents2d empty;
    sweepExtents2d(empty, WzGeVector2d(1, 1));
    transformExtents2d(empty, quarter);
    EXPECT_FALSE(empty.isValidExtents());
    EXPECT_EQ(empty.minPoint().x, 1e20);
}

TEST(GePlaneHelpersTest, TurnsAndJointDirections)
{
    const WzGeVector3d x(1, 0, 0), y(0, 1, 0), up(0, 0, 1), down(0, 0, -1);
    EXPECT_TRUE(turnsCounterClockwise(x, y, up));
    EXPECT_FALSE(turnsCounterClockwise(x, y, down));
    EXPECT_TRUE(turnsCounterClockwise(x, WzGeVector3d(-2, 0, 0), up));
    EXPECT_FALSE(turnsCounterClockwise(x, WzGeVector3d(2, 0, 0), up));

    WzGeVector3d d;
    const WzGeVector3d& same = jointDirection(x, x, up, d);
    EXPECT_EQ(&same, &d);
    EXPECT_NEAR(d.x, 0, 1e-15);
    EXPECT_NEAR(d.y, 1, 1e-15);
    // p - q turned to run counter-clockwise of q, unit length.
    jointDirection(WzGeVector3d(1, -3, 0), WzGeVector3d(2, 1, 0), up, d);
    const WzGeVector3d raw(-1, -4, 0);
    const double l = raw.length();
    EXPECT_NEAR(d.x, 1 / l, 1e-15);
    EXPECT_NEAR(d.y, 4 / l, 1e-15);
}
} // namespace
