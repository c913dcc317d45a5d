/*
 * Forwards the public 2D block's calls to a WzGeBoundBlock2dImpl, which holds the geometry and
 * does the arithmetic. The constructors attach that object and the other methods reach it through
 * blockImpl(). The set and extend calls return the block itself, so they can be chained.
 */
#include "geometry/curves/WzGeBoundBlock2d.h"

#include "geometry/curves/WzGeBoundBlock2dImpl.h"

WzGeBoundBlock2d::WzGeBoundBlock2d()
{
    attachImpl(new WzGeBoundBlock2dImpl());
}

WzGeBoundBlock2d::WzGeBoundBlock2d(const WzGePoint2d& point1, const WzGePoint2d& point2)
{
    attachImpl(new WzGeBoundBlock2dImpl(point1, point2));
}

const WzGeBoundBlock2dImpl* WzGeBoundBlock2d::blockImpl() const noexcept
{
    // The unchecked downcast holds because the constructors above attach a WzGeBoundBlock2dImpl;
    // with another kind of implementation attached it would be undefined behaviour.
    return static_cast<const WzGeBoundBlock2dImpl*>(impl());
}

WzGeBoundBlock2dImpl* WzGeBoundBlock2d::blockImpl() noexcept
{
    return static_cast<WzGeBoundBlock2dImpl*>(impl());
}

void WzGeBoundBlock2d::getMinMaxPoints(WzGePoint2d& minPoint, WzGePoint2d& maxPoint) const
{
    blockImpl()->getMinMaxPoints(minPoint, maxPoint);
}

void WzGeBoundBlock2d::get(WzGePoint2d& base, WzGeVector2d& side1, WzGeVector2d& side2) const
{
    blockImpl()->get(base, side1, side2);
}

WzGeBoundBlock2d& WzGeBoundBlock2d::set(const WzGePoint2d& point1, const WzGePoint2d& point2)
{
    blockImpl()->set(point1, point2);
    return *this;
}

WzGeBoundBlock2d& WzGeBoundBlock2d::set(const WzGePoint2d& base, const WzGeVector2d& side1,
                                        const WzGeVector2d& side2)
{
    blockImpl()->set(base, side1, side2);
    return *this;
}

WzGeBoundBlock2d& WzGeBoundBlock2d::extend(const WzGePoint2d& point)
{
    blockImpl()->extend(point);
    return *this;
}

bool WzGeBoundBlock2d::isBox() const
{
    return blockImpl()->isBox();
}
