/*
 * Declares the 2D point classes as handles over an implementation object. A curve has to be
 * supplied, by the constructor, setCurve or the point overload that takes one, before a point on a
 * curve is evaluated.
 */
#pragma once
// Public 2D point entities: a point on a 2D curve at a parameter (the curve is
// not owned and must outlive the point).

#include "geometry/base/WzGeEntity2d.h"
#include "geometry/base/WzGePoint2d.h"

class WzGeCurve2d;
class WzGePointOnCurve2dImpl;

class WzGePointEnt2d : public WzGeEntity2d
{
public:
    WzGePointEnt2d(const WzGePointEnt2d&) = default;
    WzGePointEnt2d& operator=(const WzGePointEnt2d&) = default;

    WzGePoint2d point2d() const;

protected:
    // Protected because it attaches no implementation: the derived constructor must do that before
    // a call is forwarded.
    WzGePointEnt2d() noexcept = default;
};

class WzGePointOnCurve2d : public WzGePointEnt2d
{
public:
    WzGePointOnCurve2d();
    explicit WzGePointOnCurve2d(const WzGeCurve2d& curve, double param = 0.0);
    WzGePointOnCurve2d(const WzGePointOnCurve2d&) = default;
    WzGePointOnCurve2d& operator=(const WzGePointOnCurve2d&) = default;

    const WzGeCurve2d* curve() const;
    double parameter() const;
    WzGePoint2d point() const;
    // Not const: the parameter is stored and used by later calls.
    WzGePoint2d point(double param);
    // Stores the curve's address as well as the parameter.
    WzGePoint2d point(const WzGeCurve2d& curve, double param);
    WzGeVector2d deriv(int order) const;
    WzGeVector2d deriv(int order, double param);
    double curvature() const;
    WzGePointOnCurve2d& setCurve(const WzGeCurve2d& curve);
    WzGePointOnCurve2d& setParameter(double param);

private:
    const WzGePointOnCurve2dImpl* pocImpl() const noexcept;
    WzGePointOnCurve2dImpl* pocImpl() noexcept;
};
