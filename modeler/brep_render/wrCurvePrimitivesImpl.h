#pragma once
// The drawing steps the edge and loop-edge modes share: the deviation of a
// draw handed to the sampling, a curve sampled into one polyline, a two-point
// chord, and the arc through three points across the seam.

#include "geometry/base/WzGePoint3d.h"

class WzGeCurve3d;
class WzGiCommonDraw;
class WzGiGeometry;

namespace wrCurvePrimitives
{
// The context's deviation (kind 1) at the point divided by the model-to-world
// scale; 0 (the curve's own sampling rule) when that is not finite and positive.
double edgeDeviation(const WzGiCommonDraw& draw, const WzGePoint3d& at, double scale);
// The largest scale factor of the geometry's model-to-world transform.
double modelToWorldScale(const WzGiGeometry& geometry);
// The whole curve sampled within the deviation, as one polyline.
void drawSampled(WzGiGeometry& geometry, const WzGeCurve3d& curve, double deviation);
void drawChord(WzGiGeometry& geometry, const WzGePoint3d& start, const WzGePoint3d& end);
// The circular arc from start to end through the curve's point in the
// middle of its interval, the upper bound moved past the lower one by whole
// turns; the chord when the interval is not finite.
void drawArcThroughMiddle(WzGiGeometry& geometry, const WzGeCurve3d& curve, const WzGePoint3d& start,
                          const WzGePoint3d& end);
} // namespace wrCurvePrimitives
