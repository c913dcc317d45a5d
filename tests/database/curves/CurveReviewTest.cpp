// Curve entities checked against closed forms where the earlier tests chose
// friendly inputs: bulges from a hair above the line limit to nearly a full
// turn, arcs of tiny and huge radii, exploded pieces and edges that must meet
// the vertices in tilted planes, parameters far past the end, and stretches
// the planar curves must refuse.

#include "CurveFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "runtime/values/WzResBuf.h"

#include <cstring>
#include <limits>

namespace curve_test
{
namespace
{
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

class CurveReviewTest : public CurveTest
{
protected:
    WzDbPolylinePtr chord(const WzGePoint2d& a, const WzGePoint2d& b, double bulge, bool closed)
    {
        WzDbPolylinePtr p = make<WzDbPolyline>();
        p->addVertexAt(0, a, bulge);
        p->addVertexAt(1, b);
        p->setClosed(closed);
        return p;
    }
};

// The arc of a bulge b over a chord of length c, in closed form.
struct BulgeArc
{
    double sweep, radius, length, segmentArea, sagitta;
    explicit BulgeArc(double b, double c)
        : sweep(4.0 * std::atan(std::fabs(b))),
          radius(c / 4.0 * (1.0 / std::fabs(b) + std::fabs(b))),
          length(radius * sweep),
          segmentArea(radius * radius * (sweep - std::sin(sweep)) / 2.0),
          sagitta(std::fabs(b) * c / 2.0)
    {
    }
};

TEST_F(CurveReviewTest, BulgedChordsOfEverySizeMatchTheirClosedForms)
{
    // Chord from (1, 2) to (4, 6): length 5, direction (0.6, 0.8); a positive
    // bulge turns counter-clockwise, so its middle lies right of the chord.
    const WzGePoint2d a(1.0, 2.0), b(4.0, 6.0);
    const WzGeVector2d right(0.8, -0.6);
    for (double bulge : {2e-10, 1e-6, 0.05, -0.3, 1.0, -1.0, 2.5, -40.0, 1e4})
    {
        SCOPED_TRACE(bulge);
        const BulgeArc arc(bulge, 5.0);
        const double tol = 1e-9 * std::max(1.0, arc.length);
        for (bool closed : {false, true})
        {
            WzDbPolylinePtr p = chord(a, b, bulge, closed);
            double d = 0.0, t = 0.0;
            ASSERT_EQ(p->getDistAtParam(1.0, d), eOk);
            EXPECT_NEAR(d, arc.length, tol);
            ASSERT_EQ(p->getDistAtParam(0.5, d), eOk);
            EXPECT_NEAR(d, arc.length / 2.0, tol);
            ASSERT_EQ(p->getParamAtDist(arc.length / 4.0, t), eOk);
            EXPECT_NEAR(t, 0.25, 1e-9);

            WzGePoint3d mid;
            ASSERT_EQ(p->getPointAtParam(0.5, mid), eOk);
            const double side = bulge > 0.0 ? 1.0 : -1.0;
            const WzGePoint3d expected(2.5 + right.x * side * arc.sagitta, 4.0 + right.y * side * arc.sagitta, 0.0);
            EXPECT_LT(mid.distanceTo(expected), 1e-9 * std::max(1.0, arc.radius));
            ASSERT_EQ(p->getParamAtPoint(mid, t), eOk);
            EXPECT_NEAR(t, 0.5, 1e-6);

            // The tangent at the start leaves the chord by a quarter of the
            // sweep, to the right of the chord for a positive bulge.
            WzGeVector3d v;
            ASSERT_EQ(p->getFirstDeriv(0.0, v), eOk);
            EXPECT_NEAR(v.length(), arc.radius, 1e-9 * arc.radius);
            const double turn = std::atan2(0.6 * v.y - 0.8 * v.x, 0.6 * v.x + 0.8 * v.y);
            EXPECT_NEAR(std::fabs(turn), arc.sweep / 2.0, 1e-9);
            ASSERT_EQ(p->getSecondDeriv(0.5, v), eOk);
            EXPECT_NEAR(v.length(), arc.radius, 1e-9 * arc.radius);

            double area = 0.0;
            ASSERT_EQ(p->getArea(area), eOk);
            EXPECT_NEAR(area, arc.segmentArea, 1e-8 * std::max(1.0, arc.segmentArea));
        }
    }
}

TEST_F(CurveReviewTest, AbsurdBulgesStayFinite)
{
    // Just below the size the readers drop: a circle of enormous radius
    // through two points.
    for (double bulge : {1e15, -9.9e15})
    {
        SCOPED_TRACE(bulge);
        WzDbPolylinePtr p = chord(WzGePoint2d(0.0, 0.0), WzGePoint2d(1.0, 0.0), bulge, true);
        double d = 0.0, area = 0.0, t = 0.0;
        ASSERT_EQ(p->getDistAtParam(1.0, d), eOk);
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_GT(d, 1e14);
        ASSERT_EQ(p->getArea(area), eOk);
        EXPECT_TRUE(std::isfinite(area));
        ASSERT_EQ(p->getParamAtDist(d / 2.0, t), eOk);
        EXPECT_NEAR(t, 0.5, 1e-6);
        WzGePoint3d at;
        ASSERT_EQ(p->getPointAtParam(0.5, at), eOk);
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        WzArray<WzRxObjectPtr> pieces;
        ASSERT_EQ(p->explode(pieces), eOk);
        ASSERT_EQ(pieces.length(), 2u);
        for (const WzRxObjectPtr& piece : pieces)
        {
            double length = 0.0, end = 0.0;
            const auto* pCurve = static_cast<const WzDbCurve*>(piece.get());
            ASSERT_EQ(pCurve->getEndParam(end), eOk);
            ASSERT_EQ(pCurve->getDistAtParam(end, length), eOk);
            EXPECT_TRUE(std::isfinite(length));
        }
    }
}

// Exploded pieces and edges meet the polyline's own points: in a tilted
// plane at an elevation, both turning directions, with the closing segment.
TEST_F(CurveReviewTest, ExplodedPiecesAndEdgesJoinAtTheVertices)
{
    WzDbPolylinePtr p = make<WzDbPolyline>();
    const WzGePoint2d points[] = {{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}, {1.0, 5.0}};
    const double bulges[] = {0.4, -1.7, 0.0, -0.2};
    for (std::uint32_t i = 0; i < 4; ++i) p->addVertexAt(i, points[i], bulges[i]);
    p->setClosed(true);
    p->setNormal(WzGeVector3d(-0.3, 0.5, -0.8));
    p->setElevation(-2.5);
    double total = 0.0;
    ASSERT_EQ(p->getDistAtParam(4.0, total), eOk);

    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(p->explode(pieces), eOk);
    ASSERT_EQ(pieces.length(), 4u);
    double sum = 0.0;
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const WzDbSubentityPath edge(p->objectId(), WzDbSubentityId(WzDbSubentityId::kEdge, i + 1));
        const WzDbEntityPtr pEdge = p->getSubentity(edge);
        ASSERT_TRUE(pEdge);
        EXPECT_TRUE(isSegmentOf(p.get(), i, static_cast<const WzDbCurve*>(pieces[i].get()), &sum));
        EXPECT_TRUE(isSegmentOf(p.get(), i, static_cast<const WzDbCurve*>(pEdge.get())));
    }
    EXPECT_NEAR(sum, total, 1e-9);
}

// A circle or arc has no form under a stretch: the transform is refused and
// nothing changes, while its transformed copy passes through the images.
TEST_F(CurveReviewTest, StretchesAreRefusedByPlanarCurvesAndKeptByTheirCopies)
{
    WzGeMatrix3d stretch;
    stretch.setToScaling(1.0);
    stretch(0, 0) = 3.0;
    stretch(1, 2) = 0.5;
    WzDbArcPtr arc = make<WzDbArc>();
    arc->setCenter(WzGePoint3d(1.0, -2.0, 0.5));
    arc->setRadius(2.0);
    arc->setStartAngle(0.3);
    arc->setEndAngle(4.0);
    WzDbPolylinePtr pline = chord(WzGePoint2d(0.0, 0.0), WzGePoint2d(3.0, 1.0), 0.7, false);
    const WzGePoint3d arcCenter = arc->center();
    EXPECT_EQ(arc->transformBy(stretch), eCannotTransformByNonUniformScaling);
    EXPECT_TRUE(arc->center().isEqualTo(arcCenter));
    EXPECT_EQ(arc->radius(), 2.0);
    EXPECT_EQ(pline->transformBy(stretch), eCannotTransformByNonUniformScaling);
    EXPECT_EQ(pline->getBulgeAt(0), 0.7);

    WzSmartPtr<WzDbEntity> pCopy;
    ASSERT_EQ(arc->getTransformedCopy(stretch, pCopy), eOk);
    const auto* pCurve = static_cast<const WzDbCurve*>(pCopy.get());
    for (double angle : {0.3, 1.0, 2.5, 4.0})
    {
        WzGePoint3d on;
        ASSERT_EQ(arc->getPointAtParam(angle, on), eOk);
        on.transformBy(stretch);
        double t = 0.0;
        EXPECT_EQ(pCurve->getParamAtPoint(on, t), eOk) << angle;
    }
}

// Arcs of radii near the ends of the double range keep their lengths.
TEST_F(CurveReviewTest, TinyAndHugeArcsMeasureRadiusTimesSweep)
{
    for (double r : {1e-150, 1e-8, 1e9, 1e150})
    {
        SCOPED_TRACE(r);
        WzDbArcPtr arc = make<WzDbArc>();
        arc->setCenter(WzGePoint3d(0.0, 0.0, 0.0));
        arc->setRadius(r);
        arc->setStartAngle(0.25);
        arc->setEndAngle(2.0);
        double end = 0.0, d = 0.0, t = 0.0;
        ASSERT_EQ(arc->getEndParam(end), eOk);
        ASSERT_EQ(arc->getDistAtParam(end, d), eOk);
        EXPECT_NEAR(d / r, 1.75, 1e-12);
        ASSERT_EQ(arc->getParamAtDist(r * 0.5, t), eOk);
        EXPECT_NEAR(t, 0.75, 1e-12);
        WzGePoint3d at;
        ASSERT_EQ(arc->getPointAtParam(1.0, at), eOk);
        EXPECT_NEAR(at.x / r, std::cos(1.0), 1e-12);
        // Within the point tolerance of its centre every point of a tiny arc
        // is the centre, which has no angle.
        if (r > 1e-9)
        {
            ASSERT_EQ(arc->getParamAtPoint(at, t), eOk);
            EXPECT_NEAR(t, 1.0, 1e-6);
        }
        else
            EXPECT_EQ(arc->getParamAtPoint(at, t), eInvalidInput);
        EXPECT_NE(arc->getParamAtDist(r * 1.76, t), eOk);
        EXPECT_NE(arc->getParamAtDist(kInfinity, t), eOk);
    }
}

// Parameters far past the end are refused by every polyline operation rather
// than turned into segment indices.
TEST_F(CurveReviewTest, ParametersFarPastTheEndAreRefused)
{
    WzDbPolylinePtr p = chord(WzGePoint2d(0.0, 0.0), WzGePoint2d(2.0, 0.0), 0.5, false);
    for (double t : {2.0, 1e19, 1e300, kInfinity})
    {
        SCOPED_TRACE(t);
        WzGePoint3d at;
        WzGeVector3d v;
        double d = 0.0;
        EXPECT_EQ(p->getPointAtParam(t, at), eInvalidInput);
        EXPECT_EQ(p->getDistAtParam(t, d), eInvalidInput);
        EXPECT_EQ(p->getFirstDeriv(t, v), eInvalidInput);
        EXPECT_EQ(p->getSecondDeriv(t, v), eInvalidInput);
    }
}
// Numbers that are not numbers reach the readers through binary DXF and
// result buffers: each class reports its record damaged (an ellipse ratio
// is out of range first).
TEST_F(CurveReviewTest, DxfValuesThatAreNotNumbersDamageTheRecord)
{
    struct Group
    {
        int code;
        double x, y, z;  // a point for 10, 11 and 210, else x alone
    };
    struct Case
    {
        const char* what;
        WzDbClass::Id cls;
        const char* marker;
        std::vector<Group> groups;
        WzResult expected;
    };
    const double n = kNotANumber;
    const Case cases[] = {
        {"line start", WzDbClass::AcDbLine, "AcDbLine", {{10, n, 0, 0}, {11, 1, 1, 0}}, eObjectImproperlyRead},
        {"circle radius", WzDbClass::AcDbCircle, "AcDbCircle", {{10, 0, 0, 0}, {40, n, 0, 0}}, eObjectImproperlyRead},
        {"point position", WzDbClass::AcDbPoint, "AcDbPoint", {{10, 1, n, 0}}, eObjectImproperlyRead},
        {"ellipse ratio", WzDbClass::AcDbEllipse, "AcDbEllipse", {{10, 0, 0, 0}, {11, 2, 0, 0}, {40, n, 0, 0}},
         eInvalidInput},
        {"polyline vertex", WzDbClass::AcDbPolyline, "AcDbPolyline", {{10, n, 0, 0}, {10, 1, 1, 0}},
         eObjectImproperlyRead},
        {"polyline bulge", WzDbClass::AcDbPolyline, "AcDbPolyline", {{10, 0, 0, 0}, {42, n, 0, 0}, {10, 1, 1, 0}},
         eObjectImproperlyRead},
        {"polyline width", WzDbClass::AcDbPolyline, "AcDbPolyline",
         {{10, 0, 0, 0}, {40, n, 0, 0}, {41, 1, 0, 0}, {10, 1, 1, 0}}, eObjectImproperlyRead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(33);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbEntity")));
        f.append(WzResBuf::newStringBuffer(8, WzString(u"0")));
        if (c.cls == WzDbClass::AcDbPolyline) f.append(WzResBuf::newInt32Buffer(90, 2));
        f.append(WzResBuf::newStringBuffer(100, WzString(std::u16string(c.marker, c.marker + std::strlen(c.marker)).c_str())));
        for (const Group& g : c.groups)
            f.append(g.code == 10 || g.code == 11 || g.code == 210 ? WzResBuf::newPointBuffer(g.code, g.x, g.y, g.z)
                                                                    : WzResBuf::newDoubleBuffer(g.code, g.x));
        const WzRxObjectPtr pMade = wzDbClassDesc(c.cls)->createObject();
        WzSmartPtr<WzDbEntity> pEntity = resident(checkedCast<WzDbEntity>(pMade.get()));
        WzResult got = eOk;
        const WzResult thrown = thrownCode([&] { got = pEntity->readDxf(&f); });
        EXPECT_EQ(thrown != eOk ? thrown : got, c.expected);
    }
}
// A rational quadratic spline that is exactly a circle: lengths, points at
// distances, area and split pieces against the circle's closed forms.
TEST_F(CurveReviewTest, RationalCircleSplineMeasuresAsTheCircle)
{
    const double w = std::sqrt(0.5), r = 3.0;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights, knots;
    const double xs[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; ++i)
    {
        points.append(WzGePoint3d(2.0 + r * xs[i], -1.0 + r * ys[i], 4.0));
        weights.append(i % 2 ? w : 1.0);
    }
    for (double k : {0.0, 0.0, 0.0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1.0, 1.0, 1.0}) knots.append(k);
    WzDbSplinePtr p = make<WzDbSpline>();
    p->setNurbsData(2, true, false, false, points, knots, weights, 1e-10);

    double start = 0.0, end = 0.0, length = 0.0, area = 0.0;
    ASSERT_EQ(p->getStartParam(start), eOk);
    ASSERT_EQ(p->getEndParam(end), eOk);
    ASSERT_EQ(p->getDistAtParam(end, length), eOk);
    EXPECT_NEAR(length, 2.0 * kPi * r, 1e-5 * r);
    ASSERT_EQ(p->getDistAtParam(0.25, length), eOk);
    EXPECT_NEAR(length, kPi * r / 2.0, 1e-5 * r);
    for (double d : {0.3, kPi * r / 4.0, 5.0, 2.0 * kPi * r - 0.01})
    {
        SCOPED_TRACE(d);
        double t = 0.0;
        WzGePoint3d at;
        ASSERT_EQ(p->getParamAtDist(d, t), eOk);
        ASSERT_EQ(p->getPointAtParam(t, at), eOk);
        // The point lies on the circle at angle d / r from the start.
        EXPECT_LT(at.distanceTo(WzGePoint3d(2.0 + r * std::cos(d / r), -1.0 + r * std::sin(d / r), 4.0)), 1e-4);
        ASSERT_EQ(p->getParamAtPoint(at, t), eOk);
    }
    EXPECT_NE(p->getParamAtDist(2.0 * kPi * r + 0.1, start), eOk);
    ASSERT_EQ(p->getArea(area), eOk);
    EXPECT_NEAR(area, kPi * r * r, 1e-3 * kPi * r * r);

    WzArray<double> at;
    for (double t : {0.6, 0.1, 0.35}) at.append(t);
    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(p->getSplitCurves(at, pieces), eOk);
    ASSERT_EQ(pieces.length(), 4u);
    double sum = 0.0;
    WzGePoint3d previous;
    ASSERT_EQ(p->getStartPoint(previous), eOk);
    for (const WzRxObjectPtr& piece : pieces)
    {
        const auto* pCurve = static_cast<const WzDbCurve*>(piece.get());
        double s = 0.0, e = 0.0, l = 0.0;
        WzGePoint3d first, last;
        ASSERT_EQ(pCurve->getStartParam(s), eOk);
        ASSERT_EQ(pCurve->getEndParam(e), eOk);
        ASSERT_EQ(pCurve->getDistAtParam(e, l), eOk);
        ASSERT_EQ(pCurve->getStartPoint(first), eOk);
        ASSERT_EQ(pCurve->getEndPoint(last), eOk);
        EXPECT_LT(first.distanceTo(previous), 1e-9);
        previous = last;
        sum += l;
    }
    EXPECT_NEAR(sum, 2.0 * kPi * r, 1e-4 * r);
}
// A matrix that flattens the plane of a circle onto a line: the copy is
// refused or holds the images of the circle's points, never numbers that are
// not numbers.
TEST_F(CurveReviewTest, FlatteningCopiesStayFinite)
{
    WzGeMatrix3d flatten;
    flatten(0, 0) = 0.0;
    WzDbArcPtr arc = make<WzDbArc>();
    arc->setCenter(WzGePoint3d(1.0, 2.0, 0.0));
    arc->setRadius(2.0);
    arc->setStartAngle(0.3);
    arc->setEndAngle(2.0);
    WzDbCirclePtr circle = make<WzDbCircle>();
    circle->setRadius(1.5);
    for (const WzDbCurve* pCurve : {static_cast<const WzDbCurve*>(arc.get()), static_cast<const WzDbCurve*>(circle.get())})
    {
        WzSmartPtr<WzDbEntity> pCopy;
        if (pCurve->getTransformedCopy(flatten, pCopy) != eOk) continue;
        const auto* pFlat = static_cast<const WzDbCurve*>(pCopy.get());
        double s = 0.0, e = 0.0, length = 0.0, area = 0.0;
        ASSERT_EQ(pFlat->getStartParam(s), eOk);
        ASSERT_EQ(pFlat->getEndParam(e), eOk);
        for (double f : {0.0, 0.4, 1.0})
        {
            WzGePoint3d at;
            ASSERT_EQ(pFlat->getPointAtParam(s + (e - s) * f, at), eOk);
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
            EXPECT_NEAR(at.x, 0.0, 1e-9);
        }
        if (pFlat->getDistAtParam(e, length) == eOk)
        {
            EXPECT_TRUE(std::isfinite(length));
        }
        if (pFlat->getArea(area) == eOk)
        {
            EXPECT_TRUE(std::isfinite(area));
        }
    }
}
} // namespace
} // namespace curve_test
