#pragma once
// Height span of the cones (circular and elliptical): the surface ends at its
// apex, so a request is clipped there.

#include <algorithm>

#include "geometry/base/WzGeInterval.h"

// Sets `height` from a finite `request`: an empty interval means from the base
// to the apex, an unbounded one is ignored, a bounded one is clipped at
// `apexHeight`. `uReversed()` tells whether the span just stored runs u
// backwards; the span is then turned round.
template <class UReversed>
void wzGeSetConeHeight(WzGeInterval& height, const WzGeInterval& request, double apexHeight, UReversed uReversed)
{
    if (request == WzGeInterval())
    {
        if (apexHeight < 0.0)
            height.set(apexHeight, 0.0);
        else
            height.set(0.0, apexHeight);
        return;
    }
    if (!request.isBounded())
        return;
    height = request;
    double lo = height.lowerBound(), hi = height.upperBound();
    if (apexHeight < 0.0)
    {
        lo = std::max(lo, apexHeight);
        hi = std::max(hi, apexHeight);
    }
    else
    {
        hi = std::min(hi, apexHeight);
        lo = std::min(lo, apexHeight);
    }
    height.set(lo, hi);
    if (uReversed())
        height.set(hi, lo);
}
