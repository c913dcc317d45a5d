#pragma once
// Public flat surfaces: the planar entity and the infinite plane.

#include "geometry/surfaces/WzGeSurface.h"

class WzGePlanarEntImpl;
class WzGePlaneImpl;
class WzGeLinearEnt3d;
class WzGeLine3d;

class WzGePlanarEnt : public WzGeSurface
{
public:
    WzGePlanarEnt(const WzGePlanarEnt&) = default;
    WzGePlanarEnt& operator=(const WzGePlanarEnt&) = default;

    // The crossing point with a linear entity (written also when it lies outside
    // the entity); false when parallel or outside.
    bool intersectWith(const WzGeLinearEnt3d& line, WzGePoint3d& point,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePoint3d closestPointTo(const WzGeLinearEnt3d& line, WzGePoint3d& pointOnLine,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePoint3d closestPointTo(const WzGePlanarEnt& other, WzGePoint3d& pointOnOther,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    using WzGeSurface::closestPointTo;
    bool isParallelTo(const WzGePlanarEnt& other, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isParallelTo(const WzGeLinearEnt3d& line, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isPerpendicularTo(const WzGePlanarEnt& other,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isPerpendicularTo(const WzGeLinearEnt3d& line,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isCoplanarTo(const WzGePlanarEnt& other, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    void get(WzGePoint3d& uPoint, WzGePoint3d& origin, WzGePoint3d& vPoint) const;
    void get(WzGePoint3d& origin, WzGeVector3d& uAxis, WzGeVector3d& vAxis) const;
    WzGePoint3d pointOnPlane() const;
    // The unit normal.
    WzGeVector3d normal() const;
    void getCoefficients(double& a, double& b, double& c, double& d) const;
    // The origin and the unit axes.
    void getCoordSystem(WzGePoint3d& origin, WzGeVector3d& uAxis, WzGeVector3d& vAxis) const;
    double signedDistanceTo(const WzGePoint3d& point) const;

protected:
    WzGePlanarEnt() noexcept = default;
    const WzGePlanarEntImpl* planarImpl() const noexcept;
};

class WzGePlane : public WzGePlanarEnt
{
public:
    // The XY plane (a pooled copy, not the global one).
    WzGePlane();
    WzGePlane(const WzGePoint3d& point, const WzGeVector3d& normal);
    // The second point is the origin; the axes run from it to the other two.
    WzGePlane(const WzGePoint3d& uPoint, const WzGePoint3d& origin, const WzGePoint3d& vPoint);
    WzGePlane(const WzGePoint3d& origin, const WzGeVector3d& uAxis, const WzGeVector3d& vAxis);
    // The plane a x + b y + c z + d = 0.
    WzGePlane(double a, double b, double c, double d);
    WzGePlane(const WzGePlane&) = default;
    // Copies the plane's data into the implementation held when both hold
    // planes; otherwise holds a copy of the source's implementation.
    WzGePlane& operator=(const WzGePlane& source);

    WzGePlane& set(const WzGePoint3d& point, const WzGeVector3d& normal);
    WzGePlane& set(const WzGePoint3d& uPoint, const WzGePoint3d& origin, const WzGePoint3d& vPoint);
    WzGePlane& set(const WzGePoint3d& origin, const WzGeVector3d& uAxis, const WzGeVector3d& vAxis);
    WzGePlane& set(double a, double b, double c, double d);

    // The line common to both planes; false for parallel planes.
    bool intersectWith(const WzGePlane& other, WzGeLine3d& line,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Where the line through the point along the direction meets the plane;
    // false when parallel (|normal . direction| below `tol`).
    bool intersectWith(const WzGePoint3d& point, const WzGeVector3d& direction, WzGePoint3d& result,
                       double tol = 1e-10) const;
    using WzGePlanarEnt::intersectWith;

    // The coordinate planes; their implementations live in static storage.
    static const WzGePlane kXYPlane;
    static const WzGePlane kYZPlane;
    static const WzGePlane kZXPlane;

private:
    struct StaticTag {};
    WzGePlane(StaticTag, WzGePlaneImpl* pStatic) noexcept;
    WzGePlaneImpl* planeImpl() noexcept;
    const WzGePlaneImpl* planeImpl() const noexcept;
};
