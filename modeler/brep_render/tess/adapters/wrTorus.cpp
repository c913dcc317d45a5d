#include "modeler/brep_render/tess/adapters/wrTorusImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeArcStatus.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/tess/adapters/wrAnalyticStepsImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"

using namespace wrAnalyticSteps;

namespace
{
bool isHalfTurn(double x)
{
    return nearValue(x, -kPi) || nearValue(x, kPi);
}
} // namespace

wrTorus::wrTorus(WzGeTorus* pSurface) : wrGeSurfaceImpl<WzGeTorus>(pSurface) {}

bool wrTorus::isDegenerateSide(int mask)
{
    if (poleFlags < 0)
    {
        double start = 0.0, end = 0.0;
        surface->getAnglesInU(start, end);
        poleFlags = 0;
        if (surface->isVortex())
        {
            normalizePeriodicParam(-kPi, kPi, start, kTwoPi);
            normalizePeriodicParam(-kPi, kPi, end, kTwoPi);
            if (isHalfTurn(start)) poleFlags |= kUMinDegenerate;
            if (isHalfTurn(end)) poleFlags |= kUMaxDegenerate;
        }
        else if (surface->isApple() || surface->isLemon())
        {
            const double big = surface->majorRadius(), small = surface->minorRadius();
            double lo = 0.0, hi = 0.0;
            if (surface->isApple())
            {
                const double alpha = std::acos(std::clamp(std::fabs(big) / small, -1.0, 1.0));
                if (small < 0.0)
                    lo = -alpha, hi = alpha;
                else
                    lo = alpha - kPi, hi = kPi - alpha;
            }
            else
            {
                const double alpha = std::acos(std::clamp(std::fabs(big / small), -1.0, 1.0));
                lo = -alpha, hi = alpha;
            }
            if (nearValue(start, lo)) poleFlags |= kUMinDegenerate;
            if (nearValue(end, hi)) poleFlags |= kUMaxDegenerate;
        }
    }
    return (mask & poleFlags) != 0;
}

double wrTorus::seamJumpU()
{
    return surface->isClosedInU() ? kTurnSeamJump : std::numeric_limits<double>::infinity();
}

double wrTorus::seamJumpV()
{
    return surface->isClosedInV() ? kTurnSeamJump : std::numeric_limits<double>::infinity();
}

int wrTorus::isolineCountU(const wrIsolineRequest& request)
{
    return request.perDirection ? perDirectionCountU(request, surface->isClosedInU()) : request.count;
}

int wrTorus::isolineCountV(const wrIsolineRequest& request)
{
    return closedVCount(request, surface->isClosedInV());
}

bool wrTorus::isolineGrid(const wrParamBox*, wrParamGrid& grid, const wrIsolineRequest& request)
{
    const int nu = isolineCountU(request), nv = isolineCountV(request);
    grid.u = grid.v = 0.0;
    grid.du = nu ? kTwoPi / nu : 0.0;
    grid.dv = nv ? kTwoPi / nv : 0.0;
    return false;
}

void wrTorus::computeMaxSteps(double& stepU, double& stepV)
{
    const double big = surface->majorRadius(), small = surface->minorRadius();
    const double a = normalAngleLimit(renderSettings);
    stepU = std::min(chordAngle(renderSettings, big + small), a);
    stepV = std::min(chordAngle(renderSettings, small), a);
}

void wrTorus::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    WzGiGeometry& g = *draw.rawGeometry();
    if (nearValue(ua, -kPi) && nearValue(ub, kPi))
    {
        g.circle(surface->evalPoint(WzGePoint2d(0.0, v)), surface->evalPoint(WzGePoint2d(kPi, v)),
                 surface->evalPoint(WzGePoint2d(-kPi / 2.0, v)));
        return;
    }
    drawThreePointArc(g, workArc, surface->evalPoint(WzGePoint2d(ua, v)),
                      surface->evalPoint(WzGePoint2d((ua + ub) / 2.0, v)), surface->evalPoint(WzGePoint2d(ub, v)));
}

void wrTorus::drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw)
{
    WzGiGeometry& g = *draw.rawGeometry();
    if (std::fabs(va - vb) <= 1e-6) return;
    if (nearValue(va, -kPi) && nearValue(vb, kPi))
    {
        const WzGePoint3d a = surface->evalPoint(WzGePoint2d(u, 0.0));
        const WzGePoint3d b = surface->evalPoint(WzGePoint2d(u, kPi));
        const WzGePoint3d c = surface->evalPoint(WzGePoint2d(u, -kPi / 2.0));
        WzGeArcStatus status = kStatusOk;
        workArc.set(a, b, c, status);
        if (status == kStatusOk)
            g.circle(a, b, c);
        else
        {
            const WzGePoint3d points[3] = {a, b, c};
            g.polyline(3, points, nullptr, -1);
        }
        return;
    }
    drawThreePointArc(g, workArc, surface->evalPoint(WzGePoint2d(u, va)),
                      surface->evalPoint(WzGePoint2d(u, (va + vb) / 2.0)), surface->evalPoint(WzGePoint2d(u, vb)));
}

void wrTorus::vertexLoopParams(const WzGePoint3d& vertex, WzArray<WzGePoint2d>* pOut, const wrIsolineRequest* pRequest)
{
    if (!pOut) return;
    const double u0 = surface->paramOf(vertex).x;
    appendVertexLoop(u0, maxStepV(false, pRequest), surface->isReverseV(), *pOut);
}

WzGePoint2d wrTorus::paramOfPoint(const WzGePoint3d& point, double)
{
    return paramOfPointTol(point, WzGeTolerance(0.0, 0.0));
}
