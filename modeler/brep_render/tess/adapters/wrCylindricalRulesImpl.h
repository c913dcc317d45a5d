#pragma once
// The rules that cylinders and cones share: their u isoline count, their
// isoline grid and the full circle or arc of a v isoline.

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeCircArc3d;
class WzGeSurface;
class WzGiGeometry;
struct wrIsolineRequest;
struct wrParamBox;
struct wrParamGrid;

namespace wrCylindricalRules
{
// Flag set: cu when closed in u, else cu + 1; flag clear: 0.
int isolineCountU(const wrIsolineRequest& request, bool closedInU) noexcept;
// True without a box when nu is not 0.
bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, int nu, int nv) noexcept;
// A full turn (-pi to pi) is a circle about the axis, anything else the arc
// through its ends and middle.
void drawCircleOrArc(const WzGeSurface& surface, const WzGeVector3d& axis, WzGeCircArc3d& workArc, double u,
                     double va, double vb, WzGiGeometry& geometry);
// The pole bits of a cone: the side of the parameter box its apex lies on.
int conePoleFlags(const WzGeSurface& surface, const WzGePoint3d& apex);
} // namespace wrCylindricalRules
