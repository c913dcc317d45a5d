/*
 * Samples a curve into three arrays in the constructor, then answers point, slope, length and
 * parameter queries from them by linear interpolation. With n samples there are n points, n
 * parameters in non-decreasing order and n - 1 chords, chord k joining samples k and k + 1.
 * Evaluation and length queries go through segmentOf, which checks and clamps the parameter and
 * picks the chord; the rest of the work happens inside that chord. A refused construction leaves
 * the arrays empty, so evaluation throws and the start and end point queries return false.
 */
#include "geometry/curves/WzGeCachingCurve3dImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// Parameters within this of the cached range count as inside it.
constexpr double kCacheParamSlack = 1e-10;
} // namespace

WzGeCachingCurve3dImpl::WzGeCachingCurve3dImpl(const WzGeCurve3d* curve, double approximation)
    : WzGeCurveView3dImpl(curve)
{
    // The pointer test must come first, since wzGeRefuseNull takes the curve by reference.
    if (!curve || wzGeRefuseNull(*curve))
    {
        if (!curve)
            WzGeSettings::errorHandler(eInvalidInput);
        return;
    }
    curve->appendSamplePoints(nullptr, approximation, m_points, &m_params);
    // Both arrays describe the same samples.
    const unsigned n = std::min(m_points.length(), m_params.length());
    m_points.setLogicalLength(n);
    m_params.setLogicalLength(n);
    const WzGePoint3d* p = m_points.asArrayPtr();
    const double* t = m_params.asArrayPtr();
    // A sample that is not a number, a chord too long to measure or
    // parameters that run backwards would spoil every answer from the cache:
    // such samples are refused (5) and the cache stays empty.
    bool usable = true;
    for (unsigned i = 0; i < n && usable; ++i)
    {
        // Equal neighbouring parameters pass this test, which is why later code checks a chord's
        // parameter span before dividing by it.
        usable = std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(p[i].z) && std::isfinite(t[i]) &&
                 (i == 0 || t[i - 1] <= t[i]);
        if (usable && i + 1 < n)
        {
            m_chords.append(p[i].distanceTo(p[i + 1]));
            usable = std::isfinite(m_chords.last());
        }
    }
    // The arrays are emptied before the handler runs, so no half-checked samples remain if it
    // returns.
    if (!usable)
    {
        m_points.setLogicalLength(0);
        m_params.setLogicalLength(0);
        m_chords.setLogicalLength(0);
        WzGeSettings::errorHandler(eInvalidInput);
    }
}

bool WzGeCachingCurve3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kExternalCurve3d || WzGeCurve3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeCachingCurve3dImpl::type() const
{
    return kExternalCurve3d;
}

WzGeEntity3dImpl* WzGeCachingCurve3dImpl::copy() const
{
    return new WzGeCachingCurve3dImpl(*this);
}

// Points are compared within tol, but parameters and chord lengths within a fixed 1e-10. The
// negated <= makes a difference that is not a number count as unequal.
bool WzGeCachingCurve3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    const auto* o = dynamic_cast<const WzGeCachingCurve3dImpl*>(&other);
    if (!o || !wzGeSameWrappedCurve(m_pCurve, o->m_pCurve, tol))
        return false;
    const unsigned n = m_points.length();
    if (o->m_points.length() != n || o->m_params.length() != m_params.length() ||
        o->m_chords.length() != m_chords.length())
        return false;
    for (unsigned i = 0; i < n; ++i)
        if (!m_points[i].isEqualTo(o->m_points[i], tol))
            return false;
    for (unsigned i = 0; i < m_params.length(); ++i)
        if (!(std::fabs(m_params[i] - o->m_params[i]) <= 1e-10))
            return false;
    for (unsigned i = 0; i < m_chords.length(); ++i)
        if (!(std::fabs(m_chords[i] - o->m_chords[i]) <= 1e-10))
            return false;
    return true;
}

void WzGeCachingCurve3dImpl::getInterval(WzGeInterval& interval) const
{
    if (m_params.isEmpty())
        throw WzError_InvalidIndex();
    interval.set(m_params.first(), m_params.last());
}

// Binary search for the chord. A parameter shared by two chords goes to the earlier one: with
// parameters 0, 1, 2 the value 1 gives chord 0. The result has a following sample unless the cache
// holds just one.
unsigned WzGeCachingCurve3dImpl::segmentOf(double& param) const
{
    const unsigned n = m_params.length();
    if (n == 0)
        throw WzError(eDegenerateGeometry);
    const double* t = m_params.asArrayPtr();
    unsigned lo = 0;
    unsigned hi = n - 1;
    // Written so that a parameter that is not a number fails too.
    if (!(t[lo] <= param + kCacheParamSlack) || !(param - kCacheParamSlack <= t[hi]))
        throw WzError(eDegenerateGeometry);
    // The slack is removed here, so interpolation does not run past the end samples: with a range
    // of 0 to 2, 2 + 5e-11 becomes 2. The caller's variable is changed too.
    param = std::max(t[lo], std::min(param, t[hi]));
    if (n <= 2)
        return 0;
    while (hi > lo + 1)
    {
        const unsigned mid = lo + (hi - lo) / 2;
        if (t[lo] <= param && param <= t[mid])
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

WzGePoint3d WzGeCachingCurve3dImpl::pointOnChord(unsigned segment, double param) const
{
    const WzGePoint3d* p = m_points.asArrayPtr();
    // True for a single sample, which has no chord to interpolate along.
    if (segment + 1 >= m_points.length())
        return p[segment];
    const double* t = m_params.asArrayPtr();
    const double span = t[segment + 1] - t[segment];
    if (span == 0.0)
        return p[segment];
    return p[segment] + (p[segment + 1] - p[segment]) * ((param - t[segment]) / span);
}

// The point is worked out first, so a parameter out of range throws whatever the count. A count
// that is too high or not positive still returns the point and leaves the derivatives array
// untouched.
WzGePoint3d WzGeCachingCurve3dImpl::evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const
{
    const unsigned i = segmentOf(param);
    const WzGePoint3d point = pointOnChord(i, param);
    if (count > kWzGeMaxDerivatives)
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return point;
    }
    if (count <= 0)
        return point;
    derivatives.setLogicalLength(static_cast<unsigned>(count));
    for (int k = 0; k < count; ++k)
        derivatives.setAt(static_cast<unsigned>(k), WzGeVector3d());
    if (i + 1 < m_points.length())
    {
        // A chord from (0,0,0) to (4,0,0) over parameters 2 to 4 gives the slope (2,0,0). At a
        // shared sample the slope is that of the earlier chord.
        const double span = m_params[i + 1] - m_params[i];
        // Equal consecutive parameters give no slope to divide by.
        if (span != 0.0)
            derivatives.setAt(0, (m_points[i + 1] - m_points[i]) / span);
    }
    return point;
}

WzGePoint3d WzGeCachingCurve3dImpl::evalPoint(double param) const
{
    const unsigned i = segmentOf(param);
    return pointOnChord(i, param);
}

// An empty cache leaves the point unwritten, here and in hasEndPoint, whereas getInterval throws.
bool WzGeCachingCurve3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    if (m_points.isEmpty())
        return false;
    point = m_points.first();
    return true;
}

bool WzGeCachingCurve3dImpl::hasEndPoint(WzGePoint3d& point) const
{
    if (m_points.isEmpty())
        return false;
    point = m_points.last();
    return true;
}

// Reversed parameters give a negative length. With parameters 0, 1, 2 and chords 3 and 4, going
// from 0.5 to 1.5 adds half of each chord, 1.5 + 2 = 3.5.
double WzGeCachingCurve3dImpl::lengthBetween(double from, double to, const WzGeTolerance& tol) const
{
    if (from > to)
        return -lengthBetween(to, from, tol);
    const unsigned i = segmentOf(from);
    const unsigned j = segmentOf(to);
    if (m_chords.isEmpty())
        return 0.0;
    const double* t = m_params.asArrayPtr();
    const double* chord = m_chords.asArrayPtr();
    // The part of chord k between the parameters a and b.
    auto part = [&](unsigned k, double a, double b) {
        const double span = t[k + 1] - t[k];
        return span == 0.0 ? 0.0 : chord[k] * (b - a) / span;
    };
    if (i == j)
        return part(i, from, to);
    double sum = part(i, from, t[i + 1]);
    for (unsigned k = i + 1; k < j; ++k)
        sum += chord[k];
    return sum + part(j, t[j], to);
}

// Walks along the chords from the datum, using up the length; this inverts lengthBetween. With
// parameters 0, 1, 2 and chords 3 and 4, datum 0.5 and length 3.5 use 1.5 to reach parameter 1,
// and the remaining 2 is half of the next chord, giving 1.5. A length beyond the samples stops at
// the first or last parameter.
double WzGeCachingCurve3dImpl::paramAtLength(double datum, double length, bool positiveDirection, double) const
{
    const double e = kCacheParamSlack;
    // A negligible length returns the datum as given, before any range check.
    if (std::fabs(length) <= e)
        return datum;
    const unsigned i = segmentOf(datum);
    const unsigned n = m_points.length();
    if (n < 2)
        return datum;
    const WzGePoint3d* p = m_points.asArrayPtr();
    const double* t = m_params.asArrayPtr();
    const double* chord = m_chords.asArrayPtr();
    const WzGePoint3d q = pointOnChord(i, datum);
    if (positiveDirection)
    {
        const double c = q.distanceTo(p[i + 1]);
        // The slack lets a length that ends on a sample finish in this chord despite rounding; the
        // test on c avoids dividing by zero.
        if (length < c + e)
            return c > 0.0 ? datum + (t[i + 1] - datum) * length / c : datum;
        double remaining = length - c;
        for (unsigned k = i + 1; k + 1 < n; ++k)
        {
            if (remaining <= chord[k] + e)
                return chord[k] > 0.0 ? t[k] + (t[k + 1] - t[k]) * remaining / chord[k] : t[k];
            remaining -= chord[k];
        }
        return t[n - 1];
    }
    const double c = q.distanceTo(p[i]);
    if (length < c + e)
        return c > 0.0 ? datum - (datum - t[i]) * length / c : datum;
    double remaining = length - c;
    // The decrement inside the condition starts at chord i - 1 and ends after chord 0 without the
    // unsigned counter wrapping into the body.
    for (unsigned k = i; k-- > 0;)
    {
        if (remaining <= chord[k] + e)
            return chord[k] > 0.0 ? t[k + 1] - (t[k + 1] - t[k]) * remaining / chord[k] : t[k + 1];
        remaining -= chord[k];
    }
    return t[0];
}
