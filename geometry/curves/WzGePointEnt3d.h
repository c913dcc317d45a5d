#pragma once
// Public 3D point entities: a point on a curve at a parameter (the curve is not
// owned and must outlive the point) and a free-standing position.

#include "geometry/base/WzGeEntity3d.h"
#include "geometry/base/WzGePoint3d.h"

class WzGeCurve3d;
class WzGePointEnt3dImpl;
class WzGePointOnCurve3dImpl;
class WzGePosition3dImpl;

class WzGePointEnt3d : public WzGeEntity3d
{
public:
    WzGePointEnt3d(const WzGePointEnt3d&) = default;
    WzGePointEnt3d& operator=(const WzGePointEnt3d&) = default;

    WzGePoint3d point3d() const;
    operator WzGePoint3d() const { return point3d(); }

protected:
    WzGePointEnt3d() noexcept = default;
};

class WzGePointOnCurve3d : public WzGePointEnt3d
{
public:
    WzGePointOnCurve3d();
    explicit WzGePointOnCurve3d(const WzGeCurve3d& curve, double param = 0.0);
    WzGePointOnCurve3d(const WzGePointOnCurve3d&) = default;
    WzGePointOnCurve3d& operator=(const WzGePointOnCurve3d&) = default;

    const WzGeCurve3d* curve() const;
    double parameter() const;
    // The curve's point at the held parameter; without a curve the geometry
    // error handler gets 255 ("Not initialized yet").
    WzGePoint3d point() const;
    WzGePoint3d point(double param);
    WzGePoint3d point(const WzGeCurve3d& curve, double param);
    WzGeVector3d deriv(int order) const;
    WzGeVector3d deriv(int order, double param);
    bool isSingular(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    double curvature() const;
    double curvature(double param);
    WzGePointOnCurve3d& setCurve(const WzGeCurve3d& curve);
    WzGePointOnCurve3d& setParameter(double param);

private:
    const WzGePointOnCurve3dImpl* pocImpl() const noexcept;
    WzGePointOnCurve3dImpl* pocImpl() noexcept;
};

class WzGePosition3d : public WzGePointEnt3d
{
public:
    WzGePosition3d();
    explicit WzGePosition3d(const WzGePoint3d& point);
    WzGePosition3d(double x, double y, double z);
    WzGePosition3d(const WzGePosition3d&) = default;
    WzGePosition3d& operator=(const WzGePosition3d&) = default;

    WzGePosition3d& set(const WzGePoint3d& point);
    WzGePosition3d& set(double x, double y, double z);
};
