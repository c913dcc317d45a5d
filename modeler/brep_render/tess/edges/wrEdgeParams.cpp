/*
 * Relates the parameters of an edge's 3D curve to those of its curve in the surface's parameter
 * plane. One part finds a curve's period and moves parameter pairs by whole periods into an
 * interval; edgeParamRange uses the same period counting to give an edge an increasing range. The
 * other part checks that a parameter curve really follows its edge, by evaluating both at two
 * inner points and comparing them in space. The checks go from face to coedge to a single curve,
 * and may reverse the parameter curve they are given.
 */
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"

#include <cmath>
#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/geometry/curves/AcisParamCurveReversal.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrException.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"

namespace wrEdgeParams
{
namespace
{
constexpr double kParamEps = 1e-7;

// Also turns away NaN, zero and negative values, so that the divisions by a period below stay
// meaningful.
bool usablePeriod(double p)
{
    return std::isfinite(p) && p > 1e-10;
}

// The fewest whole periods n >= 0 with t + n*p >= target (p > 0): the count
// of a loop "while t < target add p", found at once.
double periodsUpTo(double t, double target, double p)
{
    // For t = -5, target 0 and p = 2 the quotient 2.5 is rounded up to 3, and -5 + 3*2 = 1 reaches
    // the target. Callers that need to subtract periods pass t and target negated. A t already at
    // the target, or a value that is not finite, gives 0, which means no shift.
    if (!(t < target) || !std::isfinite(t) || !std::isfinite(target)) return 0.0;
    double n = std::ceil((target - t) / p);
    if (!std::isfinite(n)) return 0.0;
    // The division's rounding is a step either way. Past 2^53 periods a step
    // no longer changes n, so the corrections are counted.
    for (int i = 0; i < 2 && n > 0 && t + (n - 1) * p >= target; ++i) n -= 1;
    for (int i = 0; i < 2 && t + n * p < target; ++i) n += 1;
    return n;
}

struct IntervalBounds
{
    double lo, hi;
};

// Moves both parameters by the same whole periods, so their distance is kept. The steps run in
// order and the last one wins: with interval 0..10, period 10 and no margin, 12..15 becomes 2..5,
// but 8..13 becomes -2..3, since bringing t1 below the upper end counts more than keeping t0 above
// the lower one. The margin m narrows the interval on both sides.
void shiftPair(IntervalBounds iv, double p, double& t0, double& t1, double m)
{
    if (!usablePeriod(p)) return;
    const double d = iv.lo + m, e = iv.hi - m;
    if (!std::isfinite(d) || !std::isfinite(e)) return;
    // 1. while t0 < d and |d - t0| > eps: add p.
    double n = periodsUpTo(t0, d - kParamEps, p);
    t0 += n * p;
    t1 += n * p;
    // 2. t1 below d: add until t1 reaches d (or is within eps of it).
    if (t1 < d)
    {
        n = periodsUpTo(t1, d - kParamEps, p);
        t0 += n * p;
        t1 += n * p;
    }
    // 3. while t0 > e and |e - t0| > eps: subtract p.
    n = periodsUpTo(-t0, -(e + kParamEps), p);
    t0 -= n * p;
    t1 -= n * p;
    // 4. t1 above e: subtract until it is down to e.
    if (t1 > e)
    {
        n = periodsUpTo(-t1, -(e + kParamEps), p);
        t0 -= n * p;
        t1 -= n * p;
    }
}

IntervalBounds boundsOf(const WzGeInterval& iv)
{
    return {iv.lowerBound(), iv.upperBound()};
}

WzGeInterval intervalOf(const WzGeCurve3d& curve)
{
    WzGeInterval iv(1e-12);
    curve.getInterval(iv);
    return iv;
}

WzGeInterval intervalOf(const WzGeCurve2d& curve)
{
    WzGeInterval iv(1e-12);
    curve.getInterval(iv);
    return iv;
}

// First and last knot of a spline; false without knots.
bool knotRange(const WzGeCurve3d& curve, double& first, double& last)
{
    if (curve.type() != kNurbCurve3d) return false;
    const WzGeKnotVector& knots = static_cast<const WzGeNurbCurve3d&>(curve).knots();
    if (knots.isEmpty()) return false;
    first = knots[0];
    last = knots[knots.length() - 1];
    return true;
}
} // namespace

// The points come in vertex order, not in curve direction; a caller that needs the latter swaps
// them by getOrientToCurve. Either pointer may be null.
bool getEdgeEndPoints(const WzBrEdge& edge, WzGePoint3d* pStart, WzGePoint3d* pEnd)
{
    try
    {
        WzBrVertex v1, v2;
        if (!edge.getVertex1(v1) || !edge.getVertex2(v2)) return false;
        if (pStart) *pStart = v1.getPoint();
        if (pEnd) *pEnd = v2.getPoint();
        return true;
    }
    catch (const WzBrException&)
    {
        // A missing item is the same answer as a missing vertex.
        return false;
    }
}

bool curvePeriod(const WzGeCurve3d& curve, double* pPeriod)
{
    const WzGeEntityKind kind = curve.type();
    // Arcs count as periodic by kind, even when their interval covers only part of the turn.
    if (kind == kCircArc3d || kind == kEllipArc3d)
    {
        if (pPeriod) *pPeriod = kTwoPi;
        return true;
    }
    const WzGeTolerance tol(1e-4, 1e-4);
    if (kind == kNurbCurve3d)
    {
        double first = 0, last = 0;
        if (!knotRange(curve, first, last)) return false;
        // The closed test is over the whole knot range; the curve's own
        // interval comes back after it.
        auto& mutableCurve = const_cast<WzGeCurve3d&>(curve);
        // The curve is changed for the length of this test although it is passed as const, so
        // nothing else may use it meanwhile.
        const WzGeInterval saved = intervalOf(curve);
        mutableCurve.setInterval(WzGeInterval(first, last, 1e-12));
        const bool closed = curve.isClosed(tol);
        mutableCurve.setInterval(saved);
        // Written even when the answer is false, so a caller has to look at the result before
        // treating this as a period. For the other kinds below, an open curve leaves *pPeriod as
        // it was.
        if (pPeriod) *pPeriod = last - first;
        return closed;
    }
    if (!curve.isClosed(tol)) return false;
    if (pPeriod) *pPeriod = intervalOf(curve).length();
    return true;
}

// Brings t into the knot range of a closed spline: with knots from 0 to 10, 13 becomes 3 and -4
// becomes 6, while 10 itself stays. Other kinds and open splines get t back unchanged.
double wrapNurbsParam(const WzGeCurve3d& curve, double t)
{
    if (curve.type() != kNurbCurve3d || !std::isfinite(t)) return t;
    double period = 0, first = 0, last = 0;
    if (!curvePeriod(curve, &period) || !knotRange(curve, first, last)) return t;
    const double range = last - first;
    if (!usablePeriod(range)) return t;
    if (t < first) t += periodsUpTo(t, first, range) * range;
    if (t > last) t -= periodsUpTo(-t, -last, range) * range;
    return t;
}

void shiftIntoInterval(const WzGeCurve3d& curve, double period, double& t0, double& t1, double margin)
{
    if (!usablePeriod(period)) return;
    shiftPair(boundsOf(intervalOf(curve)), period, t0, t1, margin);
}

void shiftIntoInterval(const WzGeCurve2d& curve, double period, double& t0, double& t1, double margin)
{
    if (!usablePeriod(period)) return;
    shiftPair(boundsOf(intervalOf(curve)), period, t0, t1, margin);
}

double paramShift(const WzGeCurve3d& curve, double period, double t0, double t1)
{
    const double original = t0;
    shiftIntoInterval(curve, period, t0, t1, 0.0);
    return original - t0;
}

double paramShift(const WzGeCurve2d& curve, double period, double t0, double t1)
{
    const double original = t0;
    shiftIntoInterval(curve, period, t0, t1, 0.0);
    return original - t0;
}

bool edgeParamRange(const WzBrEdge& edge, const WzGeCurve3d& curve, double& t0, double& t1)
{
    const bool along = edge.getOrientToCurve();
    WzBrVertex v1, v2;
    const bool has1 = edge.getVertex1(v1), has2 = edge.getVertex2(v2);
    if (!has1 && !has2)
    {
        // An edge without vertices covers its whole curve, so the curve's own interval is the
        // answer.
        const WzGeInterval iv = intervalOf(curve);
        t0 = iv.lowerBound();
        t1 = iv.upperBound();
        return true;
    }
    // An edge with one vertex fails here on the empty handle.
    const WzGePoint3d startSide = along ? v1.getPoint() : v2.getPoint();
    const WzGePoint3d endSide = along ? v2.getPoint() : v1.getPoint();
    const WzGeTolerance tol(1e-8, 1e-8);
    t0 = curve.paramOf(startSide, tol);
    t1 = curve.paramOf(endSide, tol);
    // The result is still true here, so a caller has to test the two values before computing with
    // them.
    if (!std::isfinite(t0) || !std::isfinite(t1)) return true;

    switch (edge.getCurveType())
    {
    case kEllipArc3d:
    {
        // t1 above t0, then t0 up to 0, then t1 down to 2*pi, in this order.
        if (t0 >= t1) t1 += (std::floor((t0 - t1) / kTwoPi) + 1) * kTwoPi;
        while (t1 <= t0) t1 += kTwoPi; // rounding of the floor
        const double up = periodsUpTo(t0, 0.0, kTwoPi);
        t0 += up * kTwoPi;
        t1 += up * kTwoPi;
        const double down = periodsUpTo(-t1, -kTwoPi, kTwoPi);
        t0 -= down * kTwoPi;
        t1 -= down * kTwoPi;
        break;
    }
    case kNurbCurve3d:
    case kExternalCurve3d:
    {
        // An increasing pair is kept as it is, even outside the curve's range.
        if (t0 < t1) break;
        const std::unique_ptr<WzGeCurve3d> pEdgeCurve(edge.getCurve());
        if (!pEdgeCurve) break;
        double lo = 0, hi = 0;
        if (edge.getCurveType() == kNurbCurve3d)
        {
            if (!knotRange(*pEdgeCurve, lo, hi)) break;
        }
        else
        {
            const WzGeInterval iv = intervalOf(*pEdgeCurve);
            lo = iv.lowerBound();
            hi = iv.upperBound();
        }
        const double r = hi - lo;
        if (!usablePeriod(r)) break;
        // Add r to t1 until it is above t0.
        t1 += (std::floor((t0 - t1) / r) + 1) * r;
        if (t1 <= t0) t1 += r;
        // The order decides which end is kept in range when the pair spans the seam. With a range
        // of 0..10 and the pair 8..13, the NURBS case goes down to -2..3 and back up to 8..13, so
        // t0 ends at or above lo. The other case goes down last and ends at -2..3, so t1 ends at
        // or below hi.
        if (edge.getCurveType() == kNurbCurve3d)
        {
            const double down = periodsUpTo(-t1, -hi, r);
            t0 -= down * r;
            t1 -= down * r;
            const double up = periodsUpTo(t0, lo, r);
            t0 += up * r;
            t1 += up * r;
        }
        else
        {
            const double up = periodsUpTo(t0, lo, r);
            t0 += up * r;
            t1 += up * r;
            const double down = periodsUpTo(-t1, -hi, r);
            t0 -= down * r;
            t1 -= down * r;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// Tells whether paramCurve, laid on the surface, runs along the edge's curve in the same
// direction. A first failure reverses paramCurve in place for a second try, and it stays reversed
// for the caller whether or not that try succeeds.
bool checkParamCurve(const WzBrEdge& edge, const WzGeCurve3d* pCurve, WzGeNurbCurve2d& paramCurve,
                     const WzGeSurface& surface)
{
    if (!pCurve) return false;
    const WzGeCurve3d& c = *pCurve;
    WzGePoint3d a, b;
    WzGePoint3d v1, v2;
    if (getEdgeEndPoints(edge, &v1, &v2))
    {
        const bool along = edge.getOrientToCurve();
        a = along ? v1 : v2;
        b = along ? v2 : v1;
    }
    else
    {
        // Without both vertices the curve's start stands for both ends, which leads into the
        // closed case below.
        if (!c.hasStartPoint(a)) a = WzGePoint3d();
        b = a;
    }
    double period = 0;
    const bool closed = curvePeriod(c, &period);
    const WzGeTolerance tol(0.001, 0.001);
    double t0 = 0, t1 = 0, margin = 0;
    // Coinciding ends mean one full period. On a curve without a period t1 equals t0, both test
    // points fall together, and the direction test below rejects the curve.
    if (a.isEqualTo(b))
    {
        t0 = c.paramOf(a, tol);
        t1 = t0 + period;
        margin = 0.2 * period;
    }
    else
    {
        t0 = c.paramOf(a, tol);
        t1 = c.paramOf(b, tol);
        // With a period of 6, the pair 5 and 1 becomes -1 and 1, so the edge runs across the seam
        // in increasing order.
        if (closed && usablePeriod(period) && t0 >= t1)
            t0 -= (std::floor((t0 - t1) / period) + 1) * period;
        margin = 0.2 * (t1 - t0);
    }
    if (!std::isfinite(t0) || !std::isfinite(t1) || !std::isfinite(margin)) return false;
    // The tests use points a fifth of the way in from each end, because the ends of a closed edge
    // coincide and could not show its direction. A circle from 0 to 2*pi is tested at 0.4*pi and
    // 1.6*pi.
    const double ta = t0 + margin, tb = t1 - margin;
    // Moving t0 back by a period can put it before the first knot, hence the wrap before a spline
    // is evaluated.
    const WzGePoint3d aTest = c.evalPointAt(wrapNurbsParam(c, ta));
    const WzGePoint3d bTest = c.evalPointAt(wrapNurbsParam(c, tb));
    // A period of 0 turns the shifts below into no-ops for an open curve.
    const double shiftPeriod = closed ? period : 0.0;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (attempt == 1) ACIS::reverseParamCurve(paramCurve);
        double pa = ta, pd = tb;
        shiftIntoInterval(paramCurve, shiftPeriod, pa, pd, margin);
        shiftIntoInterval(paramCurve, shiftPeriod, t0, t1, 0.0);
        const WzGeInterval iv = intervalOf(paramCurve);
        // The shift cannot make every pair fit; this rejects a parameter curve whose interval is
        // too short for the edge's range.
        if (!(pa > iv.lowerBound() + margin - kParamEps && pd < iv.upperBound() - margin + kParamEps)) continue;
        const WzGePoint2d pA = paramCurve.evalPoint(pa), pD = paramCurve.evalPoint(pd);
        // The two ends are checked as well as the test points, so a curve that leaves the
        // surface's domain only near an end is turned down too.
        if (!isParamInEnvelope(surface, pA) || !isParamInEnvelope(surface, pD) ||
            !isParamInEnvelope(surface, paramCurve.evalPoint(t0)) ||
            !isParamInEnvelope(surface, paramCurve.evalPoint(t1)))
            continue;
        const WzGePoint3d q = surface.evalPoint(pA), r = surface.evalPoint(pD);
        const double u = aTest.distanceTo(q), v = aTest.distanceTo(r);
        const double w = bTest.distanceTo(q), z = bTest.distanceTo(r);
        // The allowed gap is a tenth of the distance between the test points, at most 0.5: a
        // distance of 2 allows 0.2, a distance of 20 allows 0.5. Nearly coinciding points would
        // allow almost nothing, so they get 0.5 too.
        double k = aTest.distanceTo(bTest) / 10.0;
        if (std::fabs(k) <= 1e-10 || k > 0.5) k = 0.5;
        // Each test point must be nearer to its own counterpart than to the other one, which
        // settles the direction, and also within k of it, which settles the position. A NaN
        // distance fails these comparisons.
        if (u < v && w > z && u <= k && z <= k) return true;
    }
    return false;
}

bool checkCoedgeParamCurve(const WzBrLoopEdgeTraverser& loopEdge, const WzBrEdge& edge, const WzGeCurve3d* pCurve,
                           const WzGeSurface& surface, WzGeNurbCurve2d& paramCurve, std::int32_t* pStatus)
{
    // Declared outside the block so that a curve fetched here lives until the check is done.
    std::unique_ptr<WzGeCurve3d> pOwned;
    if (!pCurve)
    {
        pOwned.reset(edge.getCurve());
        pCurve = pOwned.get();
    }
    // Leaves *pStatus untouched; it is set only once there is a parameter curve to check.
    if (loopEdge.getParameterCurve(paramCurve) != kWzBrOk) return false;
    const bool ok = checkParamCurve(edge, pCurve, paramCurve, surface);
    if (pStatus) *pStatus = ok ? kWzBrOk : kWzBrNotSet;
    return ok;
}

// True only when every coedge passes; the first failure ends the walk, and a face without coedges
// passes. paramCurve is working storage, overwritten for each coedge, so afterwards it holds the
// last curve read.
bool checkFaceParamCurves(const WzBrFace& face, const WzGeSurface& surface, WzGeNurbCurve2d& paramCurve)
{
    WzBrFaceLoopTraverser loops;
    loops.setFace(face);
    for (; !loops.done(); loops.next())
    {
        WzBrLoop loop;
        loops.getLoop(loop);
        WzBrLoopEdgeTraverser coedges;
        // A loop of one vertex has no coedge to check.
        if (coedges.setLoop(loop) != kWzBrOk) continue;
        for (; !coedges.done(); coedges.next())
        {
            WzBrEdge edge;
            coedges.getEdge(edge);
            const std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());
            if (coedges.getParameterCurve(paramCurve) != kWzBrOk) return false;
            if (!checkParamCurve(edge, pCurve.get(), paramCurve, surface)) return false;
        }
    }
    return true;
}

bool isDomainCorner(const WzGeSurface& surface, const WzGePoint2d& p, double t)
{
    // Only a surface closed both ways has corners where two seams meet. On an envelope of -pi..pi
    // in both directions (pi, -pi) is such a corner, while (pi, 0) lies on one seam only.
    if (!surface.isClosedInU() || !surface.isClosedInV()) return false;
    WzGeInterval u(1e-12), v(1e-12);
    surface.getEnvelope(u, v);
    const bool nearV = std::fabs(p.y - v.lowerBound()) <= t || std::fabs(p.y - v.upperBound()) <= t;
    const bool nearU = std::fabs(p.x - u.lowerBound()) <= t || std::fabs(p.x - u.upperBound()) <= t;
    return nearU && nearV;
}

bool isParamInEnvelope(const WzGeSurface& surface, const WzGePoint2d& p)
{
    WzGeInterval u(1e-12), v(1e-12);
    surface.getEnvelope(u, v);
    // An unbounded side of the envelope (a plane's) takes every value.
    const auto inside = [](const WzGeInterval& iv, double x) {
        const double eps = 1e-8;
        return (!iv.isBoundedBelow() || x >= iv.lowerBound() - eps) && (!iv.isBoundedAbove() || x <= iv.upperBound() + eps);
    };
    // A closed direction is not limited, since a value outside its range stands for a point one or
    // more periods away.
    if (!surface.isClosedInU() && !inside(u, p.x)) return false;
    if (!surface.isClosedInV() && !inside(v, p.y)) return false;
    return true;
}

bool isTriangleNonDegenerate(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c,
                             const WzGeTolerance& tol)
{
    // Half the cross product is the signed area: (0,0), (1,0), (0,1) give 0.5, and three points on
    // a line give 0. The absolute value makes the winding irrelevant, and the tolerance is squared
    // because it is a length compared with an area.
    const double s = ((c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x)) * 0.5;
    return std::fabs(s) > tol.pointValue * tol.pointValue;
}
} // namespace wrEdgeParams
