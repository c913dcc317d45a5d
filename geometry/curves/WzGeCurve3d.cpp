/*
 * Forwards each operation on a 3D curve handle to its implementation object, and can wrap a bare
 * implementation in a new handle through fromImpl(). Before forwarding, the handle binds
 * point-on-curve results to their curves, clears certain output pointers and refuses curve or
 * plane arguments that have no implementation. A refused call returns early with a neutral value
 * and leaves its output arguments unchanged. The handle's own implementation is used without a
 * test, so it must be present.
 */
#include "geometry/curves/WzGeCurve3d.h"

#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/curves/WzGePointEnt3d.h"

// Takes the common 3D base, so it serves both the curve and the plane arguments below. It reports
// through the error handler, and its true answer still makes the caller leave if that handler
// returns.
bool wzGeRefuseNull(const WzGeEntity3d& entity)
{
    if (entity.impl())
        return false;
    WzGeSettings::errorHandler(eInvalidInput);
    return true;
}

// Does no check of its own; fromImpl() keeps null from reaching it.
WzGeCurve3d::WzGeCurve3d(WzGeCurve3dImpl* pImpl) noexcept : WzGeEntity3d(pImpl) {}

// Takes over pImpl: on success the new handle holds it, and on failure it is destroyed here. In
// neither case may the caller destroy it afterwards. A null pImpl gives a null handle pointer
// without an error. The handle is made with new, so the caller must delete it.
WzGeCurve3d* WzGeCurve3d::fromImpl(WzGeCurve3dImpl* pImpl)
{
    if (!pImpl)
        return nullptr;
    try
    {
        return new WzGeCurve3d(pImpl);
    }
    catch (...)
    {
        // The constructor is noexcept, so only the allocation of the handle can throw, and then no
        // handle holds pImpl yet. Without this call the implementation would leak; the rethrow
        // lets the caller see the allocation failure.
        pImpl->destroy();
        throw;
    }
}

// As in 2D, the cast relies on a curve handle carrying an implementation derived from
// WzGeCurve3dImpl, and gives null for an empty handle.
const WzGeCurve3dImpl* WzGeCurve3d::curveImpl() const noexcept
{
    return static_cast<const WzGeCurve3dImpl*>(impl());
}

WzGeCurve3dImpl* WzGeCurve3d::curveImpl() noexcept
{
    return static_cast<WzGeCurve3dImpl*>(impl());
}

void WzGeCurve3d::getInterval(WzGeInterval& interval) const
{
    curveImpl()->getInterval(interval);
}

void WzGeCurve3d::getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const
{
    curveImpl()->getInterval(interval, start, end);
}

WzGeCurve3d& WzGeCurve3d::reverseParam()
{
    // Only the handle is returned; the implementation's own result is ignored, which keeps chained
    // calls on WzGeCurve3d.
    curveImpl()->reverseParam();
    return *this;
}

bool WzGeCurve3d::setInterval(const WzGeInterval& interval)
{
    return curveImpl()->setInterval(interval);
}

WzGeCurve3d& WzGeCurve3d::setInterval()
{
    curveImpl()->setInterval();
    return *this;
}

double WzGeCurve3d::distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return curveImpl()->distanceTo(point, tol);
}

double WzGeCurve3d::distanceTo(const WzGeCurve3d& curve, const WzGeTolerance& tol) const
{
    // A refusal gives 0.0, which is also the distance between touching curves, so the value alone
    // does not tell the two apart.
    if (wzGeRefuseNull(curve))
        return 0.0;
    return curveImpl()->distanceTo(curve, tol);
}

WzGePoint3d WzGeCurve3d::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return curveImpl()->closestPointTo(point, tol);
}

WzGePoint3d WzGeCurve3d::closestPointTo(const WzGeCurve3d& curve, WzGePoint3d& pointOnOther,
                                        const WzGeTolerance& tol) const
{
    // On a refusal the origin is only a filler result, and pointOnOther is not written.
    if (wzGeRefuseNull(curve))
        return WzGePoint3d::kOrigin;
    return curveImpl()->closestPointTo(curve, pointOnOther, tol);
}

void WzGeCurve3d::getClosestPointTo(const WzGePoint3d& point, WzGePointOnCurve3d& onThis,
                                    const WzGeTolerance& tol) const
{
    // The implementation receives onThis already bound, since it has no handle of its own to bind
    // it to. Binding after the call would come too late for code that reads the curve through
    // onThis.
    onThis.setCurve(*this);
    curveImpl()->getClosestPointTo(point, onThis, tol);
}

void WzGeCurve3d::getClosestPointTo(const WzGeCurve3d& curve, WzGePointOnCurve3d& onThis,
                                    WzGePointOnCurve3d& onOther, const WzGeTolerance& tol) const
{
    // Testing before the bindings keeps both results untouched on a refusal.
    if (wzGeRefuseNull(curve))
        return;
    onThis.setCurve(*this);
    // The two results must be separate objects, or this binding would replace the one for this
    // curve.
    onOther.setCurve(curve);
    curveImpl()->getClosestPointTo(curve, onThis, onOther, tol);
}

bool WzGeCurve3d::getNormalPoint(const WzGePoint3d& point, WzGePointOnCurve3d& onThis,
                                 const WzGeTolerance& tol) const
{
    // onThis is bound before the search, so it refers to this curve even when the answer is false;
    // callers must go by the answer, not by the binding.
    onThis.setCurve(*this);
    return curveImpl()->getNormalPoint(point, onThis, tol);
}

WzGeBoundBlock3d WzGeCurve3d::boundBlock() const
{
    return curveImpl()->boundBlock();
}

WzGeBoundBlock3d WzGeCurve3d::orthoBoundBlock() const
{
    return curveImpl()->orthoBoundBlock();
}

bool WzGeCurve3d::isOn(double param, const WzGeTolerance& tol) const
{
    return curveImpl()->isOn(param, tol);
}

bool WzGeCurve3d::isOn(const WzGePoint3d& point, double& param, const WzGeTolerance& tol) const
{
    return curveImpl()->isOn(point, param, tol);
}

double WzGeCurve3d::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return curveImpl()->paramOf(point, tol);
}

bool WzGeCurve3d::isClosed(const WzGeTolerance& tol) const
{
    return curveImpl()->isClosed(tol);
}

bool WzGeCurve3d::isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const
{
    return curveImpl()->isPlanar(plane, tol);
}

bool WzGeCurve3d::isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const
{
    return curveImpl()->isLinear(line, tol);
}

bool WzGeCurve3d::isCoplanarWith(const WzGeCurve3d& curve, WzGePlane& plane, const WzGeTolerance& tol) const
{
    // A refusal gives false and leaves plane as it was.
    if (wzGeRefuseNull(curve))
        return false;
    return curveImpl()->isCoplanarWith(curve, plane, tol);
}

bool WzGeCurve3d::isPeriodic(double& period) const
{
    return curveImpl()->isPeriodic(period);
}

double WzGeCurve3d::length(const WzGeTolerance& tol) const
{
    return curveImpl()->length(tol);
}

double WzGeCurve3d::lengthBetween(double from, double to, const WzGeTolerance& tol) const
{
    return curveImpl()->lengthBetween(from, to, tol);
}

double WzGeCurve3d::paramAtLength(double datum, double length, bool positiveDirection, double tol) const
{
    return curveImpl()->paramAtLength(datum, length, positiveDirection, tol);
}

bool WzGeCurve3d::hasStartPoint(WzGePoint3d& point) const
{
    return curveImpl()->hasStartPoint(point);
}

bool WzGeCurve3d::hasEndPoint(WzGePoint3d& point) const
{
    return curveImpl()->hasEndPoint(point);
}

WzGePoint3d WzGeCurve3d::evalPoint(double param) const
{
    return curveImpl()->evalPoint(param);
}

WzGePoint3d WzGeCurve3d::evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const
{
    return curveImpl()->evalPoint(param, count, derivatives);
}

void WzGeCurve3d::getSamplePoints(const WzGeInterval* range, double approximation, WzArray<WzGePoint3d>& points,
                                  WzArray<double>* params) const
{
    // range is handed on as a pointer without a test, so the meaning of null is settled by the
    // implementation.
    curveImpl()->getSamplePoints(range, approximation, points, params);
}

void WzGeCurve3d::getSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                                  WzArray<double>* params) const
{
    curveImpl()->getSamplePoints(from, to, approximation, points, params);
}

void WzGeCurve3d::getSamplePoints(int count, WzArray<WzGePoint3d>& points) const
{
    curveImpl()->getSamplePoints(count, points);
}

void WzGeCurve3d::getSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>& params) const
{
    curveImpl()->getSamplePoints(count, points, params);
}

bool WzGeCurve3d::appendSamplePoints(const WzGeInterval* range, double approximation,
                                     WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    // Unlike the form with two bounds, this one passes back a bool from the implementation, so
    // callers should not treat the two as interchangeable.
    return curveImpl()->appendSamplePoints(range, approximation, points, params);
}

void WzGeCurve3d::appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                                     WzArray<double>* params) const
{
    curveImpl()->appendSamplePoints(from, to, approximation, points, params);
}

bool WzGeCurve3d::getSampleExtents(double from, double to, double approximation, WzGeExtents3d& extents) const
{
    // The implementation's counterpart has a different name, sampleExtents(), so a change to one
    // signature has to be carried to the other by hand.
    return curveImpl()->sampleExtents(from, to, approximation, extents);
}

void WzGeCurve3d::appendSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    curveImpl()->appendSamplePoints(count, points, params);
}

bool WzGeCurve3d::intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther,
                                WzArray<WzGeInterval>& overlapsOnThis, WzArray<WzGeInterval>& overlapsOnOther,
                                const WzGeTolerance& tol) const
{
    // On a refusal none of the five arrays is touched, so entries from an earlier call remain in
    // them; callers must test the answer before reading them.
    if (wzGeRefuseNull(curve))
        return false;
    return curveImpl()->intersectWith(curve, points, paramsOnThis, paramsOnOther, overlapsOnThis, overlapsOnOther,
                                      tol);
}

void WzGeCurve3d::getSplitCurves(double param, WzGeCurve3d*& piece1, WzGeCurve3d*& piece2) const
{
    // Cleared first so that a piece the implementation does not set reads as null and not as a
    // stale pointer. Nothing is deleted here: a caller that reuses its variables must release the
    // earlier pieces before the call.
    piece1 = nullptr;
    piece2 = nullptr;
    curveImpl()->getSplitCurves(param, piece1, piece2);
}

bool WzGeCurve3d::explode(WzArray<WzGeCurve3d*>& pieces) const
{
    return curveImpl()->explode(pieces);
}

void WzGeCurve3d::getTrimmedOffset(double distance, const WzGeVector3d& planeNormal,
                                   WzArray<WzGeCurve3d*>& offsetCurves, const WzGeTolerance& tol) const
{
    curveImpl()->getTrimmedOffset(distance, planeNormal, offsetCurves, tol);
}

void WzGeCurve3d::getLocalClosestPoints(const WzGePoint3d& point, WzGePointOnCurve3d& approx,
                                        const WzGeTolerance& tol) const
{
    // Binding replaces the curve approx referred to before, so an estimate made on another curve
    // is then taken as one on this curve.
    approx.setCurve(*this);
    curveImpl()->getLocalClosestPoints(point, approx, tol);
}

void WzGeCurve3d::getLocalClosestPoints(const WzGeCurve3d& curve, WzGePointOnCurve3d& approxOnThis,
                                        WzGePointOnCurve3d& approxOnOther, const WzGeTolerance& tol) const
{
    // Checked ahead of the bindings, so both estimates survive a refusal unchanged.
    if (wzGeRefuseNull(curve))
        return;
    approxOnThis.setCurve(*this);
    approxOnOther.setCurve(curve);
    curveImpl()->getLocalClosestPoints(curve, approxOnThis, approxOnOther, tol);
}

WzGePoint3d WzGeCurve3d::projClosestPointTo(const WzGePoint3d& point, const WzGeVector3d& direction,
                                            const WzGeTolerance& tol) const
{
    return curveImpl()->projClosestPointTo(point, direction, tol);
}

void WzGeCurve3d::getProjClosestPointTo(const WzGePoint3d& point, const WzGeVector3d& direction,
                                        WzGePointOnCurve3d& onThis, const WzGeTolerance& tol) const
{
    // Needed here as in getClosestPointTo(); the form that returns a plain point has no result
    // object to bind.
    onThis.setCurve(*this);
    curveImpl()->getProjClosestPointTo(point, direction, onThis, tol);
}

WzGeEntity3d* WzGeCurve3d::project(const WzGePlane& plane, const WzGeVector3d& direction,
                                   const WzGeTolerance& tol) const
{
    // A plane is an entity handle too and can be empty. The null returned for it must be tested
    // before the projected entity is used.
    if (wzGeRefuseNull(plane))
        return nullptr;
    return curveImpl()->project(plane, direction, tol);
}

WzGeEntity3d* WzGeCurve3d::orthoProject(const WzGePlane& plane, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(plane))
        return nullptr;
    return curveImpl()->orthoProject(plane, tol);
}

bool WzGeCurve3d::isDegenerate(WzGeEntityKind& kind, const WzGeTolerance& tol) const
{
    return curveImpl()->isDegenerate(kind, tol);
}

bool WzGeCurve3d::isDegenerate(WzGeEntity3d*& entity, const WzGeTolerance& tol) const
{
    // Cleared before the call so that the caller reads null, not an old pointer, when the
    // implementation supplies no entity. An entity held here from an earlier call is not deleted.
    entity = nullptr;
    return curveImpl()->isDegenerate(entity, tol);
}

bool WzGeCurve3d::area(double start, double end, double& value, const WzGeTolerance& tol) const
{
    return curveImpl()->area(start, end, value, tol);
}
