// Curve entities under inputs chosen to break them: transforms about
// arbitrary axes and mirrors in tilted planes checked point by point against
// the transformed original, distances that are not numbers, negative or past
// the end, negative radii kept from DXF, bulged segments in both directions.

#include "CurveFixture.h"

#include "geometry/surfaces/WzGePlane.h"

#include <functional>
#include <limits>

namespace curve_test
{
namespace
{
// Ordered comparisons with a NaN are false, so a range check written as "d < 0 or d > length" lets
// it through. The tests below pass it in to reach such checks.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string className(const WzRxObject* p)
{
    // Each character is converted to char on its own, so only names in the ASCII range come out
    // intact. That is enough for trace messages.
    const WzString name = p->dynamicClass()->className();
    return std::string(name.chars(), name.chars() + name.getLength());
}

// Matrices that keep shapes (rotations about skew axes, mirrors in tilted
// planes, uniform scales about points off the origin, and their products).
struct ShapeKeeping
{
    const char* name;
    WzGeMatrix3d matrix;
};

std::vector<ShapeKeeping> shapeKeepingMatrices()
{
    // The axis runs through (4, -1, 2) and misses the origin, so the matrix has a translation part
    // as well as a turn.
    const WzGeMatrix3d rotation =
        WzGeMatrix3d::rotation(0.7, WzGeVector3d(1.0, 2.0, 3.0), WzGePoint3d(4.0, -1.0, 2.0));
    const WzGeMatrix3d mirror =
        WzGeMatrix3d::mirroring(WzGePlane(WzGePoint3d(1.0, 1.0, -2.0), WzGeVector3d(0.3, -0.5, 0.8)));
    // The fixed point of the scale is (-3, 2, 1), so the origin goes to -1.5 times that point,
    // (4.5, -3, -1.5).
    WzGeMatrix3d scale;
    scale.setToScaling(2.5, WzGePoint3d(-3.0, 2.0, 1.0));
    // Points are column vectors here, so in the product the scale acts first and the mirror last.
    // Both the product and the point mirror reverse handedness, which a curve that stores a normal
    // and angles has to absorb.
    return {{"rotation", rotation},
            {"mirror", mirror},
            {"scale", scale},
            {"mirror-rotation-scale", mirror * rotation * scale},
            {"point-mirror", WzGeMatrix3d::mirroring(WzGePoint3d(0.5, -0.25, 2.0))}};
}

// Points of the curve at fractions of its parameter range.
std::vector<WzGePoint3d> curveSamples(const WzDbCurve* p)
{
    // The checks in this function are EXPECT_ because ASSERT_ needs a function that returns void.
    // After a failure the sampling goes on with the zeros set here.
    double s = 0.0, e = 0.0;
    EXPECT_EQ(p->getStartParam(s), eOk);
    EXPECT_EQ(p->getEndParam(e), eOk);
    std::vector<WzGePoint3d> points;
    // The fractions start at 0 and end at 1, because expectImageOf takes the first and last
    // samples as the curve's ends. On the tilted polyline, with parameters 0 to 3, the inner ones
    // give 0.39, 1.5 and 2.31, so each of its three segments is sampled.
    for (double f : {0.0, 0.13, 0.5, 0.77, 1.0})
    {
        WzGePoint3d at;
        EXPECT_EQ(p->getPointAtParam(s + (e - s) * f, at), eOk) << f;
        points.push_back(at);
    }
    return points;
}

// The point lies on the curve: its parameter is found and gives the point back.
::testing::AssertionResult liesOn(const WzDbCurve* p, const WzGePoint3d& point, double tol)
{
    double t = 0.0;
    // The curve decides by its own tolerance whether the point is on it. The tol argument judges
    // only the way back from the parameter to a point.
    const WzResult r = p->getParamAtPoint(point, t);
    if (r != eOk)
    {
        // The parameter is still 0 here unless the refused call wrote one, so the distance in the
        // message may be measured from the point at parameter 0.
        WzGePoint3d at;
        const bool found = p->getPointAtParam(t, at) == eOk;
        return ::testing::AssertionFailure() << "getParamAtPoint " << int(r) << " for (" << point.x << ", "
                                             << point.y << ", " << point.z << ")"
                                             << (found ? " whose parameter's point is " : "")
                                             << (found ? at.distanceTo(point) : 0.0) << (found ? " away" : "");
    }
    WzGePoint3d back;
    if (p->getPointAtParam(t, back) != eOk || back.distanceTo(point) > tol)
        return ::testing::AssertionFailure() << "point at " << t << " is " << back.distanceTo(point) << " away";
    return ::testing::AssertionSuccess();
}

// The transformed curve holds every sample taken to where the matrix sends it,
// and its ends are the images of the old ends (in either order).
void expectImageOf(const WzDbCurve* pAfter, const std::vector<WzGePoint3d>& before, const WzGeMatrix3d& m,
                   double tol, const char* what)
{
    // The samples are const and may be checked against a second curve, so a temporary copy is
    // transformed instead of the sample.
    for (const WzGePoint3d& q : before) EXPECT_TRUE(liesOn(pAfter, WzGePoint3d(q).transformBy(m), tol)) << what;
    WzGePoint3d s, e;
    // A failed ASSERT_ leaves only this helper, and the calling test goes on with its next curve.
    ASSERT_EQ(pAfter->getStartPoint(s), eOk);
    ASSERT_EQ(pAfter->getEndPoint(e), eOk);
    // This needs samples that begin and end at the curve's ends, in the order curveSamples gives
    // them.
    const WzGePoint3d s0 = WzGePoint3d(before.front()).transformBy(m);
    const WzGePoint3d e0 = WzGePoint3d(before.back()).transformBy(m);
    // A mirrored curve may run the other way round, so either pairing of the ends passes. On a
    // closed curve the two ends coincide and both pairings hold.
    const bool same = s.distanceTo(s0) <= tol && e.distanceTo(e0) <= tol;
    const bool swapped = s.distanceTo(e0) <= tol && e.distanceTo(s0) <= tol;
    EXPECT_TRUE(same || swapped) << what;
}
} // namespace

// The makers give resident entities that are open for write, so a test can change them at once.
// The plane curves lie in tilted planes and the spline in no plane, so a calculation that ignores
// the normal or the elevation gives visibly wrong world points.
class CurveHostileTest : public CurveTest
{
protected:
    WzDbArcPtr tiltedArc()
    {
        WzDbArcPtr p = make<WzDbArc>();
        p->setNormal(WzGeVector3d(0.2, -0.7, 0.5));
        p->setCenter(WzGePoint3d(1.5, -2.0, 0.75));
        p->setRadius(2.25);
        // The end angle is the smaller number, so the sweep wraps: 1.2 + 2 pi - 5.5 is about
        // 1.983, and the arc's length is about 2.25 * 1.983 = 4.462.
        p->setStartAngle(5.5);  // across the zero angle
        p->setEndAngle(1.2);
        return p;
    }
    WzDbEllipsePtr tiltedEllipse(double start, double end)
    {
        WzDbEllipsePtr p = make<WzDbEllipse>();
        // The major axis has to be perpendicular to the normal, so it is derived from it. Its
        // length is 3, and the ratio 0.4 makes the minor half axis 1.2.
        const WzGeVector3d n = WzGeVector3d(0.1, 0.6, -0.4).normal();
        const WzGeVector3d major = n.perpVector() * 3.0;
        p->set(WzGePoint3d(-1.0, 2.0, 0.5), n, major, 0.4, start, end);
        return p;
    }
    WzDbPolylinePtr tiltedPolyline()
    {
        WzDbPolylinePtr p = make<WzDbPolyline>();
        // A bulge belongs to the segment that starts at its vertex, and the sweep is 4
        // atan(bulge). Here 0.5 turns about 1.85 anticlockwise, -1.5 about 3.93 clockwise, and 0
        // is a straight line. The 2.0 on the last vertex shapes no segment while the polyline is
        // open.
        p->addVertexAt(0, WzGePoint2d(0.0, 0.0), 0.5);
        p->addVertexAt(1, WzGePoint2d(3.0, 1.0), -1.5);
        p->addVertexAt(2, WzGePoint2d(4.0, 4.0), 0.0);
        p->addVertexAt(3, WzGePoint2d(1.0, 5.0), 2.0);
        p->setNormal(WzGeVector3d(-0.3, 0.4, 0.6));
        p->setElevation(1.75);
        return p;
    }
    WzDbSplinePtr spaceSpline()
    {
        WzArray<WzGePoint3d> points;
        for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 0.5), WzGePoint3d(3, 2, -1),
                                     WzGePoint3d(4, 0, 2), WzGePoint3d(6, 1, 1)})
            points.append(q);
        // Five control points of degree 3 need 5 + 3 + 1 = 9 knots. The fourfold end knots make
        // the curve start at the first control point and end at the last, and the single knot at
        // 0.4 splits it into two uneven spans.
        WzArray<double> knots;
        for (double k : {0.0, 0.0, 0.0, 0.0, 0.4, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
        WzDbSplinePtr p = make<WzDbSpline>();
        p->setNurbsData(3, false, false, false, points, knots, WzArray<double>(), 1e-10);
        return p;
    }
};

// --- transforms ------------------------------------------------------------------------------------------

TEST_F(CurveHostileTest, ShapeKeepingTransformsMoveEveryPointWhereTheMatrixSendsIt)
{
    for (const ShapeKeeping& m : shapeKeepingMatrices())
    {
        SCOPED_TRACE(m.name);
        // Makers are listed instead of curves because transformBy changes the entity in place, so
        // each matrix needs freshly built ones.
        const std::vector<std::function<WzDbCurvePtr()>> makers = {
            [&] { return WzDbCurvePtr(tiltedArc()); },
            [&] { return WzDbCurvePtr(tiltedEllipse(0.3, 4.0)); },
            [&] { return WzDbCurvePtr(tiltedEllipse(0.0, 0.0)); },
            [&] { return WzDbCurvePtr(tiltedPolyline()); },
            [&] { return WzDbCurvePtr(spaceSpline()); },
        };
        for (const auto& maker : makers)
        {
            WzDbCurvePtr p = maker();
            SCOPED_TRACE(className(p.get()));
            // The samples and the copy must both be taken before transformBy. A copy made after it
            // would carry the matrix twice.
            const std::vector<WzGePoint3d> before = curveSamples(p.get());
            WzDbEntityPtr pCopy;
            ASSERT_EQ(p->getTransformedCopy(m.matrix, pCopy), eOk);
            ASSERT_EQ(p->transformBy(m.matrix), eOk);
            expectImageOf(p.get(), before, m.matrix, 1e-8, "transformed");
            WzDbCurvePtr pCurveCopy = tryCast<WzDbCurve>(pCopy.get());
            ASSERT_TRUE(pCurveCopy);
            expectImageOf(pCurveCopy.get(), before, m.matrix, 1e-8, "copy");
        }
    }
}

TEST_F(CurveHostileTest, CircleAndArcCopiedUnderStretchBecomeEllipsesThroughTheImages)
{
    // A stretch along a skew direction: the copy is an ellipse (arc) holding
    // the images of the circle's or arc's points.
    const WzGeVector3d n = WzGeVector3d(1.0, -2.0, 0.5).normal();
    // The matrix is I + 1.5 u u^T. With u of unit length it stretches by 2.5 along u and leaves
    // directions across u unchanged, so n has to be normalised first.
    const double u[3] = {n.x, n.y, n.z};
    WzGeMatrix3d stretch;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j) stretch(i, j) = (i == j ? 1.0 : 0.0) + 1.5 * u[i] * u[j];
    // Column 3 holds the translation, so this moves the result by 0.5 along x.
    stretch(0, 3) = 0.5;
    WzDbArcPtr pArc = tiltedArc();
    WzDbCirclePtr pCircle = make<WzDbCircle>();
    pCircle->setNormal(WzGeVector3d(0.2, -0.7, 0.5));
    pCircle->setCenter(WzGePoint3d(1.5, -2.0, 0.75));
    pCircle->setRadius(2.25);
    for (WzDbCurvePtr p : {WzDbCurvePtr(pArc), WzDbCurvePtr(pCircle)})
    {
        SCOPED_TRACE(className(p.get()));
        const std::vector<WzGePoint3d> before = curveSamples(p.get());
        // The refused transform must also leave the curve as it was: the copy below is made from
        // it afterwards and compared with samples taken before.
        EXPECT_EQ(p->transformBy(stretch), eCannotTransformByNonUniformScaling);
        WzDbEntityPtr pCopy;
        ASSERT_EQ(p->getTransformedCopy(stretch, pCopy), eOk);
        WzDbEllipsePtr pEllipse = tryCast<WzDbEllipse>(pCopy.get());
        ASSERT_TRUE(pEllipse);
        expectImageOf(pEllipse.get(), before, stretch, 1e-8, "ellipse copy");
    }
}

// --- distances and parameters that are not usable ----------------------------------------------------------

TEST_F(CurveHostileTest, DistancesThatAreNotNumbersOrPastTheEndAreRefused)
{
    WzDbArcPtr pArc = tiltedArc();
    WzDbEllipsePtr pEllipse = tiltedEllipse(0.3, 4.0);
    WzDbSplinePtr pSpline = spaceSpline();
    WzDbPolylinePtr pPolyline = tiltedPolyline();
    for (WzDbCurvePtr p : {WzDbCurvePtr(pArc), WzDbCurvePtr(pEllipse), WzDbCurvePtr(pSpline), WzDbCurvePtr(pPolyline)})
    {
        SCOPED_TRACE(className(p.get()));
        double s = 0.0, e = 0.0, length = 0.0;
        ASSERT_EQ(p->getStartParam(s), eOk);
        ASSERT_EQ(p->getEndParam(e), eOk);
        ASSERT_EQ(p->getDistAtParam(e, length), eOk);
        // A positive length is what puts the distance built from it below past the end.
        ASSERT_GT(length, 0.0);
        // The distance just past the end clears it by 1 percent and 0.001, which leaves room for
        // lengths found numerically. For the arc it is about 4.508 against a length of 4.462.
        for (double d : {kNaN, -std::numeric_limits<double>::infinity(), -1.0, length * 1.01 + 1e-3,
                         std::numeric_limits<double>::infinity(), 1e300})
        {
            // The odd start value shows up in the failure message if a call answers eOk without
            // writing a parameter.
            double t = 12345.0;
            const WzResult r = p->getParamAtDist(d, t);
            EXPECT_NE(r, eOk) << d << " gave " << t;
            WzGePoint3d at;
            EXPECT_NE(p->getPointAtDist(d, at), eOk) << d;
        }
        // Inside: the distance of the parameter found is the distance asked.
        double t = 0.0, back = 0.0;
        // The tolerance below is relative, one millionth of the length, because an ellipse or a
        // cubic spline has no elementary formula for its arc length.
        ASSERT_EQ(p->getParamAtDist(length * 0.37, t), eOk);
        EXPECT_GE(t, s - 1e-10);
        EXPECT_LE(t, e + 1e-10);
        ASSERT_EQ(p->getDistAtParam(t, back), eOk);
        EXPECT_NEAR(back, length * 0.37, length * 1e-6);
        double u = 0.0;
        EXPECT_NE(p->getDistAtParam(kNaN, u), eOk);
    }
}

TEST_F(CurveHostileTest, CircleParametersThatAreNotNumbersAreRefused)
{
    WzDbCirclePtr p = make<WzDbCircle>();
    p->setRadius(2.0);
    WzGePoint3d at;
    WzGeVector3d v;
    double d = 0.0;
    // Sine and cosine of a NaN give NaN without any error, so a circle that did not test the
    // parameter would answer eOk with a point of NaNs.
    EXPECT_NE(p->getPointAtParam(kNaN, at), eOk);
    EXPECT_NE(p->getFirstDeriv(kNaN, v), eOk);
    EXPECT_NE(p->getSecondDeriv(kNaN, v), eOk);
    EXPECT_NE(p->getDistAtParam(kNaN, d), eOk);
    EXPECT_NE(p->getParamAtDist(kNaN, d), eOk);
    // A circle of radius 0 has no parameter for any distance.
    p->setRadius(0.0);
    double t = 0.0;
    for (double dist : {0.0, 1.0})
    {
        // Dividing by the radius would give NaN for distance 0 and infinity for distance 1. A
        // refusal passes, and so does a finite parameter; eOk with either of those values fails.
        const WzResult r = p->getParamAtDist(dist, t);
        EXPECT_TRUE(r != eOk || std::isfinite(t)) << dist;
    }
    // Only the end angle is set, so the radius is the one createObject leaves.
    WzDbArcPtr pArc = make<WzDbArc>();
    pArc->setEndAngle(1.0);
    for (double dist : {0.0, 1.0})
    {
        const WzResult r = pArc->getParamAtDist(dist, t);
        EXPECT_TRUE(r != eOk || std::isfinite(t)) << dist;
    }
}

TEST_F(CurveHostileTest, NegativeRadiusFromDxfMeasuresLengthsAsItsSize)
{
    // A DXF arc of radius -2 over a quarter turn: its points lie 2 from the
    // centre, so its length is pi, not -pi, and distances map to parameters
    // inside the arc.
    WzDbArcPtr p = make<WzDbArc>();
    ASSERT_EQ(readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n1\n20\n1\n30\n0\n40\n-2\n"
                               "100\nAcDbArc\n50\n30\n51\n120\n"),
              eOk);
    // The sign survives reading, so the length and distance calls below really work with a
    // negative radius.
    ASSERT_EQ(p->radius(), -2.0);
    double s = 0.0, e = 0.0, length = 0.0;
    ASSERT_EQ(p->getStartParam(s), eOk);
    ASSERT_EQ(p->getEndParam(e), eOk);
    ASSERT_EQ(p->getDistAtParam(e, length), eOk);
    EXPECT_NEAR(length, kPi, 1e-12);
    double t = 0.0;
    // Half of the length pi must give the middle of the parameter range, whatever the sign of the
    // radius.
    ASSERT_EQ(p->getParamAtDist(kPi / 2.0, t), eOk);
    EXPECT_NEAR(t, (s + e) / 2.0, 1e-12);
    // The point halfway along is as far from both ends.
    WzGePoint3d mid, a, b;
    ASSERT_EQ(p->getPointAtDist(kPi / 2.0, mid), eOk);
    p->getStartPoint(a);
    p->getEndPoint(b);
    EXPECT_NEAR(mid.distanceTo(a), mid.distanceTo(b), 1e-12);
    EXPECT_NE(p->getParamAtDist(kPi + 1e-3, t), eOk);

    WzDbCirclePtr q = make<WzDbCircle>();
    ASSERT_EQ(readDxf(q.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n-3\n"), eOk);
    double full = 0.0;
    ASSERT_EQ(q->getDistAtParam(2.0 * kPi, full), eOk);
    EXPECT_NEAR(full, 6.0 * kPi, 1e-12);
    // The distance 3 pi divided by the size 3 is pi. Dividing by the signed radius would give -pi,
    // outside the circle's range.
    ASSERT_EQ(q->getParamAtDist(3.0 * kPi, t), eOk);
    EXPECT_NEAR(t, kPi, 1e-12);
}

// --- bulged segments -------------------------------------------------------------------------------------------

TEST_F(CurveHostileTest, BulgedSegmentsFindParametersInBothDirections)
{
    // From (0, 0) to (2, 0): bulge 1 runs below the chord, -1 above; bulge
    // tan(3 pi / 16) gives three quarters of a turn... of sweep 3 pi / 4.
    for (double bulge : {1.0, -1.0, 0.3, -0.3, 3.0, -3.0})
    {
        SCOPED_TRACE(bulge);
        WzDbPolylinePtr p = make<WzDbPolyline>();
        p->addVertexAt(0, WzGePoint2d(0.0, 0.0), bulge);
        p->addVertexAt(1, WzGePoint2d(2.0, 0.0));
        p->setNormal(WzGeVector3d(0.3, 0.2, -0.9));
        p->setElevation(-0.5);
        // The sign of the sweep is the turning direction. The chord is 2 long, so the radius is 1
        // over the sine of half the sweep: bulge 3 sweeps about 4.996, that sine is 0.6 and the
        // radius is 5/3.
        const double sweep = 4.0 * std::atan(bulge);
        const double radius = 1.0 / std::fabs(std::sin(sweep / 2.0));
        double length = 0.0;
        ASSERT_EQ(p->getDistAtParam(1.0, length), eOk);
        EXPECT_NEAR(length, radius * std::fabs(sweep), 1e-12);
        // Within an arc segment the parameter grows evenly with the length, so fraction f is both
        // the parameter expected back and the share of the length.
        for (double f : {0.1, 0.25, 0.5, 0.9})
        {
            WzGePoint3d at;
            ASSERT_EQ(p->getPointAtParam(f, at), eOk);
            double t = 0.0;
            ASSERT_EQ(p->getParamAtPoint(at, t), eOk) << f;
            EXPECT_NEAR(t, f, 1e-9);
            double d = 0.0;
            ASSERT_EQ(p->getDistAtPoint(at, d), eOk);
            EXPECT_NEAR(d, length * f, 1e-9);
        }
        // Area between arc and chord: r^2 (w - sin w) / 2.
        double area = 0.0;
        ASSERT_EQ(p->getArea(area), eOk);
        // The size of the sweep makes the area positive for both directions. Past half a turn sin
        // w is negative and adds the triangle on the chord: for bulge 3 the area is about 8.27,
        // for bulge 1 it is pi / 2.
        const double w = std::fabs(sweep);
        EXPECT_NEAR(area, radius * radius * (w - std::sin(w)) / 2.0, 1e-12);
    }
}
} // namespace curve_test

namespace curve_test
{
// --- sizes and angles at the edge of what a file can hold ---------------------------------------------------

TEST_F(CurveHostileTest, HugeAnglesFromFilesGiveBoundedSweeps)
{
    // Angles stored as they come: the end brought into [s, s + 2 pi) and
    // every length at most the full circle's.
    for (const char* angles : {"50\n0\n51\n1e300\n", "50\n-1e300\n51\n1e300\n", "50\n1e17\n51\n3\n"})
    {
        SCOPED_TRACE(angles);
        WzDbArcPtr p = make<WzDbArc>();
        // Adding 2 pi to a number near 1e300 changes nothing, so repeated addition could not bring
        // such an end angle into range.
        ASSERT_EQ(readDxf(p.get(), std::string("100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n2\n"
                                               "100\nAcDbArc\n") +
                                       angles),
                  eOk);
        double s = 0.0, e = 0.0, length = 0.0;
        ASSERT_EQ(p->getStartParam(s), eOk);
        ASSERT_EQ(p->getEndParam(e), eOk);
        EXPECT_GE(e, s);
        EXPECT_LT(e - s, 2.0 * kPi + 1e-9);
        // The arc may refuse to measure such a range. If it does answer, the bound is the full
        // circle of radius 2, which is 4 pi.
        if (p->getDistAtParam(e, length) == eOk)
        {
            EXPECT_LE(length, 4.0 * kPi + 1e-9);
        }
        RecordingWorldDraw wd;
        p->worldDraw(&wd);
        // Exactly one primitive must be recorded, and the ASSERT_ guards the indexing below. The
        // drawn sweep is checked apart from the parameters above.
        ASSERT_EQ(wd.geometry_.prims.size(), 1u);
        EXPECT_GE(wd.geometry_.prims[0].sweep, 0.0);
        EXPECT_LE(wd.geometry_.prims[0].sweep, 2.0 * kPi);
    }
}

TEST_F(CurveHostileTest, EllipsesOfHugeSweepsOrSizesAnswerInBoundedTime)
{
    struct Case
    {
        const char* what;
        std::string groups;
    };
    // Squaring 1e300 overflows to infinity and squaring 1e-300 gives 0, so a length taken from
    // squares fails at both sizes. A walk in fixed angle steps would not finish for the huge
    // sweeps. With the normal along the major axis their cross product is zero, which leaves no
    // minor axis.
    const Case cases[] = {
        {"sweep of 1e300", "10\n0\n20\n0\n30\n0\n11\n3\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n1e300\n"},
        {"sweep of 1e9", "10\n0\n20\n0\n30\n0\n11\n3\n21\n0\n31\n0\n40\n0.5\n41\n-1e9\n42\n0\n"},
        {"size of 1e300", "10\n0\n20\n0\n30\n0\n11\n1e300\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n3\n"},
        {"size of 1e-300", "10\n0\n20\n0\n30\n0\n11\n1e-300\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n3\n"},
        {"normal along the major axis", "10\n0\n20\n0\n30\n0\n11\n3\n21\n0\n31\n0\n210\n1\n220\n0\n230\n0\n"
                                        "40\n0.5\n41\n0\n42\n3\n"},
    };
    // No clock is read: a calculation that steps without end shows as a test that does not finish.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDbEllipsePtr p = make<WzDbEllipse>();
        WzResult read = eOk;
        // A record the ellipse cannot be set from is refused (thrown or answered).
        if (thrownCode([&] { read = readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbEllipse\n" + c.groups); }) !=
                eOk ||
            read != eOk)
            continue;
        double s = 0.0, e = 0.0, d = 0.0, t = 0.0, area = 0.0;
        ASSERT_EQ(p->getStartParam(s), eOk);
        ASSERT_EQ(p->getEndParam(e), eOk);
        // An infinite length is accepted, since a size of 1e300 can overflow. Only NaN is ruled
        // out.
        if (p->getDistAtParam(e, d) == eOk)
        {
            EXPECT_FALSE(std::isnan(d));
        }
        // If the length was refused, d is whatever that call left, 0 unless it wrote something.
        if (p->getParamAtDist(d / 2.0, t) == eOk)
        {
            EXPECT_TRUE(std::isfinite(t));
        }
        if (p->getArea(area) == eOk)
        {
            EXPECT_FALSE(std::isnan(area));
        }
        WzGePoint3d at;
        // From here on the results are dropped on purpose. The calls may refuse or throw a code,
        // but they have to come back.
        if (p->getPointAtParam((s + e) / 2.0, at) == eOk) (void)p->getParamAtPoint(at, t);
        WzGeExtents3d ext;
        (void)thrownCode([&] { (void)p->getGeomExtents(ext); });
        RecordingWorldDraw wd;
        (void)thrownCode([&] { p->worldDraw(&wd); });
        WzGePlane plane;
        int planarity = 0;
        (void)thrownCode([&] { (void)p->getPlane(plane, planarity); });
    }
}
} // namespace curve_test

namespace curve_test
{
TEST_F(CurveHostileTest, SplineSplitParametersThatAreNotNumbersDoNotUnsortTheOthers)
{
    // Parameters 0.75 and 0.2 with non-numbers between them: two cuts, three
    // pieces that run on from each other over the whole curve.
    WzDbSplinePtr p = spaceSpline();
    WzGePoint3d start, end, cut1, cut2;
    ASSERT_EQ(p->getStartPoint(start), eOk);
    ASSERT_EQ(p->getEndPoint(end), eOk);
    // The cut points are taken in curve order, 0.2 before 0.75, although the lists below give 0.75
    // first. The pieces must therefore come back sorted along the curve.
    ASSERT_EQ(p->getPointAtParam(0.2, cut1), eOk);
    ASSERT_EQ(p->getPointAtParam(0.75, cut2), eOk);
    // A NaN breaks the ordering a sort relies on, so it can leave 0.75 ahead of 0.2 if it is not
    // dropped first. The last list adds an infinity and a NaN of the other sign.
    for (const std::vector<double>& given :
         {std::vector<double>{0.75, kNaN, 0.2}, std::vector<double>{kNaN, 0.75, kNaN, 0.2, kNaN},
          std::vector<double>{0.75, std::numeric_limits<double>::infinity(), 0.2, -kNaN}})
    {
        WzArray<double> params;
        for (double t : given) params.append(t);
        WzArray<WzRxObjectPtr> pieces;
        ASSERT_EQ(p->getSplitCurves(params, pieces), eOk);
        ASSERT_EQ(pieces.length(), 3u);
        // Piece i must run from entry i to entry i + 1, which checks the direction of each piece
        // as well as the joins.
        const WzGePoint3d expected[4] = {start, cut1, cut2, end};
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            WzDbSplinePtr pPiece = tryCast<WzDbSpline>(pieces[i].get());
            ASSERT_TRUE(pPiece);
            WzGePoint3d s, e;
            ASSERT_EQ(pPiece->getStartPoint(s), eOk);
            ASSERT_EQ(pPiece->getEndPoint(e), eOk);
            EXPECT_TRUE(near3(s, expected[i], 1e-9)) << i;
            EXPECT_TRUE(near3(e, expected[i + 1], 1e-9)) << i;
        }
    }
}
} // namespace curve_test

namespace curve_test
{
// --- lengths and areas against closed forms ------------------------------------------------------------------

TEST_F(CurveHostileTest, BulgedPolygonAreasCountTheirArcsOnTheRightSide)
{
    // A 2 x 2 square with its first side bowed out or in by a half circle of
    // radius 1, in either vertex order, coincident vertices at the start.
    struct Case
    {
        bool clockwise;
        double bulge;
        bool repeatFirst;
        double area;
    };
    // A positive bulge bows to the right of its side. That is outward on the anticlockwise square,
    // 4 + pi / 2 or about 5.571, and inward on the clockwise one, 4 - pi / 2 or about 2.429.
    const Case cases[] = {{false, 1.0, false, 4.0 + kPi / 2.0}, {false, -1.0, false, 4.0 - kPi / 2.0},
                          {true, -1.0, false, 4.0 + kPi / 2.0}, {true, 1.0, false, 4.0 - kPi / 2.0},
                          {false, 1.0, true, 4.0 + kPi / 2.0},  {true, 1.0, true, 4.0 - kPi / 2.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.clockwise << " " << c.bulge << " " << c.repeatFirst);
        std::vector<WzGePoint2d> corners = {WzGePoint2d(0, 0), WzGePoint2d(2, 0), WzGePoint2d(2, 2), WzGePoint2d(0, 2)};
        // The clockwise order starts at (2, 0), so the bowed first side is still the bottom edge,
        // run backwards.
        if (c.clockwise) corners = {WzGePoint2d(2, 0), WzGePoint2d(0, 0), WzGePoint2d(0, 2), WzGePoint2d(2, 2)};
        WzDbPolylinePtr p = make<WzDbPolyline>();
        std::uint32_t i = 0;
        // The repeated vertex has no bulge and makes a segment of length 0. The bulge goes on the
        // second copy, where the real side starts.
        if (c.repeatFirst) p->addVertexAt(i++, corners[0]);
        p->addVertexAt(i++, corners[0], c.bulge);
        for (std::size_t k = 1; k < corners.size(); ++k) p->addVertexAt(i++, corners[k]);
        p->setClosed(true);
        p->setNormal(WzGeVector3d(0.4, -0.1, 0.9));
        double area = 0.0;
        ASSERT_EQ(p->getArea(area), eOk);
        EXPECT_NEAR(area, c.area, 1e-12);
        double length = 0.0, end = 0.0;
        // The end parameter is asked for because the repeated vertex adds a segment. The length is
        // the same in each case: three sides of 2 and a half circle of pi, bowed in or out.
        ASSERT_EQ(p->getEndParam(end), eOk);
        ASSERT_EQ(p->getDistAtParam(end, length), eOk);
        EXPECT_NEAR(length, 6.0 + kPi, 1e-12);
    }
}

TEST_F(CurveHostileTest, EllipseArcLengthAndAreaAgainstIndependentForms)
{
    // a = 3, b = 1.2 over eccentric parameters 0.3 .. 4.0: the area between the
    // arc and its chord is a b (w - sin w) / 2; the length is integrated here
    // by Simpson's rule on |(-a sin t, b cos t)|.
    const double a = 3.0, b = 1.2, s = 0.3, e = 4.0;
    WzDbEllipsePtr p = make<WzDbEllipse>();
    const WzGeVector3d n = WzGeVector3d(0.3, -0.8, 0.5).normal();
    p->set(WzGePoint3d(1.0, 2.0, -3.0), n, n.perpVector() * a, b / a, 0.0, 1.0);
    // These setters take eccentric parameters, not angles from the major axis. With the ratio 0.4,
    // parameter 0.3 lies at an angle of only about 0.123, so mixing the two up fails the checks
    // below.
    p->setStartParam(s);
    p->setEndParam(e);
    double ps = 0.0, pe = 0.0;
    ASSERT_EQ(p->getStartParam(ps), eOk);
    ASSERT_EQ(p->getEndParam(pe), eOk);
    ASSERT_NEAR(ps, s, 1e-12);
    ASSERT_NEAR(pe, e, 1e-12);
    const auto speed = [&](double t) { return std::hypot(a * std::sin(t), b * std::cos(t)); };
    // Simpson's rule needs an even number of steps. Inner points weigh 4 at odd k and 2 at even k,
    // and the two ends weigh 1.
    const int steps = 20000;
    double integral = speed(s) + speed(e);
    for (int k = 1; k < steps; ++k) integral += (k % 2 ? 4.0 : 2.0) * speed(s + (e - s) * k / steps);
    integral *= (e - s) / steps / 3.0;
    double length = 0.0;
    ASSERT_EQ(p->getDistAtParam(e, length), eOk);
    EXPECT_NEAR(length, integral, integral * 1e-8);
    double area = 0.0;
    ASSERT_EQ(p->getArea(area), eOk);
    const double w = e - s;
    // The sweep 3.7 is more than pi, so sin w is negative and the area is about 7.61. The
    // tolerance comes to 3.6e-4, far looser than the one for the length.
    EXPECT_NEAR(area, a * b * (w - std::sin(w)) / 2.0, a * b * 1e-4);
}

TEST_F(CurveHostileTest, LinearSplineLengthsAndAreaAreThoseOfItsPolygon)
{
    // A degree-1 spline through the corners of a tilted 3 x 2 rectangle and
    // back to the first: length 10, area 6.
    const WzGeMatrix3d place = WzGeMatrix3d::rotation(0.9, WzGeVector3d(1.0, 1.0, 0.2), WzGePoint3d(5.0, -2.0, 1.0));
    WzArray<WzGePoint3d> points;
    for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(3, 0, 0), WzGePoint3d(3, 2, 0), WzGePoint3d(0, 2, 0),
                                 WzGePoint3d(0, 0, 0)})
        points.append(WzGePoint3d(q).transformBy(place));
    WzArray<double> knots;
    // The knots are the distances along the polygon at its corners: 0, 3, 5, 8 and 10. Parameter
    // and distance are therefore the same number; 6.5, for example, lies 1.5 along the third side.
    for (double k : {0.0, 0.0, 3.0, 5.0, 8.0, 10.0, 10.0}) knots.append(k);
    WzDbSplinePtr p = make<WzDbSpline>();
    p->setNurbsData(1, false, false, false, points, knots, WzArray<double>(), 1e-10);
    for (double t : {0.0, 1.5, 3.0, 6.5, 10.0})
    {
        double d = 0.0;
        ASSERT_EQ(p->getDistAtParam(t, d), eOk);
        EXPECT_NEAR(d, t, 1e-6) << t;
        double back = 0.0;
        ASSERT_EQ(p->getParamAtDist(t, back), eOk);
        EXPECT_NEAR(back, t, 1e-6) << t;
    }
    double area = 0.0;
    ASSERT_EQ(p->getArea(area), eOk);
    EXPECT_NEAR(area, 6.0, 1e-6);
    // The first and last control points coincide, and that alone has to make the spline closed,
    // since the flags passed to setNurbsData are false.
    EXPECT_TRUE(p->isClosed());
    WzGePlane plane;
    // Starting at -1 makes a call that leaves the value untouched fail the check.
    int planarity = -1;
    ASSERT_EQ(p->getPlane(plane, planarity), eOk);
    EXPECT_EQ(planarity, 1);
    EXPECT_TRUE(plane.normal().isParallelTo(WzGeVector3d(0.0, 0.0, 1.0).transformBy(place)));
}

TEST_F(CurveHostileTest, PointAxisAngleFollowsMirrorsAndTiltedRotations)
{
    // The point's x axis direction in world coordinates, before and after:
    // it must be the matrix image of the old one (normalised).
    const auto axisOf = [](const WzDbPoint* p) {
        // The angle is measured in the point's own plane, so the direction is built there and then
        // taken to world coordinates by the normal.
        WzGeVector3d x(std::cos(p->ecsRotation()), std::sin(p->ecsRotation()), 0.0);
        return x.transformBy(WzGeMatrix3d::planeToWorld(p->normal()));
    };
    for (const ShapeKeeping& m : shapeKeepingMatrices())
    {
        SCOPED_TRACE(m.name);
        WzDbPointPtr p = make<WzDbPoint>();
        p->setPosition(WzGePoint3d(1.0, -2.0, 3.0));
        p->setNormal(WzGeVector3d(0.2, 0.3, -0.9));
        p->setEcsRotation(1.1);
        // The old direction must be read before transformBy, which may change both the angle and
        // the normal it is computed from.
        const WzGeVector3d before = axisOf(p.get());
        ASSERT_EQ(p->transformBy(m.matrix), eOk);
        EXPECT_TRUE(near3(p->position(), WzGePoint3d(1.0, -2.0, 3.0).transformBy(m.matrix), 1e-12));
        // Normalising takes out the factor 2.5 of the scaling matrices, because axisOf gives a
        // unit vector.
        const WzGeVector3d expected = WzGeVector3d(before).transformBy(m.matrix).normal();
        EXPECT_TRUE(near3(axisOf(p.get()), expected, 1e-9));
    }
}
} // namespace curve_test

namespace curve_test
{
TEST_F(CurveHostileTest, PointsOfCurvesFarFromTheOriginAreFoundOnThem)
{
    // Survey drawings place their geometry millions of units from the origin:
    // the points a curve gives must be found on it again.
    const WzGeVector3d far(5.4e6, 4.1e6, 120.0);
    // Near 5.4e6 neighbouring doubles are about 9.3e-10 apart, so a fixed tolerance of 1e-10 would
    // reject a curve's own points. The 1e-8 used below is roughly ten such steps.
    WzDbLinePtr pLine = make<WzDbLine>();
    pLine->setStartPoint(WzGePoint3d(1.0, 2.0, 0.5) + far);
    pLine->setEndPoint(WzGePoint3d(4.3, -7.1, 2.0) + far);
    WzDbArcPtr pArc = tiltedArc();
    pArc->setCenter(pArc->center() + far);
    WzDbCirclePtr pCircle = make<WzDbCircle>();
    pCircle->setCenter(WzGePoint3d(3.0, 1.0, 0.0) + far);
    pCircle->setRadius(7.5);
    WzDbEllipsePtr pEllipse = tiltedEllipse(0.3, 4.0);
    pEllipse->setCenter(pEllipse->center() + far);
    WzDbPolylinePtr pPolyline = tiltedPolyline();
    // The polyline keeps flat vertices in a tilted plane, so a shift in world coordinates has to
    // go through a matrix rather than a centre.
    ASSERT_EQ(pPolyline->transformBy(WzGeMatrix3d::translation(far)), eOk);
    WzDbSplinePtr pSpline = spaceSpline();
    ASSERT_EQ(pSpline->transformBy(WzGeMatrix3d::translation(far)), eOk);
    for (WzDbCurvePtr p : {WzDbCurvePtr(pLine), WzDbCurvePtr(pArc), WzDbCurvePtr(pCircle), WzDbCurvePtr(pEllipse),
                           WzDbCurvePtr(pPolyline), WzDbCurvePtr(pSpline)})
    {
        SCOPED_TRACE(className(p.get()));
        for (const WzGePoint3d& q : curveSamples(p.get())) EXPECT_TRUE(liesOn(p.get(), q, 1e-8));
    }
}
} // namespace curve_test
