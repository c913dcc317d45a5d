#pragma once
// Implementation base of every 2D curve. Like the 3D base it gives each
// operation a default; sampling by approximation is left to each concrete class.

#include "geometry/base/WzGeEntity2dImpl.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzArray.h"

class WzGeCurve2d;
class WzGePointOnCurve2d;
class WzGeLine2d;
class WzGeEntity2d;
class WzGeBoundBlock2d;

class WzGeCurve2dImpl : public WzGeEntity2dImpl
{
public:
    WzGeCurve2dImpl() = default;
    WzGeCurve2dImpl(const WzGeCurve2dImpl&) = default;
    WzGeCurve2dImpl& operator=(const WzGeCurve2dImpl&) = default;
    ~WzGeCurve2dImpl() override = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    // False without a failure.
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;
    bool isOn(const WzGePoint2d& point, const WzGeTolerance& tol) const override;

    virtual void getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const;
    virtual void getInterval(WzGeInterval& interval) const;
    virtual WzGeCurve2dImpl& reverseParam();
    virtual bool setInterval(const WzGeInterval& interval);
    virtual WzGeCurve2dImpl& setInterval();
    virtual double distanceTo(const WzGeCurve2d& curve, const WzGeTolerance& tol) const;
    virtual double distanceTo(const WzGePoint2d& point, const WzGeTolerance& tol) const;
    virtual WzGePoint2d closestPointTo(const WzGeCurve2d& curve, WzGePoint2d& pointOnOther,
                                       const WzGeTolerance& tol) const;
    virtual WzGePoint2d closestPointTo(const WzGePoint2d& point, const WzGeTolerance& tol) const;
    virtual void getClosestPointTo(const WzGeCurve2d& curve, WzGePointOnCurve2d& onThis,
                                   WzGePointOnCurve2d& onOther, const WzGeTolerance& tol) const;
    virtual void getClosestPointTo(const WzGePoint2d& point, WzGePointOnCurve2d& onThis,
                                   const WzGeTolerance& tol) const;
    virtual bool getNormalPoint(const WzGePoint2d& point, WzGePointOnCurve2d& onThis,
                                const WzGeTolerance& tol) const;
    // Whether the curve's interval contains the parameter (tol not used).
    virtual bool isOn(double param, const WzGeTolerance& tol) const;
    virtual bool isOn(const WzGePoint2d& point, double& param, const WzGeTolerance& tol) const;
    virtual double paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const;
    // The curve offset by `distance`, trimmed where it meets itself; the pieces
    // are appended as new curves owned by the caller.
    virtual void getTrimmedOffset(double distance, WzArray<WzGeCurve2d*>& offsetCurves,
                                  const WzGeTolerance& tol) const;
    virtual bool isClosed(const WzGeTolerance& tol) const;
    virtual bool isPeriodic(double& period) const;
    virtual bool isLinear(WzGeLine2d& line, const WzGeTolerance& tol) const;
    virtual double length(const WzGeTolerance& tol) const;
    virtual double lengthBetween(double from, double to, const WzGeTolerance& tol) const;
    virtual double paramAtLength(double datum, double length, bool positiveDirection, double tol) const;
    virtual bool area(double start, double end, double& value, const WzGeTolerance& tol) const;
    virtual bool isDegenerate(WzGeEntity2d*& entity, const WzGeTolerance& tol) const;
    virtual bool isDegenerate(WzGeEntityKind& kind, const WzGeTolerance& tol) const;
    virtual void getSplitCurves(double param, WzGeCurve2d*& piece1, WzGeCurve2d*& piece2) const;
    // The simple curves the curve is made of, appended as new curves owned by
    // the caller; false when it is not made of others.
    virtual bool explode(WzArray<WzGeCurve2d*>& pieces) const;
    // Refines an approximate closest point (`approx`, bound to this curve) by a
    // local search near it.
    virtual void getLocalClosestPoints(const WzGePoint2d& point, WzGePointOnCurve2d& approx,
                                       const WzGeTolerance& tol) const;
    // The same for two curves, from approximate points on each.
    virtual void getLocalClosestPoints(const WzGeCurve2d& curve, WzGePointOnCurve2d& approxOnThis,
                                       WzGePointOnCurve2d& approxOnOther, const WzGeTolerance& tol) const;
    // An oriented block around the curve (over the range, or the whole curve).
    virtual WzGeBoundBlock2d boundBlock(const WzGeInterval& range) const;
    virtual WzGeBoundBlock2d boundBlock() const;
    // The axis-aligned block around the curve.
    virtual WzGeBoundBlock2d orthoBoundBlock(const WzGeInterval& range) const;
    virtual WzGeBoundBlock2d orthoBoundBlock() const;
    virtual bool hasStartPoint(WzGePoint2d& point) const;
    virtual bool hasEndPoint(WzGePoint2d& point) const;
    virtual WzGePoint2d evalPoint(double param, int count, WzArray<WzGeVector2d>& derivatives) const;
    virtual WzGePoint2d evalPoint(double param) const;

    virtual void getSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                                 WzArray<double>* params) const;
    virtual void getSamplePoints(int count, WzArray<WzGePoint2d>& points) const;
    // `count` points evenly spaced in parameter (none for a count below 2);
    // the last one is left out on a closed curve.
    virtual void appendSamplePoints(int count, WzArray<WzGePoint2d>& points) const;
    // Every concrete 2D curve samples itself.
    virtual void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                                    WzArray<double>* params) const = 0;

protected:
    WzGeInterval queryInterval() const;
};
