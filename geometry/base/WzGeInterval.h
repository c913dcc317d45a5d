#pragma once
// Closed parameter range that may be open on either side, with its own
// tolerance for the containment and equal-at-bound tests.

class WzGeInterval
{
public:
    // Unbounded.
    explicit WzGeInterval(double tol = 1e-12) noexcept : m_tol(tol) {}
    // Bounded on both sides; the values are not reordered.
    WzGeInterval(double lower, double upper, double tol = 1e-12) noexcept
        : m_tol(tol), m_upper(upper), m_lower(lower), m_boundedAbove(true), m_boundedBelow(true)
    {
    }

    void set(double lower, double upper) noexcept
    {
        m_lower = lower; m_upper = upper; m_boundedAbove = m_boundedBelow = true;
    }
    // Half-bounded: [bound, open) when boundedBelow, else (open, bound]. The
    // bound is always stored as the upper value too.
    void set(bool boundedBelow, double bound) noexcept
    {
        m_upper = bound;
        if (boundedBelow)
            m_lower = bound;
        m_boundedBelow = boundedBelow;
        m_boundedAbove = !boundedBelow;
    }
    // Unbounded.
    void set() noexcept
    {
        m_upper = m_lower = 0.0; m_boundedAbove = m_boundedBelow = false;
    }
    void setUpper(double upper) noexcept { m_upper = upper; m_boundedAbove = true; }
    void setLower(double lower) noexcept { m_lower = lower; m_boundedBelow = true; }
    void setTolerance(double tol) noexcept { m_tol = tol; }

    // The stored values, whatever the flags say.
    void getBounds(double& lower, double& upper) const noexcept { lower = m_lower; upper = m_upper; }
    double lowerBound() const noexcept { return m_lower; }
    double upperBound() const noexcept { return m_upper; }
    double tolerance() const noexcept { return m_tol; }

    bool isBoundedAbove() const noexcept { return m_boundedAbove; }
    bool isBoundedBelow() const noexcept { return m_boundedBelow; }
    bool isBounded() const noexcept { return m_boundedAbove && m_boundedBelow; }
    bool isUnbounded() const noexcept { return !isBounded(); }

    // upper - lower when bounded on both sides, else -1.
    double length() const noexcept { return isBounded() ? m_upper - m_lower : -1.0; }
    double boundValue() const noexcept
    {
        return m_boundedAbove ? m_upper : (m_boundedBelow ? m_lower : 0.0);
    }
    bool contains(double x) const noexcept
    {
        return (!m_boundedBelow || x >= m_lower - m_tol) && (!m_boundedAbove || x <= m_upper + m_tol);
    }
    bool isSingleton() const noexcept;
    bool isEqualAtUpper(double value) const noexcept;
    bool isEqualAtLower(double value) const noexcept;
    // The larger of the two tolerances applies.
    bool isEqualAtUpper(const WzGeInterval& other) const noexcept;
    bool isEqualAtLower(const WzGeInterval& other) const noexcept;

    // Same flags and both stored values within 1e-10; the tolerances take no part.
    bool operator==(const WzGeInterval& other) const noexcept;
    bool operator!=(const WzGeInterval& other) const noexcept { return !(*this == other); }

    // False (result untouched) when the two are disjoint; else the overlap.
    bool intersectWith(const WzGeInterval& other, WzGeInterval& result) const noexcept;

private:
    double m_tol;
    double m_upper = 0.0;
    double m_lower = 0.0;
    bool m_boundedAbove = false;
    bool m_boundedBelow = false;
};
