/*
 * Builds control nets for extruded, summed and revolved surfaces from existing curves and passes
 * them to the geometry library. Each builder starts from an empty surface and returns it unchanged
 * in its points when the input curve cannot be used, so callers test for emptiness instead of an
 * error. The net is stored with u running fastest, and the builders' loops depend on that order.
 * Revolution borrows its v basis and span angles from an ellipse built for the same turn, then
 * computes the points itself.
 */
#include "modeler/acis/geometry/nurbs/ABc_NURBSSurface.h"

#include <cmath>

#include "geometry/base/WzGeInterval.h"

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSCurve.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSEllipse.h"
#include "modeler/acis/geometry/nurbs/AcisFrameHelpers.h"
#include "runtime/errors/WzError.h"

namespace ACIS
{
namespace
{
// p turned by `angle` about the line through o along the unit axis, its
// distance from the line scaled by `scale`.
WzGePoint3d turnedAbout(const WzGePoint3d& p, const WzGePoint3d& o, const WzGeVector3d& axis, double angle,
                        double scale)
{
    // Only the part across the axis is turned and scaled; the height along it stays. About z
    // through the origin, (2, 0, 5) turned by 90 degrees with scale 1 gives (0, 2, 5).
    WzGeVector3d foot, rest;
    splitAlongAxis(axis, p - o, foot, rest);
    const WzGeVector3d side = axis.crossProduct(rest);
    return o + foot + (rest * std::cos(angle) + side * std::sin(angle)) * scale;
}

constexpr double kSurfacePi = 3.14159265358979323846;

bool isFinitePoint3d(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

ABc_BSplineBasis linearBasis(double a, double b)
{
    const double knots[4] = {a, a, b, b};
    return ABc_BSplineBasis(1, 2, knots);
}
} // namespace

ABc_NURBSSurface::ABc_NURBSSurface(const AUXpPoint* pPoints, int countU, int countV, const double* pKnotsU,
                                   int knotCountU, const double* pKnotsV, int knotCountV)
    : m_basisU(countU - 1, knotCountU - countU, pKnotsU), m_basisV(countV - 1, knotCountV - countV, pKnotsV)
{
    // The orders are derived as knot count less point count, so a pair of counts that makes no
    // valid basis shows up here as a differing knot count. The surface then stays empty with zero
    // counts. pPoints has to hold countU * countV entries.
    if (!pPoints || m_basisU.knotCount() != knotCountU || m_basisV.knotCount() != knotCountV) return;
    m_countU = countU;
    m_countV = countV;
    m_points.assign(pPoints, pPoints + std::size_t(countU) * std::size_t(countV));
}

ABc_NURBSSurface ABc_NURBSSurface::extrusion(const WzGeVector3d& offset1, const WzGeVector3d& offset2, double a,
                                             double b, const ABc_NURBSCurve& curve)
{
    ABc_NURBSSurface s;
    if (curve.isEmpty()) return s;
    s.m_countU = 2;
    s.m_countV = curve.count();
    s.m_basisU = linearBasis(a, b);
    s.m_basisV = curve.basis();
    // u has two points, so the two offset copies of each curve point are stored next to each
    // other.
    for (const AUXpPoint& p : curve.controlPoints())
    {
        // The offset is added to the Cartesian point and the weight put back afterwards; added to
        // the homogeneous coordinates it would be divided by the weight.
        const WzGePoint3d c = p.cartesian();
        s.m_points.emplace_back(c + offset1, p.w);
        s.m_points.emplace_back(c + offset2, p.w);
    }
    return s;
}

ABc_NURBSSurface ABc_NURBSSurface::extrusionAlongV(const ABc_NURBSCurve& curve, const WzGeVector3d& offset1,
                                                   const WzGeVector3d& offset2, double a, double b)
{
    ABc_NURBSSurface s;
    if (curve.isEmpty()) return s;
    s.m_countU = curve.count();
    s.m_countV = 2;
    s.m_basisU = curve.basis();
    s.m_basisV = linearBasis(a, b);
    // Here the curve runs in u, so the whole curve is stored for the first offset and then for the
    // second.
    for (const WzGeVector3d& offset : {offset1, offset2})
        for (const AUXpPoint& p : curve.controlPoints()) s.m_points.emplace_back(p.cartesian() + offset, p.w);
    return s;
}

ABc_NURBSSurface ABc_NURBSSurface::sum(const ABc_NURBSCurve& curveU, const ABc_NURBSCurve& curveV,
                                       const WzGePoint3d& origin)
{
    ABc_NURBSSurface s;
    if (curveU.isEmpty() || curveV.isEmpty()) return s;
    s.m_countU = curveU.count();
    s.m_countV = curveV.count();
    s.m_basisU = curveU.basis();
    s.m_basisV = curveV.basis();
    // Because the weights multiply, the surface is exactly Cu(u) + Cv(v) - origin for rational
    // curves too. With origin (1, 0, 0), points (1, 2, 0) and (1, 0, 3) give (1, 2, 3), and
    // weights 0.5 and 0.8 give 0.4.
    for (const AUXpPoint& pv : curveV.controlPoints())
        for (const AUXpPoint& pu : curveU.controlPoints())
            s.m_points.emplace_back(pu.cartesian() + (pv.cartesian() - origin), pu.w * pv.w);
    return s;
}

ABc_NURBSSurface ABc_NURBSSurface::revolution(const WzGePoint3d& axisPoint, const WzGeVector3d& axisDirection,
                                              const ABc_NURBSCurve& profile, double a, double b, double startAngle,
                                              double endAngle)
{
    ABc_NURBSSurface s;
    if (profile.isEmpty() || axisDirection.isZeroLength()) return s;
    const WzGeVector3d axis = axisDirection.normal();
    s.m_propsU = profile.flags();
    // A closed profile has bit 0 cleared and bit 1 set, with the other bits kept: 5 becomes 6.
    if (profile.isClosed()) s.m_propsU = (s.m_propsU & ~1) | 2;

    WzGePoint3d middle;
    // The range [a, b] serves only to pick this sample point, which gives the circle its reference
    // direction; it does not trim the profile.
    if (!profile.evalPoint((a + b) / 2.0, middle)) middle = profile.controlPoints().front().cartesian();
    WzGeVector3d foot, r;
    splitAlongAxis(axis, middle - axisPoint, foot, r);
    double radius = r.length();
    WzGeVector3d reference;
    if (radius < 1e-6)
    {
        // Only the circle's knots are used: any reference and radius do.
        reference = perpendicularTo(axis).normal();
        radius = 5.0;
    }
    else reference = r / radius;
    const ABc_NURBSEllipse circle(axisPoint, reference, axis.crossProduct(reference), radius, radius, startAngle,
                                  endAngle);
    // Angles the ellipse refuses leave the surface without points.
    if (circle.isEmpty()) return s;

    const int segments = circle.spanCount();
    const double h = circle.spanAngle();
    const double c = std::cos(h / 2.0);
    const double turnStart = circle.startAngle();
    s.m_countU = profile.count();
    s.m_countV = circle.count();
    s.m_basisU = profile.basis();
    s.m_basisV = circle.basis();
    s.m_points.assign(std::size_t(s.m_countU) * std::size_t(s.m_countV), AUXpPoint());
    for (int i = 0; i < s.m_countU; ++i)
    {
        const AUXpPoint& hp = profile.controlPoints()[std::size_t(i)];
        const double w = hp.w;
        const auto put = [&](int j, const WzGePoint3d& p, double weight) {
            s.m_points[std::size_t(i + j * s.m_countU)] = AUXpPoint(p, weight);
        };
        WzGePoint3d q = turnedAbout(hp.cartesian(), axisPoint, axis, turnStart, 1.0);
        put(0, q, w);
        // The middle point starts half a span before the start and is pushed out by 1 / c, so the
        // first turn by h brings it to half a span after. For a quarter-turn span, a point at
        // distance 1 gets its middle point at about 1.414 with weight 0.707 w.
        WzGePoint3d m = turnedAbout(q, axisPoint, axis, -h / 2.0, c == 0.0 ? 1.0 : 1.0 / c);
        for (int k = 1; k <= segments; ++k)
        {
            // Each point is turned from the one before it; arc points take the even rows and
            // middle points the odd ones, 9 rows for a full turn. A profile point on the axis
            // stays in place in all rows.
            q = turnedAbout(q, axisPoint, axis, h, 1.0);
            put(2 * k, q, w);
            m = turnedAbout(m, axisPoint, axis, h, 1.0);
            put(2 * k - 1, m, w * c);
        }
    }
    return s;
}

bool ABc_NURBSSurface::revolvedCircle(const WzGePoint3d& centre, const WzGeVector3d& reference, const WzGeVector3d& second,
                   double radius, double from, double to, const WzGePoint3d& axisPoint, const WzGeVector3d& axis,
                   WzGeNurbSurface& out)
{
    const ABc_NURBSEllipse profile(centre, reference, second, radius, radius, from, to);
    if (profile.isEmpty()) return false;
    // Turning from -pi to pi puts the unturned profile at v = 0, in the middle of the range.
    const ABc_NURBSSurface surface = revolution(axisPoint, axis, profile, profile.startParam(),
                                                                  profile.endParam(), -kSurfacePi, kSurfacePi);
    // An empty surface has zero counts, passes this loop and is turned down by the conversion
    // below.
    for (int iv = 0; iv < surface.countV(); ++iv)
        for (int iu = 0; iu < surface.countU(); ++iu)
            if (!isFinitePoint3d(surface.controlPoint(iu, iv).cartesian())) return false;
    return surface.toGeNurbSurface(out);
}

bool ABc_NURBSSurface::rangeWithDefaults(const WzGeInterval& interval, double& low, double& high)
{
    // low and high come in holding the defaults, so they are saved before being overwritten.
    // Defaults (-2, 5) with the interval [-5, 2] give true; (-1, 1) with [-1, 1] gives false, as
    // nothing changed.
    const double oldLow = low, oldHigh = high;
    if (interval.isBoundedBelow()) low = interval.lowerBound();
    if (interval.isBoundedAbove()) high = interval.upperBound();
    const bool changed = low != oldLow || high != oldHigh;
    return changed && oldLow == -high && oldHigh == -low;
}

bool ABc_NURBSSurface::toGeNurbSurface(WzGeNurbSurface& out) const
{
    if (isEmpty()) return false;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    // The points are handed over with v running fastest, the reverse of the storage order: for 2
    // by 3 points the stored indices go out as 0, 2, 4, 1, 3, 5. Weights follow the same order.
    for (int iu = 0; iu < m_countU; ++iu)
        for (int iv = 0; iv < m_countV; ++iv)
        {
            const AUXpPoint& p = controlPoint(iu, iv);
            points.append(p.cartesian());
            weights.append(p.w);
        }
    const WzGeKnotVector knotsU(m_basisU.knotCount(), m_basisU.knots(), 1e-9);
    const WzGeKnotVector knotsV(m_basisV.knotCount(), m_basisV.knots(), 1e-9);
    try
    {
        out.set(m_basisU.order() - 1, m_basisV.order() - 1, m_propsU, m_propsV, m_countU, m_countV, points, weights,
                knotsU, knotsV);
    }
    catch (const WzError&)
    {
        // Values the library refuses give no NURBS form.
        return false;
    }
    return true;
}
} // namespace ACIS
