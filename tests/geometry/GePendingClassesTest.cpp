/*
 * Pins down how geometry classes without an implementation behave under two error regimes. With no
 * handler installed, construction throws, and the first test checks the exception's type, code and
 * text. With a ScopedReturningHandler in scope, the constructor returns instead, and the second
 * test checks that the resulting objects answer queries with neutral defaults.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GeTestSupport.h"
#include "WzGeCircArc2d.h"
#include "WzGeCompositeCurve3d.h"
#include "WzGeCone.h"
#include "WzGeCylinder.h"
#include "WzGeEllipCone.h"
#include "WzGeEllipCylinder.h"
#include "WzGeNotImplemented.h"
#include "WzGeNurbSurface.h"
#include "WzGePlane.h"
#include "WzGePointOnSurface.h"
#include "WzGePolyline3d.h"
#include "WzGeSphere.h"
#include "WzGeSurfaceCurve2dTo3d.h"
#include "WzGeTorus.h"

namespace ge_pending_classes_tests
{
// Classes whose implementations are still to come: construction fails with
// the not-implemented error naming the constructor and the kind.
TEST(GePendingClasses, ConstructionRaisesNotImplemented)
{
    // Each construction sits in a lambda so that it runs inside the loop's try block. In the last
    // entry the composite curve argument is built first, so its error is the one that arrives.
    const std::function<void()> makers[] = {
        [] { WzGeNurbSurface s; },
        [] { WzGeSphere s; },
        [] { WzGeCylinder s; },
        [] { WzGeCone s; },
        [] { WzGeTorus s; },
        [] { WzGeTorus s(2, 1, WzGePoint3d::kOrigin, WzGeVector3d::kZAxis); },
        [] { WzGeEllipCone s; },
        [] { WzGeEllipCylinder s; },
        [] { WzGePointOnSurface p; },
        [] { WzGeCompositeCurve3d c; },
        [] { WzGeSurfaceCurve2dTo3d c{WzGeCircArc2d{}, WzGePlane{}}; },
        [] { WzGePolyline3d p{WzArray<WzGePoint3d>{}}; },
        [] { WzGePolyline3d p(WzGeCompositeCurve3d(), 0.1); },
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
    // The loop has already shown that a sphere throws; this block looks only at the message, where
    // find gives -1 for absent text.
    try
    {
        WzGeSphere s;
    }
    catch (const WzError& e)
    {
        const WzString text = e.description();
        EXPECT_NE(text.find(u"WzGeSphere::WzGeSphere"), -1);
        EXPECT_NE(text.find(u"kSphere"), -1);
    }
}

TEST(GePendingClasses, ReturningHandlerLeavesUsableHandles)
{
    ScopedReturningHandler handler;
    WzGeSphere sphere;
    // The object reports the general surface kind, although the error text names kSphere.
    EXPECT_EQ(sphere.type(), kSurface);
    EXPECT_FALSE(sphere.isClosedInU());
    WzGePolyline3d poly(WzArray<WzGePoint3d>{});
    // Starting from 7 makes the later check for 0 prove that the call wrote the segment index.
    int segment = 7;
    EXPECT_TRUE(poly.evalPointAndSegment(1.0, segment).isEqualTo(WzGePoint3d::kOrigin));
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(poly.numFitPoints(), 0);
    // Without this check, the loop below would pass on an empty list.
    EXPECT_FALSE(ScopedReturningHandler::codes().empty());
    for (WzResult code : ScopedReturningHandler::codes())
        EXPECT_EQ(code, eNotImplementedYet);
}
} // namespace ge_pending_classes_tests
