/*
 * Wraps a WzGeTorusImpl in a value-like public class: each constructor attaches one, and the other
 * methods reach it through torusImpl() and pass their arguments on. Setters return the torus
 * itself so that calls can be chained. The geometry, the validation and the handling of signs and
 * ranges happen in the implementation; only the line intersection checks something here first.
 */
#include "geometry/surfaces/WzGeTorus.h"

#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGeTorusImpl.h"

WzGeTorus::WzGeTorus()
{
    attachImpl(new WzGeTorusImpl());
}

WzGeTorus::WzGeTorus(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis)
{
    attachImpl(new WzGeTorusImpl(majorRadius, minorRadius, center, axis));
}

WzGeTorus::WzGeTorus(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis,
                     const WzGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                     double endAngleV)
{
    // The default torus is attached first because set needs an object to work on; if set refuses a
    // non-finite value, this torus stays the default one.
    attachImpl(new WzGeTorusImpl());
    torusImpl()->set(majorRadius, minorRadius, center, axis, refAxis, startAngleU, endAngleU, startAngleV,
                     endAngleV);
}

const WzGeTorusImpl* WzGeTorus::torusImpl() const noexcept
{
    // The cast is unchecked and relies on the constructors attaching nothing but a WzGeTorusImpl.
    return static_cast<const WzGeTorusImpl*>(impl());
}

WzGeTorusImpl* WzGeTorus::torusImpl() noexcept
{
    return static_cast<WzGeTorusImpl*>(impl());
}

double WzGeTorus::majorRadius() const { return torusImpl()->majorRadius(); }
// The sign matters: it is negative when the normal points into the tube, so take the absolute
// value for a length.
double WzGeTorus::minorRadius() const { return torusImpl()->minorRadius(); }
void WzGeTorus::getAnglesInU(double& start, double& end) const { torusImpl()->getAnglesInU(start, end); }
void WzGeTorus::getAnglesInV(double& start, double& end) const { torusImpl()->getAnglesInV(start, end); }
WzGePoint3d WzGeTorus::center() const { return torusImpl()->center(); }
WzGeVector3d WzGeTorus::axisOfSymmetry() const { return torusImpl()->axisOfSymmetry(); }
WzGeVector3d WzGeTorus::refAxis() const { return torusImpl()->refAxis(); }
bool WzGeTorus::isOuterNormal() const { return torusImpl()->isOuterNormal(); }
bool WzGeTorus::isLemon() const { return torusImpl()->isLemon(); }
bool WzGeTorus::isApple() const { return torusImpl()->isApple(); }
bool WzGeTorus::isVortex() const { return torusImpl()->isVortex(); }
bool WzGeTorus::isDoughnut() const { return torusImpl()->isDoughnut(); }
bool WzGeTorus::isMajorNotAboveMinor() const { return torusImpl()->isMajorNotAboveMinor(); }
bool WzGeTorus::isReverseV() const { return torusImpl()->isReverseV(); }

WzGeTorus& WzGeTorus::setMajorRadius(double radius)
{
    torusImpl()->setMajorRadius(radius);
    return *this;
}

WzGeTorus& WzGeTorus::setMinorRadius(double radius)
{
    torusImpl()->setMinorRadius(radius);
    return *this;
}

WzGeTorus& WzGeTorus::setAnglesInU(double start, double end)
{
    torusImpl()->setAnglesInU(start, end);
    return *this;
}

WzGeTorus& WzGeTorus::setAnglesInV(double start, double end)
{
    // A start above the end is read as crossing the seam, and one full turn is added to the end.
    torusImpl()->setAnglesInV(start, end);
    return *this;
}

WzGeTorus& WzGeTorus::set(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis)
{
    torusImpl()->set(majorRadius, minorRadius, center, axis);
    return *this;
}

WzGeTorus& WzGeTorus::set(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis,
                          const WzGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                          double endAngleV)
{
    // Both set overloads also clear the V reversal, so setReverseV has to come after them.
    torusImpl()->set(majorRadius, minorRadius, center, axis, refAxis, startAngleU, endAngleU, startAngleV, endAngleV);
    return *this;
}

bool WzGeTorus::intersectWith(const WzGeLinearEnt3d& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                              WzGePoint3d& p3, WzGePoint3d& p4, const WzGeTolerance& tol) const
{
    // Cleared before the null check, so a refused line still yields a count of zero; in that case
    // p1 to p4 are left untouched.
    count = 0;
    if (wzGeRefuseNull(line))
        return false;
    // The unchecked cast relies on a linear entity carrying a WzGeLinearEnt3dImpl.
    return torusImpl()->intersectWith(*static_cast<const WzGeLinearEnt3dImpl*>(line.impl()), count, p1, p2, p3, p4,
                                      tol);
}

WzGeTorus& WzGeTorus::setReverseV(bool reverse)
{
    torusImpl()->setReverseV(reverse);
    return *this;
}
