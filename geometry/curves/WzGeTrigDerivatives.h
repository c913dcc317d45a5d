#pragma once
// Derivatives of the parametric circle and ellipse P(t) = C + x cos t + y sin t,
// shared by the 2D and 3D arcs and ellipses.

#include "runtime/objects/WzArray.h"

// Fills out[0..count) with derivatives 1..count of x cos t + y sin t, given
// c = cos t and s = sin t (either may carry a radius). The k-th derivative is
// also multiplied by rate^k, the angle's rate of change along the parameter.
template <class V>
void fillTrigDerivatives(WzArray<V>& out, int count, const V& x, const V& y, double c, double s,
                         double rate = 1.0)
{
    using Size = typename WzArray<V>::size_type;
    out.setLogicalLength(static_cast<Size>(count));
    double factor = 1.0;
    for (int k = 0; k < count; ++k)
    {
        factor *= rate;
        V v;
        switch (k % 4)
        {
        case 0: v = y * c - x * s; break;
        case 1: v = -(x * c) - y * s; break;
        case 2: v = x * s - y * c; break;
        default: v = x * c + y * s; break;
        }
        out.setAt(static_cast<Size>(k), v * factor);
    }
}
