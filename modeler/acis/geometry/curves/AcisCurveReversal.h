#pragma once
// The reversals of line segments and elliptical arcs that a reversed edge
// uses: the curve keeps its points and runs the other way, parameter t
// becoming -t.

class WzGeEllipArc3d;
class WzGeLineSeg3d;

namespace ACIS
{
// Base the point at 0, direction minus its length between 0 and 1 along the
// unit direction, interval [lo, hi] to [-hi, -lo].
void reverseLineSeg(WzGeLineSeg3d& segment);
// The minor axis negated, the angles [lo, hi] to [-hi, -lo].
void reverseEllipArc(WzGeEllipArc3d& arc);
} // namespace ACIS
