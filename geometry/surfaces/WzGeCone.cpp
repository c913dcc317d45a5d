/*
 * Presents a cone surface as a thin shell over a WzGeConeImpl, which holds the data and does the
 * computing. The constructors attach that implementation, and the queries and setters reach it
 * through coneImpl and pass their arguments on. Argument checks and geometric rules therefore
 * belong in WzGeConeImpl, not here.
 */
#include "geometry/surfaces/WzGeCone.h"

#include "geometry/surfaces/WzGeConeImpl.h"

WzGeCone::WzGeCone()
{
    // An implementation has to be attached before any other method runs, since they dereference
    // coneImpl without a null test.
    attachImpl(new WzGeConeImpl());
}

WzGeCone::WzGeCone(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
                   const WzGeVector3d& axis, const WzGeVector3d& refAxis, const WzGeInterval& height,
                   double startAngle, double endAngle)
{
    attachImpl(new WzGeConeImpl(cosineAngle, sineAngle, baseCenter, baseRadius, axis, refAxis, height, startAngle,
                                endAngle));
}

const WzGeConeImpl* WzGeCone::coneImpl() const noexcept
{
    // The cast is unchecked: it holds only while the attached object really is a WzGeConeImpl, so
    // nothing else may be attached to a cone.
    return static_cast<const WzGeConeImpl*>(impl());
}

WzGeConeImpl* WzGeCone::coneImpl() noexcept
{
    // This overload serves the setters; const methods get the const pointer and so cannot change
    // the implementation by accident.
    return static_cast<WzGeConeImpl*>(impl());
}

double WzGeCone::baseRadius() const { return coneImpl()->baseRadius(); }
WzGePoint3d WzGeCone::baseCenter() const { return coneImpl()->baseCenter(); }
void WzGeCone::getAngles(double& start, double& end) const { coneImpl()->getAngles(start, end); }
double WzGeCone::halfAngle() const { return coneImpl()->halfAngle(); }
void WzGeCone::getHalfAngle(double& cosineAngle, double& sineAngle) const
{
    // Both results come back through the reference parameters, cosine first, in the same order as
    // the constructor and set take them.
    coneImpl()->getHalfAngle(cosineAngle, sineAngle);
}
void WzGeCone::getHeight(WzGeInterval& height) const { coneImpl()->getHeight(height); }
double WzGeCone::heightAt(double u) const { return coneImpl()->heightAt(u); }
WzGeVector3d WzGeCone::axisOfSymmetry() const { return coneImpl()->axisOfSymmetry(); }
WzGeVector3d WzGeCone::refAxis() const { return coneImpl()->refAxis(); }
WzGePoint3d WzGeCone::apex() const { return coneImpl()->apex(); }
bool WzGeCone::isClosed(const WzGeTolerance&) const { return coneImpl()->isClosed(); }
bool WzGeCone::isOuterNormal() const { return coneImpl()->isOuterNormal(); }

WzGeCone& WzGeCone::setBaseRadius(double radius)
{
    coneImpl()->setBaseRadius(radius);
    // Returning the cone itself lets setters be chained, as in setBaseRadius(2).setAngles(0, 1).
    return *this;
}

WzGeCone& WzGeCone::setAngles(double start, double end)
{
    coneImpl()->setAngles(start, end);
    return *this;
}

WzGeCone& WzGeCone::setHeight(const WzGeInterval& height)
{
    coneImpl()->setHeight(height);
    return *this;
}

WzGeCone& WzGeCone::set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
                        const WzGeVector3d& axis)
{
    // Reference axis, height and angles are not passed here, so what becomes of them is decided by
    // the matching overload in WzGeConeImpl.
    coneImpl()->set(cosineAngle, sineAngle, baseCenter, baseRadius, axis);
    return *this;
}

WzGeCone& WzGeCone::set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
                        const WzGeVector3d& axis, const WzGeVector3d& refAxis, const WzGeInterval& height,
                        double startAngle, double endAngle)
{
    coneImpl()->set(cosineAngle, sineAngle, baseCenter, baseRadius, axis, refAxis, height, startAngle, endAngle);
    return *this;
}

bool WzGeCone::intersectWith(const WzGeLinearEnt3d&, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                             const WzGeTolerance&) const
{
    return coneImpl()->intersectWith(count, p1, p2);
}
