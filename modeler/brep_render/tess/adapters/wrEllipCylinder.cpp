/*
 * Adapts an elliptical cylinder for tessellation and isoline drawing. It has no poles, its only
 * possible seam is in v, and its counts and grids come from the rules shared with circular
 * cylinders. Only the straight isolines are drawn here; the curved ones use the inherited drawing.
 */
#include "modeler/brep_render/tess/adapters/wrEllipCylinderImpl.h"

#include <algorithm>
#include <limits>

#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/tess/adapters/wrAnalyticStepsImpl.h"
#include "modeler/brep_render/tess/adapters/wrCylindricalRulesImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"

namespace ras = wrAnalyticSteps;

wrEllipCylinder::wrEllipCylinder(WzGeEllipCylinder* pSurface) : wrGeSurfaceImpl<WzGeEllipCylinder>(pSurface) {}

bool wrEllipCylinder::isDegenerateSide(int)
{
    return false;
}

double wrEllipCylinder::seamJumpU()
{
    return std::numeric_limits<double>::infinity();
}

double wrEllipCylinder::seamJumpV()
{
    // Neighbouring samples are normally far less than three quarters of a turn apart, so a larger
    // jump in v marks a crossing from one end of the range to the other.
    return surface->isClosedInV() ? ras::kTurnSeamJump : std::numeric_limits<double>::infinity();
}

int wrEllipCylinder::isolineCountU(const wrIsolineRequest& request)
{
    return wrCylindricalRules::isolineCountU(request, surface->isClosedInU());
}

int wrEllipCylinder::isolineCountV(const wrIsolineRequest& request)
{
    return ras::closedVCount(request, surface->isClosedInV());
}

bool wrEllipCylinder::isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request)
{
    // The per-direction grid needs the face's box and reports true without one. The other grid
    // does not, because its u count is 0 here.
    if (request.perDirection) return ras::perDirectionGrid(pBox, grid, request, *surface);
    return wrCylindricalRules::isolineGrid(pBox, grid, isolineCountU(request), isolineCountV(request));
}

void wrEllipCylinder::computeMaxSteps(double& stepU, double& stepV)
{
    const double r = surface->radiusRatio();
    // With L = 1 and a radius ratio of 2, the u step is 0.5 / sqrt 2, about 0.354.
    stepU = ras::lengthStep(renderSettings, r);
    stepV = std::min(ras::chordAngle(renderSettings, r), ras::normalAngleLimit(renderSettings));
}

void wrEllipCylinder::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    ras::drawSegment(*draw.rawGeometry(), surface->evalPoint(WzGePoint2d(ua, v)), surface->evalPoint(WzGePoint2d(ub, v)));
}
