/*
 * Builds, multiplies, inverts and tests 3x3 matrices for plane transforms acting on column
 * vectors. Columns 0 and 1 hold the images of the axes and column 2 holds the translation. The
 * setters change the matrix in place and return it so that calls can be chained. Unusable input to
 * setToRotation or inverse goes to WzGeSettings::errorHandler, and if that returns, a fallback
 * matrix is the result.
 */
#include "geometry/base/WzGeMatrix2d.h"

#include <cmath>

WzGeMatrix2d& WzGeMatrix2d::setToIdentity() noexcept
{
    *this = kIdentity;
    return *this;
}

WzGeMatrix2d& WzGeMatrix2d::setToTranslation(const WzGeVector2d& v) noexcept
{
    setToIdentity();
    entry[0][2] = v.x;
    entry[1][2] = v.y;
    return *this;
}

WzGeMatrix2d& WzGeMatrix2d::setToRotation(double angle, const WzGePoint2d& c)
{
    // Set before the angle is checked, so a rejected angle leaves the identity.
    setToIdentity();
    // A non-finite angle would fill the matrix with NaN.
    if (!std::isfinite(angle))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    const double co = std::cos(angle), s = std::sin(angle);
    entry[0][0] = co;
    entry[0][1] = -s;
    // The translation is c minus the rotated c, which keeps c fixed. A quarter turn about (1, 0)
    // gets the translation (1, -1) and maps (1, 0) to itself.
    entry[0][2] = c.x - c.x * co + c.y * s;
    entry[1][0] = s;
    entry[1][1] = co;
    entry[1][2] = c.y - c.x * s - c.y * co;
    return *this;
}

WzGeMatrix2d& WzGeMatrix2d::setToScaling(double factor, const WzGePoint2d& c) noexcept
{
    setToIdentity();
    entry[0][0] = entry[1][1] = factor;
    // Keeps c in place: factor 2 about x = 3 gives the translation -3, and 2 * 3 - 3 = 3.
    entry[0][2] = c.x - c.x * factor;
    entry[1][2] = c.y - c.y * factor;
    return *this;
}

WzGeMatrix2d& WzGeMatrix2d::setCoordSystem(const WzGePoint2d& origin, const WzGeVector2d& xAxis,
                                           const WzGeVector2d& yAxis) noexcept
{
    entry[0][0] = xAxis.x;
    entry[1][0] = xAxis.y;
    entry[0][1] = yAxis.x;
    entry[1][1] = yAxis.y;
    entry[0][2] = origin.x;
    entry[1][2] = origin.y;
    // Every entry is written because this setter does not start from the identity. The axes are
    // stored as given, neither normalised nor checked for being perpendicular.
    entry[2][0] = entry[2][1] = 0.0;
    entry[2][2] = 1.0;
    return *this;
}

void WzGeMatrix2d::getCoordSystem(WzGePoint2d& origin, WzGeVector2d& xAxis,
                                  WzGeVector2d& yAxis) const noexcept
{
    origin = {entry[0][2], entry[1][2]};
    xAxis = {entry[0][0], entry[1][0]};
    yAxis = {entry[0][1], entry[1][1]};
}

WzGeMatrix2d& WzGeMatrix2d::setToProduct(const WzGeMatrix2d& a, const WzGeMatrix2d& b) noexcept
{
    // Built in a local so that a or b may be this matrix. The product applies b first, then a.
    WzGeMatrix2d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.entry[i][j] = a.entry[i][0] * b.entry[0][j] + a.entry[i][1] * b.entry[1][j]
                          + a.entry[i][2] * b.entry[2][j];
    *this = r;
    return *this;
}

WzGeMatrix2d WzGeMatrix2d::operator*(const WzGeMatrix2d& b) const noexcept
{
    WzGeMatrix2d r;
    return r.setToProduct(*this, b);
}

// Inverts the 2x2 part by its determinant and carries the translation back through it. The bottom
// row is not read, so the matrix is taken to be affine. Scale 2 with translation (6, 0) has
// determinant 4 and inverts to scale 0.5 with translation (-3, 0).
WzGeMatrix2d WzGeMatrix2d::inverse() const
{
    WzGeMatrix2d r;
    const auto& m = entry;
    const double det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    // The second test also catches a non-finite determinant.
    if ((det >= -1e-100 && det <= 1e-100) || !std::isfinite(det))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return r;
    }
    auto& q = r.entry;
    q[0][0] = m[1][1] / det;
    q[0][1] = -m[0][1] / det;
    q[0][2] = (m[1][2] * m[0][1] - m[0][2] * m[1][1]) / det;
    q[1][0] = -m[1][0] / det;
    q[1][1] = m[0][0] / det;
    q[1][2] = -(m[1][2] * m[0][0] - m[0][2] * m[1][0]) / det;
    return r;
}

double WzGeMatrix2d::scale() const noexcept
{
    const double a = WzGeVector2d(entry[0][0], entry[1][0]).length();
    const double b = WzGeVector2d(entry[0][1], entry[1][1]).length();
    return a > b ? a : b;
}

bool WzGeMatrix2d::isUniScaledOrtho(const WzGeTolerance& tol) const noexcept
{
    const WzGeVector2d c0(entry[0][0], entry[1][0]), c1(entry[0][1], entry[1][1]);
    // Zero columns are ruled out before the angle test, as they have no direction. The sign of the
    // determinant is not tested, so mirrored matrices pass too.
    if (c0.isZeroLength(tol) || c1.isZeroLength(tol) || !c0.isPerpendicularTo(c1, tol))
        return false;
    const double d = c0.length() - c1.length();
    return -tol.vectorValue <= d && d <= tol.vectorValue;
}

bool WzGeMatrix2d::isEqualTo(const WzGeMatrix2d& m, const WzGeTolerance& tol) const noexcept
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(entry[i][j] - m.entry[i][j]) <= tol.vectorValue))
                return false;
    return true;
}

bool WzGeMatrix2d::isFinite() const noexcept
{
    for (const auto& row : entry)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}
