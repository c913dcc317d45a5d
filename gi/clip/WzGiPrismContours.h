#pragma once
// The intersection of two sets of closed 2D loops by the polygon clipper,
// on its integer grid (coordinates scaled so the largest is near 2^50).

#include <vector>

#include "geometry/base/WzGePoint2d.h"

struct WzGiPrismContour
{
    std::vector<WzGePoint2d> points;
    bool hole = false;
};

using WzGiPrismLoops = std::vector<std::vector<WzGePoint2d>>;

// Subject loops even-odd, clip loops even-odd or non-zero; the result's
// contours with hole flags, each outer loop before the holes it holds.
// Nothing for loops whose box is empty or not finite.
void wzGiIntersectLoops(const WzGiPrismLoops& subject, const WzGiPrismLoops& clip, bool clipNonZero,
                        std::vector<WzGiPrismContour>& out);
