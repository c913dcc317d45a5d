#pragma once
// 3D displacement or direction.

#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeStatus.h"

class WzGeMatrix3d;
class WzGePlanarEnt;
class WzGeVector2d;

class WzGeVector3d
{
public:
    constexpr WzGeVector3d() noexcept = default;
    constexpr WzGeVector3d(double xx, double yy, double zz) noexcept : x(xx), y(yy), z(zz) {}

    static const WzGeVector3d kXAxis;
    static const WzGeVector3d kYAxis;
    static const WzGeVector3d kZAxis;

    WzGeVector3d operator+(const WzGeVector3d& v) const noexcept { return {x + v.x, y + v.y, z + v.z}; }
    WzGeVector3d operator-(const WzGeVector3d& v) const noexcept { return {x - v.x, y - v.y, z - v.z}; }
    WzGeVector3d& operator+=(const WzGeVector3d& v) noexcept { x += v.x; y += v.y; z += v.z; return *this; }
    WzGeVector3d& operator-=(const WzGeVector3d& v) noexcept { x -= v.x; y -= v.y; z -= v.z; return *this; }
    WzGeVector3d operator-() const noexcept { return {-x, -y, -z}; }
    WzGeVector3d& negate() noexcept { x = -x; y = -y; z = -z; return *this; }
    WzGeVector3d operator*(double f) const noexcept { return {x * f, y * f, z * f}; }
    WzGeVector3d& operator*=(double f) noexcept { x *= f; y *= f; z *= f; return *this; }
    // No test for zero: division follows floating-point rules.
    WzGeVector3d operator/(double d) const noexcept { return {x / d, y / d, z / d}; }
    WzGeVector3d& operator/=(double d) noexcept { x /= d; y /= d; z /= d; return *this; }

    double dotProduct(const WzGeVector3d& v) const noexcept { return x * v.x + y * v.y + z * v.z; }
    WzGeVector3d crossProduct(const WzGeVector3d& v) const noexcept
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    double lengthSqrd() const noexcept { return x * x + y * y + z * z; }
    // Overflow-safe: components near the largest double keep a finite length.
    double length() const noexcept;
    bool isZeroLength(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept
    {
        return lengthSqrd() <= tol.vectorValue * tol.vectorValue;
    }
    // Componentwise within tol.vectorValue.
    bool isEqualTo(const WzGeVector3d& v,
                   const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    bool operator==(const WzGeVector3d& v) const noexcept { return isEqualTo(v); }
    bool operator!=(const WzGeVector3d& v) const noexcept { return !isEqualTo(v); }

    // Divides by the length when it exceeds tol.vectorValue; otherwise reports 5
    // and leaves the vector unchanged.
    WzGeVector3d& normalize(const WzGeTolerance& tol = WzGeSettings::defaultTolerance);
    // The same without reporting: kGeOk when normalised, kGeThisZero when not.
    WzGeVector3d& normalize(const WzGeTolerance& tol, WzGeStatus& status) noexcept;
    WzGeVector3d normal(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Returns the length and normalises when it exceeds the threshold; else 0.
    double normalizeGetLength(double threshold = 1e-300) noexcept;
    WzGeVector3d& setLength(double length) noexcept;
    // Perpendicular vector chosen by WzGeSettings::orthoVector.
    WzGeVector3d perpVector() const;

    // Upper-left 3 x 3 part of the matrix; translation and perspective ignored.
    WzGeVector3d& transformBy(const WzGeMatrix3d& m) noexcept;
    WzGeVector3d& rotateBy(double angle, const WzGeVector3d& axis);
    // Component perpendicular to the plane normal.
    WzGeVector3d orthoProject(const WzGeVector3d& planeNormal) const;
    // (v . u, v . w) with the plane's unit u and v axes.
    WzGeVector2d toPlaneCoords2d(const WzGePlanarEnt& plane) const;
    // The direction of toPlaneCoords2d from the plane's u axis, in [0, 2 pi).
    double angleOnPlane(const WzGePlanarEnt& plane) const;

    bool isParallelTo(const WzGeVector3d& v,
                      const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    bool isParallelTo(const WzGeVector3d& v, const WzGeTolerance& tol, WzGeStatus& status) const noexcept;
    bool isCodirectionalTo(const WzGeVector3d& v,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    bool isCodirectionalTo(const WzGeVector3d& v, const WzGeTolerance& tol,
                           WzGeStatus& status) const noexcept;
    bool isPerpendicularTo(const WzGeVector3d& v,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    bool isPerpendicularTo(const WzGeVector3d& v, const WzGeTolerance& tol,
                           WzGeStatus& status) const noexcept;

    // Unsigned angle in [0, pi].
    double angleTo(const WzGeVector3d& v) const noexcept;
    // In [0, 2 pi): measured counter-clockwise seen from the tip of the reference.
    double angleTo(const WzGeVector3d& v, const WzGeVector3d& reference) const noexcept;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline constexpr WzGeVector3d WzGeVector3d::kXAxis{1.0, 0.0, 0.0};
inline constexpr WzGeVector3d WzGeVector3d::kYAxis{0.0, 1.0, 0.0};
inline constexpr WzGeVector3d WzGeVector3d::kZAxis{0.0, 0.0, 1.0};

inline WzGeVector3d operator*(double f, const WzGeVector3d& v) noexcept { return v * f; }
