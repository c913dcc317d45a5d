#include "gi/linetype/symbol/WzGiDgCurveLengths.h"

#include <cmath>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/curves/WzGeCachingCurve3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"

namespace
{
// A whole sampled table is bounded: the geometry's own sampling caps its
// count, and a curve this long in points is walked by its chords anyway.
constexpr double kDgLengthsRelativeDeviation = 1e-6;
constexpr double kDgLengthsMinDeviation = 1e-12;
}  // namespace

void WzGiDgCurveLengths::build(const WzGeCurve3d& given, double lower, double upper, double deviation)
{
    // A caching curve (the only one of the external kind) measures as the
    // curve it wraps, over the same parameters.
    const WzGeCurve3d* pCurve = &given;
    if (given.type() == kExternalCurve3d)
        if (const WzGeCurve3d* pWrapped = static_cast<const WzGeCachingCurve3d&>(given).curve()) pCurve = pWrapped;
    const WzGeCurve3d& curve = *pCurve;
    m_lower = lower;
    m_upper = upper;
    m_params.setLogicalLength(0);
    m_lengths.setLogicalLength(0);
    m_bLinear = true;
    m_ratio = 1.0;
    m_length = 0.0;
    const double span = upper - lower;
    if (!(span > 0.0))
        return;
    switch (curve.type())
    {
    case kLineSeg3d:
    case kLine3d:
    case kRay3d:
        m_ratio = curve.evalPoint(lower).distanceTo(curve.evalPoint(upper)) / span;
        m_length = m_ratio * span;
        return;
    case kPolyline3d:
        // Parameterised by the length along its vertices.
        m_length = span;
        return;
    case kCircArc3d:
        m_ratio = static_cast<const WzGeCircArc3d&>(curve).radius();
        m_length = m_ratio * span;
        return;
    case kEllipArc3d:
    {
        const auto& e = static_cast<const WzGeEllipArc3d&>(curve);
        if (std::fabs(e.majorRadius() - e.minorRadius()) <= 1e-10 * std::fabs(e.majorRadius()))
        {
            m_ratio = e.majorRadius();
            m_length = m_ratio * span;
            return;
        }
        break;
    }
    default:
        break;
    }
    m_bLinear = false;
    // A rough length first, for a deviation relative to the curve's size.
    double rough = 0.0;
    WzGePoint3d prev = curve.evalPoint(lower);
    for (int i = 1; i <= 64; ++i)
    {
        const WzGePoint3d p = curve.evalPoint(lower + span * i / 64.0);
        rough += prev.distanceTo(p);
        prev = p;
    }
    double dev = rough * kDgLengthsRelativeDeviation;
    if (deviation > 0.0 && deviation < dev) dev = deviation;
    if (!(dev >= kDgLengthsMinDeviation)) dev = kDgLengthsMinDeviation;
    WzArray<WzGePoint3d> points;
    WzArray<double> params;
    curve.getSamplePoints(lower, upper, dev, points, &params);
    if (points.length() < 2 || params.length() != points.length())
    {
        // Nothing sampled: the chord stands for the curve.
        m_bLinear = true;
        m_ratio = curve.evalPoint(lower).distanceTo(curve.evalPoint(upper)) / span;
        m_length = m_ratio * span;
        return;
    }
    double s = 0.0;
    m_params.append(params[0]);
    m_lengths.append(0.0);
    for (std::uint32_t i = 1; i < points.length(); ++i)
    {
        // Parameters must grow for the bisection; a repeated one adds nothing.
        if (!(params[i] > m_params.last())) continue;
        s += points[i - 1].distanceTo(points[i]);
        m_params.append(params[i]);
        m_lengths.append(s);
    }
    m_length = s;
    if (m_params.length() < 2 || !(s > 0.0))
    {
        m_bLinear = true;
        m_ratio = span > 0.0 ? s / span : 1.0;
    }
}

double WzGiDgCurveLengths::lengthAt(double t) const noexcept
{
    if (m_bLinear) return (t - m_lower) * m_ratio;
    const std::uint32_t n = m_params.length();
    // Past either end the first or last chord goes on straight.
    std::uint32_t hiIndex;
    if (t <= m_params[0])
        hiIndex = 1;
    else if (t >= m_params[n - 1])
        hiIndex = n - 1;
    else
    {
        std::uint32_t a = 0, b = n - 1;
        while (b - a > 1)
        {
            const std::uint32_t m = a + (b - a) / 2;
            if (m_params[m] <= t)
                a = m;
            else
                b = m;
        }
        hiIndex = b;
    }
    const double t0 = m_params[hiIndex - 1], t1 = m_params[hiIndex];
    const double s0 = m_lengths[hiIndex - 1], s1 = m_lengths[hiIndex];
    return s0 + (s1 - s0) * (t - t0) / (t1 - t0);
}

double WzGiDgCurveLengths::paramAt(double s) const noexcept
{
    if (m_bLinear) return m_ratio > 0.0 ? m_lower + s / m_ratio : m_lower;
    const std::uint32_t n = m_lengths.length();
    std::uint32_t hiIndex;
    if (s <= m_lengths[0])
        hiIndex = 1;
    else if (s >= m_lengths[n - 1])
        hiIndex = n - 1;
    else
    {
        std::uint32_t a = 0, b = n - 1;
        while (b - a > 1)
        {
            const std::uint32_t m = a + (b - a) / 2;
            if (m_lengths[m] <= s)
                a = m;
            else
                b = m;
        }
        hiIndex = b;
    }
    // Repeated points leave chords of no length: step back to one that has.
    std::uint32_t k = hiIndex;
    while (k > 1 && !(m_lengths[k] > m_lengths[k - 1])) --k;
    const double t0 = m_params[k - 1], t1 = m_params[k];
    const double s0 = m_lengths[k - 1], s1 = m_lengths[k];
    if (!(s1 > s0)) return t0;
    return t0 + (t1 - t0) * (s - s0) / (s1 - s0);
}
