/*
 * Serves tessellation and isoline drawing on a sphere. The pole bits are read from the envelope on
 * first use and then kept, so the envelope must be final by then. Mesh steps are angles that
 * depend on the render settings and the radius, and isolines are drawn from three evaluated
 * points, not as sampled polylines.
 */
#include "modeler/brep_render/tess/adapters/wrSphereImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/tess/adapters/wrAnalyticStepsImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"

namespace ras = wrAnalyticSteps;

wrSphere::wrSphere(WzGeSphere* pSurface) : wrGeSurfaceImpl<WzGeSphere>(pSurface) {}

bool wrSphere::isDegenerateSide(int mask)
{
    if (poleFlags < 0)
    {
        WzGeInterval u(1e-12), v(1e-12);
        surface->getEnvelope(u, v);
        poleFlags = 0;
        // An end is a pole only if the envelope reaches it: a patch from u = 0 to pi/2 gets the
        // upper bit alone.
        if (u.isBoundedBelow() && ras::nearValue(u.lowerBound(), -ras::kPi / 2.0)) poleFlags |= kUMinDegenerate;
        if (u.isBoundedAbove() && ras::nearValue(u.upperBound(), ras::kPi / 2.0)) poleFlags |= kUMaxDegenerate;
    }
    return (mask & poleFlags) != 0;
}

double wrSphere::seamJumpU()
{
    return std::numeric_limits<double>::infinity();
}

double wrSphere::seamJumpV()
{
    return surface->isClosedInV() ? ras::kTurnSeamJump : std::numeric_limits<double>::infinity();
}

int wrSphere::isolineCountU(const wrIsolineRequest& request)
{
    if (request.perDirection) return ras::perDirectionCountU(request, surface->isClosedInU());
    const unsigned n = unsigned(std::max(request.count, 0));
    // A count of 10 gives 5 - 1 + 1 = 5 lines and a count of 4 gives 3; a negative count is read
    // as 0 and gives 1.
    return int(n / 2 - n / 10 + 1);
}

int wrSphere::isolineCountV(const wrIsolineRequest& request)
{
    return ras::closedVCount(request, surface->isClosedInV());
}

bool wrSphere::isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request)
{
    if (request.perDirection) return ras::perDirectionGrid(pBox, grid, request, *surface);
    const int nu = isolineCountU(request), nv = isolineCountV(request);
    grid.u = nu ? -ras::kPi / 2.0 : 0.0;
    // The grid covers the whole sphere here, whatever pBox holds. Dividing by nu + 1 keeps the
    // lines off the poles: 3 lines have a step of pi/4 and lie at -pi/4, 0 and pi/4.
    grid.du = nu ? ras::kPi / (nu + 1) : 0.0;
    grid.v = nv ? -ras::kPi : 0.0;
    grid.dv = nv ? ras::kTwoPi / nv : 0.0;
    return false;
}

void wrSphere::computeMaxSteps(double& stepU, double& stepV)
{
    const double s = std::min(ras::chordAngle(renderSettings, surface->radius()), ras::normalAngleLimit(renderSettings));
    stepU = stepV = s;
}

void wrSphere::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    ras::drawThreePointArc(*draw.rawGeometry(), workArc, surface->evalPoint(WzGePoint2d(ua, v)),
                      surface->evalPoint(WzGePoint2d((ua + ub) / 2.0, v)), surface->evalPoint(WzGePoint2d(ub, v)));
}

void wrSphere::drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw)
{
    WzGiGeometry& g = *draw.rawGeometry();
    // Over a full turn the first and last points of a three-point arc would coincide and fix no
    // circle, so points at 0, pi/2 and pi are used instead.
    if (vb - va >= ras::kTwoPi - 1e-10)
    {
        const WzGePoint3d a = surface->evalPoint(WzGePoint2d(u, 0.0));
        const WzGePoint3d m = surface->evalPoint(WzGePoint2d(u, ras::kPi / 2.0));
        const WzGePoint3d b = surface->evalPoint(WzGePoint2d(u, ras::kPi));
        // At a pole the three points coincide: nothing to draw.
        if (a.distanceTo(b) / 2.0 > 1e-10) g.circle(a, m, b);
        return;
    }
    ras::drawThreePointArc(g, workArc, surface->evalPoint(WzGePoint2d(u, va)),
                      surface->evalPoint(WzGePoint2d(u, (va + vb) / 2.0)), surface->evalPoint(WzGePoint2d(u, vb)));
}
