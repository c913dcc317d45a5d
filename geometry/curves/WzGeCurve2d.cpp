/*
 * Forwards each operation on a 2D curve handle to the implementation object the handle holds,
 * reached through curveImpl(). Around that call the handle prepares arguments: it binds
 * WzGePointOnCurve2d results to their curves, clears output pointers and turns away curve
 * arguments that have no implementation. These steps come before the forwarded call because the
 * implementation works on the prepared arguments. The handle's own implementation is not tested,
 * so it must be present before a forwarding method is called.
 */
#include "geometry/curves/WzGeCurve2d.h"

#include "geometry/curves/WzGeBoundBlock2d.h"
#include "geometry/curves/WzGeCurve2dImpl.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGePointEnt2d.h"

// Guards arguments, not the handle a method is called on. If the error handler returns, the true
// answer is what stops the caller from using the empty argument, so callers must test it and leave
// at once.
bool wzGeRefuseNull(const WzGeEntity2d& entity)
{
    if (entity.impl())
        return false;
    WzGeSettings::errorHandler(eInvalidInput);
    return true;
}

// The cast is unchecked: it holds only while a curve handle carries an implementation derived from
// WzGeCurve2dImpl. An empty handle gives null.
const WzGeCurve2dImpl* WzGeCurve2d::curveImpl() const noexcept
{
    return static_cast<const WzGeCurve2dImpl*>(impl());
}

WzGeCurve2dImpl* WzGeCurve2d::curveImpl() noexcept
{
    return static_cast<WzGeCurve2dImpl*>(impl());
}

void WzGeCurve2d::getInterval(WzGeInterval& interval) const { curveImpl()->getInterval(interval); }

void WzGeCurve2d::getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const
{
    curveImpl()->getInterval(interval, start, end);
}

WzGeCurve2d& WzGeCurve2d::reverseParam()
{
    // The reference returned by the implementation is dropped and the handle is returned instead,
    // so calls chain on the public type.
    curveImpl()->reverseParam();
    return *this;
}

bool WzGeCurve2d::setInterval(const WzGeInterval& interval) { return curveImpl()->setInterval(interval); }

WzGeCurve2d& WzGeCurve2d::setInterval()
{
    curveImpl()->setInterval();
    return *this;
}

double WzGeCurve2d::distanceTo(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    return curveImpl()->distanceTo(point, tol);
}

WzGePoint2d WzGeCurve2d::closestPointTo(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    return curveImpl()->closestPointTo(point, tol);
}

void WzGeCurve2d::getClosestPointTo(const WzGePoint2d& point, WzGePointOnCurve2d& onThis,
                                    const WzGeTolerance& tol) const
{
    // The binding is done here because the implementation has no handle to itself that it could
    // pass to setCurve().
    onThis.setCurve(*this);
    curveImpl()->getClosestPointTo(point, onThis, tol);
}

void WzGeCurve2d::getClosestPointTo(const WzGeCurve2d& curve, WzGePointOnCurve2d& onThis,
                                    WzGePointOnCurve2d& onOther, const WzGeTolerance& tol) const
{
    // The refusal comes before the two bindings, so a refused call leaves onThis and onOther as
    // they were.
    if (wzGeRefuseNull(curve))
        return;
    onThis.setCurve(*this);
    // onThis and onOther must be separate objects: with one object passed for both, this binding
    // would replace the one above.
    onOther.setCurve(curve);
    curveImpl()->getClosestPointTo(curve, onThis, onOther, tol);
}

bool WzGeCurve2d::isOn(double param, const WzGeTolerance& tol) const { return curveImpl()->isOn(param, tol); }

bool WzGeCurve2d::isOn(const WzGePoint2d& point, double& param, const WzGeTolerance& tol) const
{
    return curveImpl()->isOn(point, param, tol);
}

double WzGeCurve2d::paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    return curveImpl()->paramOf(point, tol);
}

bool WzGeCurve2d::isClosed(const WzGeTolerance& tol) const { return curveImpl()->isClosed(tol); }
bool WzGeCurve2d::isLinear(WzGeLine2d& line, const WzGeTolerance& tol) const { return curveImpl()->isLinear(line, tol); }
bool WzGeCurve2d::isPeriodic(double& period) const { return curveImpl()->isPeriodic(period); }
double WzGeCurve2d::length(const WzGeTolerance& tol) const { return curveImpl()->length(tol); }

double WzGeCurve2d::lengthBetween(double from, double to, const WzGeTolerance& tol) const
{
    return curveImpl()->lengthBetween(from, to, tol);
}

double WzGeCurve2d::paramAtLength(double datum, double length, bool positiveDirection, double tol) const
{
    return curveImpl()->paramAtLength(datum, length, positiveDirection, tol);
}

bool WzGeCurve2d::hasStartPoint(WzGePoint2d& point) const { return curveImpl()->hasStartPoint(point); }
bool WzGeCurve2d::hasEndPoint(WzGePoint2d& point) const { return curveImpl()->hasEndPoint(point); }
WzGePoint2d WzGeCurve2d::evalPoint(double param) const { return curveImpl()->evalPoint(param); }

WzGePoint2d WzGeCurve2d::evalPoint(double param, int count, WzArray<WzGeVector2d>& derivatives) const
{
    return curveImpl()->evalPoint(param, count, derivatives);
}

void WzGeCurve2d::getSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                                  WzArray<double>* params) const
{
    curveImpl()->getSamplePoints(from, to, approximation, points, params);
}

void WzGeCurve2d::getSamplePoints(int count, WzArray<WzGePoint2d>& points) const
{
    curveImpl()->getSamplePoints(count, points);
}

void WzGeCurve2d::appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                                     WzArray<double>* params) const
{
    curveImpl()->appendSamplePoints(from, to, approximation, points, params);
}

WzGeBoundBlock2d WzGeCurve2d::boundBlock() const { return curveImpl()->boundBlock(); }
WzGeBoundBlock2d WzGeCurve2d::boundBlock(const WzGeInterval& range) const { return curveImpl()->boundBlock(range); }
WzGeBoundBlock2d WzGeCurve2d::orthoBoundBlock() const { return curveImpl()->orthoBoundBlock(); }

WzGeBoundBlock2d WzGeCurve2d::orthoBoundBlock(const WzGeInterval& range) const
{
    return curveImpl()->orthoBoundBlock(range);
}

void WzGeCurve2d::getSplitCurves(double param, WzGeCurve2d*& piece1, WzGeCurve2d*& piece2) const
{
    // Both pointers are cleared first, so a piece the implementation does not set reads as null;
    // the default in WzGeCurve2dImpl sets neither. Old values are overwritten without being
    // deleted, so the caller must release earlier pieces before the call.
    piece1 = nullptr;
    piece2 = nullptr;
    curveImpl()->getSplitCurves(param, piece1, piece2);
}

bool WzGeCurve2d::explode(WzArray<WzGeCurve2d*>& pieces) const
{
    return curveImpl()->explode(pieces);
}

void WzGeCurve2d::getTrimmedOffset(double distance, WzArray<WzGeCurve2d*>& offsetCurves,
                                   const WzGeTolerance& tol) const
{
    curveImpl()->getTrimmedOffset(distance, offsetCurves, tol);
}

void WzGeCurve2d::getLocalClosestPoints(const WzGePoint2d& point, WzGePointOnCurve2d& approx,
                                        const WzGeTolerance& tol) const
{
    // approx carries the caller's estimate in and the refined point out, so it needs a starting
    // value before the call.
    approx.setCurve(*this);
    curveImpl()->getLocalClosestPoints(point, approx, tol);
}

void WzGeCurve2d::getLocalClosestPoints(const WzGeCurve2d& curve, WzGePointOnCurve2d& approxOnThis,
                                        WzGePointOnCurve2d& approxOnOther, const WzGeTolerance& tol) const
{
    // A refused curve leaves both estimates and their bindings unchanged.
    if (wzGeRefuseNull(curve))
        return;
    approxOnThis.setCurve(*this);
    approxOnOther.setCurve(curve);
    curveImpl()->getLocalClosestPoints(curve, approxOnThis, approxOnOther, tol);
}
