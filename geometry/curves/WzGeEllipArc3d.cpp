/*
 * Gives callers a 3D elliptical arc as a handle whose geometry lives in an attached
 * WzGeEllipArc3dImpl. The constructors attach a new implementation; the other methods reach it
 * through ellipImpl() and hand the call on, so no arc data is kept or computed here. Setters
 * change that implementation in place and return the handle, so that calls can be chained. Input
 * that arrives as a circular arc handle goes through circArc3dImplOf first, which settles what a
 * handle without a circle stands for.
 */
#include "geometry/curves/WzGeEllipArc3d.h"

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"

namespace
{
// The kind is tested before the cast because static_cast itself checks nothing. The fallback is a
// function-local static, so the returned reference stays valid after the call.
const WzGeCircArc3dImpl& circArc3dImplOf(const WzGeCircArc3d& arc)
{
    if (!arc.impl() || arc.impl()->type() != kCircArc3d)
    {
        // A handle whose construction failed: reported, then read as the default circle.
        static const WzGeCircArc3dImpl s_default;
        WzGeSettings::errorHandler(eInvalidInput);
        return s_default;
    }
    return *static_cast<const WzGeCircArc3dImpl*>(arc.impl());
}
} // namespace

WzGeEllipArc3d::WzGeEllipArc3d()
{
    attachImpl(new WzGeEllipArc3dImpl());
}

WzGeEllipArc3d::WzGeEllipArc3d(const WzGeCircArc3d& arc)
{
    attachImpl(new WzGeEllipArc3dImpl(circArc3dImplOf(arc)));
}

WzGeEllipArc3d::WzGeEllipArc3d(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                               const WzGeVector3d& minorAxis, double majorRadius, double minorRadius)
{
    attachImpl(new WzGeEllipArc3dImpl(center, majorAxis, minorAxis, majorRadius, minorRadius));
}

// The implementation's constructor orders the angles by swapping them, while set() with the same
// arguments moves the end up by whole turns. For start pi and end 0 this gives the arc from 0 to
// pi, but set() gives the one from pi to 2 pi.
WzGeEllipArc3d::WzGeEllipArc3d(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                               const WzGeVector3d& minorAxis, double majorRadius, double minorRadius,
                               double startAngle, double endAngle)
{
    attachImpl(
        new WzGeEllipArc3dImpl(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle));
}

// With elliptical data on both sides the implementation object is kept and only overwritten, so a
// pointer obtained from impl() stays good. Any other pairing, such as a null implementation on
// either side, is left to the base class assignment.
WzGeEllipArc3d& WzGeEllipArc3d::operator=(const WzGeEllipArc3d& source)
{
    if (impl() && source.impl() && impl()->type() == kEllipArc3d && source.impl()->type() == kEllipArc3d)
    {
        *ellipImpl() = *source.ellipImpl();
        return *this;
    }
    WzGeEntity3d::operator=(source);
    return *this;
}

// Unchecked downcast: the forwarding methods need an attached implementation of kind kEllipArc3d.
// operator= tests both kinds itself before it comes here.
const WzGeEllipArc3dImpl* WzGeEllipArc3d::ellipImpl() const noexcept
{
    return static_cast<const WzGeEllipArc3dImpl*>(impl());
}

WzGeEllipArc3dImpl* WzGeEllipArc3d::ellipImpl() noexcept
{
    return static_cast<WzGeEllipArc3dImpl*>(impl());
}

WzGePoint3d WzGeEllipArc3d::center() const { return ellipImpl()->center(); }
double WzGeEllipArc3d::majorRadius() const { return ellipImpl()->majorRadius(); }
double WzGeEllipArc3d::minorRadius() const { return ellipImpl()->minorRadius(); }
WzGeVector3d WzGeEllipArc3d::majorAxis() const { return ellipImpl()->majorAxis(); }
WzGeVector3d WzGeEllipArc3d::minorAxis() const { return ellipImpl()->minorAxis(); }
WzGeVector3d WzGeEllipArc3d::normal() const { return ellipImpl()->normal(); }
double WzGeEllipArc3d::startAng() const { return ellipImpl()->startAng(); }
double WzGeEllipArc3d::endAng() const { return ellipImpl()->endAng(); }
double WzGeEllipArc3d::sweepAng() const { return ellipImpl()->sweepAng(); }
WzGePoint3d WzGeEllipArc3d::startPoint() const { return ellipImpl()->startPoint(); }
WzGePoint3d WzGeEllipArc3d::endPoint() const { return ellipImpl()->endPoint(); }
WzGePlane& WzGeEllipArc3d::getPlane(WzGePlane& plane) const { return ellipImpl()->getPlane(plane); }

bool WzGeEllipArc3d::isCircular(const WzGeTolerance& tol) const
{
    return ellipImpl()->isCircular(tol);
}

bool WzGeEllipArc3d::isInside(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return ellipImpl()->isInside(point, tol);
}

WzGeVector3d WzGeEllipArc3d::tangentAt(double angle) const
{
    return ellipImpl()->tangentAt(angle);
}

int WzGeEllipArc3d::getTangentParams(const WzGeVector3d& direction, WzArray<double>& params) const
{
    return ellipImpl()->getTangentParams(direction, params);
}

void WzGeEllipArc3d::getGeomExtents(WzGeExtents3d& extents) const
{
    ellipImpl()->getGeomExtents(extents);
}

WzGeEllipArc3d& WzGeEllipArc3d::setCenter(const WzGePoint3d& center)
{
    ellipImpl()->setCenter(center);
    return *this;
}

WzGeEllipArc3d& WzGeEllipArc3d::setMajorRadius(double radius)
{
    ellipImpl()->setMajorRadius(radius);
    return *this;
}

WzGeEllipArc3d& WzGeEllipArc3d::setMinorRadius(double radius)
{
    ellipImpl()->setMinorRadius(radius);
    return *this;
}

// The axes are normalised on the way in, so their lengths are dropped and the radii stay as they
// were.
WzGeEllipArc3d& WzGeEllipArc3d::setAxes(const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis)
{
    ellipImpl()->setAxes(majorAxis, minorAxis);
    return *this;
}

WzGeEllipArc3d& WzGeEllipArc3d::setAngles(double startAngle, double endAngle)
{
    ellipImpl()->setAngles(startAngle, endAngle);
    return *this;
}

// A handle that holds no circular arc is reported and then read as the default circle, so this arc
// is overwritten in that case too.
WzGeEllipArc3d& WzGeEllipArc3d::set(const WzGeCircArc3d& arc)
{
    ellipImpl()->set(circArc3dImplOf(arc));
    return *this;
}

WzGeEllipArc3d& WzGeEllipArc3d::set(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                                    const WzGeVector3d& minorAxis, double majorRadius, double minorRadius)
{
    ellipImpl()->set(center, majorAxis, minorAxis, majorRadius, minorRadius);
    return *this;
}

WzGeEllipArc3d& WzGeEllipArc3d::set(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                                    const WzGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                    double startAngle, double endAngle)
{
    ellipImpl()->set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
    return *this;
}

WzGeEllipArc3d& WzGeEllipArc3d::restore(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                                        const WzGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                        double startAngle, double sweepAngle)
{
    ellipImpl()->restore(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, sweepAngle);
    return *this;
}

// Failure comes back in status alone; the overload without it reports to the error handler
// instead.
WzGeEllipArc3d& WzGeEllipArc3d::orthogonalizeAxes(const WzGeTolerance& tol, WzGeStatus& status)
{
    ellipImpl()->orthogonalizeAxes(tol, status);
    return *this;
}

WzGeEllipArc3d& WzGeEllipArc3d::orthogonalizeAxes(const WzGeTolerance& tol)
{
    ellipImpl()->orthogonalizeAxes(tol);
    return *this;
}
