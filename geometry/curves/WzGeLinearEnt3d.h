#pragma once
// Public 3D straight entities: the infinite line, the ray and the segment. The
// point at parameter t is pointOnLine + t times the stored (unnormalised)
// direction.

#include "geometry/curves/WzGeCurve3d.h"

class WzGeLinearEnt3dImpl;
class WzGeLineSeg3dImpl;
class WzGePlanarEnt;

class WzGeLinearEnt3d : public WzGeCurve3d
{
public:
    WzGeLinearEnt3d(const WzGeLinearEnt3d&) = default;
    WzGeLinearEnt3d& operator=(const WzGeLinearEnt3d&) = default;

    // The single crossing point with a non-parallel entity that lies on both.
    bool intersectWith(const WzGeLinearEnt3d& other, WzGePoint3d& point,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // The crossing point with a plane; false when parallel or when the crossing
    // lies outside this entity (the point is still written then).
    bool intersectWith(const WzGePlanarEnt& plane, WzGePoint3d& point,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    using WzGeCurve3d::intersectWith;
    bool overlap(const WzGeLinearEnt3d& other, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isParallelTo(const WzGeLinearEnt3d& other, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isPerpendicularTo(const WzGeLinearEnt3d& other,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePlane& getPerpPlane(const WzGePoint3d& point, WzGePlane& plane) const;
    WzGePoint3d pointOnLine() const;
    // The unit direction (a zero direction as stored).
    WzGeVector3d direction() const;
    WzGeLine3d& getLine(WzGeLine3d& line) const;

protected:
    WzGeLinearEnt3d() noexcept = default;
    const WzGeLinearEnt3dImpl* linearImpl() const noexcept;
};

class WzGeLine3d : public WzGeLinearEnt3d
{
public:
    WzGeLine3d();
    WzGeLine3d(const WzGePoint3d& point, const WzGeVector3d& direction);
    WzGeLine3d(const WzGePoint3d& first, const WzGePoint3d& second);
    WzGeLine3d(const WzGeLine3d&) = default;
    // Copies the line's data into the implementation held when both hold
    // infinite lines; otherwise holds a copy of the source's implementation.
    WzGeLine3d& operator=(const WzGeLine3d& source);

    WzGeLine3d& set(const WzGePoint3d& point, const WzGeVector3d& direction);
    WzGeLine3d& set(const WzGePoint3d& first, const WzGePoint3d& second);

    // The coordinate axes; their implementations live in static storage.
    static const WzGeLine3d kXAxis;
    static const WzGeLine3d kYAxis;
    static const WzGeLine3d kZAxis;

private:
    struct StaticTag {};
    WzGeLine3d(StaticTag, WzGeLinearEnt3dImpl* pStatic) noexcept;
};

class WzGeRay3d : public WzGeLinearEnt3d
{
public:
    WzGeRay3d();
    WzGeRay3d(const WzGePoint3d& point, const WzGeVector3d& direction);
    WzGeRay3d(const WzGePoint3d& first, const WzGePoint3d& second);
    WzGeRay3d(const WzGeRay3d&) = default;
    WzGeRay3d& operator=(const WzGeRay3d&) = default;

    WzGeRay3d& set(const WzGePoint3d& point, const WzGeVector3d& direction);
    WzGeRay3d& set(const WzGePoint3d& first, const WzGePoint3d& second);
};

class WzGeLineSeg3d : public WzGeLinearEnt3d
{
public:
    WzGeLineSeg3d();
    WzGeLineSeg3d(const WzGePoint3d& start, const WzGePoint3d& end);
    WzGeLineSeg3d(const WzGePoint3d& point, const WzGeVector3d& vector);
    WzGeLineSeg3d(const WzGeLineSeg3d&) = default;
    WzGeLineSeg3d& operator=(const WzGeLineSeg3d&) = default;

    WzGeLineSeg3d& set(const WzGePoint3d& start, const WzGePoint3d& end);
    WzGeLineSeg3d& set(const WzGePoint3d& point, const WzGeVector3d& vector);

    WzGePlane& getBisector(WzGePlane& plane) const;
    WzGePoint3d pointAtFraction(double fraction) const;
    WzGePoint3d startPoint() const;
    WzGePoint3d midPoint() const;
    WzGePoint3d endPoint() const;

private:
    const WzGeLineSeg3dImpl* segImpl() const noexcept;
    WzGeLineSeg3dImpl* segImpl() noexcept;
};
