/*
 * Keeps the simple arithmetic inline and leaves lengths, rotation, angles and direction tests to
 * the source file. Operators such as + return new values, while compound forms change the vector
 * and return it for chaining. Tolerance arguments mostly default to the process-wide one, which ==
 * and != also use. The members that can reach the replaceable error handler are not noexcept,
 * because the default handler throws.
 */
#pragma once
// 2D displacement or direction.

#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeStatus.h"


// Holds nothing but its two components, so x and y can be written directly without any cached
// value going stale.
class WzGeVector2d
{
public:
    constexpr WzGeVector2d() noexcept = default;
    constexpr WzGeVector2d(double xx, double yy) noexcept : x(xx), y(yy) {}

    // Only declared here, because a constant of the class's own type cannot be defined until the
    // class is complete.
    static const WzGeVector2d kXAxis;
    static const WzGeVector2d kYAxis;

    WzGeVector2d operator+(const WzGeVector2d& v) const noexcept { return {x + v.x, y + v.y}; }
    WzGeVector2d operator-(const WzGeVector2d& v) const noexcept { return {x - v.x, y - v.y}; }
    WzGeVector2d& operator+=(const WzGeVector2d& v) noexcept { x += v.x; y += v.y; return *this; }
    WzGeVector2d& operator-=(const WzGeVector2d& v) noexcept { x -= v.x; y -= v.y; return *this; }
    WzGeVector2d operator-() const noexcept { return {-x, -y}; }
    WzGeVector2d& negate() noexcept { x = -x; y = -y; return *this; }
    WzGeVector2d operator*(double f) const noexcept { return {x * f, y * f}; }
    WzGeVector2d& operator*=(double f) noexcept { x *= f; y *= f; return *this; }
    // No test for zero: division follows floating-point rules.
    WzGeVector2d operator/(double d) const noexcept { return {x / d, y / d}; }
    WzGeVector2d& operator/=(double d) noexcept { x /= d; y /= d; return *this; }

    double dotProduct(const WzGeVector2d& v) const noexcept { return x * v.x + y * v.y; }
    // Becomes infinite once a component passes about 1.3e154, where length() still gives a finite
    // value.
    double lengthSqrd() const noexcept { return x * x + y * y; }
    // Overflow-safe: components near the largest double keep a finite length.
    double length() const noexcept;
    bool isZeroLength(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept
    {
        // Comparing squares avoids the root; a length exactly at the tolerance still counts as
        // zero.
        return lengthSqrd() <= tol.vectorValue * tol.vectorValue;
    }
    // Turned by +90 degrees.
    WzGeVector2d perpVector() const noexcept { return {-y, x}; }
    // The angle is in radians and counter-clockwise: (1, 0) turned by pi / 2 becomes (0, 1) within
    // rounding.
    WzGeVector2d& rotateBy(double angle) noexcept;

    // Divides by the length when it exceeds tol.vectorValue; otherwise reports 5
    // and leaves the vector unchanged.
    WzGeVector2d& normalize(const WzGeTolerance& tol = WzGeSettings::defaultTolerance);
    // Works on a copy; if the error handler returns, a vector that is too short comes back
    // unnormalised.
    WzGeVector2d normal(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Returns the length and normalises when it exceeds the threshold; else 0.
    double normalizeGetLength(double threshold = 1e-300) noexcept;

    // Measures the length of the difference: an offset of 0.8e-10 in both x and y is about
    // 1.13e-10 long and fails the default tolerance.
    bool isEqualTo(const WzGeVector2d& v,
                   const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    // Approximate and so not transitive: x values 0, 0.8e-10 and 1.6e-10 match as neighbours, but
    // the first and last differ.
    bool operator==(const WzGeVector2d& v) const noexcept { return isEqualTo(v); }
    bool operator!=(const WzGeVector2d& v) const noexcept { return !isEqualTo(v); }

    bool isParallelTo(const WzGeVector2d& v,
                      const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Reports a zero vector through status instead of the error handler.
    bool isParallelTo(const WzGeVector2d& v, const WzGeTolerance& tol, WzGeStatus& status) const;
    bool isCodirectionalTo(const WzGeVector2d& v,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isPerpendicularTo(const WzGeVector2d& v,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;

    // Direction from the X axis in [0, 2 pi).
    double angle() const noexcept;
    // Unsigned angle in [0, pi].
    double angleTo(const WzGeVector2d& v) const;

    double x = 0.0;
    double y = 0.0;
};

// Inline constants have one definition shared by every including file and are initialised at
// compile time, so other static initialisers can use them.
inline constexpr WzGeVector2d WzGeVector2d::kXAxis{1.0, 0.0};
inline constexpr WzGeVector2d WzGeVector2d::kYAxis{0.0, 1.0};

inline WzGeVector2d operator*(double f, const WzGeVector2d& v) noexcept { return v * f; }
