/*
 * Reverses curves in place so that the point once found at t is found at -t. reverseCurve
 * dispatches on the curve's type to the three specific reversals, calls itself for the pieces of a
 * composite and leaves the remaining kinds to reverseParam. Each specific reversal reads the old
 * interval or angles before it sets the new geometry, then negates and swaps the bounds.
 */
#include "modeler/acis/geometry/curves/AcisCurveReversal.h"

#include <cmath>

#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

namespace ACIS
{
void reverseLineSeg(WzGeLineSeg3d& segment)
{
    WzGeInterval interval;
    segment.getInterval(interval);
    const WzGePoint3d base = segment.evalPoint(0.0);
    const WzGeVector3d step = segment.evalPoint(1.0) - base;
    const double length = step.length();
    // A segment without length has no direction to turn round and stays as it was.
    if (length <= 0.0) return;
    // With base (0,0,0), step (2,0,0) and interval [0, 1], the step becomes (-2,0,0) and the
    // interval [-1, 0]: t = -1 gives (2,0,0), the former end.
    segment.set(base, -(step / length) * length);
    segment.setInterval(WzGeInterval(-interval.upperBound(), -interval.lowerBound()));
}

void reverseEllipArc(WzGeEllipArc3d& arc)
{
    const double start = arc.startAng(), end = arc.endAng();
    // Sine is odd and cosine even, so negating both the minor axis and the angle yields the same
    // point. Angles [0, pi/2] become [-pi/2, 0], starting at the old end.
    arc.set(arc.center(), arc.majorAxis(), -arc.minorAxis(), arc.majorRadius(), arc.minorRadius(), -end, -start);
}

void reverseNurbCurve3d(WzGeNurbCurve3d& curve)
{
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
    if (points.isEmpty()) return;
    WzGeInterval interval;
    curve.getInterval(interval);
    const int k = knots.length();
    WzGeKnotVector reversed(knots.tolerance());
    // Negating alone would leave the knots descending; walking them backwards keeps them
    // ascending.
    for (int i = k - 1; i >= 0; --i) reversed.append(-knots[i]);
    WzArray<WzGePoint3d> rp;
    WzArray<double> rw;
    for (unsigned i = points.length(); i-- > 0;) rp.append(points[i]);
    for (unsigned i = weights.length(); i-- > 0;) rw.append(weights[i]);
    // Only a trimmed curve keeps its (negated) interval; a whole one runs
    // over its new knots.
    const bool whole = k > 0 && std::fabs(interval.lowerBound() - knots[0]) <= 1e-10 &&
                       std::fabs(interval.upperBound() - knots[k - 1]) <= 1e-10;
    curve.set(degree, reversed, rp, rw, periodic);
    if (!whole) curve.setInterval(WzGeInterval(-interval.upperBound(), -interval.lowerBound(), 1e-12));
}

void reverseCurve(WzGeCurve3d* pCurve)
{
    if (!pCurve) return;
    switch (pCurve->type())
    {
    case kEllipArc3d:
        reverseEllipArc(static_cast<WzGeEllipArc3d&>(*pCurve));
        break;
    case kLineSeg3d:
        reverseLineSeg(static_cast<WzGeLineSeg3d&>(*pCurve));
        break;
    case kNurbCurve3d:
        reverseNurbCurve3d(static_cast<WzGeNurbCurve3d&>(*pCurve));
        break;
    case kCompositeCrv3d:
    {
        auto& composite = static_cast<WzGeCompositeCurve3d&>(*pCurve);
        WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
        composite.getCurveList(pieces);
        WzArray<WzSharedPtr<WzGeCurve3d>> reversedPieces;
        for (unsigned i = pieces.length(); i-- > 0;)
        {
            WzSharedPtr<WzGeCurve3d> pPiece = pieces[i];
            // The piece is reversed through its shared pointer. Pieces A, B end up as reversed B,
            // reversed A, so neighbours still meet.
            reverseCurve(pPiece.get());
            reversedPieces.append(pPiece);
        }
        composite.setCurveList(reversedPieces);
        break;
    }
    default:
        pCurve->reverseParam();
        break;
    }
}
} // namespace ACIS
