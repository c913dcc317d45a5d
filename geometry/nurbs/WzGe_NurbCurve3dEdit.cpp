// Editing operations of the NURBS curve.

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/nurbs/WzGeBasisFunctions.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/nurbs/WzGe_NurbCurveShared.h"
#include "runtime/errors/WzError.h"


// Changes an existing curve in place: knots, degree, weights, control points, direction, trimming,
// splitting, joining and closing. Kernel operations produce a separate curve that replaces m_curve
// after success, while edits to control points copy the definition into arrays, alter them and
// feed them back through set. Operations that change the shape usually call dropFitData first,
// because a later rebuild from fit points would undo the edit. Failures are either reported
// through WzGeNurb::report with the object returned, or signalled by a false result.
WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::insertKnot(double param)
{
    ensureDefinition();
    if (!m_curve)
        return *this;
    WzSisl::CurvePtr result = WzSisl::insertKnot(m_curve.get(), param);
    if (!result)
    {
        WzGeNurb::report(std::isfinite(param) ? eInvalidInput : eInvalidInput);
        return *this;
    }
    m_curve = std::move(result);
    return *this;
}

// Unlike insertKnot, a parameter that already lies on a knot is left alone, so its multiplicity
// does not grow.
WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::addKnot(double param)
{
    int deg;
    bool rational, periodic;
    WzGeKnotVector kv;
    WzArray<WzGePoint3d> cps;
    WzArray<double> w;
    getDefinitionData(deg, rational, periodic, kv, cps, w);
    if (kv.isOn(param))
        return *this;
    return insertKnot(param);
}

WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::elevateDegree(int increase)
{
    ensureDefinition();
    if (!m_curve || increase == 0)
        return *this;
    // The sum is widened so that a huge increase cannot overflow before the limit check. Order is
    // degree + 1: a cubic with increase 2 asks for order 4 + 2 = 6.
    const long long newOrder = static_cast<long long>(WzSisl::order(m_curve.get())) + increase;
    if (increase < 0 || newOrder > WzSisl::kMaxOrder)
    {
        WzGeNurb::report(eInvalidInput);
        return *this;
    }
    WzSisl::CurvePtr result = WzSisl::raiseOrder(m_curve.get(), static_cast<int>(newOrder));
    if (!result)
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return *this;
    }
    m_curve = std::move(result);
    return *this;
}

WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::setWeightAt(int index, double weight)
{
    ensureDefinition();
    if (!m_curve || index < 0 || index >= WzSisl::numControlPoints(m_curve.get()))
        throw WzError_InvalidIndex();
    if (!std::isfinite(weight) || !(weight > 0.0))
    {
        WzGeNurb::report(eInvalidInput);
        return *this;
    }
    // Must come before the weight is written: it builds the curve from the fit points and then
    // forgets them, so no rebuild can discard the weight.
    dropFitData();
    // A non-rational curve has no weights to edit. Giving every point weight 1 first leaves its
    // shape unchanged.
    if (!isRational())
        makeRational(1.0);
    // Fetched after makeRational, which replaces the curve and would leave an earlier pointer
    // dangling.
    double* h = WzSisl::homogeneous(m_curve.get());
    if (!h)
        return *this;
    const int dim = m_dimension;
    // The plain coordinates have a stride of dim, the homogeneous ones dim + 1, with the weight
    // last. For dim 3 and index 2 the offsets are 6 and 8, and point (1, 2, 3) with weight 2 is
    // stored as 2, 4, 6, 2.
    const double* e = WzSisl::coefficients(m_curve.get()) + std::size_t(index) * dim;
    double* hp = h + std::size_t(index) * (dim + 1);
    for (int d = 0; d < dim; ++d)
        hp[d] = e[d] * weight;
    hp[dim] = weight;
    return *this;
}

// Gives every control point the same weight. Equal weights cancel out, so a non-rational curve
// keeps its shape, but differing weights of an already rational curve are overwritten.
WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::makeRational(double weight)
{
    dropFitData();
    if (!m_curve)
        return *this;
    if (!std::isfinite(weight) || !(weight > 0.0))
    {
        WzGeNurb::report(eInvalidInput);
        return *this;
    }
    int deg;
    bool rational, periodic;
    WzGeKnotVector kv;
    WzArray<WzGePoint3d> cps;
    WzArray<double> w;
    getDefinitionData(deg, rational, periodic, kv, cps, w);
    w.setLogicalLength(cps.length());
    for (std::uint32_t i = 0; i < w.length(); ++i)
        w[i] = weight;
    if (!checkSetCounts(static_cast<int>(cps.length()), kv.length(), deg,
                        static_cast<int>(w.length()), periodic))
        return *this;
    // The periodic flag of a built curve describes an already wrapped definition.
    const bool wasPeriodic = m_periodic;
    setDefinition(deg, kv.getPtr(), kv.length(), kv.tolerance(), cps.asArrayPtr(),
                  static_cast<int>(cps.length()), w.asArrayPtr(), false, true);
    // The definition went in as non-periodic to avoid a second wrapping, so the saved flag has to
    // be put back by hand.
    m_periodic = wasPeriodic;
    return *this;
}

// Adds one control point and one knot at t, choosing the position in the control polygon from the
// knot span that holds t. The weight matters only for a rational curve; the function returns false
// without changing the points when an argument is unusable.
bool WzGe_NurbCurve3dImpl::addControlPointAt(double t, const WzGePoint3d& point, double weight)
{
    ensureDefinition();
    if (!m_curve || !std::isfinite(t) || !std::isfinite(point.x) || !std::isfinite(point.y) ||
        !std::isfinite(point.z))
        return false;
    int p;
    bool rational, periodic;
    WzGeKnotVector kv;
    WzArray<WzGePoint3d> cps;
    WzArray<double> w;
    getDefinitionData(p, rational, periodic, kv, cps, w);
    const int K = kv.length();
    // The parameter must lie strictly inside the knot range; the ends themselves are refused.
    if (!(t > kv[0] && t < kv[K - 1]))
        return false;
    if (rational && (!std::isfinite(weight) || !(weight > 0.0)))
        return false;
    const int c = findKnotSpan(t, kv, p);
    if (c < 0)
        return false;
    const double delta = kv[c + 1] - kv[c];
    // In the first and last span the position moves up by one depending on where t falls. Cubic
    // knots 0,0,0,0,1,2,2,2,2: t = 0.5 is in span 3, giving 1, and as 0.5 exceeds a third of the
    // span it becomes 2. In the last span t = 1.5 gives 2, while t = 1.8, less than a third from
    // the end, gives 3.
    int e = c - p + 1;
    if (c == p && t - kv[p] > delta / 3.0)
        ++e;
    else if (c == K - p - 2 && kv[K - p - 1] - t < delta / 3.0)
        ++e;
    e = std::clamp(e, 0, static_cast<int>(cps.length()));
    cps.insertAt(static_cast<std::uint32_t>(e), point);
    if (rational)
        w.insertAt(static_cast<std::uint32_t>(e), weight);
    // One new knot for one new point keeps the difference between the two counts that the
    // definition requires.
    kv.insert(t);
    dropFitData();
    set(p, kv, cps, w, periodic);
    return true;
}

bool WzGe_NurbCurve3dImpl::deleteControlPointAt(int index)
{
    ensureDefinition();
    if (!m_curve || index < 0 || index >= WzSisl::numControlPoints(m_curve.get()))
        return false;
    int p;
    bool rational, periodic;
    WzGeKnotVector kv;
    WzArray<WzGePoint3d> cps;
    WzArray<double> w;
    getDefinitionData(p, rational, periodic, kv, cps, w);
    // Fewer points than the order leave no curve: refused instead.
    if (static_cast<int>(cps.length()) <= p + 1)
        return false;
    const int K = kv.length();
    // Picks the knot to go with the point, held within the interior range p + 1 to K - p - 2 so
    // that the end knots survive. For a cubic with 7 points and 11 knots, index 0 or 1 removes
    // knot 4, and index 6 gives 10, capped to 6. The count check above guarantees that an interior
    // knot exists.
    int c = p + index + 1;
    if (c < p + 3)
        c = p + 1;
    if (c > K - p - 2)
        c = K - p - 2;
    cps.removeAt(static_cast<std::uint32_t>(index));
    if (rational)
        w.removeAt(static_cast<std::uint32_t>(index));
    kv.removeAt(c);
    dropFitData();
    set(p, kv, cps, w, periodic);
    return true;
}

WzGeCurve3dImpl& WzGe_NurbCurve3dImpl::reverseParam()
{
    m_fitSegments.clear();
    ensureDefinition();
    if (!m_curve)
        return *this;
    // The kernel reverses the curve in place, so success is confirmed before the fit points are
    // reordered to match.
    if (!WzSisl::reverse(m_curve.get()))
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return *this;
    }
    std::swap(m_startTangent, m_endTangent);
    std::swap(m_startTangentDefined, m_endTangentDefined);
    // Swaps pairs from the outside inwards. With 5 points, 0 and 4 then 1 and 3 change places, and
    // the middle one stays.
    const std::uint32_t n = m_fitPoints.length();
    for (std::uint32_t i = 0; i < n / 2; ++i)
    {
        const WzGePoint3d tmp = m_fitPoints[i];
        m_fitPoints[i] = m_fitPoints[n - 1 - i];
        m_fitPoints[n - 1 - i] = tmp;
    }
    return *this;
}

// Keeps the part between a and b, cutting the front first and the back second. On a range of 0 to
// 10, trimming to 2 and 5 leaves 2 to 10 after the first cut and 2 to 5 after the second. Both
// bounds must lie inside the current range, in order.
WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::trimByParams(double a, double b)
{
    dropFitData();
    double s, e;
    if (!sislRange(s, e))
        return *this;
    if (s > a || e < b || !std::isfinite(a) || !std::isfinite(b) || a > b)
    {
        WzGeNurb::report(eInvalidInput);
        return *this;
    }
    // An interval of practically no length leaves an empty definition, not a degenerate curve.
    if (std::fabs(a - b) <= 1e-10)
    {
        resetDefinition();
        return *this;
    }
    if (std::fabs(a - s) > 1e-10)
    {
        WzSisl::CurvePtr first, second;
        if (!WzSisl::split(m_curve.get(), a, first, second) || !second)
        {
            WzGeNurb::report(eGeneralModelingFailure);
            return *this;
        }
        m_curve = std::move(second);
        m_periodic = false;
    }
    // e is still the end of the untrimmed range; it remains valid because the front cut does not
    // move the end.
    if (std::fabs(b - e) > 1e-10)
    {
        WzSisl::CurvePtr first, second;
        if (!WzSisl::split(m_curve.get(), b, first, second) || !first)
        {
            WzGeNurb::report(eGeneralModelingFailure);
            return *this;
        }
        m_curve = std::move(first);
        m_periodic = false;
    }
    return *this;
}

void WzGe_NurbCurve3dImpl::getSplitCurves(double x, WzGe_NurbCurve3dImpl*& firstOut,
                                          WzGe_NurbCurve3dImpl*& secondOut) const
{
    firstOut = nullptr;
    secondOut = nullptr;
    ensureDefinition();
    if (!m_curve)
        return;
    double s, e;
    if (!sislRange(s, e))
        return;
    // Snapping a parameter within 1e-9 of an end stops rounding noise from failing the range test
    // or cutting off a sliver. A NaN falls through to the last branch and is rejected.
    if (std::fabs(x - s) <= 1e-9)
        x = s;
    else if (std::fabs(x - e) <= 1e-9)
        x = e;
    else if (!(x >= s && x <= e))
    {
        WzGeNurb::report(eInvalidInput);
        return;
    }
    WzSisl::CurvePtr a, b;
    if (!WzSisl::split(m_curve.get(), x, a, b))
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }
    auto makePiece = [&](WzSisl::CurvePtr piece) -> WzGe_NurbCurve3dImpl* {
        if (!piece)
            return nullptr;
        std::unique_ptr<WzGe_NurbCurve3dImpl> result(new WzGe_NurbCurve3dImpl(m_dimension));
        result->m_curve = std::move(piece);
        // The periodic flag is passed on to a piece only if that piece is itself closed; an open
        // piece cannot be periodic.
        if (result->isClosed(WzGeNurb::defaultTol()))
            result->m_periodic = m_periodic;
        return result.release();
    };
    // Both pieces stay in owning pointers until both are built, so an exception on the second
    // frees the first. The caller owns whatever is released.
    std::unique_ptr<WzGe_NurbCurve3dImpl> first(makePiece(std::move(a)));
    std::unique_ptr<WzGe_NurbCurve3dImpl> second(makePiece(std::move(b)));
    firstOut = first.release();
    secondOut = second.release();
}

// Wraps the pieces from the other overload in curve objects that the caller must delete. An output
// stays null where there is no piece.
void WzGe_NurbCurve3dImpl::getSplitCurves(double param, WzGeCurve3d*& piece1, WzGeCurve3d*& piece2) const
{
    piece1 = nullptr;
    piece2 = nullptr;
    WzGe_NurbCurve3dImpl* a = nullptr;
    WzGe_NurbCurve3dImpl* b = nullptr;
    getSplitCurves(param, a, b);
    std::unique_ptr<WzGe_NurbCurve3dImpl> first(a), second(b);
    std::unique_ptr<WzGeCurve3d> c1, c2;
    if (first)
        c1.reset(new WzGeNurbCurve3d(first.release()));
    if (second)
        c2.reset(new WzGeNurbCurve3d(second.release()));
    piece1 = c1.release();
    piece2 = c2.release();
}

// Appends other, which must start where this curve ends. Both curves must be open, and a curve
// cannot be joined to itself.
WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::joinAtEnd(const WzGe_NurbCurve3dImpl& other)
{
    dropFitData();
    other.ensureDefinition();
    if (!m_curve || !other.m_curve || &other == this || isClosed(WzGeNurb::defaultTol()) ||
        other.isClosed(WzGeNurb::defaultTol()) || !other.startPoint().isEqualTo(endPoint(), WzGeNurb::defaultTol()))
    {
        WzGeNurb::report(eInvalidInput);
        return *this;
    }
    WzSisl::CurvePtr joined = WzSisl::joinEndToStart(m_curve.get(), other.m_curve.get());
    if (!joined)
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return *this;
    }
    m_curve = std::move(joined);
    return *this;
}

WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::makePeriodic() { return makeClosed(); }

// Closes an open curve in one of two ways. With fit data, the first point is repeated at the end
// with equal tangents and the curve is interpolated anew; otherwise a closing segment is added to
// the control points.
WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::makeClosed()
{
    if (isClosed(WzGeTolerance(1e-10, 1e-10)))
        return *this;
    if (hasFitData())
    {
        m_fitSegments.clear();
        const int m = numFitPoints();
        // One more fit point needs one more knot. For 0,0,0,0,1,3,3,3,3 the mean of 1 and 3 goes
        // in before the end group, giving 0,0,0,0,1,2,3,3,3,3: 10 knots for 4 points.
        if (m_knotParameterization == CustomKnots && m_knotCache.length() > degree() + 1)
        {
            const int L = m_knotCache.length();
            const int p = degree();
            const double mean = (m_knotCache[L - p - 2] + m_knotCache[L - p - 1]) / 2.0;
            m_knotCache.insertAt(L - p - 1, mean);
        }
        // Without a start tangent, the direction from the last point to the second is used, since
        // it spans the first point, where the seam will be.
        if (!m_startTangentDefined)
        {
            WzGeVector3d t = m_fitPoints[static_cast<std::uint32_t>(m > 1 ? 1 : 0)] -
                             m_fitPoints[static_cast<std::uint32_t>(m - 1)];
            if (t.isZeroLength(WzGeNurb::defaultTol()))
            {
                WzGeNurb::report(eInvalidInput);
                return *this;
            }
            t.normalize(WzGeNurb::defaultTol());
            m_startTangent = t;
            m_startTangentDefined = true;
        }
        m_endTangent = m_startTangent;
        m_endTangentDefined = true;
        m_fitPoints.append(m_fitPoints[0]);
        // The reset makes dropFitData build the curve from the extended points before erasing
        // them. The periodic flag is set after that rebuild.
        resetDefinition();
        dropFitData();
        m_periodic = true;
        return *this;
    }
    if (!m_curve)
        return *this;
    int deg = degree();
    // The closing segment needs degree 3 to match a tangent direction at both of its ends.
    if (deg < 3)
    {
        elevateDegree(3 - deg);
        deg = degree();
    }
    double s, e;
    if (!sislRange(s, e))
        return *this;
    WzArray<WzGeVector3d> d;
    evalPoint(s, 1, d);
    const WzGeVector3d d0 = d.isEmpty() ? WzGeVector3d() : d[0];
    evalPoint(e, 1, d);
    const WzGeVector3d d1 = d.isEmpty() ? WzGeVector3d() : d[0];

    int p;
    bool rational, periodic;
    WzGeKnotVector kv;
    WzArray<WzGePoint3d> cps;
    WzArray<double> w;
    getDefinitionData(p, rational, periodic, kv, cps, w);
    const int n = static_cast<int>(cps.length());
    const WzGePoint3d P0 = cps[0];
    const WzGePoint3d Pn = cps[static_cast<std::uint32_t>(n - 1)];

    // Closest points of line 1 (P0 - v d0) and line 2 (Pn + w d1).
    const WzGeVector3d u1 = -d0;
    const WzGeVector3d u2 = d1;
    const WzGeVector3d r = P0 - Pn;
    const double a = u1.dotProduct(u1), b = u1.dotProduct(u2), c = u2.dotProduct(u2);
    const double dd = u1.dotProduct(r), ee = u2.dotProduct(r);
    // Zero when the end tangents are parallel; v and wpar then stay 0. For P0 = (0, 0), Pn = (4,
    // 0), u1 = (0, 1) and u2 = (-1, 1) the value is 1 and both parameters are 4, the meeting point
    // being (0, 4).
    const double denom = a * c - b * b;
    double v = 0.0, wpar = 0.0;
    if (std::fabs(denom) > 1e-20 * std::max(1.0, a * c) && a > 0.0 && c > 0.0)
    {
        v = (b * ee - c * dd) / denom;
        wpar = (a * ee - b * dd) / denom;
    }
    // Both parameters count multiples of the derivative vectors, not lengths. When both are ahead,
    // the smaller one is used: 4 and 4 give 0.64 * 4 = 2.56. Parallel tangents, or lines that meet
    // behind both ends, take the fixed 4.0.
    double h = 0.0;
    bool computed = true;
    if (v == 0.0 && wpar == 0.0)
        h = 0.0;
    else if (v >= 0.0 && wpar >= 0.0)
        h = std::min(v, wpar);
    else if (v >= 0.0 && wpar < 0.0)
        h = std::min(v, 1.0);
    else if (v < 0.0 && wpar >= 0.0)
        h = wpar;
    else
        computed = false;
    h = (computed && h > 0.0) ? 0.64 * h : 4.0;

    // Together with the old end point these form the closing cubic. Its inner points lie along the
    // end derivative and against the start derivative, so the direction carries over at both
    // joins.
    cps.append(Pn + d1 * h);
    cps.append(P0 - d0 * h);
    cps.append(P0);
    if (rational)
        for (int i = 0; i < 3; ++i)
            w.append(w[0]);
    // The closing segment gets a parameter length equal to its chord. Cubic knots 0,0,0,0,1,1,1,1
    // with a gap of 5 become 0,0,0,0,1,1,1,6,6,6,6: the old end knot keeps three copies and the
    // new one gets p + 1.
    const double r0 = kv[kv.length() - 1] + P0.distanceTo(Pn);
    const int oldLen = kv.length();
    kv.setLogicalLength(oldLen + 3);
    for (int i = n + 3; i <= n + p + 3; ++i)
        kv.at(i) = r0;
    set(p, kv, cps, w, false);
    m_periodic = true;
    return *this;
}

// Turns an open curve into a periodic one. Fit data is interpolated as a loop; otherwise the
// control points are kept and the knots replaced, so the shape may change. A curve without fit
// data that is already closed is left alone.
void WzGe_NurbCurve3dImpl::convertToPeriodic()
{
    if (hasFitData())
    {
        interpolatePeriodic();
        return;
    }
    ensureDefinition();
    if (!m_curve || isClosed(WzGeNurb::defaultTol()))
        return;
    int p;
    bool rational, periodic;
    WzGeKnotVector kv;
    WzArray<WzGePoint3d> cps;
    WzArray<double> w;
    getDefinitionData(p, rational, periodic, kv, cps, w);
    const int n = static_cast<int>(cps.length());
    // The periodic form takes n + 1 evenly spaced knots for n points, for example 0 to 5 for 5
    // points; the true passed to setDefinition marks them as such.
    kv.setLogicalLength(n + 1);
    for (int i = 0; i <= n; ++i)
        kv.at(i) = i;
    if (!checkSetCounts(n, kv.length(), p, static_cast<int>(w.length()), true))
        return;
    setDefinition(p, kv.getPtr(), kv.length(), kv.tolerance(), cps.asArrayPtr(), n,
                  w.isEmpty() ? nullptr : w.asArrayPtr(), true, true);
}
