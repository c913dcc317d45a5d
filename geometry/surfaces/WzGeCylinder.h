#pragma once
// Public circular cylinder: forwards to WzGeCylinderImpl (or its reparametrised
// form).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeInterval;
class WzGeLinearEnt3d;
class WzGeCylinderImpl;

class WzGeCylinder : public WzGeSurface
{
public:
    // Radius 2 about the origin, axis (0, 1, 0), reference axis (1, 0, 0),
    // unbounded height, the whole angle.
    WzGeCylinder();
    // The full definition: radius, origin, axis, reference axis, the height
    // along the axis, start and end angle about it. The radius is stored
    // positive; a negative one does not turn the normals inward.
    WzGeCylinder(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis, const WzGeVector3d& refAxis,
                 const WzGeInterval& height, double startAngle, double endAngle);
    WzGeCylinder(const WzGeCylinder&) = default;
    WzGeCylinder& operator=(const WzGeCylinder&) = default;

    double radius() const;
    WzGePoint3d origin() const;
    void getAngles(double& start, double& end) const;
    void getHeight(WzGeInterval& height) const;
    double heightAt(double u) const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d refAxis() const;
    bool isOuterNormal() const;
    // Closed when the angle spans 2 pi (within 1e-10); the tolerance is not used.
    bool isClosed(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGeCylinder& setRadius(double radius);
    WzGeCylinder& setAngles(double start, double end);
    WzGeCylinder& setHeight(const WzGeInterval& height);
    WzGeCylinder& set(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis);
    WzGeCylinder& set(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis,
                      const WzGeVector3d& refAxis, const WzGeInterval& height, double startAngle, double endAngle);
    // Normals point away from the axis when true (unless reversed).
    WzGeCylinder& setOuterNormal(bool outer);
    bool intersectWith(const WzGeLinearEnt3d& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

private:
    const WzGeCylinderImpl* cylinderImpl() const noexcept;
    WzGeCylinderImpl* cylinderImpl() noexcept;
};
