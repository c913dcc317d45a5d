/*
 * Turns a spine, two supports and a radius into a NURBS blend surface. makeRollingBallBlendSurface
 * asks makeRollingBallBlendNet for a control net; that samples the spine and calls
 * makeRollingBallSection once per parameter. Each section finds its two contact points, by
 * projection onto a surface or by intersectCurveWithPlane on a support curve, and fits an arc
 * between them. The arcs become rational quadratic rows of equal length, which the net joins with
 * a cubic knot vector along the spine. Results are assembled in locals and handed over last, so a
 * step that returns false leaves the caller's net or surface as it was.
 */
#include "geometry/surfaces/WzGeRollingBallBlend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "runtime/errors/WzError.h"

namespace
{
// A bracket that neither half narrows (at the tolerance's edge) or one that
// never gets short enough ends here.
constexpr int kRollingBallMaxHalvings = 64;

bool rollingBallChordMeetsPlane(const WzGePlane& plane, const WzGePoint3d& a, const WzGePoint3d& b)
{
    // A chord of no length gives the segment test no direction to work with, so it counts as
    // meeting the plane when its point lies within the default point tolerance.
    if (a.isEqualTo(b))
        return std::fabs(plane.signedDistanceTo(a)) <= WzGeSettings::defaultTolerance.pointValue;
    WzGePoint3d unused;
    return plane.intersectWith(WzGeLineSeg3d(a, b), unused);
}

// The contact point of one support: the spine point projected onto the
// surface, or where the support curve crosses the plane normal to the spine.
bool rollingBallContact(const WzGeSurface* surface, const WzGeCurve3d* curve, const WzGePoint3d& centre,
                        const WzGeVector3d& tangent, double w, WzGePoint3d& contact)
{
    // The surface wins when both supports are given; the curve is looked at only without one.
    if (surface)
        return surface->project(centre, contact, WzGeTolerance(w, w));
    // The tangent serves as the plane's normal, so a zero tangent leaves no plane to cut the curve
    // with.
    if (!curve || tangent.isZeroLength())
        return false;
    return intersectCurveWithPlane(*curve, WzGePlane(centre, tangent), contact, w);
}
} // namespace

// Finds a bracket among the curve's samples, then halves it. The search takes the first chord that
// meets the plane in sample order, so with several crossings the later ones are ignored, and a
// crossing that falls between two samples without their chord touching the plane is not found.
bool intersectCurveWithPlane(const WzGeCurve3d& curve, const WzGePlane& plane, WzGePoint3d& point,
                             double tolerance)
{
    WzArray<WzGePoint3d> points;
    WzArray<double> params;
    curve.getSamplePoints(nullptr, 0.0, points, &params);
    // Points and parameters are read in pairs below, so lists of unequal length are refused.
    if (points.length() != params.length())
        return false;
    int found = -1;
    for (int i = 0; i + 1 < static_cast<int>(points.length()); ++i)
        if (rollingBallChordMeetsPlane(plane, points[i], points[i + 1]))
        {
            found = i;
            break;
        }
    if (found < 0)
        return false;
    double a = params[found], b = params[found + 1];
    WzGePoint3d A = points[found], B = points[found + 1];
    WzGePoint3d M = A;
    for (int k = 0; k < kRollingBallMaxHalvings; ++k)
    {
        // The halving runs in parameter space, while the test uses the chords to the evaluated
        // point. For a bracket from 2 to 3 the midpoint is 2.5; if the chord from A meets the
        // plane the bracket becomes 2 to 2.5, otherwise 2.5 to 3.
        const double m = (a + b) / 2.0;
        M = curve.evalPoint(m);
        const bool g = rollingBallChordMeetsPlane(plane, A, M);
        const bool h = rollingBallChordMeetsPlane(plane, B, M);
        // Both halves meet the plane when M itself lies on it, so M is the answer.
        if (g && h)
            break;
        if (g)
        {
            B = M;
            b = m;
        }
        else if (h)
        {
            A = M;
            a = m;
        }
        else
            break; // neither half: the midpoint is as near as it gets
        // The parameter test ends the loop on a curve that moves so fast that the points stay
        // apart although the parameters have all but met.
        if (tolerance > A.distanceTo(B) || std::fabs(a - b) < 1e-8)
            break;
    }
    point = M;
    return true;
}

bool makeRollingBallSection(const WzGeSurface* support1, const WzGeSurface* support2, const WzGeCurve3d& spine,
                            double t, WzGeCircArc3d& arc, double& startAngle, double& endAngle, double radius,
                            double tolerance, const WzGeCurve3d* supportCurve1, const WzGeCurve3d* supportCurve2)
{
    // Written as a negation so that a NaN is replaced too. The net builder passes 0.0 and so works
    // with 1e-10.
    if (!(std::fabs(tolerance) > 1e-10))
        tolerance = 1e-10;
    WzArray<WzGeVector3d> derivs;
    const WzGePoint3d centre = spine.evalPoint(t, 1, derivs);
    const WzGeVector3d tangent = derivs.isEmpty() ? WzGeVector3d() : derivs[0];
    const double r = std::fabs(radius);
    const double w = r * 1e-5;
    WzGePoint3d p1, p2;
    if (!rollingBallContact(support1, supportCurve1, centre, tangent, w, p1) ||
        !rollingBallContact(support2, supportCurve2, centre, tangent, w, p2))
        return false;
    // The cross product vanishes when the centre and both contacts lie on one line, as with
    // contacts on opposite sides of the ball. No plane follows from them then, and the spine
    // tangent stands in as the normal.
    WzGeVector3d normal = (centre - p1).crossProduct(centre - p2);
    if (normal.isZeroLength(WzGeTolerance(tolerance, tolerance)))
        normal = tangent;
    else
    {
        normal.normalize();
        // Turning the normal to the tangent's side gives neighbouring sections the same sense,
        // which keeps the net's rows from flipping along the spine.
        if (normal.dotProduct(tangent) < 0.0)
            normal = -normal;
    }
    if (normal.isZeroLength())
        return false;
    arc.set(centre, normal, r);
    // Example for the first case below: a = 6.0 and b = 0.5 differ by 5.5, more than pi, so b
    // becomes about 6.78 and the arc crosses the zero angle with a sweep of about 0.78.
    double a = arc.paramOf(p1);
    double b = arc.paramOf(p2);
    // The shorter way round from the first contact to the second.
    if (b < a && a - b > kWzGePi)
        b += kWzGeTwoPi;
    else if (!(b >= a && b - a <= kWzGePi))
    {
        // Reached when the short way runs against the arc's sense, as for a = 2, b = 1 or for a =
        // 1, b = 5. The angles are measured again after the reversal because the old ones belong
        // to the former direction.
        arc.reverseParam();
        a = arc.paramOf(p1) + arc.startAng();
        b = arc.paramOf(p2) + arc.startAng();
        if (a > b)
            b += kWzGeTwoPi;
    }
    if (b >= a && b - a < 0.001)
    {
        // Contacts that nearly coincide would give an arc without extent; widening both ends by
        // 0.001 turns a = b = 1 into 0.999 to 1.001.
        a -= 0.001;
        b += 0.001;
    }
    arc.setAngles(a, b);
    startAngle = a;
    endAngle = b;
    return true;
}

bool makeRollingBallBlendNet(const WzGeRollingBallBlendData& data, WzGeRollingBallNet& net)
{
    const double r = std::fabs(data.radius);
    // The negated comparison refuses a NaN radius as well as a tiny one.
    if (!(r > 1e-10) || !data.spine)
        return false;
    WzArray<WzGePoint3d> points;
    WzArray<double> t;
    data.spine->getSamplePoints(nullptr, r * 0.01, points, &t);
    // Runs from the back so that a removal does not shift the indices still to be visited. Of two
    // equal neighbours the earlier one and its parameter stay.
    for (int a = static_cast<int>(points.length()) - 1; a >= 1; --a)
        if (points[a].isEqualTo(points[a - 1]))
        {
            points.removeAt(a);
            t.removeAt(a);
        }
    if (t.length() < 2 || points.length() != t.length())
        throw WzError_InvalidIndex();
    // Two more parameters near the ends, so the cubic spine follows the end
    // sections; they are not knots.
    t.insertAt(1, (t[0] + t[1]) / 2.0);
    const int n0 = static_cast<int>(t.length());
    // n0 is taken after the first insertion, so this midpoint lies in the last interval. Samples
    // 0, 1, 2 become 0, 0.5, 1, 1.5, 2; the minimum of two samples 0, 1 becomes 0, 0.5, 0.75, 1,
    // just the four rows a cubic needs.
    t.insertAt(n0 - 1, (t[n0 - 2] + t[n0 - 1]) / 2.0);
    const int len = static_cast<int>(t.length());

    std::vector<WzGeCircArc3d> arcs;
    double sweep = 0.0;
    for (int i = 0; i < len; ++i)
    {
        WzGeCircArc3d arc;
        double start = 0.0, end = 0.0;
        if (!makeRollingBallSection(data.supportSurface1, data.supportSurface2, *data.spine, t[i], arc, start, end,
                                    data.radius, 0.0, data.supportCurve1, data.supportCurve2))
            return false;
        if (data.fullCircle == 1)
            arc.setAngles(start, start + kWzGeTwoPi);
        // The widest section decides the span count for all of them, since the rows must have
        // equal length.
        sweep = std::max(sweep, end - start);
        arcs.push_back(arc);
    }
    if (sweep > kWzGePi)
        sweep = kWzGeTwoPi - sweep;
    // One span covers less than a quarter turn: a sweep of 1.2 gives 1 span and 3 points, 2.0
    // gives 2 spans and 5 points, a full circle 4 spans and 9 points.
    const int spans = data.fullCircle == 1 ? 4 : static_cast<int>(sweep / (kWzGePi / 2.0) + 1.0);
    const int n = 2 * spans + 1;

    WzGeRollingBallNet made;
    made.controlPoints.setLogicalLength(len * n);
    made.weights.setLogicalLength(len * n);
    WzGeKnotVector sectionKnots;
    for (int i = 0; i < len; ++i)
    {
        const WzGeNurbCurve3d section(WzGeEllipArc3d(arcs[static_cast<std::size_t>(i)]), spans);
        // Every section must give the same net row.
        if (section.numControlPoints() != n)
            return false;
        if (i == 0)
        {
            // The surface has a single knot vector across the sections, so the first section's
            // knots serve every row. For arcs they are rescaled to 0 to 1, which frees them from
            // that section's own angles.
            sectionKnots = section.knots();
            if (data.fullCircle == 0)
                sectionKnots.setRange(0.0, 1.0);
        }
        for (int j = 0; j < n; ++j)
        {
            // The v index runs fastest in the net. With len = 5 and n = 3, point 2 of section 1
            // lands at 5 when u follows the spine and at 11 when v does.
            const int index = data.spineAlongU ? j + i * n : i + j * len;
            made.controlPoints[index] = section.controlPointAt(j);
            made.weights[index] = section.weightAt(j);
        }
    }
    WzGeKnotVector spineKnots(1e-9);
    for (int k = 0; k < 4; ++k)
        spineKnots.append(t[0]);
    // Leaves out t[1] and t[len - 2], the two inserted parameters. With len = 5 this adds only
    // t[2], and 4 + 1 + 4 = 9 knots fit five cubic control points.
    for (int k = 2; k <= len - 3; ++k)
        spineKnots.append(t[k]);
    for (int k = 0; k < 4; ++k)
        spineKnots.append(t[len - 1]);

    const bool alongU = data.spineAlongU != 0;
    made.degreeU = alongU ? 3 : 2;
    made.degreeV = alongU ? 2 : 3;
    made.numControlPointsU = alongU ? len : n;
    made.numControlPointsV = alongU ? n : len;
    made.knotsU = alongU ? spineKnots : sectionKnots;
    made.knotsV = alongU ? sectionKnots : spineKnots;
    made.tolerance = r * 1e-5;
    net = made;
    return true;
}

bool makeRollingBallBlendSurface(WzGeNurbSurface& target, const WzGeRollingBallBlendData& data)
{
    WzGeRollingBallNet net;
    if (!makeRollingBallBlendNet(data, net))
        return false;
    // Built aside, so that a definition the surface refuses leaves the target
    // as it was.
    const WzGeNurbSurface made(net.degreeU, net.degreeV, 0, 0, net.numControlPointsU, net.numControlPointsV,
                               net.controlPoints, net.weights, net.knotsU, net.knotsV,
                               WzGeTolerance(net.tolerance, net.tolerance));
    // Refused (reported 144) with a handler that returns.
    if (made.numControlPointsInU() == 0)
        return false;
    // Only the definition is the blend's: the target keeps its normal's side.
    const bool reversed = target.isNormalReversed();
    // The assignment brings the normal flag of the new surface along, so the old side was read
    // before it and is restored after it.
    target = made;
    if (target.isNormalReversed() != reversed)
        target.reverseNormal();
    return true;
}

// The support curves stay null here, so a null support surface makes its section fail and the call
// return false.
bool makeRollingBallBlendSurface(WzGeNurbSurface& target, const WzGeCurve3d& spine,
                                 const WzGeSurface* supportSurface1, const WzGeSurface* supportSurface2,
                                 double radius, std::int32_t spineAlongU)
{
    WzGeRollingBallBlendData data;
    data.spine = &spine;
    data.supportSurface1 = supportSurface1;
    data.supportSurface2 = supportSurface2;
    data.radius = radius;
    data.spineAlongU = spineAlongU;
    return makeRollingBallBlendSurface(target, data);
}
