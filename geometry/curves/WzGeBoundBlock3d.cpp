/*
 * Forwards the public 3D block's calls to a WzGeBoundBlock3dImpl, which holds the geometry in box
 * or parallelepiped form. The constructors attach that object and the other methods reach it
 * through blockImpl(). Calls that change the block return it for chaining, while the queries
 * return plain values or fill the caller's arguments.
 */
#include "geometry/curves/WzGeBoundBlock3d.h"

#include "geometry/curves/WzGeBoundBlock3dImpl.h"

WzGeBoundBlock3d::WzGeBoundBlock3d()
{
    attachImpl(new WzGeBoundBlock3dImpl());
}

WzGeBoundBlock3d::WzGeBoundBlock3d(const WzGePoint3d& point1, const WzGePoint3d& point2)
{
    attachImpl(new WzGeBoundBlock3dImpl(point1, point2));
}

WzGeBoundBlock3d::WzGeBoundBlock3d(const WzGePoint3d& base, const WzGeVector3d& side1, const WzGeVector3d& side2,
                                   const WzGeVector3d& side3)
{
    attachImpl(new WzGeBoundBlock3dImpl(base, side1, side2, side3));
}

const WzGeBoundBlock3dImpl* WzGeBoundBlock3d::blockImpl() const noexcept
{
    // The unchecked downcast depends on the constructors above attaching no other kind of
    // implementation.
    return static_cast<const WzGeBoundBlock3dImpl*>(impl());
}

WzGeBoundBlock3dImpl* WzGeBoundBlock3d::blockImpl() noexcept
{
    return static_cast<WzGeBoundBlock3dImpl*>(impl());
}

void WzGeBoundBlock3d::getMinMaxPoints(WzGePoint3d& minPoint, WzGePoint3d& maxPoint) const
{
    blockImpl()->getMinMaxPoints(minPoint, maxPoint);
}

void WzGeBoundBlock3d::get(WzGePoint3d& base, WzGeVector3d& side1, WzGeVector3d& side2, WzGeVector3d& side3) const
{
    blockImpl()->get(base, side1, side2, side3);
}

WzGeBoundBlock3d& WzGeBoundBlock3d::set(const WzGePoint3d& point1, const WzGePoint3d& point2)
{
    blockImpl()->set(point1, point2);
    return *this;
}

WzGeBoundBlock3d& WzGeBoundBlock3d::set(const WzGePoint3d& base, const WzGeVector3d& side1,
                                        const WzGeVector3d& side2, const WzGeVector3d& side3)
{
    // Throws WzError with eInvalidInput when the sides given are parallel or all three lie in one
    // plane; the block then keeps its earlier geometry.
    blockImpl()->set(base, side1, side2, side3);
    return *this;
}

WzGeBoundBlock3d& WzGeBoundBlock3d::extend(const WzGePoint3d& point)
{
    blockImpl()->extend(point);
    return *this;
}

WzGeBoundBlock3d& WzGeBoundBlock3d::swell(double distance)
{
    blockImpl()->swell(distance);
    return *this;
}

bool WzGeBoundBlock3d::contains(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return blockImpl()->contains(point, tol);
}

bool WzGeBoundBlock3d::isDisjoint(const WzGeBoundBlock3d& other, const WzGeTolerance& tol) const
{
    // A block with no implementation has no geometry to compare. It is reported, and if the
    // handler returns, the answer is "not disjoint".
    if (!other.impl())
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return false;
    }
    return blockImpl()->isDisjoint(*other.blockImpl(), tol);
}

bool WzGeBoundBlock3d::isBox() const { return blockImpl()->isBox(); }

WzGeBoundBlock3d& WzGeBoundBlock3d::setToBox(bool toBox)
{
    // Passing true to a rotated block replaces it by its axis-aligned bounds; passing false
    // afterwards does not bring the old directions back.
    blockImpl()->setToBox(toBox);
    return *this;
}

WzGePoint3d WzGeBoundBlock3d::minPoint() const { return blockImpl()->minPoint(); }
WzGePoint3d WzGeBoundBlock3d::maxPoint() const { return blockImpl()->maxPoint(); }
WzGePoint3d WzGeBoundBlock3d::center() const { return blockImpl()->center(); }
