/*
 * Adapts an elliptical cone for tessellation and isoline drawing. Pole detection, counts and grids
 * follow the same shared rules as the circular cone, with the radius ratio standing in for the
 * base radius in the step limits. Isolines of constant v are drawn here as straight segments,
 * while those of constant u are left to the inherited drawing. The pole flags are computed once
 * and kept.
 */
#include "modeler/brep_render/tess/adapters/wrEllipConeImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/tess/adapters/wrAnalyticStepsImpl.h"
#include "modeler/brep_render/tess/adapters/wrCylindricalRulesImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"

namespace ras = wrAnalyticSteps;

wrEllipCone::wrEllipCone(WzGeEllipCone* pSurface) : wrGeSurfaceImpl<WzGeEllipCone>(pSurface) {}

bool wrEllipCone::isDegenerateSide(int mask)
{
    // The envelope and the apex parameter are evaluated on the first call only; later calls just
    // test the mask.
    if (poleFlags < 0) poleFlags = wrCylindricalRules::conePoleFlags(*surface, surface->apex());
    return (mask & poleFlags) != 0;
}

double wrEllipCone::seamJumpU()
{
    return std::numeric_limits<double>::infinity();
}

double wrEllipCone::seamJumpV()
{
    // An open cone gets an infinite threshold, so no step in v can count as crossing a seam.
    return surface->isClosedInV() ? ras::kTurnSeamJump : std::numeric_limits<double>::infinity();
}

int wrEllipCone::isolineCountU(const wrIsolineRequest& request)
{
    return wrCylindricalRules::isolineCountU(request, surface->isClosedInU());
}

int wrEllipCone::isolineCountV(const wrIsolineRequest& request)
{
    return ras::closedVCount(request, surface->isClosedInV());
}

bool wrEllipCone::isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request)
{
    if (request.perDirection) return ras::perDirectionGrid(pBox, grid, request, *surface);
    return wrCylindricalRules::isolineGrid(pBox, grid, isolineCountU(request), isolineCountV(request));
}

void wrEllipCone::computeMaxSteps(double& stepU, double& stepV)
{
    double c = 0.0, s = 0.0;
    surface->getHalfAngle(c, s);
    const double r = surface->radiusRatio();
    stepU = ras::lengthStep(renderSettings, r * c);
    // A limit missing from the settings is infinite and loses to the other one; with both missing,
    // the v step is unlimited.
    stepV = std::min(std::fabs(ras::chordAngle(renderSettings, r)), ras::normalAngleLimit(renderSettings));
}

void wrEllipCone::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    ras::drawSegment(*draw.rawGeometry(), surface->evalPoint(WzGePoint2d(ua, v)), surface->evalPoint(WzGePoint2d(ub, v)));
}

void wrEllipCone::vertexLoopParams(const WzGePoint3d& vertex, WzArray<WzGePoint2d>* pOut,
                                   const wrIsolineRequest* pRequest)
{
    // A vertex that is not finite has no parameter to run the loop at.
    if (!pOut || !isFinitePoint(vertex)) return;
    const double u0 = surface->paramOf(vertex).x;
    const double s = maxStepV(false, pRequest);
    // The two conditions cancel each other: a loop oriented to the surface runs upwards for a
    // positive half angle and downwards for a negative one, and the opposite orientation swaps
    // both. The position of the apex along the axis plays no part here.
    ras::appendVertexLoop(u0, s, (!orientToSurface) != (surface->halfAngle() < 0.0), *pOut);
}
