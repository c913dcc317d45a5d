// The 2D NURBS curve: the 3D curve of dimension 2 behind 2D points.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/nurbs/WzGe_NurbCurve2dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "runtime/errors/WzError.h"
#include "geometry/GeTestSupport.h"

namespace GeNurbCurve2dTests
{
using Curve2d = WzGe_NurbCurve2dImpl;

// The length comes from the list itself; callers must keep it equal to control points + degree +
// 1.
WzGeKnotVector knots(std::initializer_list<double> v)
{
    return WzGeKnotVector(static_cast<int>(v.size()), v.begin(), 1e-9);
}

WzArray<WzGePoint2d> points(std::initializer_list<WzGePoint2d> v)
{
    WzArray<WzGePoint2d> a;
    for (const WzGePoint2d& p : v)
        a.append(p);
    return a;
}

// Ten knots match six control points at degree 3 (6 + 3 + 1). The fourfold end knots make the
// curve start at the first control point (0, 0) and end at the last one, (-1, 1), which several
// tests rely on.
std::unique_ptr<Curve2d> square()
{
    // Unit-square-ish closed polygon as a cubic with interior knots, on [0, 3].
    return std::make_unique<Curve2d>(
        3, knots({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}),
        points({{0, 0}, {2, -1}, {3, 1}, {2, 3}, {0, 2}, {-1, 1}}), false);
}

void expectNear(const WzGePoint2d& a, const WzGePoint2d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(GeNurbCurve2d, ControlPointsRoundTripAndKinds)
{
    auto c = square();
    EXPECT_EQ(c->type(), kNurbCurve2d);
    EXPECT_TRUE(c->isKindOf(kSplineEnt2d));
    EXPECT_TRUE(c->isKindOf(kCurve2d));
    // Although a 3D curve does the work inside, the type queries must answer as a 2D entity.
    EXPECT_FALSE(c->isKindOf(kSplineEnt3d));
    expectNear(c->controlPointAt(3), WzGePoint2d(2, 3));
    EXPECT_EQ(c->numControlPoints(), 6);
    EXPECT_EQ(c->degree(), 3);
    // A curve never equals another 2D NURBS curve, itself included.
    EXPECT_FALSE(c->isEqualTo(*c, WzGeTolerance()));
    expectNear(c->startPoint(), WzGePoint2d(0, 0));
    expectNear(c->endPoint(), WzGePoint2d(-1, 1));
}

TEST(GeNurbCurve2d, TransformBy2dMatrixMovesControlPoints)
{
    auto c = square();
    WzGeMatrix2d move;
    move.setToTranslation(WzGeVector2d(5, -2));
    c->transformBy(move);
    expectNear(c->controlPointAt(0), WzGePoint2d(5, -2));
    // Control point 2 starts at (3, 1), so the shift by (5, -2) gives (8, -1).
    expectNear(c->controlPointAt(2), WzGePoint2d(8, -1));

    WzGeMatrix2d turn;
    turn.setToRotation(std::numbers::pi / 2, WzGePoint2d(0, 0));
    auto r = square();
    r->transformBy(turn);
    // A quarter turn maps (x, y) to (-y, x), so (2, -1) becomes (1, 2).
    expectNear(r->controlPointAt(1), WzGePoint2d(1, 2));
}

TEST(GeNurbCurve2d, SplitGivesTwoPlanarCurves)
{
    auto c = square();
    Curve2d* a = nullptr;
    Curve2d* b = nullptr;
    c->getSplitCurves(1.25, a, b);
    // The split hands back two new curves through the raw pointers, and the caller owns them. They
    // are wrapped before the first assertion so that a failing one cannot leak them.
    std::unique_ptr<Curve2d> first(a), second(b);
    ASSERT_TRUE(first && second);
    expectNear(first->endPoint(), c->evalPoint(1.25));
    // The second half keeps the original parameters: 2.5 names the same point on it as on the
    // whole curve, so its range is not moved to start at 0.
    expectNear(second->evalPoint(2.5), c->evalPoint(2.5));
    EXPECT_EQ(first->controlPointAt(0).x, 0.0);
}

TEST(GeNurbCurve2d, AreaOfAClosedCircle)
{
    // Full unit circle as four rational quarter arcs, built through the 3D curve.
    const double w = std::sqrt(0.5);
    const double h = std::numbers::pi / 2;
    WzArray<double> weights;
    // Points on the circle have weight 1, and the corner points between them have cos 45° =
    // sqrt(0.5), which is what turns each quadratic piece into an exact quarter arc.
    for (double v : {1.0, w, 1.0, w, 1.0, w, 1.0, w, 1.0})
        weights.append(v);
    // Nine control points at degree 2 need 12 knots. Each inner knot is doubled so that the curve
    // passes through the axis points where the quarters meet.
    Curve2d circle(2, knots({0, 0, 0, h, h, 2 * h, 2 * h, 3 * h, 3 * h, 4 * h, 4 * h, 4 * h}),
                   points({{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}}),
                   weights, false);
    for (double t = 0; t < 4 * h; t += 0.2)
    {
        const WzGePoint2d p = circle.evalPoint(t);
        // Only the distance from the origin is checked, because within a quarter the parameter of
        // a rational arc is not the angle.
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
    }
    double value = 0.0;
    ASSERT_TRUE(circle.area(0.0, 4 * h, value, WzGeTolerance(1e-8, 1e-8)));
    // The absolute value leaves the sign open, so the test does not fix which direction of travel
    // counts as positive.
    EXPECT_NEAR(std::fabs(value), std::numbers::pi, 1e-5);
}

TEST(GeNurbCurve2d, IntersectionWithALine)
{
    auto c = square();
    WzArray<WzGePoint2d> hits;
    WzArray<double> params;
    ASSERT_TRUE(c->intersectWithLine(WzGePoint2d(0, 1), WzGeVector2d(1, 0), hits, WzGeTolerance(1e-9, 1e-9),
                                     &params));
    // The number of hits is not pinned down: the curve's end point (-1, 1) lies on the line y = 1
    // itself. What must hold is one parameter for each point.
    ASSERT_GE(hits.length(), 1u);
    ASSERT_EQ(params.length(), hits.length());
    for (std::uint32_t i = 0; i < hits.length(); ++i)
        EXPECT_NEAR(hits[i].y, 1.0, 1e-7);
    // The overload taking a line object must find as many points as the one taking a point and a
    // direction, and the parameter array may be null.
    WzArray<WzGePoint2d> again;
    ASSERT_TRUE(c->intersectWithLine(WzGeLine2d(WzGePoint2d(0, 1), WzGeVector2d(1, 0)), again,
                                     WzGeTolerance(1e-9, 1e-9), nullptr));
    EXPECT_EQ(again.length(), hits.length());
    // The control points reach only from y = -1 to y = 3 and the curve stays within their hull, so
    // a line at y = 50 gives no hit and the call returns false.
    WzArray<WzGePoint2d> none;
    EXPECT_FALSE(c->intersectWithLine(WzGePoint2d(0, 50), WzGeVector2d(1, 0), none, WzGeTolerance(), nullptr));
}

TEST(GeNurbCurve2d, FitDataAndEightArgumentSet)
{
    Curve2d c;
    c.setFitData(points({{0, 0}, {1, 1}, {2, 0}}), WzGeVector2d(), WzGeVector2d(), WzGeTolerance());
    EXPECT_EQ(c.numFitPoints(), 3);
    // The middle fit point must be reached exactly at knot 4, so the curve interpolates its fit
    // points.
    expectNear(c.evalPoint(c.knotAt(4)), WzGePoint2d(1, 1), 1e-12);
    EXPECT_EQ(c.curve3d().dimension(), 2);

    // Here the definition and the fit data are given together, and the empty weight array makes
    // the curve non-rational. The tangents must come back as passed in, without being scaled to
    // unit length.
    Curve2d s;
    s.set(3, knots({0, 0, 0, 0, 1, 1, 1, 1}), points({{0, 0}, {1, 1}, {2, 1}, {3, 0}}), WzArray<double>(), false,
          points({{0, 0}, {3, 0}}), WzGeVector2d(1, 2), WzGeVector2d(3, 4));
    WzGeVector2d st, en;
    s.getFitTangents(st, en);
    EXPECT_EQ(st.x, 1.0);
    EXPECT_EQ(st.y, 2.0);
    EXPECT_EQ(en.x, 3.0);
    EXPECT_EQ(en.y, 4.0);
}

TEST(GeNurbCurve2d, UnavailableOperationsNameTheirClass)
{
    auto c = square();
    struct Case
    {
        const char16_t* name;
        // A plain function pointer is enough because none of the lambdas captures anything; the
        // curve is passed in.
        void (*call)(Curve2d&);
    };
    // The expected name is that of the class whose method raises the error, so isDegenerate and
    // continuityAtKnot appear under base classes. The three setFitData entries are different
    // overloads that report the same name.
    const Case cases[] = {
        {u"WzGe_NurbCurve2dImpl::makePeriodic", [](Curve2d& x) { x.makePeriodic(); }},
        {u"WzGe_NurbCurve2dImpl::evalMode", [](Curve2d& x) { x.evalMode(); }},
        {u"WzGe_NurbCurve2dImpl::addControlPointAt", [](Curve2d& x) { x.addControlPointAt(0.5, WzGePoint2d(), 1); }},
        {u"WzGeCurve2dImpl::isDegenerate",
         [](Curve2d& x) {
             WzGeEntityKind k;
             x.isDegenerate(k, WzGeTolerance());
         }},
        {u"WzGeSplineEnt2dImpl::continuityAtKnot", [](Curve2d& x) { x.continuityAtKnot(0, WzGeTolerance()); }},
        {u"WzGe_NurbCurve2dImpl::setFitData",
         [](Curve2d& x) { x.setFitData(points({{0, 0}, {1, 1}}), WzGeVector2d(), WzGeVector2d(), 0, WzGeTolerance()); }},
        {u"WzGe_NurbCurve2dImpl::setFitData", [](Curve2d& x) { x.setFitData(3, points({{0, 0}, {1, 1}}), WzGeTolerance()); }},
        {u"WzGe_NurbCurve2dImpl::setFitData",
         [](Curve2d& x) {
             x.setFitData(knots({0, 0, 1, 1}), points({{0, 0}, {1, 1}}), WzGeVector2d(), WzGeVector2d(),
                          WzGeTolerance(), false);
         }},
        {u"WzGe_NurbCurve2dImpl::getFitData",
         [](Curve2d& x) {
             WzArray<WzGePoint2d> fit;
             WzGeTolerance tol;
             bool tangents = false;
             WzGeVector2d st, en;
             std::int32_t knotParam = 0;
             x.getFitData(fit, tol, tangents, st, en, knotParam);
         }},
    };
    for (const Case& k : cases)
    {
        try
        {
            k.call(*c);
            // Records the failure without leaving the loop, so the remaining operations are still
            // tried.
            ADD_FAILURE() << "no error";
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), 3);
            // The description must contain both the method name and the entity kind; find gives -1
            // when the text is absent.
            EXPECT_NE(e.description().find(k.name), -1);
            EXPECT_NE(e.description().find(u"kNurbCurve2d"), -1);
        }
    }
}

// The public curve: its fit points drive the definition; the forms not available
// in 2D leave the fit data as it was when the error handler returns.
TEST(GeNurbCurve2d, PublicFitDataForms)
{
    WzGeNurbCurve2d c;
    c.setFitData(points({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), WzGeVector2d(), WzGeVector2d());
    EXPECT_EQ(c.nurbImpl().numFitPoints(), 4);
    // The fit chooses the parameter range, so the test asks the curve for it instead of assuming
    // [0, 1].
    WzGeInterval range;
    c.getInterval(range);
    expectNear(c.evalPoint(range.lowerBound()), WzGePoint2d(0, 0), 1e-12);
    expectNear(c.evalPoint(range.upperBound()), WzGePoint2d(3, 1), 1e-12);

    // Installed only after the valid fit, so the recorded codes come from the unavailable forms
    // alone. Each of these now returns to the caller instead of throwing.
    ScopedReturningHandler handler;
    c.setFitData(2, points({{5, 5}, {6, 6}}));
    c.setFitData(points({{5, 5}, {6, 6}}), WzGeVector2d(), WzGeVector2d(), 1);
    c.setFitData(knots({0, 0, 1, 1}), points({{5, 5}, {6, 6}}), WzGeVector2d(), WzGeVector2d());
    WzArray<WzGePoint2d> fit;
    WzGeTolerance tol;
    bool tangents = true;
    WzGeVector2d st, en;
    EXPECT_FALSE(c.getFitData(fit, tol, tangents, st, en));
    // One code for each of the four refused calls: three setFitData forms and getFitData, which
    // also returns false.
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{3, 3, 3, 3}));
    // Still four fit points ending at (3, 1); a refused call that had stored its input would show
    // two points ending at (6, 6).
    EXPECT_EQ(c.nurbImpl().numFitPoints(), 4);
    expectNear(c.evalPoint(range.upperBound()), WzGePoint2d(3, 1), 1e-12);
}

} // namespace GeNurbCurve2dTests
