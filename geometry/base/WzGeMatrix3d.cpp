/*
 * Builds, combines, tests and applies 4 x 4 transforms. Points act as columns, so in a product the
 * right-hand matrix is applied first. The setTo methods overwrite this matrix and return it for
 * chaining, and the static builders run them on a fresh identity. Rotation and alignment are
 * composed from frames, setToProduct and inverse(). Bad input goes to WzGeSettings::errorHandler;
 * if that returns, inverse() and setToRotation give the identity.
 */
#include "geometry/base/WzGeMatrix3d.h"

#include <cmath>

#include "geometry/base/WzGeScale3d.h"

namespace
{
// Reads rows 0 to 2 only, so c = 3 gives the translation and the perspective row is left out.
WzGeVector3d column(const WzGeMatrix3d& m, int c) noexcept
{
    return {m.entry[0][c], m.entry[1][c], m.entry[2][c]};
}

// Leaves row 3 alone; a caller that needs an affine matrix must reset that row itself.
void setColumn(WzGeMatrix3d& m, int c, double x, double y, double z) noexcept
{
    m.entry[0][c] = x;
    m.entry[1][c] = y;
    m.entry[2][c] = z;
}

// The arbitrary-axis rule shares its threshold with WzGeSettings::defaultOrthoVector.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
}

WzGeMatrix3d& WzGeMatrix3d::setToIdentity() noexcept
{
    *this = kIdentity;
    return *this;
}

WzGeMatrix3d& WzGeMatrix3d::setToProduct(const WzGeMatrix3d& a, const WzGeMatrix3d& b) noexcept
{
    // The product is gathered in r because a or b may be this matrix: writing in place would
    // overwrite entries that later sums still read. preMultBy and postMultBy depend on this.
    WzGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.entry[i][j] = a.entry[i][0] * b.entry[0][j] + a.entry[i][1] * b.entry[1][j]
                          + a.entry[i][2] * b.entry[2][j] + a.entry[i][3] * b.entry[3][j];
    *this = r;
    return *this;
}

WzGeMatrix3d WzGeMatrix3d::operator*(const WzGeMatrix3d& b) const noexcept
{
    WzGeMatrix3d r;
    r.setToProduct(*this, b);
    return r;
}

WzGeMatrix3d& WzGeMatrix3d::preMultBy(const WzGeMatrix3d& m) noexcept
{
    return setToProduct(m, *this);
}

WzGeMatrix3d& WzGeMatrix3d::postMultBy(const WzGeMatrix3d& m) noexcept
{
    return setToProduct(*this, m);
}

// Expands along row 0. Translation and perspective row have no influence, so a pure translation
// has determinant 1.
double WzGeMatrix3d::det() const noexcept
{
    const auto& m = entry;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
         - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
         + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Divides the transposed cofactors of the 3 x 3 part by the determinant, then derives the
// translation from the result. r starts as the identity, which serves as the answer on failure and
// supplies row 3.
WzGeMatrix3d WzGeMatrix3d::inverse() const
{
    WzGeMatrix3d r;
    const double d = det();
    // Tested before the magnitude, since a NaN would fail the comparison below and pass on into
    // the divisions.
    if (!std::isfinite(d))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return r;
    }
    // The limit is absolute and tiny, so strongly reduced drawings still invert: a uniform scale
    // of 1e-6 has determinant 1e-18 and passes.
    if (std::fabs(d) < 1e-300)
    {
        WzGeSettings::errorHandler(eDegenerateGeometry);
        return r;
    }
    const auto& m = entry;
    auto& q = r.entry;
    q[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
    q[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / d;
    q[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
    q[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
    q[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
    q[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
    q[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
    q[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
    q[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
    // The inverse must undo the translation after the linear part, hence -(Q t). With scale 2 and
    // translation (4, 0, 0), Q has 0.5 on its diagonal and the new translation is (-2, 0, 0).
    for (int i = 0; i < 3; ++i)
        q[i][3] = -(q[i][0] * m[0][3] + q[i][1] * m[1][3] + q[i][2] * m[2][3]);
    // Row 3 stays (0, 0, 0, 1): a perspective row is not inverted.
    return r;
}

WzGeMatrix3d& WzGeMatrix3d::invert()
{
    *this = inverse();
    return *this;
}

// Swaps all 16 entries, so the translation of an affine matrix ends up in the perspective row.
WzGeMatrix3d WzGeMatrix3d::transpose() const noexcept
{
    WzGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.entry[i][j] = entry[j][i];
    return r;
}

WzGeMatrix3d& WzGeMatrix3d::transposeIt() noexcept
{
    *this = transpose();
    return *this;
}

bool WzGeMatrix3d::isEqualTo(const WzGeMatrix3d& m, const WzGeTolerance& tol) const noexcept
{
    // Compares entry by entry, translation included, against vectorValue. The negated <= makes a
    // NaN count as different, so a matrix holding NaN is not even equal to itself.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(entry[i][j] - m.entry[i][j]) <= tol.vectorValue))
                return false;
    return true;
}

// Looks at the three entries that make the divisor w vary with the point; entry[3][3] is the same
// for every point and does not count.
bool WzGeMatrix3d::isPerspective(const WzGeTolerance& tol) const noexcept
{
    return std::fabs(entry[3][0]) > tol.vectorValue || std::fabs(entry[3][1]) > tol.vectorValue
        || std::fabs(entry[3][2]) > tol.vectorValue;
}

// Judges the axis images in pairs by direction instead of using det(), so a small scale alone does
// not count as singular unless a column falls within the zero-length tolerance.
bool WzGeMatrix3d::isSingular(const WzGeTolerance& tol) const noexcept
{
    const WzGeVector3d c0 = column(*this, 0), c1 = column(*this, 1), c2 = column(*this, 2);
    if (c0.isZeroLength(tol) || c1.isZeroLength(tol) || c2.isZeroLength(tol))
        return true;
    return c0.isParallelTo(c1, tol) || c1.isParallelTo(c2, tol) || c2.isParallelTo(c0, tol);
}

// Column lengths are not compared: a scaling by (2, 3, 4) passes, and so does a reflection.
bool WzGeMatrix3d::isScaledOrtho(const WzGeTolerance& tol) const noexcept
{
    const WzGeVector3d c0 = column(*this, 0), c1 = column(*this, 1), c2 = column(*this, 2);
    return c0.isPerpendicularTo(c1, tol) && c1.isPerpendicularTo(c2, tol)
        && c2.isPerpendicularTo(c0, tol);
}

bool WzGeMatrix3d::isUniScaledOrtho(const WzGeTolerance& tol) const noexcept
{
    const double l0 = column(*this, 0).length(), l1 = column(*this, 1).length(),
                 l2 = column(*this, 2).length();
    const double t = tol.vectorValue;
    // All three differences are tested because closeness within a tolerance does not carry over:
    // lengths 1, 1 + t and 1 + 2t agree with their neighbours but not end to end. The negated form
    // also rejects NaN lengths.
    if (!(std::fabs(l0 - l1) <= t && std::fabs(l1 - l2) <= t && std::fabs(l2 - l0) <= t))
        return false;
    return isScaledOrtho(tol);
}

// Squared lengths are compared so that one square root suffices. Axes scaled by 2, 3 and 1 give 3;
// a zero 3 x 3 part gives 0.
double WzGeMatrix3d::scale() const noexcept
{
    double m = 0.0;
    for (int c = 0; c < 3; ++c)
    {
        const double l = column(*this, c).lengthSqrd();
        if (l > m)
            m = l;
    }
    return std::sqrt(m);
}

// Applies the one pointValue limit to all entries, so small axis components and perspective terms
// are cleared along with small translations.
WzGeMatrix3d& WzGeMatrix3d::snapToZero(const WzGeTolerance& tol) noexcept
{
    for (auto& row : entry)
        for (double& e : row)
            if (std::fabs(e) <= tol.pointValue)
                e = 0.0;
    return *this;
}

// Replaces column 3 and keeps the rest, whereas setToTranslation first discards any rotation or
// scale.
WzGeMatrix3d& WzGeMatrix3d::setTranslation(const WzGeVector3d& v) noexcept
{
    setColumn(*this, 3, v.x, v.y, v.z);
    return *this;
}

WzGeVector3d WzGeMatrix3d::translation() const noexcept
{
    return column(*this, 3);
}

WzGeMatrix3d WzGeMatrix3d::translation(const WzGeVector3d& v) noexcept
{
    WzGeMatrix3d r;
    return r.setToTranslation(v);
}

WzGeMatrix3d& WzGeMatrix3d::setToTranslation(const WzGeVector3d& v) noexcept
{
    setToIdentity();
    return setTranslation(v);
}

// The axes are stored as given, neither normalised nor checked for being perpendicular, so their
// lengths become the scale of the matrix.
WzGeMatrix3d& WzGeMatrix3d::setCoordSystem(const WzGePoint3d& origin, const WzGeVector3d& xAxis,
                                           const WzGeVector3d& yAxis, const WzGeVector3d& zAxis) noexcept
{
    setColumn(*this, 0, xAxis.x, xAxis.y, xAxis.z);
    setColumn(*this, 1, yAxis.x, yAxis.y, yAxis.z);
    setColumn(*this, 2, zAxis.x, zAxis.y, zAxis.z);
    setColumn(*this, 3, origin.x, origin.y, origin.z);
    // Any earlier perspective row must go, as setColumn does not touch it.
    entry[3][0] = entry[3][1] = entry[3][2] = 0.0;
    entry[3][3] = 1.0;
    return *this;
}

void WzGeMatrix3d::getCoordSystem(WzGePoint3d& origin, WzGeVector3d& xAxis, WzGeVector3d& yAxis,
                                  WzGeVector3d& zAxis) const noexcept
{
    origin = {entry[0][3], entry[1][3], entry[2][3]};
    xAxis = getCsXAxis();
    yAxis = getCsYAxis();
    zAxis = getCsZAxis();
}

WzGeMatrix3d& WzGeMatrix3d::setToScaling(double factor, const WzGePoint3d& centre) noexcept
{
    return setToScaling(WzGeScale3d(factor), centre);
}

WzGeMatrix3d& WzGeMatrix3d::setToScaling(const WzGeScale3d& s, const WzGePoint3d& centre) noexcept
{
    setToIdentity();
    entry[0][0] = s.sx;
    entry[1][1] = s.sy;
    entry[2][2] = s.sz;
    // The centre has to stay fixed, so the translation is centre - s * centre. With factor 2 about
    // x = 3 it is -3: x = 3 maps to 3 and x = 4 to 5.
    entry[0][3] = centre.x - s.sx * centre.x;
    entry[1][3] = centre.y - s.sy * centre.y;
    entry[2][3] = centre.z - s.sz * centre.z;
    return *this;
}

WzGeMatrix3d& WzGeMatrix3d::setToRotation(double angle, const WzGeVector3d& axis,
                                          const WzGePoint3d& centre)
{
    // Set first, so both early returns, and a handler that throws, leave the identity behind.
    setToIdentity();
    if (std::fabs(angle) < 1e-10)
        return *this;
    // A non-finite angle would fill the matrix with NaN.
    if (!(std::fabs(angle) <= 1e10))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    // r is the turn about the z axis; the code below carries it over to the wanted axis and
    // centre.
    WzGeMatrix3d r;
    const double c = std::cos(angle), s = std::sin(angle);
    r.entry[0][0] = r.entry[1][1] = c;
    r.entry[0][1] = -s;
    r.entry[1][0] = s;

    const WzGeVector3d toCentre(centre.x, centre.y, centre.z);
    // Read from right to left: move the centre to the origin, turn, move back. A quarter turn
    // about z with centre (1, 0, 0) takes (2, 0, 0) to (1, 0, 0), then (0, 1, 0), then (1, 1, 0).
    WzGeMatrix3d result = translation(toCentre);
    if (axis.isEqualTo(WzGeVector3d::kZAxis, WzGeSettings::defaultTolerance))
    {
        result.postMultBy(r);
    }
    else
    {
        // p has the axis as its z axis, so p r p^-1 turns about the axis. An axis equal to z
        // within tolerance needs no such change of frame.
        const WzGeMatrix3d p = planeToWorld(axis);
        result.postMultBy(p).postMultBy(r).postMultBy(p.inverse());
    }
    result.postMultBy(translation(-toCentre));
    *this = result;
    return *this;
}

WzGeMatrix3d WzGeMatrix3d::rotation(double angle, const WzGeVector3d& axis, const WzGePoint3d& centre)
{
    WzGeMatrix3d r;
    return r.setToRotation(angle, axis, centre);
}

WzGeMatrix3d& WzGeMatrix3d::setToMirroring(const WzGePoint3d& p) noexcept
{
    setToIdentity();
    entry[0][0] = entry[1][1] = entry[2][2] = -1.0;
    // Each coordinate becomes 2p - x, which keeps p fixed: with p = (1, 2, 3) the origin maps to
    // (2, 4, 6).
    entry[0][3] = 2.0 * p.x;
    entry[1][3] = 2.0 * p.y;
    entry[2][3] = 2.0 * p.z;
    return *this;
}

WzGeMatrix3d WzGeMatrix3d::mirroring(const WzGePoint3d& p) noexcept
{
    WzGeMatrix3d r;
    return r.setToMirroring(p);
}

WzGeMatrix3d& WzGeMatrix3d::setToPlaneToWorld(const WzGeVector3d& normal)
{
    const WzGeVector3d n = normal.normal(WzGeSettings::defaultTolerance);
    // The helper axis must not be nearly parallel to n, or the cross product would vanish. Close
    // to +z or -z it is y, otherwise z: normal (0, 0, 1) gives x axis (1, 0, 0), normal (1, 0, 0)
    // gives (0, 1, 0).
    const WzGeVector3d& w = (std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit)
                                ? WzGeVector3d::kYAxis
                                : WzGeVector3d::kZAxis;
    // w and n are rarely perpendicular, so the product is shorter than 1: n = (0.6, 0, 0.8) gives
    // (0, 0.6, 0) before normalising. The y axis needs no such step, being the product of two
    // perpendicular unit vectors.
    const WzGeVector3d xAxis = w.crossProduct(n).normal(WzGeSettings::defaultTolerance);
    const WzGeVector3d yAxis = n.crossProduct(xAxis);
    return setCoordSystem(WzGePoint3d::kOrigin, xAxis, yAxis, n);
}

WzGeMatrix3d WzGeMatrix3d::planeToWorld(const WzGeVector3d& normal)
{
    WzGeMatrix3d r;
    return r.setToPlaneToWorld(normal);
}

WzGeMatrix3d& WzGeMatrix3d::setToWorldToPlane(const WzGeVector3d& normal)
{
    return setToPlaneToWorld(normal).invert();
}

WzGeMatrix3d WzGeMatrix3d::worldToPlane(const WzGeVector3d& normal)
{
    WzGeMatrix3d r;
    return r.setToWorldToPlane(normal);
}

WzGeMatrix3d& WzGeMatrix3d::setToAlignCoordSys(const WzGePoint3d& fromOrigin, const WzGeVector3d& fromXAxis,
                                               const WzGeVector3d& fromYAxis, const WzGeVector3d& fromZAxis,
                                               const WzGePoint3d& toOrigin, const WzGeVector3d& toXAxis,
                                               const WzGeVector3d& toYAxis, const WzGeVector3d& toZAxis)
{
    WzGeMatrix3d from, to;
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
    to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
    // from.inverse() turns a point into coordinates of the "from" system, and to places those
    // coordinates in the other. With equal axes and origins x = 1 and x = 5, x = 2 becomes 1 and
    // then 6.
    return setToProduct(to, from.inverse());
}

WzGeMatrix3d WzGeMatrix3d::alignCoordSys(const WzGePoint3d& fromOrigin, const WzGeVector3d& fromXAxis,
                                         const WzGeVector3d& fromYAxis, const WzGeVector3d& fromZAxis,
                                         const WzGePoint3d& toOrigin, const WzGeVector3d& toXAxis,
                                         const WzGeVector3d& toYAxis, const WzGeVector3d& toZAxis)
{
    WzGeMatrix3d r;
    return r.setToAlignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis, toOrigin, toXAxis, toYAxis,
                                toZAxis);
}

WzGePoint3d WzGeMatrix3d::multiplyPoint(const WzGePoint3d& p) const noexcept
{
    const auto& m = entry;
    // For an affine matrix w is 1 and the division changes nothing. There is no guard: w = 0
    // yields infinities or NaN.
    const double w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
    return {(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3]) / w,
            (m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3]) / w,
            (m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]) / w};
}

// Directions have no position, so translation and perspective row are ignored. Lengths change with
// the scale.
WzGeVector3d WzGeMatrix3d::multiplyVector(const WzGeVector3d& v) const noexcept
{
    const auto& m = entry;
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

bool WzGeMatrix3d::isFinite() const noexcept
{
    // v - v is 0 for every finite v and NaN for an infinity or NaN, which
    // the sum keeps: one test instead of a branch per entry (measuring asks
    // at every glyph).
    double sum = 0.0;
    for (const auto& row : entry)
        for (double v : row) sum += v - v;
    // A NaN sum compares unequal to 0. This relies on IEEE arithmetic; a build option that assumes
    // finite numbers may fold v - v to 0.
    return sum == 0.0;
}
