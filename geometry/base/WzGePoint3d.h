#pragma once
// 3D position.

#include "geometry/base/WzGeVector3d.h"

class WzGePoint2d;

class WzGePoint3d
{
public:
    constexpr WzGePoint3d() noexcept = default;
    constexpr WzGePoint3d(double xx, double yy, double zz) noexcept : x(xx), y(yy), z(zz) {}

    static const WzGePoint3d kOrigin;

    WzGePoint3d operator+(const WzGeVector3d& v) const noexcept { return {x + v.x, y + v.y, z + v.z}; }
    WzGePoint3d operator-(const WzGeVector3d& v) const noexcept { return {x - v.x, y - v.y, z - v.z}; }
    WzGePoint3d& operator+=(const WzGeVector3d& v) noexcept { x += v.x; y += v.y; z += v.z; return *this; }
    WzGePoint3d& operator-=(const WzGeVector3d& v) noexcept { x -= v.x; y -= v.y; z -= v.z; return *this; }
    WzGeVector3d operator-(const WzGePoint3d& p) const noexcept { return {x - p.x, y - p.y, z - p.z}; }

    // Plain Euclidean distance.
    double distanceTo(const WzGePoint3d& p) const noexcept;
    // Squared distance against the squared tol.pointValue.
    bool isEqualTo(const WzGePoint3d& p,
                   const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept
    {
        const double dx = x - p.x, dy = y - p.y, dz = z - p.z;
        return dx * dx + dy * dy + dz * dz <= tol.pointValue * tol.pointValue;
    }
    // Full 4 x 4 transform with the (unguarded) perspective division.
    WzGePoint3d& transformBy(const WzGeMatrix3d& m) noexcept;
    WzGePoint3d& rotateBy(double angle, const WzGeVector3d& axis,
                          const WzGePoint3d& centre = kOrigin);

    // The plane's projection of the point; (0, 0, 0) when the plane gives none.
    WzGePoint3d orthoProject(const WzGePlanarEnt& plane) const;
    // Where the line through the point along the direction meets the plane; a
    // direction parallel to the plane reports 148 (Invalid axis) and gives (0, 0, 0).
    WzGePoint3d project(const WzGePlanarEnt& plane, const WzGeVector3d& direction) const;
    // ((p - o) . u, (p - o) . v) with the plane's origin and axes as stored
    // (not normalised).
    WzGePoint2d toPlaneCoords2d(const WzGePlanarEnt& plane) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline constexpr WzGePoint3d WzGePoint3d::kOrigin{0.0, 0.0, 0.0};
