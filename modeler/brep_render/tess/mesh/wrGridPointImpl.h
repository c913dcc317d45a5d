#pragma once
// A point of the NURBS grid's output: its parameters, whether its 3D point
// is known already, and whether it lies on the face's boundary.

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"

struct wrGridPoint
{
    WzGePoint2d uv;
    bool hasPoint = false;
    bool onBoundary = false;
    WzGePoint3d point;
};
