/*
 * Public face of the cylinder: the constructors attach a newly made WzGeCylinderImpl, and the
 * other methods reach it through cylinderImpl and forward to it. No geometry is held or computed
 * here. Setters return the wrapper itself for chaining, whether or not the implementation accepted
 * the values, so a refusal shows only through the error handler.
 */
#include "geometry/surfaces/WzGeCylinder.h"

#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGeCylinderImpl.h"

WzGeCylinder::WzGeCylinder()
{
    attachImpl(new WzGeCylinderImpl());
}

WzGeCylinder::WzGeCylinder(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis,
                           const WzGeVector3d& refAxis, const WzGeInterval& height, double startAngle,
                           double endAngle)
{
    attachImpl(new WzGeCylinderImpl(radius, origin, axis, refAxis, height, startAngle, endAngle));
}

// The cast is unchecked: it relies on the attached implementation being a WzGeCylinderImpl or a
// class derived from it, which the constructors here ensure for the objects they build.
const WzGeCylinderImpl* WzGeCylinder::cylinderImpl() const noexcept
{
    return static_cast<const WzGeCylinderImpl*>(impl());
}

WzGeCylinderImpl* WzGeCylinder::cylinderImpl() noexcept
{
    return static_cast<WzGeCylinderImpl*>(impl());
}

double WzGeCylinder::radius() const { return cylinderImpl()->radius(); }
WzGePoint3d WzGeCylinder::origin() const { return cylinderImpl()->origin(); }
void WzGeCylinder::getAngles(double& start, double& end) const { cylinderImpl()->getAngles(start, end); }
void WzGeCylinder::getHeight(WzGeInterval& height) const { cylinderImpl()->getHeight(height); }
double WzGeCylinder::heightAt(double u) const { return cylinderImpl()->heightAt(u); }
WzGeVector3d WzGeCylinder::axisOfSymmetry() const { return cylinderImpl()->axisOfSymmetry(); }
WzGeVector3d WzGeCylinder::refAxis() const { return cylinderImpl()->refAxis(); }
bool WzGeCylinder::isOuterNormal() const { return cylinderImpl()->isOuterNormal(); }
bool WzGeCylinder::isClosed(const WzGeTolerance&) const { return cylinderImpl()->isClosed(); }

WzGeCylinder& WzGeCylinder::setRadius(double radius)
{
    cylinderImpl()->setRadius(radius);
    return *this;
}

WzGeCylinder& WzGeCylinder::setAngles(double start, double end)
{
    cylinderImpl()->setAngles(start, end);
    return *this;
}

WzGeCylinder& WzGeCylinder::setHeight(const WzGeInterval& height)
{
    cylinderImpl()->setHeight(height);
    return *this;
}

// Resets more than its arguments: the implementation also picks a new reference axis, makes the
// height unbounded and restores the angles to -pi to pi.
WzGeCylinder& WzGeCylinder::set(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis)
{
    cylinderImpl()->set(radius, origin, axis);
    return *this;
}

WzGeCylinder& WzGeCylinder::set(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis,
                                const WzGeVector3d& refAxis, const WzGeInterval& height, double startAngle,
                                double endAngle)
{
    cylinderImpl()->set(radius, origin, axis, refAxis, height, startAngle, endAngle);
    return *this;
}

WzGeCylinder& WzGeCylinder::setOuterNormal(bool outer)
{
    cylinderImpl()->setOuterNormal(outer);
    return *this;
}

bool WzGeCylinder::intersectWith(const WzGeLinearEnt3d& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                                 const WzGeTolerance& tol) const
{
    // Cleared before the line is looked at, so a caller that reads the count after a refusal sees
    // 0; p1 and p2 keep their values on that path.
    count = 0;
    if (wzGeRefuseNull(line))
        return false;
    // The line's implementation is dereferenced here, so the null check above has to come first.
    return cylinderImpl()->intersectWith(*static_cast<const WzGeLinearEnt3dImpl*>(line.impl()), count, p1, p2, tol);
}
