#pragma once
// Implementation base of spline-like 3D curves: sixteen spline operations, each
// a not-implemented default that the concrete classes override.

#include "geometry/curves/WzGeCurve3dImpl.h"

class WzGeKnotVector;

class WzGeSplineEnt3dImpl : public WzGeCurve3dImpl
{
public:
    WzGeSplineEnt3dImpl() noexcept = default;
    WzGeSplineEnt3dImpl(const WzGeSplineEnt3dImpl&) noexcept = default;
    WzGeSplineEnt3dImpl& operator=(const WzGeSplineEnt3dImpl&) noexcept = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;

    virtual bool isRational() const;
    virtual int degree() const;
    virtual int order() const;
    virtual int numKnots() const;
    // When the error handler returns, an empty knot vector.
    virtual const WzGeKnotVector& knots() const;
    virtual int numControlPoints() const;
    virtual int continuityAtKnot(int index, const WzGeTolerance& tol) const;
    virtual double startParam() const;
    virtual double endParam() const;
    virtual WzGePoint3d startPoint() const;
    virtual WzGePoint3d endPoint() const;
    virtual bool hasFitData() const;
    virtual double knotAt(int index) const;
    virtual WzGeSplineEnt3dImpl& setKnotAt(int index, double value);
    virtual WzGePoint3d controlPointAt(int index) const;
    virtual WzGeSplineEnt3dImpl& setControlPointAt(int index, const WzGePoint3d& point);
};
