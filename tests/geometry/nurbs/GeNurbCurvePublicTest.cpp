// The public NURBS curve handles over their implementations.

#include <gtest/gtest.h>

#include <memory>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "runtime/errors/WzError.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/nurbs/WzGe_NurbCurve2dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"

namespace GeNurbCurvePublicTests
{

// Builds small curves of known geometry and checks that the public 2D and 3D handles report the
// right type, size and points, whether made from control points, fit points, an arc, a segment or
// raw arrays. Splitting hands out raw pointers, which the tests wrap at once so that a failed
// assertion cannot leak them. The cubics given by control points share one Bezier knot vector.
WzGeKnotVector bezierKnots()
{
    // Eight knots suit four control points of a cubic: 4 + 3 + 1. The four equal knots at either
    // end clamp the curve, so it starts at the first control point and ends at the last.
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 1};
    return WzGeKnotVector(8, k, 1e-9);
}

TEST(GeNurbCurvePublic, HandleForwardsAndSplitsIntoNurbCurves)
{
    WzArray<WzGePoint3d> cps;
    for (const WzGePoint3d& p : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 0), WzGePoint3d(3, 2, 1), WzGePoint3d(4, 0, 0)})
        cps.append(p);
    const WzGeNurbCurve3d curve(3, bezierKnots(), cps);
    EXPECT_EQ(curve.type(), kNurbCurve3d);
    EXPECT_EQ(curve.degree(), 3);
    EXPECT_EQ(curve.numKnots(), 8);
    EXPECT_TRUE(curve.evalPoint(1.0).isEqualTo(WzGePoint3d(4, 0, 0)));

    WzGeCurve3d* a = nullptr;
    WzGeCurve3d* b = nullptr;
    curve.getSplitCurves(0.25, a, b);
    std::unique_ptr<WzGeCurve3d> first(a), second(b);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->type(), kNurbCurve3d);
    // Both pieces keep the parent's parameters instead of being rescaled to 0..1, so 0.25 is the
    // end of the first and 0.8 lies inside the second.
    EXPECT_TRUE(first->evalPoint(0.25).isEqualTo(curve.evalPoint(0.25)));
    EXPECT_TRUE(second->evalPoint(0.8).isEqualTo(curve.evalPoint(0.8)));

    // Copies and assignments are deep and keep the fit data.
    WzArray<WzGePoint3d> fit;
    fit.append(WzGePoint3d(0, 0, 0));
    fit.append(WzGePoint3d(1, 1, 0));
    fit.append(WzGePoint3d(2, 0, 0));
    WzGeNurbCurve3d fitted(fit, WzGeVector3d(), WzGeVector3d(), false, false, 0);
    WzGeNurbCurve3d assigned;
    assigned = fitted;
    EXPECT_EQ(assigned.numFitPoints(), 3);
    // Refitting the source after the assignment would show up in the target if the two shared
    // their data.
    fitted.setFitData(cps, WzGeVector3d(), WzGeVector3d());
    EXPECT_EQ(assigned.numFitPoints(), 3);
    EXPECT_EQ(fitted.numFitPoints(), 4);
    const WzGeNurbCurve3d copied(assigned);
    EXPECT_TRUE(copied.evalPoint(copied.knotAt(4)).isEqualTo(WzGePoint3d(1, 1, 0)));
}

TEST(GeNurbCurvePublic, PlanarCurveSplitsAndIsLinear)
{
    WzArray<WzGePoint2d> cps;
    for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(1, 1), WzGePoint2d(2, 2), WzGePoint2d(3, 3)})
        cps.append(p);
    const WzGeNurbCurve2d curve(3, bezierKnots(), cps);
    EXPECT_EQ(curve.type(), kNurbCurve2d);
    WzGeCurve2d* a = nullptr;
    WzGeCurve2d* b = nullptr;
    curve.nurbImpl().getSplitCurves(0.5, a, b);
    std::unique_ptr<WzGeCurve2d> first(a), second(b);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->type(), kNurbCurve2d);
    // The control points are collinear and evenly spaced, so the curve is (3t, 3t) and 0.5 gives
    // 1.5.
    EXPECT_TRUE(first->evalPoint(0.5).isEqualTo(WzGePoint2d(1.5, 1.5)));

    WzGeLine2d line;
    EXPECT_TRUE(curve.nurbImpl().isLinear(line, WzGeTolerance()));
    // (7, 7) lies beyond the curve's end at (3, 3), so the line found has to be unbounded.
    EXPECT_TRUE(line.isOn(WzGePoint2d(7, 7)));
}

// The constructors from an elliptical arc, a segment and plain arrays.
TEST(GeNurbCurvePublic, ConstructorsFromOtherCurvesAndArrays)
{
    const WzGeEllipArc3d arc(WzGePoint3d(1, 2, 3), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 4, 2, 0, kPi / 2);
    const WzGeNurbCurve3d fromArc(arc, 2);
    EXPECT_EQ(fromArc.numControlPoints(), 5);
    EXPECT_TRUE(fromArc.isRational());
    // The knots are the arc's angles; between them the points stay on the ellipse.
    for (double a : {0.0, kPi / 4, kPi / 2})
        EXPECT_TRUE(fromArc.evalPoint(a).isEqualTo(arc.evalPoint(a), WzGeTolerance(1e-9, 1e-9))) << a;
    for (double a : {0.3, 1.2})
    {
        // At 0.3 and 1.2 the parameter need not equal the arc's angle, so the point is put into
        // the ellipse equation with radii 4 and 2 instead of being compared with the arc.
        const WzGeVector3d d = fromArc.evalPoint(a) - WzGePoint3d(1, 2, 3);
        EXPECT_NEAR(d.x * d.x / 16 + d.y * d.y / 4, 1.0, 1e-9) << a;
        EXPECT_NEAR(d.z, 0.0, 1e-12);
    }

    const WzGeLineSeg3d seg(WzGePoint3d(0, 0, 0), WzGePoint3d(2, 4, 6));
    const WzGeNurbCurve3d fromSeg(seg);
    EXPECT_EQ(fromSeg.degree(), 1);
    EXPECT_TRUE(fromSeg.controlPointAt(0).isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(fromSeg.controlPointAt(1).isEqualTo(WzGePoint3d(2, 4, 6)));

    const WzGePoint3d points[] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}};
    const double weights[] = {1, 2, 2, 1};
    const WzGeNurbCurve3d fromArrays(3, bezierKnots(), points, 4, weights, 4);
    EXPECT_EQ(fromArrays.numControlPoints(), 4);
    EXPECT_EQ(fromArrays.weightAt(1), 2.0);

    // A null array with a count is refused.
    try
    {
        // The weights are null with a count of 0, which is consistent, so the refusal comes from
        // the null points.
        WzGeNurbCurve3d bad(3, bezierKnots(), nullptr, 4, nullptr, 0);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eGeneralModelingFailure);
    }
}

} // namespace GeNurbCurvePublicTests
