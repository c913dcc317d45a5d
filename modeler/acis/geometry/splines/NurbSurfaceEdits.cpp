/*
 * Edits a NURBS surface by copying out its whole definition, changing the copy and setting it back
 * in a single call. Until that call the surface is untouched, so an early return of false leaves
 * it as it was. Knot changes go through a plain vector, from which a new knot vector is built.
 */
#include "modeler/acis/geometry/splines/NurbSurfaceEdits.h"

#include <cmath>
#include <vector>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzArray.h"

namespace ACIS
{
namespace
{
struct NurbEditDefinition
{
    int degreeU = 0, degreeV = 0;
    std::int32_t propsU = 0, propsV = 0;
    int numU = 0, numV = 0;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    WzGeKnotVector knotsU, knotsV;
};

bool setNurbDefinition(WzGeNurbSurface& surface, const NurbEditDefinition& d)
{
    try
    {
        surface.set(d.degreeU, d.degreeV, d.propsU, d.propsV, d.numU, d.numV, d.points, d.weights, d.knotsU, d.knotsV);
    }
    catch (const WzError&)
    {
        // The surface keeps what it was; the caller answers false.
        return false;
    }
    return true;
}

WzGeKnotVector editKnotsOf(const std::vector<double>& k)
{
    return WzGeKnotVector(static_cast<int>(k.size()), k.data(), 1e-9);
}
} // namespace

bool setNurbParamRange(WzGeNurbSurface& surface, bool inU, double a, double b)
{
    if (!(a < b)) return true;
    NurbEditDefinition d;
    surface.getDefinition(d.degreeU, d.degreeV, d.propsU, d.propsV, d.numU, d.numV, d.points, d.weights, d.knotsU,
                          d.knotsV);
    WzGeKnotVector& knots = inU ? d.knotsU : d.knotsV;
    const int n = knots.length();
    // An empty or zero-length knot span has no scale, and the mapping below would divide by zero.
    if (n < 2) return false;
    const double first = knots[0], last = knots[n - 1];
    if (!(last > first)) return false;
    std::vector<double> mapped(static_cast<std::size_t>(n));
    // Knots 0, 0, 1, 2, 2 mapped onto [10, 14] become 10, 10, 12, 14, 14: multiplicities and
    // relative spacing survive, so the shape does too.
    for (int i = 0; i < n; ++i) mapped[std::size_t(i)] = a + (knots[i] - first) * (b - a) / (last - first);
    knots = editKnotsOf(mapped);
    return setNurbDefinition(surface, d);
}

bool reverseNurbInU(WzGeNurbSurface& surface)
{
    NurbEditDefinition d;
    surface.getDefinition(d.degreeU, d.degreeV, d.propsU, d.propsV, d.numU, d.numV, d.points, d.weights, d.knotsU,
                          d.knotsV);
    const int n = d.knotsU.length();
    std::vector<double> reversed(static_cast<std::size_t>(n));
    // Negating alone would leave the knots descending, so they are also read from the end: 0, 0,
    // 1, 3, 3 becomes -3, -3, -1, 0, 0. The u range is now [-3, 0], and a caller that wants
    // another must map it afterwards.
    for (int i = 0; i < n; ++i) reversed[std::size_t(i)] = -d.knotsU[n - 1 - i];
    d.knotsU = editKnotsOf(reversed);
    // Points are stored u index major: row iu holds numV points.
    const bool weighted = d.weights.length() == d.points.length();
    // The loop reads from d while it writes, so the results go to copies; swapping rows in place
    // would overwrite points still to be read.
    WzArray<WzGePoint3d> points = d.points;
    WzArray<double> weights = d.weights;
    for (int iu = 0; iu < d.numU; ++iu)
        for (int iv = 0; iv < d.numV; ++iv)
        {
            // With numU 3 and numV 2, the point at iu 0, iv 1 comes from index 1 + 2 * 2 = 5 and
            // goes to index 1.
            const int from = iv + (d.numU - 1 - iu) * d.numV, to = iv + iu * d.numV;
            points[to] = d.points[from];
            if (weighted) weights[to] = d.weights[from];
        }
    d.points = points;
    d.weights = weights;
    return setNurbDefinition(surface, d);
}
} // namespace ACIS
