/*
 * Evaluates a 3D curve by feeding the points of an owned 2D curve into an owned surface. Public
 * queries first check that both parts exist and then work through pointAt, which composes the two
 * without any check. Evaluation also wraps the parameter on closed curves, and that wrap depends
 * on the closure test. The inverse query goes the other way, from surface parameters to the 2D
 * curve's parameter. Sampling splits the range at its middle and bisects each half until the
 * chords are flat enough.
 */
#include "geometry/surfaces/WzGeSurfaceCurve2dTo3dImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeCurve2dImpl.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// The bisection stops at this depth below each half of the range, so one
// sampling gives at most 2^16 + 1 points, as every curve sampler does.
constexpr int kSurfaceCurveMaxDepth = kWzGeMaxSampleDepth - 1;

// Distance from p to the segment a-b.
double surfaceCurveSegmentDistance(const WzGePoint3d& p, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzGeVector3d ab = b - a;
    const double len2 = ab.lengthSqrd();
    // Coincident ends have no direction to project on, so t = 0 gives the plain distance to a.
    double t = len2 > 0.0 ? (p - a).dotProduct(ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(a + ab * t);
}

// x moved by whole periods p so that it is not above hi; computed, never
// looped (a period that does not fit leaves x as it is).
double surfaceCurveShiftDown(double x, double hi, double p)
{
    if (!(p > 0.0) || !std::isfinite(p) || !(x > hi))
        return x;
    // With x = 7.5, hi = 2 and p = 2, ceil(2.75) gives 3 periods and x becomes 1.5.
    const double k = std::max(1.0, std::ceil((x - hi) / p));
    x -= k * p;
    // Rounding in the product can leave x just above hi; one more period settles that.
    return x > hi ? x - p : x;
}

double surfaceCurveShiftUp(double x, double lo, double p)
{
    if (!(p > 0.0) || !std::isfinite(p) || !(x < lo))
        return x;
    const double k = std::max(1.0, std::ceil((lo - x) / p));
    x += k * p;
    return x < lo ? x + p : x;
}
} // namespace

WzGeSurfaceCurve2dTo3dImpl::WzGeSurfaceCurve2dTo3dImpl(const WzGeCurve2d& curve, const WzGeSurface& surface)
{
    // Both are checked before either is copied, so a refused input leaves both pointers null
    // rather than one of them set.
    if (!curve.impl() || !surface.impl())
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return;
    }
    m_pCurve = static_cast<WzGeCurve2dImpl*>(curve.impl()->copy());
    m_pSurface = static_cast<WzGeSurfaceImpl*>(surface.impl()->copy());
}

// Deep copy: each object deletes its own parts, so sharing the pointers would delete them twice. A
// part that is null in the source stays null.
WzGeSurfaceCurve2dTo3dImpl::WzGeSurfaceCurve2dTo3dImpl(const WzGeSurfaceCurve2dTo3dImpl& other)
    : WzGeCurve3dImpl(other)
{
    if (other.m_pCurve)
        m_pCurve = static_cast<WzGeCurve2dImpl*>(other.m_pCurve->copy());
    if (other.m_pSurface)
        m_pSurface = static_cast<WzGeSurfaceImpl*>(other.m_pSurface->copy());
}

WzGeSurfaceCurve2dTo3dImpl::~WzGeSurfaceCurve2dTo3dImpl()
{
    delete m_pCurve;
    delete m_pSurface;
}

bool WzGeSurfaceCurve2dTo3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kSurfaceCurve2dTo3d || WzGeCurve3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeSurfaceCurve2dTo3dImpl::type() const
{
    return kSurfaceCurve2dTo3d;
}

WzGeEntity3dImpl* WzGeSurfaceCurve2dTo3dImpl::copy() const
{
    return new WzGeSurfaceCurve2dTo3dImpl(*this);
}

// Reports the error itself, so callers just return a neutral value when it fails.
bool WzGeSurfaceCurve2dTo3dImpl::ready() const
{
    if (m_pCurve && m_pSurface)
        return true;
    WzGeSettings::errorHandler(eInvalidInput);
    return false;
}

WzGeEntity3dImpl& WzGeSurfaceCurve2dTo3dImpl::transformBy(const WzGeMatrix3d& m)
{
    // The 2D curve lives in the parameter plane, which moving the surface in space does not touch;
    // the traced points follow the surface.
    if (ready())
        m_pSurface->transformBy(m);
    return *this;
}

bool WzGeSurfaceCurve2dTo3dImpl::isOn(const WzGePoint3d&, const WzGeTolerance&) const
{
    WzGeSettings::errorHandler(eNotImplementedYet);
    return false;
}

void WzGeSurfaceCurve2dTo3dImpl::getInterval(WzGeInterval& interval) const
{
    if (ready())
        m_pCurve->getInterval(interval);
}

WzGeCurve3dImpl& WzGeSurfaceCurve2dTo3dImpl::reverseParam()
{
    // S(C(t)) runs backwards as soon as C does, so the surface needs no change.
    if (ready())
        m_pCurve->reverseParam();
    return *this;
}

bool WzGeSurfaceCurve2dTo3dImpl::setInterval(const WzGeInterval& interval)
{
    return ready() && m_pCurve->setInterval(interval);
}

WzGePoint3d WzGeSurfaceCurve2dTo3dImpl::pointAt(double t) const
{
    // Dereferences both parts unchecked: callers must have passed ready() first.
    return m_pSurface->evalPoint(m_pCurve->evalPoint(t));
}

double WzGeSurfaceCurve2dTo3dImpl::wrapped(double t) const
{
    WzGeInterval interval(1e-12);
    m_pCurve->getInterval(interval);
    // An open curve keeps its parameter as given. The closure tolerance here is a fixed 1e-4,
    // looser than a caller might pass to isClosed.
    if (!interval.isBounded() || !isClosed(WzGeTolerance(1e-4, 1e-4)))
        return t;
    const double lower = interval.lowerBound(), upper = interval.upperBound();
    const double len = upper - lower;
    if (!(len > 0.0) || !std::isfinite(len))
        return t;
    // Whole interval lengths, by remainder: exact even for huge parameters.
    if (t < lower)
    {
        // Over [0, 4], t = -1 leaves r = 1 and becomes 0 - 1 + 4 = 3. A whole number of lengths
        // lands on the bound that was passed, not on the opposite one.
        const double r = std::fmod(lower - t, len);
        return r == 0.0 ? lower : lower - r + len;
    }
    if (t > upper)
    {
        // Over [0, 4], t = 9 leaves r = 1 and becomes 4 + 1 - 4 = 1, while t = 8 gives the upper
        // bound 4.
        const double r = std::fmod(t - upper, len);
        return r == 0.0 ? upper : upper + r - len;
    }
    return t;
}

WzGePoint3d WzGeSurfaceCurve2dTo3dImpl::evalPoint(double param) const
{
    if (!ready())
        return WzGePoint3d::kOrigin;
    if (!std::isfinite(param))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return WzGePoint3d::kOrigin;
    }
    return pointAt(wrapped(param));
}

WzGePoint3d WzGeSurfaceCurve2dTo3dImpl::evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const
{
    // More than one derivative is reported as unsupported, yet the point is still returned, with
    // the derivative array empty.
    if (count > 1)
    {
        WzGeSettings::errorHandler(eNotImplementedYet);
        derivatives.clear();
        return evalPoint(param);
    }
    derivatives.clear();
    // A non-finite parameter skips the derivative; the evalPoint call at the end reports it.
    if (count == 1 && ready() && std::isfinite(param))
    {
        const double t = wrapped(param);
        WzGeInterval interval(1e-12);
        m_pCurve->getInterval(interval);
        // Forward difference, except at the upper end, where a backward one stays inside the
        // interval. Normalizing then drops the length, so the result tells direction but not
        // speed.
        WzGeVector3d d = std::fabs(t - interval.upperBound()) > 1e-10 ? pointAt(t + 1e-4) - pointAt(t)
                                                                       : pointAt(t) - pointAt(t - 1e-4);
        d.normalize();
        derivatives.append(d);
    }
    return evalPoint(param);
}

bool WzGeSurfaceCurve2dTo3dImpl::isClosed(const WzGeTolerance& tol) const
{
    if (!ready())
        return false;
    WzGeInterval interval(1e-12);
    m_pCurve->getInterval(interval);
    if (!interval.isBounded())
        return false;
    // Must use pointAt, not evalPoint: evalPoint wraps its parameter, and the wrap calls isClosed,
    // so the two would recurse without end.
    return pointAt(interval.lowerBound()).isEqualTo(pointAt(interval.upperBound()), tol);
}

bool WzGeSurfaceCurve2dTo3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    WzGeInterval interval(1e-12);
    getInterval(interval);
    point = evalPoint(interval.lowerBound());
    return true;
}

bool WzGeSurfaceCurve2dTo3dImpl::hasEndPoint(WzGePoint3d& point) const
{
    WzGeInterval interval(1e-12);
    getInterval(interval);
    point = evalPoint(interval.upperBound());
    return true;
}

double WzGeSurfaceCurve2dTo3dImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (!ready())
        return 0.0;
    WzGePoint2d uv = m_pSurface->paramOf(point, tol);
    // Negative infinity in either coordinate is how the surface's answer is recognised as "not
    // found".
    const double failed = -HUGE_VAL;
    if (uv.x == failed || uv.y == failed)
    {
        // A second try with a tolerance 100000 times wider, for example 1e-5 in place of 1e-10.
        // The closing 2D search still uses the original tolerance.
        const WzGeTolerance wide(tol.pointValue * 100000.0, tol.vectorValue * 100000.0);
        uv = m_pSurface->paramOf(point, wide);
        if (uv.x == failed || uv.y == failed)
        {
            WzGeSettings::errorHandler(eOutOfRange);
            return 0.0;
        }
    }
    // Negative infinity was dealt with above, so this catches NaN and positive infinity.
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return 0.0;
    }
    const bool closedU = m_pSurface->isClosedInU(WzGeSettings::defaultTolerance);
    const bool closedV = m_pSurface->isClosedInV(WzGeSettings::defaultTolerance);
    // On a closed surface the same point has parameters one or more periods apart, and the 2D
    // curve may run in a different period from the one the surface answered with. The curve's
    // sampled box shows which period to move to.
    if (closedU || closedV)
    {
        WzGeInterval envU(1e-12), envV(1e-12), interval(1e-12);
        m_pSurface->getEnvelope(envU, envV);
        m_pCurve->getInterval(interval);
        WzArray<WzGePoint2d> samples;
        if (interval.isBounded())
            m_pCurve->getSamplePoints(interval.lowerBound(), interval.upperBound(), 0.0, samples, nullptr);
        if (!samples.isEmpty())
        {
            double uMin = samples[0].x, uMax = uMin, vMin = samples[0].y, vMax = vMin;
            for (const WzGePoint2d& s : samples)
            {
                uMin = std::min(uMin, s.x);
                uMax = std::max(uMax, s.x);
                vMin = std::min(vMin, s.y);
                vMax = std::max(vMax, s.y);
            }
            const double e = tol.pointValue;
            auto bringNear = [e](double x, double lo, double hi, double p) {
                x = surfaceCurveShiftDown(x, hi + e, p);
                x = surfaceCurveShiftUp(x, lo - e, p);
                // Shifting up may overshoot the box when no period fits inside it, so the nearer
                // side wins. For x = 0.5, box [7, 8] and p = 6, the shift gives 12.5, which is 4.5
                // above; 6.5 is 0.5 below and is taken.
                if (x > hi + e && x - hi > lo - (x - p))
                    x -= p;
                return x;
            };
            if (closedU && envU.isBounded())
                uv.x = bringNear(uv.x, uMin, uMax, envU.length());
            if (closedV && envV.isBounded())
                uv.y = bringNear(uv.y, vMin, vMax, envV.length());
        }
    }
    return m_pCurve->paramOf(uv, tol);
}

// Appends just the interior points between a and b, in rising parameter order because the left
// part is done before c and the right part after it. The caller appends the two ends.
void WzGeSurfaceCurve2dTo3dImpl::bisect(double a, const WzGePoint3d& pa, double b, const WzGePoint3d& pb,
                                        double approximation, int depth, WzArray<WzGePoint3d>& points,
                                        WzArray<double>* params) const
{
    if (pa.isEqualTo(pb, WzGeTolerance(approximation, approximation)) || std::fabs(a - b) <= 1e-10 ||
        depth >= kSurfaceCurveMaxDepth)
        return;
    const double c = (a + b) * 0.5;
    const WzGePoint3d pc = pointAt(c);
    // Negated, so a NaN distance ends the recursion instead of driving it to full depth.
    if (!(surfaceCurveSegmentDistance(pc, pa, pb) > approximation))
        return;
    bisect(a, pa, c, pc, approximation, depth + 1, points, params);
    points.append(pc);
    if (params)
        params->append(c);
    bisect(c, pc, b, pb, approximation, depth + 1, points, params);
}

void WzGeSurfaceCurve2dTo3dImpl::appendSamplePoints(double from, double to, double approximation,
                                                    WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    if (!ready())
        return;
    // The negated comparison also refuses NaN bounds. This one throws instead of calling the error
    // handler, before anything is appended.
    if (!(to > from) || !std::isfinite(from) || !std::isfinite(to))
        throw WzError(eInvalidInput);
    // A tolerance of zero, near zero or NaN asks for a default. A curve whose largest box side is
    // 50 gets 0.5, and the floor of 5e-10 covers a curve shrunk to a point.
    if (!(std::fabs(approximation) > 1e-10))
    {
        // A hundredth of the size of the curve's box.
        WzArray<WzGePoint3d> probe;
        WzGeCurve3dImpl::getSamplePoints(10, probe);
        double size = 0.0;
        if (!probe.isEmpty())
        {
            WzGePoint3d lo = probe[0], hi = probe[0];
            for (const WzGePoint3d& p : probe)
            {
                lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
            size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        }
        approximation = std::isfinite(size) ? std::max(size / 100.0, 5e-10) : 5e-10;
    }
    // A negative tolerance counts by its size: -0.01 acts as 0.01.
    approximation = std::fabs(approximation);
    // The middle is always sampled. On a closed curve the two ends coincide, and bisecting the
    // whole range at once would stop immediately on equal end points.
    const double mid = (from + to) * 0.5;
    const WzGePoint3d pFrom = pointAt(from), pMid = pointAt(mid), pTo = pointAt(to);
    points.append(pFrom);
    if (params)
        params->append(from);
    bisect(from, pFrom, mid, pMid, approximation, 0, points, params);
    points.append(pMid);
    if (params)
        params->append(mid);
    bisect(mid, pMid, to, pTo, approximation, 0, points, params);
    points.append(pTo);
    if (params)
        params->append(to);
}
