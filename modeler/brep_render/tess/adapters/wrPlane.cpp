/*
 * Answers tessellation and isoline queries for a plane, where no side collapses and no direction
 * wraps round. The seam thresholds are therefore infinite, the step limit follows from the edge
 * length in the render settings, and an isoline is one segment between two evaluated points.
 */
#include "modeler/brep_render/tess/adapters/wrPlaneImpl.h"

#include <cmath>
#include <limits>

#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/tess/adapters/wrAnalyticStepsImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"

namespace ras = wrAnalyticSteps;

wrPlane::wrPlane(WzGePlane* pSurface) : wrGeSurfaceImpl<WzGePlane>(pSurface) {}

bool wrPlane::isDegenerateSide(int)
{
    return false;
}

double wrPlane::seamJumpU()
{
    return std::numeric_limits<double>::infinity();
}

double wrPlane::seamJumpV()
{
    return std::numeric_limits<double>::infinity();
}

int wrPlane::isolineCountU(const wrIsolineRequest& request)
{
    // Lines are given only for counts per direction: a countU of 3 yields 4.
    return request.perDirection ? request.countU + 1 : 0;
}

int wrPlane::isolineCountV(const wrIsolineRequest& request)
{
    return request.perDirection ? request.count + 1 : 0;
}

bool wrPlane::isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request)
{
    return wrSurfaceImpl::isolineGrid(pBox, grid, request);
}

void wrPlane::computeMaxSteps(double& stepU, double& stepV)
{
    // Two sides of this length make a square cell whose diagonal is the full edge length: 10 gives
    // steps of about 7.07.
    const double s = ras::edgeLength(renderSettings) / std::sqrt(2.0);
    stepU = stepV = std::fabs(s) <= 1e-10 ? 0.0 : s;
}

void wrPlane::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    ras::drawSegment(*draw.rawGeometry(), surface->evalPoint(WzGePoint2d(ua, v)), surface->evalPoint(WzGePoint2d(ub, v)));
}

void wrPlane::drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw)
{
    ras::drawSegment(*draw.rawGeometry(), surface->evalPoint(WzGePoint2d(u, va)), surface->evalPoint(WzGePoint2d(u, vb)));
}
