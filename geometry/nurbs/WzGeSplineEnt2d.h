/*
 * Gives callers read access to a 2D spline's degree, knots, parameter range and control points,
 * plus one setter that moves a control point. Construction from nothing is protected, so an object
 * starts in a derived class or as a copy of an existing one.
 */
#pragma once
// Public 2D spline curve: forwards its spline queries to its implementation
// (WzGeSplineEnt2dImpl).

#include "geometry/curves/WzGeCurve2d.h"

class WzGeKnotVector;
class WzGeSplineEnt2dImpl;

class WzGeSplineEnt2d : public WzGeCurve2d
{
public:
    WzGeSplineEnt2d(const WzGeSplineEnt2d&) = default;
    WzGeSplineEnt2d& operator=(const WzGeSplineEnt2d&) = default;

    bool isRational() const;
    int degree() const;
    int order() const;
    int numKnots() const;
    const WzGeKnotVector& knots() const;
    int numControlPoints() const;
    double startParam() const;
    double endParam() const;
    WzGePoint2d startPoint() const;
    WzGePoint2d endPoint() const;
    bool hasFitData() const;
    double knotAt(int index) const;
    WzGePoint2d controlPointAt(int index) const;
    WzGeSplineEnt2d& setControlPointAt(int index, const WzGePoint2d& point);

protected:
    WzGeSplineEnt2d() noexcept = default;
    // The const overload hands out a const implementation, so const queries cannot reach its
    // setters.
    const WzGeSplineEnt2dImpl* splineImpl() const noexcept;
    WzGeSplineEnt2dImpl* splineImpl() noexcept;
};
