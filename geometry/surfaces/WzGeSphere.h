/*
 * Declares a sphere patch as a surface: u is latitude and v is longitude, both in radians,
 * measured from a north axis and a reference axis. It adds no data of its own; the state sits in
 * the implementation held by the base class.
 */
#pragma once
// Public sphere: forwards to WzGeSphereImpl (or its reparametrised form).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeLinearEnt3d;
class WzGeSphereImpl;

class WzGeSphere : public WzGeSurface
{
public:
    // Radius 1 about the origin, north (0, 1, 0), reference (1, 0, 0), the
    // whole sphere.
    WzGeSphere();
    WzGeSphere(double radius, const WzGePoint3d& center);
    // The axes are normalised but not made perpendicular, so the caller must pass perpendicular
    // ones to get a true sphere.
    WzGeSphere(double radius, const WzGePoint3d& center, const WzGeVector3d& northAxis, const WzGeVector3d& refAxis,
               double startAngleU, double endAngleU, double startAngleV, double endAngleV);
    WzGeSphere(const WzGeSphere&) = default;
    WzGeSphere& operator=(const WzGeSphere&) = default;

    // The magnitude only. The sign given to setRadius shows up in isOuterNormal instead.
    double radius() const;
    WzGePoint3d center() const;
    void getAnglesInU(double& start, double& end) const;
    void getAnglesInV(double& start, double& end) const;
    WzGeVector3d northAxis() const;
    WzGeVector3d refAxis() const;
    WzGePoint3d northPole() const;
    WzGePoint3d southPole() const;
    bool isOuterNormal() const;
    // Looks at the longitude range alone; a full turn counts as closed even when the latitudes are
    // cut short.
    bool isClosed(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGeSphere& setRadius(double radius);
    WzGeSphere& setAnglesInU(double start, double end);
    WzGeSphere& setAnglesInV(double start, double end);
    WzGeSphere& set(double radius, const WzGePoint3d& center);
    WzGeSphere& set(double radius, const WzGePoint3d& center, const WzGeVector3d& northAxis,
                    const WzGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                    double endAngleV);
    // Tests the whole sphere and the unbounded line, whatever the angle ranges are.
    bool intersectWith(const WzGeLinearEnt3d& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isReverseV() const;
    WzGeSphere& setReverseV(bool reverse);

private:
    const WzGeSphereImpl* sphereImpl() const noexcept;
    WzGeSphereImpl* sphereImpl() noexcept;
};
