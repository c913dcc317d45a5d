/*
 * Implements the 3D vector and point operations. The parallel, codirectional and perpendicular
 * tests share a helper that makes unit copies and names a zero vector through a status, so they do
 * not call the error handler and can be noexcept; overloads without a status pass a local one and
 * drop it. The normalize overload without a status does report short vectors, and normal and
 * orthoProject inherit that. Transformations and rotations are handed to the matrix type.
 */
#include "geometry/base/WzGeVector3d.h"

#include <cmath>
#include <numbers>

#include "geometry/base/WzGeMatrix3d.h"

namespace
{
// Length of (x, y, z) that never overflows: divide by the largest magnitude first.
double safeLength(double x, double y, double z) noexcept
{
    // For (2e200, 3e200, 6e200) the ratios are 1/3, 1/2 and 1, their root is 7/6, and the length
    // is 7e200 with no square overflowing.
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    double m = ax > ay ? ax : ay;
    if (az > m)
        m = az;
    if (m == 0.0)
        return 0.0;
    const double a = x / m, b = y / m, c = z / m;
    return m * std::sqrt(a * a + b * b + c * c);
}

// The tolerance is a box, not a ball: a difference of t on every axis passes although its length
// is about 1.73 t.
bool componentsWithin(const WzGeVector3d& a, const WzGeVector3d& b, double t) noexcept
{
    return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t && std::fabs(a.z - b.z) <= t;
}

// Unit copies of both vectors; false when either has zero length within t.
bool unitPair(const WzGeVector3d& a, const WzGeVector3d& b, double t, WzGeVector3d& ua,
              WzGeVector3d& ub, WzGeStatus& status) noexcept
{
    const double la = a.length();
    // Written as a negated comparison so that a NaN length is also refused. Vector a is tested
    // first, so two zero vectors give kGeThisZero, which the callers rely on.
    if (!(la > t))
    {
        status = kGeThisZero;
        return false;
    }
    const double lb = b.length();
    if (!(lb > t))
    {
        status = kGeArgZero;
        return false;
    }
    ua = a / la;
    ub = b / lb;
    status = kGeOk;
    return true;
}
}

double WzGeVector3d::length() const noexcept
{
    return safeLength(x, y, z);
}

bool WzGeVector3d::isEqualTo(const WzGeVector3d& v, const WzGeTolerance& tol) const noexcept
{
    return componentsWithin(*this, v, tol.vectorValue);
}

WzGeVector3d& WzGeVector3d::normalize(const WzGeTolerance& tol)
{
    const double len = length();
    if (len > tol.vectorValue)
        *this /= len;
    else
        WzGeSettings::errorHandler(eInvalidInput);
    return *this;
}

WzGeVector3d& WzGeVector3d::normalize(const WzGeTolerance& tol, WzGeStatus& status) noexcept
{
    const double len = length();
    if (len > tol.vectorValue)
    {
        *this /= len;
        status = kGeOk;
    }
    else
    {
        status = kGeThisZero;
    }
    return *this;
}

WzGeVector3d WzGeVector3d::normal(const WzGeTolerance& tol) const
{
    WzGeVector3d v(*this);
    v.normalize(tol);
    return v;
}

double WzGeVector3d::normalizeGetLength(double threshold) noexcept
{
    const double len = length();
    if (len > threshold)
    {
        *this /= len;
        return len;
    }
    return 0.0;
}

WzGeVector3d& WzGeVector3d::setLength(double newLength) noexcept
{
    const double len = length();
    // A vector too short to have a usable direction skips the division but is still multiplied
    // below, so a zero vector stays zero. A negative newLength reverses the direction.
    if (len > 1e-300)
        *this /= len;
    return *this *= newLength;
}

WzGeVector3d WzGeVector3d::perpVector() const
{
    WzGeVector3d result;
    // With the default rule, a zero vector reaches the error handler here.
    WzGeSettings::orthoVector(*this, result);
    return result;
}

WzGeVector3d& WzGeVector3d::transformBy(const WzGeMatrix3d& m) noexcept
{
    *this = m.multiplyVector(*this);
    return *this;
}

WzGeVector3d& WzGeVector3d::rotateBy(double angle, const WzGeVector3d& axis)
{
    return transformBy(WzGeMatrix3d::rotation(angle, axis, WzGePoint3d::kOrigin));
}

WzGeVector3d WzGeVector3d::orthoProject(const WzGeVector3d& planeNormal) const
{
    // The normal must have unit length for the subtraction to remove the whole component: (1,2,3)
    // with normal (0,0,5) gives n = (0,0,1) and the result (1,2,0).
    const WzGeVector3d n = planeNormal.normal(WzGeSettings::defaultTolerance);
    return *this - n * dotProduct(n);
}

bool WzGeVector3d::isParallelTo(const WzGeVector3d& v, const WzGeTolerance& tol,
                                WzGeStatus& status) const noexcept
{
    const double t = tol.vectorValue;
    WzGeVector3d u1, u2;
    // Two zero vectors count as parallel, one alone does not. The helper stops at the first zero
    // vector, so the length of v has to be tested again here.
    if (!unitPair(*this, v, t, u1, u2, status))
        return status == kGeThisZero && !(v.length() > t);
    // Negating u2 accepts opposite directions too: (1,0,0) and (-2,0,0) pass here but fail
    // isCodirectionalTo.
    return componentsWithin(u1, u2, t) || componentsWithin(u1, -u2, t);
}

bool WzGeVector3d::isParallelTo(const WzGeVector3d& v, const WzGeTolerance& tol) const noexcept
{
    WzGeStatus status;
    return isParallelTo(v, tol, status);
}

bool WzGeVector3d::isCodirectionalTo(const WzGeVector3d& v, const WzGeTolerance& tol,
                                     WzGeStatus& status) const noexcept
{
    const double t = tol.vectorValue;
    WzGeVector3d u1, u2;
    // As in isParallelTo, two zero vectors pass and a single one does not.
    if (!unitPair(*this, v, t, u1, u2, status))
        return status == kGeThisZero && !(v.length() > t);
    return componentsWithin(u1, u2, t);
}

bool WzGeVector3d::isCodirectionalTo(const WzGeVector3d& v, const WzGeTolerance& tol) const noexcept
{
    WzGeStatus status;
    return isCodirectionalTo(v, tol, status);
}

bool WzGeVector3d::isPerpendicularTo(const WzGeVector3d& v, const WzGeTolerance& tol,
                                     WzGeStatus& status) const noexcept
{
    WzGeVector3d u1, u2;
    // A zero vector is perpendicular to every vector.
    if (!unitPair(*this, v, tol.vectorValue, u1, u2, status))
        return true;
    // With unit copies the tolerance bounds the cosine alone, whatever the lengths of the vectors.
    return std::fabs(u1.dotProduct(u2)) <= tol.vectorValue;
}

bool WzGeVector3d::isPerpendicularTo(const WzGeVector3d& v, const WzGeTolerance& tol) const noexcept
{
    WzGeStatus status;
    return isPerpendicularTo(v, tol, status);
}

double WzGeVector3d::angleTo(const WzGeVector3d& v) const noexcept
{
    WzGeVector3d u1(*this), u2(v);
    // The calls normalise the copies as they measure them. If either original length is 1e-10 or
    // less, the angle is given as 0.
    if (u1.normalizeGetLength(1e-300) <= 1e-10 || u2.normalizeGetLength(1e-300) <= 1e-10)
        return 0.0;
    // The cross product's length is the sine and the dot product the cosine, which stays accurate
    // near 0 and pi, where acos would lose digits.
    return std::atan2(u1.crossProduct(u2).length(), u1.dotProduct(u2));
}

double WzGeVector3d::angleTo(const WzGeVector3d& v, const WzGeVector3d& reference) const noexcept
{
    const double a = angleTo(v);
    // From X to Y with reference -Z the product is -1, so pi / 2 becomes 3 pi / 2. The small band
    // keeps rounding in nearly parallel vectors from turning 0 into 2 pi.
    if (crossProduct(v).dotProduct(reference) < -1e-10)
        return 2.0 * std::numbers::pi - a;
    return a;
}

double WzGePoint3d::distanceTo(const WzGePoint3d& p) const noexcept
{
    const double dx = x - p.x, dy = y - p.y, dz = z - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

WzGePoint3d& WzGePoint3d::transformBy(const WzGeMatrix3d& m) noexcept
{
    *this = m.multiplyPoint(*this);
    return *this;
}

WzGePoint3d& WzGePoint3d::rotateBy(double angle, const WzGeVector3d& axis, const WzGePoint3d& centre)
{
    // The centre matters for a point, while the vector version can rotate about the origin.
    return transformBy(WzGeMatrix3d::rotation(angle, axis, centre));
}
