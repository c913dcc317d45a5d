#pragma once
// Implementation base of 3D curves: the curve operations with their defaults,
// either the not-implemented failure or a general algorithm built on the
// primitives a concrete curve provides (interval, point evaluation, end points).
// Only the operations the spline curves need are here so far.

#include "WzGePoint3d.h"
#include "WzGeVector3d.h"
#include "WzGeEntity3dImpl.h"
#include "runtime/WzArray.h"

class WzGeInterval;

class WzGeCurve3dImpl : public WzGeEntity3dImpl
{
public:
    WzGeCurve3dImpl() noexcept = default;
    WzGeCurve3dImpl(const WzGeCurve3dImpl&) noexcept = default;
    WzGeCurve3dImpl& operator=(const WzGeCurve3dImpl&) noexcept = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;

    virtual void getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const;
    virtual void getInterval(WzGeInterval& interval) const;
    virtual WzGeCurve3dImpl& reverseParam();
    virtual bool setInterval(const WzGeInterval& interval);
    virtual bool isOn(double param, const WzGeTolerance& tol) const;
    virtual double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const;
    // Start and end point equal within tol.pointValue.
    virtual bool isClosed(const WzGeTolerance& tol) const;
    virtual bool isPeriodic(double& period) const;
    // lengthBetween over the interval; not implemented for an unbounded one.
    virtual double length(const WzGeTolerance& tol) const;
    // Sum of the chords of the adaptive sampling.
    virtual double lengthBetween(double from, double to, const WzGeTolerance& tol) const;
    virtual bool isDegenerate(WzGeEntityKind& kind, const WzGeTolerance& tol) const;
    virtual bool hasStartPoint(WzGePoint3d& point) const;
    virtual bool hasEndPoint(WzGePoint3d& point) const;
    virtual WzGePoint3d evalPoint(double param, int numDerivs, WzArray<WzGeVector3d>& derivs) const;
    virtual WzGePoint3d evalPoint(double param) const;
    // Empties the outputs, then appendSamplePoints.
    void getSamplePoints(double from, double to, double approx, WzArray<WzGePoint3d>& points,
                         WzArray<double>* params) const;
    void getSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>* params) const;
    // `count` points evenly spaced over a bounded interval, both ends included
    // (the end left out on a closed periodic curve).
    virtual void appendSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>* params) const;
    // Adaptive chord-flatness subdivision within `approx`, in increasing parameter
    // order, both ends included.
    virtual void appendSamplePoints(double from, double to, double approx,
                                    WzArray<WzGePoint3d>& points, WzArray<double>* params) const;
};
