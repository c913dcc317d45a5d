// Class assignments of planes and lines: the definition is copied into the
// implementation already held when both sides are of the class's own kind.

#include <gtest/gtest.h>

#include "geometry/base/WzGeImplPool.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGeLinearEnt2dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneImpl.h"

namespace class_assignment_test
{
using P = WzGePoint3d;
using V = WzGeVector3d;

TEST(GeClassAssignment, PlaneKeepsItsImplementation)
{
    WzGePlane plane(P(1, 2, 3), V(1, 1, 0));
    const WzGeEntity3dImpl* held = plane.impl();
    const auto inUse = WzGeImplPool::instance<WzGePlaneImpl>().inUseCount();
    plane = WzGePlane::kYZPlane;
    EXPECT_EQ(plane.impl(), held);
    EXPECT_EQ(WzGeImplPool::instance<WzGePlaneImpl>().inUseCount(), inUse);
    EXPECT_TRUE(plane.isEqualTo(WzGePlane::kYZPlane));
    EXPECT_NE(plane.impl(), WzGePlane::kYZPlane.impl());
    // Changing the copy leaves the global plane alone.
    plane.set(P(0, 0, 5), V(0, 0, 1));
    EXPECT_TRUE(WzGePlane::kYZPlane.normal().isEqualTo(V(1, 0, 0)));
    const WzGePlane& same = plane;
    plane = same; // assigning to itself keeps the data
    EXPECT_TRUE(plane.pointOnPlane().isEqualTo(P(0, 0, 5)));
}

TEST(GeClassAssignment, LinesKeepTheirImplementation)
{
    WzGeLine3d line(P(1, 1, 1), V(0, 2, 0));
    const WzGeEntity3dImpl* held = line.impl();
    line = WzGeLine3d::kZAxis;
    EXPECT_EQ(line.impl(), held);
    EXPECT_TRUE(line.isEqualTo(WzGeLine3d::kZAxis));

    WzGeLineSeg2d seg(WzGePoint2d(0, 0), WzGePoint2d(1, 0));
    const WzGeEntity2dImpl* held2d = seg.impl();
    seg = WzGeLineSeg2d(WzGePoint2d(3, 4), WzGePoint2d(5, 6));
    EXPECT_EQ(seg.impl(), held2d);
    EXPECT_TRUE(seg.startPoint().isEqualTo(WzGePoint2d(3, 4)));
    EXPECT_TRUE(seg.endPoint().isEqualTo(WzGePoint2d(5, 6)));
}

TEST(GeClassAssignment, OtherKindsTakeTheGenericPath)
{
    // Through the base class a line handle can come to hold a ray; assigning a
    // line to it then replaces the implementation instead of copying a line's
    // data into a ray.
    WzGeLine3d line;
    static_cast<WzGeLinearEnt3d&>(line) = WzGeRay3d(P(0, 0, 0), V(1, 0, 0));
    EXPECT_EQ(line.type(), kRay3d);
    const WzGeEntity3dImpl* ray = line.impl();
    line = WzGeLine3d::kYAxis;
    EXPECT_EQ(line.type(), kLine3d);
    EXPECT_NE(line.impl(), ray);
    EXPECT_TRUE(line.isEqualTo(WzGeLine3d::kYAxis));

    WzGeLineSeg2d seg;
    static_cast<WzGeLinearEnt2d&>(seg) = WzGeLine2d::kXAxis;
    EXPECT_EQ(seg.type(), kLine2d);
    seg = WzGeLineSeg2d(WzGePoint2d(1, 1), WzGePoint2d(2, 2));
    EXPECT_EQ(seg.type(), kLineSeg2d);
    EXPECT_TRUE(seg.endPoint().isEqualTo(WzGePoint2d(2, 2)));
}

} // namespace class_assignment_test
