#pragma once
// The reversal of a coedge's parameter-space curve: a coedge that runs
// against its edge walks its 2D curve the other way.

class WzGeNurbCurve2d;

namespace ACIS
{
// In place: control points and weights in reverse order, knots reversed and
// negated (parameter t becomes -t); the interval [lo, hi] becomes [-hi, -lo].
void reverseParamCurve(WzGeNurbCurve2d& curve);
} // namespace ACIS
