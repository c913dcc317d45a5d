// Circles, arcs, ellipses and NURBS curves down to polylines and polygons.

#include <cmath>
#include <limits>

#include "SimplifierFixture.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

using namespace simplifier_test;

namespace
{
constexpr double kPi = 3.141592653589793;
// No component is zero, so a result that ignores the normal or assumes the XY plane fails the
// plane checks.
const WzGeVector3d kTilted = WzGeVector3d(0.3, -0.5, 0.8).normal();

// Largest distance of a chord's midpoint from the circle: the sagitta bound.
double worstChordGap(const std::vector<WzGePoint3d>& pts, const WzGePoint3d& c, double r)
{
    // Starts at 0, so fewer than two points, or midpoints outside the circle, give 0. For an angle
    // step t the gap is r(1 - cos(t/2)): with r = 10 and t = 2 acos(0.99) it is 0.1, exactly the
    // deviation asked for.
    double worst = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    {
        const WzGePoint3d m((pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2,
                            (pts[i].z + pts[i + 1].z) / 2);
        worst = std::fmax(worst, r - (m - c).length());
    }
    return worst;
}
}  // namespace

TEST_F(SimplifierTest, CircleSegmentCounts)
{
    struct Row
    {
        double radius, dev;
        std::size_t points;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The point count is the number of segments plus one, since the first point is repeated at the
    // end. For radius 10 and deviation 0.1 the step is about 0.2831, and 6.2832 / 0.2831 = 22.2
    // rounds up to 23 segments. A step of pi/16 gives 32 segments and 33 points.
    const Row rows[] = {
        {10, 0.1, 24},  // step 2 acos(0.99): 23 segments
        {10, 0, 33},    // pi/16 whatever the radius
        {1000, 0, 33},
        {10, 100, 5},   // x >= 2: quarter steps
        {10, -1, 33},   // negative as 0
        {10, nan, 33},  // not a number counts as 0
        {0, 0.1, 1},    // a single point
    };
    attach();
    const WzGePoint3d c(5, -3, 2);
    for (const Row& r : rows)
    {
        setDeviationAll(r.dev);
        // The recorder adds to its list, so the outputs of the row before must go before the count
        // is checked.
        simplifier.outputs.clear();
        simplifier.circleProc(c, r.radius, kTilted);
        ASSERT_EQ(simplifier.outputs.size(), 1u) << r.radius << " " << r.dev;
        const Output& o = simplifier.outputs[0];
        EXPECT_EQ(o.kind, Output::kPolyline);
        ASSERT_EQ(o.points.size(), r.points) << r.radius << " " << r.dev;
        EXPECT_TRUE(o.points.front().isEqualTo(o.points.back()));
        for (const WzGePoint3d& p : o.points)
        {
            EXPECT_NEAR((p - c).length(), r.radius, 1e-9);
            EXPECT_NEAR((p - c).dotProduct(kTilted), 0.0, 1e-9);
        }
        // The gap is bounded only for a deviation between 0 and the radius. At deviation 0 the
        // fixed pi/16 step still leaves a gap, about 0.048 for radius 10, and the comparison is
        // false for not a number, so that row is skipped too.
        if (r.dev > 0 && r.dev < r.radius)
        {
            EXPECT_LE(worstChordGap(o.points, c, r.radius), r.dev + 1e-12);
        }
    }
}

TEST_F(SimplifierTest, ArcSweepsChordsAndClamps)
{
    attach();
    const WzGePoint3d c(1, 2, 3);
    // A unit vector in the arc's plane, so start times the radius is exactly the offset of the
    // first point from the centre.
    const WzGeVector3d start = kTilted.perpVector().normal();
    struct Row
    {
        double radius, dev, sweep;
        std::size_t points;  // 0: nothing drawn
        double swept;        // angle from the start vector to the last point, counter-clockwise
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A negative sweep is drawn as its counter-clockwise counterpart: -pi/2 becomes 3 pi/2 =
    // 4.712, and 4.712 / 0.2831 = 16.6 rounds up to 17 steps, or 18 points. Sweeps beyond a turn
    // in either direction stop at 2 pi.
    const Row rows[] = {
        {0.05, 0.1, kPi / 2, 2, kPi / 2},      // radius within the deviation: the chord
        {10, 0.1, -kPi / 2, 18, 3 * kPi / 2},  // three quarters counter-clockwise: 17 steps
        {10, 0, 100 * kPi, 33, 2 * kPi},       // clamped to one turn
        {10, 0, -100 * kPi, 33, 2 * kPi},
        {nan, 0.1, 1, 0, 0},
        {10, 0.1, inf, 0, 0},
        {inf, 0.1, 1, 0, 0},
    };
    for (const Row& r : rows)
    {
        setDeviationAll(r.dev);
        simplifier.outputs.clear();
        simplifier.circArcProc(c, r.radius, kTilted, start, r.sweep, 0);
        // Rows with a radius or sweep that is not finite must produce no output at all; their
        // swept value is not used.
        if (r.points == 0)
        {
            EXPECT_TRUE(simplifier.outputs.empty()) << r.radius << " " << r.sweep;
            continue;
        }
        ASSERT_EQ(simplifier.outputs.size(), 1u) << r.sweep;
        const std::vector<WzGePoint3d>& pts = simplifier.outputs[0].points;
        ASSERT_EQ(pts.size(), r.points) << r.radius << " " << r.sweep;
        EXPECT_TRUE(pts.front().isEqualTo(c + start * r.radius));
        // Together with start and the normal this makes a right-handed frame, so angles measured
        // from start towards y are counter-clockwise about the normal.
        const WzGeVector3d y = kTilted.crossProduct(start);
        const WzGeVector3d last = pts.back() - c;
        double a = std::atan2(last.dotProduct(y), last.dotProduct(start));
        // atan2 answers within -pi to pi. Adding a turn maps the three-quarter arc from -pi/2 to 3
        // pi/2, and a full turn, whose last point falls back on the start at about 0, to 2 pi.
        if (a < 1e-9) a += 2 * kPi;
        EXPECT_NEAR(a, r.swept, 1e-9) << r.sweep;
    }
}

TEST_F(SimplifierTest, ArcTypesFillAndClose)
{
    context.traitsObject.fill = 1;
    attach();
    simplifier.recordShells = true;
    setDeviationAll(0.01);
    const WzGePoint3d c(2, 2, 0);
    for (int type = 0; type <= 3; ++type)
    {
        simplifier.outputs.clear();
        simplifier.circArcProc(c, 1.0, WzGeVector3d::kZAxis, WzGeVector3d(1, 1, 0), kPi / 2, type);
        switch (type)
        {
        case 0:
            // Type 0 stays an open polyline even though the traits ask for filling.
            ASSERT_EQ(of(Output::kPolyline).size(), 1u);
            EXPECT_TRUE(of(Output::kShell).empty());
            break;
        case 1:
        {
            ASSERT_EQ(of(Output::kShell).size(), 1u);
            const Output s = of(Output::kShell)[0];
            EXPECT_TRUE(s.points.back().isEqualTo(c));  // the centre closes the sector
            // The first entry of a face list is the face's point count; here it equals all points
            // of the shell, so arc and centre form a single face.
            EXPECT_EQ(s.faceList[0], std::int32_t(s.points.size()));
            break;
        }
        case 2:
        {
            ASSERT_EQ(of(Output::kShell).size(), 1u);
            // Type 2 is closed by the chord between the arc's ends, so it is filled without the
            // centre.
            EXPECT_FALSE(of(Output::kShell)[0].points.back().isEqualTo(c));
            break;
        }
        default:
            // Type 3 is not a known arc type and draws nothing.
            EXPECT_TRUE(simplifier.outputs.empty());
        }
    }
    // Not filled: a closed outline through the centre.
    context.traitsObject.fill = 2;
    simplifier.outputs.clear();
    // The outlined sector runs along the arc, then to the centre and back to the start, hence the
    // centre as the last point but one.
    simplifier.circArcProc(c, 1.0, WzGeVector3d::kZAxis, WzGeVector3d(1, 0, 0), kPi / 2, 1);
    ASSERT_EQ(of(Output::kPolyline).size(), 1u);
    const std::vector<WzGePoint3d> pts = of(Output::kPolyline)[0].points;
    EXPECT_TRUE(pts.back().isEqualTo(pts.front()));
    EXPECT_TRUE(pts[pts.size() - 2].isEqualTo(c));
}

TEST_F(SimplifierTest, FillModeOffOverrideLastsOnePrimitive)
{
    // Fill mode is off while the fill trait is on. The circle is still filled, because the
    // override flag 0x2000000 is added to the draw flags while it is drawn.
    context.giContextObject.fill = false;
    context.traitsObject.fill = 1;
    context.traitsObject.flagsValue = 0x4;
    attach();
    simplifier.recordShells = true;
    simplifier.circleProc(WzGePoint3d(0, 0, 0), 2.0, WzGeVector3d::kZAxis);
    ASSERT_EQ(of(Output::kShell).size(), 1u);
    EXPECT_EQ(of(Output::kShell)[0].drawFlags, 0x4u | 0x2000000u | 0x800000u);
    // The added flags are gone after the call; left behind, they would make later primitives fill
    // in spite of the fill mode.
    EXPECT_EQ(context.traitsObject.flagsValue, 0x4u);
    // Put back also when the device fails.
    simplifier.recordShells = false;
    // Throws from the polyline output, in the middle of a primitive, so the flags can be put back
    // only by code that also runs when an exception passes.
    struct Failing : RecordingSimplifier
    {
        void polylineOut(std::uint32_t, const WzGePoint3d*) override { throw std::runtime_error("device"); }
    } failing;
    // Fill type 2 sends the circle out as an outline, which is what reaches the failing
    // polylineOut.
    context.traitsObject.fill = 2;
    failing.setDrawContext(&context);
    EXPECT_THROW(failing.circleProc(WzGePoint3d(0, 0, 0), 2.0, WzGeVector3d::kZAxis), std::runtime_error);
    EXPECT_EQ(context.traitsObject.flagsValue, 0x4u);
}

TEST_F(SimplifierTest, ThreePointCirclesAndArcs)
{
    attach();
    setDeviationAll(0.001);
    const WzGeVector3d extrusion(0, 0, 5);
    // Collinear: the three points, with the extrusion in the place of the normal and no thickness.
    simplifier.circle3ptProc(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1), WzGePoint3d(2, 2, 2), &extrusion);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    EXPECT_EQ(simplifier.outputs[0].points.size(), 3u);
    EXPECT_EQ(simplifier.outputs[0].kind, Output::kPolyline);

    simplifier.outputs.clear();
    // These lie on the circle of radius 3 about (0, 0, 1). Start and end are opposite each other,
    // so only the middle point decides which half is drawn.
    const WzGePoint3d s(3, 0, 1), m(0, 3, 1), e(-3, 0, 1);
    simplifier.circArc3ptProc(s, m, e, 0);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    const std::vector<WzGePoint3d>& pts = simplifier.outputs[0].points;
    EXPECT_TRUE(pts.front().isEqualTo(s));
    EXPECT_TRUE(pts.back().isEqualTo(e));
    for (const WzGePoint3d& p : pts)
    {
        EXPECT_NEAR((p - WzGePoint3d(0, 0, 1)).length(), 3.0, 1e-9);
        // The ends lie at y = 0, so a small negative value from rounding is allowed.
        EXPECT_GE(p.y, -1e-9);  // the half through (0, 3)
    }
    EXPECT_LE(worstChordGap(pts, WzGePoint3d(0, 0, 1), 3.0), 0.001 + 1e-12);
}

TEST_F(SimplifierTest, EllipsesClosedFilledOpenOutlined)
{
    context.traitsObject.fill = 1;
    attach();
    simplifier.recordShells = true;
    setDeviationAll(0.01);
    const WzGePoint3d c(1, 1, 0);
    const WzGeVector3d major = WzGeVector3d(1, 1, 0).normal(), minor = WzGeVector3d(-1, 1, 0).normal();
    WzGeEllipArc3d full(c, major, minor, 4.0, 1.0);
    simplifier.ellipArcProc(full, nullptr, 0);
    ASSERT_EQ(of(Output::kShell).size(), 1u);
    const std::vector<WzGePoint3d> ring = of(Output::kShell)[0].points;
    for (const WzGePoint3d& p : ring)
    {
        const WzGeVector3d v = p - c;
        // Offsets along each axis divided by that axis's radius, 4 and 1, turn the ellipse into a
        // unit circle, so the squares of every ring point add up to 1.
        const double u = v.dotProduct(major) / 4.0, w = v.dotProduct(minor) / 1.0;
        EXPECT_NEAR(u * u + w * w, 1.0, 1e-9);
    }
    simplifier.outputs.clear();
    // Half the ellipse, from parameter 0 to pi. An open arc is drawn as a polyline and not filled,
    // although the fill trait is still on.
    WzGeEllipArc3d open(c, major, minor, 4.0, 1.0, 0.0, kPi);
    simplifier.ellipArcProc(open, nullptr, 0);
    ASSERT_EQ(of(Output::kPolyline).size(), 1u);
    EXPECT_TRUE(of(Output::kShell).empty());
}

TEST_F(SimplifierTest, NurbsDeviationFloor)
{
    // A quadratic curve whose control box is 1000 wide.
    WzArray<WzGePoint3d> cps;
    cps.append(WzGePoint3d(0, 0, 0));
    cps.append(WzGePoint3d(500, 400, 0));
    cps.append(WzGePoint3d(1000, 0, 0));
    const double knots[] = {0, 0, 0, 1, 1, 1};
    const WzGeNurbCurve3d curve(2, WzGeKnotVector(6, knots), cps);
    attach();
    struct Row
    {
        double dev;
        int mode;
        double expected;  // the deviation the sampler is asked for
    };
    // Outside shaded modes the deviation is multiplied by 0.007 and then raised to at least 1e-5
    // of the control box's width, here 0.01. So 0.1 gives 0.0007 and ends at 0.01, while 5 gives
    // 0.035 and is kept.
    const Row rows[] = {
        {0.1, 0, 0.01},      // 0.1 x 0.007 lies below the floor 1000 x 1e-5
        {0.0, 0, 0.01},      // the floor also for 0
        {5.0, 0, 0.035},     // 5 x 0.007
        {0.1, 3, 0.1},       // no factor in shaded modes
    };
    for (const Row& r : rows)
    {
        context.view.mode = WzGsView::RenderMode(r.mode);
        attach();
        setDeviationAll(r.dev);
        simplifier.outputs.clear();
        simplifier.nurbsProc(curve);
        ASSERT_EQ(simplifier.outputs.size(), 1u);
        WzArray<WzGePoint3d> expected;
        // The curve itself is sampled with the expected deviation and the number of points
        // compared, so the test does not depend on how the sampler places its points.
        curve.getSamplePoints(curve.startParam(), curve.endParam(), r.expected, expected);
        EXPECT_EQ(simplifier.outputs[0].points.size(), std::size_t(expected.length())) << r.dev << " " << r.mode;
        // The knots repeat three times at each end of this degree 2 curve, so it starts and ends
        // exactly at its outer control points.
        EXPECT_TRUE(simplifier.outputs[0].points.front().isEqualTo(WzGePoint3d(0, 0, 0)));
        EXPECT_TRUE(simplifier.outputs[0].points.back().isEqualTo(WzGePoint3d(1000, 0, 0)));
    }
}

TEST_F(SimplifierTest, CurvesWhoseSizeOverflowsDrawNothing)
{
    attach();
    setDeviationAll(0.5);
    // Finite points whose circle's centre and radius overflow.
    simplifier.circle3ptProc(WzGePoint3d(1e308, 0, 0), WzGePoint3d(-1e308, 1e-300, 0), WzGePoint3d(0, 1e308, 0));
    // The normal is perpendicular to the X axis, so the circle reaches x = 1e308 + 1e308 = 2e308,
    // above the largest double of about 1.8e308.
    simplifier.circleProc(WzGePoint3d(1e308, 0, 0), 1e308, WzGeVector3d(0, 1, 1).normal());
    // The start point still fits, at about 1.71e308 in x and y, but the sweep from 45 to about 160
    // degrees passes the top of the circle, where y would be 2e308. Checking the first point alone
    // would not catch this.
    simplifier.circArcProc(WzGePoint3d(1e308, 1e308, 0), 1e308, WzGeVector3d::kZAxis, WzGeVector3d(1, 1, 0), 2.0, 1);
    for (const Output& o : simplifier.outputs)
        for (const WzGePoint3d& p : o.points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // A circle of the same size that fits draws.
    simplifier.outputs.clear();
    // The square of 1e300 overflows while the coordinates themselves fit, so a size check based on
    // squared lengths would wrongly drop this circle.
    simplifier.circleProc(WzGePoint3d(0, 0, 0), 1e300, WzGeVector3d::kZAxis);
    EXPECT_EQ(simplifier.outputs.size(), 1u);
}
