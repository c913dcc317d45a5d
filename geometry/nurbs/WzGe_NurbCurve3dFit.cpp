// Fit data of the NURBS curve and the interpolation that builds its definition.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/nurbs/WzGeBasisFunctions.h"
#include "geometry/base/WzGeMatrix.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/nurbs/WzGe_NurbCurveShared.h"
#include "runtime/errors/WzError.h"


// Keeps fit points, end tangents, a tolerance and a knot rule beside the curve, and computes from
// them a cubic spline through the points. Most setters change this data and discard the built
// curve, so that it is interpolated again when next needed. interpolateFitData solves the open
// case and may pass on to smoothFitData, interpolatePeriodic solves the closed loop, and
// deriveFitData goes the other way, reading fit data off a finished curve. In the open case m fit
// points give m + 6 knots and m + 2 control points, with the parameter of fit point i at knot i +
// 3; much of the index arithmetic rests on this.
int WzGe_NurbCurve3dImpl::numFitPoints() const { return static_cast<int>(m_fitPoints.length()); }

// Succeeds even without fit data, as the rule is stored independently of the points.
bool WzGe_NurbCurve3dImpl::getFitKnotParameterization(std::int32_t& value) const
{
    value = m_knotParameterization;
    return true;
}

bool WzGe_NurbCurve3dImpl::getFitPointAt(int index, WzGePoint3d& point) const
{
    if (index < 0 || index >= numFitPoints())
        return false;
    point = m_fitPoints[static_cast<std::uint32_t>(index)];
    return true;
}

// The tolerance is written in either case; the result tells whether there is fit data for it to
// apply to.
bool WzGe_NurbCurve3dImpl::getFitTolerance(WzGeTolerance& tol) const
{
    tol = m_fitTolerance;
    return hasFitData();
}

// The vectors are copied even if undefined, so use the flags to decide whether each one counts.
// The result is true if at least one does.
bool WzGe_NurbCurve3dImpl::getFitTangents(WzGeVector3d& start, WzGeVector3d& end,
                                          bool& startDefined, bool& endDefined) const
{
    start = m_startTangent;
    end = m_endTangent;
    startDefined = m_startTangentDefined;
    endDefined = m_endTangentDefined;
    return m_startTangentDefined || m_endTangentDefined;
}

bool WzGe_NurbCurve3dImpl::getFitTangents(WzGeVector3d& start, WzGeVector3d& end) const
{
    start = m_startTangent;
    end = m_endTangent;
    return m_startTangentDefined || m_endTangentDefined;
}

// Leaves the outputs untouched when there is no fit data, unlike the overload without the knot
// rule, which fills them first and reports through its result.
bool WzGe_NurbCurve3dImpl::getFitData(WzArray<WzGePoint3d>& fitPoints, WzGeTolerance& tol,
                                      bool& tangentsExist, WzGeVector3d& start, WzGeVector3d& end,
                                      std::int32_t& knotParam) const
{
    if (!hasFitData())
        return false;
    fitPoints = m_fitPoints;
    tol = m_fitTolerance;
    tangentsExist = m_startTangentDefined || m_endTangentDefined;
    start = m_startTangent;
    end = m_endTangent;
    knotParam = m_knotParameterization;
    return true;
}

bool WzGe_NurbCurve3dImpl::getFitData(WzArray<WzGePoint3d>& fitPoints, WzGeTolerance& tol,
                                      bool& tangentsExist, WzGeVector3d& start,
                                      WzGeVector3d& end) const
{
    fitPoints = m_fitPoints;
    tol = m_fitTolerance;
    start = m_startTangent;
    end = m_endTangent;
    tangentsExist = true;
    return hasFitData();
}

bool WzGe_NurbCurve3dImpl::setFitPointAt(int index, const WzGePoint3d& point)
{
    // The segments describe the curve piece by piece for the former points, so they are invalid
    // once a point changes.
    m_fitSegments.clear();
    if (index < 0 || index >= numFitPoints() || !WzGeNurb::finitePoint(point))
        return false;
    resetDefinition();
    m_fitPoints[static_cast<std::uint32_t>(index)] = point;
    return true;
}

// An index equal to the point count appends. True is also returned when the point is skipped as a
// duplicate, so the count need not have grown.
bool WzGe_NurbCurve3dImpl::addFitPointAt(int index, const WzGePoint3d& point)
{
    m_fitSegments.clear();
    const int n = numFitPoints();
    if (index < 0 || index > n || !WzGeNurb::finitePoint(point) || n >= WzGeNurb::kMaxFitPoints)
        return false;
    if (n == 0)
    {
        resetDefinition();
        m_fitPoints.insertAt(static_cast<std::uint32_t>(index), point);
        return true;
    }
    // Compares with the point now at the index, or with the last one when appending: with 4
    // points, index 4 is checked against point 3. A coincident neighbour would produce a chord of
    // no length and thus a repeated knot.
    const WzGePoint3d& neighbour = m_fitPoints[static_cast<std::uint32_t>(index == n ? n - 1 : index)];
    if (neighbour.isEqualTo(point, m_fitTolerance))
        return true;
    resetDefinition();
    m_fitPoints.insertAt(static_cast<std::uint32_t>(index), point);
    return true;
}

bool WzGe_NurbCurve3dImpl::deleteFitPointAt(int index)
{
    m_fitSegments.clear();
    if (index < 0 || index >= numFitPoints())
        return false;
    resetDefinition();
    m_fitPoints.removeAt(static_cast<std::uint32_t>(index));
    return true;
}

bool WzGe_NurbCurve3dImpl::setFitTolerance(const WzGeTolerance& tol)
{
    if (!hasFitData())
        return false;
    resetDefinition();
    m_fitTolerance = tol;
    return true;
}

bool WzGe_NurbCurve3dImpl::setFitKnotParameterization(std::int32_t value)
{
    m_fitSegments.clear();
    if (!hasFitData())
        return false;
    // Called for its effect on m_knotCache, not for its result. It must run before the rule
    // changes and the curve is reset, so that the custom knots start out as those of the present
    // curve.
    if (value == CustomKnots)
        knots();
    m_knotParameterization = value;
    resetDefinition();
    return true;
}

// The flags decide whether a vector is imposed on the spline; an unflagged end is solved with zero
// second derivative instead.
bool WzGe_NurbCurve3dImpl::setFitTangents(const WzGeVector3d& start, const WzGeVector3d& end,
                                          bool startDefined, bool endDefined)
{
    m_fitSegments.clear();
    if (!hasFitData())
        return false;
    resetDefinition();
    m_startTangent = start;
    m_endTangent = end;
    m_startTangentDefined = startDefined;
    m_endTangentDefined = endDefined;
    return true;
}

// A vector of zero length stands for "not given" here.
bool WzGe_NurbCurve3dImpl::setFitTangents(const WzGeVector3d& start, const WzGeVector3d& end)
{
    return setFitTangents(start, end, !start.isZeroLength(WzGeNurb::defaultTol()),
                          !end.isZeroLength(WzGeNurb::defaultTol()));
}

// Copies the points without consecutive duplicates. Each is compared with the last one kept, not
// with its predecessor in the input, so a slow drift is not swallowed; a closing point equal to
// the first also stays. The argument must not be m_fitPoints itself, which is emptied first.
void WzGe_NurbCurve3dImpl::setFitPointsUnique(const WzArray<WzGePoint3d>& points)
{
    m_fitPoints.setLogicalLength(0);
    const bool custom = m_knotParameterization == CustomKnots && !m_knotCache.isEmpty();
    // The knot of input point i sits at i + 3 of the custom knots; a dropped point
    // takes its own knot with it (removing at the unadjusted position i + 3 after
    // earlier removals would take the knot of a later point). Marked here and
    // removed in one pass.
    std::vector<bool> dropKnot(custom ? std::size_t(m_knotCache.length()) : 0, false);
    bool anyDropped = false;
    for (std::uint32_t i = 0; i < points.length(); ++i)
    {
        if (!m_fitPoints.isEmpty() &&
            points[i].isEqualTo(m_fitPoints[m_fitPoints.length() - 1], WzGeNurb::defaultTol()))
        {
            // Points A, A, B with knots 0,0,0,0,2,5,5,5,5: input point 1 is dropped and takes knot
            // 4, the 2, with it, leaving 8 knots for 2 points. The bound covers a cache too short
            // to hold a knot for this point.
            if (custom && std::size_t(i) + 3 < dropKnot.size())
            {
                dropKnot[i + 3] = true;
                anyDropped = true;
            }
            continue;
        }
        m_fitPoints.append(points[i]);
    }
    if (anyDropped)
    {
        WzArray<double> kept;
        for (int i = 0; i < m_knotCache.length(); ++i)
            if (!dropKnot[std::size_t(i)])
                kept.append(m_knotCache[i]);
        m_knotCache = WzGeKnotVector(kept, m_knotCache.tolerance());
    }
}

WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::setFitData(const WzArray<WzGePoint3d>& fitPoints,
                                                       const WzGeVector3d& startTangent,
                                                       const WzGeVector3d& endTangent,
                                                       const WzGeTolerance& tol)
{
    // Checks come before any change, so rejected input leaves the previous data intact.
    for (std::uint32_t i = 0; i < fitPoints.length(); ++i)
        if (!WzGeNurb::finitePoint(fitPoints[i]))
        {
            WzGeNurb::report(eInvalidInput);
            return *this;
        }
    // Testing the squared length also rejects finite but enormous tangents, since 1e200 squared
    // overflows to infinity.
    if (fitPoints.length() > static_cast<std::uint32_t>(WzGeNurb::kMaxFitPoints) ||
        !std::isfinite(startTangent.lengthSqrd()) || !std::isfinite(endTangent.lengthSqrd()))
    {
        WzGeNurb::report(eInvalidInput);
        return *this;
    }
    // Custom knots are kept, and taken from the present curve if none are cached, which must
    // happen before m_curve is released. Under another rule the cache is emptied, as the knots
    // will follow from the new points.
    if (m_knotParameterization == CustomKnots)
    {
        if (m_knotCache.isEmpty())
            knots();
    }
    else
        m_knotCache.setLogicalLength(0);
    m_curve.reset();
    m_periodic = false;
    m_degreeOnly = false;
    // Runs after the cache is settled because it may remove knots from it along with duplicate
    // points.
    setFitPointsUnique(fitPoints);
    m_startTangent = startTangent;
    m_endTangent = endTangent;
    m_fitTolerance = tol;
    m_startTangentDefined = !startTangent.isZeroLength(WzGeNurb::defaultTol());
    m_endTangentDefined = !endTangent.isZeroLength(WzGeNurb::defaultTol());
    m_fitSegments.clear();
    return *this;
}

// The points are stored first and the rule is set second. Switching to custom knots therefore
// captures knots computed for the new points.
WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::setFitData(const WzArray<WzGePoint3d>& fitPoints,
                                                       const WzGeVector3d& startTangent,
                                                       const WzGeVector3d& endTangent,
                                                       std::int32_t knotParam,
                                                       const WzGeTolerance& tol)
{
    setFitData(fitPoints, startTangent, endTangent, tol);
    setFitKnotParameterization(knotParam);
    return *this;
}

// Replaces points and tolerance but leaves the tangents and their flags as they were.
WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::setFitData(int, const WzArray<WzGePoint3d>& fitPoints,
                                                       const WzGeTolerance& tol)
{
    for (std::uint32_t i = 0; i < fitPoints.length(); ++i)
        if (!WzGeNurb::finitePoint(fitPoints[i]))
        {
            WzGeNurb::report(eInvalidInput);
            return *this;
        }
    if (fitPoints.length() > static_cast<std::uint32_t>(WzGeNurb::kMaxFitPoints))
    {
        WzGeNurb::report(eInvalidInput);
        return *this;
    }
    if (m_knotParameterization == CustomKnots)
    {
        if (m_knotCache.isEmpty())
            knots();
    }
    else
        m_knotCache.setLogicalLength(0);
    m_curve.reset();
    m_periodic = false;
    m_degreeOnly = false;
    setFitPointsUnique(fitPoints);
    m_fitTolerance = tol;
    m_fitSegments.clear();
    return *this;
}

WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::setFitData(const WzGeKnotVector& knotVector,
                                                       const WzArray<WzGePoint3d>& fitPoints,
                                                       const WzGeVector3d& startTangent,
                                                       const WzGeVector3d& endTangent,
                                                       const WzGeTolerance& tol, bool periodic)
{
    // Each fit point owns one knot, and three extra copies at either end make up the 6. Checked in
    // 64 bits so that a large point count cannot wrap.
    if (static_cast<std::int64_t>(knotVector.length()) != std::int64_t(fitPoints.length()) + 6)
    {
        WzGeNurb::report(eInvalidInput);
        return *this;
    }
    // Both must be set before the call below, which empties the cache unless the rule is
    // CustomKnots.
    m_knotCache = knotVector;
    m_knotParameterization = CustomKnots;
    setFitData(fitPoints, startTangent, endTangent, tol);
    // Assigned last because the delegated call clears the flag.
    m_periodic = periodic;
    return *this;
}

// Turns a fitted curve into one held by its definition alone. The result tells whether there was
// fit data to remove; calling it again is harmless.
bool WzGe_NurbCurve3dImpl::dropFitData()
{
    if (!hasFitData())
        return false;
    // The curve has to be built while the fit points still exist, or it would be lost with them.
    ensureDefinition();
    m_fitPoints.setLogicalLength(0);
    m_startTangentDefined = false;
    m_endTangentDefined = false;
    m_startTangent = WzGeVector3d();
    m_endTangent = WzGeVector3d();
    m_fitSegments.clear();
    return true;
}

void WzGe_NurbCurve3dImpl::set(int degreeValue, const WzArray<WzGePoint3d>& controlPoints,
                               const WzGeKnotVector& knotVector, const WzArray<double>& weights,
                               const WzArray<WzGePoint3d>& fitPoints,
                               const WzGeVector3d& startTangent, const WzGeVector3d& endTangent,
                               bool startTangentDefined, bool endTangentDefined, bool periodic,
                               const WzGeTolerance& fitTolerance)
{
    set(degreeValue, knotVector, controlPoints, weights, periodic);
    // The definition is already in place at this point, so bad fit points leave the curve without
    // the new fit data. Otherwise the data is attached without a reset, and the given control
    // points remain the curve.
    for (std::uint32_t i = 0; i < fitPoints.length(); ++i)
        if (!WzGeNurb::finitePoint(fitPoints[i]))
        {
            WzGeNurb::report(eInvalidInput);
            return;
        }
    setFitPointsUnique(fitPoints);
    m_fitSegments.clear();
    m_startTangent = startTangent;
    m_endTangent = endTangent;
    m_startTangentDefined = startTangentDefined;
    m_endTangentDefined = endTangentDefined;
    m_fitTolerance = fitTolerance;
}

// Fit parameters u_0 .. u_(m-1) as the knot vector u_0 x4, u_1 .. u_(m-2), u_(m-1) x4.
bool WzGe_NurbCurve3dImpl::fitParameters(WzGeKnotVector& kv) const
{
    // Sums a step per chord, starting from 0. Points at 0, 4 and 13 on a line give
    // 0,0,0,0,4,13,13,13,13 by chord length and 0,0,0,0,2,5,5,5,5 by its square root.
    const int m = numFitPoints();
    kv.setLogicalLength(m + 6);
    double* k = kv.asArrayPtr();
    for (int i = 0; i < m + 6; ++i)
        k[i] = 0.0;
    for (int i = 1; i <= m - 1; ++i)
    {
        const double dist = m_fitPoints[static_cast<std::uint32_t>(i - 1)].distanceTo(
            m_fitPoints[static_cast<std::uint32_t>(i)]);
        double step = 0.0;
        switch (m_knotParameterization)
        {
        case ChordLength: step = dist; break;
        case SqrtChordLength: step = std::sqrt(dist); break;
        case UniformKnots: step = 1.0; break;
        // Other values have no rule of their own: chord length is the natural choice.
        default: step = dist; break;
        }
        k[i + 3] = k[i + 2] + step;
    }
    // Repeats the last parameter three more times, so that the spline ends exactly on its last
    // control point.
    for (int i = m + 3; i <= m + 5; ++i)
        k[i] = k[m + 2];
    // Coordinates can be finite while their distances or the sum overflow; such knots are refused
    // here.
    for (int i = 0; i < m + 6; ++i)
        if (!std::isfinite(k[i]))
            return false;
    return true;
}

// Finds m + 2 control points from m point conditions and one extra condition at each end. Fewer
// than two points, or a rule of NoKnotParameterization, leave the definition as it is.
void WzGe_NurbCurve3dImpl::interpolateFitData()
{
    const int m = numFitPoints();
    if (m < 2 || m_knotParameterization == NoKnotParameterization)
        return;
    WzGeKnotVector work(1e-10);
    if (m_knotParameterization == CustomKnots)
    {
        // Segments are present when the curve has interior corners that one smooth spline cannot
        // pass through; each is then solved separately.
        if (!m_fitSegments.empty())
        {
            interpolatePiecewise();
            return;
        }
        // Custom knots are usable only if their count matches the points. Otherwise the rule
        // itself changes to chord length, and this lasts beyond the present call.
        if (m_knotCache.length() == m + 6)
        {
            work = m_knotCache;
            work.setTolerance(1e-10);
        }
        else
        {
            m_knotParameterization = ChordLength;
            m_knotCache.setLogicalLength(0);
        }
    }
    if (work.isEmpty() && !fitParameters(work))
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }
    // Custom knots come from outside: they must be usable numbers in order.
    for (int i = 0; i < work.length(); ++i)
        if (!std::isfinite(work[i]) || (i > 0 && work[i] < work[i - 1]))
        {
            WzGeNurb::report(eGeneralModelingFailure);
            return;
        }

    const int n = m + 2;
    auto u = [&](int i) { return work[i + 3]; };
    auto Q = [&](int i) { return m_fitPoints[static_cast<std::uint32_t>(i)]; };
    WzGeTridiagonalMatrix sys;
    sys.setDimension(n);
    double* k = sys.data;
    // The matrix holds three numbers per row with the diagonal of row r at 3r, so row 1 uses
    // entries 2, 3 and 4. A(0) and C(m + 1) would lie outside the matrix and are not written.
    auto A = [k](int row) -> double& { return k[3 * row - 1]; };
    auto B = [k](int row) -> double& { return k[3 * row]; };
    auto C = [k](int row) -> double& { return k[3 * row + 1]; };
    WzArray<WzGePoint3d> rhs, result;
    rhs.setLogicalLength(static_cast<std::uint32_t>(n));
    result.setLogicalLength(static_cast<std::uint32_t>(n));

    // A clamped spline starts at its first control point, so that point is simply the first fit
    // point.
    B(0) = 1.0;
    C(0) = 0.0;
    rhs[0] = Q(0);
    if (m_startTangentDefined)
    {
        // States that P1 - P0 equals the tangent times a third of the first span, because the end
        // derivative of a clamped cubic is 3 (P1 - P0) / (u1 - u0). A tangent of (6, 0, 0) over a
        // span of 2 gives an offset of (4, 0, 0).
        A(1) = -1.0;
        B(1) = 1.0;
        C(1) = 0.0;
        rhs[1] = WzGePoint3d::kOrigin + m_startTangent * ((u(1) - u(0)) / 3.0);
    }
    else
    {
        // With no tangent the second derivative is set to zero at the end. Only the first three
        // basis functions contribute there; the origin serves as the zero vector.
        A(1) = evalBasisSecondDerivative(work, 0, 3, u(0));
        B(1) = evalBasisSecondDerivative(work, 1, 3, u(0));
        C(1) = evalBasisSecondDerivative(work, 2, 3, u(0));
        rhs[1] = WzGePoint3d::kOrigin;
    }
    // Interior fit points 1 to m - 2. At a simple knot just three cubic basis functions differ
    // from zero, which is what keeps the system tridiagonal. With two fit points the loop is empty
    // and the end rows suffice.
    for (int row = 2; row <= m - 1; ++row)
    {
        const int i = row - 1;
        A(row) = evalBasisFunction(work, i, 3, u(i));
        B(row) = evalBasisFunction(work, i + 1, 3, u(i));
        C(row) = evalBasisFunction(work, i + 2, 3, u(i));
        rhs[static_cast<std::uint32_t>(row)] = Q(i);
    }
    if (m_endTangentDefined)
    {
        // Mirror of the start: the last control point minus the one before it equals the tangent
        // times a third of the last span.
        A(m) = 0.0;
        B(m) = -1.0;
        C(m) = 1.0;
        rhs[static_cast<std::uint32_t>(m)] =
            WzGePoint3d::kOrigin + m_endTangent * ((u(m - 1) - u(m - 2)) / 3.0);
    }
    else
    {
        A(m) = evalBasisSecondDerivative(work, m - 1, 3, u(m - 1));
        B(m) = evalBasisSecondDerivative(work, m, 3, u(m - 1));
        C(m) = evalBasisSecondDerivative(work, m + 1, 3, u(m - 1));
        rhs[static_cast<std::uint32_t>(m)] = WzGePoint3d::kOrigin;
    }
    A(m + 1) = 0.0;
    B(m + 1) = 1.0;
    rhs[static_cast<std::uint32_t>(m + 1)] = Q(m - 1);

    if (!sys.solve(rhs, result))
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }
    setDefinition(3, work.getPtr(), work.length(), work.tolerance(), result.asArrayPtr(), n,
                  nullptr, false, false);
    // Smoothing moves interior points alone, so it needs at least three fit points and a tolerance
    // that is not practically zero.
    if (m_curve && m_fitTolerance.pointValue > 1e-10 && m > 2)
        smoothFitData();
}

// Simplifies the spline within the fit tolerance. A single cubic is drawn from end to end,
// interior fit points are pulled towards it by at most the tolerance, and the moved points are
// interpolated again. The stored fit points do not change.
void WzGe_NurbCurve3dImpl::smoothFitData()
{
    const int m = numFitPoints();
    double s, e;
    if (!sislRange(s, e) || !(e > s))
        return;
    // A missing tangent is read off the spline just built, a tiny step inside the range.
    const WzGeVector3d Cs = m_startTangentDefined ? m_startTangent : evalFirstDerivative(s + 1e-10);
    const WzGeVector3d Ce = m_endTangentDefined ? m_endTangent : evalFirstDerivative(e - 1e-10);
    // Control points a third of the range along the tangents give the single cubic the same end
    // derivatives, measured over the full range.
    const double g = (e - s) / 3.0;
    const WzGePoint3d Q0 = m_fitPoints[0];
    const WzGePoint3d Qn = m_fitPoints[static_cast<std::uint32_t>(m - 1)];

    WzGe_NurbCurve3dImpl bezier(3);
    {
        WzArray<WzGePoint3d> cp;
        cp.append(Q0);
        cp.append(Q0 + Cs * g);
        cp.append(Qn - Ce * g);
        cp.append(Qn);
        const double bk[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        bezier.setDefinition(3, bk, 8, 1e-10, cp.asArrayPtr(), 4, nullptr, false, true);
    }
    double bs, be;
    if (!bezier.sislRange(bs, be))
        return;
    // Maps a curve parameter to the cubic's own range. A curve range of 2 to 6 gives 0.25, so
    // parameter 3 lands at 0.25.
    const double f = (be - bs) / (e - s);
    double D = m_fitTolerance.pointValue;
    // For a closed curve the allowed shift is kept below the longest chord: a tolerance of 5 with
    // a longest chord of 2 becomes 1.8.
    if (Q0.isEqualTo(Qn, WzGeNurb::defaultTol()))
    {
        double longest = 0.0;
        for (int i = 1; i < m; ++i)
            longest = std::max(longest, m_fitPoints[static_cast<std::uint32_t>(i - 1)].distanceTo(
                                            m_fitPoints[static_cast<std::uint32_t>(i)]));
        D = std::min(D, 0.9 * longest);
    }
    WzArray<WzGePoint3d> R;
    R.append(Q0);
    for (int i = 1; i <= m - 2; ++i)
    {
        const double t = bs + (knotAt(i + 3) - s) * f;
        const WzGePoint3d Bp = bezier.evaluateAt(t, 0);
        const WzGePoint3d Qi = m_fitPoints[static_cast<std::uint32_t>(i)];
        const WzGeVector3d v = Bp - Qi;
        const double len = v.length();
        // A cubic point within reach replaces the fit point; otherwise the fit point moves exactly
        // D towards it. With D = 0.5 and a distance of 2, it covers a quarter of the way.
        R.append(len <= D ? Bp : Qi + v * (D / len));
    }
    R.append(Qn);

    WzGe_NurbCurve3dImpl temp(3);
    temp.setFitData(R, Cs, Ce, WzGeNurb::defaultTol());
    temp.setFitKnotParameterization(m_knotParameterization);
    int deg;
    bool rational, periodic;
    WzGeKnotVector kv;
    WzArray<WzGePoint3d> cps;
    WzArray<double> w;
    temp.getDefinitionData(deg, rational, periodic, kv, cps, w);
    // If nothing could be built from the moved points, the unsmoothed definition stays in place.
    if (cps.isEmpty())
        return;
    setDefinition(deg, kv.getPtr(), kv.length(), kv.tolerance(), cps.asArrayPtr(),
                  static_cast<int>(cps.length()), nullptr, false, false);
}

// Solves each segment as a spline of its own and strings the control points together under the
// knots of the whole curve in m_knotCache.
void WzGe_NurbCurve3dImpl::interpolatePiecewise()
{
    WzArray<WzGePoint3d> accumulated;
    for (std::size_t r = 0; r < m_fitSegments.size(); ++r)
    {
        const FitDataSegment& seg = m_fitSegments[r];
        WzGe_NurbCurve3dImpl piece(3, seg.fitPoints, seg.startTangent, seg.endTangent, true, true,
                                   CustomKnots, WzGeNurb::defaultTol());
        // Must be set before getDefinitionData, which triggers the interpolation that reads these
        // knots.
        piece.m_knotCache = seg.knots;
        int deg;
        bool rational, periodic;
        WzGeKnotVector kv;
        WzArray<WzGePoint3d> cps;
        WzArray<double> w;
        piece.getDefinitionData(deg, rational, periodic, kv, cps, w);
        std::uint32_t count = cps.length();
        // Neighbouring segments share their joint, so it is taken from the later one. Two segments
        // of 4 control points give 3 + 4 = 7, which fits the 11 knots 0,0,0,0,1,1,1,2,2,2,2.
        if (r + 1 < m_fitSegments.size() && count > 0)
            --count;
        for (std::uint32_t i = 0; i < count; ++i)
            accumulated.append(cps[i]);
    }
    setDefinition(3, m_knotCache.getPtr(), m_knotCache.length(), m_knotCache.tolerance(),
                  accumulated.asArrayPtr(), static_cast<int>(accumulated.length()), nullptr, false,
                  false);
}

// Reads fit points, tangents and, at sharp joints, separate segments off an existing curve, so
// that it can be edited through fit data. The work is done on a cubic form of the curve.
bool WzGe_NurbCurve3dImpl::deriveFitData(std::int32_t knotParam)
{
    if (!m_curve)
        return false;
    WzSisl::CurvePtr own;
    const int deg = degree();
    // Above degree 3 a cubic approximation stands in for the curve, whose original is held in own
    // and put back at the end. Below degree 3 the curve itself is elevated and stays that way,
    // with its shape unchanged.
    if (deg > 3)
    {
        WzSisl::CurvePtr approx = WzSisl::approximateCubic(m_curve.get(), 1e-6, 12);
        if (!approx || WzSisl::order(approx.get()) != 4)
            return false;
        own = std::move(m_curve);
        m_curve = std::move(approx);
    }
    else if (deg < 3)
        elevateDegree(3 - deg);
    dropFitData();
    const int n = numControlPoints();
    WzArray<double> distinct;
    WzArray<int> mult;
    const WzGeKnotVector kv = knots();
    kv.getDistinctKnots(distinct, &mult);
    const int c = static_cast<int>(distinct.length());

    m_fitSegments.clear();
    // A working copy from which segments are split off front to back; it shrinks to the tail while
    // this curve stays whole.
    std::unique_ptr<WzGe_NurbCurve3dImpl> rest(new WzGe_NurbCurve3dImpl(*this));
    bool splitMade = false;
    for (int j = 1; j <= c - 2; ++j)
    {
        // A cubic need only be continuous in position at a triple knot, so its direction may jump
        // there. One smooth interpolating spline could not reproduce that, hence the split.
        if (mult[static_cast<std::uint32_t>(j)] != 3)
            continue;
        WzGe_NurbCurve3dImpl* a = nullptr;
        WzGe_NurbCurve3dImpl* b = nullptr;
        rest->getSplitCurves(distinct[static_cast<std::uint32_t>(j)], a, b);
        std::unique_ptr<WzGe_NurbCurve3dImpl> first(a), second(b);
        // A failed split discards the segments collected so far, since a partial list would not
        // cover the curve.
        if (!first || !second)
        {
            m_fitSegments.clear();
            splitMade = false;
            break;
        }
        // The piece has no triple knot inside, as it was cut at the first one met, so this
        // recursion goes one level deep.
        first->deriveFitData(CustomKnots);
        FitDataSegment seg;
        first->getFitData(seg.fitPoints, seg.fitTolerance, seg.tangentsGiven, seg.startTangent,
                          seg.endTangent);
        seg.knots = first->knots();
        m_fitSegments.push_back(seg);
        rest = std::move(second);
        splitMade = true;
    }
    // What remains after the last cut is the final segment; without it the list would stop short
    // of the curve's end.
    if (splitMade)
    {
        rest->deriveFitData(ChordLength);
        FitDataSegment seg;
        rest->getFitData(seg.fitPoints, seg.fitTolerance, seg.tangentsGiven, seg.startTangent,
                         seg.endTangent);
        seg.knots = rest->knots();
        m_fitSegments.push_back(seg);
    }

    // One fit point per distinct knot, the ends being the first and last control points. Knots
    // 0,0,0,0,1,2,3,3,3,3 give points at 0, 1, 2 and 3, which fits the m + 6 rule with 10 knots.
    m_fitPoints.setLogicalLength(0);
    m_fitPoints.append(controlPointAt(0));
    for (int j = 1; j <= c - 2; ++j)
        m_fitPoints.append(evalPoint(distinct[static_cast<std::uint32_t>(j)]));
    if (c >= 2)
        m_fitPoints.append(controlPointAt(n - 1));
    const WzGeVector3d legStart = controlPointAt(1) - controlPointAt(0);
    const WzGeVector3d legEnd = controlPointAt(n - 1) - controlPointAt(n - 2);
    // Reverses the tangent rule of interpolateFitData: a first leg of (4, 0, 0) over a span of 2
    // gives (6, 0, 0). A leg of zero length has no direction, so the end stays without a tangent.
    if (!legStart.isZeroLength(WzGeNurb::defaultTol()))
    {
        m_startTangentDefined = true;
        const double span = knotAt(4) - knotAt(3);
        m_startTangent = span != 0.0 ? legStart * (3.0 / span) : WzGeVector3d();
    }
    if (!legEnd.isZeroLength(WzGeNurb::defaultTol()))
    {
        m_endTangentDefined = true;
        const double span = knotAt(n) - knotAt(n - 1);
        m_endTangent = span != 0.0 ? legEnd * (3.0 / span) : WzGeVector3d();
    }
    m_knotParameterization = knotParam;
    // Puts back the curve of higher degree; the fit data keeps describing its cubic approximation.
    if (own)
        m_curve = std::move(own);
    return true;
}

// Interpolates the fit points as a closed loop. Instead of end tangents, the conditions are that
// the last three control points repeat the first three and that the knot spans continue around the
// seam.
void WzGe_NurbCurve3dImpl::interpolatePeriodic()
{
    m_fitSegments.clear();
    if (numFitPoints() < 2)
        return;
    const WzGePoint3d first = m_fitPoints[0];
    const WzGePoint3d last = m_fitPoints[m_fitPoints.length() - 1];
    // The loop needs its first point repeated at the end, so it is added if absent. Data that
    // already closes with equal nonzero tangents is left as it is.
    if (!first.isEqualTo(last, WzGeNurb::defaultTol()))
        m_fitPoints.append(first);
    else if (!m_startTangent.isZeroLength(WzGeNurb::defaultTol()) && !m_endTangent.isZeroLength(WzGeNurb::defaultTol()) &&
             m_startTangent.isEqualTo(m_endTangent, WzGeNurb::defaultTol()))
        return;
    // Counted after the closing point may have been added, so m includes it.
    const int m = numFitPoints();
    m_startTangentDefined = false;
    m_endTangentDefined = false;
    m_startTangent = WzGeVector3d();
    m_endTangent = WzGeVector3d();
    m_fitTolerance = WzGeTolerance(0.0, 0.0);
    if (m_knotParameterization == NoKnotParameterization)
        return;
    // The dense system costs m^3; a spline with more points than this is refused.
    if (m > WzGeNurb::kMaxPeriodicFitPoints)
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }
    WzGeKnotVector kv(1e-10);
    if (m_knotParameterization == CustomKnots && m_knotCache.length() == m + 6)
    {
        kv = m_knotCache;
        kv.setTolerance(1e-10);
    }
    else if (!fitParameters(kv))
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }
    const int L = kv.length();
    // Replaces the repeated end knots with spans borrowed from the opposite end. Parameters 0, 1,
    // 3, 6 become -6,-5,-3,0,1,3,6,7,9,12: after 6 come the first spans 1, 2, 3, and before 0 the
    // last spans 3, 2, 1. Each step builds on the knot set by the step before.
    for (int k = 0; k <= 2; ++k)
    {
        kv.at(L - 3 + k) = kv[L - 4 + k] + (kv[4 + k] - kv[3 + k]);
        kv.at(2 - k) = kv[3 - k] - (kv[m + 2 - k] - kv[m + 1 - k]);
    }
    for (int i = 0; i < L; ++i)
        if (!std::isfinite(kv[i]) || (i > 0 && kv[i] < kv[i - 1]))
        {
            WzGeNurb::report(eGeneralModelingFailure);
            return;
        }
    const int n = m + 2;
    WzGeMatrix mat(n);
    // Wanted for the zeros off the diagonal; the diagonal entries are all overwritten below.
    mat.setToIdentity();
    WzArray<WzGePoint3d> rhs, result;
    rhs.setLogicalLength(static_cast<std::uint32_t>(n));
    result.setLogicalLength(static_cast<std::uint32_t>(n));
    // One equation per distinct fit point; the closing point is left out because it repeats the
    // first. The first index of an entry is the control point and the second is the equation.
    for (int j = 0; j <= m - 2; ++j)
    {
        const double t = kv[j + 3];
        for (int c = 0; c < 3; ++c)
            mat.entry(static_cast<std::uint32_t>(j + c), static_cast<std::uint32_t>(j)) =
                evalBasisFunction(kv, j + c, 3, t);
        rhs[static_cast<std::uint32_t>(j)] = m_fitPoints[static_cast<std::uint32_t>(j)];
    }
    // The three remaining equations tie control points m - 1, m and m + 1 to 0, 1 and 2. With m =
    // 4, points 3, 4 and 5 equal points 0, 1 and 2, which makes the curve join itself smoothly.
    for (int i = m - 1; i <= m + 1; ++i)
    {
        mat.entry(static_cast<std::uint32_t>(i - m + 1), static_cast<std::uint32_t>(i)) = 1.0;
        mat.entry(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i)) = -1.0;
        rhs[static_cast<std::uint32_t>(i)] = WzGePoint3d::kOrigin;
    }
    if (!mat.invert())
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }
    mat.multiply(rhs, result);
    setDefinition(3, kv.getPtr(), kv.length(), 1e-10, result.asArrayPtr(), n, nullptr, true, false);
}
