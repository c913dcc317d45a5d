/*
 * Drives a point object that remembers a surface address and a parameter pair and evaluates from
 * them on request. Calls that take a surface or a parameter store it first, and shorter forms
 * reuse what earlier calls left behind, so the statements within a test depend on their order.
 * Errors arrive as exceptions or, while a ScopedReturningHandler is alive, as recorded codes with
 * a fallback return value.
 */
#include <gtest/gtest.h>

#include <functional>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGePointOnSurface.h"
#include "geometry/surfaces/WzGeSphere.h"

namespace ge_point_on_surface_tests
{
TEST(GePointOnSurface, PointThroughTheSurface)
{
    WzGePointOnSurface pos;
    EXPECT_EQ(pos.type(), kPointOnSurface);
    EXPECT_TRUE(pos.isKindOf(kPointEnt3d));
    EXPECT_TRUE(pos.parameter().isEqualTo(WzGePoint2d(0, 0)));
    EXPECT_EQ(pos.surface(), nullptr);
    {
        ScopedReturningHandler handler;
        EXPECT_TRUE(pos.point().isEqualTo(WzGePoint3d::kOrigin));
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eNotInitializedYet});
    }
    EXPECT_THROW(pos.point3d(), WzError);

    const WzGeSphere sphere(2.0, WzGePoint3d(1, -1, 0.5));
    const WzGePoint3d p = pos.point(sphere, WzGePoint2d(1, 2));
    EXPECT_TRUE(p.isEqualTo(sphere.evalPoint(WzGePoint2d(1, 2)), WzGeTolerance(0, 0)));
    EXPECT_TRUE(pos.parameter().isEqualTo(WzGePoint2d(1, 2)));
    // The object refers to the caller's sphere by address, so that sphere has to stay alive for
    // the evaluations below.
    EXPECT_EQ(pos.surface(), &sphere);
    // Nothing is cached: a new parameter gives the new point.
    EXPECT_TRUE(pos.point(WzGePoint2d(-0.5, 0.25)).isEqualTo(sphere.evalPoint(WzGePoint2d(-0.5, 0.25))));
    EXPECT_TRUE(static_cast<WzGePoint3d>(pos).isEqualTo(sphere.evalPoint(WzGePoint2d(-0.5, 0.25))));
}

TEST(GePointOnSurface, StoringFormsStoreBeforeTheyFail)
{
    WzGePointOnSurface pos;
    const WzGeCylinder cyl;
    // The rows share one object and run in order. Forms without a surface argument, such as
    // vDeriv, run with the cylinder left by uDeriv, and each stored pair differs from the one
    // before, so a stale parameter would show.
    struct Case
    {
        const char* name;
        std::function<void()> call;
        WzGePoint2d stored;
    } cases[] = {
        {"normal", [&] { pos.normal(WzGePoint2d(0.5, 1.5)); }, {0.5, 1.5}},
        {"uDeriv", [&] { pos.uDeriv(1, cyl, WzGePoint2d(0.1, 0.2)); }, {0.1, 0.2}},
        {"vDeriv", [&] { pos.vDeriv(2, WzGePoint2d(0.3, 0.4)); }, {0.3, 0.4}},
        {"mixedPartial", [&] { pos.mixedPartial(cyl, WzGePoint2d(-1, 1)); }, {-1, 1}},
        {"tangentVector", [&] { pos.tangentVector(WzGeVector2d(1, 0), WzGePoint2d(2, 2)); }, {2, 2}},
        {"inverseTangentVector", [&] { pos.inverseTangentVector(WzGeVector3d(1, 0, 0), cyl, WzGePoint2d(3, 1)); },
         {3, 1}},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.call();
            ADD_FAILURE() << c.name;
        }
        catch (const WzError_GeNotImplemted& e)
        {
            EXPECT_NE(e.description().find(u"WzGePointOnSurfaceImpl::"), -1) << c.name;
        }
        EXPECT_TRUE(pos.parameter().isEqualTo(c.stored)) << c.name;
    }
    EXPECT_EQ(pos.surface(), &cyl);
    // Copying is not provided.
    EXPECT_THROW(WzGePointOnSurface copied(pos), WzError_GeNotImplemted);
}

TEST(GePointOnSurface, Equality)
{
    const WzGeSphere sphere(1.0, WzGePoint3d(0, 0, 1));
    // A separate object with equal values, so equality has to compare the surfaces and not their
    // addresses.
    const WzGeSphere same(1.0, WzGePoint3d(0, 0, 1));
    const WzGeSphere other(1.5, WzGePoint3d(0, 0, 1));
    WzGePointOnSurface a, b;
    EXPECT_FALSE(a.isEqualTo(b)); // no surfaces to compare
    a.setSurface(sphere).setParameter(WzGePoint2d(0.2, 0.3));
    b.setSurface(same).setParameter(WzGePoint2d(0.2, 0.3 + 1e-12));
    EXPECT_TRUE(a.isEqualTo(b));
    b.setParameter(WzGePoint2d(0.2, 0.31));
    EXPECT_FALSE(a.isEqualTo(b));
    EXPECT_TRUE(a.isEqualTo(b, WzGeTolerance(0.1, 0.1)));
    b.setSurface(other);
    // The parameters still differ by only 0.01, within 0.1; the radii 1.0 and 1.5 differ by 0.5,
    // so the surface decides.
    EXPECT_FALSE(a.isEqualTo(b, WzGeTolerance(0.1, 0.1)));
}
} // namespace ge_point_on_surface_tests
