/*
 * Holds a NURBS surface as a SISL surface plus property flags, and translates between the caller's
 * control point order (V index fastest) and SISL's (U index fastest). set() checks and converts a
 * definition, replaces the stored surface and lets updateProperties() work out the closure flags.
 * Evaluation uses those flags to wrap parameters in closed directions before SISL is called. An
 * object may hold no surface, after a refused definition for instance, so most methods test for
 * that and return a neutral result. Failures go to the library's error handler, and a fallback
 * value follows in case it returns.
 */
#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeSurfaceClosure.h"
#include "runtime/errors/WzError.h"

namespace
{
void reportNurbSurface(WzResult code) { WzGeSettings::errorHandler(code); }

// One NaN or infinite coordinate is enough to make set() refuse the whole net.
bool finiteNurbSurfacePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Wraps x into [lo, hi] by whole periods; values within 1e-10 of the range are
// not shifted but taken to its end, which is where they evaluate (no loop: a
// far parameter costs the same as a near one).
double wrapNurbSurfaceParam(double x, double lo, double hi)
{
    constexpr double eps = 1e-10;
    const double period = hi - lo;
    // Written as a negation so that a NaN period is caught along with zero and negative ones; x
    // then comes back unchanged.
    if (!(period > 0.0))
        return x;
    double r = x;
    // In the range 0 to 1, x = -2.3 is raised by ceil(2.3) = 3 periods to 0.7. In the next step x
    // = 1.25 is lowered by one period to 0.25.
    if (r < lo - eps)
        r += std::ceil((lo - eps - r) / period) * period;
    if (r > hi + eps)
        r -= std::ceil((r - hi - eps) / period) * period;
    if (!(r >= lo - eps && r <= hi + eps))
    {
        // The multiple of the period lost the fraction (a value far outside):
        // fmod is exact.
        r = lo + std::fmod(x - lo, period);
        // fmod keeps the sign of x - lo, so a value from below the range leaves a negative
        // remainder and needs one more period.
        if (r < lo)
            r += period;
    }
    // Removes the 1e-10 of slack allowed above, so the result never lies outside the knot range.
    return std::clamp(r, lo, hi);
}
} // namespace

// ---------------------------------------------------------------------------
// Construction

WzGeNurbSurfaceImpl::WzGeNurbSurfaceImpl(const WzGeNurbSurfaceImpl& source) : WzGeSurfaceImpl()
{
    *this = source;
}

// Also does the work of the copy constructor, so a new member that must be copied has to be added
// here.
WzGeNurbSurfaceImpl& WzGeNurbSurfaceImpl::operator=(const WzGeNurbSurfaceImpl& source)
{
    if (&source == this)
        return *this;
    WzGeSurfaceImpl::operator=(source);
    m_propertiesU = source.m_propertiesU;
    m_propertiesV = source.m_propertiesV;
    m_tolerance = source.m_tolerance;
    m_cachedDiagonal = source.m_cachedDiagonal;
    // The surface is duplicated, so the two objects can be changed or destroyed independently.
    m_surface = source.m_surface ? WzSisl::copy(source.m_surface.get()) : WzSisl::SurfacePtr();
    // The scaled surface and its factor belong to the surface just replaced. They are cleared
    // together, as in set(), rather than copied.
    m_scaled.reset();
    m_scaleFactor = 0;
    return *this;
}

WzGeNurbSurfaceImpl::~WzGeNurbSurfaceImpl() = default;

bool WzGeNurbSurfaceImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kNurbSurface || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGeNurbSurfaceImpl::type() const
{
    return kNurbSurface;
}

WzGeEntity3dImpl* WzGeNurbSurfaceImpl::copy() const
{
    return new WzGeNurbSurfaceImpl(*this);
}

// ---------------------------------------------------------------------------
// Definition

int WzGeNurbSurfaceImpl::degreeInU() const { return m_surface ? WzSisl::orderU(m_surface.get()) - 1 : 0; }
// SISL counts by order, which is degree + 1: a cubic direction has order 4 and returns 3. An empty
// object returns 0.
int WzGeNurbSurfaceImpl::degreeInV() const { return m_surface ? WzSisl::orderV(m_surface.get()) - 1 : 0; }
int WzGeNurbSurfaceImpl::numControlPointsInU() const { return WzSisl::numControlPointsU(m_surface.get()); }
int WzGeNurbSurfaceImpl::numControlPointsInV() const { return WzSisl::numControlPointsV(m_surface.get()); }

int WzGeNurbSurfaceImpl::numKnotsInU() const
{
    // For 6 control points of degree 3 this is 6 + 3 + 1 = 10.
    return m_surface ? numControlPointsInU() + degreeInU() + 1 : 0;
}

int WzGeNurbSurfaceImpl::numKnotsInV() const
{
    return m_surface ? numControlPointsInV() + degreeInV() + 1 : 0;
}

// SISL stores rationality for the surface as a whole, so both directions give the same answer.
bool WzGeNurbSurfaceImpl::isRationalInU() const { return WzSisl::isRational(m_surface.get()); }
bool WzGeNurbSurfaceImpl::isRationalInV() const { return WzSisl::isRational(m_surface.get()); }

bool WzGeNurbSurfaceImpl::isPeriodicInU(double& period) const
{
    if (!m_surface)
        return false;
    const double* t = WzSisl::knotsU(m_surface.get());
    // The period is the full knot span, last knot minus first, and is written before the flag is
    // looked at. Knots running from 0 to 3 give 3 even when the result is false.
    period = t[numKnotsInU() - 1] - t[0];
    return (m_propertiesU & 4) != 0;
}

bool WzGeNurbSurfaceImpl::isPeriodicInV(double& period) const
{
    if (!m_surface)
        return false;
    const double* t = WzSisl::knotsV(m_surface.get());
    period = t[numKnotsInV() - 1] - t[0];
    return (m_propertiesV & 4) != 0;
}

void WzGeNurbSurfaceImpl::getControlPoints(WzArray<WzGePoint3d>& points) const
{
    // The caller's array is emptied so that it does not keep points from an earlier use.
    if (!m_surface)
    {
        points.setLogicalLength(0);
        return;
    }
    const int nu = numControlPointsInU(), nv = numControlPointsInV();
    const double* e = WzSisl::coefficients(m_surface.get());
    points.setLogicalLength(static_cast<std::uint32_t>(nu) * static_cast<std::uint32_t>(nv));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
        {
            // SISL holds three doubles per point with the U index fastest. With nu = 4, point (1,
            // 2) is entry 2 * 4 + 1 = 9 and starts at double 27.
            const double* c = e + 3 * (static_cast<std::size_t>(j) * nu + i);
            points[static_cast<std::uint32_t>(controlPointIndex(i, j))] = WzGePoint3d(c[0], c[1], c[2]);
        }
}

bool WzGeNurbSurfaceImpl::getWeights(WzArray<double>& weights) const
{
    // Only a rational surface has the homogeneous array. It holds four doubles per point, and the
    // fourth is the weight.
    const double* r = WzSisl::homogeneous(m_surface.get());
    if (!r)
    {
        weights.setLogicalLength(0);
        return false;
    }
    const int nu = numControlPointsInU(), nv = numControlPointsInV();
    weights.setLogicalLength(static_cast<std::uint32_t>(nu) * static_cast<std::uint32_t>(nv));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            weights[static_cast<std::uint32_t>(controlPointIndex(i, j))] =
                r[4 * (static_cast<std::size_t>(j) * nu + i) + 3];
    return true;
}

WzGeKnotVector& WzGeNurbSurfaceImpl::getUKnots(WzGeKnotVector& knots) const
{
    // The caller's own tolerance is passed back in, so only the knots change.
    return knots.set(numKnotsInU(), WzSisl::knotsU(m_surface.get()), knots.tolerance());
}

WzGeKnotVector& WzGeNurbSurfaceImpl::getVKnots(WzGeKnotVector& knots) const
{
    return knots.set(numKnotsInV(), WzSisl::knotsV(m_surface.get()), knots.tolerance());
}

void WzGeNurbSurfaceImpl::getDefinition(int& degreeU, int& degreeV, std::int32_t& propertiesU,
                                        std::int32_t& propertiesV, int& numU, int& numV,
                                        WzArray<WzGePoint3d>& points, WzArray<double>& weights,
                                        WzGeKnotVector& knotsU, WzGeKnotVector& knotsV) const
{
    degreeU = degreeInU();
    degreeV = degreeInV();
    propertiesU = m_propertiesU;
    propertiesV = m_propertiesV;
    numU = numControlPointsInU();
    numV = numControlPointsInV();
    getControlPoints(points);
    // The return value is not needed: an empty array already says that the surface is
    // non-rational, and set() reads it the same way.
    getWeights(weights);
    getUKnots(knotsU);
    getVKnots(knotsV);
}

// Works in two stages. The input is checked and converted first, so an exception for short arrays
// leaves the object as it was. After that the old surface is dropped, and any other refusal is
// reported and leaves the object empty.
WzGeNurbSurfaceImpl& WzGeNurbSurfaceImpl::set(int degreeU, int degreeV, std::int32_t propertiesU,
                                              std::int32_t propertiesV, int numU, int numV,
                                              const WzArray<WzGePoint3d>& points, const WzArray<double>& weights,
                                              const WzGeKnotVector& knotsU, const WzGeKnotVector& knotsV,
                                              const WzGeTolerance& tol)
{
    const bool rational = !weights.isEmpty();
    // Counts that could not make a surface are refused before anything is
    // allocated for them.
    const bool countsFit = degreeU >= 1 && degreeV >= 1 && degreeU < WzSisl::kMaxOrder &&
                           degreeV < WzSisl::kMaxOrder && numU > degreeU && numV > degreeV &&
                           static_cast<long long>(numU) * numV <= WzSisl::kMaxControlPoints &&
                           knotsU.length() == numU + degreeU + 1 && knotsV.length() == numV + degreeV + 1;
    // Stays empty when the counts do not fit or the net is not finite, which is what later keeps
    // makeSurface from being called.
    std::vector<double> coef;
    if (countsFit)
    {
        // Arrays longer than the net are accepted and the surplus is ignored; only short ones
        // throw.
        const std::size_t count = static_cast<std::size_t>(numU) * static_cast<std::size_t>(numV);
        if (points.length() < count || (rational && weights.length() < count))
            throw WzError_InvalidIndex();
        const int stride = rational ? 4 : 3;
        coef.resize(count * stride);
        bool finiteNet = true;
        double* out = coef.data();
        for (int j = 0; j < numV; ++j)
            for (int i = 0; i < numU; ++i)
            {
                // The loops write with U fastest for SISL while reading the caller's order. With
                // numV = 3, point (2, 1) is read from entry 2 * 3 + 1 = 7.
                const std::uint32_t k = static_cast<std::uint32_t>(i) * numV + j;
                const WzGePoint3d& p = points[k];
                // Rational coefficients are stored already multiplied by their weight, followed by
                // the weight. The point (2, 4, 6) with weight 0.5 is written as 1, 2, 3, 0.5.
                const double w = rational ? weights[k] : 1.0;
                finiteNet = finiteNet && finiteNurbSurfacePoint(p) && std::isfinite(w);
                *out++ = w * p.x;
                *out++ = w * p.y;
                *out++ = w * p.z;
                if (rational)
                    *out++ = w;
            }
        if (!finiteNet)
            coef.clear();
    }
    // The previous definition is lost from here on, whether or not the new one is accepted.
    m_surface.reset();
    m_scaled.reset();
    m_scaleFactor = 0;
    m_cachedDiagonal = 0.0;
    m_propertiesU = propertiesU;
    m_propertiesV = propertiesV;
    m_tolerance = tol;
    if (!coef.empty())
        m_surface = WzSisl::makeSurface(numU, numV, degreeU + 1, degreeV + 1, knotsU.getPtr(), knotsV.getPtr(),
                                        coef.data(), rational);
    if (!m_surface)
    {
        reportNurbSurface(eGeneralModelingFailure);
        return *this;
    }
    // Has to come last, since it reads the net and the flags through the members set above.
    updateProperties();
    return *this;
}

void WzGeNurbSurfaceImpl::updateProperties()
{
    if (!m_surface)
        return;
    // The closure tolerance follows the finest line of the net: 0.15% of the
    // smallest box diagonal of a row or a column of control points.
    WzArray<WzGePoint3d> points;
    getControlPoints(points);
    const int nu = numControlPointsInU(), nv = numControlPointsInV();
    auto smallestLineDiagonal = [&](bool fixedU) {
        double best = -1.0;
        const int lines = fixedU ? nu : nv, along = fixedU ? nv : nu;
        for (int a = 0; a < lines; ++a)
        {
            // The box starts inside out, so the first point of the line sets both corners.
            WzGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
            for (int b = 0; b < along; ++b)
            {
                const WzGePoint3d& p = points[static_cast<std::uint32_t>(fixedU ? controlPointIndex(a, b)
                                                                                : controlPointIndex(b, a))];
                lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
            const double d = lo.distanceTo(hi);
            // Lines shrunk to a point, such as the pole row of a sphere, are skipped; otherwise
            // they would pull the tolerance down to zero. The value -1 marks that no usable line
            // has been found yet.
            if (d > 1e-10 && (best < 0.0 || d < best))
                best = d;
        }
        return best < 0.0 ? 1e-10 : best;
    };
    // If the smallest row diagonal is 10 and the smallest column diagonal is 4, the tolerance is
    // 0.0015 * 4 = 0.006.
    const double t = 0.0015 * std::min(smallestLineDiagonal(true), smallestLineDiagonal(false));
    // The flags are worked out on copies, so the members keep the caller's values when the closure
    // test returns false.
    std::int32_t u = m_propertiesU, v = m_propertiesV;
    if (geSurfaceClosureFlags(*this, u, v, WzGeTolerance(t, t)))
    {
        m_propertiesU = u;
        m_propertiesV = v;
    }
}

bool WzGeNurbSurfaceImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    // The cast is valid because the types were compared just before.
    const auto& o = static_cast<const WzGeNurbSurfaceImpl&>(other);
    if (degreeInU() != o.degreeInU() || degreeInV() != o.degreeInV() || m_propertiesU != o.m_propertiesU ||
        m_propertiesV != o.m_propertiesV || numControlPointsInU() != o.numControlPointsInU() ||
        numControlPointsInV() != o.numControlPointsInV())
        return false;
    // Two empty objects count as equal, an empty and a filled one do not.
    if (!m_surface || !o.m_surface)
        return !m_surface && !o.m_surface;
    // A rational surface differs from a non-rational one even if its weights are all 1.
    if (isRationalInU() != o.isRationalInU())
        return false;
    WzArray<WzGePoint3d> a, b;
    getControlPoints(a);
    o.getControlPoints(b);
    for (std::uint32_t i = 0; i < a.length(); ++i)
        if (!a[i].isEqualTo(b[i], tol))
            return false;
    WzArray<double> wa, wb;
    if (getWeights(wa) && o.getWeights(wb))
        for (std::uint32_t i = 0; i < wa.length(); ++i)
            if (!(std::fabs(wa[i] - wb[i]) <= tol.pointValue))
                return false;
    return true;
}

// ---------------------------------------------------------------------------
// Evaluation

void WzGeNurbSurfaceImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    // Without a surface range the intervals get the argument-free set() instead of the zeros
    // above.
    if (!WzSisl::surfaceRange(m_surface.get(), &u0, &u1, &v0, &v1))
    {
        u.set();
        v.set();
        return;
    }
    u.set(u0, u1);
    v.set(v0, v1);
}

// The tolerance is not used: bit 2 of the stored flags answers, so closure is not measured again
// for each query.
bool WzGeNurbSurfaceImpl::isClosedInU(const WzGeTolerance&) const { return (m_propertiesU & 2) != 0; }
bool WzGeNurbSurfaceImpl::isClosedInV(const WzGeTolerance&) const { return (m_propertiesV & 2) != 0; }

WzGePoint2d WzGeNurbSurfaceImpl::normalizeParam(const WzGePoint2d& param) const
{
    if (!std::isfinite(param.x) || !std::isfinite(param.y))
    {
        reportNurbSurface(eInvalidInput);
        return param;
    }
    const bool closedU = (m_propertiesU & 2) != 0, closedV = (m_propertiesV & 2) != 0;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    // A direction that is not closed is never wrapped. Its parameter goes to the evaluator as
    // given, even outside the knot range.
    if ((!closedU && !closedV) || !WzSisl::surfaceRange(m_surface.get(), &u0, &u1, &v0, &v1))
        return param;
    WzGePoint2d r = param;
    if (closedU)
        r.x = wrapNurbSurfaceParam(r.x, u0, u1);
    if (closedV)
        r.y = wrapNurbSurfaceParam(r.y, v0, v1);
    return r;
}

WzGePoint3d WzGeNurbSurfaceImpl::evalChecked(const WzGePoint2d& param, int order, double* out,
                                             double* normal) const
{
    // Tested here as well as in normalizeParam(), which reports a bad parameter but hands it back,
    // so evaluation would otherwise go on with it.
    if (!std::isfinite(param.x) || !std::isfinite(param.y))
    {
        reportNurbSurface(eInvalidInput);
        return WzGePoint3d::kOrigin;
    }
    const WzGePoint2d p = normalizeParam(param);
    if (!WzSisl::evaluate(m_surface.get(), order, p.x, p.y, out, normal))
    {
        reportNurbSurface(eGeneralModelingFailure);
        return WzGePoint3d::kOrigin;
    }
    return WzGePoint3d(out[0], out[1], out[2]);
}

WzGePoint3d WzGeNurbSurfaceImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                           WzArray<WzGeVector3d>& derivatives, WzGeVector3d& normal) const
{
    // The early returns here and below empty the derivatives but leave normal as the caller passed
    // it.
    if (!m_surface || derivOrder < 0)
    {
        derivatives.setLogicalLength(0);
        return WzGePoint3d::kOrigin;
    }
    if (derivOrder > WzSisl::kMaxDerivatives)
    {
        derivatives.setLogicalLength(0);
        reportNurbSurface(eInvalidInput);
        return WzGePoint3d::kOrigin;
    }
    // First derivatives are computed even for order 0, because the surface normal is built from
    // them.
    const int m = std::max(derivOrder, 1);
    // Counts the point and all partial derivatives up to order m. For m = 2 this is 3 * 4 / 2 = 6:
    // S, Su, Sv, Suu, Suv, Svv.
    const int count = (m + 1) * (m + 2) / 2;
    // Room for 28 triples covers orders up to 6, since 7 * 8 / 2 = 28. Higher orders use the heap.
    double local[3 * 28];
    std::vector<double> heap;
    double* out = local;
    if (count > 28)
    {
        heap.resize(3 * static_cast<std::size_t>(count));
        out = heap.data();
    }
    double n[3] = {0.0, 0.0, 0.0};
    out[0] = out[1] = out[2] = 0.0;
    if (!std::isfinite(param.x) || !std::isfinite(param.y))
    {
        derivatives.setLogicalLength(0);
        reportNurbSurface(eInvalidInput);
        return WzGePoint3d::kOrigin;
    }
    const WzGePoint2d p = normalizeParam(param);
    if (!WzSisl::evaluate(m_surface.get(), m, p.x, p.y, out, n))
    {
        derivatives.setLogicalLength(0);
        reportNurbSurface(eGeneralModelingFailure);
        return WzGePoint3d::kOrigin;
    }
    normal = WzGeVector3d(n[0], n[1], n[2]);
    // Reversal affects only the normal; the point and the derivatives stay as evaluated.
    if (isNormalReversed())
        normal.negate();
    WzGeStatus status;
    // The status is not read, so a normal that cannot be normalized does not make the evaluation
    // fail.
    normal.normalize(WzGeSettings::zeroTolerance, status);
    if (derivOrder == 0)
        derivatives.setLogicalLength(0);
    else
    {
        // The point itself is returned separately and left out here, so order 2 yields 5 vectors.
        derivatives.setLogicalLength(static_cast<std::uint32_t>(count - 1));
        for (int i = 1; i < count; ++i)
            derivatives[static_cast<std::uint32_t>(i - 1)] = WzGeVector3d(out[3 * i], out[3 * i + 1], out[3 * i + 2]);
        // Only order 2 is rearranged; order 1 and orders above 2 keep the evaluator's sequence.
        if (derivOrder == 2)
        {
            // Su, Sv, Suu, Suv, Svv read as Su, Suu, Sv, Svv, Suv.
            std::swap(derivatives[1], derivatives[2]);
            std::swap(derivatives[3], derivatives[4]);
        }
    }
    return WzGePoint3d(out[0], out[1], out[2]);
}

WzGePoint3d WzGeNurbSurfaceImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                           WzArray<WzGeVector3d>& derivatives) const
{
    WzGeVector3d normal;
    // The normal is computed all the same and then dropped.
    return evalPoint(param, derivOrder, derivatives, normal);
}

WzGePoint3d WzGeNurbSurfaceImpl::evalPoint(const WzGePoint2d& param) const
{
    if (!m_surface)
        return WzGePoint3d::kOrigin;
    // Three doubles are enough, because order 0 asks for the point alone.
    double out[3] = {0.0, 0.0, 0.0};
    double n[3] = {0.0, 0.0, 0.0};
    return evalChecked(param, 0, out, n);
}

// ---------------------------------------------------------------------------
// Iso-parametric curves

void WzGeNurbSurfaceImpl::getIsoCurve(double param, int direction, WzGeNurbCurve3d& curve) const
{
    // With no surface, or no iso-curve from SISL, the caller's curve is left unchanged and nothing
    // is reported.
    if (!m_surface)
        return;
    WzSisl::CurvePtr iso = WzSisl::isoCurve(m_surface.get(), param, direction);
    if (!iso)
        return;
    // A borrowed pointer: iso still owns the curve, so everything is copied out before this method
    // returns.
    SISLCurve* c = iso.get();
    const int n = WzSisl::numControlPoints(c), k = WzSisl::order(c);
    const double* e = WzSisl::coefficients(c);
    const double* r = WzSisl::homogeneous(c);
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    for (int i = 0; i < n; ++i)
    {
        points.append(WzGePoint3d(e[3 * i], e[3 * i + 1], e[3 * i + 2]));
        // For a non-rational curve the weights stay empty, which marks it as such for curve.set().
        if (r)
            weights.append(r[4 * i + 3]);
    }
    // A curve of order k with n points has n + k knots, 10 for a cubic with 6 points. The next
    // call takes the degree, hence k - 1.
    const WzGeKnotVector knots(n + k, WzSisl::knots(c), 1e-9);
    curve.set(k - 1, knots, points, weights, false);
}

// Direction 1 holds u fixed and direction 2 holds v fixed.
void WzGeNurbSurfaceImpl::getIsoCurveAtU(double u, WzGeNurbCurve3d& curve) const { getIsoCurve(u, 1, curve); }
void WzGeNurbSurfaceImpl::getIsoCurveAtV(double v, WzGeNurbCurve3d& curve) const { getIsoCurve(v, 2, curve); }
