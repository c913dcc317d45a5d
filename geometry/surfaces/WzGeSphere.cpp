/*
 * Implements the public sphere as a thin shell around an implementation object that the
 * constructors attach. Queries and setters go through sphereImpl(), which casts the base class's
 * pointer to the sphere type, and setters return the public object so that calls can be chained.
 * The geometry itself is computed in WzGeSphereImpl.
 */
#include "geometry/surfaces/WzGeSphere.h"

#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGeSphereImpl.h"

WzGeSphere::WzGeSphere()
{
    attachImpl(new WzGeSphereImpl());
}

WzGeSphere::WzGeSphere(double radius, const WzGePoint3d& center)
{
    // Non-finite values are reported by the implementation's set() and leave its default unit
    // sphere in place.
    attachImpl(new WzGeSphereImpl(radius, center));
}

WzGeSphere::WzGeSphere(double radius, const WzGePoint3d& center, const WzGeVector3d& northAxis,
                       const WzGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                       double endAngleV)
{
    // A default sphere is attached before the values are set. If set() refuses them and the error
    // handler returns, the object still holds a valid unit sphere.
    attachImpl(new WzGeSphereImpl());
    sphereImpl()->set(radius, center, northAxis, refAxis, startAngleU, endAngleU, startAngleV, endAngleV);
}

const WzGeSphereImpl* WzGeSphere::sphereImpl() const noexcept
{
    // The cast is unchecked: it relies on the attached implementation being a WzGeSphereImpl or
    // derived from it, so nothing else may be attached to this class.
    return static_cast<const WzGeSphereImpl*>(impl());
}

WzGeSphereImpl* WzGeSphere::sphereImpl() noexcept
{
    return static_cast<WzGeSphereImpl*>(impl());
}

double WzGeSphere::radius() const { return sphereImpl()->radius(); }
WzGePoint3d WzGeSphere::center() const { return sphereImpl()->center(); }
void WzGeSphere::getAnglesInU(double& start, double& end) const { sphereImpl()->getAnglesInU(start, end); }
void WzGeSphere::getAnglesInV(double& start, double& end) const { sphereImpl()->getAnglesInV(start, end); }
WzGeVector3d WzGeSphere::northAxis() const { return sphereImpl()->northAxis(); }
WzGeVector3d WzGeSphere::refAxis() const { return sphereImpl()->refAxis(); }
WzGePoint3d WzGeSphere::northPole() const { return sphereImpl()->northPole(); }
WzGePoint3d WzGeSphere::southPole() const { return sphereImpl()->southPole(); }
bool WzGeSphere::isOuterNormal() const { return sphereImpl()->isOuterNormal(); }
bool WzGeSphere::isClosed(const WzGeTolerance& tol) const { return sphereImpl()->isClosed(tol); }
bool WzGeSphere::isReverseV() const { return sphereImpl()->isReverseV(); }

WzGeSphere& WzGeSphere::setRadius(double radius)
{
    sphereImpl()->setRadius(radius);
    return *this;
}

WzGeSphere& WzGeSphere::setAnglesInU(double start, double end)
{
    sphereImpl()->setAnglesInU(start, end);
    return *this;
}

WzGeSphere& WzGeSphere::setAnglesInV(double start, double end)
{
    sphereImpl()->setAnglesInV(start, end);
    return *this;
}

WzGeSphere& WzGeSphere::set(double radius, const WzGePoint3d& center)
{
    sphereImpl()->set(radius, center);
    return *this;
}

WzGeSphere& WzGeSphere::set(double radius, const WzGePoint3d& center, const WzGeVector3d& northAxis,
                            const WzGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                            double endAngleV)
{
    // Also clears the reversed v direction; call setReverseV afterwards if it is wanted.
    sphereImpl()->set(radius, center, northAxis, refAxis, startAngleU, endAngleU, startAngleV, endAngleV);
    return *this;
}

bool WzGeSphere::intersectWith(const WzGeLinearEnt3d& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                               const WzGeTolerance& tol) const
{
    // Cleared before the line is examined, so a refused line also reports no points. In that case
    // p1 and p2 keep the caller's values, whereas the implementation starts by setting them to the
    // origin.
    count = 0;
    if (wzGeRefuseNull(line))
        return false;
    // The reference is formed from line.impl(), so the null test has to come first.
    return sphereImpl()->intersectWith(*static_cast<const WzGeLinearEnt3dImpl*>(line.impl()), count, p1, p2, tol);
}

WzGeSphere& WzGeSphere::setReverseV(bool reverse)
{
    sphereImpl()->setReverseV(reverse);
    return *this;
}
