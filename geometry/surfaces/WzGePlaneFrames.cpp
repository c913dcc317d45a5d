// Value-type operations that need a plane or a line: plane frames, projections
// and coordinates in a plane.

#include <cmath>

#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/errors/WzError.h"

WzGeMatrix3d& WzGeMatrix3d::setToMirroring(const WzGeLine3d& line)
{
    const WzGeVector3d d = line.direction();
    const WzGeVector3d q = d.perpVector();
    const WzGeVector3d r = d.crossProduct(q);
    WzGeMatrix3d frame;
    frame.setCoordSystem(line.pointOnLine(), d, q, r);
    WzGeMatrix3d halfTurn;
    halfTurn.entry[1][1] = halfTurn.entry[2][2] = -1.0;
    *this = frame * halfTurn * frame.inverse();
    return *this;
}

WzGeMatrix3d WzGeMatrix3d::mirroring(const WzGeLine3d& line)
{
    WzGeMatrix3d m;
    return m.setToMirroring(line);
}

WzGeMatrix3d& WzGeMatrix3d::setToProjection(const WzGePlanarEnt& plane, const WzGeVector3d& direction)
{
    double a = 0.0, b = 0.0, c = 0.0, dd = 0.0;
    plane.getCoefficients(a, b, c, dd);
    const double n[3] = {a, b, c};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double k = a * d[0] + b * d[1] + c * d[2];
    double rows[3][4];
    bool finite = k != 0.0;
    for (int r = 0; r < 3 && finite; ++r)
    {
        for (int col = 0; col < 3; ++col)
            rows[r][col] = ((r == col ? k : 0.0) - d[r] * n[col]) / k;
        rows[r][3] = -d[r] * dd / k;
        for (double v : rows[r])
            finite = finite && std::isfinite(v);
    }
    if (!finite)
    {
        // A direction in the plane (or a zero one) projects nothing onto it:
        // rather than a matrix of infinities, the failure is reported.
        setToIdentity();
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 4; ++col)
            entry[r][col] = rows[r][col];
    return *this;
}

WzGeMatrix3d WzGeMatrix3d::projection(const WzGePlanarEnt& plane, const WzGeVector3d& direction)
{
    WzGeMatrix3d m;
    return m.setToProjection(plane, direction);
}

WzGeMatrix3d& WzGeMatrix3d::setToPlaneToWorld(const WzGePlanarEnt& plane)
{
    WzGePoint3d origin;
    WzGeVector3d u, v;
    plane.getCoordSystem(origin, u, v);
    return setCoordSystem(origin, u, v, plane.normal());
}

WzGeMatrix3d WzGeMatrix3d::planeToWorld(const WzGePlanarEnt& plane)
{
    WzGeMatrix3d m;
    return m.setToPlaneToWorld(plane);
}

WzGeMatrix3d& WzGeMatrix3d::setToWorldToPlane(const WzGePlanarEnt& plane)
{
    return setToPlaneToWorld(plane).invert();
}

WzGeMatrix3d WzGeMatrix3d::worldToPlane(const WzGePlanarEnt& plane)
{
    WzGeMatrix3d m;
    return m.setToWorldToPlane(plane);
}

WzGeVector2d WzGeVector3d::toPlaneCoords2d(const WzGePlanarEnt& plane) const
{
    WzGePoint3d origin;
    WzGeVector3d u, v;
    plane.getCoordSystem(origin, u, v);
    return WzGeVector2d(dotProduct(u), dotProduct(v));
}

double WzGeVector3d::angleOnPlane(const WzGePlanarEnt& plane) const
{
    return toPlaneCoords2d(plane).angle();
}

WzGePoint3d WzGePoint3d::orthoProject(const WzGePlanarEnt& plane) const
{
    WzGePoint3d result(0.0, 0.0, 0.0);
    WzGePoint3d projected;
    if (plane.project(*this, projected, WzGeSettings::defaultTolerance))
        result = projected;
    return result;
}

WzGePoint3d WzGePoint3d::project(const WzGePlanarEnt& plane, const WzGeVector3d& direction) const
{
    const WzGeLine3d line(*this, direction);
    WzGePoint3d result(0.0, 0.0, 0.0);
    WzGePoint3d crossing;
    if (!plane.intersectWith(line, crossing, WzGeSettings::defaultTolerance))
    {
        WzGeSettings::errorHandler(eInvalidAxis);
        return WzGePoint3d(0.0, 0.0, 0.0);
    }
    result = crossing;
    return result;
}

WzGePoint2d WzGePoint3d::toPlaneCoords2d(const WzGePlanarEnt& plane) const
{
    WzGePoint3d origin;
    WzGeVector3d u, v;
    plane.get(origin, u, v);
    const WzGeVector3d p = *this - origin;
    return WzGePoint2d(p.dotProduct(u), p.dotProduct(v));
}
