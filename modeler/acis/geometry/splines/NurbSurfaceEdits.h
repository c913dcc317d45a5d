#pragma once
// Edits of a library NURBS surface that offset and taper surfaces make:
// knots mapped onto a range in one direction, and the reversal in u.

class WzGeNurbSurface;

namespace ACIS
{
// Every knot of the direction mapped linearly onto [a, b]; nothing changes
// unless a < b. False when the surface refuses the result.
bool setNurbParamRange(WzGeNurbSurface& surface, bool inU, double a, double b);
// The u knots reversed and negated, each v column's points (and weights)
// in reverse order along u. False when the surface refuses the result.
bool reverseNurbInU(WzGeNurbSurface& surface);
} // namespace ACIS
