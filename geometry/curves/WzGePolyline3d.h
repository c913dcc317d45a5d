#pragma once
// Public 3D polyline parameterised by arc length. Its implementation is not
// built yet: constructing one raises the not-implemented failure, and so do
// its own operations (with a handler that returns, they give the origin, 0 or
// the handle).

#include "geometry/nurbs/WzGeSplineEnt3d.h"
#include "runtime/WzArray.h"

class WzGePolyline3d : public WzGeSplineEnt3d
{
public:
    explicit WzGePolyline3d(const WzArray<WzGePoint3d>& points);
    WzGePolyline3d(int count, const WzGePoint3d* points);
    WzGePolyline3d(const WzGeCurve3d& curve, double approximation);
    WzGePolyline3d(const WzGePolyline3d&) = default;
    WzGePolyline3d& operator=(const WzGePolyline3d&) = default;

    int numFitPoints() const;
    WzGePoint3d fitPointAt(int index) const;
    WzGePoint3d vertexAt(int index) const;
    WzGePoint3d evalPointAndSegment(double param, int& segment) const;
};
