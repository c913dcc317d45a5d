/*
 * Answers the tessellator's questions about a circular cone: where it degenerates, how far apart
 * samples may be, where isolines run and how they are drawn. Most answers come from the rules
 * shared with the cylinder; the cone adds its apex, which can make one u side of the parameter box
 * a single point, and the path around a loop that is just a vertex. The pole flags are worked out
 * on first use and then kept, and arcs are built in one reused work object.
 */
#include "modeler/brep_render/tess/adapters/wrConeImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeTolerance.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/tess/adapters/wrAnalyticStepsImpl.h"
#include "modeler/brep_render/tess/adapters/wrCylindricalRulesImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"

namespace ras = wrAnalyticSteps;

wrCone::wrCone(WzGeCone* pSurface) : wrGeSurfaceImpl<WzGeCone>(pSurface) {}

bool wrCone::isDegenerateSide(int mask)
{
    // -1 means not worked out yet, while 0 is a valid result for an apex off the box's sides. The
    // flags are not refreshed if the surface changes later.
    if (poleFlags < 0) poleFlags = wrCylindricalRules::conePoleFlags(*surface, surface->apex());
    return (mask & poleFlags) != 0;
}

double wrCone::seamJumpU()
{
    return std::numeric_limits<double>::infinity();
}

double wrCone::seamJumpV()
{
    return surface->isClosedInV() ? ras::kTurnSeamJump : std::numeric_limits<double>::infinity();
}

int wrCone::isolineCountU(const wrIsolineRequest& request)
{
    return wrCylindricalRules::isolineCountU(request, surface->isClosedInU());
}

int wrCone::isolineCountV(const wrIsolineRequest& request)
{
    return ras::closedVCount(request, surface->isClosedInV());
}

bool wrCone::isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request)
{
    if (request.perDirection) return ras::perDirectionGrid(pBox, grid, request, *surface);
    // Here the per-direction flag is clear, so the u count is 0: only lines of constant v are laid
    // out, and a missing box is accepted.
    return wrCylindricalRules::isolineGrid(pBox, grid, isolineCountU(request), isolineCountV(request));
}

void wrCone::computeMaxSteps(double& stepU, double& stepV)
{
    double c = 0.0, s = 0.0;
    surface->getHalfAngle(c, s);
    const double r = surface->baseRadius();
    // The u step is measured against the base radius scaled by the first half-angle value, the v
    // step against the base radius itself.
    stepU = ras::lengthStep(renderSettings, r * c);
    stepV = std::min(std::fabs(ras::chordAngle(renderSettings, r)), ras::normalAngleLimit(renderSettings));
}

void wrCone::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    // A line of constant v on a cone is straight, so its two ends are enough.
    ras::drawSegment(*draw.rawGeometry(), surface->evalPoint(WzGePoint2d(ua, v)), surface->evalPoint(WzGePoint2d(ub, v)));
}

void wrCone::drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw)
{
    wrCylindricalRules::drawCircleOrArc(*surface, surface->axisOfSymmetry(), workArc, u, va, vb,
                                        *draw.rawGeometry());
}

void wrCone::vertexLoopParams(const WzGePoint3d& vertex, WzArray<WzGePoint2d>* pOut, const wrIsolineRequest* pRequest)
{
    // A vertex that is not finite has no parameter to run the loop at.
    if (!pOut || !isFinitePoint(vertex)) return;
    const double u0 = surface->paramOf(vertex).x;
    const double s = maxStepV(false, pRequest);
    double h = surface->halfAngle();
    const bool apexAlongAxis = (surface->apex() - surface->baseCenter()).dotProduct(surface->axisOfSymmetry()) > 0.0;
    // The sign of h records on which side of the base the apex lies relative to the normal. With
    // the apex along the axis, an outer normal and a half angle of 0.5, h becomes -0.5, and a loop
    // oriented to the surface runs downwards.
    if (apexAlongAxis == surface->isOuterNormal()) h = -h;
    ras::appendVertexLoop(u0, s, (!orientToSurface) != (h < 0.0), *pOut);
}

WzGePoint2d wrCone::paramOfPoint(const WzGePoint3d& point, double)
{
    return paramOfPointTol(point, WzGeTolerance(1e-10, 1e-10));
}
