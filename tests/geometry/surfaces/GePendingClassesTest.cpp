#include <gtest/gtest.h>

#include <functional>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeEllipCone.h"
#include "geometry/surfaces/WzGeEllipCylinder.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePointOnSurface.h"
#include "geometry/surfaces/WzGeSurfaceCurve2dTo3d.h"
#include "runtime/objects/WzRxObject.h"

namespace ge_pending_classes_tests
{
// Classes whose implementations are still to come: construction fails with
// the not-implemented error naming the constructor and the kind.
TEST(GePendingClasses, ConstructionRaisesNotImplemented)
{
    const std::function<void()> makers[] = {
        [] { WzGeCylinder s; },
        [] { WzGeCone s; },
        [] { WzGeEllipCone s; },
        [] { WzGeEllipCylinder s; },
        [] { WzGePointOnSurface p; },
        [] { WzGeCylinder s(2, WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, WzGeInterval(0, 1), 0, kPi); },
        [] {
            WzGeCone s(0.6, 0.8, WzGePoint3d::kOrigin, 1, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, WzGeInterval(0, 1),
                       0, kPi);
        },
        [] {
            WzGeEllipCone s(0.6, 0.8, WzGePoint3d::kOrigin, 1, 2, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis,
                            WzGeInterval(0, 1), 0, kPi);
        },
        [] {
            WzGeEllipCylinder s(1, 2, WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis,
                                WzGeInterval(0, 1), 0, kPi);
        },
        [] {
            WzGePlane plane;
            WzGeExternalBoundedSurface s(&plane, 2, false);
        },
        [] { WzGeExternalBoundedSurface s(nullptr, 3, false); },
        [] { WzGeSurfaceCurve2dTo3d c{WzGeCircArc2d{}, WzGePlane{}}; },
    };
    for (const auto& make : makers)
    {
        try
        {
            make();
            ADD_FAILURE() << "no error";
        }
        catch (const WzError_GeNotImplemted& e)
        {
            EXPECT_EQ(e.code(), eNotImplementedYet);
        }
    }
    try
    {
        WzGeCylinder s;
    }
    catch (const WzError& e)
    {
        const WzString text = e.description();
        EXPECT_NE(text.find(u"WzGeCylinder::WzGeCylinder"), -1);
        EXPECT_NE(text.find(u"kCylinder"), -1);
    }
    try
    {
        WzGeExternalBoundedSurface s(nullptr, 3, true);
    }
    catch (const WzError& e)
    {
        const WzString text = e.description();
        EXPECT_NE(text.find(u"WzGeExternalBoundedSurface::WzGeExternalBoundedSurface"), -1);
        EXPECT_NE(text.find(u"kExternalBoundedSurface"), -1);
    }
}

TEST(GePendingClasses, ReturningHandlerLeavesUsableHandles)
{
    ScopedReturningHandler handler;
    WzGeCylinder cylinder;
    EXPECT_EQ(cylinder.type(), kSurface);
    EXPECT_FALSE(cylinder.isClosedInU());
    EXPECT_FALSE(ScopedReturningHandler::codes().empty());
    for (WzResult code : ScopedReturningHandler::codes())
        EXPECT_EQ(code, eNotImplementedYet);
}
} // namespace ge_pending_classes_tests
