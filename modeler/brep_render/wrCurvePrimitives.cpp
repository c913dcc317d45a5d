/*
 * Turns curves into polylines and arcs on the draw geometry. The factor from modelToWorldScale
 * lets edgeDeviation bring the draw's deviation into model units, the measure drawSampled hands to
 * the curve's sampling. drawArcThroughMiddle needs finite bounds and otherwise falls back to
 * drawChord.
 */
#include "modeler/brep_render/wrCurvePrimitivesImpl.h"

#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"

namespace wrCurvePrimitives
{
double edgeDeviation(const WzGiCommonDraw& draw, const WzGePoint3d& at, double scale)
{
    const double deviation = draw.deviation(1, at) / scale;
    // A zero scale makes the quotient infinite or NaN and a negative one makes it negative; both
    // end as 0 here.
    return (std::isfinite(deviation) && deviation > 0.0) ? deviation : 0.0;
}

double modelToWorldScale(const WzGiGeometry& geometry)
{
    return geometry.getModelToWorldTransform().scale();
}

void drawSampled(WzGiGeometry& geometry, const WzGeCurve3d& curve, double deviation)
{
    WzArray<WzGePoint3d> points;
    curve.getSamplePoints(nullptr, deviation, points);
    geometry.polyline(points.length(), points.asArrayPtr(), nullptr, -1);
}

void drawChord(WzGiGeometry& geometry, const WzGePoint3d& start, const WzGePoint3d& end)
{
    const WzGePoint3d points[2] = {start, end};
    geometry.polyline(2, points, nullptr, -1);
}

void drawArcThroughMiddle(WzGiGeometry& geometry, const WzGeCurve3d& curve, const WzGePoint3d& start,
                          const WzGePoint3d& end)
{
    WzGeInterval interval(1e-12);
    curve.getInterval(interval);
    const double lower = interval.lowerBound();
    double upper = interval.upperBound();
    if (!std::isfinite(lower) || !std::isfinite(upper))
    {
        drawChord(geometry, start, end);
        return;
    }
    // For bounds 6 and 1 one turn is added, giving 7.283 and a middle of 6.642, just past the
    // seam; the plain mean 3.5 would lie on the opposite side of the circle.
    if (lower > upper) upper += std::ceil((lower - upper) / wrEdgeParams::kTwoPi) * wrEdgeParams::kTwoPi;
    const WzGePoint3d middle = curve.evalPointAt((lower + upper) * 0.5);
    geometry.circularArc(start, middle, end, 0);
}
} // namespace wrCurvePrimitives
