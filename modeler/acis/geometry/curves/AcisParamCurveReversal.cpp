/*
 * Reverses a 2D NURBS curve in place by taking its definition apart, turning the arrays round and
 * setting it again. A curve without control points is left unchanged.
 */
#include "modeler/acis/geometry/curves/AcisParamCurveReversal.h"

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"

namespace ACIS
{
void reverseParamCurve(WzGeNurbCurve2d& curve)
{
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint2d> points;
    WzArray<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
    if (points.isEmpty()) return;
    // Read before set replaces the definition, since the trimmed range has to be carried over.
    WzGeInterval interval;
    curve.getInterval(interval);

    const int knotCount = knots.length();
    WzArray<double> reversedKnots;
    // Negated and walked backwards, the knots stay ascending: 0, 0, 1, 3, 3 becomes -3, -3, -1, 0,
    // 0.
    for (int i = knotCount - 1; i >= 0; --i) reversedKnots.append(-knots[i]);
    WzArray<WzGePoint2d> reversedPoints;
    for (int i = static_cast<int>(points.length()) - 1; i >= 0; --i) reversedPoints.append(points[i]);
    WzArray<double> reversedWeights;
    // Without weights this stays empty.
    for (int i = static_cast<int>(weights.length()) - 1; i >= 0; --i) reversedWeights.append(weights[i]);

    curve.set(degree, WzGeKnotVector(reversedKnots, knots.tolerance()), reversedPoints, reversedWeights, periodic);
    if (interval.isBounded())
        curve.setInterval(WzGeInterval(-interval.upperBound(), -interval.lowerBound()));
}
} // namespace ACIS
