// Reflections of entities in planes and lines.

#include <gtest/gtest.h>

#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"

namespace mirror_test
{
using P = WzGePoint3d;
using V = WzGeVector3d;

TEST(GeMirror, EntitiesReflectInPlanes)
{
    WzGeLineSeg3d seg(P(1, 2, 3), P(4, 5, 6));
    // mirror() changes the segment in place; in the plane z = 0 only the sign of z changes.
    seg.mirror(WzGePlane::kXYPlane);
    EXPECT_TRUE(seg.startPoint().isEqualTo(P(1, 2, -3)));
    EXPECT_TRUE(seg.endPoint().isEqualTo(P(4, 5, -6)));

    // An oblique plane through (1, 1, 0): reflection swaps x and y about it.
    const WzGePlane diagonal(P(1, 1, 0), V(1, -1, 0));
    WzGeLineSeg3d other(P(3, 0, 7), P(0, 0, 0));
    other.mirror(diagonal);
    // The plane is x = y and its normal is not of unit length. For (3, 0, 7) the reflection
    // subtracts (3, -3, 0), giving (0, 3, 7); the origin lies in the plane and stays.
    EXPECT_TRUE(other.startPoint().isEqualTo(P(0, 3, 7)));
    EXPECT_TRUE(other.endPoint().isEqualTo(P(0, 0, 0)));

    WzGeBoundBlock3d block(P(0, 0, 0), P(1, 1, 1));
    block.mirror(WzGePlane::kYZPlane);
    EXPECT_FALSE(block.isBox()); // a mirrored block stays a parallelepiped
    // The x range 0 to 1 becomes -1 to 0, so the old minimum corner does not map to the new one.
    EXPECT_TRUE(block.minPoint().isEqualTo(P(-1, 0, 0)));
    EXPECT_TRUE(block.maxPoint().isEqualTo(P(0, 1, 1)));
}

TEST(GeMirror, LinesReflectInLines)
{
    WzGeLineSeg2d seg(WzGePoint2d(1, 1), WzGePoint2d(3, 2));
    seg.mirror(WzGeLine2d::kXAxis);
    EXPECT_TRUE(seg.startPoint().isEqualTo(WzGePoint2d(1, -1)));
    EXPECT_TRUE(seg.endPoint().isEqualTo(WzGePoint2d(3, -2)));
    seg.mirror(WzGeLine2d(WzGePoint2d(5, 0), WzGeVector2d(0, 2)));
    // This builds on the first reflection: (1, -1) in the line x = 5 gives 2 * 5 - 1 = 9.
    EXPECT_TRUE(seg.startPoint().isEqualTo(WzGePoint2d(9, -1)));
}
} // namespace mirror_test
