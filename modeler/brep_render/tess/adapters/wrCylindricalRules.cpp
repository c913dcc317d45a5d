/*
 * Holds the isoline and pole rules that do not depend on which cylindrical or conical surface is
 * at hand. The adapters pass in their surface, axis and counts, and the functions evaluate points
 * on it or fill a grid. Nothing is kept between calls.
 */
#include "modeler/brep_render/tess/adapters/wrCylindricalRulesImpl.h"

#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "gi/WzGiGeometry.h"
#include "modeler/brep_render/tess/adapters/wrAnalyticStepsImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"

namespace wrCylindricalRules
{
using namespace wrAnalyticSteps;

int isolineCountU(const wrIsolineRequest& request, bool closedInU) noexcept
{
    return request.perDirection ? perDirectionCountU(request, closedInU) : 0;
}

bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, int nu, int nv) noexcept
{
    // Only the u spacing needs the box, so this leaves before the grid is touched when it cannot
    // be computed.
    if (!pBox && nu != 0) return true;
    grid.u = grid.v = 0.0;
    grid.du = (nu != 0 && pBox) ? (pBox->umax - pBox->umin) / nu : 0.0;
    // The v lines cover the whole turn whatever the box: 8 lines are pi / 4 apart.
    grid.dv = nv != 0 ? kTwoPi / nv : 0.0;
    return false;
}

void drawCircleOrArc(const WzGeSurface& surface, const WzGeVector3d& axis, WzGeCircArc3d& workArc, double u,
                     double va, double vb, WzGiGeometry& geometry)
{
    if (nearValue(va, -kPi) && nearValue(vb, kPi))
    {
        // Points half a turn apart are the ends of a diameter, so their midpoint is the centre and
        // half their distance the radius. A three-point arc could not do this, as its two ends
        // would coincide.
        const WzGePoint3d a = surface.evalPoint(WzGePoint2d(u, 0.0));
        const WzGePoint3d b = surface.evalPoint(WzGePoint2d(u, kPi));
        geometry.circle(a + (b - a) * 0.5, a.distanceTo(b) / 2.0, axis);
        return;
    }
    drawThreePointArc(geometry, workArc, surface.evalPoint(WzGePoint2d(u, va)),
                      surface.evalPoint(WzGePoint2d(u, (va + vb) / 2.0)), surface.evalPoint(WzGePoint2d(u, vb)));
}
// The pole bits of a cone: the side of the parameter box on which its apex lies.
int conePoleFlags(const WzGeSurface& surface, const WzGePoint3d& apex)
{
    const double a = surface.paramOf(apex).x;
    WzGeInterval u(1e-12), v(1e-12);
    surface.getEnvelope(u, v);
    // An apex without a finite parameter lies on no side of the box.
    if (!std::isfinite(a)) return 0;
    // An unbounded side has no pole. With u from 0 to 5, an apex at 5 sets the maximum bit and one
    // at 7 sets none.
    if (u.isBoundedBelow() && nearValue(a, u.lowerBound())) return wrSurface::kUMinDegenerate;
    if (u.isBoundedAbove() && nearValue(a, u.upperBound())) return wrSurface::kUMaxDegenerate;
    return 0;
}
} // namespace wrCylindricalRules
