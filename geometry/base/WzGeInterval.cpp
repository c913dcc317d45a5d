/*
 * Compares and intersects ranges in which either side may be open. A side's flag tells whether its
 * stored value is a real bound, so the bound tests and intersectWith look at flags before values.
 * The tests at a bound accept a tolerance, whereas intersectWith compares bounds exactly.
 */
#include "geometry/base/WzGeInterval.h"

namespace
{
// A NaN difference fails both comparisons and so never counts as equal.
bool within(double d, double t) noexcept
{
    return -t <= d && d <= t;
}
}

bool WzGeInterval::isSingleton() const noexcept
{
    return isBounded() && within(m_upper - m_lower, m_tol);
}

bool WzGeInterval::isEqualAtUpper(double value) const noexcept
{
    return m_boundedAbove && within(m_upper - value, m_tol);
}

bool WzGeInterval::isEqualAtLower(double value) const noexcept
{
    return m_boundedBelow && within(m_lower - value, m_tol);
}

bool WzGeInterval::isEqualAtUpper(const WzGeInterval& other) const noexcept
{
    // Two open sides match each other, while an open side never matches a bounded one.
    if (!m_boundedAbove)
        return !other.m_boundedAbove;
    if (!other.m_boundedAbove)
        return false;
    return within(m_upper - other.m_upper, m_tol > other.m_tol ? m_tol : other.m_tol);
}

bool WzGeInterval::isEqualAtLower(const WzGeInterval& other) const noexcept
{
    if (!m_boundedBelow)
        return !other.m_boundedBelow;
    if (!other.m_boundedBelow)
        return false;
    return within(m_lower - other.m_lower, m_tol > other.m_tol ? m_tol : other.m_tol);
}

bool WzGeInterval::operator==(const WzGeInterval& other) const noexcept
{
    return m_boundedAbove == other.m_boundedAbove && m_boundedBelow == other.m_boundedBelow
        && within(m_lower - other.m_lower, 1e-10) && within(m_upper - other.m_upper, 1e-10);
}

bool WzGeInterval::intersectWith(const WzGeInterval& other, WzGeInterval& result) const noexcept
{
    // The comparison is strict, so ranges that only touch still overlap: [0, 1] and [1, 2] give
    // [1, 1].
    if (m_boundedAbove && other.m_boundedBelow && other.m_lower > m_upper)
        return false;
    if (m_boundedBelow && other.m_boundedAbove && m_lower > other.m_upper)
        return false;
    // Read both operands before writing: the result may be one of them.
    const WzGeInterval a = *this, b = other;
    // Clears the bounds but leaves the result's own tolerance. The setters below then raise only
    // the flags that apply: [0, 5] with [3, open) gives [3, 5].
    result.set();
    if (a.m_boundedAbove || b.m_boundedAbove)
    {
        if (a.m_boundedAbove && b.m_boundedAbove)
            result.setUpper(a.m_upper < b.m_upper ? a.m_upper : b.m_upper);
        else
            result.setUpper(a.m_boundedAbove ? a.m_upper : b.m_upper);
    }
    if (a.m_boundedBelow || b.m_boundedBelow)
    {
        if (a.m_boundedBelow && b.m_boundedBelow)
            result.setLower(a.m_lower > b.m_lower ? a.m_lower : b.m_lower);
        else
            result.setLower(a.m_boundedBelow ? a.m_lower : b.m_lower);
    }
    return true;
}
