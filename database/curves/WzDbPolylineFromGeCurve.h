#pragma once
// The vertices a planar polyline takes from a geometry curve: a composite of
// line segments, circular arcs and geometry polylines, in the curve's plane.
// Everything is checked before a caller changes its polyline, so a refused
// curve leaves it as it was.

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"

class WzGeCurve3d;

struct WzPlanarPolylineData
{
    // Entity coordinates of the vertices and the bulge of each one's segment.
    WzArray<WzGePoint2d> points;
    WzArray<double> bulges;
    WzGeVector3d normal = WzGeVector3d(0.0, 0.0, 1.0);
    double elevation = 0.0;
};

// 152 for a curve that is not planar, 3 for a geometry polyline, 39 for
// another kind than a composite, 25 for a piece of another kind; 5 when the
// plane's normal cannot be normalised.
WzResult planarPolylineFromGeCurve(const WzGeCurve3d& curve, WzPlanarPolylineData& out);
