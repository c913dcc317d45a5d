#pragma once
// Axis-aligned 3D box. A box whose minimum lies above its maximum on any axis is
// empty; no separate flag is kept.

#include "geometry/base/WzGePoint3d.h"

class WzGeMatrix3d;

class WzGeExtents3d
{
public:
    // The empty box.
    constexpr WzGeExtents3d() noexcept = default;
    constexpr WzGeExtents3d(const WzGePoint3d& minPt, const WzGePoint3d& maxPt) noexcept
        : m_min(minPt), m_max(maxPt) {}

    const WzGePoint3d& minPoint() const noexcept { return m_min; }
    const WzGePoint3d& maxPoint() const noexcept { return m_max; }
    void set(const WzGePoint3d& minPt, const WzGePoint3d& maxPt) noexcept { m_min = minPt; m_max = maxPt; }

    bool isValidExtents() const noexcept
    {
        return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z;
    }

    void addPoint(const WzGePoint3d& p) noexcept;
    // The other box is used unchecked unless this one is empty.
    void addExtents(const WzGeExtents3d& other) noexcept;
    // Union of the box and the box moved by v.
    void addSweep(const WzGeVector3d& v) noexcept;
    // Becomes the bounding box of the transformed box.
    void transformBy(const WzGeMatrix3d& m) noexcept;
    // What transformBy makes of a valid box of finite corners under a matrix
    // that only scales and moves along the axes (every entry of such a matrix
    // is finite), answering true; false, the box unchanged, otherwise.
    bool transformByAxisPlacement(const WzGeMatrix3d& m) noexcept;
    // Adds the eight corners of the box, each transformed by m (a box taken
    // into another space, corner by corner).
    void addTransformedCorners(const WzGeExtents3d& box, const WzGeMatrix3d& m) noexcept;

    // Without a result box the relation is judged within the default point
    // tolerance; with one, the result receives the intersection.
    WzGeExtentsRelation intersectWith(const WzGeExtents3d& other,
                                      WzGeExtents3d* result = nullptr) const noexcept;

protected:
    WzGePoint3d m_min{1e20, 1e20, 1e20};
    WzGePoint3d m_max{-1e20, -1e20, -1e20};
};

