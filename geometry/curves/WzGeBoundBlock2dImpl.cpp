/*
 * Keeps a 2D block in one of two forms, told apart by m_isBox, and computes its bounds, growth and
 * transforms. A box uses m_first and m_second as corners and has zero side vectors; a
 * parallelogram starts at m_first, repeats it in m_second and spans the two sides. Both set
 * overloads write all the members, so the ones a form does not use have known values. Transforming
 * a block, or extending a parallelogram, ends in one of the set calls and may change the form.
 */
#include "geometry/curves/WzGeBoundBlock2dImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "runtime/errors/WzError.h"

bool WzGeBoundBlock2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kBoundBlock2d || WzGeEntity2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeBoundBlock2dImpl::type() const
{
    return kBoundBlock2d;
}

WzGeEntity2dImpl* WzGeBoundBlock2dImpl::copy() const
{
    return new WzGeBoundBlock2dImpl(*this);
}

bool WzGeBoundBlock2dImpl::isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeBoundBlock2dImpl&>(other);
    // Compares the stored form, not the region covered: a box and a parallelogram over the same
    // square are unequal. Unused members cannot spoil a match, since set gives them fixed values.
    return m_isBox == o.m_isBox && m_first.isEqualTo(o.m_first, tol) && m_second.isEqualTo(o.m_second, tol) &&
           (m_side1 - o.m_side1).length() <= tol.vectorValue && (m_side2 - o.m_side2).length() <= tol.vectorValue;
}

WzGeEntity2dImpl& WzGeBoundBlock2dImpl::transformBy(const WzGeMatrix2d& m)
{
    WzGePoint2d base;
    WzGeVector2d side1, side2;
    get(base, side1, side2);
    base.transformBy(m);
    side1 = m.multiplyVector(side1);
    side2 = m.multiplyVector(side2);
    // Perpendicular sides stay a parallelogram even if the block was a box, so isBox() is false
    // afterwards. Otherwise the form becomes a box: the unit square sheared by x += y has sides
    // (1,0) and (1,1), dot product 1, and ends as the box (0,0) to (2,1).
    if (std::fabs(side1.dotProduct(side2)) <= WzGeSettings::defaultTolerance.vectorValue)
        return set(base, side1, side2);

    WzGeExtents2d box(base, base);
    box.addSweep(side1);
    box.addSweep(side2);
    return set(box.minPoint(), box.maxPoint());
}

WzGeEntity2dImpl& WzGeBoundBlock2dImpl::translateBy(const WzGeVector2d& v)
{
    // Right for both forms: a parallelogram's m_second must go on matching its base.
    m_first = m_first + v;
    m_second = m_second + v;
    return *this;
}

void WzGeBoundBlock2dImpl::getMinMaxPoints(WzGePoint2d& minPoint, WzGePoint2d& maxPoint) const
{
    if (m_isBox)
    {
        minPoint = m_first;
        maxPoint = m_second;
        return;
    }
    // The extremes of a parallelogram lie at its corners. Base (0,0) with sides (2,1) and (-1,1)
    // has the others at (2,1), (-1,1) and (1,2), giving (-1,0) to (2,2).
    const WzGePoint2d corners[3] = {m_first + m_side1, m_first + m_side2, m_first + m_side1 + m_side2};
    minPoint = maxPoint = m_first;
    for (const WzGePoint2d& c : corners)
    {
        minPoint.x = std::min(minPoint.x, c.x);
        minPoint.y = std::min(minPoint.y, c.y);
        maxPoint.x = std::max(maxPoint.x, c.x);
        maxPoint.y = std::max(maxPoint.y, c.y);
    }
}

void WzGeBoundBlock2dImpl::get(WzGePoint2d& base, WzGeVector2d& side1, WzGeVector2d& side2) const
{
    base = m_first;
    if (m_isBox)
    {
        side1 = WzGeVector2d(m_second.x - m_first.x, 0.0);
        side2 = WzGeVector2d(0.0, m_second.y - m_first.y);
        return;
    }
    side1 = m_side1;
    side2 = m_side2;
}

WzGeBoundBlock2dImpl& WzGeBoundBlock2dImpl::set(const WzGePoint2d& point1, const WzGePoint2d& point2)
{
    m_isBox = true;
    m_first = point1;
    m_second = point2;
    m_side1 = m_side2 = WzGeVector2d();
    return *this;
}

WzGeBoundBlock2dImpl& WzGeBoundBlock2dImpl::set(const WzGePoint2d& base, const WzGeVector2d& side1,
                                                const WzGeVector2d& side2)
{
    m_isBox = false;
    m_first = m_second = base;
    m_side1 = side1;
    m_side2 = side2;
    return *this;
}

WzGeBoundBlock2dImpl& WzGeBoundBlock2dImpl::extend(const WzGePoint2d& point)
{
    if (m_isBox)
    {
        // A box inverted on either axis counts as having no content, so the point replaces it:
        // corners (2,0) and (1,5) extended by (7,7) become the single point (7,7).
        if (m_first.x <= m_second.x && m_first.y <= m_second.y)
        {
            m_first.x = std::min(m_first.x, point.x);
            m_first.y = std::min(m_first.y, point.y);
            m_second.x = std::max(m_second.x, point.x);
            m_second.y = std::max(m_second.y, point.y);
        }
        else
        {
            m_first = m_second = point;
        }
        return *this;
    }

    // In the frame of the sides the block is the unit square; it widens to
    // the point's coordinates there and keeps its directions.
    const double det = m_side1.x * m_side2.y - m_side1.y * m_side2.x;
    // det is the signed area spanned by the sides and the divisor below, so a value this near zero
    // must not get through.
    if (-1e-100 <= det && det <= 1e-100)
    {
        WzGeSettings::errorHandler(eInvalidInput);
        // A flat parallelogram has no frame: fall back to the box around it.
        WzGePoint2d lo, hi;
        getMinMaxPoints(lo, hi);
        set(lo, hi);
        // Recurses only once, because the block is now a box with ordered corners.
        return extend(point);
    }
    const WzGeVector2d p = point - m_first;
    // Cramer's rule for p = u side1 + v side2.
    const double u = (p.x * m_side2.y - p.y * m_side2.x) / det;
    const double v = (m_side1.x * p.y - m_side1.y * p.x) / det;
    const double u0 = std::min(0.0, u), u1 = std::max(1.0, u);
    const double v0 = std::min(0.0, v), v1 = std::max(1.0, v);
    // With base (0,0), sides (2,0) and (0,1) and point (3,-1), u is 1.5 and v is -1; the base
    // moves to (0,-1) and the sides become (3,0) and (0,2).
    const WzGePoint2d base = m_first + m_side1 * u0 + m_side2 * v0;
    return set(base, m_side1 * (u1 - u0), m_side2 * (v1 - v0));
}
