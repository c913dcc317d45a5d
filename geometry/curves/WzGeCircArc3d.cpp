/*
 * Gives callers a 3D circle or arc whose data lives in a separate implementation object. The
 * constructors here attach a new WzGeCircArc3dImpl, and the queries and setters reach it through
 * arcImpl() and pass their arguments on without checks of their own. Range handling, tolerance use
 * and error reports therefore belong to the implementation. The setters change the attached object
 * in place and return *this, so calls can be chained. A WzGeCircArc3dImpl has to be attached
 * before any of them is called, because the pointer is dereferenced untested.
 */
#include "geometry/curves/WzGeCircArc3d.h"

#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/surfaces/WzGePlane.h"

WzGeCircArc3d::WzGeCircArc3d()
{
    attachImpl(new WzGeCircArc3dImpl());
}

WzGeCircArc3d::WzGeCircArc3d(const WzGePoint3d& center, const WzGeVector3d& normal, double radius)
{
    attachImpl(new WzGeCircArc3dImpl(center, normal, radius));
}

WzGeCircArc3d::WzGeCircArc3d(const WzGePoint3d& center, const WzGeVector3d& normal, const WzGeVector3d& refVec,
                             double radius, double startAngle, double endAngle)
{
    attachImpl(new WzGeCircArc3dImpl(center, normal, refVec, radius, startAngle, endAngle));
}

// Cannot report a status, so points that admit no circle still produce an arc through the
// implementation's fallback.
WzGeCircArc3d::WzGeCircArc3d(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end)
{
    attachImpl(new WzGeCircArc3dImpl(start, point, end));
}

WzGeCircArc3d& WzGeCircArc3d::operator=(const WzGeCircArc3d& source)
{
    // Both types are tested first because arcImpl() casts without a check. On this path the object
    // keeps its own implementation and only the contents change.
    if (impl() && source.impl() && impl()->type() == kCircArc3d && source.impl()->type() == kCircArc3d)
    {
        *arcImpl() = *source.arcImpl();
        return *this;
    }
    // Handles the remaining cases, such as a side with no implementation attached.
    WzGeEntity3d::operator=(source);
    return *this;
}

const WzGeCircArc3dImpl* WzGeCircArc3d::arcImpl() const noexcept
{
    // An unchecked cast, valid only while the attached implementation is a WzGeCircArc3dImpl.
    return static_cast<const WzGeCircArc3dImpl*>(impl());
}

WzGeCircArc3dImpl* WzGeCircArc3d::arcImpl() noexcept
{
    return static_cast<WzGeCircArc3dImpl*>(impl());
}

WzGePoint3d WzGeCircArc3d::center() const { return arcImpl()->center(); }
WzGeVector3d WzGeCircArc3d::normal() const { return arcImpl()->normal(); }
WzGeVector3d WzGeCircArc3d::refVec() const { return arcImpl()->refVec(); }
double WzGeCircArc3d::radius() const { return arcImpl()->radius(); }
double WzGeCircArc3d::startAng() const { return arcImpl()->startAng(); }
double WzGeCircArc3d::endAng() const { return arcImpl()->endAng(); }
WzGePoint3d WzGeCircArc3d::startPoint() const { return arcImpl()->startPoint(); }
WzGePoint3d WzGeCircArc3d::endPoint() const { return arcImpl()->endPoint(); }

bool WzGeCircArc3d::isInside(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return arcImpl()->isInside(point, tol);
}

// The result is written into the caller's plane, and the reference returned is the one the
// implementation hands back.
WzGePlane& WzGeCircArc3d::getPlane(WzGePlane& plane) const
{
    return arcImpl()->getPlane(plane);
}

bool WzGeCircArc3d::tangent(const WzGePoint3d& point, WzGeLine3d& line, const WzGeTolerance& tol) const
{
    return arcImpl()->tangent(point, line, tol);
}

bool WzGeCircArc3d::tangent(const WzGePoint3d& point, WzGeLine3d& line, const WzGeTolerance& tol,
                            WzGeArcStatus& status) const
{
    return arcImpl()->tangent(point, line, tol, status);
}

void WzGeCircArc3d::getGeomExtents(WzGeExtents3d& extents) const
{
    arcImpl()->getGeomExtents(extents);
}

WzGeCircArc3d& WzGeCircArc3d::setCenter(const WzGePoint3d& center)
{
    arcImpl()->setCenter(center);
    return *this;
}

WzGeCircArc3d& WzGeCircArc3d::setAxes(const WzGeVector3d& normal, const WzGeVector3d& refVec)
{
    arcImpl()->setAxes(normal, refVec);
    return *this;
}

WzGeCircArc3d& WzGeCircArc3d::setRadius(double radius)
{
    arcImpl()->setRadius(radius);
    return *this;
}

// An end below the start is accepted: 270 to 90 degrees becomes a sweep of 180 degrees.
WzGeCircArc3d& WzGeCircArc3d::setAngles(double startAngle, double endAngle)
{
    arcImpl()->setAngles(startAngle, endAngle);
    return *this;
}

WzGeCircArc3d& WzGeCircArc3d::set(const WzGePoint3d& center, const WzGeVector3d& normal, double radius)
{
    arcImpl()->set(center, normal, radius);
    return *this;
}

WzGeCircArc3d& WzGeCircArc3d::set(const WzGePoint3d& center, const WzGeVector3d& normal,
                                  const WzGeVector3d& refVec, double radius, double startAngle, double endAngle)
{
    arcImpl()->set(center, normal, refVec, radius, startAngle, endAngle);
    return *this;
}

// The caller has to read status to learn of a failure, since the return value is *this either way.
WzGeCircArc3d& WzGeCircArc3d::set(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                  WzGeArcStatus& status)
{
    arcImpl()->set(start, point, end, status);
    return *this;
}

WzGeCircArc3d& WzGeCircArc3d::set(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end)
{
    arcImpl()->set(start, point, end);
    return *this;
}
