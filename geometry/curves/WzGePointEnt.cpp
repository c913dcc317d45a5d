/*
 * Creates the implementation object behind the public point entities, in 3D and 2D, and passes
 * calls on to it. Constructors attach an implementation of the matching kind, and the unchecked
 * casts in the later calls depend on that. A point on a curve works from a curve's address and a
 * parameter held in its implementation; calls that are given a new curve or parameter store it
 * there, so later calls use it too. Setters return the entity itself for chaining.
 */
#include "geometry/curves/WzGePointEnt2d.h"
#include "geometry/curves/WzGePointEnt3d.h"
#include "geometry/curves/WzGePointEntImpl.h"

// ---------------------------------------------------------------------------
// 3D

WzGePoint3d WzGePointEnt3d::point3d() const
{
    // Casts only as far as the shared 3D point implementation, since the entity may be a point on
    // a curve or a position.
    return static_cast<const WzGePointEnt3dImpl*>(impl())->point3d();
}

WzGePointOnCurve3d::WzGePointOnCurve3d()
{
    // No curve is given here, so one has to be set before the point is evaluated.
    attachImpl(new WzGePointOnCurve3dImpl());
}

WzGePointOnCurve3d::WzGePointOnCurve3d(const WzGeCurve3d& curve, double param)
{
    // The curve's address is handed on, so a temporary must not be passed: the pointer would
    // dangle once the statement ends.
    attachImpl(new WzGePointOnCurve3dImpl(&curve, param));
}

const WzGePointOnCurve3dImpl* WzGePointOnCurve3d::pocImpl() const noexcept
{
    return static_cast<const WzGePointOnCurve3dImpl*>(impl());
}

WzGePointOnCurve3dImpl* WzGePointOnCurve3d::pocImpl() noexcept
{
    // Calls that change the held curve or parameter come through this overload, which is why
    // point(param) and its like are not const.
    return static_cast<WzGePointOnCurve3dImpl*>(impl());
}

const WzGeCurve3d* WzGePointOnCurve3d::curve() const { return pocImpl()->curve(); }
double WzGePointOnCurve3d::parameter() const { return pocImpl()->parameter(); }
WzGePoint3d WzGePointOnCurve3d::point() const { return pocImpl()->point(); }
// Moves the entity as well as evaluating it: after point(0.5), parameter() gives 0.5 and point()
// evaluates there.
WzGePoint3d WzGePointOnCurve3d::point(double param) { return pocImpl()->point(param); }
// Replaces the held curve too, so the argument must outlive this entity and not just the call.
WzGePoint3d WzGePointOnCurve3d::point(const WzGeCurve3d& curve, double param) { return pocImpl()->point(curve, param); }
WzGeVector3d WzGePointOnCurve3d::deriv(int order) const { return pocImpl()->deriv(order); }
WzGeVector3d WzGePointOnCurve3d::deriv(int order, double param) { return pocImpl()->deriv(order, param); }
bool WzGePointOnCurve3d::isSingular(const WzGeTolerance& tol) const { return pocImpl()->isSingular(tol); }
double WzGePointOnCurve3d::curvature() const { return pocImpl()->curvature(); }
double WzGePointOnCurve3d::curvature(double param) { return pocImpl()->curvature(param); }

WzGePointOnCurve3d& WzGePointOnCurve3d::setCurve(const WzGeCurve3d& curve)
{
    // The held parameter is kept, so setCurve and setParameter can be called in either order.
    pocImpl()->setCurve(curve);
    return *this;
}

WzGePointOnCurve3d& WzGePointOnCurve3d::setParameter(double param)
{
    pocImpl()->setParameter(param);
    return *this;
}

WzGePosition3d::WzGePosition3d()
{
    attachImpl(new WzGePosition3dImpl());
}

WzGePosition3d::WzGePosition3d(const WzGePoint3d& point)
{
    attachImpl(new WzGePosition3dImpl(point));
}

WzGePosition3d::WzGePosition3d(double x, double y, double z)
{
    attachImpl(new WzGePosition3dImpl(WzGePoint3d(x, y, z)));
}

WzGePosition3d& WzGePosition3d::set(const WzGePoint3d& point)
{
    // Changes the coordinates inside the attached implementation; no new one is allocated.
    static_cast<WzGePosition3dImpl*>(impl())->set(point);
    return *this;
}

WzGePosition3d& WzGePosition3d::set(double x, double y, double z)
{
    static_cast<WzGePosition3dImpl*>(impl())->set(x, y, z);
    return *this;
}

// ---------------------------------------------------------------------------
// 2D

WzGePoint2d WzGePointEnt2d::point2d() const
{
    return static_cast<const WzGePointEnt2dImpl*>(impl())->point2d();
}

WzGePointOnCurve2d::WzGePointOnCurve2d()
{
    attachImpl(new WzGePointOnCurve2dImpl());
}

WzGePointOnCurve2d::WzGePointOnCurve2d(const WzGeCurve2d& curve, double param)
{
    // As in 3D, the address is handed on and the curve must stay alive.
    attachImpl(new WzGePointOnCurve2dImpl(&curve, param));
}

const WzGePointOnCurve2dImpl* WzGePointOnCurve2d::pocImpl() const noexcept
{
    return static_cast<const WzGePointOnCurve2dImpl*>(impl());
}

WzGePointOnCurve2dImpl* WzGePointOnCurve2d::pocImpl() noexcept
{
    // The cast depends on both constructors above attaching a WzGePointOnCurve2dImpl.
    return static_cast<WzGePointOnCurve2dImpl*>(impl());
}

const WzGeCurve2d* WzGePointOnCurve2d::curve() const { return pocImpl()->curve(); }
double WzGePointOnCurve2d::parameter() const { return pocImpl()->parameter(); }
WzGePoint2d WzGePointOnCurve2d::point() const { return pocImpl()->point(); }
WzGePoint2d WzGePointOnCurve2d::point(double param) { return pocImpl()->point(param); }
// Both arguments stay in force for later calls, as with the 3D form.
WzGePoint2d WzGePointOnCurve2d::point(const WzGeCurve2d& curve, double param) { return pocImpl()->point(curve, param); }
WzGeVector2d WzGePointOnCurve2d::deriv(int order) const { return pocImpl()->deriv(order); }
WzGeVector2d WzGePointOnCurve2d::deriv(int order, double param) { return pocImpl()->deriv(order, param); }
double WzGePointOnCurve2d::curvature() const { return pocImpl()->curvature(); }

WzGePointOnCurve2d& WzGePointOnCurve2d::setCurve(const WzGeCurve2d& curve)
{
    pocImpl()->setCurve(curve);
    return *this;
}

WzGePointOnCurve2d& WzGePointOnCurve2d::setParameter(double param)
{
    pocImpl()->setParameter(param);
    return *this;
}
