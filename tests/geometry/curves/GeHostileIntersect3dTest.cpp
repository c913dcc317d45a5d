/*
 * Intersects circles of radius 1e-9 to 1e-5 with a line through the centre and with an equal
 * circle shifted by one radius, calling each pair in both orders. The returned points are measured
 * with plain vector arithmetic, so the curve classes do not vouch for their own results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"

namespace ge_hostile_isect3d_tests
{
// Distance to a full circle by radial projection in its plane.
double circleDist(const WzGePoint3d& c, const WzGeVector3d& n, double r, const WzGePoint3d& p)
{
    const WzGeVector3d d = p - c;
    // n must have unit length: h is then the height off the plane, and rho the distance from the
    // axis within it.
    const double h = d.dotProduct(n);
    const double rho = (d - n * h).length();
    return std::sqrt(h * h + (rho - r) * (rho - r));
}

// Circles a few tolerances across in a tilted plane: crossings found both
// ways round and lying on both circles (tolerance compared with lengths,
// not with squared lengths).
TEST(GeHostileIsect3d, SmallCirclesCrossLinesAndCircles)
{
    const WzGeVector3d n = WzGeVector3d(0.3, -0.7, 0.64).normal();
    const WzGeVector3d x = n.perpVector().normal();
    const WzGeVector3d y = n.crossProduct(x);
    const WzGePoint3d o(1.7, -2.3, 0.9);
    for (double r : {1e-9, 1e-7, 1e-5})
    {
        const WzGeCircArc3d c1(o, n, x, r, 0.0, 2 * M_PI);
        const WzGeCircArc3d c2(o + x * r, n, y, r, 0.0, 2 * M_PI);
        const WzGeLine3d line(o, x + y * 0.3);
        struct Pair
        {
            const WzGeCurve3d& a;
            const WzGeCurve3d& b;
            WzGePoint3d cb;
        } pairs[] = {{c1, line, o}, {c1, c2, o + x * r}};
        for (const Pair& pr : pairs)
        {
            for (int order = 0; order < 2; ++order)
            {
                WzArray<WzGePoint3d> pts;
                WzArray<double> pa, pb;
                WzArray<WzGeInterval> oa, ob;
                const bool found = order == 0 ? pr.a.intersectWith(pr.b, pts, pa, pb, oa, ob)
                                              : pr.b.intersectWith(pr.a, pts, pa, pb, oa, ob);
                EXPECT_TRUE(found) << r;
                ASSERT_EQ(pts.length(), 2u) << r;
                // The chord through the centre is 2r long and the two circles meet sqrt(3) r
                // apart, so a gap above r rules out one crossing reported twice.
                EXPECT_GT(pts[0].distanceTo(pts[1]), r);
                for (unsigned i = 0; i < pts.length(); ++i)
                {
                    EXPECT_LT(circleDist(o, n, r, pts[i]), 1e-10) << r;
                    // The references in pairs bind to the local curves, so comparing addresses
                    // tells which pair is running.
                    if (&pr.b == &c2)
                    {
                        EXPECT_LT(circleDist(pr.cb, n, r, pts[i]), 1e-10) << r;
                    }
                    else
                        EXPECT_LT((pts[i] - o).crossProduct((x + y * 0.3).normal()).length(), 1e-10) << r;
                }
            }
        }
    }
}
} // namespace ge_hostile_isect3d_tests
