// Point inversion (paramOf) on NURBS curves: points evaluated at known
// parameters come back to those parameters, and points moved off a straight
// or circular curve along its normal come back to the foot's parameter,
// which is known in closed form. Among the curves is the spline of the
// real drawings' Spline.dwg, as its loader builds it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeNurbDefinition.h"
#include "GeTestSupport.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

namespace ge_nurb_inversion_test
{
// The spline of drawings/2000, 2013 and 2018/Spline.dwg (the same curve in
// all three): cubic, five control points, folding back on itself.
GeNurbDefinition drawingSpline()
{
    return {"drawing spline",
            3,
            {0, 0, 0, 0, 12.277578860482853, 26.083481469778555, 26.083481469778555, 26.083481469778555,
             26.083481469778555},
            {{28.059004438447758, 8.8067727938854929, 0},
             {33.964314838613468, 7.7212848707723172, 0},
             {46.510033839595337, 5.4151865390139857, 0},
             {33.267754697516864, 6.1384274455580323, 0},
             {26.258659060783401, 6.5212365245674775, 0}},
            {}};
}

std::vector<GeNurbDefinition> invertibleCurves()
{
    std::vector<GeNurbDefinition> out;
    out.push_back(drawingSpline());
    // Knot spans from 1e-4 to 40 long, in 3D.
    out.push_back({"uneven spans",
                   3,
                   {-5, -5, -5, -5, -4.9999, -3, 0, 40, 41, 41, 41, 41},
                   {{0, 0, 0}, {1, 3, 1}, {4, 4, -2}, {6, -1, 3}, {9, 2, 0}, {11, 7, 5}, {14, 0, 1}, {15, 3, 2}},
                   {}});
    // A rational quintic with weights far apart.
    out.push_back({"rational quintic",
                   5,
                   {0, 0, 0, 0, 0, 0, 0.3, 0.7, 1, 1, 1, 1, 1, 1},
                   {{0, 0, 0}, {2, 5, 0}, {5, 6, 1}, {8, 2, 2}, {9, -3, 1}, {12, -1, 0}, {13, 4, -1}, {10, 8, 0}},
                   {1, 5, 0.2, 3, 1, 0.5, 8, 1}});
    // Long and thin: a wave of 20 spans along x, 100 units long, 0.5 high.
    {
        GeNurbDefinition wave{"thin wave", 3, {0, 0, 0, 0}, {}, {}};
        for (int i = 0; i < 23; ++i)
            wave.points.emplace_back(100.0 * i / 22, (i % 2 ? 0.5 : -0.5), 0);
        for (int i = 1; i < 20; ++i)
            wave.knots.push_back(i);
        for (int i = 0; i < 4; ++i)
            wave.knots.push_back(20);
        out.push_back(wave);
    }
    // Far from the origin.
    {
        GeNurbDefinition far = drawingSpline();
        far.name = "drawing spline far away";
        for (WzGePoint3d& p : far.points)
            p += WzGeVector3d(1e6, -2e6, 3e5);
        out.push_back(far);
    }
    return out;
}

// Every one of 401 parameters, at the ends, at the knots and between,
// comes back from the point it gives.
TEST(GeNurbPointInversion, PointsAtKnownParametersComeBackToThem)
{
    for (const GeNurbDefinition& d : invertibleCurves())
    {
        SCOPED_TRACE(d.name);
        const WzGe_NurbCurve3dImpl c = buildNurbCurve3d(d);
        const double s = c.startParam(), e = c.endParam();
        std::vector<double> params;
        for (int i = 0; i <= 400; ++i)
            params.push_back(s + (e - s) * i / 400);
        for (double k : d.knots)
            params.push_back(k);
        int wrong = 0;
        for (double t : params)
        {
            const WzGePoint3d p = c.evalPoint(t);
            const double got = c.paramOf(p, WzGeTolerance(1e-10, 1e-10));
            if (std::fabs(got - t) > 1e-9 * std::max(1.0, e - s) && ++wrong <= 5)
            {
                ADD_FAILURE() << "t = " << t << " came back as " << got << ", "
                              << c.evalPoint(got).distanceTo(p) << " away";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The points the chord walk at deviation 0.01 of the drawing's spline gave,
// on which the inversion answered one parameter for six different points.
TEST(GeNurbPointInversion, DrawingSplineNearItsFarthestReach)
{
    const WzGe_NurbCurve3dImpl c = buildNurbCurve3d(drawingSpline());
    for (double t : {15.389254067169347, 15.51967147451824, 15.487067122681015, 15.2, 15.45, 15.6})
    {
        const double got = c.paramOf(c.evalPoint(t), WzGeTolerance());
        EXPECT_NEAR(got, t, 1e-9) << t;
    }
}

// Straight cubic with evenly spaced control points: C(t) = A + t (B - A) on
// [0, 1], so a point moved off it sideways has the parameter of its foot.
// A quarter circle as a rational quadratic: the foot of a point off it is
// the point at the same angle, whose parameter is known in closed form
// (2t - 1 = tan((a - pi/4) / 2) / tan(pi/8) for the weights 1, 1/sqrt 2, 1).
TEST(GeNurbPointInversion, PointsOffTheCurveComeBackToTheirFoot)
{
    const WzGePoint3d A(3, -2, 1), B(-7, 11, 4);
    const WzGeVector3d d = B - A;
    const WzGeVector3d side = d.perpVector().normal();
    const WzGe_NurbCurve3dImpl line = buildNurbCurve3d(
        {"straight cubic", 3, {0, 0, 0, 0, 1, 1, 1, 1}, {A, A + d / 3, A + d * (2.0 / 3), B}, {}});
    for (double t : {0.0, 1e-7, 0.1, 0.3333, 0.5, 0.77, 1 - 1e-7, 1.0})
        for (double h : {1e-6, 0.5, 30.0})
        {
            const WzGePoint3d p = A + d * t + side * h;
            EXPECT_NEAR(line.paramOf(p, WzGeTolerance()), t, 1e-9) << t << " " << h;
        }

    const double w = std::sqrt(0.5);
    const WzGe_NurbCurve3dImpl arc =
        buildNurbCurve3d({"quarter circle", 2, {0, 0, 0, 1, 1, 1}, {{5, 0, 0}, {5, 5, 0}, {0, 5, 0}}, {1, w, 1}});
    for (double a : {0.0, 0.01, 0.4, kPi / 4, 1.2, kPi / 2 - 1e-6, kPi / 2})
        for (double r : {0.1, 4.0, 5.0, 9.0})
        {
            const double want = (std::tan((a - kPi / 4) / 2) / std::tan(kPi / 8) + 1) / 2;
            const WzGePoint3d p(r * std::cos(a), r * std::sin(a), 0.25);
            EXPECT_NEAR(arc.paramOf(p, WzGeTolerance()), want, 1e-9) << a << " " << r;
        }
}
}  // namespace ge_nurb_inversion_test
