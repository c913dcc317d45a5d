/*
 * Turns the tessellation settings into step limits, works out isoline counts and grids, and draws
 * or samples the simple shapes the analytic adapters need. An absent limit is +infinity, so
 * adapters can combine limits with std::min and the absent one drops out. The functions keep no
 * state of their own: the arc is built in an object the caller lends, and grids and loop points go
 * into the caller's storage.
 */
#include "modeler/brep_render/tess/adapters/wrAnalyticStepsImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/curves/WzGeArcStatus.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "gi/WzGiGeometry.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace wrAnalyticSteps
{
namespace
{
constexpr double kNoStepLimit = std::numeric_limits<double>::infinity();
}

double edgeLength(const wrRenderSettings* pSettings) noexcept
{
    return pSettings ? pSettings->maxEdgeLength : 0.0;
}

double normalAngleLimit(const wrRenderSettings* pSettings) noexcept
{
    const double deg = pSettings ? pSettings->maxNormalAngle : 0.0;
    // The negated comparison makes NaN count as no limit too. An angle of 15 degrees gives about
    // 0.262.
    if (!(std::fabs(deg) > 1e-10)) return kNoStepLimit;
    return std::clamp(deg / 360.0 * kTwoPi, 0.0, kTwoPi);
}

double chordAngle(const wrRenderSettings* pSettings, double rho) noexcept
{
    const double l = edgeLength(pSettings);
    if (!(std::fabs(l) > 1e-10)) return kNoStepLimit;
    const double x = l / (2.0 * rho);
    // A chord longer than the diameter has no angle, and asin would return NaN for it. L = 1 on
    // radius 1 gives x = 0.5, a full angle of pi / 3 and a result of about 0.740.
    if (!(std::fabs(x) <= 1.0)) return kNoStepLimit;
    // By magnitude: a negative radius (a torus whose normal points inwards)
    // limits the step as much as a positive one.
    return std::fabs(2.0 * std::asin(x) / std::sqrt(2.0));
}

double lengthStep(const wrRenderSettings* pSettings, double rho) noexcept
{
    const double l = edgeLength(pSettings);
    if (!(std::fabs(l) > 1e-10)) return kNoStepLimit;
    return std::fabs(l / rho) / std::sqrt(2.0);
}

int closedVCount(const wrIsolineRequest& request, bool closedInV) noexcept
{
    if (!request.perDirection) return request.count;
    return closedInV ? request.count : request.count + 1;
}

int perDirectionCountU(const wrIsolineRequest& request, bool closedInU) noexcept
{
    return closedInU ? request.countU : request.countU + 1;
}

bool perDirectionGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request,
                      const WzGeSurface& surface) noexcept
{
    if (!pBox) return true;
    const auto steps = [](double side, int count, bool closed) {
        if (count <= 0 || !(side > 0.0) || !std::isfinite(side)) return 0;
        if (!closed) return count + 1;
        // The whole turn within rounding gives n lines, not n + 1.
        const double lines = std::ceil(std::min(side / kTwoPi, 1.0) * count - 1e-9);
        // The extra step keeps the lines off the sides of the box: half a turn with count 4 gives
        // 2 lines and 3 steps, the whole turn 4 lines and 5 steps.
        return int(std::max(lines, 1.0)) + 1;
    };
    const double su = pBox->umax - pBox->umin, sv = pBox->vmax - pBox->vmin;
    const int nu = steps(su, request.countU, surface.isClosedInU());
    const int nv = steps(sv, request.count, surface.isClosedInV());
    grid.u = pBox->umin;
    // No steps means a spacing of 0, which also avoids dividing by zero.
    grid.du = nu ? su / nu : 0.0;
    grid.v = pBox->vmin;
    grid.dv = nv ? sv / nv : 0.0;
    return false;
}

void drawSegment(WzGiGeometry& geometry, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzGePoint3d points[2] = {a, b};
    geometry.polyline(2, points, nullptr, -1);
}

void drawThreePointArc(WzGiGeometry& geometry, WzGeCircArc3d& workArc, const WzGePoint3d& a, const WzGePoint3d& m,
                       const WzGePoint3d& b)
{
    WzGeArcStatus status = kStatusOk;
    workArc.set(a, m, b, status);
    if (status != kStatusOk)
    {
        const WzGePoint3d points[3] = {a, m, b};
        geometry.polyline(3, points, nullptr, -1);
        return;
    }
    const WzGePoint3d c = workArc.center();
    // The arc starts in the direction from the centre to a and sweeps the angle between the work
    // arc's ends.
    geometry.circularArc(c, workArc.radius(), workArc.normal(), a - c, workArc.endAng() - workArc.startAng(), 0);
}

bool nearValue(double a, double b) noexcept
{
    return std::fabs(a - b) <= 1e-10;
}

void appendVertexLoop(double u0, double s, bool downwards, WzArray<WzGePoint2d>& out)
{
    if (!std::isfinite(u0)) return;
    // The negated comparison catches negative steps, and the lower bound keeps the loop below to
    // about 4096 points at most.
    if (!std::isfinite(s) || !(s >= kTwoPi / 4096.0)) s = kTwoPi / 16.0;
    const double sign = downwards ? -1.0 : 1.0;
    const std::uint32_t first = out.length();
    out.append(WzGePoint2d(u0, -kPi * sign));
    out.append(WzGePoint2d(u0, (-kPi + 0.1 * s) * sign));
    double t = s - kPi;
    // With s = pi / 2 this adds -pi / 2, 0 and pi / 2. Stopping 0.1 s short of pi keeps rounding
    // in t from adding a point almost on top of the two end points that follow.
    do
    {
        out.append(WzGePoint2d(u0, t * sign));
        t += s;
    } while (t < kPi - 0.1 * s);
    out.append(WzGePoint2d(u0, (kPi - 0.1 * s) * sign));
    out.append(WzGePoint2d(u0, kPi * sign));
    // Copied first, so that the value does not depend on the array's storage while append grows
    // it. Indexing from first leaves points already in out alone.
    const WzGePoint2d closing = out[first];
    out.append(closing);
}
} // namespace wrAnalyticSteps
