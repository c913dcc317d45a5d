/*
 * Passes calls on the public offset curve to the implementation object that the constructor
 * allocates and hands to the base class. Queries return that object's answer, and setters change
 * it in place and return the curve itself so that calls can be chained. No geometry is computed or
 * checked here: input is tested and errors are reported in the implementation.
 */
#include "geometry/curves/WzGeOffsetCurve3d.h"

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeOffsetCurve3dImpl.h"

WzGeOffsetCurve3d::WzGeOffsetCurve3d(const WzGeCurve3d* baseCurve, const WzGeVector3d& planeNormal,
                                     double offsetDistance)
    : WzGeCurve3d(new WzGeOffsetCurve3dImpl(baseCurve, planeNormal, offsetDistance))
{
}

const WzGeOffsetCurve3dImpl* WzGeOffsetCurve3d::offsetImpl() const noexcept
{
    // The cast is unchecked and relies on the constructor having installed an implementation of
    // exactly this type.
    return static_cast<const WzGeOffsetCurve3dImpl*>(impl());
}

WzGeOffsetCurve3dImpl* WzGeOffsetCurve3d::offsetImpl() noexcept
{
    return static_cast<WzGeOffsetCurve3dImpl*>(impl());
}

const WzGeCurve3d* WzGeOffsetCurve3d::curve() const
{
    return offsetImpl()->curve();
}

WzGeVector3d WzGeOffsetCurve3d::normal() const
{
    return offsetImpl()->normal();
}

double WzGeOffsetCurve3d::offsetDistance() const
{
    return offsetImpl()->offsetDistance();
}

bool WzGeOffsetCurve3d::paramDirection() const
{
    return offsetImpl()->paramDirection();
}

WzGeMatrix3d WzGeOffsetCurve3d::transformation() const
{
    return offsetImpl()->transformation();
}

WzGeOffsetCurve3d& WzGeOffsetCurve3d::setCurve(const WzGeCurve3d* baseCurve)
{
    offsetImpl()->setCurve(baseCurve);
    return *this;
}

WzGeOffsetCurve3d& WzGeOffsetCurve3d::setNormal(const WzGeVector3d& planeNormal)
{
    offsetImpl()->setNormal(planeNormal);
    return *this;
}

WzGeOffsetCurve3d& WzGeOffsetCurve3d::setOffsetDistance(double offsetDistance)
{
    offsetImpl()->setOffsetDistance(offsetDistance);
    return *this;
}
