// A bounding block back in box form when its sides run along the axes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeBoundBlockAxes.h"

namespace
{
constexpr double kPiAxes = 3.14159265358979323846;

// The sides (3, 0, 0), (0, 4, 0), (0, 0, 5) turned about z, from (1, 2, 3).
WzGeBoundBlock3d turnedBox(double angle)
{
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(angle, WzGeVector3d::kZAxis);
    WzGeVector3d sides[3] = {WzGeVector3d(3, 0, 0), WzGeVector3d(0, 4, 0), WzGeVector3d(0, 0, 5)};
    for (WzGeVector3d& v : sides) v.transformBy(turn);
    return WzGeBoundBlock3d(WzGePoint3d(1, 2, 3), sides[0], sides[1], sides[2]);
}
} // namespace

TEST(GeBoundBlockAxes, QuarterTurnGivesABoxAgainEighthTurnDoesNot)
{
    WzGeBoundBlock3d quarter = turnedBox(kPiAxes / 2);
    ASSERT_FALSE(quarter.isBox());
    setToBoxIfAxisAligned(quarter);
    EXPECT_TRUE(quarter.isBox());
    // Sides (0, 3, 0) and (-4, 0, 0) from (1, 2): x spans [-3, 1], y [2, 5].
    const WzGePoint3d lo = quarter.minPoint();
    const WzGePoint3d hi = quarter.maxPoint();
    EXPECT_NEAR(lo.x, -3, 1e-12);
    EXPECT_NEAR(hi.x, 1, 1e-12);
    EXPECT_NEAR(lo.y, 2, 1e-12);
    EXPECT_NEAR(hi.y, 5, 1e-12);
    EXPECT_NEAR(lo.z, 3, 1e-12);
    EXPECT_NEAR(hi.z, 8, 1e-12);

    WzGeBoundBlock3d eighth = turnedBox(kPiAxes / 4);
    setToBoxIfAxisAligned(eighth);
    EXPECT_FALSE(eighth.isBox());
    // A turn of 1e-6 is far beyond the tolerance of 1e-10.
    WzGeBoundBlock3d slight = turnedBox(1e-6);
    setToBoxIfAxisAligned(slight);
    EXPECT_FALSE(slight.isBox());
}

TEST(GeBoundBlockAxes, ZeroSidesPassAndOneSlantedSideStopsTheStep)
{
    const WzGePoint3d base(-1, 0.5, 2);
    const struct
    {
        WzGeVector3d s1, s2, s3;
        bool box;
    } cases[] = {
        {WzGeVector3d(0, 0, 0), WzGeVector3d(0, -3, 0), WzGeVector3d(0, 0, 2), true},
        {WzGeVector3d(5, 0, 0), WzGeVector3d(0, 0, 0), WzGeVector3d(0, 0, 0), true},
        {WzGeVector3d(0, 0, -1), WzGeVector3d(2, 0, 0), WzGeVector3d(0, 7, 0), true},
        {WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(0, 1, 1), false},
        {WzGeVector3d(1, 1e-6, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(0, 0, 1), false},
    };
    for (const auto& c : cases)
    {
        // The step looks only at the sides it is given.
        WzGeBoundBlock3d block(base, WzGeVector3d(1, 1, 0), WzGeVector3d(-1, 1, 0), WzGeVector3d(0, 0, 1));
        ASSERT_FALSE(block.isBox());
        setToBoxIfSidesAxisAligned(block, c.s1, c.s2, c.s3);
        EXPECT_EQ(block.isBox(), c.box);
    }
}
