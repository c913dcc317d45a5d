/*
 * Keeps positions apart from displacements: a point moves by a vector, and two points subtract to
 * a vector.
 */
#pragma once
// 2D position.

#include "geometry/base/WzGeVector2d.h"

// Declared only, because WzGeMatrix2d.h includes this header.
class WzGeMatrix2d;

class WzGePoint2d
{
public:
    // Gives (0, 0) through the member initialisers below.
    constexpr WzGePoint2d() noexcept = default;
    constexpr WzGePoint2d(double xx, double yy) noexcept : x(xx), y(yy) {}

    WzGePoint2d operator+(const WzGeVector2d& v) const noexcept { return {x + v.x, y + v.y}; }
    WzGePoint2d operator-(const WzGeVector2d& v) const noexcept { return {x - v.x, y - v.y}; }
    WzGePoint2d& operator+=(const WzGeVector2d& v) noexcept { x += v.x; y += v.y; return *this; }
    WzGePoint2d& operator-=(const WzGeVector2d& v) noexcept { x -= v.x; y -= v.y; return *this; }
    // The displacement from p to this point: (5, 1) - (2, 1) is (3, 0).
    WzGeVector2d operator-(const WzGePoint2d& p) const noexcept { return {x - p.x, y - p.y}; }

    // The plain distance (not the overflow-safe length) is at most tol.pointValue.
    bool isEqualTo(const WzGePoint2d& p,
                   const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    WzGePoint2d& rotateBy(double angle, const WzGePoint2d& base) noexcept;
    WzGePoint2d& transformBy(const WzGeMatrix2d& m) noexcept;

    double x = 0.0;
    double y = 0.0;
};
