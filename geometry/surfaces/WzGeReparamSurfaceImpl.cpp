/*
 * Converts points and parameter ranges between natural (u, v) and reparametrised (s, t) with a
 * stored swap flag, two scales and two offsets. The scale a and offset c always belong to s, and b
 * and d to t; the swap decides only which natural direction each is paired with. Values are
 * validated before they are stored, so the inverse mappings never divide by zero.
 */
#include "geometry/surfaces/WzGeReparamSurfaceImpl.h"

#include <cmath>

#include "geometry/base/WzGeSettings.h"

namespace
{
// Maps each bound of `from` that is set, lower to lower and upper to upper.
void mapBounds(const WzGeInterval& from, double scale, double offset, bool toNatural, WzGeInterval& to, bool lower)
{
    // With scale -2 and offset 5, the range [0, 1] maps to lower 5 and upper 3; the bounds are not
    // reordered.
    auto map = [&](double x) { return toNatural ? scale * x + offset : (x - offset) / scale; };
    if (lower && from.isBoundedBelow())
        to.setLower(map(from.lowerBound()));
    if (!lower && from.isBoundedAbove())
        to.setUpper(map(from.upperBound()));
}

void makeUnbounded(WzGeInterval& interval)
{
    // Drops old bounds but keeps the tolerance, so a side that mapBounds skips stays unbounded.
    interval = WzGeInterval(interval.tolerance());
}
} // namespace

bool WzGeReparamSurfaceImpl::getReparameterization(bool& swap, double& a, double& b, double& c, double& d) const
{
    swap = m_swap;
    a = m_a;
    b = m_b;
    c = m_c;
    d = m_d;
    return true;
}

bool WzGeReparamSurfaceImpl::isValid(double a, double b, double c, double d) noexcept
{
    // NaN and infinities are refused along with zero scales; negative scales pass.
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && a != 0.0 && b != 0.0;
}

bool WzGeReparamSurfaceImpl::setReparameterization(bool swap, double a, double b, double c, double d)
{
    // The mapping from natural parameters divides by the scales.
    if (!isValid(a, b, c, d))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return false;
    }
    // Written only after all values passed, so a refused request never leaves a half-changed
    // record.
    m_swap = swap;
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    return true;
}

bool WzGeReparamSurfaceImpl::isIdentity(bool swap, double a, double b, double c, double d) noexcept
{
    // NaN fails both comparisons and so never counts as identity.
    auto small = [](double x) { return x >= -1e-10 && x <= 1e-10; };
    return !swap && small(a - 1.0) && small(b - 1.0) && small(c) && small(d);
}

WzGePoint2d WzGeReparamSurfaceImpl::toNatural(const WzGePoint2d& st) const noexcept
{
    // With a = 2, c = 1, b = 3, d = 0, the point (4, 5) gives 9 and 15: (9, 15), or (15, 9) when
    // swapped.
    const double first = m_a * st.x + m_c;
    const double second = m_b * st.y + m_d;
    return m_swap ? WzGePoint2d(second, first) : WzGePoint2d(first, second);
}

WzGePoint2d WzGeReparamSurfaceImpl::fromNatural(const WzGePoint2d& uv) const noexcept
{
    // Undoes the swap before the scaling: (15, 9) swapped gives 9 and 15 again, then (4, 5).
    const double first = m_swap ? uv.y : uv.x;
    const double second = m_swap ? uv.x : uv.y;
    return WzGePoint2d((first - m_c) / m_a, (second - m_d) / m_b);
}

void WzGeReparamSurfaceImpl::toNaturalEnvelope(const WzGeInterval& s, const WzGeInterval& t, WzGeInterval& u,
                                               WzGeInterval& v) const
{
    // Outputs are cleared before the inputs are read, so u and v must not be the same objects as s
    // or t.
    makeUnbounded(u);
    makeUnbounded(v);
    // Without swap u comes from s and v from t; with swap u from t and v from s.
    const WzGeInterval& forU = m_swap ? t : s;
    const WzGeInterval& forV = m_swap ? s : t;
    // Scale and offset follow the source interval: when u comes from t, it takes b and d.
    const double scaleU = m_swap ? m_b : m_a, offsetU = m_swap ? m_d : m_c;
    const double scaleV = m_swap ? m_a : m_b, offsetV = m_swap ? m_c : m_d;
    mapBounds(forU, scaleU, offsetU, true, u, true);
    mapBounds(forV, scaleV, offsetV, true, v, true);
    mapBounds(forU, scaleU, offsetU, true, u, false);
    mapBounds(forV, scaleV, offsetV, true, v, false);
}

void WzGeReparamSurfaceImpl::fromNaturalEnvelope(const WzGeInterval& u, const WzGeInterval& v, WzGeInterval& s,
                                                 WzGeInterval& t) const
{
    makeUnbounded(s);
    makeUnbounded(t);
    // Here the targets are s and t, so the scales stay fixed and only the sources trade places.
    const WzGeInterval& forS = m_swap ? v : u;
    const WzGeInterval& forT = m_swap ? u : v;
    mapBounds(forS, m_a, m_c, false, s, true);
    mapBounds(forT, m_b, m_d, false, t, true);
    mapBounds(forS, m_a, m_c, false, s, false);
    mapBounds(forT, m_b, m_d, false, t, false);
}
