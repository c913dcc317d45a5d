/*
 * Checks evaluation, derivatives, normals, read-back, equality and parameter wrapping of
 * WzGeNurbSurface against values worked out independently. One cubic Bezier net feeds both the
 * surface and a separate de Casteljau evaluator, so the two can be compared order by order.
 * Rational cylinders supply the cases with known geometry: radius, axial derivative, closure in u.
 * All these shapes sit in the tilted GeSurfaceFrame, so mixed-up coordinates cannot cancel out.
 * The remaining tests cover a default-constructed surface and the error paths, which are observed
 * either as an exception or as codes collected by ScopedReturningHandler.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/GeNurbSurfaceSupport.h"
#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"
#include "runtime/errors/WzError.h"

namespace ge_nurb_surface_tests
{
// A bicubic Bezier net in general position: P[i][j], i along u.
std::array<std::array<WzGePoint3d, 4>, 4> bezierNet()
{
    const GeSurfaceFrame f;
    std::array<std::array<WzGePoint3d, 4>, 4> p;
    // The terms in j * j, the sine and cosine product and i * j keep the net from being flat or
    // evenly spaced, so mixed and higher derivatives do not vanish trivially.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p[i][j] = f.at(i * 1.3 + 0.2 * j * j, j * 0.9 - 0.15 * i, std::sin(1.0 + i) * std::cos(0.5 * j) + 0.1 * i * j);
    return p;
}

WzGeNurbSurface bezierSurface()
{
    const auto p = bezierNet();
    // Knots 0 and 1 are each repeated four times (degree 3 plus one), which makes a single Bezier
    // span per direction: 4 points + 3 + 1 = 8 knots. The empty weight list selects a polynomial
    // surface.
    GeNurbSurfaceDefinition d{3, 3, 4, 4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, {}, {}};
    // j must run fastest, because the definition stores point (i, j) at i * numV + j.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d.points.push_back(p[i][j]);
    return buildNurbSurface(d);
}

// The (a, b)-th partial derivative of the Bezier patch: a forward differences
// in u and b in v (times the falling factorials of the degree), then de
// Casteljau on what remains.
WzGeVector3d deCasteljauDerivative(std::array<std::array<WzGePoint3d, 4>, 4> net, double u, double v, int a, int b)
{
    // The net is taken as vectors from the origin, since differences and blends of points are
    // needed here as plain sums.
    std::array<std::array<WzGeVector3d, 4>, 4> q;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            q[i][j] = net[i][j] - WzGePoint3d::kOrigin;
    int nu = 4, nv = 4;
    double scale = 1.0;
    // Each pass lowers the degree in u by one and multiplies in the old degree. For a = 2 the
    // scale becomes 3 * 2 = 6 and nu drops from 4 to 2, leaving a linear blend. Working in place
    // is sound because row i is written before row i + 1 changes. Orders above 3 would bring the
    // scale to zero.
    for (int k = 0; k < a; ++k, --nu)
    {
        scale *= nu - 1;
        for (int i = 0; i + 1 < nu; ++i)
            for (int j = 0; j < nv; ++j)
                q[i][j] = q[i + 1][j] - q[i][j];
    }
    for (int k = 0; k < b; ++k, --nv)
    {
        scale *= nv - 1;
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j + 1 < nv; ++j)
                q[i][j] = q[i][j + 1] - q[i][j];
    }
    // Collapses u for all remaining columns first, so the loop after it only has to blend row 0 in
    // v. After three differences nu is 1 and this loop does nothing.
    for (int n = nu; n > 1; --n)
        for (int i = 0; i + 1 < n; ++i)
            for (int j = 0; j < nv; ++j)
                q[i][j] = q[i][j] * (1 - u) + q[i + 1][j] * u;
    for (int n = nv; n > 1; --n)
        for (int j = 0; j + 1 < n; ++j)
            q[0][j] = q[0][j] * (1 - v) + q[0][j + 1] * v;
    return q[0][0] * scale;
}

void expectNear(const WzGeVector3d& a, const WzGeVector3d& b, double tol, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(GeNurbSurface, BicubicBezierMatchesDeCasteljauForEveryDerivativeOrder)
{
    const auto net = bezierNet();
    const WzGeNurbSurface s = bezierSurface();
    // The two corners test both ends of the knot range, where span lookup is most delicate;
    // (0.999, 0.002) lies close to a third corner.
    const double params[][2] = {{0.0, 0.0}, {1.0, 1.0}, {0.37, 0.81}, {0.999, 0.002}, {0.5, 0.25}};
    for (const auto& uv : params)
    {
        const WzGePoint2d p(uv[0], uv[1]);
        const WzGeVector3d s0 = deCasteljauDerivative(net, uv[0], uv[1], 0, 0);
        expectNear(s.evalPoint(p) - WzGePoint3d::kOrigin, s0, 1e-12, "point");
        // Every order up to three in SISL's order (n = 3: no exchange).
        WzArray<WzGeVector3d> d;
        WzGeVector3d normal;
        const WzGePoint3d at = s.evalPoint(p, 3, d, normal);
        expectNear(at - WzGePoint3d::kOrigin, s0, 1e-12, "point with derivatives");
        ASSERT_EQ(d.length(), 9u);
        int k = 0;
        // Walks the nine results by total order, with the v order b rising inside each: Su, Sv,
        // Suu, Suv, Svv, Suuu, Suuv, Suvv, Svvv, which is 2 + 3 + 4 entries.
        for (int order = 1; order <= 3; ++order)
            for (int b = 0; b <= order; ++b, ++k)
                expectNear(d[static_cast<std::uint32_t>(k)], deCasteljauDerivative(net, uv[0], uv[1], order - b, b),
                           1e-9, "derivative");
        const WzGeVector3d su = deCasteljauDerivative(net, uv[0], uv[1], 1, 0);
        const WzGeVector3d sv = deCasteljauDerivative(net, uv[0], uv[1], 0, 1);
        expectNear(normal, su.crossProduct(sv).normal(), 1e-9, "unit normal");
        // Two orders read Su, Suu, Sv, Svv, Suv; one order Su, Sv; none empty.
        s.evalPoint(p, 2, d);
        ASSERT_EQ(d.length(), 5u);
        // Pairs of (u order, v order) in the sequence expected for two orders. It differs from the
        // sequence for three, where Sv comes second.
        const int order2[5][2] = {{1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 1}};
        for (int i = 0; i < 5; ++i)
            expectNear(d[static_cast<std::uint32_t>(i)], deCasteljauDerivative(net, uv[0], uv[1], order2[i][0], order2[i][1]),
                       1e-9, "two orders");
        s.evalPoint(p, 1, d);
        ASSERT_EQ(d.length(), 2u);
        expectNear(d[0], su, 1e-9, "Su");
        expectNear(d[1], sv, 1e-9, "Sv");
        // The array still holds two vectors from the call above, so this also checks that old
        // contents are dropped.
        s.evalPoint(p, 0, d);
        EXPECT_EQ(d.length(), 0u);
    }
}

TEST(GeNurbSurface, ReversedNormalIsNegatedAndTheRestUnchanged)
{
    WzGeNurbSurface s = bezierSurface();
    const WzGePoint2d p(0.3, 0.6);
    WzArray<WzGeVector3d> d1, d2;
    WzGeVector3d n1, n2;
    // Both evaluations use the same parameter on the same object, so the reversal between them is
    // the only change.
    const WzGePoint3d a = s.evalPoint(p, 2, d1, n1);
    s.reverseNormal();
    const WzGePoint3d b = s.evalPoint(p, 2, d2, n2);
    EXPECT_TRUE(a.isEqualTo(b));
    expectNear(n2, -n1, 1e-15, "normal");
    EXPECT_NEAR(n2.length(), 1.0, 1e-12);
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(d1[i].isEqualTo(d2[i]));
}

// A rational quadratic quarter of a cylinder of radius r about an axis in
// general position, linear along the axis.
WzGeNurbSurface quarterCylinder(double r, double height)
{
    const GeSurfaceFrame f;
    // The cosine of 45 degrees, half the angle of the quarter arc, is the middle weight that makes
    // a rational quadratic an exact circle. At u = 0.5 each coordinate is r * (0.25 + 0.5 * w) /
    // (0.5 + 0.5 * w) = 0.7071 * r.
    const double w = std::sqrt(0.5);
    GeNurbSurfaceDefinition d{2, 1, 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, {}, {}};
    const double xy[3][2] = {{r, 0}, {r, r}, {0, r}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
        {
            d.points.push_back(f.at(xy[i][0], xy[i][1], j * height));
            // The weight goes beside an unweighted point; the corner (r, r) is not multiplied by w
            // beforehand.
            d.weights.push_back(i == 1 ? w : 1.0);
        }
    return buildNurbSurface(d);
}

double distanceToFrameAxis(const WzGePoint3d& p)
{
    const GeSurfaceFrame f;
    const WzGeVector3d v = p - f.origin;
    // Removing the part along z leaves the perpendicular offset; this relies on f.z having unit
    // length.
    return (v - f.z * v.dotProduct(f.z)).length();
}

TEST(GeNurbSurface, RationalQuarterCylinderPointsLieAtTheRadius)
{
    const double r = 2.75;
    const WzGeNurbSurface s = quarterCylinder(r, 4.0);
    EXPECT_TRUE(s.isRationalInU());
    // The weights vary only along u, yet the surface is expected to report itself rational in both
    // directions.
    EXPECT_TRUE(s.isRationalInV());
    // The steps 0.0625 and 0.25 are exact in binary, so both loops reach exactly 1.0 and include
    // the far edges.
    for (double u = 0.0; u <= 1.0; u += 0.0625)
        for (double v = 0.0; v <= 1.0; v += 0.25)
        {
            WzArray<WzGeVector3d> d;
            WzGeVector3d n;
            const WzGePoint3d p = s.evalPoint(WzGePoint2d(u, v), 1, d, n);
            EXPECT_NEAR(distanceToFrameAxis(p), r, 1e-12) << u << " " << v;
            // The normal of a cylinder points away from (or to) its axis.
            const GeSurfaceFrame f;
            WzGeVector3d radial = p - f.origin;
            radial = (radial - f.z * radial.dotProduct(f.z)) / r;
            // The absolute value accepts either sense of the normal; only its line is checked.
            EXPECT_NEAR(std::fabs(n.dotProduct(radial)), 1.0, 1e-12);
            // With one order requested d[1] is Sv. The height 4 is covered linearly over a v range
            // of 1, hence 4 along the axis.
            EXPECT_NEAR(d[1].dotProduct(f.z), 4.0, 1e-12);
        }
}

TEST(GeNurbSurface, DefinitionReadsBackInTheOrderItWasGiven)
{
    const WzGeNurbSurface s = quarterCylinder(1.5, 2.0);
    WzArray<WzGePoint3d> pts;
    s.getControlPoints(pts);
    ASSERT_EQ(pts.length(), 6u);
    const GeSurfaceFrame f;
    EXPECT_TRUE(pts[1].isEqualTo(f.at(1.5, 0, 2.0)));  // (i 0, j 1)
    EXPECT_TRUE(pts[2].isEqualTo(f.at(1.5, 1.5, 0)));  // (i 1, j 0)
    // Two points per row in v give 2 * 2 + 1 = 5, the last of the six.
    EXPECT_EQ(s.nurbImpl().controlPointIndex(2, 1), 5);
    WzArray<double> w;
    ASSERT_TRUE(s.getWeights(w));
    ASSERT_EQ(w.length(), 6u);
    EXPECT_NEAR(w[2], std::sqrt(0.5), 1e-15);
    EXPECT_EQ(w[4], 1.0);
    WzGeKnotVector ku, kv;
    EXPECT_EQ(s.getUKnots(ku).length(), 6);
    EXPECT_EQ(s.getVKnots(kv).length(), 4);
    EXPECT_EQ(s.numKnotsInU(), 6);
    EXPECT_EQ(s.degreeInU(), 2);
    EXPECT_EQ(s.degreeInV(), 1);

    // All-one weights still make a rational surface.
    GeNurbSurfaceDefinition d{1, 1, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {f.at(0, 0, 0), f.at(0, 1, 0), f.at(1, 0, 0), f.at(1, 1, 0)}, {1, 1, 1, 1}};
    const WzGeNurbSurface ones = buildNurbSurface(d);
    EXPECT_TRUE(ones.isRationalInU());
    ASSERT_TRUE(ones.getWeights(w));
    for (double x : w)
        EXPECT_EQ(x, 1.0);
    // w still holds four ones here, so the length check shows that a polynomial surface empties
    // the output as well as returning false.
    d.weights.clear();
    EXPECT_FALSE(buildNurbSurface(d).getWeights(w));
    EXPECT_EQ(w.length(), 0u);
}

TEST(GeNurbSurface, EqualityComparesNetsAndWeightsNotKnots)
{
    const GeSurfaceFrame f;
    GeNurbSurfaceDefinition d{1, 2, 2, 3, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1}, {}, {}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            d.points.push_back(f.at(i, j, 0.1 * i * j));
    const WzGeNurbSurface a = buildNurbSurface(d);
    GeNurbSurfaceDefinition other = d;
    // Another range with the same multiplicities; the net is untouched, so the surfaces must still
    // compare equal.
    other.knotsU = {2, 2, 5, 5};
    EXPECT_TRUE(a.isEqualTo(buildNurbSurface(other)));
    // Index 4 is point (1, 1). A shift of 1e-6 must count as different by default but pass with a
    // tolerance of 1e-5.
    other.points[4] = other.points[4] + WzGeVector3d(0, 0, 1e-6);
    EXPECT_FALSE(a.isEqualTo(buildNurbSurface(other)));
    EXPECT_TRUE(a.isEqualTo(buildNurbSurface(other), WzGeTolerance(1e-5, 1e-5)));
    other = d;
    // Unit weights leave the shape as it was, but a rational and a polynomial surface are not
    // equal.
    other.weights = {1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(a.isEqualTo(buildNurbSurface(other)));

    WzGeNurbSurface empty1, empty2;
    EXPECT_TRUE(empty1.isEqualTo(empty2));
    EXPECT_FALSE(empty1.isEqualTo(a));
    WzGeNurbSurface assigned;
    assigned = a;
    EXPECT_TRUE(assigned.isEqualTo(a));
}

TEST(GeNurbSurface, DefaultSurfaceAnswersNeutrally)
{
    const WzGeNurbSurface s;
    EXPECT_EQ(s.type(), kNurbSurface);
    EXPECT_TRUE(s.isKindOf(kSurface));
    EXPECT_EQ(s.degreeInU(), 0);
    EXPECT_EQ(s.numKnotsInU(), 0);
    EXPECT_EQ(s.numControlPointsInV(), 0);
    WzGeInterval u, v;
    s.getEnvelope(u, v);
    EXPECT_FALSE(u.isBounded());
    EXPECT_FALSE(v.isBounded());
    EXPECT_TRUE(s.evalPoint(WzGePoint2d(0.5, 0.5)).isEqualTo(WzGePoint3d::kOrigin));
    const WzGePoint2d p = s.paramOf(WzGePoint3d(1, 2, 3));
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    // A marker value: the call must return false without writing to the period.
    double period = -7.0;
    EXPECT_FALSE(s.isPeriodicInU(period));
    EXPECT_EQ(period, -7.0);
}

TEST(GeNurbSurface, TransformIsNotImplemented)
{
    WzGeNurbSurface s = bezierSurface();
    try
    {
        s.transformBy(WzGeMatrix3d::kIdentity);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError_GeNotImplemted& e)
    {
        EXPECT_NE(e.description().find(u"WzGeEntity3dImpl::transformBy"), -1);
    }
}

// A full circle of radius r as four rational quadratic quarters (u), extruded
// along the frame's z (v): closed in u.
WzGeNurbSurface fullCylinder(double r, double height, double topScale = 1.0)
{
    const GeSurfaceFrame f;
    const double w = std::sqrt(0.5);
    // Doubled inner knots join the quarters at 0.25, 0.5 and 0.75, and 9 points + 2 + 1 give 12
    // knots. The first and last points coincide, which closes the surface in u. The odd points are
    // the corners of the square and carry the weight w.
    GeNurbSurfaceDefinition d{2, 1, 9, 2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, {0, 0, 1, 1}, {}, {}};
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 2; ++j)
        {
            // Only the row at j = 1 is scaled, so a topScale other than 1 turns the cylinder into
            // a cone.
            const double k = j == 0 ? r : r * topScale;
            d.points.push_back(f.at(k * xy[i][0], k * xy[i][1], j * height));
            d.weights.push_back(i % 2 ? w : 1.0);
        }
    return buildNurbSurface(d);
}

TEST(GeNurbSurface, ClosedDirectionWrapsParametersOpenOneDoesNot)
{
    const WzGeNurbSurface s = fullCylinder(1.25, 3.0);
    EXPECT_TRUE(s.isClosedInU());
    EXPECT_FALSE(s.isClosedInV());
    const double v = 0.4;
    const struct
    {
        // Ordinary values wrap by whole periods: -3.625 + 4 = 0.375. Values within a hair of a
        // whole number go to the end on the side they overshoot: 2 + 5e-11 gives 1, not 5e-11, and
        // -1 - 5e-11 gives 0, not nearly 1.
        double given, expected;
    } rows[] = {{1.25, 0.25}, {-0.5, 0.5}, {0.75, 0.75}, {1e6 + 0.125, 0.125}, {-3.0 - 0.625, 0.375},
                // Just past either end of the range, where a search or a step
                // lands: the point at that end.
                {1.0 + 5e-11, 1.0}, {-5e-11, 0.0}, {-1.0 - 5e-11, 0.0}, {2.0 + 5e-11, 1.0}};
    for (const auto& row : rows)
    {
        WzArray<WzGeVector3d> derivs;
        s.evalPoint(WzGePoint2d(row.given, v), 2, derivs);
        EXPECT_EQ(derivs.length(), 5u) << row.given;
        const WzGePoint3d a = s.evalPoint(WzGePoint2d(row.given, v));
        const WzGePoint3d b = s.evalPoint(WzGePoint2d(row.expected, v));
        EXPECT_LT(geSurfaceDistance(a, b), 1e-9) << row.given;
        // The ends 0 and 1 are the same point in space, so the distance check above cannot tell
        // them apart; the normalized parameter can.
        const WzGePoint2d n = s.nurbImpl().normalizeParam(WzGePoint2d(row.given, v));
        EXPECT_NEAR(n.x, row.expected, 1e-9) << row.given;
        EXPECT_EQ(n.y, v);
    }
    // Far outside, a defined point of the surface, not a hang.
    EXPECT_NEAR(distanceToFrameAxis(s.evalPoint(WzGePoint2d(1e300, v))), 1.25, 1e-9);
    // The open direction is passed on as it is: outside its range there is no point.
    {
        // The inner block ends this handler before the next one is made, and each check expects
        // exactly one code.
        ScopedReturningHandler handler;
        s.evalPoint(WzGePoint2d(0.5, 1.5));
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eGeneralModelingFailure});
    }
    // An open surface is not wrapped either.
    ScopedReturningHandler handler;
    quarterCylinder(1.0, 1.0).evalPoint(WzGePoint2d(1.25, 0.5));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eGeneralModelingFailure});
}

TEST(GeNurbSurface, IsoCurvesFollowTheSurface)
{
    // The radius grows from 0.8 to 1.2 along v, so an iso-curve taken at the wrong v would miss
    // the surface points.
    const WzGeNurbSurface s = fullCylinder(0.8, 2.0, 1.5);
    WzGeNurbCurve3d atU, atV;
    // Fixing u leaves a curve that runs in v, so t stands in the second place for atU and in the
    // first for atV.
    s.getIsoCurveAtU(0.3, atU);
    s.getIsoCurveAtV(0.6, atV);
    for (double t = 0.0; t <= 1.0; t += 0.125)
    {
        EXPECT_LT(geSurfaceDistance(atU.evalPoint(t), s.evalPoint(WzGePoint2d(0.3, t))), 1e-12);
        EXPECT_LT(geSurfaceDistance(atV.evalPoint(t), s.evalPoint(WzGePoint2d(t, 0.6))), 1e-12);
    }
    // Outside the range the output stays as it was.
    WzGeNurbCurve3d untouched(atU);
    s.getIsoCurveAtV(1.5, untouched);
    EXPECT_TRUE(untouched.isEqualTo(atU));
}
} // namespace ge_nurb_surface_tests
