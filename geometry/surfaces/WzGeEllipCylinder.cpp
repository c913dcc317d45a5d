/*
 * Gives callers an elliptical cylinder whose data and arithmetic sit in a WzGeEllipCylinderImpl.
 * The constructors attach that implementation first, and every later call fetches it through
 * ellipCylinderImpl() and passes its arguments on. Setters return this object so that calls can be
 * chained, and they do so even when the implementation refuses the value. Only intersectWith makes
 * a check of its own before it forwards.
 */
#include "geometry/surfaces/WzGeEllipCylinder.h"

#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGeEllipCylinderImpl.h"

WzGeEllipCylinder::WzGeEllipCylinder()
{
    attachImpl(new WzGeEllipCylinderImpl());
}

WzGeEllipCylinder::WzGeEllipCylinder(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                                     const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
                                     const WzGeInterval& height, double startAngle, double endAngle)
{
    attachImpl(new WzGeEllipCylinderImpl(minorRadius, majorRadius, origin, axis, majorAxis, height, startAngle,
                                         endAngle));
}

// The cast is unchecked. It relies on both constructors attaching a WzGeEllipCylinderImpl and on
// the reparametrised form deriving from that class; with an unrelated implementation attached, the
// forwarded calls would be undefined.
const WzGeEllipCylinderImpl* WzGeEllipCylinder::ellipCylinderImpl() const noexcept
{
    return static_cast<const WzGeEllipCylinderImpl*>(impl());
}

WzGeEllipCylinderImpl* WzGeEllipCylinder::ellipCylinderImpl() noexcept
{
    return static_cast<WzGeEllipCylinderImpl*>(impl());
}

// Minor over major radius, so radii 2 and 4 give 0.5. Nothing orders the two radii, and the ratio
// exceeds 1 when the minor one is larger.
double WzGeEllipCylinder::radiusRatio() const { return ellipCylinderImpl()->radiusRatio(); }
double WzGeEllipCylinder::minorRadius() const { return ellipCylinderImpl()->minorRadius(); }
double WzGeEllipCylinder::majorRadius() const { return ellipCylinderImpl()->majorRadius(); }
WzGePoint3d WzGeEllipCylinder::origin() const { return ellipCylinderImpl()->origin(); }
void WzGeEllipCylinder::getAngles(double& start, double& end) const { ellipCylinderImpl()->getAngles(start, end); }
void WzGeEllipCylinder::getHeight(WzGeInterval& height) const { ellipCylinderImpl()->getHeight(height); }
// u counts major radii: with major radius 4, u = 1.5 is a height of 6. The call is virtual, so a
// reparametrised surface converts its parameter first.
double WzGeEllipCylinder::heightAt(double u) const { return ellipCylinderImpl()->heightAt(u); }
WzGeVector3d WzGeEllipCylinder::axisOfSymmetry() const { return ellipCylinderImpl()->axisOfSymmetry(); }
WzGeVector3d WzGeEllipCylinder::majorAxis() const { return ellipCylinderImpl()->majorAxis(); }
WzGeVector3d WzGeEllipCylinder::minorAxis() const { return ellipCylinderImpl()->minorAxis(); }
bool WzGeEllipCylinder::isOuterNormal() const { return ellipCylinderImpl()->isOuterNormal(); }
bool WzGeEllipCylinder::isClosed(const WzGeTolerance&) const { return ellipCylinderImpl()->isClosed(); }

WzGeEllipCylinder& WzGeEllipCylinder::setMinorRadius(double radius)
{
    ellipCylinderImpl()->setMinorRadius(radius);
    return *this;
}

WzGeEllipCylinder& WzGeEllipCylinder::setMajorRadius(double radius)
{
    ellipCylinderImpl()->setMajorRadius(radius);
    return *this;
}

WzGeEllipCylinder& WzGeEllipCylinder::setAngles(double start, double end)
{
    ellipCylinderImpl()->setAngles(start, end);
    return *this;
}

// Takes lengths along the axis, not u values. A bounded range given in reverse is stored with its
// ends swapped.
WzGeEllipCylinder& WzGeEllipCylinder::setHeight(const WzGeInterval& height)
{
    ellipCylinderImpl()->setHeight(height);
    return *this;
}

WzGeEllipCylinder& WzGeEllipCylinder::set(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                                          const WzGeVector3d& axis)
{
    ellipCylinderImpl()->set(minorRadius, majorRadius, origin, axis);
    return *this;
}

WzGeEllipCylinder& WzGeEllipCylinder::set(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                                          const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
                                          const WzGeInterval& height, double startAngle, double endAngle)
{
    ellipCylinderImpl()->set(minorRadius, majorRadius, origin, axis, majorAxis, height, startAngle, endAngle);
    return *this;
}

WzGeEllipCylinder& WzGeEllipCylinder::setOuterNormal(bool outer)
{
    ellipCylinderImpl()->setOuterNormal(outer);
    return *this;
}

bool WzGeEllipCylinder::intersectWith(const WzGeLinearEnt3d& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                                      const WzGeTolerance& tol) const
{
    // Cleared before the null test, so a refused line still leaves a count of 0; p1 and p2 are not
    // written on that path.
    count = 0;
    if (wzGeRefuseNull(line))
        return false;
    return ellipCylinderImpl()->intersectWith(*static_cast<const WzGeLinearEnt3dImpl*>(line.impl()), count, p1, p2,
                                              tol);
}
