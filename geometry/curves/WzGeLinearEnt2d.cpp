/*
 * Public 2D lines, rays and segments as thin handles: constructors attach a matching
 * implementation, and the other methods cast the held one and forward to it. Queries that take a
 * second entity refuse an unusable one before dereferencing its implementation. Results that are
 * lines are written into the implementation the caller's line already holds, and that same line is
 * returned. The two coordinate axes use static implementations instead of allocated ones.
 */
#include "geometry/curves/WzGeLinearEnt2d.h"

#include "geometry/curves/WzGeLinearEnt2dImpl.h"
#include "geometry/base/WzGeStaticImpl.h"

// The cast is unchecked, so a derived class must attach a linear implementation before anything
// here is called.
const WzGeLinearEnt2dImpl* WzGeLinearEnt2d::linearImpl() const noexcept
{
    return static_cast<const WzGeLinearEnt2dImpl*>(impl());
}

bool WzGeLinearEnt2d::intersectWith(const WzGeLinearEnt2d& other, WzGePoint2d& point, const WzGeTolerance& tol) const
{
    // A refused operand gives false and leaves the point unwritten.
    if (wzGeRefuseNull(other))
        return false;
    return linearImpl()->intersectWith(*other.linearImpl(), point, tol);
}

bool WzGeLinearEnt2d::isParallelTo(const WzGeLinearEnt2d& other, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(other))
        return false;
    return linearImpl()->isParallelTo(*other.linearImpl(), tol);
}

bool WzGeLinearEnt2d::isPerpendicularTo(const WzGeLinearEnt2d& other, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(other))
        return false;
    return linearImpl()->isPerpendicularTo(*other.linearImpl(), tol);
}

bool WzGeLinearEnt2d::isColinearTo(const WzGeLinearEnt2d& other, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(other))
        return false;
    return linearImpl()->isColinearTo(*other.linearImpl(), tol);
}

// The line passed in must already hold an implementation, since its point and direction are
// overwritten in place.
WzGeLine2d& WzGeLinearEnt2d::getPerpLine(const WzGePoint2d& point, WzGeLine2d& line) const
{
    linearImpl()->getPerpLine(point, *static_cast<WzGeLinearEnt2dImpl*>(line.impl()));
    return line;
}

WzGePoint2d WzGeLinearEnt2d::pointOnLine() const { return linearImpl()->pointOnLine(); }
// Has unit length, unlike the stored vector that parameters are measured in: for a stored (0, 5)
// this gives (0, 1), while parameter 1 lies 5 units from the base point.
WzGeVector2d WzGeLinearEnt2d::direction() const { return linearImpl()->direction(); }

WzGeLine2d& WzGeLinearEnt2d::getLine(WzGeLine2d& line) const
{
    linearImpl()->getLine(*static_cast<WzGeLinearEnt2dImpl*>(line.impl()));
    return line;
}

namespace
{
// Defined before the axes that hold them, so they outlive those handles.
WzGeStaticImpl<WzGeLine2dImpl> s_xAxis2dImpl(WzGePoint2d(0.0, 0.0), WzGeVector2d::kXAxis);
WzGeStaticImpl<WzGeLine2dImpl> s_yAxis2dImpl(WzGePoint2d(0.0, 0.0), WzGeVector2d::kYAxis);
} // namespace

// Static initialisers in other source files cannot count on the axes being constructed yet,
// because the order between source files is not fixed.
const WzGeLine2d WzGeLine2d::kXAxis(StaticTag{}, &s_xAxis2dImpl);
const WzGeLine2d WzGeLine2d::kYAxis(StaticTag{}, &s_yAxis2dImpl);

// Attaches an implementation this object did not allocate, so the caller must keep it alive for as
// long as the handle. The private tag keeps this overload out of outside code.
WzGeLine2d::WzGeLine2d(StaticTag, WzGeLinearEnt2dImpl* pStatic) noexcept
{
    attachImpl(pStatic);
}

WzGeLine2d::WzGeLine2d()
{
    attachImpl(new WzGeLine2dImpl());
}

WzGeLine2d::WzGeLine2d(const WzGePoint2d& point, const WzGeVector2d& direction)
{
    attachImpl(new WzGeLine2dImpl(point, direction));
}

// The difference is kept unnormalised, so parameter 0 is the first point and parameter 1 the
// second. From (1, 1) to (4, 5) the direction is (3, 4).
WzGeLine2d::WzGeLine2d(const WzGePoint2d& first, const WzGePoint2d& second)
{
    attachImpl(new WzGeLine2dImpl(first, second - first));
}

WzGeLine2d& WzGeLine2d::set(const WzGePoint2d& point, const WzGeVector2d& direction)
{
    static_cast<WzGeLine2dImpl*>(impl())->setPointAndDirection(point, direction);
    return *this;
}

WzGeLine2d& WzGeLine2d::set(const WzGePoint2d& first, const WzGePoint2d& second)
{
    return set(first, second - first);
}

WzGeRay2d::WzGeRay2d()
{
    attachImpl(new WzGeRay2dImpl());
}

WzGeRay2d::WzGeRay2d(const WzGePoint2d& point, const WzGeVector2d& direction)
{
    attachImpl(new WzGeRay2dImpl(point, direction));
}

WzGeRay2d& WzGeRay2d::set(const WzGePoint2d& point, const WzGeVector2d& direction)
{
    static_cast<WzGeLinearEnt2dImpl*>(impl())->setPointAndDirection(point, direction);
    return *this;
}

// The second point only fixes the direction and parameter 1; the ray runs on past it.
WzGeRay2d& WzGeRay2d::set(const WzGePoint2d& first, const WzGePoint2d& second)
{
    return set(first, second - first);
}

WzGeLineSeg2d::WzGeLineSeg2d()
{
    attachImpl(new WzGeLineSeg2dImpl());
}

WzGeLineSeg2d::WzGeLineSeg2d(const WzGePoint2d& start, const WzGePoint2d& end)
{
    attachImpl(new WzGeLineSeg2dImpl(start, end));
}

WzGeLineSeg2d& WzGeLineSeg2d::operator=(const WzGeLineSeg2d& source)
{
    // Null is ruled out before type() is called, and both types are checked because segImpl()
    // casts without checking. Copying in place also carries over the trimmed parameter range.
    if (impl() && source.impl() && impl()->type() == kLineSeg2d && source.impl()->type() == kLineSeg2d)
    {
        *segImpl() = *source.segImpl();
        return *this;
    }
    WzGeEntity2d::operator=(source);
    return *this;
}

const WzGeLineSeg2dImpl* WzGeLineSeg2d::segImpl() const noexcept
{
    return static_cast<const WzGeLineSeg2dImpl*>(impl());
}

WzGeLineSeg2dImpl* WzGeLineSeg2d::segImpl() noexcept
{
    return static_cast<WzGeLineSeg2dImpl*>(impl());
}

WzGeLineSeg2d& WzGeLineSeg2d::set(const WzGePoint2d& start, const WzGePoint2d& end)
{
    segImpl()->set(start, end);
    return *this;
}

// The vector runs from start to end, so its length matters as well as its direction.
WzGeLineSeg2d& WzGeLineSeg2d::set(const WzGePoint2d& point, const WzGeVector2d& vector)
{
    segImpl()->set(point, vector);
    return *this;
}

WzGeLine2d& WzGeLineSeg2d::getBisector(WzGeLine2d& line) const
{
    segImpl()->getBisector(*static_cast<WzGeLinearEnt2dImpl*>(line.impl()));
    return line;
}

WzGePoint2d WzGeLineSeg2d::pointAtFraction(double fraction) const { return segImpl()->pointAtFraction(fraction); }
WzGePoint2d WzGeLineSeg2d::startPoint() const { return segImpl()->startPoint(); }
WzGePoint2d WzGeLineSeg2d::midPoint() const { return segImpl()->midPoint(); }
WzGePoint2d WzGeLineSeg2d::endPoint() const { return segImpl()->endPoint(); }

// Not a test of distance from the segment: a point beside it can pass, because only its parameter
// is examined.
bool WzGeLineSeg2d::isOnExtent(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    return segImpl()->isOnExtent(point, tol);
}
