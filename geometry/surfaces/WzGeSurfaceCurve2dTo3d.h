#pragma once
// Public 3D curve traced on a surface by a 2D curve in its parameter space:
// the point at t is the surface's point at the 2D curve's point C(t). It keeps
// its own copies of both. Forwards to WzGeSurfaceCurve2dTo3dImpl.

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
