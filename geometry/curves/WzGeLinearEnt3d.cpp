/*
 * Public handles for 3D lines, rays and segments: constructors attach a matching implementation
 * object, and queries and setters pass the call on to it, so the geometry itself is computed
 * there. The implementation is reached through unchecked static casts, so a handle must hold an
 * implementation of its own family when a method is called. Queries that take a second linear
 * entity refuse one without an implementation before reading it. The coordinate axes are the
 * exception to heap allocation, as they are attached to objects in static storage.
 */
#include "geometry/curves/WzGeLinearEnt3d.h"

#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/base/WzGeStaticImpl.h"

// ---------------------------------------------------------------------------
// Linear entity

const WzGeLinearEnt3dImpl* WzGeLinearEnt3d::linearImpl() const noexcept
{
    // The cast tests neither the kind nor null. It holds because handles derived from this class
    // attach linear implementations.
    return static_cast<const WzGeLinearEnt3dImpl*>(impl());
}

bool WzGeLinearEnt3d::intersectWith(const WzGeLinearEnt3d& other, WzGePoint3d& point, const WzGeTolerance& tol) const
{
    // The other handle is dereferenced in the call below, so it has to hold an implementation.
    // When it is refused the answer is false and the point keeps its previous value.
    if (wzGeRefuseNull(other))
        return false;
    return linearImpl()->intersectWith(*other.linearImpl(), point, tol);
}

bool WzGeLinearEnt3d::intersectWith(const WzGePlanarEnt& plane, WzGePoint3d& point, const WzGeTolerance& tol) const
{
    // The plane goes on as a handle. The implementation looks inside it and reports eInvalidInput
    // if it holds nothing.
    return linearImpl()->intersectWith(plane, point, tol);
}

bool WzGeLinearEnt3d::overlap(const WzGeLinearEnt3d& other, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(other))
        return false;
    return linearImpl()->overlap(*other.linearImpl(), tol);
}

bool WzGeLinearEnt3d::isParallelTo(const WzGeLinearEnt3d& other, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(other))
        return false;
    return linearImpl()->isParallelTo(*other.linearImpl(), tol);
}

bool WzGeLinearEnt3d::isPerpendicularTo(const WzGeLinearEnt3d& other, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(other))
        return false;
    return linearImpl()->isPerpendicularTo(*other.linearImpl(), tol);
}

WzGePlane& WzGeLinearEnt3d::getPerpPlane(const WzGePoint3d& point, WzGePlane& plane) const
{
    return linearImpl()->getPerpPlane(point, plane);
}

WzGePoint3d WzGeLinearEnt3d::pointOnLine() const
{
    return linearImpl()->pointOnLine();
}

WzGeVector3d WzGeLinearEnt3d::direction() const
{
    return linearImpl()->direction();
}

WzGeLine3d& WzGeLinearEnt3d::getLine(WzGeLine3d& line) const
{
    return linearImpl()->getLine(line);
}

// ---------------------------------------------------------------------------
// Infinite line

namespace
{
// Defined before the axes that hold them, so they outlive those handles.
WzGeStaticImpl<WzGeLine3dImpl> s_xAxis3dImpl(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis);
WzGeStaticImpl<WzGeLine3dImpl> s_yAxis3dImpl(WzGePoint3d::kOrigin, WzGeVector3d::kYAxis);
WzGeStaticImpl<WzGeLine3dImpl> s_zAxis3dImpl(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis);
} // namespace

// Objects in one source file are constructed in order of definition and destroyed in reverse, so
// these handles must stay below the static implementations whose addresses they take.
const WzGeLine3d WzGeLine3d::kXAxis(StaticTag{}, &s_xAxis3dImpl);
const WzGeLine3d WzGeLine3d::kYAxis(StaticTag{}, &s_yAxis3dImpl);
const WzGeLine3d WzGeLine3d::kZAxis(StaticTag{}, &s_zAxis3dImpl);

WzGeLine3d::WzGeLine3d(StaticTag, WzGeLinearEnt3dImpl* pStatic) noexcept
{
    // No allocation here: the pointer refers to an object with static storage duration, unlike the
    // new objects attached by the other constructors.
    attachImpl(pStatic);
}

WzGeLine3d::WzGeLine3d()
{
    attachImpl(new WzGeLine3dImpl());
}

WzGeLine3d::WzGeLine3d(const WzGePoint3d& point, const WzGeVector3d& direction)
{
    attachImpl(new WzGeLine3dImpl(point, direction));
}

WzGeLine3d::WzGeLine3d(const WzGePoint3d& first, const WzGePoint3d& second)
{
    attachImpl(new WzGeLine3dImpl(first, second));
}

WzGeLine3d& WzGeLine3d::operator=(const WzGeLine3d& source)
{
    // Both pointers are tested before type() is called through them, and both types before the
    // downcasts, because the class of the handle alone does not prove what it holds. Assigning in
    // place keeps the implementation object already held and allocates nothing.
    if (impl() && source.impl() && impl()->type() == kLine3d && source.impl()->type() == kLine3d)
    {
        *static_cast<WzGeLine3dImpl*>(impl()) = *static_cast<const WzGeLine3dImpl*>(source.impl());
        return *this;
    }
    WzGeEntity3d::operator=(source);
    return *this;
}

WzGeLine3d& WzGeLine3d::set(const WzGePoint3d& point, const WzGeVector3d& direction)
{
    // Changes the held implementation in place, which must exist and be a WzGeLine3dImpl. The ray
    // and segment setters work the same way with their own classes.
    static_cast<WzGeLine3dImpl*>(impl())->set(point, direction);
    return *this;
}

WzGeLine3d& WzGeLine3d::set(const WzGePoint3d& first, const WzGePoint3d& second)
{
    static_cast<WzGeLine3dImpl*>(impl())->set(first, second);
    return *this;
}

// ---------------------------------------------------------------------------
// Ray

WzGeRay3d::WzGeRay3d()
{
    attachImpl(new WzGeRay3dImpl());
}

WzGeRay3d::WzGeRay3d(const WzGePoint3d& point, const WzGeVector3d& direction)
{
    attachImpl(new WzGeRay3dImpl(point, direction));
}

WzGeRay3d::WzGeRay3d(const WzGePoint3d& first, const WzGePoint3d& second)
{
    attachImpl(new WzGeRay3dImpl(first, second));
}

WzGeRay3d& WzGeRay3d::set(const WzGePoint3d& point, const WzGeVector3d& direction)
{
    static_cast<WzGeRay3dImpl*>(impl())->set(point, direction);
    return *this;
}

WzGeRay3d& WzGeRay3d::set(const WzGePoint3d& first, const WzGePoint3d& second)
{
    static_cast<WzGeRay3dImpl*>(impl())->set(first, second);
    return *this;
}

// ---------------------------------------------------------------------------
// Segment

WzGeLineSeg3d::WzGeLineSeg3d()
{
    attachImpl(new WzGeLineSeg3dImpl());
}

WzGeLineSeg3d::WzGeLineSeg3d(const WzGePoint3d& start, const WzGePoint3d& end)
{
    attachImpl(new WzGeLineSeg3dImpl(start, end));
}

WzGeLineSeg3d::WzGeLineSeg3d(const WzGePoint3d& point, const WzGeVector3d& vector)
{
    attachImpl(new WzGeLineSeg3dImpl(point, vector));
}

const WzGeLineSeg3dImpl* WzGeLineSeg3d::segImpl() const noexcept
{
    // Valid for a segment implementation only, since the range and end point methods called
    // through it do not exist in the common base.
    return static_cast<const WzGeLineSeg3dImpl*>(impl());
}

WzGeLineSeg3dImpl* WzGeLineSeg3d::segImpl() noexcept
{
    return static_cast<WzGeLineSeg3dImpl*>(impl());
}

WzGeLineSeg3d& WzGeLineSeg3d::set(const WzGePoint3d& start, const WzGePoint3d& end)
{
    // Besides the geometry, this puts the parameter range back to [0, 1], so an interval set
    // earlier does not trim the new segment.
    segImpl()->set(start, end);
    return *this;
}

WzGeLineSeg3d& WzGeLineSeg3d::set(const WzGePoint3d& point, const WzGeVector3d& vector)
{
    segImpl()->set(point, vector);
    return *this;
}

WzGePlane& WzGeLineSeg3d::getBisector(WzGePlane& plane) const
{
    return segImpl()->getBisector(plane);
}

WzGePoint3d WzGeLineSeg3d::pointAtFraction(double fraction) const
{
    // The fraction runs over the segment's current parameter range, which need not be [0, 1]: 0 is
    // the start point, 1 the end point and 0.5 the mid point.
    return segImpl()->pointAtFraction(fraction);
}

WzGePoint3d WzGeLineSeg3d::startPoint() const
{
    return segImpl()->startPoint();
}

WzGePoint3d WzGeLineSeg3d::midPoint() const
{
    return segImpl()->midPoint();
}

WzGePoint3d WzGeLineSeg3d::endPoint() const
{
    return segImpl()->endPoint();
}
