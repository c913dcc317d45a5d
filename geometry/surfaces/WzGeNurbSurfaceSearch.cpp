// Parameter of a point and closest point of the NURBS surface. SISL's search
// tolerances are absolute, so a small net is searched on a copy blown up by an
// integer factor (kept with the surface until the next `set`).

#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"

#include "geometry/surfaces/WzGePointOnSurface.h"
#include "geometry/surfaces/WzGeSurfaceFootPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct NurbNetBox
{
    WzGePoint3d lo{1e20, 1e20, 1e20};
    WzGePoint3d hi{-1e20, -1e20, -1e20};
    bool empty = true;
};

NurbNetBox nurbControlNetBox(const SISLSurf* s)
{
    NurbNetBox box;
    const double* e = WzSisl::coefficients(s);
    const long count = static_cast<long>(WzSisl::numControlPointsU(s)) * WzSisl::numControlPointsV(s);
    for (long i = 0; e && i < count; ++i)
    {
        const WzGePoint3d p(e[3 * i], e[3 * i + 1], e[3 * i + 2]);
        if (box.empty)
        {
            box.lo = box.hi = p;
            box.empty = false;
            continue;
        }
        box.lo = WzGePoint3d(std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z));
        box.hi = WzGePoint3d(std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z));
    }
    return box;
}

// The tolerance of a search on the copy scaled by f: a tenth of the scaled
// search tolerance, but at most a thousandth of the scaled net. The floor of
// the search tolerance exceeds a net below a hundredth across, and a search
// stopped that early answered a parameter a whole net away.
double scaledSearchTolerance(int f, double e, double diagonal)
{
    return std::min(f * e * 0.1, 1e-3 * f * diagonal);
}
} // namespace

double WzGeNurbSurfaceImpl::controlNetDiagonal() const
{
    if (std::fabs(m_cachedDiagonal) > 1e-16)
        return m_cachedDiagonal;
    const NurbNetBox box = nurbControlNetBox(m_surface.get());
    m_cachedDiagonal = box.lo.distanceTo(box.hi);
    return m_cachedDiagonal;
}

double WzGeNurbSurfaceImpl::searchTolerance(double x) const
{
    bool computedNow = false;
    if (std::fabs(m_tolerance.pointValue - 1e-10) <= 1e-16)
    {
        const NurbNetBox box = nurbControlNetBox(m_surface.get());
        if (m_cachedDiagonal == 0.0)
            m_cachedDiagonal = box.lo.distanceTo(box.hi);
        const WzGePoint3d centre = box.lo + (box.hi - box.lo) * 0.5;
        m_tolerance.pointValue = std::max(0.01 * centre.distanceTo(box.lo), 1e-4);
        computedNow = true;
    }
    if (x < 0.0)
        return -x;
    if (computedNow)
        return std::max(x, m_tolerance.pointValue);
    return m_tolerance.pointValue;
}

int WzGeNurbSurfaceImpl::searchScale() const
{
    if (m_scaleFactor == 0)
    {
        const double d = controlNetDiagonal();
        // Nets of no extent, or so small that the factor would not fit 32 bits,
        // are searched as they are.
        const double f = d > 0.0 ? std::trunc(10.0 / d) : 0.0;
        if (d >= 10.0 || !(f >= 1.0) || f > std::numeric_limits<std::int32_t>::max())
            m_scaleFactor = -1;
        else
            m_scaleFactor = static_cast<int>(f);
    }
    return m_scaleFactor < 0 ? 0 : m_scaleFactor;
}

const SISLSurf* WzGeNurbSurfaceImpl::searchSurface(int& factor) const
{
    factor = searchScale();
    if (factor <= 1)
        return m_surface.get();
    if (!m_scaled)
    {
        const SISLSurf* s = m_surface.get();
        const bool rational = WzSisl::isRational(s);
        const int nu = WzSisl::numControlPointsU(s), nv = WzSisl::numControlPointsV(s);
        const int stride = rational ? 4 : 3;
        const double* source = rational ? WzSisl::homogeneous(s) : WzSisl::coefficients(s);
        std::vector<double> coef(source, source + static_cast<std::size_t>(nu) * nv * stride);
        for (std::size_t i = 0; i < coef.size(); i += stride)
            for (int d = 0; d < 3; ++d)
                coef[i + d] *= factor;
        m_scaled = WzSisl::makeSurface(nu, nv, WzSisl::orderU(s), WzSisl::orderV(s), WzSisl::knotsU(s),
                                       WzSisl::knotsV(s), coef.data(), rational);
        if (!m_scaled)
        {
            // Scaled beyond the magnitudes SISL is given: searched unscaled.
            m_scaleFactor = -1;
            factor = 0;
            return m_surface.get();
        }
    }
    return m_scaled.get();
}

WzGePoint2d WzGeNurbSurfaceImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (!m_surface)
        return WzGePoint2d(0.0, 0.0);
    const double e = searchTolerance(tol.pointValue);
    int f = 0;
    const SISLSurf* s = searchSurface(f);
    const bool scaled = f > 0;
    const double k = scaled ? f : 1.0;
    const double p[3] = {point.x * k, point.y * k, point.z * k};
    double param[2] = {0.0, 0.0};
    double dist = 0.0;
    if (!WzSisl::closestPointLocal(s, p, scaled ? scaledSearchTolerance(f, e, controlNetDiagonal()) : e, param, &dist))
        return WzGePoint2d(0.0, 0.0);
    return WzGePoint2d(param[0], param[1]);
}

WzGePoint2d WzGeNurbSurfaceImpl::closestParamTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (!m_surface)
        return WzGePoint2d(0.0, 0.0);
    const double e = searchTolerance(tol.pointValue);
    int f = 0;
    const SISLSurf* s = searchSurface(f);
    const bool scaled = f > 0;
    const double k = scaled ? f : 1.0;
    const double p[3] = {point.x * k, point.y * k, point.z * k};
    double param[2] = {0.0, 0.0};
    double dist = 0.0;
    // The distance of a scaled search is in scaled units and compared as it is.
    const bool local = WzSisl::closestPointLocal(s, p, scaled ? scaledSearchTolerance(f, e, controlNetDiagonal()) : e, param, &dist);
    if (local && !(dist > e))
        return WzGePoint2d(param[0], param[1]);
    // The global search's tolerance is absolute: on a net of huge coordinates
    // it lies below their resolution, and it finds nothing or a worse point
    // than the local answer, which is then kept.
    const WzGePoint2d none = local ? WzGePoint2d(param[0], param[1]) : WzGePoint2d(0.0, 0.0);

    WzSisl::SurfaceClosestPoints all;
    if (!WzSisl::closestPointsGlobal(s, p, std::min(e, 1e-5), all))
        return none;
    constexpr double kNone = 1e300;
    double da = kNone, db = kNone;
    WzGePoint2d a(0.0, 0.0), b(0.0, 0.0);
    if (all.points.size() >= 2)
    {
        a = WzGePoint2d(all.points[0], all.points[1]);
        da = evalPoint(a).distanceTo(point);
    }
    if (all.curveStarts.size() >= 2)
    {
        b = WzGePoint2d(all.curveStarts[0], all.curveStarts[1]);
        db = evalPoint(b).distanceTo(point);
    }
    if (da == kNone && db == kNone)
        return none;
    const double dg = std::min(da, db);
    if (local && evalPoint(none).distanceTo(point) < dg)
        return none;
    return da < db ? a : b;
}

WzGePoint3d WzGeNurbSurfaceImpl::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return evalPoint(closestParamTo(point, tol));
}

void WzGeNurbSurfaceImpl::getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                                            const WzGeTolerance& tol) const
{
    result.setParameter(paramOf(point, tol));
}

bool WzGeNurbSurfaceImpl::project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const
{
    // A negative tolerance makes the searches use exactly its magnitude.
    const double t = tol.pointValue;
    const WzGeTolerance exact(-t, -t);
    if (t < 1e-5)
    {
        projected = evalPoint(closestParamTo(point, exact));
        return true;
    }
    WzGeSurfaceFootPoint foot(*this, paramOf(point, exact));
    if (!foot.refineNewton(point))
        foot.refineDamped(point);
    // The point at the parameter reached (a step taken back leaves the record
    // holding the point of the step before).
    foot.evaluate(0);
    projected = foot.point();
    return true;
}
