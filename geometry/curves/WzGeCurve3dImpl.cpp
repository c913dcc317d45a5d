/*
 * Works out general answers for a 3D curve from a few primitives: its interval, point evaluation
 * and the parameter of a point. Adaptive sampling halves a span until its chord agrees with the
 * curve, and lengths, nearest points, planarity, areas and intersections are then computed on the
 * resulting points or polyline. Samples pass through one sink, which either fills the caller's
 * arrays or keeps only their box. The parameter search differs: it uses samples just to choose
 * candidates and refines those on the exact curve. Operations that need a concrete kind of curve
 * report themselves as not implemented, so interval and evaluation must be answered before the
 * derived results mean anything.
 */
#include "geometry/curves/WzGeCurve3dImpl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/curves/WzGePointEnt3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/curves/WzGePolyline3dImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// Interior test points of a span: a chord whose midpoint and these two points
// agree with the curve is flat.
constexpr double kSpanProbeA = 0.3102637180713;
// The two probes add up to 1 and mirror each other about the middle, so a pair used as weights in
// mix gives a point on the chord itself.
constexpr double kSpanProbeB = 0.6897362819287;

// One NaN or infinite coordinate is enough to refuse a point. The test has to be explicit because
// std::min and std::max keep the old value when the new one is NaN, so a box would hide it.
bool isFinite(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The weights are used as given: the result lies on the line through a and b only when wa + wb is
// 1.
WzGePoint3d mix(const WzGePoint3d& a, double wa, const WzGePoint3d& b, double wb) noexcept
{
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

// The handler may return, in which case control comes back to the caller: each use must be
// followed by its own return.
bool reportInvalid()
{
    WzGeSettings::errorHandler(eInvalidInput);
    return false;
}

} // namespace

// Turns a requested deviation into one the sampler can reach. The sign is dropped, zero means the
// absolute floor, and a large curve raises the result to a fixed fraction of its size, since
// rounding in big coordinates would otherwise keep the flatness test from ever passing. A size
// that is not finite is ignored.
double wzGeSampleDeviation(double approximation, double size)
{
    double eps = std::fabs(approximation);
    if (eps == 0.0)
        eps = kWzGeSampleAbsoluteFloor;
    eps = std::max(eps, kWzGeSampleAbsoluteFloor);
    if (std::isfinite(size))
        eps = std::max(eps, size * kWzGeSampleRelativeFloor);
    return eps;
}

// Where the adaptive sampler writes its points; without an array, only the
// box of the points is kept.
struct WzGeCurve3dImpl::SampleSink
{
    SampleSink(WzArray<WzGePoint3d>* pPoints, WzArray<double>* pParams) : points(pPoints), params(pParams) {}

    // Null selects measuring: points are then folded into lo and hi instead of being stored, and
    // params is not written either.
    WzArray<WzGePoint3d>* points;
    WzArray<double>* params;
    // Set by subdivide on the first point that is not finite; the remaining recursion sees it and
    // unwinds without adding more.
    bool failed = false;
    // Tells whether lo and hi hold anything yet. It stays false while points are being stored,
    // because that path leaves the box alone.
    bool any = false;
    WzGePoint3d lo;
    WzGePoint3d hi;

    void add(const WzGePoint3d& p, double t)
    {
        if (points)
        {
            points->append(p);
            // Parameters are appended only together with a point, which keeps both arrays in step
            // when they started at equal length.
            if (params)
                params->append(t);
            return;
        }
        if (!any)
        {
            // The first point becomes both corners; starting from default corners would pull their
            // position into the box.
            lo = hi = p;
            any = true;
            return;
        }
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Whether the box so far holds the box from `a` to `b`.
    bool holds(const WzGePoint3d& a, const WzGePoint3d& b) const
    {
        // Touching counts as inside, since a point on the border cannot enlarge the box. The
        // argument a must be the lower corner and b the upper one.
        return any && lo.x <= a.x && lo.y <= a.y && lo.z <= a.z && b.x <= hi.x && b.y <= hi.y && b.z <= hi.z;
    }
};

bool WzGeCurve3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kCurve3d || kind == kEntity3d;
}

WzGeEntityKind WzGeCurve3dImpl::type() const
{
    return kCurve3d;
}

// There is no concrete geometry to duplicate at this level, so callers get null once the report
// returns.
WzGeEntity3dImpl* WzGeCurve3dImpl::copy() const
{
    reportNotImplemented("WzGeCurve3dImpl::copy", type());
    return nullptr;
}

bool WzGeCurve3dImpl::isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    double param = 0.0;
    // The parameter found on the way is dropped; the other overload does the whole test.
    return isOn(point, param, tol);
}

void WzGeCurve3dImpl::getInterval(WzGeInterval&, WzGePoint3d&, WzGePoint3d&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getInterval", type());
}

void WzGeCurve3dImpl::getInterval(WzGeInterval&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getInterval", type());
}

WzGeCurve3dImpl& WzGeCurve3dImpl::reverseParam()
{
    reportNotImplemented("WzGeCurve3dImpl::reverseParam", type());
    return *this;
}

bool WzGeCurve3dImpl::setInterval(const WzGeInterval&)
{
    reportNotImplemented("WzGeCurve3dImpl::setInterval", type());
    return false;
}

WzGeCurve3dImpl& WzGeCurve3dImpl::setInterval()
{
    reportNotImplemented("WzGeCurve3dImpl::setInterval", type());
    return *this;
}

double WzGeCurve3dImpl::distanceTo(const WzGeCurve3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::distanceTo", type());
    return 0.0;
}

// Inherits the accuracy of closestPointTo, which measures against chords here unless a curve kind
// supplies an exact nearest point.
double WzGeCurve3dImpl::distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return point.distanceTo(closestPointTo(point, tol));
}

WzGePoint3d WzGeCurve3dImpl::closestPointTo(const WzGeCurve3d& curve, WzGePoint3d& pointOnOther,
                                            const WzGeTolerance& tol) const
{
    // On a curve without implementation, pointOnOther is left as it was.
    if (wzGeRefuseNull(curve))
        return WzGePoint3d::kOrigin;
    // The points are evaluated here: this implementation has no handle to
    // which the point on this curve could refer.
    WzGePointOnCurve3d onThis;
    WzGePointOnCurve3d onOther(curve);
    getClosestPointTo(curve, onThis, onOther, tol);
    pointOnOther = curve.evalPoint(onOther.parameter());
    return evalPoint(onThis.parameter());
}

// Finds the nearest point on the sampled polyline, not on the curve itself: the result can lie off
// the curve by about the sampling deviation. refinedClosestParam is the choice when an exact curve
// point is needed. An unbounded interval is reported, because there is no finite range to sample.
WzGePoint3d WzGeCurve3dImpl::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    const WzGeInterval interval = queryInterval();
    if (!interval.isBounded())
    {
        WzGeSettings::errorHandler(eNotImplementedYet);
        return WzGePoint3d::kOrigin;
    }
    WzArray<WzGePoint3d> points;
    WzArray<double> params;
    getSamplePoints(interval.lowerBound(), interval.upperBound(), tol.pointValue, points, &params);
    const unsigned n = points.length();
    // The sampler adds nothing when it refuses the range or meets bad geometry in its first
    // probes, so an empty list means there is nothing to measure.
    if (n == 0)
    {
        WzGeSettings::errorHandler(eDegenerateGeometry);
        return WzGePoint3d::kOrigin;
    }
    const WzGePoint3d* p = points.asArrayPtr();
    if (n == 1)
        return p[0];
    // Starting from a real sample means the answer is still a curve point if every distance comes
    // out as NaN and no candidate wins.
    WzGePoint3d best = p[0];
    double bestDist = DBL_MAX;
    for (unsigned i = 1; i < n; ++i)
    {
        const WzGeLineSeg3dImpl seg(p[i - 1], p[i]);
        const WzGePoint3d candidate = seg.closestPointTo(point, tol);
        // Squared lengths order the candidates just as lengths do and spare a square root per
        // segment.
        const double d = (candidate - point).lengthSqrd();
        if (d < bestDist)
        {
            bestDist = d;
            best = candidate;
        }
    }
    return best;
}

// Gives the parameter in [lower, upper] whose curve point is nearest to the given point. It runs
// in stages: sample, pick local minima of the squared distance, refine each by golden section and
// Newton, then compare with both ends. Values in extra, such as known corners, add candidates when
// they fall inside the range.
double WzGeCurve3dImpl::refinedClosestParam(const WzGePoint3d& point, double lower, double upper,
                                            const WzGeTolerance& tol, const std::vector<double>* extra) const
{
    // Candidates: 64 even steps, and the samples of a chord deviation of a
    // thousandth of their extent (or the tolerance, when coarser). They only have to
    // tell the basins of the distance apart: each of the nearest few local minima
    // among them is refined on the exact curve, and the nearest result is kept.
    // (Samples at the tolerance itself cost up to the sampler's cap in evaluations
    // on every call.)
    constexpr int kSteps = 64;
    std::vector<double> ts;
    WzGePoint3d lo, hi;
    bool any = false;
    for (int i = 0; i <= kSteps; ++i)
    {
        const double t = lower + (upper - lower) * i / kSteps;
        ts.push_back(t);
        const WzGePoint3d p = evalPoint(t);
        // The parameter stays in ts, but a bad point must not spoil the extent from which the
        // sampling deviation is taken.
        if (!isFinite(p))
            continue;
        lo = any ? WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)) : p;
        hi = any ? WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)) : p;
        any = true;
    }
    const double extent = any ? (hi - lo).length() : 0.0;
    // For a curve 2000 units across and a tolerance of 0.001 the deviation becomes 2, which keeps
    // the sample count low. A NaN tolerance is passed on unchanged; the sampler then refuses it
    // and the even steps alone remain.
    const double approximation =
        std::isnan(tol.pointValue) || !std::isfinite(extent) ? tol.pointValue
                                                              : std::max(std::fabs(tol.pointValue), 1e-3 * extent);
    WzArray<WzGePoint3d> points;
    WzArray<double> params;
    getSamplePoints(lower, upper, approximation, points, &params);
    ts.insert(ts.end(), params.begin(), params.end());
    if (extra)
        for (double t : *extra)
            if (t >= lower && t <= upper)
                ts.push_back(t);
    // The neighbour comparisons below rely on ascending parameters, and std::unique only finds
    // duplicates that are adjacent.
    std::sort(ts.begin(), ts.end());
    // The even steps and the sampler can give one parameter twice, a few units
    // of rounding apart: kept both, they make a tie of two neighbouring samples
    // that can hide the minimum between the one kept and its other neighbour.
    ts.erase(std::unique(ts.begin(), ts.end(),
                         [](double a, double b) {
                             // The margin grows with the parameter but not below that of 1.0: near
                             // 1000 two values closer than about 3.6e-12 count as one.
                             return std::fabs(b - a) <= 16.0 * DBL_EPSILON * std::max({1.0, std::fabs(a), std::fabs(b)});
                         }),
             ts.end());
    auto dist2 = [&](double t) { return (evalPoint(t) - point).lengthSqrd(); };
    std::vector<double> ds(ts.size());
    for (std::size_t i = 0; i < ts.size(); ++i)
    {
        ds[i] = dist2(ts[i]);
        // NaN would break both the ordering that std::sort needs and the neighbour tests; the
        // largest double just makes the sample unattractive.
        if (std::isnan(ds[i]))
            ds[i] = DBL_MAX;
    }
    // Local minima of the sampled distance, nearest first.
    std::vector<std::size_t> minima;
    // Equal neighbours both qualify, and an end sample is judged by its single neighbour.
    // Distances 5, 3, 3, 4 give samples 1 and 2. The overall smallest sample always passes, so the
    // list is never empty.
    for (std::size_t i = 0; i < ts.size(); ++i)
        if ((i == 0 || ds[i] <= ds[i - 1]) && (i + 1 == ts.size() || ds[i] <= ds[i + 1]))
            minima.push_back(i);
    std::sort(minima.begin(), minima.end(), [&ds](std::size_t a, std::size_t b) { return ds[a] < ds[b]; });
    constexpr std::size_t kRefined = 4;
    // The list is sorted by distance, so this drops the farthest candidates and bounds the cost on
    // curves with many ripples.
    if (minima.size() > kRefined)
        minima.resize(kRefined);

    // Golden section narrows the bracket around a candidate (the squared distance is
    // flat at its minimum, so this alone finds the point only to the square root of
    // the rounding); Newton on (C - P) . C' then takes it to full precision.
    auto refine = [&](std::size_t best) {
        // Neighbours as near as the candidate (the same point, or a tie) do not
        // bound its basin: the bracket reaches past them.
        auto tied = [&](std::size_t i) { return ds[i] <= ds[best] * (1.0 + 1e-12); };
        // With parameters 0, 1, 2, 3, distances 5, 3, 3, 4 and sample 1 as candidate, lo stays at
        // 1 and hi moves to 2. The bracket then runs from 0 to 3 and contains the minimum between
        // the tied samples.
        std::size_t lo = best, hi = best;
        while (lo > 0 && tied(lo - 1))
            --lo;
        while (hi + 1 < ts.size() && tied(hi + 1))
            ++hi;
        const double bracketLo = ts[lo > 0 ? lo - 1 : 0];
        const double bracketHi = ts[hi + 1 < ts.size() ? hi + 1 : hi];
        double a = bracketLo, b = bracketHi;
        double bestT = ts[best], bestD = ds[best];
        // Remembers the best evaluation seen, starting with the sample itself, so refinement
        // cannot end farther away than where it began.
        auto keep = [&](double t, double d) {
            if (d < bestD)
            {
                bestD = d;
                bestT = t;
            }
        };
        // This ratio r satisfies r * r = 1 - r, so after a cut one of the old inner points sits
        // where a new one is needed and a round costs a single evaluation. On [0, 1] the inner
        // points are 0.382 and 0.618; if the first is nearer, the bracket becomes [0, 0.618] with
        // inner points 0.236 and 0.382.
        constexpr double kRatio = 0.6180339887498949;
        double x1 = b - kRatio * (b - a), x2 = a + kRatio * (b - a);
        double f1 = dist2(x1), f2 = dist2(x2);
        keep(x1, f1);
        keep(x2, f2);
        // To the rounding of the parameters, however short the bracket.
        for (int i = 0; i < 100 && b - a > 4.0 * DBL_EPSILON * (std::fabs(a) + std::fabs(b)); ++i)
        {
            if (f1 < f2)
            {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - kRatio * (b - a);
                f1 = dist2(x1);
                keep(x1, f1);
            }
            else
            {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + kRatio * (b - a);
                f2 = dist2(x2);
                keep(x2, f2);
            }
        }
        // Newton from the best point so far. Near the minimum the squared distance is
        // flat to rounding, so a converged Newton step is trusted unless it is
        // plainly farther.
        double t = bestT;
        WzArray<WzGeVector3d> d;
        for (int i = 0; i < 30; ++i)
        {
            const WzGePoint3d c = evalPoint(t, 2, d);
            // A curve that does not deliver two derivatives keeps the golden section result.
            if (d.length() < 2)
                break;
            const WzGeVector3d r = c - point;
            // f and fd are half the first and second derivatives of the squared distance. For C(t)
            // = (t, 0, 0) and the point (3, 4, 0), t = 1 gives f = -2 and fd = 1, so the next
            // parameter is 3, the exact foot.
            const double f = r.dotProduct(d[0]);
            const double fd = d[0].dotProduct(d[0]) + r.dotProduct(d[1]);
            // Without positive curvature of the distance a Newton step could head for a maximum.
            // Writing the test negated also stops on NaN.
            if (!(fd > 0.0))
                break;
            // Clamping keeps the step in this candidate's basin; the unclamped step could jump to
            // another minimum or leave the range.
            const double next = std::clamp(t - f / fd, bracketLo, bracketHi);
            // The parameter step times the speed estimates the distance moved in space, which can
            // be compared with a point tolerance whatever the parameter's scale.
            const double moved = std::fabs(next - t) * d[0].length();
            if (!std::isfinite(next))
                break;
            t = next;
            if (!(moved > 1e-3 * tol.pointValue))
            {
                // The relative slack admits a converged step that rounding makes look slightly
                // worse, and DBL_MIN keeps a little slack when the best distance is zero. A step
                // that fails this has gone elsewhere, and the golden section result stands.
                if (dist2(t) <= bestD * (1.0 + 1e-9) + DBL_MIN)
                    return t;
                break;
            }
        }
        return bestT;
    };
    double result = lower;
    double resultD = DBL_MAX;
    for (std::size_t candidate : minima)
    {
        const double t = refine(candidate);
        const double d = dist2(t);
        if (d < resultD)
        {
            resultD = d;
            result = t;
        }
    }
    // The ends are tried at their exact values, as the last even step is computed and may miss
    // upper by rounding. An interior result wins a tie.
    for (double end : {lower, upper})
    {
        const double e = dist2(end);
        if (e < resultD)
        {
            resultD = e;
            result = end;
        }
    }
    return result;
}

void WzGeCurve3dImpl::getClosestPointTo(const WzGeCurve3d&, WzGePointOnCurve3d&, WzGePointOnCurve3d&,
                                        const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getClosestPointTo", type());
}

void WzGeCurve3dImpl::getClosestPointTo(const WzGePoint3d&, WzGePointOnCurve3d&,
                                        const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getClosestPointTo", type());
}

WzGePoint3d WzGeCurve3dImpl::projClosestPointTo(const WzGeCurve3d& curve, const WzGeVector3d& direction,
                                                WzGePoint3d& pointOnOther, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(curve))
        return WzGePoint3d::kOrigin;
    WzGePointOnCurve3d onThis;
    WzGePointOnCurve3d onOther(curve);
    // Only the parameter of onThis is read afterwards, so it needs no curve bound to it; the point
    // is evaluated here.
    getProjClosestPointTo(curve, direction, onThis, onOther, tol);
    pointOnOther = curve.evalPoint(onOther.parameter());
    return evalPoint(onThis.parameter());
}

WzGePoint3d WzGeCurve3dImpl::projClosestPointTo(const WzGePoint3d& point, const WzGeVector3d& direction,
                                                const WzGeTolerance& tol) const
{
    WzGePointOnCurve3d onThis;
    getProjClosestPointTo(point, direction, onThis, tol);
    return evalPoint(onThis.parameter());
}

void WzGeCurve3dImpl::getProjClosestPointTo(const WzGeCurve3d&, const WzGeVector3d&, WzGePointOnCurve3d&,
                                            WzGePointOnCurve3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getProjClosestPointTo", type());
}

void WzGeCurve3dImpl::getProjClosestPointTo(const WzGePoint3d&, const WzGeVector3d&, WzGePointOnCurve3d&,
                                            const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getProjClosestPointTo", type());
}

bool WzGeCurve3dImpl::getNormalPoint(const WzGePoint3d&, WzGePointOnCurve3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getNormalPoint", type());
    return false;
}

WzGeBoundBlock3d WzGeCurve3dImpl::boundBlock(const WzGeInterval&) const
{
    reportNotImplemented("WzGeCurve3dImpl::boundBlock", type());
    return WzGeBoundBlock3d();
}

WzGeBoundBlock3d WzGeCurve3dImpl::boundBlock() const
{
    reportNotImplemented("WzGeCurve3dImpl::boundBlock", type());
    return WzGeBoundBlock3d();
}

WzGeBoundBlock3d WzGeCurve3dImpl::orthoBoundBlock(const WzGeInterval&) const
{
    reportNotImplemented("WzGeCurve3dImpl::orthoBoundBlock", type());
    return WzGeBoundBlock3d();
}

// A box for curves with no closed form: the curve is replaced by a polyline requested at deviation
// 0.0, whose own box is returned.
WzGeBoundBlock3d WzGeCurve3dImpl::orthoBoundBlock() const
{
    return WzGePolyline3dImpl(*this, 0.0).orthoBoundBlock();
}

WzGeEntity3d* WzGeCurve3dImpl::project(const WzGePlane&, const WzGeVector3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::project", type());
    return nullptr;
}

WzGeEntity3d* WzGeCurve3dImpl::orthoProject(const WzGePlane&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::orthoProject", type());
    return nullptr;
}

bool WzGeCurve3dImpl::isOn(double, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::isOn", type());
    return false;
}

// param is written before any test, so it changes even when the answer is false. It holds what
// paramOf found, also when the match was made at an end point.
bool WzGeCurve3dImpl::isOn(const WzGePoint3d& point, double& param, const WzGeTolerance& tol) const
{
    // The parameter is searched with the default tolerance, not the caller's.
    param = paramOf(point, WzGeSettings::defaultTolerance);
    WzGePoint3d end;
    // The ends are compared directly first, so a point at an end is accepted under the caller's
    // tolerance even if its parameter came out just beyond the interval.
    if (hasStartPoint(end) && end.isEqualTo(point, tol))
        return true;
    if (hasEndPoint(end) && end.isEqualTo(point, tol))
        return true;
    // The range is checked before evaluating, so a parameter off the curve is not turned into a
    // match.
    if (!isOn(param, tol))
        return false;
    return evalPoint(param).isEqualTo(point, tol);
}

double WzGeCurve3dImpl::paramOf(const WzGePoint3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::paramOf", type());
    return 0.0;
}

// A curve lacking a start or an end point counts as open. Only positions are compared; tangents at
// the seam play no part.
bool WzGeCurve3dImpl::isClosed(const WzGeTolerance& tol) const
{
    WzGePoint3d start;
    WzGePoint3d end;
    if (!hasStartPoint(start) || !hasEndPoint(end))
        return false;
    return start.isEqualTo(end, tol);
}

bool WzGeCurve3dImpl::isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const
{
    WzGePolyline3dImpl approximation(*this, tol.pointValue);
    // Two fit points mean a single chord passed, which leaves no third point to define a plane.
    // Three evenly spaced samples then decide whether the curve is straight.
    if (approximation.numFitPoints() == 2)
    {
        WzArray<WzGePoint3d> three;
        appendSamplePoints(3, three, nullptr);
        // The even sampler may come back short: it adds nothing for an unbounded interval and
        // leaves out the closing point of a closed periodic curve. q[2] must not be read then.
        if (three.length() < 3)
            throw WzError_InvalidIndex();
        const WzGePoint3d* q = three.asArrayPtr();
        WzGeStatus s1 = kGeOk;
        WzGeStatus s2 = kGeOk;
        WzGeVector3d d1 = q[1] - q[0];
        WzGeVector3d d2 = q[2] - q[1];
        d1.normalize(WzGeSettings::defaultTolerance, s1);
        d2.normalize(WzGeSettings::defaultTolerance, s2);
        // A zero-length step has no direction and sets a status other than kGeOk, in which case
        // the three points go to the general test instead.
        if (s1 == kGeOk && s2 == kGeOk && d1.isEqualTo(d2))
        {
            plane.set(q[0], WzGeVector3d::kZAxis);
            return true;
        }
        approximation = WzGePolyline3dImpl(three);
    }
    return approximation.isPlanar(plane, tol);
}

bool WzGeCurve3dImpl::isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const
{
    return WzGePolyline3dImpl(*this, tol.pointValue).isLinear(line, tol);
}

// Each curve must be planar by itself and the two planes must coincide. plane is assigned only on
// success.
bool WzGeCurve3dImpl::isCoplanarWith(const WzGeCurve3d& curve, WzGePlane& plane, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(curve))
        return false;
    WzGePlane planeOfThis;
    WzGePlane planeOfOther;
    if (!isPlanar(planeOfThis, tol) || !curve.isPlanar(planeOfOther, tol))
        return false;
    if (!planeOfThis.isCoplanarTo(planeOfOther, tol))
        return false;
    plane = planeOfThis;
    return true;
}

bool WzGeCurve3dImpl::isPeriodic(double&) const
{
    reportNotImplemented("WzGeCurve3dImpl::isPeriodic", type());
    return false;
}

double WzGeCurve3dImpl::length(const WzGeTolerance& tol) const
{
    const WzGeInterval interval = queryInterval();
    if (!interval.isBounded())
        reportNotImplemented("WzGeCurve3dImpl::length", type());
    return lengthBetween(interval.lowerBound(), interval.upperBound(), tol);
}

// Adds up the chords of the finest sampling, since 0.0 selects the deviation floor; the tolerance
// argument has no influence. The sum does not depend on direction, so swapping from and to gives a
// positive length as well. If sampling yields nothing the loop does not run and the result is 0.
double WzGeCurve3dImpl::lengthBetween(double from, double to, const WzGeTolerance&) const
{
    WzArray<WzGePoint3d> points;
    getSamplePoints(from, to, 0.0, points, nullptr);
    const WzGePoint3d* p = points.asArrayPtr();
    double sum = 0.0;
    for (unsigned i = 1; i < points.length(); ++i)
        sum += p[i - 1].distanceTo(p[i]);
    return sum;
}

// Walks the chords from datum until the wanted length is passed, then interpolates the parameter
// within that chord. This works because the sampler accepts a chord only when the curve also moves
// along it evenly in parameter.
double WzGeCurve3dImpl::paramAtLength(double datum, double length, bool positiveDirection, double tol) const
{
    const WzGeInterval interval = queryInterval();
    WzArray<WzGePoint3d> points;
    WzArray<double> params;
    if (positiveDirection)
    {
        getSamplePoints(datum, interval.upperBound(), tol, points, &params);
        const WzGePoint3d* p = points.asArrayPtr();
        const double* t = params.asArrayPtr();
        double before = 0.0;
        for (unsigned i = 1; i < points.length(); ++i)
        {
            const double after = before + p[i - 1].distanceTo(p[i]);
            // With parameters 0, 1, 2, chords 3 and 4 and length 5, the second chord gives 1 + 1 *
            // (5 - 3) / 4 = 1.5. The strict comparison means the divisor is not zero for a
            // non-negative length.
            if (after > length)
                return t[i - 1] + (t[i] - t[i - 1]) * (length - before) / (after - before);
            before = after;
        }
        // The curve ends before the length is used up, so the walk stops at its upper end.
        return interval.upperBound();
    }
    getSamplePoints(interval.lowerBound(), datum, 0.0, points, &params);
    const WzGePoint3d* p = points.asArrayPtr();
    const double* t = params.asArrayPtr();
    double before = 0.0;
    // Counts down to 1 so that p[i - 1] stays valid. With no points the test fails at once, and
    // the wrapped unsigned value is never used.
    for (unsigned i = points.length(); i-- > 1;)
    {
        const double after = before + p[i].distanceTo(p[i - 1]);
        // With the same chords, datum 2 and length 5, the chord of 4 is used up first and the next
        // gives 1 - 1 * (5 - 4) / 3, about 0.667.
        if (after > length)
            return t[i] - (t[i] - t[i - 1]) * (length - before) / (after - before);
        before = after;
    }
    // Running out of curve by no more than tol counts as reaching the lower end; a larger
    // shortfall is reported. The lower bound is returned in both cases.
    if (length > before + tol)
        WzGeSettings::errorHandler(eInvalidInput);
    return interval.lowerBound();
}

bool WzGeCurve3dImpl::area(double start, double end, double& value, const WzGeTolerance& tol) const
{
    const WzGePolyline3dImpl approximation(*this, tol.pointValue);
    // The polyline has parameters of its own, so start and end are carried over as points:
    // evaluated on this curve, then located by the polyline's paramOf.
    if (start != end)
    {
        // The same range on the approximation.
        const double from = approximation.paramOf(evalPoint(start), tol);
        const double to = approximation.paramOf(evalPoint(end), tol);
        return approximation.area(from, to, value, tol);
    }
    return approximation.area(start, end, value, tol);
}

bool WzGeCurve3dImpl::isDegenerate(WzGeEntity3d*&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::isDegenerate", type());
    return false;
}

bool WzGeCurve3dImpl::isDegenerate(WzGeEntityKind&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::isDegenerate", type());
    return false;
}

void WzGeCurve3dImpl::getSplitCurves(double, WzGeCurve3d*&, WzGeCurve3d*&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getSplitCurves", type());
}

void WzGeCurve3dImpl::getTrimmedOffset(double, const WzGeVector3d&, WzArray<WzGeCurve3d*>&,
                                       const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getTrimmedOffset", type());
}

bool WzGeCurve3dImpl::explode(WzArray<WzGeCurve3d*>&) const
{
    reportNotImplemented("WzGeCurve3dImpl::explode", type());
    return false;
}

void WzGeCurve3dImpl::getLocalClosestPoints(const WzGePoint3d&, WzGePointOnCurve3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getLocalClosestPoints", type());
}

void WzGeCurve3dImpl::getLocalClosestPoints(const WzGeCurve3d&, WzGePointOnCurve3d&, WzGePointOnCurve3d&,
                                            const WzGeTolerance&) const
{
    reportNotImplemented("WzGeCurve3dImpl::getLocalClosestPoints", type());
}

bool WzGeCurve3dImpl::hasStartPoint(WzGePoint3d&) const
{
    reportNotImplemented("WzGeCurve3dImpl::hasStartPoint", type());
    return false;
}

bool WzGeCurve3dImpl::hasEndPoint(WzGePoint3d&) const
{
    reportNotImplemented("WzGeCurve3dImpl::hasEndPoint", type());
    return false;
}

WzGePoint3d WzGeCurve3dImpl::evalPoint(double, int, WzArray<WzGeVector3d>&) const
{
    reportNotImplemented("WzGeCurve3dImpl::evalPoint", type());
    return WzGePoint3d::kOrigin;
}

// Asks the derivative overload for zero derivatives, so a curve kind that implements that one gets
// plain evaluation with it.
WzGePoint3d WzGeCurve3dImpl::evalPoint(double param) const
{
    WzArray<WzGeVector3d> scratch;
    return evalPoint(param, 0, scratch);
}

void WzGeCurve3dImpl::getSamplePoints(const WzGeInterval* range, double approximation,
                                      WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    // A given range is taken as it is, without clipping it to the curve's own interval.
    const WzGeInterval interval = range ? *range : queryInterval();
    if (interval.isBounded())
    {
        getSamplePoints(interval.lowerBound(), interval.upperBound(), approximation, points, params);
        return;
    }
    // An unbounded interval gives empty arrays and no report, so old contents cannot be mistaken
    // for samples.
    points.clear();
    if (params)
        params->clear();
}

void WzGeCurve3dImpl::getSamplePoints(double from, double to, double approximation,
                                      WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    points.clear();
    if (params)
        params->clear();
    appendSamplePoints(from, to, approximation, points, params);
}

void WzGeCurve3dImpl::getSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>& params) const
{
    points.clear();
    params.clear();
    appendSamplePoints(count, points, &params);
}

void WzGeCurve3dImpl::getSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    points.clear();
    if (params)
        params->clear();
    appendSamplePoints(count, points, params);
}

void WzGeCurve3dImpl::getSamplePoints(int count, WzArray<WzGePoint3d>& points) const
{
    points.clear();
    appendSamplePoints(count, points, nullptr);
}

// False means there was no bounded range and nothing was appended. True only says that sampling
// was attempted: it may still have been refused and added no points.
bool WzGeCurve3dImpl::appendSamplePoints(const WzGeInterval* range, double approximation,
                                         WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    const WzGeInterval interval = range ? *range : queryInterval();
    if (!interval.isBounded())
        return false;
    appendSamplePoints(interval.lowerBound(), interval.upperBound(), approximation, points, params);
    return true;
}

// Evenly spaced samples, both ends included. For 0 to 8 and a count of 5 the step is 2 and the
// parameters are 0, 2, 4, 6, 8. A closed periodic curve gets one point fewer than asked, because
// its last point would repeat the first.
void WzGeCurve3dImpl::appendSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    const WzGeInterval interval = queryInterval();
    if (!interval.isBounded() || count <= 0)
        return;
    const double lower = interval.lowerBound();
    const double upper = interval.upperBound();
    // Refuses excessive counts and infinite bounds before any evaluation, so the arrays are
    // unchanged on this path.
    if (static_cast<unsigned>(count) > kWzGeMaxSamplesPerCurve || !std::isfinite(lower) || !std::isfinite(upper))
    {
        reportInvalid();
        return;
    }
    SampleSink sink{&points, params};
    sink.add(evalPoint(lower), lower);
    // Leaving here also keeps the division by count - 1 from dividing by zero.
    if (count == 1)
        return;
    const double step = (upper - lower) / (count - 1);
    double t = lower;
    for (int i = 0; i < count - 2; ++i)
    {
        t += step;
        sink.add(evalPoint(t), t);
    }
    if (!isClosed(WzGeSettings::defaultTolerance))
    {
        // The end is evaluated at upper itself, not at the running sum t, which gathers rounding
        // with every step.
        sink.add(evalPoint(upper), upper);
        return;
    }
    bool periodic = false;
    try
    {
        double period = 0.0;
        periodic = isPeriodic(period);
    }
    catch (const WzError& e)
    {
        // A curve kind that does not answer the question is treated as periodic, so its closing
        // point is left out. Other errors belong to the caller.
        if (e.code() != eNotImplementedYet)
            throw;
        periodic = true;
    }
    if (periodic)
        return;
    // A closed curve whose tangents differ at the seam still gets its last point.
    WzArray<WzGeVector3d> atLower;
    WzArray<WzGeVector3d> atUpper;
    evalPoint(lower, 1, atLower);
    const WzGePoint3d last = evalPoint(upper, 1, atUpper);
    if (atLower.length() < 1 || atUpper.length() < 1)
        throw WzError_InvalidIndex();
    // The derivatives are compared without normalising, so a change of speed at the seam counts as
    // a difference, not just a change of direction.
    if (!atLower.asArrayPtr()[0].isEqualTo(atUpper.asArrayPtr()[0]))
        sink.add(last, upper);
}

void WzGeCurve3dImpl::appendSamplePoints(double from, double to, double approximation,
                                         WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    SampleSink sink{&points, params};
    sampleAdaptive(from, to, approximation, sink);
}

// Measures by collecting all the points first; adaptiveSampleExtents reaches the box without
// storing them. extents is assigned only after every point has proved finite.
bool WzGeCurve3dImpl::sampleExtents(double from, double to, double approximation, WzGeExtents3d& extents) const
{
    WzArray<WzGePoint3d> points;
    appendSamplePoints(from, to, approximation, points, nullptr);
    if (points.isEmpty())
        return false;
    for (const WzGePoint3d& p : points)
        if (!isFinite(p))
            return false;
    extents = WzGeExtents3d();
    for (const WzGePoint3d& p : points)
        extents.addPoint(p);
    return true;
}

bool WzGeCurve3dImpl::adaptiveSampleExtents(double from, double to, double approximation,
                                            WzGeExtents3d& extents) const
{
    // A sink without arrays switches the sampler to measuring, which also lets subdivide skip
    // pieces that cannot enlarge the box.
    SampleSink sink{nullptr, nullptr};
    sampleAdaptive(from, to, approximation, sink);
    // A failed run appended what it had sampled until then, and its last
    // point: the box of those, as of the points.
    if (!sink.any || !isFinite(sink.lo) || !isFinite(sink.hi))
        return false;
    extents = WzGeExtents3d(sink.lo, sink.hi);
    return true;
}

// False means no bound is known, so no piece is skipped. An override that answers true must return
// a box holding every point of the curve between the two parameters; a box too small would make
// the measured extents too small.
bool WzGeCurve3dImpl::boundOver(double, const WzGePoint3d&, double, const WzGePoint3d&, WzGePoint3d&,
                                WzGePoint3d&) const
{
    return false;
}

// Samples from one end to the other and always works from the values given, so from may exceed to.
// Refusal before the first add leaves the sink untouched.
void WzGeCurve3dImpl::sampleAdaptive(double from, double to, double approximation, SampleSink& sink) const
{
    if (!std::isfinite(from) || !std::isfinite(to) || std::isnan(approximation))
    {
        reportInvalid();
        return;
    }
    // Probe the range so that the deviation floor follows the curve's size and
    // non-finite geometry is refused before anything is appended.
    constexpr double kProbes[] = {0.0, kSpanProbeA, 0.5, kSpanProbeB, 1.0};
    WzGePoint3d probe[5];
    for (int i = 0; i < 5; ++i)
    {
        probe[i] = evalPoint(from + (to - from) * kProbes[i]);
        if (!isFinite(probe[i]))
        {
            reportInvalid();
            return;
        }
    }
    WzGePoint3d lo = probe[0];
    WzGePoint3d hi = probe[0];
    for (const WzGePoint3d& p : probe)
    {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // The diagonal of the box of the five probes stands for the curve's size; it is an estimate
    // that only raises the deviation floor.
    const double eps = wzGeSampleDeviation(approximation, (hi - lo).length());

    // subdivide adds interior points only, so both ends are added here.
    sink.add(probe[0], from);
    // Measuring only: the last point first, so that pieces inside the box
    // of both ends are passed over from the start.
    if (!sink.points)
        sink.add(probe[4], to);
    subdivide(from, probe[0], to, probe[4], eps, 0, sink);
    // This also runs after a failed subdivision, so a stored list ends at to even when points in
    // between were not reached.
    if (sink.points)
        sink.add(probe[4], to);
}

bool WzGeCurve3dImpl::pieceInsideBox(double a, const WzGePoint3d& pa, double b, const WzGePoint3d& pb,
                                     const SampleSink& sink) const
{
    WzGePoint3d lo, hi;
    // The order matters: lo and hi are meaningful only after boundOver has answered true, and an
    // empty sink has no box to compare with.
    return sink.any && boundOver(a, pa, b, pb, lo, hi) && isFinite(lo) && isFinite(hi) && sink.holds(lo, hi);
}

// Adds the interior samples of a span in parameter order: left half, midpoint, right half. If 0 to
// 8 splits at 4 and its left half at 2, the list becomes 0, 2, 4, 8. The length and parameter
// walks depend on this order. The caller owns both ends, so the midpoint is added once and not by
// the halves.
void WzGeCurve3dImpl::subdivide(double a, const WzGePoint3d& pa, double b, const WzGePoint3d& pb, double eps,
                                int depth, SampleSink& sink) const
{
    // The cap bounds the work on curves that never look flat: a cap of 3 would allow at most 1 + 2
    // + 4 = 7 interior points.
    if (depth >= kWzGeMaxSampleDepth || sink.failed)
        return;
    // Every sample of a piece whose bound the box holds lies in the box: a
    // measurement has nothing to learn from it.
    if (!sink.points && pieceInsideBox(a, pa, b, pb, sink))
        return;
    const WzGeTolerance tol(eps, eps);
    const double m = (a + b) * 0.5;
    const WzGePoint3d pm = evalPoint(m);
    if (!isFinite(pm))
    {
        sink.failed = true;
        reportInvalid();
        return;
    }
    // Curve and chord are compared at equal parameter fractions, so a straight but unevenly paced
    // span is split too. The off-centre probes catch shapes that meet the chord in the middle:
    // sin(2 * pi * t) on [0, 1] is 0 at the midpoint but about 0.93 at the first probe.
    if (pm.isEqualTo(mix(pa, 0.5, pb, 0.5), tol) &&
        evalPoint(a * kSpanProbeA + b * kSpanProbeB).isEqualTo(mix(pa, kSpanProbeA, pb, kSpanProbeB), tol) &&
        evalPoint(a * kSpanProbeB + b * kSpanProbeA).isEqualTo(mix(pa, kSpanProbeB, pb, kSpanProbeA), tol))
        return;
    subdivide(a, pa, m, pm, eps, depth + 1, sink);
    // When the left half has failed, adding the midpoint would leave an unexplained gap in the
    // list.
    if (sink.failed)
        return;
    sink.add(pm, m);
    subdivide(m, pm, b, pb, eps, depth + 1, sink);
}

bool WzGeCurve3dImpl::intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                    WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther,
                                    WzArray<WzGeInterval>& overlapsOnThis, WzArray<WzGeInterval>& overlapsOnOther,
                                    const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(curve))
        return false;
    // Both curves approximated by polylines; the polylines' crossings are then
    // placed on the curves by their own paramOf.
    WzArray<WzGePoint3d> mine;
    WzArray<WzGePoint3d> theirs;
    getSamplePoints(nullptr, tol.pointValue, mine, nullptr);
    curve.getSamplePoints(nullptr, tol.pointValue, theirs, nullptr);
    // A polyline needs two points. Unbounded curves end here as well, because sampling them gives
    // an empty list.
    if (mine.length() < 2 || theirs.length() < 2)
        return false;
    const WzGePolyline3dImpl self(mine);
    const WzGePolyline3d other(theirs);
    if (!self.intersectWith(other, points, paramsOnThis, paramsOnOther, overlapsOnThis, overlapsOnOther, tol))
        return false;
    // The parameters received so far belong to the polylines. They are replaced by one parameter
    // per point on each curve, so the arrays match points index by index.
    paramsOnThis.clear();
    paramsOnOther.clear();
    for (unsigned i = 0; i < points.length(); ++i)
    {
        const WzGePoint3d p = points[i];
        paramsOnThis.append(paramOf(p, tol));
        paramsOnOther.append(curve.paramOf(p, tol));
    }
    return true;
}

// The curve's own range, as getInterval reports it. Sampling without a range, length and
// closestPointTo start from here, so they work only for a curve kind that answers getInterval.
WzGeInterval WzGeCurve3dImpl::queryInterval() const
{
    WzGeInterval interval(1e-12);
    getInterval(interval);
    return interval;
}
