/*
 * Answers what a tree walk asks of a query shape: whether a node's box can be skipped because it
 * does not intersect, and whether its whole subtree can be reported because it is contained. Plain
 * boxes compare coordinates, while bound blocks test corners and disjointness. A shape meant for
 * another space goes through transformedShape first, which leaves the original unchanged.
 */
#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/spatialindex/WzSiExtent3d.h"
#include "geometry/spatialindex/WzSiShapes.h"

void WzSi::Extent3d::halve(int axis, bool keepLowerHalf) noexcept
{
    double* lo;
    double* hi;
    switch (axis)
    {
    case 0: lo = &m_min.x; hi = &m_max.x; break;
    case 1: lo = &m_min.y; hi = &m_max.y; break;
    case 2: lo = &m_min.z; hi = &m_max.z; break;
    default: return;
    }
    // With 0 to 8 on the chosen axis, the lower half is 0 to 4 and the upper 4 to 8.
    if (keepLowerHalf)
        *hi = (*lo + *hi) * 0.5;
    else
        *lo = (*hi + *lo) * 0.5;
}

void WzSi::Extent3d::makeCubic(bool planar) noexcept
{
    if (m_min.isEqualTo(m_max))
        return;
    // A box from (0, 0, 0) to (4, 2, 6) gets side 6 and ends at (6, 6, 6); when planar, the side
    // is 4 and it ends at (4, 4, 6).
    double side = std::fmax(m_max.x - m_min.x, m_max.y - m_min.y);
    if (!planar && m_max.z - m_min.z > side)
        side = m_max.z - m_min.z;
    m_max.x = m_min.x + side;
    m_max.y = m_min.y + side;
    if (!planar)
        m_max.z = m_min.z + side;
}

bool WzSi::Extent3d::contains(const WzGeExtents3d& box, bool /*planar*/, const WzGeTolerance& tol) const
{
    const double t = tol.pointValue;
    const WzGePoint3d &a0 = m_min, &a1 = m_max, &b0 = box.minPoint(), &b1 = box.maxPoint();
    return a0.x <= b0.x + t && a0.y <= b0.y + t && a0.z <= b0.z + t && a1.x >= b1.x - t && a1.y >= b1.y - t &&
           a1.z >= b1.z - t;
}

bool WzSi::Extent3d::intersects(const WzGeExtents3d& box, bool planar, const WzGeTolerance& tol) const
{
    const double t = tol.pointValue;
    const WzGePoint3d &a0 = m_min, &a1 = m_max, &b0 = box.minPoint(), &b1 = box.maxPoint();
    // Strict comparisons make touching count as meeting: with a maximum x of 10 and a tolerance of
    // 0.5, a box starting at 10.5 is not yet separated.
    if (b0.x > a1.x + t || a0.x > b1.x + t || b0.y > a1.y + t || a0.y > b1.y + t)
        return false;
    return planar || !(b0.z > a1.z + t || a0.z > b1.z + t);
}

bool WzSi::BBox::contains(const WzGeExtents3d& box, bool /*planar*/, const WzGeTolerance& tol) const
{
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    if (!WzGeBoundBlock3d::contains(lo, tol) || !WzGeBoundBlock3d::contains(hi, tol) ||
        !WzGeBoundBlock3d::contains(WzGePoint3d(lo.x, hi.y, lo.z), tol) ||
        !WzGeBoundBlock3d::contains(WzGePoint3d(hi.x, lo.y, lo.z), tol))
        return false;
    // In a flat box the two corners left lie within the tolerance of corners already tested.
    if (std::fabs(hi.z - lo.z) <= tol.pointValue)
        return true;
    return WzGeBoundBlock3d::contains(WzGePoint3d(lo.x, hi.y, hi.z), tol) &&
           WzGeBoundBlock3d::contains(WzGePoint3d(hi.x, lo.y, hi.z), tol);
}

bool WzSi::BBox::intersects(const WzGeExtents3d& box, bool /*planar*/, const WzGeTolerance& tol) const
{
    // Sides along the axes need only interval tests; transformBy clears this state, so transformed
    // blocks take the general test below.
    if (isBox())
    {
        const double t = tol.pointValue;
        const WzGePoint3d a0 = minPoint(), a1 = maxPoint();
        const WzGePoint3d &b0 = box.minPoint(), &b1 = box.maxPoint();
        return !(b0.x > a1.x + t || a0.x > b1.x + t || b0.y > a1.y + t || a0.y > b1.y + t || b0.z > a1.z + t ||
                 a0.z > b1.z + t);
    }
    return !isDisjoint(WzGeBoundBlock3d(box.minPoint(), box.maxPoint()), tol);
}

WzSiShape* WzSi::BBox::clone() const { return new BBox(*this); }

void WzSi::BBox::transformBy(const WzGeMatrix3d& m)
{
    setToBox(false);
    WzGeBoundBlock3d::transformBy(m);
}

namespace
{
class SiEverything final : public WzSiShape
{
public:
    bool contains(const WzGeExtents3d&, bool, const WzGeTolerance&) const override { return true; }
    bool intersects(const WzGeExtents3d&, bool, const WzGeTolerance&) const override { return true; }
};

class SiNothing final : public WzSiShape
{
public:
    bool contains(const WzGeExtents3d&, bool, const WzGeTolerance&) const override { return false; }
    bool intersects(const WzGeExtents3d&, bool, const WzGeTolerance&) const override { return false; }
};

const SiEverything g_siOverallSpace;
const SiNothing g_siNoSpace;
}  // namespace

const WzSiShape& WzSi::overallSpace() noexcept { return g_siOverallSpace; }

const WzSiShape& WzSi::noSpace() noexcept { return g_siNoSpace; }

const WzSiShape* WzSi::transformedShape(const WzSiShape& shape, std::unique_ptr<WzSiShape>& holder,
                                        const WzGeMatrix3d& m)
{
    // Recognised by address. Neither overrides clone, so without this test noSpace would end up as
    // overallSpace and report everything.
    if (&shape == &g_siOverallSpace || &shape == &g_siNoSpace)
        return &shape;
    // The copy is taken before the holder lets go: the shape may be the one it holds.
    WzSiShape* pCopy = shape.clone();
    holder.reset(pCopy);
    // An Extent3d also lands here, since it inherits the clone that returns null; the holder is
    // then empty.
    if (!pCopy)
        return &g_siOverallSpace;
    pCopy->transformBy(m);
    // The holder owns the copy, so the pointer lasts only until the holder is reset or destroyed.
    return pCopy;
}
