/*
 * Turns calls on surface, planar and plane handles into calls on the implementation object each
 * handle holds, so almost no geometry is computed here. A call goes through a typed accessor,
 * which downcasts the pointer from impl(), and then to the implementation method of the same
 * meaning. Operands that are themselves handles are tested with wzGeRefuseNull before they are
 * dereferenced. Plane constructors attach a new implementation, setters change the attached one in
 * place, and three shared constant planes sit on static implementations.
 */
#include "geometry/surfaces/WzGePlane.h"

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGePlaneImpl.h"
#include "geometry/surfaces/WzGePointOnSurface.h"
#include "geometry/base/WzGeStaticImpl.h"

namespace
{
// Yields a reference into the implementation held by the line, so wzGeRefuseNull has to have
// accepted the line first, and the line must stay alive while the reference is in use.
const WzGeLinearEnt3dImpl& linearOf(const WzGeLinearEnt3d& line)
{
    return *static_cast<const WzGeLinearEnt3dImpl*>(line.impl());
}
} // namespace

// ---------------------------------------------------------------------------
// Surface

const WzGeSurfaceImpl* WzGeSurface::surfaceImpl() const noexcept
{
    // The cast is unchecked: it relies on a surface handle holding nothing but a surface
    // implementation. The forwarding methods below use the result directly, so the handle must
    // already have an implementation attached.
    return static_cast<const WzGeSurfaceImpl*>(impl());
}

WzGeSurfaceImpl* WzGeSurface::surfaceImpl() noexcept
{
    return static_cast<WzGeSurfaceImpl*>(impl());
}

// A NURBS surface answers (0, 0) when its search fails, which can also be a genuine parameter.
// Evaluate the point there and compare distances if the difference matters.
WzGePoint2d WzGeSurface::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return surfaceImpl()->paramOf(point, tol);
}

WzGePoint3d WzGeSurface::evalPoint(const WzGePoint2d& param) const { return surfaceImpl()->evalPoint(param); }

WzGePoint3d WzGeSurface::evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives) const
{
    return surfaceImpl()->evalPoint(param, derivOrder, derivatives);
}

WzGePoint3d WzGeSurface::evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                                   WzGeVector3d& normal) const
{
    return surfaceImpl()->evalPoint(param, derivOrder, derivatives, normal);
}

// The tolerance can choose the method as well as the precision. On a NURBS surface 1e-6 is below
// the 1e-5 limit and takes the closest-point search, while 1e-4 starts from paramOf and refines
// that foot point by Newton steps.
bool WzGeSurface::project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const
{
    return surfaceImpl()->project(point, projected, tol);
}

WzGePoint3d WzGeSurface::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return surfaceImpl()->closestPointTo(point, tol);
}

WzGePointOnSurface& WzGeSurface::getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                                                   const WzGeTolerance& tol) const
{
    // The surface has to be bound first: an implementation may write only a parameter into the
    // result, as the NURBS one does, and that parameter means nothing without its surface.
    result.setSurface(*this);
    // For a NURBS surface this is the local search alone, whereas closestPointTo may go on to a
    // global search, so the two can settle on different points.
    surfaceImpl()->getClosestPointTo(point, result, tol);
    return result;
}

double WzGeSurface::distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return surfaceImpl()->distanceTo(point, tol);
}

void WzGeSurface::getEnvelope(WzGeInterval& u, WzGeInterval& v) const { surfaceImpl()->getEnvelope(u, v); }
bool WzGeSurface::isClosedInU(const WzGeTolerance& tol) const { return surfaceImpl()->isClosedInU(tol); }
bool WzGeSurface::isClosedInV(const WzGeTolerance& tol) const { return surfaceImpl()->isClosedInV(tol); }
bool WzGeSurface::isNormalReversed() const { return surfaceImpl()->isNormalReversed(); }

// Flips the current orientation instead of setting a given one. Code that needs a particular side
// compares isNormalReversed first, as offsetNurbSurfaceControlNet does after its assignment.
WzGeSurface& WzGeSurface::reverseNormal()
{
    surfaceImpl()->reverseNormal();
    return *this;
}

bool WzGeSurface::getReparameterization(bool& swapUV, double& uScale, double& vScale, double& uOffset,
                                        double& vOffset) const
{
    return surfaceImpl()->getReparameterization(swapUV, uScale, vScale, uOffset, vOffset);
}

int WzGeSurface::setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset)
{
    // Stays null unless the implementation hands back a replacement object for the reparameterized
    // surface.
    WzGeSurfaceImpl* pResult = nullptr;
    const int status = surfaceImpl()->setReparameterization(swapUV, uScale, vScale, uOffset, vOffset, pResult);
    // A nonzero status goes back to the caller unchanged, and the handle keeps the implementation
    // it had.
    if (status != 0)
        return status;
    // The swap waits until the call on the old implementation has returned. Pointers obtained from
    // surfaceImpl() before this point should be fetched again afterwards.
    if (pResult)
        attachImpl(pResult);
    return 0;
}

// ---------------------------------------------------------------------------
// Planar entity

const WzGePlanarEntImpl* WzGePlanarEnt::planarImpl() const noexcept
{
    return static_cast<const WzGePlanarEntImpl*>(impl());
}

bool WzGePlanarEnt::intersectWith(const WzGeLinearEnt3d& line, WzGePoint3d& point, const WzGeTolerance& tol) const
{
    // The test must precede linearOf, which dereferences the line's implementation. On refusal
    // this method leaves the output point unwritten.
    if (wzGeRefuseNull(line))
        return false;
    return planarImpl()->intersectWith(linearOf(line), point, tol);
}

WzGePoint3d WzGePlanarEnt::closestPointTo(const WzGeLinearEnt3d& line, WzGePoint3d& pointOnLine,
                                          const WzGeTolerance& tol) const
{
    // A refused line gives the origin as the return value and leaves pointOnLine as the caller had
    // it, so the origin alone does not prove that a closest point was found.
    if (wzGeRefuseNull(line))
        return WzGePoint3d::kOrigin;
    return planarImpl()->closestPointTo(linearOf(line), pointOnLine, tol);
}

WzGePoint3d WzGePlanarEnt::closestPointTo(const WzGePlanarEnt& other, WzGePoint3d& pointOnOther,
                                          const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(other))
        return WzGePoint3d::kOrigin;
    return planarImpl()->closestPointTo(*other.planarImpl(), pointOnOther, tol);
}

bool WzGePlanarEnt::isParallelTo(const WzGePlanarEnt& other, const WzGeTolerance& tol) const
{
    // The && stops before other.planarImpl() is dereferenced when the operand is refused. False
    // therefore means either not parallel or no operand to compare; the predicates below work
    // alike.
    return !wzGeRefuseNull(other) && planarImpl()->isParallelTo(*other.planarImpl(), tol);
}

bool WzGePlanarEnt::isParallelTo(const WzGeLinearEnt3d& line, const WzGeTolerance& tol) const
{
    return !wzGeRefuseNull(line) && planarImpl()->isParallelTo(linearOf(line), tol);
}

bool WzGePlanarEnt::isPerpendicularTo(const WzGePlanarEnt& other, const WzGeTolerance& tol) const
{
    return !wzGeRefuseNull(other) && planarImpl()->isPerpendicularTo(*other.planarImpl(), tol);
}

bool WzGePlanarEnt::isPerpendicularTo(const WzGeLinearEnt3d& line, const WzGeTolerance& tol) const
{
    return !wzGeRefuseNull(line) && planarImpl()->isPerpendicularTo(linearOf(line), tol);
}

bool WzGePlanarEnt::isCoplanarTo(const WzGePlanarEnt& other, const WzGeTolerance& tol) const
{
    return !wzGeRefuseNull(other) && planarImpl()->isCoplanarTo(*other.planarImpl(), tol);
}

void WzGePlanarEnt::get(WzGePoint3d& uPoint, WzGePoint3d& origin, WzGePoint3d& vPoint) const
{
    planarImpl()->get(uPoint, origin, vPoint);
}

void WzGePlanarEnt::get(WzGePoint3d& origin, WzGeVector3d& uAxis, WzGeVector3d& vAxis) const
{
    planarImpl()->get(origin, uAxis, vAxis);
}

WzGePoint3d WzGePlanarEnt::pointOnPlane() const { return planarImpl()->pointOnPlane(); }
WzGeVector3d WzGePlanarEnt::normal() const { return planarImpl()->normal(); }

void WzGePlanarEnt::getCoefficients(double& a, double& b, double& c, double& d) const
{
    planarImpl()->getCoefficients(a, b, c, d);
}

void WzGePlanarEnt::getCoordSystem(WzGePoint3d& origin, WzGeVector3d& uAxis, WzGeVector3d& vAxis) const
{
    planarImpl()->getCoordSystem(origin, uAxis, vAxis);
}

double WzGePlanarEnt::signedDistanceTo(const WzGePoint3d& point) const
{
    return planarImpl()->signedDistanceTo(point);
}

// ---------------------------------------------------------------------------
// Plane

namespace
{
// Defined before the planes that hold them, so they outlive those handles.
WzGeStaticImpl<WzGePlaneImpl> s_xyPlaneImpl(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis);
WzGeStaticImpl<WzGePlaneImpl> s_yzPlaneImpl(WzGePoint3d::kOrigin, WzGeVector3d::kYAxis, WzGeVector3d::kZAxis);
// The axes run in cyclic order, so u x v points along +Z, +X and +Y for the three planes. Here Z x
// X = +Y; swapping the two axes would give -Y.
WzGeStaticImpl<WzGePlaneImpl> s_zxPlaneImpl(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis);
} // namespace

const WzGePlane WzGePlane::kXYPlane(StaticTag{}, &s_xyPlaneImpl);
const WzGePlane WzGePlane::kYZPlane(StaticTag{}, &s_yzPlaneImpl);
const WzGePlane WzGePlane::kZXPlane(StaticTag{}, &s_zxPlaneImpl);

// Allocates nothing: the attached object has static storage, so releasing the handle must not
// delete it.
WzGePlane::WzGePlane(StaticTag, WzGePlaneImpl* pStatic) noexcept
{
    attachImpl(pStatic);
}

WzGePlane::WzGePlane()
{
    attachImpl(new WzGePlaneImpl());
}

WzGePlane::WzGePlane(const WzGePoint3d& point, const WzGeVector3d& normal)
{
    attachImpl(new WzGePlaneImpl(point, normal));
}

// The origin is the middle argument, as in the three-point get. All three have the same type, so a
// wrong order compiles silently and describes another plane.
WzGePlane::WzGePlane(const WzGePoint3d& uPoint, const WzGePoint3d& origin, const WzGePoint3d& vPoint)
{
    attachImpl(new WzGePlaneImpl(uPoint, origin, vPoint));
}

WzGePlane::WzGePlane(const WzGePoint3d& origin, const WzGeVector3d& uAxis, const WzGeVector3d& vAxis)
{
    attachImpl(new WzGePlaneImpl(origin, uAxis, vAxis));
}

WzGePlane::WzGePlane(double a, double b, double c, double d)
{
    auto* pImpl = new WzGePlaneImpl();
    // Attached before the coefficients are applied, so set works on an object the handle already
    // holds and not on a bare pointer that an exception would leave without an owner.
    attachImpl(pImpl);
    pImpl->set(a, b, c, d);
}

WzGePlane& WzGePlane::operator=(const WzGePlane& source)
{
    // The null tests come before type(), which is called through those pointers. Only when both
    // sides are exactly kPlane is the value copied into the existing implementation, which stays
    // attached to this handle.
    if (impl() && source.impl() && impl()->type() == kPlane && source.impl()->type() == kPlane)
    {
        *planeImpl() = *source.planeImpl();
        return *this;
    }
    // Reached when either side has no implementation or is not of type kPlane; the general entity
    // assignment then decides what this handle holds.
    WzGeEntity3d::operator=(source);
    return *this;
}

WzGePlaneImpl* WzGePlane::planeImpl() noexcept
{
    return static_cast<WzGePlaneImpl*>(impl());
}

const WzGePlaneImpl* WzGePlane::planeImpl() const noexcept
{
    return static_cast<const WzGePlaneImpl*>(impl());
}

WzGePlane& WzGePlane::set(const WzGePoint3d& point, const WzGeVector3d& normal)
{
    planeImpl()->set(point, normal);
    return *this;
}

WzGePlane& WzGePlane::set(const WzGePoint3d& uPoint, const WzGePoint3d& origin, const WzGePoint3d& vPoint)
{
    planeImpl()->set(uPoint, origin, vPoint);
    return *this;
}

WzGePlane& WzGePlane::set(const WzGePoint3d& origin, const WzGeVector3d& uAxis, const WzGeVector3d& vAxis)
{
    planeImpl()->set(origin, uAxis, vAxis);
    return *this;
}

WzGePlane& WzGePlane::set(double a, double b, double c, double d)
{
    planeImpl()->set(a, b, c, d);
    return *this;
}

bool WzGePlane::intersectWith(const WzGePlane& other, WzGeLine3d& line, const WzGeTolerance& tol) const
{
    // A refused plane returns false before the output line is touched, so the line keeps its
    // earlier value.
    if (wzGeRefuseNull(other))
        return false;
    return planeImpl()->intersectWith(*other.planeImpl(), line, tol);
}

// Takes the line as a bare point and direction, so there is no operand handle to test for null,
// and the tolerance is a plain number instead of a WzGeTolerance.
bool WzGePlane::intersectWith(const WzGePoint3d& point, const WzGeVector3d& direction, WzGePoint3d& result,
                              double tol) const
{
    return planeImpl()->intersectWith(point, direction, result, tol);
}
