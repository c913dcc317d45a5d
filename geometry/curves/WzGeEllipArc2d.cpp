/*
 * Passes calls on an elliptical arc handle to the WzGeEllipArc2dImpl it holds. The constructors
 * attach that object first and, given arguments, fill it through the same set overloads that the
 * public setters use. Arguments that are handles themselves are unwrapped here, after a check that
 * they can be used. Setters return the handle, so calls can be chained.
 */
#include "geometry/curves/WzGeEllipArc2d.h"

#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/curves/WzGeEllipArc2dImpl.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGeLinearEnt2dImpl.h"

namespace
{
// The kind is checked before the downcast, so the cast at the end holds. The fallback is a
// function-local static, built on the first bad handle and shared afterwards, so the returned
// reference stays valid after the call.
const WzGeCircArc2dImpl& circArc2dImplOf(const WzGeCircArc2d& arc)
{
    if (!arc.impl() || arc.impl()->type() != kCircArc2d)
    {
        // A handle whose construction failed: reported, then read as the default circle.
        static const WzGeCircArc2dImpl s_default;
        WzGeSettings::errorHandler(eInvalidInput);
        // Reached when the error handler returns; an ellipse set from a bad handle then takes the
        // shape of this default arc.
        return s_default;
    }
    return *static_cast<const WzGeCircArc2dImpl*>(arc.impl());
}
} // namespace

WzGeEllipArc2d::WzGeEllipArc2d()
{
    attachImpl(new WzGeEllipArc2dImpl());
}

WzGeEllipArc2d::WzGeEllipArc2d(const WzGeCircArc2d& arc)
{
    // The implementation must be attached before ellipImpl() is used, since set works on the
    // attached object.
    attachImpl(new WzGeEllipArc2dImpl());
    ellipImpl()->set(circArc2dImplOf(arc));
}

WzGeEllipArc2d::WzGeEllipArc2d(const WzGePoint2d& center, const WzGeVector2d& majorAxis,
                               const WzGeVector2d& minorAxis, double majorRadius, double minorRadius)
{
    attachImpl(new WzGeEllipArc2dImpl());
    ellipImpl()->set(center, majorAxis, minorAxis, majorRadius, minorRadius);
}

WzGeEllipArc2d::WzGeEllipArc2d(const WzGePoint2d& center, const WzGeVector2d& majorAxis,
                               const WzGeVector2d& minorAxis, double majorRadius, double minorRadius,
                               double startAngle, double endAngle)
{
    attachImpl(new WzGeEllipArc2dImpl());
    // Angles that are not finite are reported by the implementation, and the arc then keeps the
    // angles it had from default construction.
    ellipImpl()->set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

// The downcast is unchecked: it relies on the constructors here attaching a WzGeEllipArc2dImpl.
// The accessors below dereference the result without a null test.
const WzGeEllipArc2dImpl* WzGeEllipArc2d::ellipImpl() const noexcept
{
    return static_cast<const WzGeEllipArc2dImpl*>(impl());
}

WzGeEllipArc2dImpl* WzGeEllipArc2d::ellipImpl() noexcept
{
    return static_cast<WzGeEllipArc2dImpl*>(impl());
}

WzGePoint2d WzGeEllipArc2d::center() const { return ellipImpl()->center(); }
WzGeVector2d WzGeEllipArc2d::majorAxis() const { return ellipImpl()->majorAxis(); }
WzGeVector2d WzGeEllipArc2d::minorAxis() const { return ellipImpl()->minorAxis(); }
double WzGeEllipArc2d::majorRadius() const { return ellipImpl()->majorRadius(); }
double WzGeEllipArc2d::minorRadius() const { return ellipImpl()->minorRadius(); }
double WzGeEllipArc2d::startAng() const { return ellipImpl()->startAng(); }
double WzGeEllipArc2d::endAng() const { return ellipImpl()->endAng(); }
WzGePoint2d WzGeEllipArc2d::startPoint() const { return ellipImpl()->startPoint(); }
WzGePoint2d WzGeEllipArc2d::endPoint() const { return ellipImpl()->endPoint(); }
bool WzGeEllipArc2d::isClockWise() const { return ellipImpl()->isClockWise(); }

bool WzGeEllipArc2d::isCircular(const WzGeTolerance& tol) const
{
    return ellipImpl()->isCircular(tol);
}

bool WzGeEllipArc2d::isInside(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    return ellipImpl()->isInside(point, tol);
}

bool WzGeEllipArc2d::intersectWith(const WzGeLinearEnt2d& line, int& count, WzGePoint2d& p1, WzGePoint2d& p2,
                                   const WzGeTolerance& tol) const
{
    // A refused line returns before count, p1 and p2 are written, so the caller must test the
    // result before reading them.
    if (wzGeRefuseNull(line))
        return false;
    return ellipImpl()->intersectWith(*static_cast<const WzGeLinearEnt2dImpl*>(line.impl()), count, p1, p2, tol);
}

void WzGeEllipArc2d::getGeomExtents(WzGeExtents2d& extents) const
{
    ellipImpl()->getGeomExtents(extents);
}

WzGeEllipArc2d& WzGeEllipArc2d::setCenter(const WzGePoint2d& center)
{
    ellipImpl()->setCenter(center);
    return *this;
}

WzGeEllipArc2d& WzGeEllipArc2d::setMajorRadius(double radius)
{
    // The radius is stored as given: it is not compared with the minor radius, nor are the axes
    // swapped.
    ellipImpl()->setMajorRadius(radius);
    return *this;
}

WzGeEllipArc2d& WzGeEllipArc2d::setMinorRadius(double radius)
{
    ellipImpl()->setMinorRadius(radius);
    return *this;
}

WzGeEllipArc2d& WzGeEllipArc2d::setAxes(const WzGeVector2d& majorAxis, const WzGeVector2d& minorAxis)
{
    ellipImpl()->setAxes(majorAxis, minorAxis);
    return *this;
}

WzGeEllipArc2d& WzGeEllipArc2d::setAngles(double startAngle, double endAngle)
{
    ellipImpl()->setAngles(startAngle, endAngle);
    return *this;
}

WzGeEllipArc2d& WzGeEllipArc2d::set(const WzGeCircArc2d& arc)
{
    // A bad arc handle is replaced by the default arc, so the old ellipse is overwritten in that
    // case too.
    ellipImpl()->set(circArc2dImplOf(arc));
    return *this;
}

WzGeEllipArc2d& WzGeEllipArc2d::set(const WzGePoint2d& center, const WzGeVector2d& majorAxis,
                                    const WzGeVector2d& minorAxis, double majorRadius, double minorRadius)
{
    ellipImpl()->set(center, majorAxis, minorAxis, majorRadius, minorRadius);
    return *this;
}

WzGeEllipArc2d& WzGeEllipArc2d::set(const WzGePoint2d& center, const WzGeVector2d& majorAxis,
                                    const WzGeVector2d& minorAxis, double majorRadius, double minorRadius,
                                    double startAngle, double endAngle)
{
    ellipImpl()->set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
    return *this;
}
