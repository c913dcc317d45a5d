/*
 * Holds a 2D or 3D NURBS curve as a SISL curve in m_curve and converts points, knots and weights
 * to and from it. Constructors, set and fromArcHelper all lead to setDefinition, which checks the
 * input, brings the knots to full length, builds the curve and clamps its ends. An object may
 * instead hold fit data, or just a degree with knots and no points. The getters therefore call
 * ensureDefinition first, which asks interpolateFitData for a curve while none is held. Edits of
 * knots or control points go straight into the SISL arrays and drop the fit data.
 */
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/nurbs/WzGe_NurbCurveShared.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "geometry/nurbs/WzGeBasisFunctions.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/base/WzGeMatrix.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/base/WzGeSettings.h"
#include "runtime/errors/WzError.h"


// ---------------------------------------------------------------------------
// Construction

WzGe_NurbCurve3dImpl::WzGe_NurbCurve3dImpl(int dimension)
    : m_dimension(dimension == 2 ? 2 : 3)
{
}

WzGe_NurbCurve3dImpl::WzGe_NurbCurve3dImpl(const WzGe_NurbCurve3dImpl& source)
    : WzGeSplineEnt3dImpl(source), m_dimension(source.m_dimension)
{
    assignFrom(source, true);
}

// Turns a bounded line into a degree 1 curve that keeps the line's own parameter range. When the
// input is refused, the error is reported and m_curve stays empty.
WzGe_NurbCurve3dImpl::WzGe_NurbCurve3dImpl(int dimension, const WzGeCurve3dImpl& lineSegment)
    : m_dimension(dimension == 2 ? 2 : 3)
{
    WzGeInterval interval(1e-12);
    lineSegment.getInterval(interval);
    WzGePoint3d start, end;
    // The end points and both bounds are needed to place the two control points and their knots,
    // so an unbounded line cannot be represented.
    if (!interval.isBounded() || !lineSegment.hasStartPoint(start) || !lineSegment.hasEndPoint(end))
    {
        WzGeNurb::report(eInvalidInput);
        return;
    }
    const double p0[3] = {start.x, start.y, start.z};
    const double p1[3] = {end.x, end.y, end.z};
    WzSisl::CurvePtr line = WzSisl::line(p0, p1, m_dimension, interval.lowerBound());
    if (!line || !std::isfinite(interval.upperBound()) ||
        !(interval.upperBound() > interval.lowerBound()))
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }
    // A degree 1 curve with two points has four knots. The lower bound was given to WzSisl::line
    // as the start, and the last two knots are overwritten so that the curve ends at the line's
    // upper bound: an interval of 2 to 5 ends in the knots 5, 5.
    double* t = WzSisl::knots(line.get());
    t[2] = interval.upperBound();
    t[3] = interval.upperBound();
    m_curve = std::move(line);
}

WzGe_NurbCurve3dImpl::WzGe_NurbCurve3dImpl(int dimension, const WzGeEllipArc3dImpl& arc, int minSegments)
    : m_dimension(dimension == 2 ? 2 : 3)
{
    WzGeStatus status;
    // fromArcHelper scales the axes by the radii, so they must have unit length, or the arc would
    // be scaled twice.
    WzGeVector3d major = arc.majorAxis(), minor = arc.minorAxis();
    major.normalize(WzGeNurb::defaultTol(), status);
    minor.normalize(WzGeNurb::defaultTol(), status);
    fromArcHelper(arc.center(), major, minor, arc.majorRadius(), arc.minorRadius(), arc.startAng(),
                  arc.endAng(), minSegments);
}

WzGe_NurbCurve3dImpl::WzGe_NurbCurve3dImpl(int dimension, int degree, const WzGeKnotVector& knots,
                                           const WzArray<WzGePoint3d>& controlPoints, bool periodic)
    : m_dimension(dimension == 2 ? 2 : 3)
{
    set(degree, knots, controlPoints, WzArray<double>(), periodic);
}

WzGe_NurbCurve3dImpl::WzGe_NurbCurve3dImpl(int dimension, int degree, const WzGeKnotVector& knots,
                                           const WzArray<WzGePoint3d>& controlPoints,
                                           const WzArray<double>& weights, bool periodic)
    : m_dimension(dimension == 2 ? 2 : 3)
{
    set(degree, knots, controlPoints, weights, periodic);
}

WzGe_NurbCurve3dImpl::WzGe_NurbCurve3dImpl(int dimension, int degree, const WzGeKnotVector& knots,
                                           const WzGePoint3d* controlPoints, int numControlPoints,
                                           const double* weights, int numWeights, bool periodic)
    : m_dimension(dimension == 2 ? 2 : 3)
{
    // The counts and pointers are checked before any pointer arithmetic: a positive count needs a
    // non-null pointer, and neither count may exceed kMaxControlPoints.
    if (numControlPoints < 0 || numWeights < 0 || numControlPoints > WzSisl::kMaxControlPoints ||
        numWeights > WzSisl::kMaxControlPoints || (numControlPoints > 0 && !controlPoints) ||
        (numWeights > 0 && !weights))
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }
    WzArray<WzGePoint3d> points;
    points.insertRange(points.begin(), controlPoints, controlPoints + numControlPoints);
    // With no weights the array stays empty, which set reads as a non-rational curve.
    WzArray<double> w;
    if (numWeights != 0)
        w.insertRange(w.begin(), weights, weights + numWeights);
    set(degree, knots, points, w, periodic);
}

WzGe_NurbCurve3dImpl::WzGe_NurbCurve3dImpl(int dimension, const WzArray<WzGePoint3d>& fitPoints,
                                           const WzGeVector3d& startTangent,
                                           const WzGeVector3d& endTangent, bool startTangentDefined,
                                           bool endTangentDefined, std::int32_t knotParameterization,
                                           const WzGeTolerance& fitTolerance)
    : m_dimension(dimension == 2 ? 2 : 3)
{
    // Only the fit data is stored here and no curve is built; the first getter that calls
    // ensureDefinition triggers the interpolation. The two tangent flags are written after
    // setFitData, so the arguments decide their final values.
    setFitData(fitPoints, startTangent, endTangent, fitTolerance);
    setFitKnotParameterization(knotParameterization);
    m_startTangentDefined = startTangentDefined;
    m_endTangentDefined = endTangentDefined;
}

WzGe_NurbCurve3dImpl::~WzGe_NurbCurve3dImpl() = default;

WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::operator=(const WzGe_NurbCurve3dImpl& source)
{
    assignFrom(source, true);
    return *this;
}

// Gives this object its own copy of the SISL curve, so later edits of either object do not reach
// the other. Without fit data only the dimension, curve, knot cache and degree-only state are
// taken over and the fit segments are cleared; the remaining fields keep their values.
void WzGe_NurbCurve3dImpl::assignFrom(const WzGe_NurbCurve3dImpl& other, bool withFitData)
{
    if (&other == this)
        return;
    m_dimension = other.m_dimension;
    m_curve = other.m_curve ? WzSisl::copy(other.m_curve.get()) : WzSisl::CurvePtr();
    m_knotCache = other.m_knotCache;
    m_degreeOnly = other.m_degreeOnly;
    m_storedDegree = other.m_storedDegree;
    if (!withFitData)
    {
        m_fitSegments.clear();
        return;
    }
    m_fitPoints = other.m_fitPoints;
    m_startTangent = other.m_startTangent;
    m_endTangent = other.m_endTangent;
    m_periodic = other.m_periodic;
    m_startTangentDefined = other.m_startTangentDefined;
    m_endTangentDefined = other.m_endTangentDefined;
    m_fitTolerance = other.m_fitTolerance;
    m_interval = other.m_interval;
    m_knotParameterization = other.m_knotParameterization;
    m_evalModeFlag = other.m_evalModeFlag;
    m_fitSegments = other.m_fitSegments;
}

// Takes a snapshot of the fields as they stand. It reads m_curve directly instead of going through
// ensureDefinition, so an object that has only fit data is recorded without a definition and is
// not interpolated by being read.
WzGeNurbHeldState WzGe_NurbCurve3dImpl::heldState() const
{
    WzGeNurbHeldState h;
    h.dimension = m_dimension;
    if (m_curve)
    {
        SISLCurve* c = m_curve.get();
        h.hasDefinition = true;
        h.order = WzSisl::order(c);
        h.numControlPoints = WzSisl::numControlPoints(c);
        h.definitionDimension = WzSisl::dimension(c);
        h.rational = WzSisl::isRational(c);
        const double* t = WzSisl::knots(c);
        // SISL gives bare pointers, so the lengths follow from the counts: points plus order for
        // the knots, points times dimension for the coefficients, and one more value per point,
        // the weight, for the homogeneous array.
        h.knots.assign(t, t + (h.numControlPoints + h.order));
        const double* e = WzSisl::coefficients(c);
        h.coefficients.assign(e, e + std::size_t(h.numControlPoints) * std::size_t(h.definitionDimension));
        if (h.rational)
        {
            const double* r = WzSisl::homogeneous(c);
            h.homogeneous.assign(r, r + std::size_t(h.numControlPoints) * std::size_t(h.definitionDimension + 1));
        }
    }
    h.knotCache = m_knotCache;
    h.interval = m_interval;
    h.fitPoints = m_fitPoints;
    h.startTangent = m_startTangent;
    h.endTangent = m_endTangent;
    h.fitTolerance = m_fitTolerance;
    h.periodic = m_periodic;
    h.startTangentDefined = m_startTangentDefined;
    h.endTangentDefined = m_endTangentDefined;
    h.knotParameterization = m_knotParameterization;
    h.evalMode = m_evalModeFlag;
    h.degreeOnly = m_degreeOnly;
    h.storedDegree = m_storedDegree;
    h.fitSegments = m_fitSegments;
    return h;
}

// Restores a snapshot made by heldState. All checks and the building of the curve work on locals,
// so a false return leaves the object exactly as it was.
bool WzGe_NurbCurve3dImpl::setHeldState(const WzGeNurbHeldState& h)
{
    if (h.dimension != 2 && h.dimension != 3)
        return false;
    WzSisl::CurvePtr curve;
    if (h.hasDefinition)
    {
        // The curve steps through the coefficients with its own dimension.
        if (h.definitionDimension != h.dimension)
            return false;
        // Negative counts become zero before the conversion, since a negative int would turn into
        // a huge size_t. The array sizes must then match exactly: 4 points of order 4 in 3D need 8
        // knots, 12 coefficients and, if rational, 16 homogeneous values.
        const std::size_t n = std::size_t(std::max(h.numControlPoints, 0));
        const std::size_t d = std::size_t(std::max(h.definitionDimension, 0));
        if (h.knots.size() != n + std::size_t(std::max(h.order, 0)) || h.coefficients.size() != n * d ||
            h.homogeneous.size() != (h.rational ? n * (d + 1) : 0))
            return false;
        curve = WzSisl::makeCurve(h.numControlPoints, h.order, h.knots.data(),
                                  h.rational ? h.homogeneous.data() : h.coefficients.data(), h.rational,
                                  h.definitionDimension);
        if (!curve)
            return false;
        // The Cartesian coefficients as held, not as divided out anew.
        std::copy(h.coefficients.begin(), h.coefficients.end(), WzSisl::coefficients(curve.get()));
    }
    // Nothing from here on can refuse the state. Without a definition the local curve is null,
    // which clears the held one.
    m_curve = std::move(curve);
    m_dimension = h.dimension;
    m_knotCache = h.knotCache;
    m_interval = h.interval;
    m_fitPoints = h.fitPoints;
    m_startTangent = h.startTangent;
    m_endTangent = h.endTangent;
    m_fitTolerance = h.fitTolerance;
    m_periodic = h.periodic;
    m_startTangentDefined = h.startTangentDefined;
    m_endTangentDefined = h.endTangentDefined;
    m_knotParameterization = h.knotParameterization;
    m_evalModeFlag = h.evalMode;
    m_degreeOnly = h.degreeOnly;
    m_storedDegree = h.storedDegree;
    m_fitSegments = h.fitSegments;
    return true;
}

// Builds an elliptical arc from a0 to a1 as a rational quadratic curve whose knots are the arc's
// angles. Each of the m segments adds a middle point and an end point, giving 2m + 1 points and 2m
// + 4 knots. A quarter of a unit circle gets the points (1,0), (1,1), (0,1), the weights 1,
// 0.7071, 1 and the knots 0, 0, 0, pi/2, pi/2, pi/2. Both axes must be unit vectors.
void WzGe_NurbCurve3dImpl::fromArcHelper(const WzGePoint3d& centre, const WzGeVector3d& majorAxis,
                                         const WzGeVector3d& minorAxis, double majorRadius,
                                         double minorRadius, double a0, double a1, int minSegments)
{
    // The sweep must be positive, so an arc with equal or descending angles is refused. Writing
    // the test as !(s > 0.0) would also catch NaN.
    const double s = a1 - a0;
    if (!std::isfinite(s) || !(s > 0.0) || !std::isfinite(majorRadius) ||
        !std::isfinite(minorRadius) || !WzGeNurb::finitePoint(centre))
    {
        WzGeNurb::report(eInvalidInput);
        return;
    }
    const double pi = 3.14159265358979323846;
    // More than a full turn keeps pieces of at most a quarter turn: a piece of half
    // a turn or more has a middle weight of zero or below and runs through the
    // centre. Sweeps beyond what the capped count can hold are refused.
    constexpr int kMaxSegments = 1024;
    // The limit is 1024 quarter turns, that is 256 full turns.
    if (s > kMaxSegments * pi / 2)
    {
        WzGeNurb::report(eInvalidInput);
        return;
    }
    // Picks the fewest segments that keep each within a quarter turn: a sweep of 3 radians gives 2
    // and a full turn gives 4. Beyond a full turn the count is rounded up, so 7 radians give
    // ceil(4.46) = 5.
    int m = s <= pi / 2 ? 1 : (s <= pi ? 2 : (s <= 3 * pi / 2 ? 3 : 4));
    if (s > 2 * pi)
        m = static_cast<int>(std::ceil(s / (pi / 2)));
    // A requested count from outside is capped; more segments add nothing.
    m = std::max(m, std::min(minSegments, kMaxSegments));
    const double h = s / m;
    // The middle weight of a quadratic arc piece is the cosine of half its angle. It holds for
    // ellipses too, because the angle is the ellipse parameter and an affine map of a circle
    // leaves the weights unchanged.
    const double w = std::cos(h / 2.0);
    auto pointAt = [&](double a) {
        return centre + majorAxis * (majorRadius * std::cos(a)) + minorAxis * (minorRadius * std::sin(a));
    };
    auto tangentAt = [&](double a) {
        WzGeVector3d t = majorAxis * (-majorRadius * std::sin(a)) + minorAxis * (minorRadius * std::cos(a));
        WzGeStatus st;
        t.normalize(WzGeNurb::defaultTol(), st);
        return t;
    };
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    points.append(pointAt(a0));
    weights.append(1.0);
    for (int j = 1; j <= m; ++j)
    {
        const double as = a0 + (j - 1) * h;
        const double ae = a0 + j * h;
        const WzGePoint3d ps = pointAt(as), pe = pointAt(ae);
        const WzGeVector3d ts = tangentAt(as), te = tangentAt(ae);
        // Intersection of the two tangent lines, through their closest points.
        const WzGeVector3d n = ts.crossProduct(te);
        // The point on the arc at the half angle is the fallback, kept when the tangents are
        // parallel within tolerance or their lines do not meet.
        WzGePoint3d middle = pointAt(as + h / 2.0);
        if (!n.isZeroLength(WzGeNurb::defaultTol()))
        {
            const WzGeVector3d d = pe - ps;
            // Solves ps + ts * u = pe + te * v by taking cross products with te and ts. For the
            // unit quarter circle d is (-1,1), which gives u = 1 and v = -1, and both lines reach
            // (1,1).
            const double u = d.crossProduct(te).dotProduct(n) / n.lengthSqrd();
            const WzGePoint3d cand = ps + ts * u;
            const double v = d.crossProduct(ts).dotProduct(n) / n.lengthSqrd();
            const WzGePoint3d cand2 = pe + te * v;
            // The two candidates agree only if the lines really meet. The second test grows with
            // the major radius, since rounding errors in the coordinates of a large arc grow with
            // it.
            if (cand.isEqualTo(cand2, WzGeNurb::defaultTol()) || cand.distanceTo(cand2) <= 1e-9 * (1.0 + majorRadius))
                middle = cand;
        }
        // The end point of one segment is also the start of the next, so only the middle and the
        // end are appended.
        points.append(middle);
        weights.append(w);
        points.append(pe);
        weights.append(1.0);
    }
    // Three equal knots clamp each end of a quadratic, and each inner joint is doubled so that the
    // curve passes through the point there. Two segments over 0 to pi give 0, 0, 0, pi/2, pi/2,
    // pi, pi, pi. The end uses a1 itself, not the running sum, so the range ends exactly there.
    WzArray<double> k;
    for (int i = 0; i < 3; ++i)
        k.append(a0);
    double prev = a0;
    for (int j = 1; j < m; ++j)
    {
        prev = prev + h;
        k.append(prev);
        k.append(prev);
    }
    for (int i = 0; i < 3; ++i)
        k.append(a1);
    if (!checkSetCounts(static_cast<int>(points.length()), static_cast<int>(k.length()), 2,
                        static_cast<int>(weights.length()), false))
        return;
    // The arc is stored as non-periodic even when it covers a full turn.
    setDefinition(2, k.asArrayPtr(), static_cast<int>(k.length()), 1e-9, points.asArrayPtr(),
                  static_cast<int>(points.length()), weights.asArrayPtr(), false, true);
}

// ---------------------------------------------------------------------------
// Definition

void WzGe_NurbCurve3dImpl::replaceCurve(WzSisl::CurvePtr curve) { m_curve = std::move(curve); }

void WzGe_NurbCurve3dImpl::resetDefinition()
{
    // With custom knots the cache must be filled while the curve still exists, so this has to come
    // before m_curve.reset. For the other parameterizations the cached knots are discarded.
    if (m_knotParameterization == CustomKnots && m_knotCache.isEmpty())
        knots();
    else if (m_knotParameterization != CustomKnots)
        m_knotCache.setLogicalLength(0);
    m_curve.reset();
    m_periodic = false;
    m_degreeOnly = false;
}

// Accepts the three ways to pass knots that setDefinition can complete. For a cubic with 7 points
// these are 11 knots (the full vector), 7 knots (one per point) or, if periodic, 8 knots (one
// period). Weights must be absent or match the points. Without points nothing is checked, which
// lets the degree-only form through.
bool WzGe_NurbCurve3dImpl::checkSetCounts(int c, int K, int degree, int numWeights,
                                          bool periodic) const
{
    if (c > 0)
    {
        const bool countsFit = c == K - degree - 1 || c == K || (c == K - 1 && periodic);
        if (!countsFit || (numWeights != 0 && numWeights != c))
        {
            WzGeNurb::report(eGeneralModelingFailure);
            return false;
        }
    }
    return true;
}

void WzGe_NurbCurve3dImpl::set(int degree, const WzGeKnotVector& knotVector,
                               const WzArray<WzGePoint3d>& controlPoints,
                               const WzArray<double>& weights, bool periodic)
{
    const int c = static_cast<int>(controlPoints.length());
    const int K = knotVector.length();
    if (!checkSetCounts(c, K, degree, static_cast<int>(weights.length()), periodic))
        return;
    setDefinition(degree, knotVector.getPtr(), K, knotVector.tolerance(), controlPoints.asArrayPtr(),
                  c, weights.isEmpty() ? nullptr : weights.asArrayPtr(), periodic, true);
}

// Common path for all definitions given by points and knots. The knots are first expanded to the
// full length of points + degree + 1, then the curve is built and, if needed, clamped. Null
// weights mean a non-rational curve, and dropFit tells whether the fit data is discarded.
void WzGe_NurbCurve3dImpl::setDefinition(int degree, const double* knotValues, int numKnots,
                                         double knotTol, const WzGePoint3d* controlPoints,
                                         int c, const double* weights, bool periodic, bool dropFit)
{
    if (dropFit)
        dropFitData();
    m_interval.set();
    // Without points no curve can exist, so the degree and the knots are kept on their own and
    // degree, numKnots and knotAt answer from them. The knots are stored after resetDefinition,
    // because that may empty the cache.
    if (c == 0)
    {
        resetDefinition();
        m_degreeOnly = true;
        m_storedDegree = degree;
        m_knotCache.set(numKnots, knotValues, 1e-9);
        return;
    }
    m_degreeOnly = false;
    const int p = degree;
    // Everything SISL will read is checked first: the degree, the counts, and that
    // knots, points and weights are usable numbers.
    bool valid = p >= 1 && p < WzSisl::kMaxOrder && c > 0 && c <= WzSisl::kMaxControlPoints &&
                 numKnots > 0 && knotValues && controlPoints;
    // Each loop runs only while valid holds, so a null pointer or a bad count found above is never
    // followed by a read of the arrays.
    for (int i = 0; valid && i < numKnots; ++i)
        valid = std::isfinite(knotValues[i]);
    for (int i = 1; valid && i < numKnots; ++i)
        valid = !(knotValues[i - 1] > knotValues[i]);
    for (int i = 0; valid && i < c; ++i)
        valid = WzGeNurb::finitePoint(controlPoints[i]) && (!weights || (std::isfinite(weights[i]) && weights[i] > 0.0));
    if (!valid)
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }

    std::vector<WzGePoint3d> pts;
    std::vector<double> wts;
    std::vector<double> t;
    // One period is given, so the last p points are repeated in front and p knots are added on
    // each side. A cubic with the points P0 to P3 becomes P1, P2, P3, P0, P1, P2, P3, with 4 + 2 *
    // 3 + 1 = 11 knots.
    if (periodic && numKnots == c + 1)
    {
        // The wrap reads from index c - p, which would be negative with fewer points than the
        // degree.
        if (c < p)
        {
            WzGeNurb::report(eGeneralModelingFailure);
            return;
        }
        pts.resize(std::size_t(c) + p);
        for (int i = 0; i < c; ++i)
            pts[std::size_t(p) + i] = controlPoints[i];
        for (int i = 0; i < p; ++i)
            pts[i] = controlPoints[c - p + i];
        if (weights)
        {
            wts.resize(std::size_t(c) + p);
            for (int i = 0; i < c; ++i)
                wts[std::size_t(p) + i] = weights[i];
            for (int i = 0; i < p; ++i)
                wts[i] = weights[c - p + i];
        }
        t.assign(std::size_t(c) + 2 * p + 1, 0.0);
        for (int i = 0; i <= c; ++i)
            t[std::size_t(p) + i] = knotValues[i];
        // The added spans copy those at the opposite end of the period, so the knot spacing
        // repeats. With p = 2 and the knots 0, 1, 3, 6 the result is -5, -3, 0, 1, 3, 6, 7, 9.
        for (int i = 0; i < p; ++i)
        {
            t[std::size_t(p) + c + 1 + i] = t[std::size_t(p) + c + i] + (knotValues[i + 1] - knotValues[i]);
            t[std::size_t(p) - 1 - i] = t[std::size_t(p) - i] - (knotValues[c - i] - knotValues[c - i - 1]);
        }
    }
    else
    {
        pts.assign(controlPoints, controlPoints + c);
        if (weights)
            wts.assign(weights, weights + c);
        // One knot per point: the first and last values are repeated p + 1 times and the inner
        // knots are taken from index p on. A cubic with 5 points and the knots 0, 1, 2, 3, 4 gets
        // 0, 0, 0, 0, 3, 4, 4, 4, 4.
        if (numKnots == c)
        {
            // A curve of degree p needs at least p + 1 points for a single span.
            if (c < p + 1)
            {
                WzGeNurb::report(eGeneralModelingFailure);
                return;
            }
            t.assign(std::size_t(c) + p + 1, 0.0);
            for (int j = 0; j <= p; ++j)
                t[j] = knotValues[0];
            for (int j = p + 1; j <= c - 1; ++j)
                t[j] = knotValues[j - 1];
            for (int j = c; j <= c + p; ++j)
                t[j] = knotValues[c - 1];
        }
        else if (numKnots == c + p + 1)
            t.assign(knotValues, knotValues + numKnots);
        else
        {
            WzGeNurb::report(eGeneralModelingFailure);
            return;
        }
    }

    const int numPoints = static_cast<int>(pts.size());
    const int dim = m_dimension;
    const bool rational = !wts.empty();
    const int stride = rational ? dim + 1 : dim;
    // A rational curve is handed over in homogeneous form, each coordinate multiplied by its
    // weight and the weight last: (2, 4, 0) with weight 0.5 becomes 1, 2, 0, 0.5. In two
    // dimensions z is left out.
    std::vector<double> coef(std::size_t(numPoints) * stride);
    for (int i = 0; i < numPoints; ++i)
    {
        const double w = rational ? wts[i] : 1.0;
        const double xyz[3] = {pts[i].x, pts[i].y, pts[i].z};
        for (int d = 0; d < dim; ++d)
            coef[std::size_t(i) * stride + d] = xyz[d] * w;
        if (rational)
            coef[std::size_t(i) * stride + dim] = w;
    }
    WzSisl::CurvePtr built = WzSisl::makeCurve(numPoints, p + 1, t.data(), coef.data(), rational, dim);
    // The earlier curve is released whether or not the new one could be built, so after a failure
    // here the object holds no curve.
    m_curve.reset();
    if (!built)
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return;
    }
    m_curve = std::move(built);

    // Clamp: keep only the valid range [t_p, t_n] when the ends are not clamped.
    const double* kt = WzSisl::knots(m_curve.get());
    const int n = WzSisl::numControlPoints(m_curve.get());
    const double d = std::max(knotTol, 1e-8);
    const double t0 = kt[0], tp = kt[p], tn = kt[n], tnp = kt[n + p];
    bool unclamped = std::fabs(t0 - tp) > d || std::fabs(tn - tnp) > d;
    // For large parameters a gap of pure rounding can exceed the fixed tolerance. Near 1e6 a gap
    // of 5e-7 is above 1e-8 but within the relative limit of 1e-6, so the end still counts as
    // clamped.
    if (unclamped && std::fabs(t0 - tp) <= 1e-12 * std::max({1.0, std::fabs(t0), std::fabs(tp)}) &&
        std::fabs(tn - tnp) <= 1e-12 * std::max({1.0, std::fabs(tn), std::fabs(tnp)}))
        unclamped = false;
    if (unclamped)
    {
        // Splitting an unclamped curve makes SISL copy overlapping memory; the same
        // pieces come from knot insertion and a cut at both ends of the range.
        WzSisl::CurvePtr clamped = WzSisl::clampToRange(m_curve.get());
        m_curve = std::move(clamped);
        if (!m_curve)
        {
            WzGeNurb::report(eGeneralModelingFailure);
            return;
        }
    }
    // The flag is set only once the curve has been built and clamped.
    m_periodic = periodic;
    if (periodic)
        makeClosed();
}

// Copies the whole definition out. Without a curve the degree is 0 and the arrays are emptied,
// also in the degree-only state, where degree() still returns the stored value.
void WzGe_NurbCurve3dImpl::getDefinitionData(int& degreeOut, bool& rational, bool& periodic,
                                             WzGeKnotVector& knotsOut,
                                             WzArray<WzGePoint3d>& controlPoints,
                                             WzArray<double>& weights) const
{
    ensureDefinition();
    periodic = m_periodic;
    if (!m_curve)
    {
        rational = false;
        degreeOut = 0;
        knotsOut.setLogicalLength(0);
        controlPoints.setLogicalLength(0);
        weights.setLogicalLength(0);
        return;
    }
    SISLCurve* c = m_curve.get();
    const int n = WzSisl::numControlPoints(c);
    const int k = WzSisl::order(c);
    rational = WzSisl::isRational(c);
    degreeOut = k - 1;
    controlPoints.setLogicalLength(static_cast<std::uint32_t>(n));
    for (int i = 0; i < n; ++i)
        controlPoints[static_cast<std::uint32_t>(i)] = pointFromCoefficients(i);
    if (rational)
    {
        weights.setLogicalLength(static_cast<std::uint32_t>(n));
        for (int i = 0; i < n; ++i)
            weights[static_cast<std::uint32_t>(i)] = weightAt(i);
    }
    else
        weights.setLogicalLength(0);
    // The knot vector keeps the tolerance the caller gave it.
    knotsOut.set(n + k, WzSisl::knots(c), knotsOut.tolerance());
}

// Reads the Cartesian coefficients, so no division by the weight is needed, and a 2D curve gets z
// = 0. Neither the index nor m_curve is checked here; the callers do that.
WzGePoint3d WzGe_NurbCurve3dImpl::pointFromCoefficients(int index) const
{
    const double* e = WzSisl::coefficients(m_curve.get()) + std::size_t(index) * m_dimension;
    return WzGePoint3d(e[0], e[1], m_dimension == 3 ? e[2] : 0.0);
}

// Refills the shared cache from the curve at each call and returns a reference to it, so a later
// call can change what an earlier caller still refers to.
const WzGeKnotVector& WzGe_NurbCurve3dImpl::knots() const
{
    ensureDefinition();
    if (!m_curve)
    {
        // In the degree-only state the cache is the only place that holds the knots and must not
        // be emptied.
        if (!m_degreeOnly)
            m_knotCache.setLogicalLength(0);
        return m_knotCache;
    }
    SISLCurve* c = m_curve.get();
    m_knotCache.set(WzSisl::numControlPoints(c) + WzSisl::order(c), WzSisl::knots(c), 1e-9);
    return m_knotCache;
}

// Builds the curve on demand. The cast lets const getters do this, so a read can change the
// object; once a curve exists only the pointer is tested.
void WzGe_NurbCurve3dImpl::ensureDefinition() const
{
    if (!m_curve)
        const_cast<WzGe_NurbCurve3dImpl*>(this)->interpolateFitData();
}

bool WzGe_NurbCurve3dImpl::isRational() const
{
    ensureDefinition();
    return m_curve && WzSisl::isRational(m_curve.get());
}

int WzGe_NurbCurve3dImpl::degree() const
{
    ensureDefinition();
    // The degree-only state has no curve to ask, so this test has to come before the one on
    // m_curve.
    if (m_degreeOnly)
        return m_storedDegree;
    return m_curve ? WzSisl::order(m_curve.get()) - 1 : 0;
}

// An object with neither a curve nor a stored degree has degree 0 and so reports order 1.
int WzGe_NurbCurve3dImpl::order() const { return degree() + 1; }

int WzGe_NurbCurve3dImpl::numKnots() const
{
    ensureDefinition();
    if (m_degreeOnly)
        return m_knotCache.length();
    return m_curve ? WzSisl::numControlPoints(m_curve.get()) + WzSisl::order(m_curve.get()) : 0;
}

int WzGe_NurbCurve3dImpl::numControlPoints() const
{
    ensureDefinition();
    return m_curve ? WzSisl::numControlPoints(m_curve.get()) : 0;
}

// The points alone decide; tangents without points do not count as fit data.
bool WzGe_NurbCurve3dImpl::hasFitData() const { return !m_fitPoints.isEmpty(); }

double WzGe_NurbCurve3dImpl::knotAt(int index) const
{
    ensureDefinition();
    if (m_degreeOnly)
        return m_knotCache[index];
    if (!m_curve || index < 0 || index >= numKnots())
        throw WzError_InvalidIndex();
    return WzSisl::knots(m_curve.get())[index];
}

WzGeSplineEnt3dImpl& WzGe_NurbCurve3dImpl::setKnotAt(int index, double value)
{
    // The curve has to be made before the fit data is dropped, because the interpolation may still
    // need that data.
    ensureDefinition();
    dropFitData();
    if (!m_curve || index < 0 || index >= numKnots())
        throw WzError_InvalidIndex();
    double* t = WzSisl::knots(m_curve.get());
    // SISL reads the knots with the counts of the definition; a value that breaks
    // their order, repeats a knot more often than the order or empties an end span
    // would let it read outside its arrays. Such a value is refused.
    const double saved = t[index];
    // The value is tried in place because the check looks at the whole curve, and the old one is
    // put back on failure. In the cubic knots 0, 0, 0, 0, 1, 1, 1, 1, setting index 3 to 2 breaks
    // the order, so 0 returns and eInvalidInput is reported.
    t[index] = value;
    if (!WzSisl::isValidCurve(m_curve.get()))
    {
        t[index] = saved;
        WzGeNurb::report(eInvalidInput);
    }
    return *this;
}

WzGePoint3d WzGe_NurbCurve3dImpl::controlPointAt(int index) const
{
    ensureDefinition();
    if (!m_curve || index < 0 || index >= WzSisl::numControlPoints(m_curve.get()))
        throw WzError_InvalidIndex();
    return pointFromCoefficients(index);
}

// Moves one control point and leaves its weight alone. The index and the point are checked before
// the fit data is dropped, so a refused call keeps that data.
WzGeSplineEnt3dImpl& WzGe_NurbCurve3dImpl::setControlPointAt(int index, const WzGePoint3d& point)
{
    ensureDefinition();
    if (!m_curve || index < 0 || index >= WzSisl::numControlPoints(m_curve.get()))
        throw WzError_InvalidIndex();
    if (!WzGeNurb::finitePoint(point))
    {
        WzGeNurb::report(eInvalidInput);
        return *this;
    }
    dropFitData();
    SISLCurve* c = m_curve.get();
    const int dim = m_dimension;
    const double xyz[3] = {point.x, point.y, point.z};
    double* e = WzSisl::coefficients(c) + std::size_t(index) * dim;
    for (int d = 0; d < dim; ++d)
        e[d] = xyz[d];
    // A rational curve stores each point twice, and both copies must agree. The homogeneous one
    // holds the coordinates times the weight: moving a point of weight 0.5 to (2, 4) in 2D writes
    // 2, 4 above and 1, 2 here.
    if (double* r = WzSisl::homogeneous(c))
    {
        double* h = r + std::size_t(index) * (dim + 1);
        for (int d = 0; d < dim; ++d)
            h[d] = xyz[d] * h[dim];
    }
    return *this;
}

int WzGe_NurbCurve3dImpl::numWeights() const
{
    ensureDefinition();
    return isRational() ? WzSisl::numControlPoints(m_curve.get()) : 0;
}

double WzGe_NurbCurve3dImpl::weightAt(int index) const
{
    ensureDefinition();
    if (!isRational() || index < 0 || index >= WzSisl::numControlPoints(m_curve.get()))
        throw WzError_InvalidIndex();
    // The weight is the last value of each homogeneous group: in 3D, index 2 reads element 2 * 4 +
    // 3 = 11.
    return WzSisl::homogeneous(m_curve.get())[std::size_t(index) * (m_dimension + 1) + m_dimension];
}

WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::setEvalMode(std::uint8_t mode)
{
    m_evalModeFlag = mode;
    return *this;
}

bool WzGe_NurbCurve3dImpl::getParamsOfC1Discontinuity(WzArray<double>&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGe_NurbCurve3dImpl::getParamsOfC1Discontinuity", type());
    return false;
}

bool WzGe_NurbCurve3dImpl::getParamsOfG1Discontinuity(WzArray<double>&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGe_NurbCurve3dImpl::getParamsOfG1Discontinuity", type());
    return false;
}

WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::makeNonPeriodic()
{
    reportNotImplemented("WzGe_NurbCurve3dImpl::makeNonPeriodic", type());
    return *this;
}

WzGe_NurbCurve3dImpl& WzGe_NurbCurve3dImpl::makeOpen()
{
    reportNotImplemented("WzGe_NurbCurve3dImpl::makeOpen", type());
    return *this;
}

// ---------------------------------------------------------------------------
// Entity

bool WzGe_NurbCurve3dImpl::isKindOf(WzGeEntityKind kind) const
{
    // Passing the question on to the base class makes the curve answer true for the kinds above it
    // as well.
    return kind == kNurbCurve3d || WzGeSplineEnt3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGe_NurbCurve3dImpl::type() const { return kNurbCurve3d; }

// Returns a new object that the caller owns, with its own SISL curve and the fit data included.
WzGeEntity3dImpl* WzGe_NurbCurve3dImpl::copy() const { return new WzGe_NurbCurve3dImpl(*this); }
