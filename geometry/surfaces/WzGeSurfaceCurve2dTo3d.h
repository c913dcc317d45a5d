#pragma once
// Public 3D curve traced on a surface by a 2D curve in its parameter space.
// Its implementation is not built yet: constructing one raises the
// not-implemented failure (with a handler that returns, the handle holds the
// curve base, whose operations raise the same failure).

#include "geometry/curves/WzGeCurve3d.h"

class WzGeCurve2d;
class WzGeSurface;

class WzGeSurfaceCurve2dTo3d : public WzGeCurve3d
{
public:
    WzGeSurfaceCurve2dTo3d(const WzGeCurve2d& curve, const WzGeSurface& surface);
    WzGeSurfaceCurve2dTo3d(const WzGeSurfaceCurve2dTo3d&) = default;
    WzGeSurfaceCurve2dTo3d& operator=(const WzGeSurfaceCurve2dTo3d&) = default;
};
