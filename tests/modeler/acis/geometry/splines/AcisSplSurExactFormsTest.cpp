// The exact forms the spline-surface subtypes build, against independent
// computations at scattered parameters: the rotation (its NURBS form and
// its evaluation adaptor), sums, pipes, helices, offsets and tapers.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/AcisDefinitionFixtures.h"
#include "modeler/acis/geometry/curves/IntCurSubtypes.h"
#include "modeler/acis/geometry/curves/IntcurveDef.h"
#include "modeler/acis/geometry/curves/StraightDef.h"
#include "modeler/acis/geometry/splines/HelixSurfaces.h"
#include "modeler/acis/geometry/splines/NurbSurfaceEdits.h"
#include "modeler/acis/geometry/splines/Off_spl_sur.h"
#include "modeler/acis/geometry/splines/Rot_spl_sur.h"
#include "modeler/acis/geometry/splines/Sum_spl_sur.h"
#include "modeler/acis/geometry/splines/TaperSurfaces.h"
#include "modeler/acis/geometry/splines/Tube_spl_sur.h"
#include "modeler/acis/geometry/splines/spl_sur_ExternalImpl.h"
#include "modeler/acis/geometry/surfaces/PlaneDef.h"
#include "modeler/acis/geometry/surfaces/SplineDef.h"
#include "runtime/objects/WzArray.h"

namespace acis_exact_forms_test
{
using namespace acistest;

constexpr double kPi = 3.14159265358979323846;

// The Exact_int_cur made here is never deleted in the tests. Like the other subtype objects
// created with plain new, it is tied to the file it is given, so pass the same file as the surface
// that will use the curve.
std::unique_ptr<ACIS::CurveDef> intcurve(ACIS::File& file, const WzGeNurbCurve3d& curve)
{
    return std::make_unique<ACIS::IntcurveDef>(&file, new ACIS::Exact_int_cur(&file, curve));
}

// Four control points with eight knots, 4 + 3 + 1, make one clamped cubic segment on [0, 1]: it
// starts at p[0], ends at p[3], and only approaches the two points between.
WzGeNurbCurve3d cubic(const WzGePoint3d (&p)[4])
{
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 1};
    WzArray<WzGePoint3d> points;
    for (const WzGePoint3d& x : p) points.append(x);
    return WzGeNurbCurve3d(3, WzGeKnotVector(8, k), points);
}

// Rodrigues' turn of p by angle about the line through c along unit k.
WzGePoint3d turnAbout(const WzGePoint3d& p, const WzGePoint3d& c, const WzGeVector3d& k, double angle)
{
    // k must have length 1, or the part of v along the axis is scaled. With k = (0, 0, 1), v = (1,
    // 0, 0) and an angle of pi/2, the cosine and k.v terms vanish and k x v leaves (0, 1, 0).
    const WzGeVector3d v = p - c;
    return c + v * std::cos(angle) + k.crossProduct(v) * std::sin(angle) +
           k * (k.dotProduct(v) * (1.0 - std::cos(angle)));
}

// The centre is off the origin and the axis lies along no coordinate direction, so a dropped
// translation or swapped component shows up in the results.
struct RotationFixture
{
    RotationFixture()
    {
        axis = WzGeVector3d(0.3, -0.5, 0.8);
        // The raw vector has length sqrt(0.98), about 0.99. Both turnAbout and the height
        // computations in the tests need a unit axis.
        axis /= axis.length();
        // e1 is scaled to unit length; e2 then needs no scaling, being the cross product of two
        // perpendicular unit vectors.
        const WzGeVector3d e1 = axis.perpVector() / axis.perpVector().length();
        const WzGeVector3d e2 = axis.crossProduct(e1);
        // Rising along the axis, so that each height meets the profile once.
        const WzGePoint3d p[4] = {centre + e1 * 2.0, centre + axis * 1.0 + e1 * 3.0 + e2 * 0.4,
                                  centre + axis * 2.0 + e1 * 2.5 - e2 * 0.3, centre + axis * 3.0 + e1 * 3.0};
        // The control heights 0, 1, 2, 3 are evenly spaced, so the height along the axis is
        // exactly 3u and u can be recovered from it. The e1 components stay between 2 and 3, which
        // keeps the profile off the axis and the angle well defined.
        profile = cubic(p);
        rot = new ACIS::Rot_spl_sur(&file);
        rot->set(intcurve(file, profile), centre, axis);
        // u runs along the profile and has to match its own domain [0, 1]; v is the angle in
        // radians, here one full turn.
        rot->setURange(WzGeInterval(0.0, 1.0, 1e-12));
        rot->setVRange(WzGeInterval(0.0, 2.0 * kPi, 1e-12));
    }

    // Declared first, so it is destroyed after the other members.
    ACIS::File file;
    WzGePoint3d centre{1.0, 2.0, 3.0};
    WzGeVector3d axis;
    WzGeNurbCurve3d profile;
    ACIS::Rot_spl_sur* rot = nullptr; // the file's
};

TEST(AcisRotationSurfaceTest, TheAdaptorAndTheNurbsFormTurnTheProfileAboutTheAxis)
{
    RotationFixture f;
    std::unique_ptr<WzGeSurface> pExact(f.rot->makeExactGeSurface());
    ASSERT_TRUE(pExact);
    ACIS::BS3_Surface nurbs;
    ASSERT_TRUE(f.rot->makeNurbs(nurbs));
    // The fixed seed repeats the same parameters on each run, and the failure messages print u and
    // v, so a failing point can be reproduced.
    std::mt19937 random(147);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 25; ++i)
    {
        const double u = unit(random), v = unit(random) * 2.0 * kPi;
        const WzGePoint3d c = f.profile.evalPoint(u);
        const WzGePoint3d expected = turnAbout(c, f.centre, f.axis, v);
        // The adaptor's v is the turning angle itself, so its points can be compared directly with
        // turnAbout.
        const WzGePoint3d got = pExact->evalPoint(WzGePoint2d(u, v));
        EXPECT_LT(got.distanceTo(expected), 1e-9) << u << " " << v;
        // The inverse gives the parameters back.
        const WzGePoint2d uv = pExact->paramOf(expected);
        // Inversion is held to 1e-5, looser than the 1e-9 for evaluation. The angle can be
        // compared directly only inside the turn, since v = 0 and v = 2 pi give the same point.
        EXPECT_NEAR(uv.x, u, 1e-5) << u << " " << v;
        EXPECT_NEAR(uv.y, v, 1e-5) << u << " " << v;
        // The NURBS form is parameterised otherwise in v: compare the height
        // along the axis and the distance from it.
        const WzGePoint3d n = nurbs.evalPoint(WzGePoint2d(u, v));
        // A turn about the axis changes neither height nor radius, so the unturned profile point c
        // serves as the reference whatever angle the NURBS form reaches at this v.
        const double hc = (c - f.centre).dotProduct(f.axis), hn = (n - f.centre).dotProduct(f.axis);
        EXPECT_NEAR(hn, hc, 1e-9);
        // Taking away the part along the unit axis leaves the radial vector, whose length is the
        // distance from the axis.
        const double rc = ((c - f.centre) - f.axis * hc).length(), rn = ((n - f.centre) - f.axis * hn).length();
        EXPECT_NEAR(rn, rc, 1e-9);
        // First derivatives: the profile's turned, and the axis across the radius.
        WzArray<WzGeVector3d> ders;
        WzGeVector3d normal;
        pExact->evalPoint(WzGePoint2d(u, v), 1, ders, normal);
        // Stops the test before ders[1] is read from an array that is too short. ders[0] is the
        // derivative in u, ders[1] the one in v.
        ASSERT_GE(ders.length(), 2u);
        // Turning at unit rate moves a point by axis x (point - centre). The part of that
        // difference along the axis drops out of the cross product, so the height need not be
        // removed first.
        EXPECT_TRUE(ders[1].isEqualTo(f.axis.crossProduct(expected - f.centre), WzGeTolerance(1e-9, 1e-9)));
        EXPECT_NEAR(normal.length(), 1.0, 1e-9);
        EXPECT_NEAR(normal.dotProduct(ders[0]), 0.0, 1e-9);
    }
}

TEST(AcisRotationSurfaceTest, ClosureTheAxisAndShiftedAngleRanges)
{
    RotationFixture f;
    // The adaptor is built once and the range is then changed on rot, so these expectations also
    // require it to follow the current range and not one copied at construction.
    ACIS::spl_sur_ExternalImpl adaptor(f.rot);
    const WzGeTolerance tol;
    f.rot->setVRange(WzGeInterval(0.0, 2.0 * kPi - 1e-11, 1e-12));
    // A gap of 1e-11 radians still counts as closed. The 6.28 below falls about 0.0032 short of a
    // turn, which at radius 2 leaves an opening of about 0.006.
    EXPECT_TRUE(adaptor.isClosedInV(tol));
    f.rot->setVRange(WzGeInterval(0.0, 6.28, 1e-12));
    EXPECT_FALSE(adaptor.isClosedInV(tol));
    // A point on the axis has no radial direction: the angle is 0.
    const WzGePoint2d onAxis = adaptor.paramOf(f.centre + f.axis * 1.5, tol);
    // The comparison is exact: the angle must be 0 itself, not the arc tangent of rounding noise
    // left in the point.
    EXPECT_EQ(onAxis.y, 0.0);
    // An angle of 0.5 over [pi, 3 pi] comes back one turn up.
    f.rot->setVRange(WzGeInterval(kPi, 3.0 * kPi, 1e-12));
    const WzGePoint3d p = turnAbout(f.profile.evalPoint(0.4), f.centre, f.axis, 0.5);
    // 0.5 lies below pi, the start of the range, so one turn is added: 0.5 + 6.283 = 6.783, which
    // is inside [3.142, 9.425].
    EXPECT_NEAR(adaptor.paramOf(p, tol).y, 0.5 + 2.0 * kPi, 1e-6);
    // A range stored far from zero shifts in one step.
    f.rot->setVRange(WzGeInterval(2e6 * kPi, 2e6 * kPi + 2.0 * kPi, 1e-12));
    // The range starts a million turns up. std::remainder removes whole turns, so only the angle
    // within the turn is compared; doubles of this size are about 1e-9 apart, well under the 1e-6
    // allowed.
    EXPECT_NEAR(std::remainder(adaptor.paramOf(p, tol).y - 0.5, 2.0 * kPi), 0.0, 1e-6);
}

TEST(AcisRotationSurfaceTest, TheDerivativeInVOnTheAxisFollowsTheProfile)
{
    ACIS::File file;
    auto* pRot = new ACIS::Rot_spl_sur(&file);
    // A straight that starts on the axis.
    pRot->set(std::make_unique<ACIS::StraightDef>(&file, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 1)),
              WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1));
    pRot->setURange(WzGeInterval(0.0, 1.0, 1e-12));
    pRot->setVRange(WzGeInterval(0.0, 2.0 * kPi, 1e-12));
    ACIS::spl_sur_ExternalImpl adaptor(pRot);
    WzArray<WzGeVector3d> ders;
    // At u = 0 the radius is zero, so axis x (point - centre) would vanish. The adaptor is
    // expected to use the derivative along the profile in place of the radius vector, which keeps
    // a usable direction in v.
    const WzGePoint3d p = adaptor.evalPoint(WzGePoint2d(0.0, 0.7), 1, ders);
    EXPECT_TRUE(p.isEqualTo(WzGePoint3d(0, 0, 0)));
    ASSERT_EQ(ders.length(), 2u);
    EXPECT_TRUE(ders[1].isEqualTo(WzGeVector3d(0, 0, 1).crossProduct(ders[0])));
    // Without this, two zero vectors would satisfy the comparison above. The profile direction (1,
    // 0, 1) leans away from the axis, so its cross product with the axis cannot be zero.
    EXPECT_FALSE(ders[1].isZeroLength());
}

TEST(AcisSumSurfaceTest, TheSumOfTwoCurvesLessItsPoint)
{
    ACIS::File file;
    const WzGePoint3d a[4] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}};
    const WzGePoint3d b[4] = {{5, 5, 5}, {5, 6, 7}, {6, 7, 5}, {4, 8, 6}};
    const WzGeNurbCurve3d c1 = cubic(a), c2 = cubic(b);
    const WzGePoint3d sumPoint(0.5, -1.5, 2.0);
    auto* pSum = new ACIS::Sum_spl_sur(&file);
    // The surface is c1(u) + c2(v) - sumPoint. At u = v = 0 that is (0, 0, 0) + (5, 5, 5) - (0.5,
    // -1.5, 2) = (4.5, 6.5, 3).
    pSum->set(intcurve(file, c1), intcurve(file, c2), sumPoint);
    ACIS::BS3_Surface nurbs;
    ASSERT_TRUE(pSum->makeNurbs(nurbs));
    // A straight and a curve: the extrusion form, exact in both directions.
    auto* pExtruded = new ACIS::Sum_spl_sur(&file);
    const WzGeVector3d lineDirection(0.2, 0.3, -0.4);
    pExtruded->set(std::make_unique<ACIS::StraightDef>(&file, WzGePoint3d(1, 1, 1), lineDirection), intcurve(file, c2),
                   sumPoint);
    // A straight has no ends of its own, so the range in u has to be given. The sum of two cubics
    // above sets none, as both curves are bounded on [0, 1].
    pExtruded->setURange(WzGeInterval(-1.0, 2.0, 1e-12));
    ACIS::BS3_Surface extruded;
    ASSERT_TRUE(pExtruded->makeNurbs(extruded));
    std::mt19937 random(1470);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20; ++i)
    {
        const double u = unit(random), v = unit(random);
        const WzGePoint3d expected = c1.evalPoint(u) + (c2.evalPoint(v) - sumPoint);
        EXPECT_LT(nurbs.evalPoint(WzGePoint2d(u, v)).distanceTo(expected), 1e-9);
        // Maps the draw from [0, 1) onto the range [-1, 2) set for the straight. The surface must
        // keep the straight's own parameter in u, not rescale it to [0, 1].
        const double t = -1.0 + 3.0 * u;
        const WzGePoint3d line = WzGePoint3d(1, 1, 1) + lineDirection * t;
        EXPECT_LT(extruded.evalPoint(WzGePoint2d(t, v)).distanceTo(line + (c2.evalPoint(v) - sumPoint)), 1e-9);
    }
    // Two straights give nothing.
    auto* pLines = new ACIS::Sum_spl_sur(&file);
    pLines->set(std::make_unique<ACIS::StraightDef>(&file, WzGePoint3d(), WzGeVector3d(1, 0, 0)),
                std::make_unique<ACIS::StraightDef>(&file, WzGePoint3d(), WzGeVector3d(0, 1, 0)), WzGePoint3d());
    ACIS::BS3_Surface none;
    EXPECT_FALSE(pLines->makeNurbs(none));
}

TEST(AcisPipeSurfaceTest, PointsLieAtTheRadiusFromTheSpine)
{
    ACIS::File file;
    const WzGePoint3d s[4] = {{0, 0, 0}, {1, 0.5, 0.2}, {2, 0.4, 0.3}, {3, 0, 0.5}};
    const WzGePoint3d r[4] = {{0, 0, 2}, {1, 0.5, 2.2}, {2, 0.4, 2.3}, {3, 0, 2.5}};
    const WzGeNurbCurve3d spine = cubic(s);
    struct Case
    {
        const char* what;
        WzGeNurbCurve3d spine;
        WzGeNurbCurve3d reference;
        double tolerance;
    };
    // A straight spine gives the exact cylinder; a cubic one an approximation
    // that keeps near the radius.
    const WzGePoint3d straight[4] = {{0, 0, 0}, {1, 0.2, 0.1}, {2, 0.4, 0.2}, {3, 0.6, 0.3}};
    // Each reference point is the matching spine point plus (0, 0, 2), as with r and s above. The
    // distance 2 differs from the radius 0.5, so a pipe that took its radius from the reference
    // curve would fail.
    const WzGePoint3d beside[4] = {{0, 0, 2}, {1, 0.2, 2.1}, {2, 0.4, 2.2}, {3, 0.6, 2.3}};
    const Case kCases[] = {{"straight", cubic(straight), cubic(beside), 1e-9}, {"bent", spine, cubic(r), 0.05}};
    for (const Case& c : kCases)
    {
        auto* pPipe = new ACIS::Pipe_spl_sur(&file);
        // The radius is passed as negative, while the distance checked below is 0.5: the sign must
        // not change how far the surface lies from the spine.
        pPipe->set(-0.5, intcurve(file, c.spine), intcurve(file, c.reference), WzGeInterval(1e-12));
        ACIS::BS3_Surface nurbs;
        ASSERT_TRUE(pPipe->makeNurbs(nurbs)) << c.what;
        WzGeInterval u, v;
        // The sampling takes its domain from the surface, so it assumes nothing about how the pipe
        // is parameterised.
        nurbs.getEnvelope(u, v);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // The samples fall at fractions 0.1, 0.433 and 0.767 in u and 0.033, 0.367 and 0.7
                // in v, inside the patch and off its boundaries.
                const double pu = u.lowerBound() + (u.upperBound() - u.lowerBound()) * (i + 0.3) / 3.0;
                const double pv = v.lowerBound() + (v.upperBound() - v.lowerBound()) * (j + 0.1) / 3.0;
                const WzGePoint3d p = nurbs.evalPoint(WzGePoint2d(pu, pv));
                // Measured to the nearest point of the true spine, not to the spine point at the
                // same parameter, so the check holds even where the two parameterisations differ.
                const double d = p.distanceTo(c.spine.closestPointTo(p));
                EXPECT_NEAR(d, 0.5, c.tolerance) << c.what << " " << pu << " " << pv;
            }
    }
    // A spine polygon that turns straight back answers false.
    const WzGePoint3d back[4] = {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {2, 0, 0}};
    auto* pBack = new ACIS::Pipe_spl_sur(&file);
    // The legs of this polygon run +1, -0.5 and +1.5 along x, so the direction reverses by a half
    // turn twice.
    pBack->set(0.5, intcurve(file, cubic(back)), intcurve(file, cubic(r)), WzGeInterval(1e-12));
    ACIS::BS3_Surface none;
    EXPECT_FALSE(pBack->makeNurbs(none));
}

// Writes a helix about the z axis through the origin: 2 0 0 gives the start on +x and the radius
// 2, and 0 0 3 the rise per turn. The default minor axis 0 2 0 points along pitch x major, which
// is the anticlockwise sense seen from +z.
std::string helixText(double vs, double ve, double taper, const char* minor = "0 2 0")
{
    auto text = [](double x) {
        std::ostringstream s;
        // Seventeen significant digits bring a double back unchanged. The default six would write
        // 2 pi as 6.28319, about 5e-6 too large, and the 1e-9 checks on the sections would fail.
        s << std::setprecision(17) << x;
        return s.str();
    };
    return "spline forward { helix_spl_line 21201 F 0 F 1 F " + text(vs) + " F " + text(ve) +
           " I I 0 0 0 2 0 0 " + minor + " 0 0 3 " + text(taper) +
           " 0 0 0 null_surface null_surface nullbs nullbs 0 0 1 } I I I I ";
}

TEST(AcisHelixSurfaceTest, SectionsPerTurnAndTheTaper)
{
    struct Case
    {
        double vs, ve, taper;
        // Twenty sections a turn: half a turn expects 10, three turns 60, and the taper does not
        // alter the count.
        int sections;
    };
    const Case kCases[] = {
        {0.0, 2.0 * kPi, 0.0, 20}, {0.0, kPi, 0.0, 10}, {0.0, 6.0 * kPi, 0.0, 60}, {0.0, 2.0 * kPi, 1.0, 20}};
    for (const Case& c : kCases)
    {
        ACIS::File file;
        auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, helixText(c.vs, c.ve, c.taper), 21200);
        ASSERT_TRUE(pDef);
        // The cast confirms that the reader built the helix line subtype from the text, not just
        // some spline surface.
        auto* pHelix = dynamic_cast<ACIS::Helix_spl_line*>(pDef->splSur());
        ASSERT_TRUE(pHelix);
        ACIS::BS3_Surface nurbs;
        ASSERT_TRUE(pHelix->makeNurbs(nurbs));
        EXPECT_EQ(nurbs.numControlPointsInV(), c.sections);
        WzArray<WzGePoint3d> points;
        nurbs.getControlPoints(points);
        // The radius about the axis (z through the origin) of each section.
        for (int i = 0; i < c.sections; ++i)
        {
            // The first and last sections sit on the ends of the range, so n sections leave n - 1
            // steps: 20 over a full turn are 2 pi / 19 apart, about 19 degrees.
            const double angle = c.vs + (c.ve - c.vs) * i / (c.sections - 1);
            // The points are stored with v running fastest, so the first entries are the row at
            // the first u.
            const WzGePoint3d& p = points[static_cast<unsigned>(i)];
            // The taper is the relative growth of the radius per turn. With taper 1 the radius
            // goes from 2 at angle 0 to 2 * (1 + 1) = 4 at 2 pi.
            const double expected = 2.0 * (1.0 + c.taper * angle / (2.0 * kPi));
            EXPECT_NEAR(std::hypot(p.x, p.y), expected, 1e-9) << i;
            // The rise per turn is the pitch.
            EXPECT_NEAR(p.z, 3.0 * angle / (2.0 * kPi), 1e-9) << i;
        }
    }
    // Ranges that give no section count build nothing.
    for (const auto& [vs, ve] : {std::pair{1.0, 0.5}, std::pair{0.0, 1e300}, std::pair{0.0, 0.0}})
    {
        ACIS::File file;
        auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, helixText(vs, ve, 0.0), 21200);
        // Reading must still succeed for these ranges; the refusal belongs to makeNurbs. The first
        // runs backwards, the second would need about 3e300 sections, far beyond an int, and the
        // third is empty.
        ASSERT_TRUE(pDef);
        ACIS::BS3_Surface nurbs;
        EXPECT_FALSE(pDef->splSurface()->makeNurbs(nurbs)) << vs << " " << ve;
    }
    // Every ordered comparison with NaN is false, so a test such as end <= start alone does not
    // catch it, and converting NaN to an integer is undefined.
    EXPECT_EQ(ACIS::Helix_spl_line::sectionCount(0.0, std::nan("")), 0);
    // A minor axis against pitch x major turns the other way round.
    for (const char* minor : {"0 2 0", "0 -2 0"})
    {
        ACIS::File file;
        auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, helixText(0.0, kPi, 0.0, minor), 21200);
        ASSERT_TRUE(pDef);
        ACIS::BS3_Surface nurbs;
        ASSERT_TRUE(pDef->splSurface()->makeNurbs(nurbs));
        WzArray<WzGePoint3d> points;
        nurbs.getControlPoints(points);
        // Section 5 of 10 over half a turn lies past a quarter turn.
        EXPECT_GT(points[5].y * (minor[2] == '-' ? -1.0 : 1.0), 1.0) << minor;
    }
}

TEST(AcisOffsetSurfaceTest, APlaneOffsetByTwoAndTheUReversal)
{
    ACIS::File file;
    auto pDef = readAs<ACIS::SplineDef>(
        ACIS::kSurfaceDefinition, file,
        "spline forward { offsur plane 0 0 0 0 0 1 1 0 0 forward_v F -3 F 4 F 1 F 5 2 0 1 0 1 forward } I I I I ", 201);
    ASSERT_TRUE(pDef);
    ACIS::BS3_Surface nurbs;
    ASSERT_TRUE(pDef->splSurface()->makeNurbs(nurbs));
    WzArray<WzGePoint3d> points;
    nurbs.getControlPoints(points);
    ASSERT_GT(points.length(), 0u);
    // The absolute value accepts an offset to either side of the plane. The surface is flat, so
    // its control points lie at the same height as the surface.
    for (unsigned i = 0; i < points.length(); ++i) EXPECT_NEAR(std::fabs(points[i].z), 2.0, 1e-9);
    // The offset's own ranges replace the plane's parameterisation.
    WzGeKnotVector ku, kv;
    nurbs.getUKnots(ku);
    nurbs.getVKnots(kv);
    EXPECT_EQ(ku[0], 0.0);
    EXPECT_EQ(ku[ku.length() - 1], 1.0);
    EXPECT_EQ(kv[0], 0.0);
    EXPECT_EQ(kv[kv.length() - 1], 1.0);
    // Reversing in u: knots 0 0 1 1 become -1 -1 0 0, the points swap rows.
    const WzGePoint3d first = nurbs.evalPoint(WzGePoint2d(0.0, 0.3));
    // The reversal works in place, which is why the reference point is evaluated before it.
    ASSERT_TRUE(ACIS::reverseNurbInU(nurbs));
    nurbs.getUKnots(ku);
    EXPECT_EQ(ku[0], -1.0);
    EXPECT_EQ(ku[ku.length() - 1], 0.0);
    // Reversal sends u to -u, so u = 0 keeps its point while changing from the start of the domain
    // to its end.
    EXPECT_LT(nurbs.evalPoint(WzGePoint2d(0.0, 0.3)).distanceTo(first), 1e-12);
}

TEST(AcisRollingBallTest, TheBallBetweenTwoPlanesStaysAtItsRadiusFromTheSpine)
{
    // The planes z = 0 and y = 0, a ball of radius 1 whose centre runs along
    // (t, 1, 1); the first offset negative, its magnitude the radius.
    const std::string support1 = "@11 blendsupsur plane 0 0 0 0 0 1 1 0 0 forward_v I I I I null_curve nullbs 0 0 0 ";
    const std::string support2 = "@11 blendsupsur plane 0 0 0 0 1 0 1 0 0 forward_v I I I I null_curve nullbs 0 0 0 ";
    const std::string text = "spline forward { rbblnsur " + support1 + support2 +
                             "straight 0 1 1 1 0 0 F 0 F 5 -1 1 no_radius F 0 F 1 F 0 F 5 0 0 0 0 none F 0 F 1 F 0 F 5 "
                             "OPEN OPEN NON_SINGULAR NON_SINGULAR 0 0 0 0 0 0 } I I I I ";
    ACIS::File file;
    auto pDef = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, file, text, 700);
    ASSERT_TRUE(pDef);
    ACIS::BS3_Surface nurbs;
    ASSERT_TRUE(pDef->splSurface()->makeNurbs(nurbs));
    WzGeInterval u, v;
    nurbs.getEnvelope(u, v);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
        {
            // Five steps each way include the ends of the envelope, so the curves of contact with
            // the planes are checked too.
            const WzGePoint2d uv(u.lowerBound() + u.length() * i / 4.0, v.lowerBound() + v.length() * j / 4.0);
            const WzGePoint3d p = nurbs.evalPoint(uv);
            // The spine runs along x, so the distance from it involves only y and z.
            EXPECT_NEAR(std::hypot(p.y - 1.0, p.z - 1.0), 1.0, 1e-6) << i << " " << j;
            // The radius check alone would also pass on the far side of the ball. Keeping y and z
            // at or below 1 selects the quarter facing both planes, from (t, 1, 0) to (t, 0, 1);
            // the slack covers rounding at those ends.
            EXPECT_LE(p.y, 1.0 + 1e-9);
            EXPECT_LE(p.z, 1.0 + 1e-9);
        }
    // No radius, no blend.
    ACIS::File other;
    std::string flat = text;
    // 14 is the length of "-1 1 no_radius". If the text above changes so that it is no longer
    // found, find returns npos and replace throws std::out_of_range.
    flat.replace(flat.find("-1 1 no_radius"), 14, "0 0 no_radius");
    auto pFlat = readAs<ACIS::SplineDef>(ACIS::kSurfaceDefinition, other, flat, 700);
    // The definition with zero offsets still has to be read; only building the surface is refused.
    ASSERT_TRUE(pFlat);
    ACIS::BS3_Surface none;
    EXPECT_FALSE(pFlat->splSurface()->makeNurbs(none));
}

TEST(AcisTaperSurfaceTest, RowsMoveAlongTheNormalOrTheDirection)
{
    struct Case
    {
        const char* what;
        double a, b;
        WzGeVector3d direction;
        // Expected heights at v = 0 and v = 3. In the first case the row moves against the normal
        // by 3 * 1, to -3; in the second it moves along the direction by 3 / 2, to 1.5.
        double zAtLow, zAtHigh;
    };
    // v range [0, 3]; the plane z = 0 with normal +z, the curve along x.
    const Case kCases[] = {
        {"taperB 0, taperA 1: the normal only", 1.0, 0.0, WzGeVector3d(0, 0, 0), 0.0, -3.0},
        {"taperB 2, taperA 0: half the direction", 0.0, 2.0, WzGeVector3d(0, 0, 1), 0.0, 1.5},
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        auto pPlane = readAs<ACIS::PlaneDef>(ACIS::kSurfaceDefinition, file,
                                             "plane 0 0 0 0 0 1 1 0 0 forward_v F -5 F 5 F -5 F 5 ", 700);
        ASSERT_TRUE(pPlane);
        auto* pTaper = new ACIS::Taper_spl_sur(&file);
        // The taper takes over the plane, so pPlane is empty after this call. The last two
        // arguments are taperA and then taperB.
        pTaper->setTaper(std::move(pPlane),
                         std::make_unique<ACIS::StraightDef>(&file, WzGePoint3d(0, 1, 0), WzGeVector3d(1, 0, 0)),
                         c.direction, c.a, c.b);
        pTaper->setURange(WzGeInterval(0.0, 2.0, 1e-12));
        pTaper->setVRange(WzGeInterval(0.0, 3.0, 1e-12));
        ACIS::BS3_Surface nurbs;
        ASSERT_TRUE(pTaper->makeNurbs(nurbs)) << c.what;
        WzGeKnotVector kv;
        nurbs.getVKnots(kv);
        // Four knots, 0 0 3 3, mean degree 1 with two rows of points. The surface is therefore
        // straight in v, and checking v = 0 and v = 3 settles everything between.
        ASSERT_EQ(kv.length(), 4) << c.what;
        EXPECT_EQ(kv[0], 0.0);
        EXPECT_EQ(kv[3], 3.0);
        for (double u : {0.0, 0.7, 2.0})
        {
            const WzGePoint3d low = nurbs.evalPoint(WzGePoint2d(u, 0.0));
            const WzGePoint3d high = nurbs.evalPoint(WzGePoint2d(u, 3.0));
            EXPECT_NEAR(low.z, c.zAtLow, 1e-6) << c.what;
            EXPECT_NEAR(high.z, c.zAtHigh, 1e-6) << c.what;
            // At v = 0 the surface is the curve itself: y stays at 1, and x equals u because the
            // straight starts at x = 0 with a unit direction.
            EXPECT_NEAR(low.y, 1.0, 1e-6) << c.what;
            EXPECT_NEAR(low.x, u, 1e-6) << c.what;
        }
    }
}
} // namespace acis_exact_forms_test
