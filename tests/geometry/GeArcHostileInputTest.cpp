/*
 * Drives the circular and elliptical arc classes and a bulged segment chain with zero, tiny, huge,
 * infinite and NaN arguments. The checks concern sample counts, refusals and unchanged state, not
 * the accuracy of the geometry. Each test first installs a ScopedReturningHandler, so a refused
 * call is recorded as a code and the next statement still runs; the later tests compare those
 * codes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GeTestSupport.h"
#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeEllipArc2dImpl.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGePolyline2dImpl.h"

namespace ge_arc_hostile_tests
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The finite extremes matter too: squaring 1e300 overflows to infinity and squaring 1e-300
// underflows to zero, so intermediate results can degenerate even when the argument is finite.
const double kValues[] = {0.0, 1e-300, 1e300, -1e300, kNaN, kInf, -kInf};

// Huge, infinite and NaN numbers reach every sampler and walk; each call must
// return (with a bounded number of samples) instead of looping or allocating
// without bound.
TEST(GeArcHostileInput, SamplersAndWalksStayBounded)
{
    ScopedReturningHandler handler;
    // A run of n segments has n + 1 points, hence the extra one.
    const std::uint32_t cap = std::uint32_t(kWzGeMaxArcSegments) + 1;
    for (double v : kValues)
    {
        WzArray<WzGePoint3d> p3;
        WzArray<WzGePoint2d> p2;
        WzGeCircArc3dImpl c3(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 1, 0, 1);
        c3.setRadius(v);
        c3.appendSamplePoints(0, v, 1e-10, p3, nullptr);
        c3.appendSamplePoints(v, 1, v, p3, nullptr);
        // Both calls above add to the same array without a clear between them, so the bound is two
        // runs.
        EXPECT_LE(p3.length(), 2 * cap);
        (void)c3.paramOf(WzGePoint3d(v, 1, 0), WzGeTolerance());
        c3.setAngles(v, -v);

        p3.clear();
        WzGeEllipArc3dImpl e3;
        e3.setMajorRadius(v);
        e3.appendSamplePoints(-v, v, 0.0, p3, nullptr);
        EXPECT_LE(p3.length(), cap);
        WzGeExtents3d ext;
        e3.getGeomExtents(ext);
        (void)e3.paramOf(WzGePoint3d(1, v, 0), WzGeTolerance());
        (void)e3.isOn(WzGePoint3d(v, 0, 0), WzGeTolerance());

        WzGeCircArc2dImpl c2;
        c2.appendSamplePoints(0, v, v, p2, nullptr);
        EXPECT_LE(p2.length(), cap);
        c2.set(WzGePoint2d(0, 0), 1, 0, v, WzGeVector2d(1, 0), false);
        (void)c2.isOn(WzGePoint2d(v, 0), WzGeTolerance());
        WzGeExtents2d ext2;
        c2.getGeomExtents(ext2);

        p2.clear();
        WzGeEllipArc2dImpl e2;
        // Doubling 1e300 gives 2e300, still finite, so this case gets past a plain finiteness
        // check with an enormous sweep.
        e2.setAngles(v, 2 * v);
        e2.appendSamplePoints(0, v, v, p2, nullptr);
        EXPECT_LE(p2.length(), cap);
        e2.getGeomExtents(ext2);

        WzGeSegmentChain2dImpl chain;
        chain.vertices().append(WzGePoint2d(0, 0));
        chain.vertices().append(WzGePoint2d(1, 0));
        chain.vertices().append(WzGePoint2d(1, 1));
        // NaN compares unequal to 0.0, so it takes the 1.0 branch, a half circle; only v = 0 uses
        // the shallower 0.5.
        chain.bulges().append(v == 0.0 ? 0.5 : 1.0);
        chain.setClosed(true);
        (void)chain.evalPoint(v);
        (void)chain.evalPoint(std::fabs(v));
        p2.clear();
        chain.getSamplePoints(0, v, 0.01, p2, nullptr);
        chain.getSamplePoints(0, 0, v, p2, nullptr);
        // Three vertices closed into a loop make three segments, and the bound covers both
        // sampling calls together.
        EXPECT_LE(p2.length(), 3 * cap);
        double area = 0;
        (void)chain.area(0, v, area, WzGeTolerance());
    }
}

TEST(GeArcHostileInput, NonFiniteAnglesAreRefused)
{
    ScopedReturningHandler handler;
    WzGeCircArc3dImpl c3;
    c3.setAngles(kNaN, 1);
    WzGeEllipArc3dImpl e3;
    e3.setAngles(0, kInf);
    WzGeEllipArc2dImpl e2;
    e2.setAngles(-kInf, 0);
    WzGeCircArc2dImpl c2;
    c2.setAngles(0, kNaN);
    // The exact list shows one refusal per setAngles call and no error from the default
    // constructors.
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput, eInvalidInput, eInvalidInput, eInvalidInput}));
    // Equality with a fresh object shows that a refused call also discards its valid angle, here
    // the end angle 1.
    EXPECT_TRUE(c3.isEqualTo(WzGeCircArc3dImpl(), WzGeTolerance()));
    EXPECT_TRUE(e3.isEqualTo(WzGeEllipArc3dImpl(), WzGeTolerance()));
    EXPECT_TRUE(e2.isEqualTo(WzGeEllipArc2dImpl(), WzGeTolerance()));
    EXPECT_TRUE(c2.isEqualTo(WzGeCircArc2dImpl(), WzGeTolerance()));
}

TEST(GeArcHostileInput, DerivativeCountsAreChecked)
{
    ScopedReturningHandler handler;
    WzArray<WzGeVector3d> d3;
    // 2^30 derivatives of three doubles each would take 24 GiB, so the count has to be refused
    // before the array is sized.
    WzGeCircArc3dImpl().evalPoint(0, 1 << 30, d3);
    WzGeEllipArc3dImpl().evalPoint(0, 1 << 30, d3);
    WzArray<WzGeVector2d> d2;
    WzGeCircArc2dImpl().evalPoint(0, 1 << 30, d2);
    EXPECT_TRUE(d3.isEmpty());
    EXPECT_TRUE(d2.isEmpty());
    EXPECT_EQ(ScopedReturningHandler::codes().size(), 3u);
}
} // namespace ge_arc_hostile_tests
