/*
 * Declares the virtual interface that a concrete 2D spline adds to what it inherits as a curve.
 * The two setters return the implementation by reference, so edits can be chained through the base
 * type.
 */
#pragma once
// Implementation base of spline-like 2D curves: sixteen spline operations, each
// a not-implemented default that the concrete classes override.

#include "geometry/curves/WzGeCurve2dImpl.h"

class WzGeKnotVector;

class WzGeSplineEnt2dImpl : public WzGeCurve2dImpl
{
public:
    WzGeSplineEnt2dImpl() noexcept = default;
    WzGeSplineEnt2dImpl(const WzGeSplineEnt2dImpl&) noexcept = default;
    WzGeSplineEnt2dImpl& operator=(const WzGeSplineEnt2dImpl&) noexcept = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;

    virtual bool isRational() const;
    virtual int degree() const;
    // By the usual B-spline convention the order is the degree plus one: a cubic has degree 3 and
    // order 4.
    virtual int order() const;
    virtual int numKnots() const;
    // Returned by reference, so an override has to refer to a knot vector that outlives the call.
    virtual const WzGeKnotVector& knots() const;
    virtual int numControlPoints() const;
    virtual int continuityAtKnot(int index, const WzGeTolerance& tol) const;
    virtual double startParam() const;
    virtual double endParam() const;
    virtual WzGePoint2d startPoint() const;
    virtual WzGePoint2d endPoint() const;
    virtual bool hasFitData() const;
    virtual double knotAt(int index) const;
    virtual WzGeSplineEnt2dImpl& setKnotAt(int index, double value);
    virtual WzGePoint2d controlPointAt(int index) const;
    virtual WzGeSplineEnt2dImpl& setControlPointAt(int index, const WzGePoint2d& point);
};
