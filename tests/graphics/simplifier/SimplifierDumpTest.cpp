// Curves of the sample drawings, taken from their property dumps (centre,
// radius, angles, axes), drawn through the simplifier at deviations 0.5 and
// 0.01: every chord stays within the deviation of the curve.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "FakePolyline.h"
#include "SimplifierFixture.h"
#include "geometry/curves/WzGeEllipArc3d.h"

using namespace simplifier_test;

namespace
{
// The numbers of the dump line "; Name = value" or "; Name (RO) = value";
// a value in parentheses gives all its numbers.
std::vector<double> dumpValue(const std::string& path, const std::string& name)
{
    // A file that cannot be opened makes the first getline fail, so the result is empty, just as
    // for a name the dump lacks. Callers that take `.at(0)` then throw std::out_of_range instead
    // of going on with a made-up number.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        const std::string a = ";   " + name + " = ", b = ";   " + name + " (RO) = ";
        // `rfind(x, 0) == 0` matches only at the start of the line, so asking for "Radius" does
        // not pick up "MajorRadius". `at` is the offset just past the equals sign and its blank: 4
        // + 6 + 3 = 13 for "Radius".
        std::size_t at = line.rfind(a, 0) == 0 ? a.size() : (line.rfind(b, 0) == 0 ? b.size() : std::string::npos);
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at);
        // With the brackets blanked, "(1 2 0)" reads as three plain numbers.
        for (char& c : rest)
            if (c == '(' || c == ')') c = ' ';
        std::istringstream values(rest);
        std::vector<double> out;
        double v;
        // Extraction ends at the first word that is not a number, so the values before it are
        // kept.
        while (values >> v)
            out.push_back(v);
        // The first matching line wins; later lines of the same name are not looked at.
        return out;
    }
    return {};
}

std::string drawing(const char* year, const char* name)
{
    return std::string(WZ_TESTDATA) + "/drawings/" + year + "/" + name;
}

WzGePoint3d point(const std::vector<double>& v)
{
    // Two numbers give a point with z = 0; fewer than two throw from `at`.
    return v.size() >= 3 ? WzGePoint3d(v[0], v[1], v[2]) : WzGePoint3d(v.at(0), v.at(1), 0);
}

WzGePoint3d midpoint(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return WzGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}

const char* const kYears[] = {"2000", "2013", "2018"};
const double kDeviations[] = {0.5, 0.01};
}  // namespace

TEST_F(SimplifierTest, DumpedCirclesAndArcsWithinTheDeviation)
{
    attach();
    for (const char* year : kYears)
        for (double d : kDeviations)
        {
            setDeviationAll(d);
            // The circle.
            const std::string c = drawing(year, "circle.txt");
            const WzGePoint3d centre = point(dumpValue(c, "Center"));
            const double r = dumpValue(c, "Radius").at(0);
            // The one simplifier serves all passes and both shapes, so its outputs are emptied
            // before each draw; otherwise the size check below would count earlier pieces.
            simplifier.outputs.clear();
            simplifier.circleProc(centre, r, WzGeVector3d::kZAxis);
            ASSERT_EQ(simplifier.outputs.size(), 1u) << year;
            const std::vector<WzGePoint3d> ring = simplifier.outputs[0].points;
            ASSERT_GT(ring.size(), 4u);
            for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            {
                EXPECT_NEAR((ring[i] - centre).length(), r, 1e-9);
                // On a circle the gap between chord and arc is widest at the chord's middle, so
                // one test per chord covers all of it. A chord spanning 60 degrees at radius 10
                // has the gap 10 * (1 - cos 30) = 1.34, which passes only if d is at least that.
                EXPECT_LE(r - (midpoint(ring[i], ring[i + 1]) - centre).length(), d + 1e-9) << year << " " << d;
            }
            // The arc, from its angles.
            const std::string a = drawing(year, "Arc.txt");
            const WzGePoint3d ac = point(dumpValue(a, "Center"));
            const double ar = dumpValue(a, "Radius").at(0);
            const double sa = dumpValue(a, "StartAngle").at(0), ea = dumpValue(a, "EndAngle").at(0);
            const double total = dumpValue(a, "TotalAngle").at(0);
            const WzGePoint3d start = point(dumpValue(a, "StartPoint")), end = point(dumpValue(a, "EndPoint"));
            simplifier.outputs.clear();
            // The sweep must be positive for an arc that crosses angle zero: a start of 5 and an
            // end of 1 give 1 - 5 + 6.283 = 2.283.
            simplifier.circArcProc(ac, ar, WzGeVector3d::kZAxis, WzGeVector3d(std::cos(sa), std::sin(sa), 0),
                                   ea - sa + (ea < sa ? 2 * 3.141592653589793 : 0), 0);
            ASSERT_EQ(simplifier.outputs.size(), 1u);
            const std::vector<WzGePoint3d> arc = simplifier.outputs[0].points;
            EXPECT_NEAR((arc.front() - start).length(), 0.0, 1e-3);  // the dump's five digits
            EXPECT_NEAR((arc.back() - end).length(), 0.0, 1e-3);
            double swept = 0;
            for (std::size_t i = 0; i + 1 < arc.size(); ++i)
            {
                EXPECT_NEAR((arc[i] - ac).length(), ar, 1e-9);
                EXPECT_LE(ar - (midpoint(arc[i], arc[i + 1]) - ac).length(), d + 1e-9);
                // The angles between neighbouring radii are summed and compared with the dumped
                // TotalAngle, a value not used in drawing the arc.
                swept += (arc[i] - ac).angleTo(arc[i + 1] - ac);
            }
            EXPECT_NEAR(swept, total, 1e-4) << year;
        }
}

TEST_F(SimplifierTest, DumpedEllipsesWithinTheDeviation)
{
    attach();
    for (const char* year : kYears)
        for (double d : kDeviations)
        {
            setDeviationAll(d);
            const std::string e = drawing(year, "Ellipse.txt");
            const WzGePoint3d c = point(dumpValue(e, "Center"));
            const WzGeVector3d major = point(dumpValue(e, "MajorAxis")) - WzGePoint3d(0, 0, 0);
            const WzGeVector3d minor = point(dumpValue(e, "MinorAxis")) - WzGePoint3d(0, 0, 0);
            const double a = dumpValue(e, "MajorRadius").at(0), b = dumpValue(e, "MinorRadius").at(0);
            const double s = dumpValue(e, "StartAngle").at(0), t = dumpValue(e, "EndAngle").at(0);
            // The dump's axes carry five digits: the minor axis is made square to the major.
            const WzGeVector3d u = major.normal();
            WzGeVector3d v = WzGeVector3d::kZAxis.crossProduct(u);
            // The cross product fixes the direction only up to its sign; the dumped minor axis
            // decides which side is meant.
            if (v.dotProduct(minor) < 0) v = -v;
            // u and v have unit length, so the size of the ellipse comes from the two radii alone.
            const WzGeEllipArc3d arc(c, u, v, a, b, s, t);
            simplifier.outputs.clear();
            simplifier.ellipArcProc(arc, nullptr, 0);
            ASSERT_EQ(simplifier.outputs.size(), 1u);
            const std::vector<WzGePoint3d> pts = simplifier.outputs[0].points;
            auto param = [&](const WzGePoint3d& p) {
                const WzGeVector3d w = p - c;
                // Dividing by the radii first gives the ellipse's parameter, not the polar angle.
                // With a = 4 and b = 2, the point 2.828 along u and 1.414 along v gives
                // atan2(0.707, 0.707) = pi/4, while its polar angle is about 0.464.
                return std::atan2(w.dotProduct(v) / b, w.dotProduct(u) / a);
            };
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
            {
                const WzGeVector3d w = pts[i] - c;
                const double x = w.dotProduct(u) / a, y = w.dotProduct(v) / b;
                // Scaled by its radii, a point of the ellipse lies on the unit circle.
                EXPECT_NEAR(x * x + y * y, 1.0, 1e-9);
                // The chord's midpoint against a fine walk of the ellipse between its ends.
                const WzGePoint3d m = midpoint(pts[i], pts[i + 1]);
                const double p0 = param(pts[i]);
                double p1 = param(pts[i + 1]);
                // atan2 jumps from pi to -pi, so a chord from 3.0 to -3.0 is walked from 3.0 to
                // 3.283 and not backwards round the ellipse. This relies on the points running
                // with rising parameter.
                if (p1 < p0) p1 += 2 * 3.141592653589793;
                double best = 1e300;
                // Samples can only overstate the distance to the nearest curve point, hence the
                // wider slack of 1e-4 in the check after the loop.
                for (int k = 0; k <= 400; ++k)
                {
                    const double p = p0 + (p1 - p0) * k / 400;
                    best = std::fmin(best, ((c + u * (a * std::cos(p)) + v * (b * std::sin(p))) - m).length());
                }
                EXPECT_LE(best, d + 1e-4) << year << " " << d;
            }
        }
}

TEST_F(SimplifierTest, DumpedDonutCentrelineWithinTheDeviation)
{
    attach();
    for (const char* year : kYears)
        for (double d : kDeviations)
        {
            setDeviationAll(d);
            const std::string path = drawing(year, "Donut.txt");
            const std::vector<double> xy = dumpValue(path, "Coordinates");
            ASSERT_EQ(xy.size(), 4u) << year;
            // A donut is two half circles (bulge 1) between its two vertices.
            FakePolyline pl;
            FakePolyline::Vertex v0, v1;
            v0.p = WzGePoint2d(xy[0], xy[1]);
            v1.p = WzGePoint2d(xy[2], xy[3]);
            // A bulge is the tangent of a quarter of the segment's angle, so 1 means 180 degrees.
            // The two vertices are then ends of a diameter: (0, 0) and (4, 0) give centre (2, 0)
            // and radius 2, as worked out below.
            v0.bulge = v1.bulge = 1;
            pl.verts = {v0, v1};
            // Closing the polyline gives the second half circle, from v1 back to v0.
            pl.closed = true;
            const WzGePoint3d c((xy[0] + xy[2]) / 2, (xy[1] + xy[3]) / 2, 0);
            const double r = std::hypot(xy[2] - xy[0], xy[3] - xy[1]) / 2;
            // Ties the radius derived from the vertices to the dumped length before the drawn
            // points are measured against it.
            EXPECT_NEAR(2 * 3.141592653589793 * r, dumpValue(path, "Length").at(0), 1e-3);
            simplifier.outputs.clear();
            simplifier.plineProc(pl);
            // Both half circles must arrive joined as one piece.
            ASSERT_EQ(simplifier.outputs.size(), 1u);
            const std::vector<WzGePoint3d> pts = simplifier.outputs[0].points;
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
            {
                EXPECT_NEAR((pts[i] - c).length(), r, 1e-9);
                EXPECT_LE(r - (midpoint(pts[i], pts[i + 1]) - c).length(), d + 1e-9);
            }
        }
}
