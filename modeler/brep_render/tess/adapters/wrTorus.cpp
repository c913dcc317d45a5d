/*
 * Answers the renderer's questions about a torus: which ends of its u range shrink to a pole,
 * whether it has seams, how its isolines are spaced, and how they are drawn. The pole flags are
 * worked out from the surface's angles and radii at the first request and then kept. Isolines go
 * out as circles or as arcs through three evaluated points, with workArc as a scratch arc shared
 * by both drawing methods, so one adapter must not draw from two threads at once.
 */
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

namespace ras = wrAnalyticSteps;

namespace
{
// Minus pi and pi are the same angle, and an angle brought into that range can land on either end,
// so both are tested.
bool isHalfTurn(double x)
{
    return ras::nearValue(x, -ras::kPi) || ras::nearValue(x, ras::kPi);
}
} // namespace

wrTorus::wrTorus(WzGeTorus* pSurface) : wrGeSurfaceImpl<WzGeTorus>(pSurface) {}

bool wrTorus::isDegenerateSide(int mask)
{
    // A negative poleFlags means "not worked out yet". Later calls answer from the stored bits, so
    // angles changed after the first call are not seen.
    if (poleFlags < 0)
    {
        double start = 0.0, end = 0.0;
        surface->getAnglesInU(start, end);
        // Cleared before the bits are or-ed in: a negative value such as -1 has every bit set and
        // would hide them.
        poleFlags = 0;
        // With both ends at a half turn the flags become 4 | 1 = 5: a mask of kUMinDegenerate
        // gives 5 & 4, true, while kVMinDegenerate gives 5 & 8 = 0, false.
        if (surface->isVortex())
        {
            normalizePeriodicParam(-ras::kPi, ras::kPi, start, ras::kTwoPi);
            normalizePeriodicParam(-ras::kPi, ras::kPi, end, ras::kTwoPi);
            if (isHalfTurn(start)) poleFlags |= kUMinDegenerate;
            if (isHalfTurn(end)) poleFlags |= kUMaxDegenerate;
        }
        else if (surface->isApple() || surface->isLemon())
        {
            const double big = surface->majorRadius(), small = surface->minorRadius();
            double lo = 0.0, hi = 0.0;
            if (surface->isApple())
            {
                // Radii 1 and 2 give alpha = pi/3 and the bounds -2*pi/3 and 2*pi/3, where 1 +
                // 2*cos(u) is 0. With a minor radius of -2 alpha is already 2*pi/3, so that branch
                // uses it directly and gets the same bounds. The clamp keeps a ratio rounded past
                // 1 from turning acos into NaN.
                const double alpha = std::acos(std::clamp(std::fabs(big) / small, -1.0, 1.0));
                if (small < 0.0)
                    lo = -alpha, hi = alpha;
                else
                    lo = alpha - ras::kPi, hi = ras::kPi - alpha;
            }
            else
            {
                // Radii -1 and 2 give pi/3 to either side, where -1 + 2*cos(u) is 0.
                const double alpha = std::acos(std::clamp(std::fabs(big / small), -1.0, 1.0));
                lo = -alpha, hi = alpha;
            }
            if (ras::nearValue(start, lo)) poleFlags |= kUMinDegenerate;
            if (ras::nearValue(end, hi)) poleFlags |= kUMaxDegenerate;
        }
    }
    return (mask & poleFlags) != 0;
}

double wrTorus::seamJumpU()
{
    return surface->isClosedInU() ? ras::kTurnSeamJump : std::numeric_limits<double>::infinity();
}

double wrTorus::seamJumpV()
{
    return surface->isClosedInV() ? ras::kTurnSeamJump : std::numeric_limits<double>::infinity();
}

int wrTorus::isolineCountU(const wrIsolineRequest& request)
{
    return request.perDirection ? ras::perDirectionCountU(request, surface->isClosedInU()) : request.count;
}

int wrTorus::isolineCountV(const wrIsolineRequest& request)
{
    return ras::closedVCount(request, surface->isClosedInV());
}

bool wrTorus::isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request)
{
    if (request.perDirection) return ras::perDirectionGrid(pBox, grid, request, *surface);
    // The lines are spread over a whole turn from 0, whatever part the face covers, so no box is
    // needed. A count of 4 gives a step of pi/2; a count of 0 gives a step of 0 instead of a
    // division by zero.
    const int nu = isolineCountU(request), nv = isolineCountV(request);
    grid.u = grid.v = 0.0;
    grid.du = nu ? ras::kTwoPi / nu : 0.0;
    grid.dv = nv ? ras::kTwoPi / nv : 0.0;
    return false;
}

void wrTorus::computeMaxSteps(double& stepU, double& stepV)
{
    const double big = surface->majorRadius(), small = surface->minorRadius();
    const double a = ras::normalAngleLimit(renderSettings);
    stepU = std::min(ras::chordAngle(renderSettings, big + small), a);
    stepV = std::min(ras::chordAngle(renderSettings, small), a);
}

void wrTorus::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    WzGiGeometry& g = *draw.rawGeometry();
    if (ras::nearValue(ua, -ras::kPi) && ras::nearValue(ub, ras::kPi))
    {
        // The ends of a full turn are one point, so start, middle and end would be only two
        // distinct points. The circle is given by u = 0, pi and -pi/2 instead.
        g.circle(surface->evalPoint(WzGePoint2d(0.0, v)), surface->evalPoint(WzGePoint2d(ras::kPi, v)),
                 surface->evalPoint(WzGePoint2d(-ras::kPi / 2.0, v)));
        return;
    }
    ras::drawThreePointArc(g, workArc, surface->evalPoint(WzGePoint2d(ua, v)),
                      surface->evalPoint(WzGePoint2d((ua + ub) / 2.0, v)), surface->evalPoint(WzGePoint2d(ub, v)));
}

void wrTorus::drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw)
{
    WzGiGeometry& g = *draw.rawGeometry();
    if (std::fabs(va - vb) <= 1e-6) return;
    if (ras::nearValue(va, -ras::kPi) && ras::nearValue(vb, ras::kPi))
    {
        const WzGePoint3d a = surface->evalPoint(WzGePoint2d(u, 0.0));
        const WzGePoint3d b = surface->evalPoint(WzGePoint2d(u, ras::kPi));
        const WzGePoint3d c = surface->evalPoint(WzGePoint2d(u, -ras::kPi / 2.0));
        WzGeArcStatus status = kStatusOk;
        // Where the circle of constant u shrinks to a point, three points no longer define it.
        // Setting workArc finds this out first, and the failed case is drawn as a polyline through
        // the same points.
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
    ras::drawThreePointArc(g, workArc, surface->evalPoint(WzGePoint2d(u, va)),
                      surface->evalPoint(WzGePoint2d(u, (va + vb) / 2.0)), surface->evalPoint(WzGePoint2d(u, vb)));
}

void wrTorus::vertexLoopParams(const WzGePoint3d& vertex, WzArray<WzGePoint2d>* pOut, const wrIsolineRequest* pRequest)
{
    // A vertex that is not finite has no parameter to run the loop at.
    if (!pOut || !isFinitePoint(vertex)) return;
    // Only u is taken from the vertex; the loop then runs along v at this fixed u, since at a pole
    // every v gives the same point.
    const double u0 = surface->paramOf(vertex).x;
    ras::appendVertexLoop(u0, maxStepV(false, pRequest), surface->isReverseV(), *pOut);
}

// The caller's tolerance is ignored: the inversion runs with both tolerances at zero.
WzGePoint2d wrTorus::paramOfPoint(const WzGePoint3d& point, double)
{
    return paramOfPointTol(point, WzGeTolerance(0.0, 0.0));
}
