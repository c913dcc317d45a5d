#pragma once
// The reversals of line segments and elliptical arcs that a reversed edge
// uses: the curve keeps its points and runs the other way, parameter t
// becoming -t.

class WzGeCurve3d;
class WzGeEllipArc3d;
class WzGeLineSeg3d;
class WzGeNurbCurve3d;

namespace ACIS
{
// Base the point at 0, direction minus its length between 0 and 1 along the
// unit direction, interval [lo, hi] to [-hi, -lo].
void reverseLineSeg(WzGeLineSeg3d& segment);
// The minor axis negated, the angles [lo, hi] to [-hi, -lo].
void reverseEllipArc(WzGeEllipArc3d& arc);
// Weights, control points and knots in reverse order, every knot negated;
// an interval short of the whole knot range becomes [-upper, -lower].
// Nothing for a curve without control points.
void reverseNurbCurve3d(WzGeNurbCurve3d& curve);
// By kind: arcs, segments and NURBS as above, a composite curve piece by
// piece in reverse order, any other curve by the library's own reversal.
// A null curve is left alone.
void reverseCurve(WzGeCurve3d* pCurve);
} // namespace ACIS
