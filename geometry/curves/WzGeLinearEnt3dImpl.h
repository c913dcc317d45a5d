/*
 * Keeps straight curves in one parametric form, so evaluation, closest points, lengths and the
 * parallel, perpendicular and crossing tests can be shared by a common base, while the concrete
 * classes supply what depends on where the entity ends. The direction is stored unnormalised and
 * sets the scale of the parameter, so a parameter is not a distance unless the direction has
 * length 1. Of the concrete classes only the segment adds state, a pair of parameter bounds that
 * must stay in step with the point and direction. The free functions at the end cross a segment
 * with a polyline, and there the two curves are parameterised differently.
 */
#pragma once
// Implementations of the 3D straight entities: the common base (a point and a
// direction, the point at parameter t being point + t direction), the bounded
// segment, the infinite line and the ray.

#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint3d.h"

#include <vector>

class WzGeLinearEnt3d;
class WzGePlanarEnt;

// Holds the infinite carrier line only. It has no field for an end, so a test that must respect a
// start or an end has to be overridden by the class that has one.
class WzGeLinearEnt3dImpl : public WzGeCurve3dImpl
{
public:
    WzGeLinearEnt3dImpl() = default;
    WzGeLinearEnt3dImpl(const WzGePoint3d& point, const WzGeVector3d& direction)
        : m_point(point), m_direction(direction) {}
    WzGeLinearEnt3dImpl(const WzGeLinearEnt3dImpl&) = default;
    WzGeLinearEnt3dImpl& operator=(const WzGeLinearEnt3dImpl&) = default;

    // This and type() are overridden again in each concrete class, so a new kind of linear entity
    // needs its own pair.
    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override;
    // Distance from the infinite line within tol.pointValue.
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    WzGeCurve3dImpl& reverseParam() override;
    // The foot of the perpendicular, clamped to the entity's interval.
    WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeCurve3dImpl::closestPointTo;
    // The box from the point to point + direction.
    WzGeBoundBlock3d boundBlock() const override;
    using WzGeCurve3dImpl::boundBlock;
    bool isOn(double param, const WzGeTolerance& tol) const override;
    bool isOn(const WzGePoint3d& point, double& param, const WzGeTolerance& tol) const override;
    // No test that the point is on the entity; 0 for a zero direction.
    double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const override;
    bool isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const override;
    // Length and parameter differ by the length of the stored direction: with direction (3,0,0),
    // moving 6 units along the entity changes the parameter by 2.
    double paramAtLength(double datum, double length, bool positiveDirection, double tol) const override;
    // On point + t direction the first derivative is the stored direction at any t, not a unit
    // vector, and the higher derivatives are zero.
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(double param) const override;

    // Left to the concrete classes.
    virtual bool isOn(const WzGePlanarEnt& plane, const WzGeTolerance& tol) const;
    virtual bool intersectWith(const WzGePlanarEnt& plane, WzGePoint3d& point, const WzGeTolerance& tol) const;
    // The single crossing point of two non-parallel entities.
    virtual bool intersectWith(const WzGeLinearEnt3dImpl& other, WzGePoint3d& point,
                               const WzGeTolerance& tol) const;
    using WzGeCurve3dImpl::intersectWith;
    // Two result points are needed because entities that cross when seen along the direction can
    // be apart in space. The x axis and a line parallel to y at height z = 5 through (0,0,5),
    // projected along z, meet at (0,0,0) on the first and (0,0,5) on the second.
    virtual bool projIntersectWith(const WzGeLinearEnt3dImpl& other, const WzGeVector3d& direction,
                                   WzGePoint3d& onThis, WzGePoint3d& onOther, const WzGeTolerance& tol) const;
    // The segment is the only class here that overrides this; the line and the ray use the base
    // body.
    virtual bool overlap(const WzGeLinearEnt3dImpl& other, const WzGeTolerance& tol) const;
    virtual bool isParallelTo(const WzGePlanarEnt& plane, const WzGeTolerance& tol) const;
    virtual bool isParallelTo(const WzGeLinearEnt3dImpl& other, const WzGeTolerance& tol) const;
    virtual bool isPerpendicularTo(const WzGePlanarEnt& plane, const WzGeTolerance& tol) const;
    virtual bool isPerpendicularTo(const WzGeLinearEnt3dImpl& other, const WzGeTolerance& tol) const;
    virtual bool isColinearTo(const WzGeLinearEnt3dImpl& other, const WzGeTolerance& tol) const;
    // The plane through the point whose normal is the (unnormalised) direction.
    virtual WzGePlane& getPerpPlane(const WzGePoint3d& point, WzGePlane& plane) const;
    virtual WzGePoint3d pointOnLine() const;
    // The unit direction; a zero direction is returned as stored.
    virtual WzGeVector3d direction() const;
    virtual WzGeLine3d& getLine(WzGeLine3d& line) const;

    // The stored data.
    const WzGePoint3d& basePoint() const noexcept { return m_point; }
    // Use this one, not direction(), when working with parameters: direction() returns a unit
    // vector and so loses the parameter scale. The reference is to the member itself, so it sees
    // later changes and must not outlive the object.
    const WzGeVector3d& rawDirection() const noexcept { return m_direction; }

protected:
    // Where the parameter is 0. For a segment this is the start point only while its lower bound
    // is 0.
    WzGePoint3d m_point;
    // The step for one unit of parameter. With point (1,0,0) and direction (3,0,0), parameter 0.5
    // gives (2.5,0,0). Rescaling this vector changes the parameter of each point, and for a
    // segment it also moves the ends unless the bounds are rescaled too.
    WzGeVector3d m_direction;
};

// Adds bounds to the base's line, so the entity is a point, a direction and an interval together.
// Code that reads only the point and direction sees the carrier line, not the segment.
class WzGeLineSeg3dImpl : public WzGeLinearEnt3dImpl
{
    // Takes the class's own name, so each concrete class repeats it instead of inheriting it from
    // the base.
    WZ_GE_POOLED_IMPL(WzGeLineSeg3dImpl)

public:
    WzGeLineSeg3dImpl() = default;
    // The bounds already hold their defaults of 0 and 1 when set() runs, because member
    // initialisers come before the constructor body.
    WzGeLineSeg3dImpl(const WzGePoint3d& start, const WzGePoint3d& end) { set(start, end); }
    WzGeLineSeg3dImpl(const WzGePoint3d& point, const WzGeVector3d& vector) { set(point, vector); }
    WzGeLineSeg3dImpl(const WzGeLineSeg3dImpl&) = default;
    WzGeLineSeg3dImpl& operator=(const WzGeLineSeg3dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override;
    // The base test accepts the whole infinite line. For a segment from (0,0,0) to (10,0,0) the
    // point (12,0,0) passes that test although it lies beyond the end, so the segment needs its
    // own. Declaring it hides the other isOn overloads, which the using declaration brings back.
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeLinearEnt3dImpl::isOn;
    void getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const override;
    void getInterval(WzGeInterval& interval) const override;
    // Overridden because reversing affects the bounds as well as the direction; changing one
    // without the other would leave a different piece of the line.
    WzGeCurve3dImpl& reverseParam() override;
    bool setInterval(const WzGeInterval& interval) override;
    WzGeCurve3dImpl& setInterval() override;
    // Beyond an end, the distance is to that end and not to the carrier line. From (12,3,0) to the
    // segment (0,0,0) to (10,0,0) it is the square root of 13, not 3.
    double distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeLinearEnt3dImpl::distanceTo;
    // Whether the foot of the perpendicular from the point lies on the segment.
    bool getNormalPoint(const WzGePoint3d& point, WzGePointOnCurve3d& onThis,
                        const WzGeTolerance& tol) const override;
    double length(const WzGeTolerance& tol) const override;
    // The parameters are not lengths: between 0.2 and 0.7 on a direction of length 10 the length
    // is 5.
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;
    using WzGeLinearEnt3dImpl::appendSamplePoints;
    // Isolated crossings are described by a point and a parameter on each curve. A shared stretch
    // has no single point, so it is described by an interval on each curve instead.
    bool intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnThis,
                       WzArray<double>& paramsOnOther, WzArray<WzGeInterval>& overlapsOnThis,
                       WzArray<WzGeInterval>& overlapsOnOther, const WzGeTolerance& tol) const override;
    using WzGeLinearEnt3dImpl::intersectWith;
    bool overlap(const WzGeLinearEnt3dImpl& other, const WzGeTolerance& tol) const override;
    // Normalised against the zero tolerance: a zero direction stays zero.
    WzGeVector3d direction() const override;

    WzGePlane& getBisector(WzGePlane& plane) const;
    WzGePoint3d pointAtFraction(double fraction) const;
    WzGePoint3d startPoint() const;
    WzGePoint3d midPoint() const;
    WzGePoint3d endPoint() const;
    WzGeLineSeg3dImpl& set(const WzGePoint3d& start, const WzGePoint3d& end);
    WzGeLineSeg3dImpl& set(const WzGePoint3d& point, const WzGeVector3d& vector);

    double startParam() const noexcept { return m_startParam; }
    double endParam() const noexcept { return m_endParam; }

private:
    // The bounds are values of t in point + t direction. With point (0,0,0) and direction
    // (10,0,0), bounds 0.2 and 0.7 give the piece from x = 2 to x = 7. The defaults 0 and 1 make
    // the ends the stored point and that point plus the direction.
    double m_startParam = 0.0;
    double m_endParam = 1.0;
};

// Adds no data to the base, only the answers that suit an unbounded curve.
class WzGeLine3dImpl : public WzGeLinearEnt3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeLine3dImpl)

public:
    WzGeLine3dImpl() = default;
    WzGeLine3dImpl(const WzGePoint3d& point, const WzGeVector3d& vector) : WzGeLinearEnt3dImpl(point, vector) {}
    // The difference is not normalised, so the first point has parameter 0 and the second has
    // parameter 1.
    WzGeLine3dImpl(const WzGePoint3d& first, const WzGePoint3d& second)
        : WzGeLinearEnt3dImpl(first, second - first) {}
    // From any 3D linear entity: its point and direction.
    explicit WzGeLine3dImpl(const WzGeLinearEnt3dImpl& source)
        : WzGeLinearEnt3dImpl(source.basePoint(), source.rawDirection()) {}
    // Copying a line chooses this constructor over the one taking any linear entity, because the
    // exact type is the better match. The other one drops a segment's bounds but keeps the
    // parameter of each point, since it takes the raw direction.
    WzGeLine3dImpl(const WzGeLine3dImpl&) = default;
    WzGeLine3dImpl& operator=(const WzGeLine3dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeLinearEnt3dImpl::isOn;
    void getInterval(WzGeInterval& interval) const override;
    using WzGeLinearEnt3dImpl::getInterval;
    void getClosestPointTo(const WzGeCurve3d& curve, WzGePointOnCurve3d& onThis, WzGePointOnCurve3d& onOther,
                           const WzGeTolerance& tol) const override;
    void getClosestPointTo(const WzGePoint3d& point, WzGePointOnCurve3d& onThis,
                           const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;
    using WzGeLinearEnt3dImpl::appendSamplePoints;
    bool intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnThis,
                       WzArray<double>& paramsOnOther, WzArray<WzGeInterval>& overlapsOnThis,
                       WzArray<WzGeInterval>& overlapsOnOther, const WzGeTolerance& tol) const override;
    using WzGeLinearEnt3dImpl::intersectWith;

    WzGeLine3dImpl& set(const WzGePoint3d& first, const WzGePoint3d& second);
    WzGeLine3dImpl& set(const WzGePoint3d& point, const WzGeVector3d& vector);
};

// Has the same data as the line but is limited on one side. Unlike the segment and the line, it
// does not override appendSamplePoints or the intersection with a general curve, so those calls
// run the inherited bodies.
class WzGeRay3dImpl : public WzGeLinearEnt3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeRay3dImpl)

public:
    WzGeRay3dImpl() = default;
    WzGeRay3dImpl(const WzGePoint3d& point, const WzGeVector3d& vector) : WzGeLinearEnt3dImpl(point, vector) {}
    // The second point fixes the direction and the parameter scale but is not an end: the ray
    // passes it at parameter 1 and goes on.
    WzGeRay3dImpl(const WzGePoint3d& first, const WzGePoint3d& second)
        : WzGeLinearEnt3dImpl(first, second - first) {}
    WzGeRay3dImpl(const WzGeRay3dImpl&) = default;
    WzGeRay3dImpl& operator=(const WzGeRay3dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    // The base test would also accept points behind the start. For a ray from (0,0,0) along
    // (1,0,0), the point (-1,0,0) is on the carrier line at parameter -1 but not on the ray.
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeLinearEnt3dImpl::isOn;
    void getInterval(WzGeInterval& interval) const override;
    using WzGeLinearEnt3dImpl::getInterval;
    bool isPeriodic(double& period) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;

    WzGeRay3dImpl& set(const WzGePoint3d& first, const WzGePoint3d& second);
    WzGeRay3dImpl& set(const WzGePoint3d& point, const WzGeVector3d& vector);
};

// A segment with any 3D curve (the dispatch by the other curve's kind), and the
// step for a polyline given by its vertices, which the 3D polyline shares: the
// parameter on the polyline is the length along it from its first vertex.
//
// With `candidates` only those segments of the polyline are tried (increasing
// indices; the others are known to be apart), `lengthsBefore` giving the
// polyline length before each vertex.
bool intersectSegmentWithPolyline(const WzGeLineSeg3dImpl& segment, const WzGePoint3d* vertices,
                                  unsigned count, WzArray<WzGePoint3d>& points,
                                  WzArray<double>& paramsOnSegment, WzArray<double>& paramsOnPolyline,
                                  const WzGeTolerance& tol);
bool intersectSegmentWithPolyline(const WzGeLineSeg3dImpl& segment, const WzGePoint3d* vertices,
                                  unsigned count, WzArray<WzGePoint3d>& points,
                                  WzArray<double>& paramsOnSegment, WzArray<double>& paramsOnPolyline,
                                  const WzGeTolerance& tol, const std::vector<unsigned>* candidates,
                                  const double* lengthsBefore);
