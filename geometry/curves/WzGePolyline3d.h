#pragma once
// Public 3D polyline parameterised by arc length: forwards to
// WzGePolyline3dImpl.

#include "geometry/nurbs/WzGeSplineEnt3d.h"
#include "runtime/objects/WzArray.h"

class WzGePolyline3dImpl;

class WzGePolyline3d : public WzGeSplineEnt3d
{
public:
    explicit WzGePolyline3d(const WzArray<WzGePoint3d>& points);
    WzGePolyline3d(int count, const WzGePoint3d* points);
    // The samples of a bounded curve within the approximation.
    WzGePolyline3d(const WzGeCurve3d& curve, double approximation);
    WzGePolyline3d(const WzGePolyline3d&) = default;
    WzGePolyline3d& operator=(const WzGePolyline3d&) = default;

    int numFitPoints() const;
    WzGePoint3d fitPointAt(int index) const;
    WzGePolyline3d& setFitPointAt(int index, const WzGePoint3d& point);
    WzGePoint3d vertexAt(int index) const;
    // The point at the parameter and the index of the segment it lies on.
    WzGePoint3d evalPointAndSegment(double param, int& segment) const;

private:
    const WzGePolyline3dImpl* polyImpl() const noexcept;
    WzGePolyline3dImpl* polyImpl() noexcept;
};
