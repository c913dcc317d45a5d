/*
 * Public face of a 2D circular arc: each constructor attaches a WzGeCircArc2dImpl, and the other
 * methods reach it through arcImpl and forward to it. The geometry and its checks live in that
 * implementation, so this layer adds only assignment between arcs, refusal of null operands in the
 * intersections, and setters that return the arc itself for chaining. The implementation must be
 * attached before any forwarding call.
 */
#include "geometry/curves/WzGeCircArc2d.h"

#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGeLinearEnt2dImpl.h"

WzGeCircArc2d::WzGeCircArc2d()
{
    attachImpl(new WzGeCircArc2dImpl());
}

// The implementation is attached first because arcImpl returns whatever is attached. The values
// then go through the same set call as the public set method, so a constructed arc and a reset one
// follow the same rules.
WzGeCircArc2d::WzGeCircArc2d(const WzGePoint2d& center, double radius, double startAngle, double endAngle,
                             const WzGeVector2d& refVec, bool isClockWise)
{
    attachImpl(new WzGeCircArc2dImpl());
    arcImpl()->set(center, radius, startAngle, endAngle, refVec, isClockWise);
}

WzGeCircArc2d::WzGeCircArc2d(const WzGePoint2d& start, const WzGePoint2d& point, const WzGePoint2d& end)
{
    attachImpl(new WzGeCircArc2dImpl());
    arcImpl()->set(start, point, end);
}

WzGeCircArc2d::WzGeCircArc2d(const WzGePoint2d& start, const WzGePoint2d& end, double bulge, bool isHeight)
{
    attachImpl(new WzGeCircArc2dImpl());
    arcImpl()->set(start, end, bulge, isHeight);
}

// When both sides hold a plain arc implementation, the values are copied into the existing object
// and the attached implementation stays in place. In any other case, such as a missing
// implementation on either side, the base class assignment decides.
WzGeCircArc2d& WzGeCircArc2d::operator=(const WzGeCircArc2d& source)
{
    // The pointers are tested before type() is called on them, and the type tests justify the
    // static casts inside arcImpl.
    if (impl() && source.impl() && impl()->type() == kCircArc2d && source.impl()->type() == kCircArc2d)
    {
        *arcImpl() = *source.arcImpl();
        return *this;
    }
    WzGeEntity2d::operator=(source);
    return *this;
}

// The cast is unchecked, so this may be used only while a WzGeCircArc2dImpl is attached; operator=
// therefore tests the types before calling it.
const WzGeCircArc2dImpl* WzGeCircArc2d::arcImpl() const noexcept
{
    return static_cast<const WzGeCircArc2dImpl*>(impl());
}

WzGeCircArc2dImpl* WzGeCircArc2d::arcImpl() noexcept
{
    return static_cast<WzGeCircArc2dImpl*>(impl());
}

WzGePoint2d WzGeCircArc2d::center() const { return arcImpl()->center(); }
double WzGeCircArc2d::radius() const { return arcImpl()->radius(); }
WzGeVector2d WzGeCircArc2d::refVec() const { return arcImpl()->refVec(); }
double WzGeCircArc2d::startAng() const { return arcImpl()->startAng(); }
double WzGeCircArc2d::endAng() const { return arcImpl()->endAng(); }
// Asks for the absolute angle, which is a separate query from startAng; the two should not be
// swapped.
double WzGeCircArc2d::startAngFromXAxis() const { return arcImpl()->absoluteStartAngle(); }
double WzGeCircArc2d::endAngFromXAxis() const { return arcImpl()->absoluteEndAngle(); }
bool WzGeCircArc2d::isClockWise() const { return arcImpl()->isClockWise(); }
WzGePoint2d WzGeCircArc2d::startPoint() const { return arcImpl()->startPoint(); }
WzGePoint2d WzGeCircArc2d::endPoint() const { return arcImpl()->endPoint(); }

bool WzGeCircArc2d::isInside(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    return arcImpl()->isInside(point, tol);
}

void WzGeCircArc2d::getGeomExtents(WzGeExtents2d& extents) const
{
    arcImpl()->getGeomExtents(extents);
}

WzGeCircArc2d& WzGeCircArc2d::setCenter(const WzGePoint2d& center)
{
    arcImpl()->setCenter(center);
    return *this;
}

WzGeCircArc2d& WzGeCircArc2d::setRadius(double radius)
{
    arcImpl()->setRadius(radius);
    return *this;
}

WzGeCircArc2d& WzGeCircArc2d::setAngles(double startAngle, double endAngle)
{
    arcImpl()->setAngles(startAngle, endAngle);
    return *this;
}

WzGeCircArc2d& WzGeCircArc2d::setRefVec(const WzGeVector2d& refVec)
{
    arcImpl()->setRefVec(refVec);
    return *this;
}

WzGeCircArc2d& WzGeCircArc2d::takeComplement()
{
    arcImpl()->takeComplement();
    return *this;
}

WzGeCircArc2d& WzGeCircArc2d::set(const WzGePoint2d& center, double radius)
{
    arcImpl()->set(center, radius);
    return *this;
}

WzGeCircArc2d& WzGeCircArc2d::set(const WzGePoint2d& center, double radius, double startAngle, double endAngle,
                                  const WzGeVector2d& refVec, bool isClockWise)
{
    arcImpl()->set(center, radius, startAngle, endAngle, refVec, isClockWise);
    return *this;
}

// The returned reference says nothing about whether the three points gave an arc; callers that
// need to know use the overload with a status.
WzGeCircArc2d& WzGeCircArc2d::set(const WzGePoint2d& start, const WzGePoint2d& point, const WzGePoint2d& end)
{
    arcImpl()->set(start, point, end);
    return *this;
}

WzGeCircArc2d& WzGeCircArc2d::set(const WzGePoint2d& start, const WzGePoint2d& point, const WzGePoint2d& end,
                                  WzGeArcStatus& status)
{
    arcImpl()->set(start, point, end, status);
    return *this;
}

WzGeCircArc2d& WzGeCircArc2d::set(const WzGePoint2d& start, const WzGePoint2d& end, double bulge, bool isHeight)
{
    arcImpl()->set(start, end, bulge, isHeight);
    return *this;
}

// The other arc is checked before its implementation is dereferenced. On refusal the count is set
// to 0 and p1 and p2 are left unwritten, so callers should read the points only as far as numInt
// allows.
bool WzGeCircArc2d::intersectWith(const WzGeCircArc2d& arc, int& numInt, WzGePoint2d& p1, WzGePoint2d& p2,
                                  const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(arc))
    {
        numInt = 0;
        return false;
    }
    return arcImpl()->intersectWith(*static_cast<const WzGeCircArc2dImpl*>(arc.impl()), numInt, p1, p2, tol);
}

// Follows the same refusal rule as the arc overload; the cast relies on every WzGeLinearEnt2d
// holding a WzGeLinearEnt2dImpl.
bool WzGeCircArc2d::intersectWith(const WzGeLinearEnt2d& line, int& numInt, WzGePoint2d& p1, WzGePoint2d& p2,
                                  const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(line))
    {
        numInt = 0;
        return false;
    }
    return arcImpl()->intersectWith(*static_cast<const WzGeLinearEnt2dImpl*>(line.impl()), numInt, p1, p2, tol);
}

bool WzGeCircArc2d::tangent(const WzGePoint2d& point, WzGeLine2d& line, const WzGeTolerance& tol) const
{
    return arcImpl()->tangent(point, line, tol);
}

// Differs from the overload above in also passing a status for the implementation to fill, where
// the other reports only true or false.
bool WzGeCircArc2d::tangent(const WzGePoint2d& point, WzGeLine2d& line, const WzGeTolerance& tol,
                            WzGeArcStatus& status) const
{
    return arcImpl()->tangent(point, line, tol, status);
}

// The return value is the arc itself, so the outcome has to be read from success. param1 and
// param2 are passed by reference straight to the implementation, so the caller's variables may
// change.
WzGeCircArc2d& WzGeCircArc2d::set(const WzGeCurve2d& curve1, const WzGeCurve2d& curve2, double radius,
                                  double& param1, double& param2, bool& success)
{
    arcImpl()->set(curve1, curve2, radius, param1, param2, success);
    return *this;
}
