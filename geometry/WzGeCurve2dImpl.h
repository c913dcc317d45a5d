/*
 * Sets out what a concrete 2D curve must supply and what it gets in return. The defaults of
 * isClosed, length, lengthBetween and evalPoint(param) are worked out from other virtual calls:
 * end points, interval, sampling and evaluation with derivatives. Those primitives report the
 * not-implemented failure until a derived class overrides them, except appendSamplePoints, which
 * is pure and keeps this class abstract.
 */
#pragma once
// Implementation base of 2D curves: the curve operations with their defaults.
// Only the operations the spline curves need are here so far.

#include "WzGePoint2d.h"
#include "WzGeVector2d.h"
#include "WzGeEntity2dImpl.h"
#include "runtime/WzArray.h"

class WzGeInterval;

class WzGeCurve2dImpl : public WzGeEntity2dImpl
{
public:
    WzGeCurve2dImpl() noexcept = default;
    WzGeCurve2dImpl(const WzGeCurve2dImpl&) noexcept = default;
    WzGeCurve2dImpl& operator=(const WzGeCurve2dImpl&) noexcept = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;

    // Overriding just one overload of getInterval or evalPoint hides the other for calls made
    // through the derived type, unless a using declaration brings it back.
    virtual void getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const;
    virtual void getInterval(WzGeInterval& interval) const;
    virtual WzGeCurve2dImpl& reverseParam();
    virtual bool setInterval(const WzGeInterval& interval);
    virtual double paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const;
    // Start and end point equal within tol.pointValue.
    virtual bool isClosed(const WzGeTolerance& tol) const;
    virtual bool isPeriodic(double& period) const;
    virtual double length(const WzGeTolerance& tol) const;
    virtual double lengthBetween(double from, double to, const WzGeTolerance& tol) const;
    virtual bool isDegenerate(WzGeEntityKind& kind, const WzGeTolerance& tol) const;
    virtual bool hasStartPoint(WzGePoint2d& point) const;
    virtual bool hasEndPoint(WzGePoint2d& point) const;
    virtual WzGePoint2d evalPoint(double param, int numDerivs, WzArray<WzGeVector2d>& derivs) const;
    virtual WzGePoint2d evalPoint(double param) const;
    // Empties both arrays, then appendSamplePoints.
    void getSamplePoints(double from, double to, double approx, WzArray<WzGePoint2d>& points,
                         WzArray<double>* params) const;
    // Must append and never clear, since getSamplePoints has already emptied the arrays; params
    // may be null.
    virtual void appendSamplePoints(double from, double to, double approx,
                                    WzArray<WzGePoint2d>& points, WzArray<double>* params) const = 0;
};
