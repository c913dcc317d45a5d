/*
 * Keeps a 3D block in one of two forms and answers bounds, containment and overlap queries on it.
 * With m_isBox set, m_first and m_second are the minimum and maximum corners; otherwise m_first is
 * the centre, m_second holds three half-lengths and m_dir the matching directions. Code that reads
 * m_second must therefore check the form first. setToBox converts between the forms, and the
 * matrix operations call it to get the centre form before they touch the directions. Bounds go
 * through getMinMaxPoints, which minPoint, maxPoint and the conversion to a box share.
 */
#include "geometry/curves/WzGeBoundBlock3dImpl.h"

#include <cmath>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// Coordinates by index, 0 to 2 for x, y, z, so that loops can run over axes; other indices give z.
// The reference overload lets transformBy and extend change a half-length in place.
double& at(WzGePoint3d& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }
double at(const WzGePoint3d& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }
double at(const WzGeVector3d& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// Two unit directions perpendicular to the unit direction n.
void perpendicularPair(const WzGeVector3d& n, WzGeVector3d& first, WzGeVector3d& second)
{
    WzGeVector3d a = WzGeVector3d::kXAxis;
    if (std::fabs(n.z) > std::fabs(n.y) && std::fabs(n.y) < std::fabs(n.x))
        a = WzGeVector3d::kYAxis;
    else if (std::fabs(n.z) < std::fabs(n.x) && std::fabs(n.z) < std::fabs(n.y))
        a = WzGeVector3d::kZAxis;
    first = n.crossProduct(a).normal();
    second = n.crossProduct(n.crossProduct(a)).normal();
}

// Lets transformBy decide whether a transformed block can go back to box form.
bool isAxisParallel(const WzGeVector3d& d)
{
    return d.isParallelTo(WzGeVector3d::kXAxis) || d.isParallelTo(WzGeVector3d::kYAxis) ||
           d.isParallelTo(WzGeVector3d::kZAxis);
}

[[noreturn]] void throwInvalid()
{
    throw WzError(eInvalidInput);
}
} // namespace

bool WzGeBoundBlock3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kBoundBlock3d || WzGeEntity3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeBoundBlock3dImpl::type() const
{
    return kBoundBlock3d;
}

WzGeEntity3dImpl* WzGeBoundBlock3dImpl::copy() const
{
    return new WzGeBoundBlock3dImpl(*this);
}

bool WzGeBoundBlock3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != kBoundBlock3d)
        return false;
    const auto& o = static_cast<const WzGeBoundBlock3dImpl&>(other);
    // Compares the representation: the same region held as a box and as a parallelepiped is
    // unequal, and so are two parallelepipeds that list their directions in a different order.
    if (m_isBox != o.m_isBox || !m_first.isEqualTo(o.m_first, tol) || !m_second.isEqualTo(o.m_second, tol))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!m_dir[i].isEqualTo(o.m_dir[i], tol))
            return false;
    return true;
}

WzGeEntity3dImpl& WzGeBoundBlock3dImpl::transformBy(const WzGeMatrix3d& m)
{
    // The centre form is needed because a general matrix can turn the edges away from the axes,
    // which two corners cannot express.
    setToBox(false);
    m_first.transformBy(m);
    for (int i = 0; i < 3; ++i)
    {
        WzGeVector3d d = m_dir[i];
        d.transformBy(m);
        // The stretch moves from the direction into the half-length. Direction (1,0,0) with
        // half-length 3 under a doubling of x becomes (2,0,0), so s is 2, the direction returns to
        // (1,0,0) and the half-length becomes 6. A direction collapsed to zero is left undivided,
        // and its half-length becomes 0.
        const double s = d.length();
        if (s != 0.0)
            d /= s;
        m_dir[i] = d;
        at(m_second, i) *= s;
    }
    // Edges along the axes, in whatever order, allow the box form again; a block that was a
    // parallelepiped before the call also becomes a box here.
    if (isAxisParallel(m_dir[0]) && isAxisParallel(m_dir[1]) && isAxisParallel(m_dir[2]))
        setToBox(true);
    return *this;
}

WzGeEntity3dImpl& WzGeBoundBlock3dImpl::translateBy(const WzGeVector3d& v)
{
    m_first += v;
    // In the other form m_second holds half-lengths, which a translation must not change.
    if (m_isBox)
        m_second += v;
    return *this;
}

WzGeEntity3dImpl& WzGeBoundBlock3dImpl::rotateBy(double angle, const WzGeVector3d& axis, const WzGePoint3d& centre)
{
    moveRigidly(WzGeMatrix3d::rotation(angle, axis, centre));
    return *this;
}

WzGeEntity3dImpl& WzGeBoundBlock3dImpl::mirror(const WzGePlane& plane)
{
    moveRigidly(WzGeMatrix3d::mirroring(plane));
    return *this;
}

void WzGeBoundBlock3dImpl::moveRigidly(const WzGeMatrix3d& m)
{
    // Rotations and mirrorings preserve length, so the directions need no rescaling and the
    // half-lengths stay as they are. Unlike transformBy, this leaves the block a parallelepiped
    // even if its edges end up along the axes.
    setToBox(false);
    m_first.transformBy(m);
    for (WzGeVector3d& d : m_dir)
        d.transformBy(m);
}

WzGeEntity3dImpl& WzGeBoundBlock3dImpl::scaleBy(double factor, const WzGePoint3d& centre)
{
    WzGeMatrix3d m;
    m.setToScaling(factor, centre);
    m_first.transformBy(m);
    // A box scales both corners about the centre point; half-lengths are sizes, not positions, so
    // they take the factor alone.
    if (m_isBox)
        m_second.transformBy(m);
    else
        m_second = WzGePoint3d(m_second.x * factor, m_second.y * factor, m_second.z * factor);
    return *this;
}

void WzGeBoundBlock3dImpl::getMinMaxPoints(WzGePoint3d& minPoint, WzGePoint3d& maxPoint) const
{
    if (m_isBox)
    {
        minPoint = m_first;
        maxPoint = m_second;
        return;
    }
    for (int k = 0; k < 3; ++k)
    {
        // The furthest the block extends from its centre along axis k is the sum of each
        // half-edge's absolute component there. Half-lengths 5, 5, 1 along (0.6,0.8,0),
        // (-0.8,0.6,0), (0,0,1) reach 3 + 4 = 7 in x, 7 in y and 1 in z.
        double reach = 0.0;
        for (int i = 0; i < 3; ++i)
            reach += std::fabs(at(m_second, i) * at(m_dir[i], k));
        at(minPoint, k) = at(m_first, k) - reach;
        at(maxPoint, k) = at(m_first, k) + reach;
    }
}

void WzGeBoundBlock3dImpl::get(WzGePoint3d& base, WzGeVector3d& side1, WzGeVector3d& side2,
                               WzGeVector3d& side3) const
{
    if (m_isBox)
    {
        base = m_first;
        side1 = m_dir[0] * (m_second.x - m_first.x);
        side2 = m_dir[1] * (m_second.y - m_first.y);
        side3 = m_dir[2] * (m_second.z - m_first.z);
        return;
    }
    // Half-lengths are doubled to give full edges, and stepping back half of their sum from the
    // centre gives the corner they start from.
    side1 = m_dir[0] * (2.0 * m_second.x);
    side2 = m_dir[1] * (2.0 * m_second.y);
    side3 = m_dir[2] * (2.0 * m_second.z);
    base = m_first - (side1 + side2 + side3) / 2.0;
}

WzGeBoundBlock3dImpl& WzGeBoundBlock3dImpl::set(const WzGePoint3d& base, const WzGeVector3d& side1,
                                                const WzGeVector3d& side2, const WzGeVector3d& side3)
{
    const WzGeVector3d sides[3] = {side1, side2, side3};
    WzGeVector3d d[3];
    double h[3];
    for (int i = 0; i < 3; ++i)
    {
        d[i] = sides[i];
        // A half-length of 0 marks a side without a usable direction; the branches below rely on
        // that mark to tell which directions must be supplied.
        h[i] = 0.0;
        if (!sides[i].isZeroLength())
        {
            const double length = sides[i].length();
            d[i] = sides[i] / length;
            h[i] = length / 2.0;
        }
    }
    // Three zero-length sides describe a single point, which is stored as a box and needs no
    // directions.
    if (h[0] == 0.0 && h[1] == 0.0 && h[2] == 0.0)
        return set(base, base);
    // One missing direction becomes the normal of the other two: sides (4,0,0), (0,2,0) and
    // (0,0,0) give half-lengths 2, 1, 0 and the third direction (0,0,1). Two missing directions
    // are requested from perpendicularPair around the remaining side.
    if (h[0] == 0.0)
    {
        if (d[1].isParallelTo(d[2]))
            throwInvalid();
        if (h[1] == 0.0)
            perpendicularPair(d[2], d[0], d[1]);
        else if (h[2] != 0.0)
            d[0] = d[1].crossProduct(d[2]).normal();
        else
            perpendicularPair(d[1], d[0], d[2]);
    }
    else if (h[1] == 0.0)
    {
        if (d[0].isParallelTo(d[2]))
            throwInvalid();
        if (h[2] != 0.0)
            d[1] = d[0].crossProduct(d[2]).normal();
        else
            perpendicularPair(d[0], d[1], d[2]);
    }
    else if (h[2] == 0.0)
    {
        if (d[0].isParallelTo(d[1]))
            throwInvalid();
        d[2] = d[0].crossProduct(d[1]).normal();
    }
    else if (d[0].isParallelTo(d[1]) || d[0].isParallelTo(d[2]) || d[1].isParallelTo(d[2]) ||
             d[2].crossProduct(d[1]).isPerpendicularTo(d[0]))
    {
        // Reached when two sides are parallel or the three are coplanar, since the normal of two
        // is then perpendicular to the third. No member has been written yet, so the throw leaves
        // the block unchanged.
        throwInvalid();
    }
    m_isBox = false;
    // Half of each side from the corner leads to the centre, which is what m_first means in this
    // form.
    m_first = base + side1 / 2.0 + side2 / 2.0 + side3 / 2.0;
    m_second = WzGePoint3d(h[0], h[1], h[2]);
    for (int i = 0; i < 3; ++i)
        m_dir[i] = d[i];
    return *this;
}

WzGeBoundBlock3dImpl& WzGeBoundBlock3dImpl::set(const WzGePoint3d& point1, const WzGePoint3d& point2)
{
    m_isBox = true;
    m_first = point1;
    m_second = point2;
    m_dir[0] = WzGeVector3d::kXAxis;
    m_dir[1] = WzGeVector3d::kYAxis;
    m_dir[2] = WzGeVector3d::kZAxis;
    return *this;
}

WzGeBoundBlock3dImpl& WzGeBoundBlock3dImpl::extend(const WzGePoint3d& point)
{
    if (m_isBox)
    {
        WzGeExtents3d box(m_first, m_second);
        box.addPoint(point);
        m_first = box.minPoint();
        m_second = box.maxPoint();
        return *this;
    }
    // Taken once, from the centre as it was before the loop starts moving it.
    const WzGeVector3d v = point - m_first;
    for (int i = 0; i < 3; ++i)
    {
        const double o = v.dotProduct(m_dir[i]);
        double& h = at(m_second, i);
        if (o > h)
        {
            // Only the face nearer the point moves: half the excess goes to the centre and half to
            // the half-length. With h = 2 and o = 5, g is 1.5, so the range -2 to 2 becomes -2 to
            // 5, centred on 1.5 with half-length 3.5.
            const double g = (o - h) / 2.0;
            m_first += m_dir[i] * g;
            h += g;
        }
        else if (o < -h)
        {
            const double g = (-o - h) / 2.0;
            m_first -= m_dir[i] * g;
            h += g;
        }
    }
    return *this;
}

WzGeBoundBlock3dImpl& WzGeBoundBlock3dImpl::swell(double distance)
{
    if (m_isBox)
    {
        const WzGeVector3d d(distance, distance, distance);
        m_first -= d;
        m_second += d;
    }
    else
    {
        // The centre stays put and each half-length takes the whole distance, matching the box
        // case: 0 to 4 swollen by 1 is -1 to 5, or centre 2 with half-length 3.
        m_second = WzGePoint3d(m_second.x + distance, m_second.y + distance, m_second.z + distance);
    }
    return *this;
}

bool WzGeBoundBlock3dImpl::contains(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    const double p = tol.pointValue;
    if (m_isBox)
    {
        // Points up to the tolerance beyond a face still count as inside. A box whose corners are
        // inverted by more than twice the tolerance on some axis contains nothing.
        for (int k = 0; k < 3; ++k)
            if (at(point, k) < at(m_first, k) - p || at(point, k) > at(m_second, k) + p)
                return false;
        return true;
    }
    const WzGeVector3d v = point - m_first;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(v.dotProduct(m_dir[i])) > at(m_second, i) + p)
            return false;
    return true;
}

void WzGeBoundBlock3dImpl::asParallelepiped(WzGePoint3d& centre, double half[3], WzGeVector3d dir[3]) const
{
    // Gives the centre form of a box in the caller's variables, so that isDisjoint can use it
    // without converting the block itself, as setToBox would.
    if (m_isBox)
    {
        centre = WzGePoint3d((m_first.x + m_second.x) / 2, (m_first.y + m_second.y) / 2, (m_first.z + m_second.z) / 2);
        for (int k = 0; k < 3; ++k)
            half[k] = (at(m_second, k) - at(m_first, k)) / 2;
        dir[0] = WzGeVector3d::kXAxis;
        dir[1] = WzGeVector3d::kYAxis;
        dir[2] = WzGeVector3d::kZAxis;
        return;
    }
    centre = m_first;
    for (int i = 0; i < 3; ++i)
    {
        half[i] = at(m_second, i);
        dir[i] = m_dir[i];
    }
}

bool WzGeBoundBlock3dImpl::isDisjoint(const WzGeBoundBlock3dImpl& other, const WzGeTolerance& tol) const
{
    if (m_isBox && other.m_isBox)
    {
        // Boxes are compared with the default tolerance whatever is given.
        const double p = WzGeSettings::defaultTolerance.pointValue;
        // A gap on one axis is enough to part two boxes. The comparisons are strict, so boxes that
        // touch, or lie no further apart than the tolerance, are not disjoint.
        for (int k = 0; k < 3; ++k)
            if (at(other.m_first, k) - p > at(m_second, k) || at(m_first, k) > at(other.m_second, k) + p)
                return true;
        return false;
    }
    // Swapping puts the box first; the second call cannot swap again, because its own block is a
    // box.
    if (!m_isBox && other.m_isBox)
        return other.isDisjoint(*this, tol);

    // Separating axes: the directions of both blocks and their cross products.
    WzGePoint3d c1, c2;
    double h1[3], h2[3];
    WzGeVector3d d1[3], d2[3];
    asParallelepiped(c1, h1, d1);
    other.asParallelepiped(c2, h2, d2);
    const WzGeVector3d t = c2 - c1;
    auto separates = [&](const WzGeVector3d& axis) {
        // The blocks' shadows on the axis are apart when the distance between the centres exceeds
        // both half-widths plus the tolerance.
        double reach = tol.pointValue;
        for (int i = 0; i < 3; ++i)
            reach += h1[i] * std::fabs(d1[i].dotProduct(axis)) + h2[i] * std::fabs(d2[i].dotProduct(axis));
        return std::fabs(t.dotProduct(axis)) > reach;
    };
    for (int i = 0; i < 3; ++i)
        if (separates(d1[i]))
            return true;
    for (int i = 0; i < 3; ++i)
        if (separates(d2[i]))
            return true;
    // Parallel edges give a zero cross product; both sums of products are then 0, so with a
    // tolerance of zero or more such an axis never reports a gap.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separates(d1[i].crossProduct(d2[j])))
                return true;
    return false;
}

WzGeBoundBlock3dImpl& WzGeBoundBlock3dImpl::setToBox(bool toBox)
{
    if (toBox == m_isBox)
        return *this;
    // Only the bounds survive this conversion: a rotated block grows to the box around it and its
    // directions are reset to the axes.
    if (toBox)
    {
        WzGePoint3d lo, hi;
        getMinMaxPoints(lo, hi);
        set(lo, hi);
        return *this;
    }
    // Both corners are copied first because m_first is overwritten before the half-lengths are
    // computed. Corners (1,0,0) and (5,2,6) become centre (3,1,3) and half-lengths (2,1,3); m_dir
    // is left alone, as a box set from two corners already has the axes there.
    const WzGePoint3d lo = m_first;
    const WzGePoint3d hi = m_second;
    m_first = WzGePoint3d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
    m_second = WzGePoint3d((hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2);
    m_isBox = false;
    return *this;
}

WzGePoint3d WzGeBoundBlock3dImpl::minPoint() const
{
    WzGePoint3d lo, hi;
    getMinMaxPoints(lo, hi);
    return lo;
}

WzGePoint3d WzGeBoundBlock3dImpl::maxPoint() const
{
    WzGePoint3d lo, hi;
    getMinMaxPoints(lo, hi);
    return hi;
}

WzGePoint3d WzGeBoundBlock3dImpl::center() const
{
    if (m_isBox)
        return WzGePoint3d((m_first.x + m_second.x) / 2, (m_first.y + m_second.y) / 2, (m_first.z + m_second.z) / 2);
    return m_first;
}
