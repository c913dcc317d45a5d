#pragma once
// Implementation of the 3D polyline: vertices joined by straight segments,
// parameterised by arc length from 0 at the first vertex. The curve base also
// approximates any bounded curve by one of these and asks it for boxes,
// planarity, straightness, area and intersections.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/nurbs/WzGeSplineEnt3dImpl.h"

class WzGePolyline3dImpl : public WzGeSplineEnt3dImpl
{
    WZ_GE_POOLED_IMPL(WzGePolyline3dImpl)

public:
    WzGePolyline3dImpl() = default;
    WzGePolyline3dImpl(const WzGePolyline3dImpl&) = default;
    WzGePolyline3dImpl& operator=(const WzGePolyline3dImpl&) = default;
    // Shares the array.
    explicit WzGePolyline3dImpl(const WzArray<WzGePoint3d>& points);
    // Copies the block; a negative count or a null block with a count reports 5.
    WzGePolyline3dImpl(int count, const WzGePoint3d* points);
    // The samples of the curve over its interval; an unbounded curve reports 5
    // and leaves the polyline empty.
    WzGePolyline3dImpl(const WzGeCurve3dImpl& curve, double approximation);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;

    void getInterval(WzGeInterval& interval) const override;
    using WzGeCurve3dImpl::getInterval;
    // The box of the vertices; no vertex raises the index error.
    WzGeBoundBlock3d orthoBoundBlock() const override;
    using WzGeCurve3dImpl::orthoBoundBlock;
    double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const override;
    bool isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    double paramAtLength(double datum, double length, bool positiveDirection, double tol) const override;
    bool area(double from, double to, double& value, const WzGeTolerance& tol) const override;
    void getSplitCurves(double param, WzGeCurve3d*& piece1, WzGeCurve3d*& piece2) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(double param) const override;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;
    using WzGeCurve3dImpl::appendSamplePoints;
    bool intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnThis,
                       WzArray<double>& paramsOnOther, WzArray<WzGeInterval>& overlapsOnThis,
                       WzArray<WzGeInterval>& overlapsOnOther, const WzGeTolerance& tol) const override;

    int numFitPoints() const;
    // An index outside the vertices raises the index error.
    WzGePoint3d fitPointAt(int index) const;
    // An index outside the vertices reports 5; the lengths and the interval
    // follow the new vertex.
    bool setFitPointAt(int index, const WzGePoint3d& point);

    // The point at the parameter and the index of its segment (untouched when
    // the parameter lies outside the polyline, which reports 5).
    WzGePoint3d evalPointAndSegment(double param, int& segment) const;
    const WzArray<WzGePoint3d>& vertices() const noexcept { return m_points; }
    // Polyline length before each vertex (vertex count entries).
    const WzArray<double>& lengthsBefore() const noexcept { return m_before; }

private:
    void refreshLengths();
    // Index of the segment the derivative evaluation uses, or -1.
    int derivativeSegment(double param) const;
    bool planeOfVertices(WzGePlane& plane, const WzGeTolerance& tol) const;

    WzGeInterval m_interval{1e-12};
    WzArray<WzGePoint3d> m_points;
    WzArray<double> m_lengths;
    WzArray<double> m_before;
};

// Area of the polygon p0 .. pk closed by the chord back to p0 (half the length
// of the summed cross products fanned from p0).
double wzGeFanArea(const WzGePoint3d* points, unsigned count);
