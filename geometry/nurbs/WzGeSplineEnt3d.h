/*
 * Offers callers the queries of a 3D spline together with setters for single knots and control
 * points. A derived class supplies the implementation object through the protected constructor.
 */
#pragma once
// Public 3D spline curve: forwards its spline queries to its implementation
// (WzGeSplineEnt3dImpl).

#include "geometry/curves/WzGeCurve3d.h"

class WzGeKnotVector;
class WzGeSplineEnt3dImpl;

class WzGeSplineEnt3d : public WzGeCurve3d
{
public:
    WzGeSplineEnt3d(const WzGeSplineEnt3d&) = default;
    WzGeSplineEnt3d& operator=(const WzGeSplineEnt3d&) = default;

    bool isRational() const;
    int degree() const;
    int order() const;
    int numKnots() const;
    const WzGeKnotVector& knots() const;
    int numControlPoints() const;
    // The default argument is evaluated at each call, so a call without a tolerance uses the value
    // the global setting has at that moment.
    int continuityAtKnot(int index, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    double startParam() const;
    double endParam() const;
    WzGePoint3d startPoint() const;
    WzGePoint3d endPoint() const;
    bool hasFitData() const;
    double knotAt(int index) const;
    WzGeSplineEnt3d& setKnotAt(int index, double value);
    WzGePoint3d controlPointAt(int index) const;
    WzGeSplineEnt3d& setControlPointAt(int index, const WzGePoint3d& point);

protected:
    // Explicit, so that a bare implementation pointer never turns into a curve by implicit
    // conversion.
    explicit WzGeSplineEnt3d(WzGeSplineEnt3dImpl* pImpl) noexcept;
    const WzGeSplineEnt3dImpl* splineImpl() const noexcept;
    WzGeSplineEnt3dImpl* splineImpl() noexcept;
};
