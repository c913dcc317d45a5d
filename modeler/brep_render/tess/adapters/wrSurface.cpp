/*
 * Supplies what the surface kinds share: point inversion, wrapping of parameters into closed
 * envelopes, step limits, grids and sampled isolines. Inversion runs from paramOfPoint through the
 * virtual paramOfPointTol, and a result that is not finite becomes a marker that isNoParam
 * recognises. Steps are computed once, by computeMaxSteps or from isoline counts, and meshGrid
 * then fits whole steps to the box. The mode, settings and request must therefore be in place
 * before the first step query.
 */
#include "modeler/brep_render/tess/adapters/wrSurfaceCommonImpl.h"

#include <cmath>
#include <limits>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace
{
// Accepted parameters are finite, so this value cannot be mistaken for one and isNoParam may
// compare exactly.
constexpr double kNoParamU = -std::numeric_limits<double>::infinity();

struct SurfaceEnvelope
{
    WzGeInterval u{1e-12}, v{1e-12};
};

SurfaceEnvelope envelopeOfSurface(const WzGeSurface& surface)
{
    SurfaceEnvelope e;
    surface.getEnvelope(e.u, e.v);
    return e;
}

// Grid step of one direction over [lo, hi]: n whole steps over the widened
// box, none longer than the limit by more than 1e-8; capped at kMaxGridLines
// steps (also when the width itself overflows).
double gridStep(double lo, double hi, double limit, int& capCount)
{
    constexpr double kCap = wrSurfaceImpl::kMaxGridLines;
    const double width = hi - lo;
    // Zero means no limit, so the whole width becomes one step.
    if (std::fabs(limit) <= 1e-10) limit = width;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(limit)) return limit;
    // An empty box without a limit: one step over the widening.
    if (width == 0.0 && limit == 0.0) return 2e-9;
    double n = std::floor(width / limit);
    if (n == 0.0) return limit;
    const double widened = width + 2e-9;
    // A width of 10 with a limit of 3 starts at n = 3, whose steps of 3.33 are too long, so n
    // becomes 4 and the step 2.5. A width of 9 stays at 3, because the widening alone exceeds the
    // limit by less than 1e-8.
    if (std::isfinite(n) && limit < widened / n && std::fabs(widened / n - limit) > 1e-8) n += 1.0;
    if (!std::isfinite(n) || std::fabs(n) > kCap)
    {
        ++capCount;
        // Each bound is divided before subtracting, so the step stays finite even where hi - lo
        // overflows.
        return hi / kCap - lo / kCap + 2e-9 / kCap;
    }
    return widened / n;
}
} // namespace

double wrapIntoPeriodRange(double x, double lo, double hi, double period) noexcept
{
    if (!std::isfinite(x) || !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(period) ||
        !(period > 1e-10))
        return x;
    // A count of periods that overflows shifts nothing.
    if (x < lo)
    {
        // With a range of 0 to 6 and a period of 6, -1 moves up one period to 5, and 13 moves down
        // two to 1. Values already inside, both ends included, stay put.
        const double n = std::ceil((lo - x) / period);
        if (std::isfinite(n)) x += n * period;
    }
    if (x > hi)
    {
        const double n = std::ceil((x - hi) / period);
        if (std::isfinite(n)) x -= n * period;
    }
    return x;
}

void wrapIntoClosedEnvelope(const WzGeSurface& surface, WzGePoint2d& p)
{
    if (isNoParam(p)) return;
    const SurfaceEnvelope e = envelopeOfSurface(surface);
    if (e.u.isBounded() && surface.isClosedInU())
        p.x = wrapIntoPeriodRange(p.x, e.u.lowerBound(), e.u.upperBound(), e.u.length());
    if (e.v.isBounded() && surface.isClosedInV())
        p.y = wrapIntoPeriodRange(p.y, e.v.lowerBound(), e.v.upperBound(), e.v.length());
}

WzGePoint3d& evalSurfacePoint(WzGePoint3d& result, const WzGeSurface& surface, const WzGePoint2d& uv)
{
    result = surface.evalPoint(uv);
    return result;
}

WzGePoint2d finiteParamOrNone(const WzGePoint2d& p) noexcept
{
    if (std::isfinite(p.x) && std::isfinite(p.y)) return p;
    return WzGePoint2d(kNoParamU, 0.0);
}

bool isNoParam(const WzGePoint2d& p) noexcept
{
    return p.x == kNoParamU;
}

bool isFinitePoint(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double finiteStepOrNone(double step) noexcept
{
    return (std::isfinite(step) && step > 0.0) ? step : 0.0;
}

bool wrSurface::useSurfaceParamOf() const noexcept
{
    // In isoline mode the request alone decides and the render settings are not consulted; a null
    // source counts as switched off.
    if (isolineMode) return isolineRequest && isolineRequest->paramOfSwitch != 0;
    return renderSettings && renderSettings->paramOfSwitch != 0;
}

WzGePoint2d wrSurface::paramOfPoint(const WzGePoint3d& point, double tolerance)
{
    double t = 1e-4;
    // loopTolerance takes precedence over the argument. Either is passed on negated, while the
    // default of 1e-4 goes in positive; the NURBS override of paramOfPointTol tells the signs
    // apart.
    if (loopTolerance != 0.0)
        t = -loopTolerance;
    else if (tolerance > 0.0)
        t = -tolerance;
    return paramOfPointTol(point, WzGeTolerance(t, t));
}

WzGePoint2d wrSurface::paramOfPointTol(const WzGePoint3d& point, const WzGeTolerance& tol)
{
    if (!isFinitePoint(point)) return WzGePoint2d(kNoParamU, 0.0);
    return finiteParamOrNone(geSurface().paramOf(point, tol));
}

WzGePoint2d wrSurface::paramOnEdge(const WzGeCurve2d* pParamCurve, double t, const WzGePoint3d& point,
                                   double tolerance)
{
    // A parameter curve is evaluated at t and may run past a seam, so its result is wrapped; point
    // and tolerance matter only without a curve.
    WzGePoint2d p = pParamCurve ? finiteParamOrNone(pParamCurve->evalPoint(t)) : paramOfPoint(point, tolerance);
    if (pParamCurve) wrapIntoClosedEnvelope(geSurface(), p);
    return p;
}

void wrSurfaceImpl::stepsFromIsolines(const wrIsolineRequest& request)
{
    const WzGeSurface& s = geSurface();
    const SurfaceEnvelope e = envelopeOfSurface(s);
    const double lu = e.u.length(), lv = e.v.length();
    const double inf = std::numeric_limits<double>::infinity();
    const bool closedU = s.isClosedInU(), closedV = s.isClosedInV();
    double su, sv;
    if (request.perDirection)
    {
        const int nu = isolineCountU(request), nv = isolineCountV(request);
        // Keeps steps short enough for a seam crossing to show. With a length of 8 and a seam jump
        // of 6 the step is 1.8, so a step across the seam appears as a difference of at least 6.2,
        // above the threshold.
        su = closedU ? (lu - seamJumpU()) * 0.9 : lu / nu;
        sv = closedV ? (lv - seamJumpV()) * 0.9 : lv / nv;
    }
    else
    {
        su = closedU ? (lu - seamJumpU()) * 0.9 : -inf;
        sv = closedV ? (lv - seamJumpV()) * 0.9 : -inf;
    }
    // This also absorbs a division by a zero count and the -inf of open directions: both become 0,
    // no limit.
    cachedStepU = finiteStepOrNone(su);
    cachedStepV = finiteStepOrNone(sv);
}

void wrSurfaceImpl::fillStepCaches(const wrIsolineRequest* pRequest)
{
    // -1 means not computed; finiteStepOrNone cannot return it. Both directions are filled
    // together, and later calls reuse them even with another request.
    if (cachedStepU != -1.0) return;
    if (isolineMode)
    {
        const wrIsolineRequest* pReq = pRequest ? pRequest : isolineRequest;
        if (pReq)
            stepsFromIsolines(*pReq);
        else
            cachedStepU = cachedStepV = 0.0;
        return;
    }
    double su = 0.0, sv = 0.0;
    computeMaxSteps(su, sv);
    cachedStepU = finiteStepOrNone(su);
    cachedStepV = finiteStepOrNone(sv);
}

double wrSurfaceImpl::maxStepU(bool shrink, const wrIsolineRequest* pRequest)
{
    fillStepCaches(pRequest);
    const double s = cachedStepU;
    // The zero test keeps no limit at 0, where shrinking would make it negative. A step of 2
    // shrinks to just under 1.8.
    return (s != 0.0 && shrink) ? s * 0.9 - 1e-9 : s;
}

double wrSurfaceImpl::maxStepV(bool shrink, const wrIsolineRequest* pRequest)
{
    fillStepCaches(pRequest);
    const double s = cachedStepV;
    return (s != 0.0 && shrink) ? s * 0.9 - 1e-9 : s;
}

bool wrSurfaceImpl::meshGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest* pRequest)
{
    if (!pBox) return true;
    // Starting 1e-9 below the box matches the 2e-9 widening in gridStep, so the last line falls
    // 1e-9 beyond the upper side and the boundary lies inside the grid.
    grid.u = pBox->umin - 1e-9;
    grid.v = pBox->vmin - 1e-9;
    grid.du = gridStep(pBox->umin, pBox->umax, maxStepU(false, pRequest), gridCapCount);
    grid.dv = gridStep(pBox->vmin, pBox->vmax, maxStepV(false, pRequest), gridCapCount);
    return false;
}

bool wrSurfaceImpl::isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request)
{
    const int nu = isolineCountU(request), nv = isolineCountV(request);
    if (!pBox)
    {
        // True reports that lines are wanted but there is no box to place them in; with no lines
        // wanted, an empty grid is a valid answer.
        if (nu != 0 || nv != 0) return true;
        grid = wrParamGrid();
        return false;
    }
    grid.u = nu ? pBox->umin : 0.0;
    grid.du = nu ? (pBox->umax - pBox->umin) / nu : 0.0;
    grid.v = nv ? pBox->vmin : 0.0;
    grid.dv = nv ? (pBox->vmax - pBox->vmin) / nv : 0.0;
    return false;
}

void wrSurfaceImpl::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    WzArray<WzGePoint3d> points(16, -100);
    const WzGeSurface& s = geSurface();
    // Sixteen points at fifteenths of the range include both ends, so the stroke reaches ua and
    // ub.
    for (int k = 0; k <= 15; ++k) points.append(s.evalPoint(WzGePoint2d(ua + k * (ub - ua) / 15.0, v)));
    draw.rawGeometry()->polyline(points.length(), points.asArrayPtr(), nullptr, -1);
}

void wrSurfaceImpl::drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw)
{
    WzArray<WzGePoint3d> points(16, -100);
    const WzGeSurface& s = geSurface();
    for (int k = 0; k <= 15; ++k) points.append(s.evalPoint(WzGePoint2d(u, va + k * (vb - va) / 15.0)));
    draw.rawGeometry()->polyline(points.length(), points.asArrayPtr(), nullptr, -1);
}
