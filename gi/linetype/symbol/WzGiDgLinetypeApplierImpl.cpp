/*
 * Lays dashes, dots and symbols along a bounded curve, one linetype component after another, and
 * hands them to the taker. applyComponent picks the curve (the given one, its offset, or each
 * piece in turn), prepareComponent turns length, scale and phase into a repetition count and fit
 * factor, and walkComponent steps along the curve with them; end and vertex symbols come last.
 * These steps talk through members such as m_phase, m_flags and m_firstEndSymbol, so each
 * patterned walk needs a fresh prepareComponent before it. One length table is shared, and
 * m_curveGeneration must rise whenever a curve is replaced, altered or released.
 */
#include "gi/linetype/symbol/WzGiDgLinetypeApplierImpl.h"

#include <cmath>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCachingCurve3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGeOffsetCurve3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/linetype/symbol/WzGiDgFlagSaver.h"
#include "gi/linetype/symbol/WzGiDgModifierState.h"
#include "gi/linetype/symbol/WzGiDgStrokeGeometry.h"

namespace
{
// Used as an absolute tolerance on lengths, parameters and factors alike, and as a relative one
// when two ellipse radii are compared.
constexpr double kDgApplierTol = 1e-10;
// The largest index, so that "no end symbol" needs no special case: each stroke index lies below
// it in walkComponent, and the loop in placeEndSymbols, which starts from it, runs zero times.
constexpr std::uint32_t kDgNoStroke = 0xFFFFFFFFu;

// Limited to the kinds that dgVertices can describe completely; endless lines and rays are left to
// the general offset curve.
bool dgIsLinear(const WzGeCurve3d& c)
{
    return c.type() == kLineSeg3d || c.type() == kPolyline3d;
}

bool dgIsArcLike(const WzGeCurve3d& c)
{
    return c.type() == kCircArc3d || c.type() == kEllipArc3d;
}

void dgInterval(const WzGeCurve3d& c, double& lo, double& hi)
{
    WzGeInterval iv(1e-12);
    c.getInterval(iv);
    lo = iv.lowerBound();
    hi = iv.upperBound();
}

// Any kind but a polyline yields just its two end points, which describes the curve fully only
// when it is a line segment.
void dgVertices(const WzGeCurve3d& c, WzArray<WzGePoint3d>& out)
{
    out.setLogicalLength(0);
    if (c.type() == kPolyline3d)
    {
        const auto& p = static_cast<const WzGePolyline3d&>(c);
        for (int i = 0; i < p.numFitPoints(); ++i) out.append(p.vertexAt(i));
    }
    else
    {
        double lo, hi;
        dgInterval(c, lo, hi);
        out.append(c.evalPoint(lo));
        out.append(c.evalPoint(hi));
    }
}

WzGeVector3d dgDerivative(const WzGeCurve3d& c, double t)
{
    WzGePoint3d p;
    return WzGiDgStrokeGeometry::derivativeAt(c, t, p);
}

// The smaller root of |w + g d|^2 = r^2 that lies ahead, or -1 when none.
bool dgSphereRoot(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& c, double r, bool bLast,
                  double& g)
{
    // With d the chord and w running from the centre to its start, the equation is dd g^2 + 2 wd g
    // + ww = 0. Starting at the centre with a chord of 4 and r = 2 gives dd = 16, wd = 0, ww = -4,
    // so the roots are -0.5 and 0.5, and 0.5 is taken.
    const WzGeVector3d d = p1 - p0, w = p0 - c;
    const double dd = d.dotProduct(d), wd = w.dotProduct(d), ww = w.dotProduct(w) - r * r;
    if (std::fabs(dd) > kDgApplierTol)
    {
        double disc = wd * wd - ww * dd;
        // A discriminant barely below zero is rounding on a chord that touches the sphere, so it
        // counts as a single root.
        if (disc < -kDgApplierTol) return false;
        if (disc < 0.0) disc = 0.0;
        const double s = std::sqrt(disc);
        double g0 = (-wd - s) / dd, g1 = (-wd + s) / dd;
        // g0 is the smaller root because dd is positive; the larger one serves when the smaller
        // lies behind the chord's start.
        g = g0 < -kDgApplierTol ? g1 : g0;
    }
    else if (std::fabs(wd) > kDgApplierTol)
        g = -ww / (2.0 * wd);
    else
        return false;
    if (g < -kDgApplierTol) return false;
    // A crossing has to lie on its own chord, or the next chord would report it. The last chord
    // has no successor and may be extended past its end.
    return bLast || g <= 1.0000000001;
}

// A circle or ellipse as centre + a cos t + b sin t in its own parameter,
// taken whole (the joins of offset pieces look beyond their intervals).
struct DgConic
{
    WzGePoint3d centre;
    WzGeVector3d a, b;
};

bool dgConicOf(const WzGeCurve3d& c, DgConic& k)
{
    if (c.type() == kCircArc3d)
        k.centre = static_cast<const WzGeCircArc3d&>(c).center();
    else if (c.type() == kEllipArc3d)
        k.centre = static_cast<const WzGeEllipArc3d&>(c).center();
    else
        return false;
    // Evaluating at 0 and at a quarter turn yields the two axis vectors even when the piece's
    // interval covers neither parameter.
    k.a = c.evalPoint(0.0) - k.centre;
    k.b = c.evalPoint(1.5707963267948966) - k.centre;
    // Axes that vanish or are parallel span no plane, and dgConicCoords could not solve for
    // coordinates in them.
    return !k.a.isZeroLength() && !k.b.isZeroLength() && !k.a.isParallelTo(k.b);
}

// The coordinates of w in the conic's axes (least squares in its plane).
bool dgConicCoords(const DgConic& k, const WzGeVector3d& w, double& u, double& v)
{
    // Solves the two normal equations for w = u a + v b; a part of w outside the plane drops out.
    // In these coordinates the conic is the unit circle, u^2 + v^2 = 1, whatever its radii.
    const double aa = k.a.dotProduct(k.a), ab = k.a.dotProduct(k.b), bb = k.b.dotProduct(k.b);
    const double det = aa * bb - ab * ab;
    // Written as a negated comparison so that a determinant that is not a number is refused along
    // with zero.
    if (!(std::fabs(det) > 0.0)) return false;
    const double wa = w.dotProduct(k.a), wb = w.dotProduct(k.b);
    u = (wa * bb - wb * ab) / det;
    v = (wb * aa - wa * ab) / det;
    return std::isfinite(u) && std::isfinite(v);
}

// Where the line p + s d meets the conic: up to two points with their s.
int dgLineConic(const DgConic& k, const WzGePoint3d& p, const WzGeVector3d& d, WzGePoint3d out[2], double s[2])
{
    double u0, v0, du, dv;
    if (!dgConicCoords(k, p - k.centre, u0, v0) || !dgConicCoords(k, d, du, dv)) return 0;
    // Puts u0 + s du and v0 + s dv into u^2 + v^2 = 1. For the unit circle, p = (-2, 0) and d =
    // (1, 0), qa = 1, qb = -4 and qc = 3, so s is 1 and 3 and the points are (-1, 0) and (1, 0).
    const double qa = du * du + dv * dv, qb = 2.0 * (u0 * du + v0 * dv), qc = u0 * u0 + v0 * v0 - 1.0;
    if (!(qa > 0.0)) return 0;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (!(disc >= 0.0)) return 0;
    const double r = std::sqrt(disc);
    s[0] = (-qb - r) / (2.0 * qa);
    s[1] = (-qb + r) / (2.0 * qa);
    // The points are taken on the line itself, not on the conic, so a line outside the conic's
    // plane gives points off the curve; dgCutConicAt tests for that.
    for (int i = 0; i < 2; ++i) out[i] = p + d * s[i];
    return disc > 0.0 ? 2 : 1;
}

// Where two coplanar circles meet.
int dgCircleCircle(const DgConic& k1, const DgConic& k2, WzGePoint3d out[2])
{
    // One axis length stands for the whole radius, so both conics must be circles; an ellipse
    // would give wrong points.
    const double r1 = k1.a.length(), r2 = k2.a.length();
    const WzGeVector3d between = k2.centre - k1.centre;
    const double dist = between.length();
    // No crossing for circles that share a centre, lie too far apart, or sit one inside the other.
    if (!(dist > kDgApplierTol) || dist > r1 + r2 + kDgApplierTol || dist < std::fabs(r1 - r2) - kDgApplierTol)
        return 0;
    const WzGeVector3d e = between / dist;
    const WzGeVector3d n = k1.a.crossProduct(k1.b);
    if (n.isZeroLength()) return 0;
    const WzGeVector3d across = n.normal().crossProduct(e);
    // The distance from the first centre, along the line of centres, to the foot of the common
    // chord; h is half that chord. Radii 5 and 5 with centres 6 apart give along = 3 and h = 4.
    const double along = (r1 * r1 - r2 * r2 + dist * dist) / (2.0 * dist);
    // Touching circles can make the difference slightly negative, and the square root would then
    // not be a number.
    const double h = std::sqrt(std::fmax(0.0, r1 * r1 - along * along));
    out[0] = k1.centre + e * along + across * h;
    out[1] = k1.centre + e * along - across * h;
    return h > 0.0 ? 2 : 1;
}

// Moves the end (or the start) of an arc-like piece onto a point of its
// whole curve; false when the point does not lie inside its interval.
bool dgCutConicAt(WzGeCurve3d& arc, const WzGePoint3d& x, bool bEnd)
{
    DgConic k;
    double u, v;
    if (!dgConicOf(arc, k) || !dgConicCoords(k, x - k.centre, u, v)) return false;
    double lo, hi;
    dgInterval(arc, lo, hi);
    constexpr double kTwoPi = 6.283185307179586;
    double t = std::atan2(v, u);
    const double ref = bEnd ? hi : lo;
    // atan2 knows the angle only within one turn, so whole turns are added until it is nearest to
    // the bound being moved. With hi = 6 and an angle of -0.2, one turn is added and t becomes
    // about 6.08.
    t += kTwoPi * std::round((ref - t) / kTwoPi);
    // The test is against the opposite bound alone, so the arc may grow beyond its old end as well
    // as shrink, but it cannot turn inside out.
    if (!std::isfinite(t) || !(bEnd ? t > lo : t < hi)) return false;
    // The angle was found from the projected direction, so the curve is evaluated there to prove
    // that x really lies on it.
    if (!arc.evalPoint(t).isEqualTo(x, WzGeTolerance(1e-8, 1e-8))) return false;
    return arc.setInterval(bEnd ? WzGeInterval(lo, t) : WzGeInterval(t, hi));
}

// The point of the candidates nearest to p.
int dgNearest(const WzGePoint3d* candidates, int count, const WzGePoint3d& p)
{
    // Stays -1 for an empty list, which callers test before indexing; of equally near points the
    // first wins.
    int best = -1;
    for (int i = 0; i < count; ++i)
        if (best < 0 || candidates[i].distanceTo(p) < candidates[best].distanceTo(p)) best = i;
    return best;
}
}  // namespace

WzGiDgLinetypeApplierImpl::WzGiDgLinetypeApplierImpl() = default;

WzGiDgLinetypeApplierImpl::~WzGiDgLinetypeApplierImpl() = default;

// The result is still unscaled: callers multiply it by the pattern scale themselves.
double WzGiDgLinetypeApplierImpl::effective(const WzGiDgLinetypeStroke& s) const noexcept
{
    if (!m_pState) return s.m_length;
    return s.effectiveLength(*m_pState);
}

// A null curve stands for the one being applied, whose interval is held in m_interval; a given
// curve, such as an offset, is asked for its own.
void WzGiDgLinetypeApplierImpl::intervalOf(const WzGeCurve3d* pCurve, double& lo, double& hi) const
{
    if (pCurve)
        dgInterval(*pCurve, lo, hi);
    else
    {
        lo = m_interval.lowerBound();
        hi = m_interval.upperBound();
    }
}

const WzGiDgCurveLengths& WzGiDgLinetypeApplierImpl::lengthsOf(const WzGeCurve3d& curve, double lo, double hi)
{
    // The address alone is no sufficient key: a released curve's address can be given out again,
    // and applyPerSegment changes one segment in place. The generation tells such curves apart.
    if (m_pLengthsOf != &curve || m_lengthsGeneration != m_curveGeneration || m_lengthsLo != lo ||
        m_lengthsHi != hi)
    {
        m_lengths.build(curve, lo, hi, m_deviation);
        m_pLengthsOf = &curve;
        m_lengthsGeneration = m_curveGeneration;
        m_lengthsLo = lo;
        m_lengthsHi = hi;
    }
    // The reference is to the single shared table, so asking for another curve's lengths
    // overwrites what an earlier caller still holds.
    return m_lengths;
}

// Finds the parameter whose point lies at straight distance b from the point at a, where
// paramAtLength would measure along the curve.
double WzGiDgLinetypeApplierImpl::chordParam(const WzGeCurve3d& curve, double a, double b) const
{
    const WzGeCurve3d* pCurve = &curve;
    // Only caching curves report the external kind.
    if (pCurve->type() == kExternalCurve3d)
        if (const WzGeCurve3d* pWrapped = static_cast<const WzGeCachingCurve3d*>(pCurve)->curve()) pCurve = pWrapped;
    switch (pCurve->type())
    {
    case kLineSeg3d:
    case kLine3d:
    case kRay3d:
    {
        // Straight distance and length agree on a line.
        const WzGePoint3d p0 = pCurve->evalPoint(a), p1 = pCurve->evalPoint(a + 1.0);
        // Measured over one whole unit of parameter, since a line need not be parameterised by
        // length.
        const double perUnit = p0.distanceTo(p1);
        return perUnit > 0.0 ? a + b / perUnit : a;
    }
    // A chord b spans the angle 2 asin(b / 2r): for radius 1 and b = 1 that is about 1.047, a
    // sixth of a turn.
    case kCircArc3d:
        // A chord longer than the diameter has no point: not a number, which
        // ends the walk.
        return a + 2.0 * std::asin(b / (2.0 * static_cast<const WzGeCircArc3d*>(pCurve)->radius()));
    case kEllipArc3d:
    {
        const auto* e = static_cast<const WzGeEllipArc3d*>(pCurve);
        if (std::fabs(e->majorRadius() - e->minorRadius()) <= kDgApplierTol * std::fabs(e->majorRadius()))
            return a + 2.0 * std::asin(b / (2.0 * e->majorRadius()));
        break;
    }
    default:
        break;
    }
    // Other curves: their sample points from a on, the first crossing of the
    // sphere of radius b around the start point.
    double lo, hi;
    dgInterval(*pCurve, lo, hi);
    const WzGePoint3d c = pCurve->evalPoint(a);
    // At or past the end there is nothing ahead to sample.
    if (!(a < hi)) return hi;
    WzArray<WzGePoint3d> points;
    WzArray<double> params;
    pCurve->getSamplePoints(a, hi, m_deviation > 0.0 ? m_deviation : 1e-6 * b, points, &params);
    // The shorter count bounds the loop, so neither array is read past its end if they differ.
    const std::uint32_t n = std::min(points.length(), params.length());
    for (std::uint32_t i = 1; i < n; ++i)
    {
        // A chord with both ends inside the sphere stays inside it, so it is skipped without
        // solving. The small margin lets a sample lying almost on the sphere count as a crossing.
        const double r2 = b * b - kDgApplierTol * kDgApplierTol;
        if (points[i - 1].distanceTo(c) * points[i - 1].distanceTo(c) < r2 &&
            points[i].distanceTo(c) * points[i].distanceTo(c) < r2)
            continue;
        double g;
        // The flag for the last chord lets the stroke run past the sampled end in that chord's
        // direction.
        if (!dgSphereRoot(points[i - 1], points[i], c, b, i + 1 == n, g)) continue;
        // The parameter is interpolated linearly within the chord, so its accuracy follows the
        // sampling deviation.
        const double t = params[i - 1] + g * (params[i] - params[i - 1]);
        // A root at the start itself would make a stroke that does not advance.
        if (std::fabs(t - a) > kDgApplierTol) return t;
    }
    // No point ahead is far enough away, so the upper bound is returned.
    return hi;
}

// Leaves the repetition count, fit factor, phase, shift mode and flags for walkComponent. A false
// result makes applyComponent fail, and with it the whole apply.
bool WzGiDgLinetypeApplierImpl::prepareComponent(const WzGiDgLinetypeComponent& comp, const WzGeCurve3d* pCurve)
{
    if (!pCurve && !m_pCurve) return false;
    double lo, hi;
    intervalOf(pCurve, lo, hi);
    if (!(lo <= hi - kDgApplierTol)) return false;
    const double S = m_scale;
    m_effectiveScale = S;
    const double L = lengthsOf(curveOf(pCurve), lo, hi).length();
    // Stored before any stroke is measured, because effective() hands this state to the stroke.
    if (m_pState) m_pState->m_curveLength = L;
    if (!std::isfinite(L) || std::fabs(L) <= kDgApplierTol || !std::isfinite(S)) return false;

    m_scalableCount = 0;
    // E gathers the length of the whole pattern and D the part of it that may be stretched. When
    // m_patternLength is already set the loop is skipped, the scalable count stays zero and no
    // fitting takes place.
    double E = m_patternLength, D = 0.0;
    bool straight = false;
    const std::uint32_t count = comp.strokeCount();
    if (std::fabs(E) <= kDgApplierTol)
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const WzGiDgLinetypeStroke& s = comp.strokeAt(i);
            const double e = effective(s);
            E += e;
            if (s.isScalable())
            {
                ++m_scalableCount;
                D += e;
            }
            // Keeps the first such stroke only: walkComponent places symbols for strokes before
            // it, and placeEndSymbols begins with it.
            if (m_firstEndSymbol == kDgNoStroke && (s.m_symbolFlags & WzGiDgLinetypeStroke::kEndSymbols))
                m_firstEndSymbol = i;
            if (s.isStraight()) straight = true;
        }
    // Clears what an earlier component left behind; flags that belong to the call, such as
    // kVertexMode, are kept.
    m_flags = std::uint16_t(m_flags & ~(kRunsPastEnd | kPhaseActive | kCentreStretch | kHasStraightStroke));
    // The length covered by a straight stroke depends on the curve's bend, so no repetition count
    // can be fitted: the scalable count is dropped, and the walk goes on until the end is reached.
    if (straight)
    {
        m_scalableCount = 0;
        m_flags |= kHasStraightStroke;
    }
    else if (m_scalableCount != 0)
        D *= S;
    E *= S;
    m_repeatCount = 0;
    // Minus one means "not fitted"; zero would be a real factor that shrinks the scalable strokes
    // to nothing.
    m_fitFactor = -1.0;
    m_phase = 0.0;
    // A pattern that is not a number, or runs backwards, lays nothing.
    if (!std::isfinite(E) || !std::isfinite(D) || E < -kDgApplierTol) return false;

    // Shift mode and value: the modifiers' when active, else the component's.
    double value = 0.0;
    // Four modes result: 0 starts plainly, 1 shifts by a distance, 2 shifts by a fraction of the
    // first stroke, 3 centres the pattern by stretching its outer strokes. The first source that
    // applies wins, in the order of the branches.
    bool fromModifiers = false;
    const bool active = m_pState && m_pState->isActive();
    if (active && m_pState->m_shiftMode >= 1 && m_pState->m_shiftMode <= 3)
    {
        m_shiftMode = m_pState->m_shiftMode;
        value = m_pState->m_modifiers.m_shift;
        fromModifiers = true;
    }
    else if (comp.m_flags & WzGiDgLinetypeComponent::kPhaseIsFraction)
    {
        m_shiftMode = 2;
        value = comp.m_phase;
    }
    else if (std::fabs(comp.m_phase) > kDgApplierTol)
    {
        m_shiftMode = 1;
        value = comp.m_phase;
    }
    else if (comp.m_flags & WzGiDgLinetypeComponent::kCentreStretch)
        m_shiftMode = 3;
    else
        m_shiftMode = 0;
    if (!std::isfinite(value))
    {
        // A phase that is not a number is no phase.
        m_shiftMode = 0;
        value = 0.0;
    }

    // A pattern without length would need endless repetitions. The count stays zero, but success
    // is still reported so that end symbols can be placed.
    if (std::fabs(E) <= kDgApplierTol) return count != 0;

    // Kept unfitted; the fractional phase below multiplies it by the fit factor when the first
    // stroke is scalable.
    const double len0Base = count ? effective(comp.strokeAt(0)) * S : 0.0;
    if (m_shiftMode == 3)
    {
        // With the straight flag gone, the walk uses the repetition count set here, which it needs
        // to recognise the last repetition.
        m_flags = std::uint16_t((m_flags & ~kHasStraightStroke) | kCentreStretch);
        // The small addition keeps a curve that holds exactly n patterns from being rounded down
        // to n - 1.
        const double x = L / E + 1e-10;
        double n = std::floor(x);
        const WzGiDgLinetypeStroke* pFirst = count ? &comp.strokeAt(0) : nullptr;
        // A lone dash without an anchored symbol or a width would only be cut into touching
        // pieces, so it is drawn as one stroke.
        const bool plainDash = count == 1 && pFirst->isDash() &&
                               (pFirst->m_anchor == 0 || !pFirst->hasSymbol()) &&
                               (pFirst->m_widthMode == 0 || (std::fabs(pFirst->m_startWidth) <= kDgApplierTol &&
                                                             std::fabs(pFirst->m_endWidth) <= kDgApplierTol));
        if (plainDash)
            n = 0.0;
        else
        {
            // Checked before the conversion to an integer, as converting a value out of range is
            // undefined; a value that is not a number fails too.
            if (!(n <= kMaxRepetitions)) return false;
            // In this mode m_phase holds the length of the stretched strokes. For a dash of 4, a
            // gap of 2 and L = 20: E = 6, n = 3 and m_phase = (20 - (18 - 4)) / 2 = 3. The walk
            // lays 3, 2, 4, 2, 4, 2, 3, which is 20 in all.
            m_phase = (L - (n * E - len0Base)) * 0.5;
        }
        // The stretched first and last strokes belong to two repetitions of
        // their own: n whole patterns fit between them even when the curve
        // holds exactly n patterns, so there are always n + 1.
        m_repeatCount = std::int32_t(n) + 1;
        // No whole pattern fits: the first stroke alone is stretched over the entire curve.
        if (n == 0.0)
        {
            m_repeatCount = 1;
            m_phase = L;
        }
        return true;
    }

    double h = 0.0;
    bool fit = true;
    if (m_shiftMode == 1)
    {
        // A shift from the modifiers holds for any pattern, while the component's own phase is
        // ignored once a straight stroke is present.
        if (fromModifiers)
        {
            m_phase = S * value;
            m_flags |= kPhaseActive;
        }
        else if (!straight)
        {
            m_phase = S * comp.m_phase;
            m_flags |= kPhaseActive;
        }
    }
    else if (m_shiftMode == 2)
    {
        // A fractional shift is worked out inside the fitting, so without a scalable stroke it has
        // no effect.
        if (m_scalableCount == 0)
            fit = false;
        else
            h = -value;
    }
    // Fitting needs something to stretch, and either a fixed number of repetitions or the
    // fractional shift to ask for it.
    if (m_scalableCount == 0 || (!(comp.m_flags & WzGiDgLinetypeComponent::kIterationLimit) && m_shiftMode != 2))
        fit = false;

    if (fit)
    {
        double len0 = len0Base;
        double n;
        if (m_shiftMode == 2 && !(comp.m_flags & WzGiDgLinetypeComponent::kIterationLimit))
        {
            // The shortest allowed pattern: fixed strokes in full and scalable ones at 0.7 of
            // their length.
            const double W = E - D + 0.7 * D;
            const double Q = len0 * ((-h - 0.5) * 2.0) + 2.0 * W;
            if (std::fabs(Q) <= 2e-10)
                n = 1.0;
            else
            {
                const double y = (L - Q) / W - 1e-10 + 2.0;
                // Rounds towards zero on both sides. With a scalable dash of 4, a gap of 2, value
                // 0.5 and L = 20: W = 4.8, Q = 9.6, y is about 4.17 and n = 4.
                n = y > 1e-10 ? std::floor(y) : -std::floor(-y);
            }
        }
        else
            n = double(comp.m_iterationLimit);
        // The repetition limit holds for fitted counts too.
        if (!std::isfinite(n) || !(std::fabs(n) <= kMaxRepetitions)) return false;
        // Safe from overflow only after the range check above; zero falls through to the unfitted
        // count near the end.
        m_repeatCount = std::int32_t(n);
        // P is the share of the curve that one repetition gets. It is corrected below in mode 2,
        // where the first stroke is laid only in part.
        double P = n != 0.0 ? L / n : L;
        if (std::fabs(P) <= kDgApplierTol && m_shiftMode != 2)
            m_repeatCount = 0;
        else
        {
            if (m_shiftMode == 2 && n != 0.0)
            {
                double m = n;
                const bool firstScalable = count && comp.strokeAt(0).isScalable();
                // A scalable first stroke changes length with the fit, so its fitted length is
                // estimated before the correction to P. In the example m goes from 4 to 3 and len0
                // from 4 to 2.25; at value 0.5 the correction is zero and P stays 5.
                if (firstScalable)
                {
                    m = m + (-h - 1.0) / (D * 0.5) * len0;
                    if (std::fabs(m) <= kDgApplierTol)
                        m = 1.0;
                    else
                    {
                        const double z = len0 / m + D;
                        len0 = std::fabs(z) <= kDgApplierTol ? len0 * (P - (E - D)) : len0 * (P - (E - D)) / z;
                    }
                }
                else if (n < 0.0)
                    m = 1.0;
                P = P + (len0 * h * 2.0 + len0) / m;
            }
            // Fixed strokes keep their length and the scalable ones take up the rest: P = 5, E = 6
            // and D = 4 give (5 - 2) / 4 = 0.75.
            double f = (P - (E - D)) / D;
            if (m_shiftMode == 2)
            {
                // A count chosen here may be given up to keep strokes at 0.7 or longer. A fixed
                // iteration limit lets them get shorter, except when it is zero.
                if ((!(comp.m_flags & WzGiDgLinetypeComponent::kIterationLimit) && f < 0.7) || m_repeatCount == 0)
                {
                    P = 0.7 * D + (E - D);
                    f = 0.7;
                }
            }
            else if (f < 0.7)
            {
                // Strokes held at 0.7 no longer fit the share, so the pattern overshoots and is
                // clipped. With a limit of 5, E = 6, D = 4 and L = 20, f would be 0.5; at 0.7 a
                // pattern takes 4.8 and five take 24.
                m_flags |= kRunsPastEnd;
                f = 0.7;
            }
            // Reached in mode 2 with an iteration limit, since the other paths have raised f
            // already. The fixed strokes alone then make up the pattern.
            if (f < 0.0)
            {
                P = E - D;
                f = 0.0;
            }
            if (!std::isfinite(f) || !std::isfinite(P)) return false;
            m_fitFactor = f;
            if (m_shiftMode == 2)
            {
                if (!(P > kDgApplierTol)) return false;
                // Counted afresh from the final P, which may differ from the share the first count
                // was based on.
                const double reps = std::ceil(L / P);
                if (!(reps <= kMaxRepetitions)) return false;
                m_repeatCount = std::int32_t(reps);
                m_flags |= kRunsPastEnd;
                // Here h is minus the shift value, so values of 1 or more leave the first stroke
                // whole and need no phase.
                if (h > -1.0)
                {
                    m_flags |= kPhaseActive;
                    // The part of the first stroke that falls before the curve. In the example it
                    // is 4 * 0.5 * 0.75 = 1.5 of a dash fitted to 3.
                    m_phase = len0Base * (h + 1.0);
                    if (count && comp.strokeAt(0).isScalable()) m_phase *= f;
                    // The first repetition covers just P - m_phase, so one more may be needed: 3.5
                    // + 3 * 5 = 18.5, and a fifth repetition lays the other half dash up to 20.
                    if (L - kDgApplierTol > P - m_phase) m_repeatCount += 1;
                }
            }
            else if (m_flags & kPhaseActive)
            {
                m_flags |= kRunsPastEnd;
                m_repeatCount += 1;
                if (P != 0.0)
                {
                    // fmod keeps the sign of the phase, so a negative one is lifted by P: -2 with
                    // P = 5 becomes 3. The walk relies on the phase not being negative.
                    m_phase = std::fmod(m_phase, P);
                    if (m_phase < 0.0) m_phase += P;
                }
            }
        }
    }

    if (m_repeatCount == 0)
    {
        if (L >= E)
        {
            // The last pattern may be cut short: L = 20 and E = 6 give 4. The small subtraction
            // keeps an exact multiple from gaining an empty repetition.
            const double x = std::ceil(L / E - 1e-10);
            if (!(x <= kMaxRepetitions)) return false;
            m_flags |= kRunsPastEnd;
            m_repeatCount = std::int32_t(x);
            if (m_flags & kPhaseActive)
            {
                m_phase = std::fmod(m_phase, E);
                if (m_phase < 0.0) m_phase += E;
                // The phase uses up part of the first pattern, so another one is needed to reach
                // the end.
                if (std::fabs(m_phase) > kDgApplierTol) m_repeatCount = std::int32_t(x) + 1;
            }
        }
        else
        {
            m_repeatCount = 1;
            m_flags |= kRunsPastEnd;
            // Even a curve shorter than the pattern can see two of them, when the phase ends the
            // first within the curve.
            if (std::fabs(m_phase) > kDgApplierTol) m_repeatCount = 2;
        }
    }
    return true;
}

// Each stroke runs from cur to v, and v becomes the next cur. False is returned for a missing
// taker or an aborted drawing; every other way of ending is a success.
bool WzGiDgLinetypeApplierImpl::walkComponent(const WzGiDgLinetypeComponent& comp, const WzGeCurve3d* pCurve)
{
    if (!m_pDgTaker) return false;
    const WzGeCurve3d& curve = curveOf(pCurve);
    double lo, end;
    intervalOf(pCurve, lo, end);
    const std::uint32_t count = comp.strokeCount();
    if (comp.isSolid())
    {
        // One stroke over the whole interval, without phase, fit or clipping. Index 0 is valid
        // because applyComponent turns away components without strokes.
        m_pDgTaker->addStroke(lo, end, comp.strokeAt(0), nullptr, nullptr);
        return true;
    }
    // The same curve and bounds as in prepareComponent, so the table is normally reused rather
    // than built again.
    const WzGiDgCurveLengths& lengths = lengthsOf(curve, lo, end);
    // A straight stroke repeats until the end is reached, within the same
    // limit as every other count.
    const std::int32_t reps = (m_flags & kHasStraightStroke) ? std::int32_t(kMaxRepetitions) : m_repeatCount;
    // The taker is asked about an abort at every tenth stroke, counted across repetitions and
    // including skipped strokes.
    int countdown = 10;
    double cur = lo;
    for (std::int32_t k = 0; k < reps; ++k)
    {
        const double repStart = cur;
        bool skipped = false;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            if (--countdown == 0)
            {
                if (m_pDgTaker->isAborted()) return false;
                countdown = 10;
            }
            const WzGiDgLinetypeStroke& s = comp.strokeAt(i);
            double m = effective(s);
            bool stretched = false, last = false;
            // The first stroke of the first and last repetition takes the stretched length, and
            // the walk ends after the latter, leaving out the rest of that pattern.
            if ((m_flags & kCentreStretch) && i == 0 && (k == 0 || k == reps - 1))
            {
                last = k == reps - 1;
                m = m_phase;
                stretched = true;
            }
            else
            {
                m *= m_effectiveScale;
                // A fitted factor is zero or more, so this test separates it from the -1 of an
                // unfitted pattern.
                if (s.isScalable() && !(m_fitFactor < -kDgApplierTol))
                {
                    m *= m_fitFactor;
                    stretched = m_shiftMode == 2;
                }
            }
            double startClipValue = 0.0;
            const double* pStartClip = nullptr;
            if ((m_flags & kPhaseActive) && std::fabs(m_phase) > kDgApplierTol)
            {
                const double t = m_phase;
                // Strokes wholly inside the phase are used up without being drawn. A phase of 5
                // over strokes of 4 and 2 drops the first and starts the second 1 before the
                // curve.
                if (t >= m)
                {
                    m_phase = t - m;
                    // Remembers why cur has not moved, or the check for progress after the
                    // repetition would end the walk too early.
                    skipped = true;
                    continue;
                }
                startClipValue = cur;
                pStartClip = &startClipValue;
                // The stroke is laid at full length from before the curve's start, and the clip
                // value marks where the visible part begins. Widths and symbols can so keep their
                // place along the whole stroke.
                cur = lengths.paramAtLength(cur, -t);
                // Cleared once used, so that the phase affects the start of the walk alone.
                m_phase = 0.0;
            }
            double v;
            if (std::fabs(m) <= kDgApplierTol)
                v = cur;
            else if (s.isStraight())
                v = chordParam(curve, cur, m);
            else
                v = lengths.paramAtLength(cur, m);
            // An end that is not a number ends the walk.
            if (!std::isfinite(v) || !std::isfinite(cur)) return true;
            // The clip pointers refer to locals of this pass, so they hold good only during the
            // calls below.
            double endValue = end;
            if (s.isDash())
            {
                // A dash without length becomes a dot, and one that would run backwards is not
                // drawn.
                if (std::fabs(m) > kDgApplierTol && cur < v)
                {
                    const double* pEndClip =
                        ((m_flags & (kRunsPastEnd | kHasStraightStroke)) && v > end) ? &endValue : nullptr;
                    m_pDgTaker->addStroke(cur, v, s, pEndClip, pStartClip);
                }
                else if (std::fabs(m) <= kDgApplierTol)
                    m_pDgTaker->addWidthDot(cur, s);
            }
            // Strokes from the first end symbol onwards leave their symbols to placeEndSymbols,
            // but still take up their length here.
            if (s.m_anchor != 0 && s.hasSymbol() && i < m_firstEndSymbol && cur < v)
            {
                // Unlike a dash, a symbol gets the end clip as soon as its stroke reaches the end
                // within tolerance, since it may extend beyond its stroke.
                const double* pEndClip =
                    ((m_flags & (kRunsPastEnd | kCentreStretch | kHasStraightStroke)) && v >= end - kDgApplierTol)
                        ? &endValue
                        : nullptr;
                m_pDgTaker->addSymbol(cur, v, s, stretched, pEndClip, pStartClip);
            }
            // Gaps are tested too, so a pattern that ends in a gap stops there.
            if (v >= end || last) return true;
            cur = v;
        }
        // A repetition that does not advance would repeat for ever.
        if (!(cur > repStart) && !skipped) return true;
    }
    return true;
}

bool WzGiDgLinetypeApplierImpl::placeEndSymbols(const WzGiDgLinetypeComponent& comp, const WzGeCurve3d* pCurve)
{
    // Clears the index on each exit, so that the symbols are not placed a second time.
    struct Reset
    {
        std::uint32_t& first;
        ~Reset() { first = kDgNoStroke; }
    } reset{m_firstEndSymbol};
    if (!m_pDgTaker) return true;
    const WzGeCurve3d& curve = curveOf(pCurve);
    double lo, hi;
    intervalOf(pCurve, lo, hi);
    const std::uint32_t count = comp.strokeCount();
    for (std::uint32_t i = m_firstEndSymbol; i < count; ++i)
    {
        const WzGiDgLinetypeStroke& s = comp.strokeAt(i);
        if (!s.hasSymbol()) continue;
        // A stroke gets one kind of place: the start goes before the end, and the end before the
        // vertices. Equal parameters mark a symbol placed at a point.
        if (s.m_symbolFlags & WzGiDgLinetypeStroke::kAtCurveStart)
            m_pDgTaker->addSymbol(lo, lo, s, false, nullptr, nullptr);
        else if (s.m_symbolFlags & WzGiDgLinetypeStroke::kAtCurveEnd)
            m_pDgTaker->addSymbol(hi, hi, s, false, nullptr, nullptr);
        else if ((s.m_symbolFlags & WzGiDgLinetypeStroke::kAtVertices) && (m_flags & kVertexMode) &&
                 curve.type() != kLineSeg3d)
        {
            // Inner vertices are known for polylines and composites; any other kind makes the
            // component fail.
            if (curve.type() == kPolyline3d)
            {
                const auto& p = static_cast<const WzGePolyline3d&>(curve);
                // The parameter is the length along the vertices.
                double t = 0.0;
                // Both end points are left out. Segments of 3, 4 and 3 give symbols at 3 and 7.
                for (int j = 1; j + 1 < p.numFitPoints(); ++j)
                {
                    t += p.vertexAt(j - 1).distanceTo(p.vertexAt(j));
                    m_pDgTaker->addSymbol(t, t, s, false, nullptr, nullptr);
                }
            }
            else if (curve.type() == kCompositeCrv3d)
            {
                const auto& c = static_cast<const WzGeCompositeCurve3d&>(curve);
                WzArray<WzSharedPtr<WzGeCurve3d>> list;
                c.getCurveList(list);
                // The start of each piece but the first is an inner joint. Its own parameter has
                // to be mapped to the composite's, which the taker's curve uses.
                for (std::uint32_t j = 1; j < list.length(); ++j)
                {
                    double a, b;
                    dgInterval(*list[j], a, b);
                    const double t = c.localToGlobalParam(a, int(j));
                    m_pDgTaker->addSymbol(t, t, s, false, nullptr, nullptr);
                }
            }
            else
                return false;
        }
    }
    return true;
}

// The given segment taker is not used; output goes to m_pDgTaker. False can come after earlier
// components have already been drawn.
bool WzGiDgLinetypeApplierImpl::apply(const WzGeCurve3d& curve, SegTaker&, int)
{
    WzGeInterval iv(1e-12);
    curve.getInterval(iv);
    // An unbounded curve has no pattern to lay: it is drawn continuous.
    if (!iv.isBounded() || !m_pComponents) return false;
    m_pCurve = &curve;
    m_interval = iv;
    // Makes the stored lengths stale even if this curve has the address of the previous one.
    ++m_curveGeneration;
    if (m_pState) m_pState->load(traits());
    struct Release
    {
        WzGiDgLinetypeApplierImpl& self;
        ~Release()
        {
            // The curve belongs to the caller, so no pointer to it is kept after the call.
            self.m_pCurve = nullptr;
            ++self.m_curveGeneration;
        }
    } release{*this};
    for (const WzGiDgLinetypeComponent& comp : *m_pComponents)
        if (!applyComponent(comp)) return false;
    return true;
}

// Also called by applyPerSegment for each piece, with m_pCurve and m_interval set to that piece.
bool WzGiDgLinetypeApplierImpl::applyComponent(const WzGiDgLinetypeComponent& comp)
{
    const WzGeCurve3d* const pC = m_pCurve;
    // Gives the saver a word to refer to when there is no modifier state.
    std::uint16_t dummyState = 0;
    WzGiDgFlagSaver activeSaver(m_pState ? m_pState->m_state : dummyState, WzGiDgModifierState::kActive);
    // Modifiers are switched off before any stroke is measured, and the saver brings them back on
    // every exit.
    if (comp.m_flags & WzGiDgLinetypeComponent::kIgnoresModifiers) activeSaver.set(false);
    m_firstEndSymbol = kDgNoStroke;
    struct ResetCurve
    {
        WzGiDgLinetypeApplierImpl& self;
        const WzGeCurve3d* pCurve;
        ~ResetCurve()
        {
            // The taker goes back to the curve it had on entry, because it may have been pointed
            // at an offset that ends with this call.
            if (self.m_pDgTaker) self.m_pDgTaker->setCurve(pCurve);
        }
    } resetCurve{*this, pC};
    if (comp.m_strokes.isEmpty() || !pC || !m_pDgTaker) return true;
    m_pDgTaker->fixCurveNormal();
    const bool active = m_pState && m_pState->isActive();
    const std::int32_t corner = active ? m_pState->m_cornerMode : 0;
    bool vertexModeRan = false;
    // The pattern starts anew on each piece only if the call and the component both ask for it,
    // the corner mode allows it and there is more than a single segment.
    if ((m_flags & kVertexMode) && corner <= 1 && (comp.m_flags & WzGiDgLinetypeComponent::kRestartAtVertices) &&
        pC->type() != kLineSeg3d)
    {
        if (!applyPerSegment(comp)) return false;
        // The nested calls leave the index of the first end symbol behind. If there is one, the
        // work goes on for the whole curve, as those symbols belong to its ends and vertices, not
        // to a piece.
        if (m_firstEndSymbol == kDgNoStroke) return true;
        m_pDgTaker->setCurve(pC);
        vertexModeRan = true;
    }
    // Runs after the offset curve is released: its lengths go with it.
    struct ForgetOffset
    {
        std::uint64_t& generation;
        bool made = false;
        ~ForgetOffset()
        {
            if (made) ++generation;
        }
    } forgetOffset{m_curveGeneration};
    WzSharedPtr<WzGeCurve3d> offset;
    const WzGeCurve3d* pUse = nullptr;
    // Pieces come here already offset, so the flag keeps them from being moved twice.
    if (std::fabs(comp.m_offset) > kDgApplierTol && !(m_flags & kNoOffsetsOrEndSymbols))
    {
        forgetOffset.made = true;
        if (!offsetComponentCurve(comp, offset)) return false;
        pUse = offset.get();
        m_pDgTaker->setCurve(pUse);
    }
    if (!vertexModeRan)
    {
        double f = m_scale;
        // A component that ignores modifiers gets its scale from the taker. The exception is a
        // linetype's sole component, if it is not in device units or has fewer than two strokes;
        // it keeps the common scale.
        const bool ownScale = (comp.m_flags & WzGiDgLinetypeComponent::kIgnoresModifiers) &&
                              !(m_pComponents && m_pComponents->length() < 2 &&
                                (!(comp.m_flags & WzGiDgLinetypeComponent::kDeviceUnits) || comp.strokeCount() < 2));
        if (ownScale) f = m_pDgTaker->componentScale((comp.m_flags & WzGiDgLinetypeComponent::kDeviceUnits) ? 1 : 0);
        struct RestoreScale
        {
            double& scale;
            double saved;
            ~RestoreScale() { scale = saved; }
        } restoreScale{m_scale, m_scale};
        // Holds for preparing and walking alone: the offset above was made with the common scale,
        // which is back before the end symbols are placed.
        m_scale = f;
        if (!prepareComponent(comp, pUse)) return false;
        if (!walkComponent(comp, pUse)) return false;
        if (m_firstEndSymbol == kDgNoStroke) return true;
    }
    // Within a piece the end symbols are left to the outer call, which places them once for the
    // whole curve.
    if (m_flags & kNoOffsetsOrEndSymbols) return true;
    return placeEndSymbols(comp, pUse);
}

bool WzGiDgLinetypeApplierImpl::applyPerSegment(const WzGiDgLinetypeComponent& comp)
{
    // Without this, applyComponent would come straight back here for a piece that is itself a
    // polyline or composite.
    WzGiDgFlagSaver vertexSaver(m_flags, kVertexMode, false);
    WzGiDgFlagSaver nestedSaver(m_flags, kNoOffsetsOrEndSymbols, true);
    struct RestoreCurve
    {
        WzGiDgLinetypeApplierImpl& self;
        const WzGeCurve3d* pCurve;
        WzGeInterval interval;
        ~RestoreCurve()
        {
            self.m_pCurve = pCurve;
            self.m_interval = interval;
        }
    } restore{*this, m_pCurve, m_interval};
    const WzGeCurve3d& c = *m_pCurve;
    const bool offsetIt = std::fabs(comp.m_offset) > kDgApplierTol;
    if (c.type() == kCompositeCrv3d)
    {
        WzArray<WzSharedPtr<WzGeCurve3d>> list;
        static_cast<const WzGeCompositeCurve3d&>(c).getCurveList(list);
        for (std::uint32_t i = 0; i < list.length(); ++i)
        {
            // Created anew for each piece: the flag is off while the piece is drawn and on again
            // for the next, so that every piece gets its own marker. A base of 10 gives 10, 11,
            // 12.
            WzGiDgFlagSaver markerSaver(m_flags, kMarkerPerPiece);
            if (m_flags & kMarkerPerPiece)
            {
                if (WzGiSubEntityTraits* t = traits()) t->setSelectionMarker(m_baseMarker + std::int64_t(i));
                markerSaver.set(false);
            }
            const WzGeCurve3d* pSeg = list[i].get();
            WzSharedPtr<WzGeCurve3d> offset;
            if (offsetIt)
            {
                // offsetComponentCurve works on m_pCurve, so the piece has to be put there first.
                // The local pointer keeps the offset alive until the piece is drawn.
                m_pCurve = pSeg;
                if (!offsetComponentCurve(comp, offset)) return false;
                pSeg = offset.get();
            }
            // The taker, m_pCurve, m_interval and the generation must change together, or lengths
            // and geometry would come from different curves.
            m_pDgTaker->setCurve(pSeg);
            m_pCurve = pSeg;
            m_interval = WzGeInterval(1e-12);
            pSeg->getInterval(m_interval);
            ++m_curveGeneration;
            if (!applyComponent(comp)) return false;
        }
        return true;
    }
    if (c.type() == kPolyline3d)
    {
        WzArray<WzGePoint3d> points;
        dgVertices(c, points);
        if (offsetIt)
        {
            // The whole polyline is offset before it is split, so that neighbouring segments still
            // share their corners.
            WzGeVector3d n;
            m_pDgTaker->curveNormal(n);
            WzArray<WzGePoint3d> moved;
            WzGiDgStrokeGeometry::offsetPolyline(points, moved, n, comp.m_offset * m_scale);
            points = moved;
        }
        // One object is refilled for every segment. Its address stays the same, so the raised
        // generation is what forces new lengths.
        WzGeLineSeg3d segment;
        m_pDgTaker->setCurve(&segment);
        for (std::uint32_t j = 1; j < points.length(); ++j)
        {
            segment.set(points[j - 1], points[j]);
            // A segment without length would fail in prepareComponent and stop the whole
            // component, so it is passed over.
            if (std::fabs(points[j - 1].distanceTo(points[j])) <= kDgApplierTol) continue;
            m_pCurve = &segment;
            m_interval = WzGeInterval(1e-12);
            segment.getInterval(m_interval);
            ++m_curveGeneration;
            if (!applyComponent(comp)) return false;
        }
        // The segment ends with this block, and its lengths must not be matched to a later curve
        // at the same address.
        ++m_curveGeneration;
        return true;
    }
    return false;
}

// Works on m_pCurve and puts a new curve into out; on failure out stays empty. The distance uses
// the m_scale in force at the call.
bool WzGiDgLinetypeApplierImpl::offsetComponentCurve(const WzGiDgLinetypeComponent& comp,
                                                     WzSharedPtr<WzGeCurve3d>& out)
{
    out.reset();
    if (!m_pCurve || !m_pDgTaker) return false;
    // A new curve, whatever address it gets.
    ++m_curveGeneration;
    WzGeVector3d n;
    m_pDgTaker->curveNormal(n);
    // Without a normal of its own, as for a straight line, the curve is offset in the XY plane.
    if (n.isZeroLength()) n = WzGeVector3d(0, 0, 1);
    const double d = comp.m_offset * m_scale;
    if (!std::isfinite(d)) return false;
    const WzGeCurve3d& c = *m_pCurve;
    if (c.type() == kPolyline3d)
    {
        WzArray<WzGePoint3d> points, moved;
        dgVertices(c, points);
        WzGiDgStrokeGeometry::offsetPolyline(points, moved, n, d);
        out = WzSharedPtr<WzGeCurve3d>(new WzGePolyline3d(moved));
        return true;
    }
    if (c.type() == kCompositeCrv3d)
    {
        WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
        offsetCompositeCurve(static_cast<const WzGeCompositeCurve3d&>(c), pieces, n, d);
        if (pieces.isEmpty()) return false;
        out = WzSharedPtr<WzGeCurve3d>(new WzGeCompositeCurve3d(pieces));
        return true;
    }
    if (c.type() == kExternalCurve3d)
    {
        const auto* pCaching = static_cast<const WzGeCachingCurve3d*>(&c);
        if (!pCaching->curve()) return false;
        // The wrapped curve takes the place of m_pCurve during the nested call, and the guard puts
        // the caching curve back.
        struct Restore
        {
            const WzGeCurve3d*& slot;
            const WzGeCurve3d* saved;
            ~Restore() { slot = saved; }
        } restore{m_pCurve, m_pCurve};
        m_pCurve = pCaching->curve();
        return offsetComponentCurve(comp, out);
    }
    out = WzSharedPtr<WzGeCurve3d>(new WzGeOffsetCurve3d(&c, n, d));
    return true;
}

// Offsets the pieces one by one and closes the gaps between them. prevEnd is where the chain built
// so far ends; each new piece is cut to meet it or bridged to it by a line segment.
void WzGiDgLinetypeApplierImpl::offsetCompositeCurve(const WzGeCompositeCurve3d& composite,
                                                     WzArray<WzSharedPtr<WzGeCurve3d>>& out, const WzGeVector3d& n,
                                                     double d)
{
    WzArray<WzSharedPtr<WzGeCurve3d>> list;
    composite.getCurveList(list);
    // The offsets of curves that are not lines or arcs refer to their base:
    // the list stays alive with the applier until the next composite.
    m_offsetBases = list;
    const std::uint32_t count = list.length();
    WzGePoint3d prevEnd;
    bool havePrev = false;
    // The previous piece itself (not a segment bridging to it) and whether
    // it is linear or arc-like.
    std::uint32_t prevIndex = 0;
    bool prevLinear = false, prevArc = false;
    const auto endOf = [](const WzGeCurve3d& c) {
        double a, b;
        dgInterval(c, a, b);
        return c.evalPoint(b);
    };
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const WzGeCurve3d& seg = *list[i];
        double lo, hi;
        dgInterval(seg, lo, hi);
        WzSharedPtr<WzGeCurve3d> piece;
        const bool linear = dgIsLinear(seg);
        if (linear)
        {
            WzArray<WzGePoint3d> points;
            dgVertices(seg, points);
            // The neighbours' directions carry into the offset at both ends.
            bool front = false, back = false;
            // Looks back for the nearest piece that is not empty and adds a helper vertex one
            // derivative before the line, so that the corner with that neighbour shapes the offset
            // end. The helpers are removed again once the offset is made.
            for (std::uint32_t j = i; j-- > 0;)
            {
                double a, b;
                dgInterval(*list[j], a, b);
                if (b - a > 1e-12)
                {
                    points.insertAt(0, points[0] - dgDerivative(*list[j], b));
                    front = true;
                    break;
                }
            }
            // The same at the other end, with the direction in which the next non-empty piece sets
            // out.
            for (std::uint32_t j = i + 1; j < count; ++j)
            {
                double a, b;
                dgInterval(*list[j], a, b);
                if (b - a > 1e-12)
                {
                    points.append(points.last() + dgDerivative(*list[j], a));
                    back = true;
                    break;
                }
            }
            WzArray<WzGePoint3d> moved;
            WzGiDgStrokeGeometry::offsetPolyline(points, moved, n, d);
            if (front) moved.removeAt(0);
            if (back) moved.removeLast();
            // After an arc the line starts where the arc was made to end.
            if (havePrev && prevArc && !moved.isEmpty()) moved[0] = prevEnd;
            // A line that has collapsed to fewer than two points drops out, and the next piece is
            // joined to what came before.
            if (moved.length() >= 2)
                piece = WzSharedPtr<WzGeCurve3d>(new WzGePolyline3d(moved));
            else
                continue;
        }
        else if (dgIsArcLike(seg))
        {
            // An arc offset through its centre drops out; the gap is bridged.
            if (!WzGiDgStrokeGeometry::offsetArc(seg, piece, n, d)) continue;
        }
        else
            piece = WzSharedPtr<WzGeCurve3d>(new WzGeOffsetCurve3d(&seg, n, d));
        const bool arc = dgIsArcLike(*piece);
        double a, b;
        dgInterval(*piece, a, b);
        const WzGePoint3d start = piece->evalPoint(a);
        bool joined = false;
        if (havePrev && arc)
        {
            // A corner before an arc: the pieces meet where they cross, when
            // that is near the corner.
            DgConic k;
            WzGePoint3d x[2];
            int found = 0;
            // Half the gap between the two offset ends. A crossing farther away is not this
            // corner, and when the ends already meet the reach is zero and nothing is cut.
            const double reach = 0.5 * prevEnd.distanceTo(start);
            if (dgConicOf(*piece, k))
            {
                // Two circles can be solved directly; a pair with an ellipse in it finds no
                // crossing and is bridged.
                if (prevArc && piece->type() == kCircArc3d && out[prevIndex]->type() == kCircArc3d)
                {
                    DgConic before;
                    if (dgConicOf(*out[prevIndex], before)) found = dgCircleCircle(before, k, x);
                }
                else if (prevLinear)
                {
                    // The last segment of the previous piece, treated as an endless line, so that
                    // it can be lengthened as well as shortened.
                    WzArray<WzGePoint3d> last;
                    dgVertices(*out[prevIndex], last);
                    double s[2];
                    if (last.length() >= 2)
                        found = dgLineConic(k, last[last.length() - 2], last.last() - last[last.length() - 2], x, s);
                }
            }
            const int best = dgNearest(x, found, prevEnd);
            if (best >= 0 && x[best].distanceTo(prevEnd) < reach)
            {
                const WzGePoint3d at = x[best];
                if (prevArc)
                {
                    // Both arcs are copies of this call's own.
                    WzGeCurve3d* pBefore = out[prevIndex].get();
                    // Both arcs must end at the same point. If the second cut fails, the new arc
                    // gets its old interval back and the gap is bridged.
                    if (dgCutConicAt(*piece.get(), at, false))
                    {
                        if (dgCutConicAt(*pBefore, at, true))
                            joined = true;
                        else
                            piece->setInterval(WzGeInterval(a, b));
                    }
                }
                else if (dgCutConicAt(*piece.get(), at, false))
                {
                    // The previous polyline is rebuilt with its last vertex moved to the crossing.
                    WzArray<WzGePoint3d> last;
                    dgVertices(*out[prevIndex], last);
                    last[last.length() - 1] = at;
                    out[prevIndex] = WzSharedPtr<WzGeCurve3d>(new WzGePolyline3d(last));
                    joined = true;
                }
                if (joined) prevEnd = at;
            }
        }
        if (havePrev && !joined)
        {
            if (!(start - prevEnd).isZeroLength())
                out.append(WzSharedPtr<WzGeCurve3d>(new WzGeLineSeg3d(prevEnd, start)));
        }
        out.append(piece);
        prevIndex = out.length() - 1;
        prevLinear = linear;
        prevArc = arc;
        prevEnd = endOf(*piece);
        havePrev = true;
        // A linear piece already has its corner from the helper vertices, and the last piece has
        // no corner to make.
        if (linear || i + 1 >= count) continue;
        // The corner to the next segment: where the offsets of both sides
        // meet (as a polyline's mitre would put it).
        const WzGeCurve3d& next = *list[i + 1];
        double na, nb;
        dgInterval(next, na, nb);
        const WzGePoint3d v = seg.evalPoint(hi);
        WzArray<WzGePoint3d> corner, moved;
        // A small polyline with the corner as its middle vertex: once offset, q1 is the corner of
        // the two offset sides and q2 gives the direction of the next one.
        corner.append(v - dgDerivative(seg, hi));
        corner.append(v);
        corner.append(v + dgDerivative(next, na));
        WzGiDgStrokeGeometry::offsetPolyline(corner, moved, n, d);
        if (moved.length() < 3) continue;
        const WzGePoint3d q1 = moved[1], q2 = moved[2];
        const bool nextLinear = dgIsLinear(next);
        bool ended = false;
        DgConic k;
        // Between an arc and a line, the arc is cut or lengthened to end on the next line's
        // offset, if they cross close enough to the corner.
        if (arc && nextLinear && dgConicOf(*piece, k))
        {
            WzGePoint3d x[2];
            double s[2];
            const int found = dgLineConic(k, q1, q2 - q1, x, s);
            // Only ahead of the corner along the next line.
            WzGePoint3d ahead[2];
            // Compacts the usable crossings, so that dgNearest cannot choose one behind the
            // corner.
            int kept = 0;
            for (int j = 0; j < found; ++j)
                if (s[j] >= 0.0) ahead[kept++] = x[j];
            const int best = dgNearest(ahead, kept, q1);
            if (best >= 0 && ahead[best].distanceTo(q1) < 0.5 * q1.distanceTo(prevEnd) &&
                dgCutConicAt(*piece.get(), ahead[best], true))
            {
                prevEnd = ahead[best];
                ended = true;
            }
        }
        // Two arcs meet where the next one starts.
        if (ended || (arc && dgIsArcLike(next))) continue;
        // The arc or curve did not reach the corner, so a short line leads there and the next
        // piece starts from q1.
        if (!(q1 - prevEnd).isZeroLength())
        {
            out.append(WzSharedPtr<WzGeCurve3d>(new WzGeLineSeg3d(prevEnd, q1)));
            prevEnd = q1;
        }
    }
}
