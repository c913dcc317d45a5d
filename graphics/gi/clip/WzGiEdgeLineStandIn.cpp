/*
 * Weights a point against three points on a common line, and tests whether a segment lies along a
 * line.
 */
#include "graphics/gi/clip/WzGiEdgeLineStandIn.h"

#include <cmath>

#include "geometry/base/WzGeVector3d.h"

namespace WzGiClipStandIn
{
void collinearWeights(const WzGePoint3d& point, const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                      double weights[3]) noexcept
{
    const WzGePoint3d* pts[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
    {
        weights[i] = 0;
        if (point.isEqualTo(*pts[i]))
        {
            weights[i] = 1;
            for (int j = 0; j < 3; ++j)
                if (j != i) weights[j] = 0;
            return;
        }
    }
    double d2[3];
    for (int i = 0; i < 3; ++i)
    {
        const WzGeVector3d v = *pts[i] - point;
        d2[i] = v.dotProduct(v);
    }
    // The strict comparison keeps the lowest index when distances tie.
    int far = 0;
    for (int i = 1; i < 3; ++i)
        if (d2[i] > d2[far]) far = i;
    const int p = (far + 1) % 3, q = (far + 2) % 3;
    const double sum = d2[p] + d2[q];
    weights[far] = 0;
    // Each weight uses the other vertex's square, so the nearer one gets more: distances 1 and 3
    // give 9/10 and 1/10.
    weights[p] = sum > 0 ? d2[q] / sum : 0.5;
    weights[q] = sum > 0 ? d2[p] / sum : 0.5;
}

bool isSegmentOnLine(const WzGePoint3d& lineStart, const WzGePoint3d& lineEnd, const WzGePoint3d& segStart,
                     const WzGePoint3d& segEnd) noexcept
{
    if ((segStart.isEqualTo(lineStart) && segEnd.isEqualTo(lineEnd)) ||
        (segStart.isEqualTo(lineEnd) && segEnd.isEqualTo(lineStart)))
        return true;
    const WzGeVector3d dir = lineEnd - lineStart;
    const double len = dir.length();
    // A line of zero or NaN length has no direction; only the end point match above can accept it.
    if (!(len > 0)) return false;
    auto offLine = [&](const WzGePoint3d& p) {
        // Dividing by the length gives the perpendicular distance. The line is unbounded: for
        // (0,0,0)-(2,0,0), the point (5,0,0) yields 0 and passes.
        return (p - lineStart).crossProduct(dir).length() / len;
    };
    return offLine(segStart) <= 1e-10 && offLine(segEnd) <= 1e-10;
}
}  // namespace WzGiClipStandIn
