#include "geometry/surfaces/WzGeEllipCone.h"

#include "geometry/surfaces/WzGeEllipConeImpl.h"

WzGeEllipCone::WzGeEllipCone()
{
    attachImpl(new WzGeEllipConeImpl());
}

WzGeEllipCone::WzGeEllipCone(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double minorRadius,
                             double majorRadius, const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
                             const WzGeInterval& height, double startAngle, double endAngle)
{
    attachImpl(new WzGeEllipConeImpl(cosineAngle, sineAngle, baseCenter, minorRadius, majorRadius, axis, majorAxis,
                                     height, startAngle, endAngle));
}

const WzGeEllipConeImpl* WzGeEllipCone::ellipConeImpl() const noexcept
{
    return static_cast<const WzGeEllipConeImpl*>(impl());
}

WzGeEllipConeImpl* WzGeEllipCone::ellipConeImpl() noexcept
{
    return static_cast<WzGeEllipConeImpl*>(impl());
}

double WzGeEllipCone::radiusRatio() const { return ellipConeImpl()->radiusRatio(); }
double WzGeEllipCone::minorRadius() const { return ellipConeImpl()->minorRadius(); }
double WzGeEllipCone::majorRadius() const { return ellipConeImpl()->majorRadius(); }
WzGePoint3d WzGeEllipCone::baseCenter() const { return ellipConeImpl()->baseCenter(); }
void WzGeEllipCone::getAngles(double& start, double& end) const { ellipConeImpl()->getAngles(start, end); }
double WzGeEllipCone::halfAngle() const { return ellipConeImpl()->halfAngle(); }
void WzGeEllipCone::getHalfAngle(double& cosineAngle, double& sineAngle) const
{
    ellipConeImpl()->getHalfAngle(cosineAngle, sineAngle);
}
void WzGeEllipCone::getHeight(WzGeInterval& height) const { ellipConeImpl()->getHeight(height); }
double WzGeEllipCone::heightAt(double u) const { return ellipConeImpl()->heightAt(u); }
WzGeVector3d WzGeEllipCone::axisOfSymmetry() const { return ellipConeImpl()->axisOfSymmetry(); }
WzGeVector3d WzGeEllipCone::majorAxis() const { return ellipConeImpl()->majorAxis(); }
WzGeVector3d WzGeEllipCone::minorAxis() const { return ellipConeImpl()->minorAxis(); }
WzGePoint3d WzGeEllipCone::apex() const { return ellipConeImpl()->apex(); }
bool WzGeEllipCone::isClosed(const WzGeTolerance&) const { return ellipConeImpl()->isClosed(); }
bool WzGeEllipCone::isOuterNormal() const { return ellipConeImpl()->isOuterNormal(); }

WzGeEllipCone& WzGeEllipCone::setMinorRadius(double radius)
{
    ellipConeImpl()->setMinorRadius(radius);
    return *this;
}

WzGeEllipCone& WzGeEllipCone::setMajorRadius(double radius)
{
    ellipConeImpl()->setMajorRadius(radius);
    return *this;
}

WzGeEllipCone& WzGeEllipCone::setAngles(double start, double end)
{
    ellipConeImpl()->setAngles(start, end);
    return *this;
}

WzGeEllipCone& WzGeEllipCone::setHeight(const WzGeInterval& height)
{
    ellipConeImpl()->setHeight(height);
    return *this;
}

WzGeEllipCone& WzGeEllipCone::set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter,
                                  double minorRadius, double majorRadius, const WzGeVector3d& axis)
{
    ellipConeImpl()->set(cosineAngle, sineAngle, baseCenter, minorRadius, majorRadius, axis);
    return *this;
}

WzGeEllipCone& WzGeEllipCone::set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter,
                                  double minorRadius, double majorRadius, const WzGeVector3d& axis,
                                  const WzGeVector3d& majorAxis, const WzGeInterval& height, double startAngle,
                                  double endAngle)
{
    ellipConeImpl()->set(cosineAngle, sineAngle, baseCenter, minorRadius, majorRadius, axis, majorAxis, height,
                         startAngle, endAngle);
    return *this;
}
