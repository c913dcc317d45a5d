/*
 * Implements the 2D vector and point operations that need roots, trigonometry or tolerances.
 * Vector lengths go through one scaled helper, and unit copies through another that sends short
 * vectors to the replaceable error handler. A test that normalises can therefore throw or, with a
 * handler that returns, carry on with the vector as it was. Directions are compared by the length
 * of the difference between unit copies.
 */
#include "geometry/base/WzGeVector2d.h"

#include <cmath>
#include <numbers>

#include "geometry/base/WzGeMatrix2d.h"

namespace
{
// Length of (x, y) that never overflows: divide by the largest magnitude first.
double safeLength(double x, double y) noexcept
{
    // For (3e200, 4e200), m is 4e200 and the ratios are 0.75 and 1, giving 5e200, where squaring
    // 3e200 directly would overflow.
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double m = ax > ay ? ax : ay;
    if (m == 0.0)
        return 0.0;
    const double a = x / m, b = y / m;
    return m * std::sqrt(a * a + b * b);
}

// Normalises in place when longer than tol; otherwise reports 5 and leaves it.
void normalizeOrReport(WzGeVector2d& v, double tol)
{
    const double len = v.length();
    if (len > tol)
        v /= len;
    else
        WzGeSettings::errorHandler(eInvalidInput);
}
}

double WzGeVector2d::length() const noexcept
{
    return safeLength(x, y);
}

WzGeVector2d& WzGeVector2d::rotateBy(double angle) noexcept
{
    const double c = std::cos(angle), s = std::sin(angle);
    // The new x waits in nx because the next line still needs the old x.
    const double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
    return *this;
}

WzGeVector2d& WzGeVector2d::normalize(const WzGeTolerance& tol)
{
    normalizeOrReport(*this, tol.vectorValue);
    return *this;
}

WzGeVector2d WzGeVector2d::normal(const WzGeTolerance& tol) const
{
    WzGeVector2d v(*this);
    normalizeOrReport(v, tol.vectorValue);
    return v;
}

double WzGeVector2d::normalizeGetLength(double threshold) noexcept
{
    const double len = length();
    if (len > threshold)
    {
        *this /= len;
        return len;
    }
    return 0.0;
}

bool WzGeVector2d::isEqualTo(const WzGeVector2d& v, const WzGeTolerance& tol) const noexcept
{
    return safeLength(x - v.x, y - v.y) <= tol.vectorValue;
}

bool WzGeVector2d::isParallelTo(const WzGeVector2d& v, const WzGeTolerance& tol) const
{
    const double t = tol.vectorValue;
    // Two zero vectors count as parallel and return before normalising; a single zero vector goes
    // on to the error handler.
    if (lengthSqrd() <= t * t && v.lengthSqrd() <= t * t)
        return true;
    WzGeVector2d u1(*this), u2(v);
    normalizeOrReport(u1, t);
    normalizeOrReport(u2, t);
    // The difference vanishes for equal directions and the sum for opposite ones.
    return safeLength(u1.x - u2.x, u1.y - u2.y) <= t || safeLength(u1.x + u2.x, u1.y + u2.y) <= t;
}

bool WzGeVector2d::isParallelTo(const WzGeVector2d& v, const WzGeTolerance& tol,
                                WzGeStatus& status) const
{
    // Zero vectors are answered through status before the other overload could report them. Two
    // zero vectors give false with kGeThisZero here, but true in the overload without status.
    if (isZeroLength(tol))
    {
        status = kGeThisZero;
        return false;
    }
    if (v.isZeroLength(tol))
    {
        status = kGeArgZero;
        return false;
    }
    status = kGeOk;
    return isParallelTo(v, tol);
}

bool WzGeVector2d::isCodirectionalTo(const WzGeVector2d& v, const WzGeTolerance& tol) const
{
    const double t = tol.vectorValue;
    WzGeVector2d u1(*this), u2(v);
    // There is no early return for zero vectors as in isParallelTo, so a zero vector on either
    // side reaches the error handler.
    normalizeOrReport(u2, t);
    normalizeOrReport(u1, t);
    return safeLength(u1.x - u2.x, u1.y - u2.y) <= t;
}

bool WzGeVector2d::isPerpendicularTo(const WzGeVector2d& v, const WzGeTolerance& tol) const noexcept
{
    // The product is taken from the vectors as given, not from unit copies, so the tolerance
    // bounds the cosine times both lengths.
    return std::fabs(dotProduct(v)) <= tol.vectorValue;
}

double WzGeVector2d::angle() const noexcept
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const double a = std::atan2(y, x);
    // atan2 returns values from -pi to pi: (0, -1) gives -pi / 2, which becomes 3 pi / 2.
    if (a < 0.0)
        return a + kTwoPi;
    if (a != 0.0)
        return a;
    // atan2 gave exactly 0: decide by the signs with the zero tolerance band.
    if (x > 1e-10 || x < -1e-10)
        return x < 0.0 ? std::numbers::pi : 0.0;
    return y > 1e-10 ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
}

double WzGeVector2d::angleTo(const WzGeVector2d& v) const
{
    WzGeVector2d u1(*this), u2(v);
    // With a threshold of 0, only a vector without any length is reported.
    normalizeOrReport(u2, 0.0);
    normalizeOrReport(u1, 0.0);
    // atan2 keeps full precision near 0 and pi, where acos of the dot product
    // loses about half the digits.
    return std::atan2(std::fabs(u1.x * u2.y - u1.y * u2.x), u1.dotProduct(u2));
}

bool WzGePoint2d::isEqualTo(const WzGePoint2d& p, const WzGeTolerance& tol) const noexcept
{
    const double dx = x - p.x, dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy) <= tol.pointValue;
}

WzGePoint2d& WzGePoint2d::rotateBy(double angle, const WzGePoint2d& base) noexcept
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Both offsets are taken before x changes, since the new y also depends on the old x.
    const double dx = x - base.x, dy = y - base.y;
    x = dx * c - dy * s + base.x;
    y = dx * s + dy * c + base.y;
    return *this;
}

WzGePoint2d& WzGePoint2d::transformBy(const WzGeMatrix2d& m) noexcept
{
    *this = m.multiplyPoint(*this);
    return *this;
}
