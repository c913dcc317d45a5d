#pragma once
// Axis-aligned 2D box; minimum above maximum on an axis means empty.

#include "geometry/base/WzGePoint2d.h"

class WzGeExtents2d
{
public:
    // The empty box.
    constexpr WzGeExtents2d() noexcept = default;
    constexpr WzGeExtents2d(const WzGePoint2d& minPt, const WzGePoint2d& maxPt) noexcept
        : m_min(minPt), m_max(maxPt) {}

    const WzGePoint2d& minPoint() const noexcept { return m_min; }
    const WzGePoint2d& maxPoint() const noexcept { return m_max; }
    void set(const WzGePoint2d& minPt, const WzGePoint2d& maxPt) noexcept { m_min = minPt; m_max = maxPt; }

    bool isValidExtents() const noexcept { return m_min.x <= m_max.x && m_min.y <= m_max.y; }

    void addPoint(const WzGePoint2d& p) noexcept;
    // Union of the box and the box moved by v.
    void addSweep(const WzGeVector2d& v) noexcept;

    // No tolerance is used; with a result box it receives the intersection.
    WzGeExtentsRelation intersectWith(const WzGeExtents2d& other,
                                      WzGeExtents2d* result = nullptr) const noexcept;

private:
    WzGePoint2d m_min{1e20, 1e20};
    WzGePoint2d m_max{-1e20, -1e20};
};
