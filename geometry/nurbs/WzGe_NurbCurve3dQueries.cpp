// Evaluation and queries of the NURBS curve.

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/nurbs/WzGeBasisFunctions.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneOfPoints.h"
#include "geometry/curves/WzGePointEnt3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/nurbs/WzGe_NurbCurveShared.h"
#include "runtime/errors/WzError.h"


// Evaluates the curve and answers queries on its range, closest parameter, samples, bounds,
// length, shape and equality, and also transforms it. Entry points such as evalPoint and paramOf
// call ensureDefinition before they read m_curve; helpers such as normalizeParam and evaluateAt
// just test the pointer and leave that call to their callers. Point evaluation sends the parameter
// through normalizeParam, which wraps it on a closed curve and clamps it on an open one.
// m_interval decides the start and end parameters, while wrapping and the closest point search
// work on the full SISL range.
bool WzGe_NurbCurve3dImpl::sislRange(double& start, double& end) const
{
    start = 0.0;
    end = 0.0;
    return m_curve && WzSisl::paramRange(m_curve.get(), &start, &end);
}

// A bound set in m_interval wins over the SISL range, each side on its own: with just a lower
// bound of 0.2 the start is 0.2 and endParam still gives the SISL end. Without either source the
// answer is 0.
double WzGe_NurbCurve3dImpl::startParam() const
{
    ensureDefinition();
    if (m_interval.isBoundedBelow())
        return m_interval.lowerBound();
    double s, e;
    return sislRange(s, e) ? s : 0.0;
}

double WzGe_NurbCurve3dImpl::endParam() const
{
    ensureDefinition();
    if (m_interval.isBoundedAbove())
        return m_interval.upperBound();
    double s, e;
    return sislRange(s, e) ? e : 0.0;
}

void WzGe_NurbCurve3dImpl::getInterval(WzGeInterval& interval) const
{
    interval.set(startParam(), endParam());
}

void WzGe_NurbCurve3dImpl::getInterval(WzGeInterval& interval, WzGePoint3d& start,
                                       WzGePoint3d& end) const
{
    getInterval(interval);
    start = startPoint();
    end = endPoint();
}

// A closed or periodic curve accepts any bounded interval, because normalizeParam wraps parameters
// into its range. An open curve must contain the interval: with a range of 0 to 1, 0.2 to 0.8 is
// taken, but 0.5 to 1.2 is refused and the old interval stays.
bool WzGe_NurbCurve3dImpl::setInterval(const WzGeInterval& interval)
{
    ensureDefinition();
    if (!interval.isBounded())
        return false;
    if (!isClosedOrPeriodic(m_fitTolerance))
    {
        double s, e;
        if (!sislRange(s, e) || !(s <= interval.lowerBound() && interval.upperBound() <= e))
            return false;
    }
    m_interval = interval;
    return true;
}

// Brings a parameter into the SISL range. NaN passes through unchanged, because every comparison
// with it is false, and evaluateAt relies on that to report invalid input. An infinite value is
// not wrapped but clamped to an end.
double WzGe_NurbCurve3dImpl::normalizeParam(double x) const
{
    double a = 0.0, b = 0.0;
    if (m_curve)
        sislRange(a, b);
    if (a > b)
    {
        WzGeNurb::report(eNotApplicable);
        return 0.0;
    }
    if ((x < a || x > b) && b > a && std::isfinite(x) && isClosedOrPeriodic(m_fitTolerance))
    {
        // Shifts by whole periods. With a range of 0 to 2, x = 5 gives ceil(-2.5) = -2 periods and
        // lands on 1, and x = -1 gives one period and also lands on 1. A parameter equal to b does
        // not get here and stays at b.
        const double shifted = x + std::ceil((a - x) / (b - a)) * (b - a);
        // Far away parameters lose every digit of their position in the period.
        if (std::isfinite(shifted))
            x = shifted;
    }
    // Besides serving open curves, the clamp catches a wrapped value that rounding left just
    // outside the range.
    if (x < a)
        x = a;
    if (x > b)
        x = b;
    return x;
}

bool WzGe_NurbCurve3dImpl::isClosedOrPeriodic(const WzGeTolerance& tol) const
{
    if (!m_curve)
        return false;
    double period;
    if (isPeriodic(period))
        return true;
    // Only the result 1 counts as closed; any other result is treated as open.
    return WzSisl::closedTest(m_curve.get(), tol.pointValue) == 1;
}

// Reports a failed evaluation and returns the origin, so the returned point alone does not tell a
// failure from a curve through the origin. A missing curve gives the origin without a report.
WzGePoint3d WzGe_NurbCurve3dImpl::evaluateAt(double x, int hint) const
{
    if (!m_curve)
        return WzGePoint3d::kOrigin;
    x = normalizeParam(x);
    double out[3] = {0.0, 0.0, 0.0};
    if (!WzSisl::evaluate(m_curve.get(), 0, x, &hint, out))
    {
        WzGeNurb::report(std::isnan(x) ? eInvalidInput : eGeneralModelingFailure);
        return WzGePoint3d::kOrigin;
    }
    return WzGePoint3d(out[0], out[1], m_dimension == 3 ? out[2] : 0.0);
}

WzGePoint3d WzGe_NurbCurve3dImpl::evalPoint(double param, int numDerivs,
                                            WzArray<WzGeVector3d>& derivs) const
{
    ensureDefinition();
    if (!m_curve)
    {
        derivs.setLogicalLength(0);
        return WzGePoint3d::kOrigin;
    }
    // The count must be checked before evaluating, because the buffer below has room for
    // kMaxDerivatives derivatives plus the point itself, at three coordinates each.
    if (numDerivs < 0 || numDerivs > WzSisl::kMaxDerivatives || std::isnan(param))
    {
        derivs.setLogicalLength(0);
        WzGeNurb::report(eInvalidInput);
        return WzGePoint3d::kOrigin;
    }
    const double x = normalizeParam(param);
    const int dim = m_dimension;
    double out[(WzSisl::kMaxDerivatives + 1) * 3];
    int hint = 0;
    if (!WzSisl::evaluate(m_curve.get(), numDerivs, x, &hint, out))
    {
        derivs.setLogicalLength(0);
        WzGeNurb::report(eGeneralModelingFailure);
        return WzGePoint3d::kOrigin;
    }
    derivs.setLogicalLength(static_cast<std::uint32_t>(numDerivs));
    for (int i = 1; i <= numDerivs; ++i)
    {
        // The values are packed by the curve's dimension, with the point first. The second
        // derivative starts at out[4] for a planar curve and at out[6] for a spatial one, and goes
        // to derivs[1].
        const double* v = out + i * dim;
        derivs[static_cast<std::uint32_t>(i - 1)] = WzGeVector3d(v[0], v[1], dim == 3 ? v[2] : 0.0);
    }
    return WzGePoint3d(out[0], out[1], dim == 3 ? out[2] : 0.0);
}

WzGePoint3d WzGe_NurbCurve3dImpl::evalPoint(double param) const
{
    ensureDefinition();
    if (std::isnan(param))
    {
        WzGeNurb::report(eInvalidInput);
        return WzGePoint3d::kOrigin;
    }
    return evaluateAt(param, 0);
}

WzGePoint3d WzGe_NurbCurve3dImpl::startPoint() const { return evalPoint(startParam()); }
WzGePoint3d WzGe_NurbCurve3dImpl::endPoint() const { return evalPoint(endParam()); }

bool WzGe_NurbCurve3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    point = startPoint();
    return true;
}

bool WzGe_NurbCurve3dImpl::hasEndPoint(WzGePoint3d& point) const
{
    point = endPoint();
    return true;
}

bool WzGe_NurbCurve3dImpl::isOn(double param, const WzGeTolerance& tol) const
{
    return param > startParam() + tol.pointValue && endParam() - tol.pointValue > param;
}

bool WzGe_NurbCurve3dImpl::isPeriodic(double& period) const
{
    if (m_periodic)
    {
        period = endParam() - startParam();
        return true;
    }
    period = 0.0;
    return false;
}

bool WzGe_NurbCurve3dImpl::isClosed(const WzGeTolerance& tol) const
{
    ensureDefinition();
    if (!m_curve)
        return false;
    // Without a bounded interval, matching first and last fit points are enough to call the curve
    // closed. With one, the ends of the chosen piece decide: half of a closed curve is normally
    // open.
    if (!m_interval.isBounded() && !m_fitPoints.isEmpty() &&
        m_fitPoints[0].isEqualTo(m_fitPoints[m_fitPoints.length() - 1], tol))
        return true;
    return startPoint().isEqualTo(endPoint(), tol);
}

// Returns the parameter of the closest point, searched over the full SISL range and not just over
// m_interval. A missing curve gives 0 without a report, while a point that is not finite or an
// unreadable range is reported.
double WzGe_NurbCurve3dImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    ensureDefinition();
    if (!m_curve)
        return 0.0;
    double s = 0.0, e = 0.0;
    const bool finitePoint = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
    if (!finitePoint || !sislRange(s, e))
    {
        // No answer: that is a failure, not parameter 0.
        WzGeNurb::report(finitePoint ? eGeneralModelingFailure : eInvalidInput);
        return 0.0;
    }
    // The whole curve is searched by our own sampling and refinement: SISL's global
    // search loses memory on some curves, and its local one (through its
    // evaluation) on curves of high order. Every knot span is a candidate region of
    // its own: a very short one can carry a long piece of the curve.
    const SISLCurve* c = m_curve.get();
    const int n = WzSisl::numControlPoints(c), k = WzSisl::order(c);
    const double* T = WzSisl::knots(const_cast<SISLCurve*>(c));
    std::vector<double> spans;
    // Knots k - 1 to n bound the usable range, and repeated knots form empty spans that are
    // skipped. For a cubic with five control points and knots 0 0 0 0 1 3 3 3 3, the starts are 0,
    // 0.25, 0.5, 0.75 and then 1, 1.5, 2, 2.5.
    for (int i = k - 1; i < n; ++i)
        if (T[i] < T[i + 1])
            for (double f : {0.0, 0.25, 0.5, 0.75})
                spans.push_back(T[i] + (T[i + 1] - T[i]) * f);
    return refinedClosestParam(point, s, e, tol, &spans);
}

// Longest side of the axis-aligned box around the control points; points (0, 0, 0) and (4, 1, 2)
// give 4. It reads m_curve unchecked, so the caller must have made sure that there is one. For a
// planar curve z stays 0 and adds nothing.
double WzGe_NurbCurve3dImpl::controlPolygonExtent() const
{
    SISLCurve* c = m_curve.get();
    const int n = WzSisl::numControlPoints(c);
    const int dim = m_dimension;
    const double* e = WzSisl::coefficients(c);
    double lo[3] = {e[0], e[1], dim == 3 ? e[2] : 0.0};
    double hi[3] = {lo[0], lo[1], lo[2]};
    for (int i = 1; i < n; ++i)
        for (int d = 0; d < dim; ++d)
        {
            lo[d] = std::min(lo[d], e[std::size_t(i) * dim + d]);
            hi[d] = std::max(hi[d], e[std::size_t(i) * dim + d]);
        }
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

// Prepares a sampling request for appendSamplePoints and sampleExtents: it settles the tolerance
// c, detects a curve shrunk to a point and unrolls a reversed range on a closed curve. It changes
// to and c in place, so callers must go on with the changed values. False means that nothing can
// be sampled.
bool WzGe_NurbCurve3dImpl::samplingOf(double& from, double& to, double& c, bool& degenerate) const
{
    ensureDefinition();
    if (!m_curve || !std::isfinite(from) || !std::isfinite(to) || std::isnan(c))
        return false;
    degenerate = false;
    // A negative c means its size is used as it stands, with no lower limit. Otherwise the control
    // polygon sets the scale: for an extent of 200, c = 0 becomes 0.2 and c = 1e-9 is raised to
    // 2e-6, while c = -1e-9 stays at 1e-9.
    if (c < 0)
        c = -c;
    else
    {
        const double e = controlPolygonExtent();
        degenerate = e == 0.0;
        c = c == 0.0 ? e / 1000.0 : std::max(c, e * 1e-8);
        c = std::max(c, 5e-10);
    }
    double s, e;
    if (!sislRange(s, e))
        return false;
    const double L = e - s;
    // L is a divisor further down, so an empty or tiny range has to be turned away first.
    if (std::fabs(L) <= 1e-10 || L < 0)
        return false;
    double period;
    if (from > to && (isPeriodic(period) || WzSisl::closedTest(m_curve.get(), c) == 1))
    {
        const double turns = std::ceil((from - to) / L);
        // Sampling more than a few turns around a closed curve repeats itself.
        if (!(turns <= 1e6))
            return false;
        // Moves the end forward by whole turns until it lies past the start. With L = 1, from 0.8
        // to 0.3 becomes 0.8 to 1.3; the loop adds a turn if rounding left the end short.
        to += turns * L;
        while (to < from)
            to += L;
    }
    return true;
}

// True when the first control point is more than 1e5 from the origin, since the comparison is
// between squares. p0 is set either way and serves as the shift for movedToOrigin.
bool WzGe_NurbCurve3dImpl::farFromOrigin(WzGePoint3d& p0) const
{
    p0 = pointFromCoefficients(0);
    return p0.x * p0.x + p0.y * p0.y + p0.z * p0.z > 1e10;
}

WzGe_NurbCurve3dImpl WzGe_NurbCurve3dImpl::movedToOrigin(const WzGePoint3d& p0) const
{
    WzGe_NurbCurve3dImpl moved(*this);
    // With fit data still in place, transformBy would interpolate the curve anew; without it, the
    // control points are simply shifted. The knots stay as they are, so a parameter means the same
    // place on the copy and on this curve.
    moved.dropFitData();
    WzGeMatrix3d shift;
    shift.setToTranslation(WzGePoint3d::kOrigin - p0);
    moved.transformBy(shift);
    return moved;
}

void WzGe_NurbCurve3dImpl::appendSamplePoints(double from, double to, double c,
                                              WzArray<WzGePoint3d>& points,
                                              WzArray<double>* params) const
{
    bool degenerate = false;
    if (!samplingOf(from, to, c, degenerate))
        return;
    if (degenerate)
    {
        points.append(evalPoint(from));
        points.append(evalPoint(to));
        if (params)
        {
            params->append(from);
            params->append(to);
        }
        return;
    }
    WzGePoint3d p0;
    if (farFromOrigin(p0))
    {
        // Far from the origin the flatness tests lose their digits; sample a copy
        // moved to the origin and move the samples back.
        const WzGe_NurbCurve3dImpl moved = movedToOrigin(p0);
        const std::uint32_t first = points.length();
        // The qualified call goes straight to the base class sampling. Calling the override would
        // run samplingOf again on values that are already prepared.
        moved.WzGeCurve3dImpl::appendSamplePoints(from, to, c, points, params);
        // Starts at the first new sample, because points may hold earlier ones of the caller that
        // must not be shifted.
        for (std::uint32_t i = first; i < points.length(); ++i)
            points[i] += (p0 - WzGePoint3d::kOrigin);
        return;
    }
    WzGeCurve3dImpl::appendSamplePoints(from, to, c, points, params);
}

bool WzGe_NurbCurve3dImpl::sampleExtents(double from, double to, double c, WzGeExtents3d& extents) const
{
    bool degenerate = false;
    if (!samplingOf(from, to, c, degenerate))
        return false;
    if (degenerate)
    {
        const WzGePoint3d ends[2] = {evalPoint(from), evalPoint(to)};
        // Checked before extents is touched, so a failure here leaves the caller's box as it was.
        for (const WzGePoint3d& p : ends)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return false;
        extents = WzGeExtents3d();
        extents.addPoint(ends[0]);
        extents.addPoint(ends[1]);
        return true;
    }
    WzGePoint3d p0;
    if (farFromOrigin(p0))
    {
        // Adding the same vector keeps the order of the coordinates: the
        // moved box's corners are the corners of the moved points' box.
        WzGeExtents3d box;
        if (!movedToOrigin(p0).adaptiveSampleExtents(from, to, c, box))
            return false;
        const WzGeVector3d back = p0 - WzGePoint3d::kOrigin;
        extents = WzGeExtents3d(box.minPoint() + back, box.maxPoint() + back);
        return true;
    }
    return adaptiveSampleExtents(from, to, c, extents);
}

// Finds a box that encloses the curve between a and b from the two end points and a limit on the
// derivative. It covers non-rational curves only, since the derivative formula used below does not
// hold with weights. False means that no bound was established, and lo and hi are then left unset.
bool WzGe_NurbCurve3dImpl::boundOver(double a, const WzGePoint3d& pa, double b, const WzGePoint3d& pb,
                                     WzGePoint3d& lo, WzGePoint3d& hi) const
{
    const SISLCurve* c = m_curve.get();
    if (!c || WzSisl::isRational(c) || !(a < b))
        return false;
    const int n = WzSisl::numControlPoints(c), k = WzSisl::order(c);
    const double* T = WzSisl::knots(const_cast<SISLCurve*>(c));
    if (!(a >= T[k - 1] && b <= T[n]))
        return false;
    // The derivative at t is a convex combination of the derivative's control
    // points (k - 1)(P(i+1) - P(i)) / (T(i+k) - T(i+1)) of t's span; a span
    // further on each side covers parameters a rounding away from the ends.
    const int spanA = static_cast<int>(std::upper_bound(T + k, T + n, a) - T) - 1;
    // The search stops before T[n], so b at the very end of the range gives span n - 1, the last
    // one, and not an index beyond it.
    const int spanB = static_cast<int>(std::upper_bound(T + k, T + n, b) - T) - 1;
    // Span j needs the derivative's control points j - k + 1 to j - 1. For a cubic (k = 4) with
    // both ends in span 5 that is 2 to 4, and the loop takes 1 to 5. The limits 0 and n - 2 keep
    // P(i) and P(i + 1) inside the control points.
    const int first = std::max(0, spanA - k);
    const int last = std::min(n - 2, spanB);
    double slope[3] = {0.0, 0.0, 0.0};
    double reach[3] = {0.0, 0.0, 0.0};
    for (int i = first; i <= last + 1; ++i)
    {
        const WzGePoint3d p = pointFromCoefficients(i);
        reach[0] = std::max(reach[0], std::fabs(p.x));
        reach[1] = std::max(reach[1], std::fabs(p.y));
        reach[2] = std::max(reach[2], std::fabs(p.z));
    }
    for (int i = first; i <= last; ++i)
    {
        const double span = T[i + k] - T[i + 1];
        // A knot as often as the order: the curve jumps there, at no slope.
        if (!(span > 0.0))
            return false;
        const WzGeVector3d step = pointFromCoefficients(i + 1) - pointFromCoefficients(i);
        const double scale = (k - 1) / span;
        slope[0] = std::max(slope[0], std::fabs(step.x) * scale);
        slope[1] = std::max(slope[1], std::fabs(step.y) * scale);
        slope[2] = std::max(slope[2], std::fabs(step.z) * scale);
    }
    // Along each axis the curve leaves pa and pb at most at that slope: it
    // stays within half the parameter length times the slope of their middle.
    // The margin covers the rounding of the points sampled, a few units of
    // the last place of the control points' size on that axis (nothing on
    // an axis where they all are 0).
    const double half = (b - a) * 0.5;
    // For a from 0 to 2, a slope of at most 3 and end points at x = 1 and x = 5, the middle is 3
    // and the reach is 1 * 3, so the box runs from 0 to 6 before the margin.
    const double mid[3] = {(pa.x + pb.x) * 0.5, (pa.y + pb.y) * 0.5, (pa.z + pb.z) * 0.5};
    double r[3];
    for (int d = 0; d < 3; ++d)
        r[d] = slope[d] * half * (1.0 + 1e-9) + reach[d] * 1e-9;
    lo = WzGePoint3d(mid[0] - r[0], mid[1] - r[1], mid[2] - r[2]);
    hi = WzGePoint3d(mid[0] + r[0], mid[1] + r[1], mid[2] + r[2]);
    return true;
}

double WzGe_NurbCurve3dImpl::lengthBetween(double from, double to, const WzGeTolerance& tol) const
{
    ensureDefinition();
    if (!m_curve)
        return 0.0;
    if (from > to)
        std::swap(from, to);
    // The trimming is done on a copy, so this curve keeps its own range. The order of from and to
    // does not matter, as they were swapped above if needed.
    WzGe_NurbCurve3dImpl piece(*this);
    piece.trimByParams(from, to);
    if (!piece.m_curve)
        return 0.0;
    double len = 0.0;
    if (!WzSisl::length(piece.m_curve.get(), tol.pointValue, &len))
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return 0.0;
    }
    return len;
}

// True when the curve has shrunk to a point within the tolerance. The caller then owns the new
// entity and must delete it. With no curve the result is also true but entity is not written, so
// callers should set it to null beforehand, as the overload below does.
bool WzGe_NurbCurve3dImpl::isDegenerate(WzGeEntity3d*& entity, const WzGeTolerance& tol) const
{
    ensureDefinition();
    if (!m_curve)
        return true;
    const int r = WzSisl::degenerateTest(m_curve.get(), tol.pointValue);
    if (r < 0)
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return false;
    }
    if (r == 0)
        return false;
    entity = new WzGePosition3d(controlPointAt(0));
    return true;
}

bool WzGe_NurbCurve3dImpl::isDegenerate(WzGeEntityKind& kind, const WzGeTolerance& tol) const
{
    WzGeEntity3d* entity = nullptr;
    if (!isDegenerate(entity, tol))
        return false;
    // No control points: the curve is no more than a point.
    kind = entity ? entity->type() : kPosition3d;
    delete entity;
    return true;
}

// Compares the control points with the line through the two ends. With positive weights the curve
// stays inside the convex hull of its control points, so it is as close to the line as they are. A
// closed curve is ruled out first, because coinciding ends give the line no direction. line is
// written on success only.
bool WzGe_NurbCurve3dImpl::isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const
{
    ensureDefinition();
    if (!m_curve || isClosed(WzGeNurb::defaultTol()))
        return false;
    const WzGeLine3d candidate(startPoint(), endPoint());
    for (int i = 0, n = numControlPoints(); i < n; ++i)
        if (!candidate.isOn(controlPointAt(i), tol))
            return false;
    line = candidate;
    return true;
}

bool WzGe_NurbCurve3dImpl::isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const
{
    if (m_dimension == 2)
        return true;
    int deg;
    bool rational, periodic;
    WzGeKnotVector kv;
    WzArray<WzGePoint3d> cps;
    WzArray<double> w;
    getDefinitionData(deg, rational, periodic, kv, cps, w);
    return geFitPlaneToPoints(cps.asArrayPtr(), static_cast<std::int32_t>(cps.length()), plane, tol) == kGeOk;
}

WzGeBoundBlock3d WzGe_NurbCurve3dImpl::orthoBoundBlock() const
{
    WzArray<WzGePoint3d> samples;
    // samplingOf raises this tolerance for large curves: an extent of 1000 makes it 1e-5.
    appendSamplePoints(startParam(), endParam(), 1e-6, samples, nullptr);
    WzGeBoundBlock3d box(samples[0], samples[0]);
    for (std::uint32_t i = 1; i < samples.length(); ++i)
        box.extend(samples[i]);
    return box;
}

// Compares definitions, not shapes: the same path described with other knots or another degree is
// unequal. Differences are tested as "not within tolerance", so a NaN bound or knot also makes the
// curves unequal.
bool WzGe_NurbCurve3dImpl::isEqualTo(const WzGeEntity3dImpl& otherEntity, const WzGeTolerance& tol) const
{
    if (otherEntity.type() != type())
        return false;
    const auto* other = dynamic_cast<const WzGe_NurbCurve3dImpl*>(&otherEntity);
    if (!other || other->m_dimension != m_dimension)
        return false;
    const WzGeInterval& a = m_interval;
    const WzGeInterval& b = other->m_interval;
    const double itol = std::max(a.tolerance(), b.tolerance());
    if (a.isBoundedBelow() != b.isBoundedBelow() || a.isBoundedAbove() != b.isBoundedAbove())
        return false;
    if (a.isBoundedBelow() && !(std::fabs(a.lowerBound() - b.lowerBound()) <= itol))
        return false;
    if (a.isBoundedAbove() && !(std::fabs(a.upperBound() - b.upperBound()) <= itol))
        return false;
    if (m_periodic != other->m_periodic || m_evalModeFlag != other->m_evalModeFlag)
        return false;
    // When this curve has fit data, the comparison ends within this block, and neither control
    // points nor knots are looked at.
    if (hasFitData())
    {
        if (!other->hasFitData() || m_fitPoints.length() != other->m_fitPoints.length())
            return false;
        for (std::uint32_t i = 0; i < m_fitPoints.length(); ++i)
            if (!m_fitPoints[i].isEqualTo(other->m_fitPoints[i], WzGeNurb::defaultTol()))
                return false;
        if (!m_startTangent.isEqualTo(other->m_startTangent, tol) ||
            !m_endTangent.isEqualTo(other->m_endTangent, tol))
            return false;
        if (!(std::fabs(m_fitTolerance.pointValue - other->m_fitTolerance.pointValue) <= tol.pointValue))
            return false;
        return m_startTangentDefined == other->m_startTangentDefined &&
               m_endTangentDefined == other->m_endTangentDefined &&
               m_knotParameterization == other->m_knotParameterization;
    }
    int d1, d2;
    bool r1, r2, p1, p2;
    WzGeKnotVector k1, k2;
    WzArray<WzGePoint3d> c1, c2;
    WzArray<double> w1, w2;
    getDefinitionData(d1, r1, p1, k1, c1, w1);
    other->getDefinitionData(d2, r2, p2, k2, c2, w2);
    // The lengths must match before the loops below, which index both sets of arrays by the
    // lengths of the first.
    if (d1 != d2 || c1.length() != c2.length() || w1.length() != w2.length() ||
        k1.length() != k2.length())
        return false;
    for (std::uint32_t i = 0; i < c1.length(); ++i)
        if (!c1[i].isEqualTo(c2[i], WzGeNurb::defaultTol()))
            return false;
    // Weights are compared exactly, unlike points and knots, which have a tolerance.
    for (std::uint32_t i = 0; i < w1.length(); ++i)
        if (w1[i] != w2[i])
            return false;
    for (int i = 0; i < k1.length(); ++i)
        if (!(std::fabs(k1[i] - k2[i]) <= tol.pointValue))
            return false;
    return true;
}

// Fit data is kept only under a uniformly scaled orthogonal matrix without perspective: the fit
// points and tangents are transformed and the curve is interpolated again. For any other matrix
// the fit data is dropped and the control points are transformed directly.
WzGeEntity3dImpl& WzGe_NurbCurve3dImpl::transformBy(const WzGeMatrix3d& m)
{
    ensureDefinition();
    const double vtol = WzGeNurb::defaultTol().vectorValue;
    const bool noPerspective = std::fabs(m.entry[3][0]) <= vtol && std::fabs(m.entry[3][1]) <= vtol &&
                               std::fabs(m.entry[3][2]) <= vtol;
    if (hasFitData() && m.isUniScaledOrtho(WzGeNurb::defaultTol()) && noPerspective)
    {
        for (std::uint32_t i = 0; i < m_fitPoints.length(); ++i)
            m_fitPoints[i].transformBy(m);
        const double startLen = m_startTangent.length();
        const double endLen = m_endTangent.length();
        m_startTangent.transformBy(m);
        m_endTangent.transformBy(m);
        std::vector<std::pair<double, double>> segLens;
        for (FitDataSegment& seg : m_fitSegments)
        {
            for (std::uint32_t i = 0; i < seg.fitPoints.length(); ++i)
                seg.fitPoints[i].transformBy(m);
            segLens.emplace_back(seg.startTangent.length(), seg.endTangent.length());
            seg.startTangent.transformBy(m);
            seg.endTangent.transformBy(m);
        }
        const std::int32_t saved = m_knotParameterization;
        // The order matters here: custom knots are selected and the knot cache is filled while the
        // curve still exists, and only then is the curve reset and interpolated. The caller's
        // parameterization setting is put back afterwards.
        m_knotParameterization = CustomKnots;
        if (m_knotCache.isEmpty())
            knots();
        m_curve.reset();
        m_periodic = false;
        m_degreeOnly = false;
        interpolateFitData();
        m_knotParameterization = saved;
        // Gives a tangent back the length it had before the transformation while keeping its new
        // direction. Under a scale of 2, a tangent of length 3 enters the interpolation with
        // length 6 and is stored with length 3 again.
        auto restore = [](WzGeVector3d& v, double len) {
            WzGeStatus st;
            v.normalize(WzGeSettings::defaultTolerance, st);
            v *= len;
        };
        restore(m_startTangent, startLen);
        restore(m_endTangent, endLen);
        for (std::size_t i = 0; i < m_fitSegments.size(); ++i)
        {
            restore(m_fitSegments[i].startTangent, segLens[i].first);
            restore(m_fitSegments[i].endTangent, segLens[i].second);
        }
        return *this;
    }
    dropFitData();
    if (!m_curve)
        return *this;
    SISLCurve* c = m_curve.get();
    const int n = WzSisl::numControlPoints(c);
    const int dim = m_dimension;
    double* e = WzSisl::coefficients(c);
    const auto& E = m.entry;
    // Columns used for a planar curve: x, y and the translation.
    auto apply = [&](double x, double y, double z, double w, double out[4]) {
        if (dim == 3)
            for (int r = 0; r < 4; ++r)
                out[r] = E[r][0] * x + E[r][1] * y + E[r][2] * z + E[r][3] * w;
        else
            for (int r = 0; r < 4; ++r)
                out[r] = E[r][0] * x + E[r][1] * y + E[r][3] * w;
    };
    // A rational curve stores coordinates already multiplied by the weight, so the translation
    // must be multiplied by it too. The point x = 1 with weight 2 is stored as 2; moving it by 3
    // gives 2 + 3 * 2 = 8, and 8 / 2 = 4.
    if (double* h = WzSisl::homogeneous(c))
    {
        // Transform everything first; a weight that would stop being positive is refused.
        std::vector<double> newH(std::size_t(n) * (dim + 1));
        for (int i = 0; i < n; ++i)
        {
            const double* hp = h + std::size_t(i) * (dim + 1);
            double out[4];
            apply(hp[0], hp[1], dim == 3 ? hp[2] : 0.0, hp[dim], out);
            const double v = out[3];
            if (!(v > 0.0) || !std::isfinite(v))
            {
                WzGeNurb::report(eInvalidInput);
                return *this;
            }
            double* nh = newH.data() + std::size_t(i) * (dim + 1);
            for (int d = 0; d < dim; ++d)
                nh[d] = out[d];
            nh[dim] = v;
        }
        // Both arrays must change together: h holds the weighted coordinates and e the divided
        // ones, which controlPolygonExtent reads.
        for (int i = 0; i < n; ++i)
        {
            const double* nh = newH.data() + std::size_t(i) * (dim + 1);
            double* hp = h + std::size_t(i) * (dim + 1);
            for (int d = 0; d <= dim; ++d)
                hp[d] = nh[d];
            for (int d = 0; d < dim; ++d)
                e[std::size_t(i) * dim + d] = nh[d] / nh[dim];
        }
        return *this;
    }
    // When the last row is 0 0 0 1 within tolerance, the divisor is exactly 1, so rounding in that
    // row does not rescale the points. Otherwise each point is divided by its own out[3]: a lower
    // right entry of 2 without perspective halves it.
    const bool affine = noPerspective && std::fabs(E[3][3] - 1.0) <= vtol;
    for (int i = 0; i < n; ++i)
    {
        double* p = e + std::size_t(i) * dim;
        double out[4];
        apply(p[0], p[1], dim == 3 ? p[2] : 0.0, 1.0, out);
        const double div = affine ? 1.0 : out[3];
        for (int d = 0; d < dim; ++d)
            p[d] = out[d] / div;
    }
    return *this;
}

// Sums control points weighted by the first derivatives of the basis functions. x is used as
// given, without the wrapping or clamping of evalPoint, and a negative span yields the zero
// vector.
WzGeVector3d WzGe_NurbCurve3dImpl::evalFirstDerivative(double x) const
{
    if (!m_curve)
        return WzGeVector3d();
    const WzGeKnotVector& kv = knots();
    const int p = WzSisl::order(m_curve.get()) - 1;
    WzGeBasisTable table;
    const int span = evalBasisFunctionsAndDerivatives(kv, p, x, 1, table);
    if (span < 0)
        return WzGeVector3d();
    WzGeVector3d d;
    for (int i = 0; i <= p; ++i)
    {
        // Only p + 1 basis functions differ from zero on a span: for a cubic in span 5 they belong
        // to control points 2 to 5.
        const WzGePoint3d P = pointFromCoefficients(span - p + i);
        d += (P - WzGePoint3d::kOrigin) * table[1][i];
    }
    return d;
}
