/*
 * Adapts a circular cylinder for tessellation and isoline drawing, with straight lines along u and
 * circles or arcs along v. It has no poles, and only v can have a seam, when the surface is closed
 * in that direction. Counts, grids and arcs come from the shared cylindrical rules, while the step
 * limits combine the settings with the cylinder's radius.
 */
#include "modeler/brep_render/tess/adapters/wrCylinderImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/tess/adapters/wrAnalyticStepsImpl.h"
#include "modeler/brep_render/tess/adapters/wrCylindricalRulesImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"

namespace ras = wrAnalyticSteps;

wrCylinder::wrCylinder(WzGeCylinder* pSurface) : wrGeSurfaceImpl<WzGeCylinder>(pSurface) {}

bool wrCylinder::isDegenerateSide(int)
{
    return false;
}

double wrCylinder::seamJumpU()
{
    // The surface does not wrap around along its axis, so no jump in u, however large, reaches the
    // threshold.
    return std::numeric_limits<double>::infinity();
}

double wrCylinder::seamJumpV()
{
    return surface->isClosedInV() ? ras::kTurnSeamJump : std::numeric_limits<double>::infinity();
}

int wrCylinder::isolineCountU(const wrIsolineRequest& request)
{
    return wrCylindricalRules::isolineCountU(request, surface->isClosedInU());
}

int wrCylinder::isolineCountV(const wrIsolineRequest& request)
{
    return ras::closedVCount(request, surface->isClosedInV());
}

bool wrCylinder::isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request)
{
    // Counts per direction fit the lines to the face's box. Otherwise the u count is 0 and the v
    // lines are spread over the whole turn from 0.
    if (request.perDirection) return ras::perDirectionGrid(pBox, grid, request, *surface);
    return wrCylindricalRules::isolineGrid(pBox, grid, isolineCountU(request), isolineCountV(request));
}

void wrCylinder::computeMaxSteps(double& stepU, double& stepV)
{
    const double r = surface->radius();
    stepU = ras::lengthStep(renderSettings, r);
    // The tighter limit wins: with L = 1, radius 1 and 15 degrees, the chord allows about 0.740
    // but the normal angle only 0.262.
    stepV = std::min(ras::chordAngle(renderSettings, r), ras::normalAngleLimit(renderSettings));
}

void wrCylinder::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    ras::drawSegment(*draw.rawGeometry(), surface->evalPoint(WzGePoint2d(ua, v)), surface->evalPoint(WzGePoint2d(ub, v)));
}

void wrCylinder::drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw)
{
    wrCylindricalRules::drawCircleOrArc(*surface, surface->axisOfSymmetry(), workArc, u, va, vb,
                                        *draw.rawGeometry());
}
