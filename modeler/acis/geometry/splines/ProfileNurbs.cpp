/*
 * Turns curve definitions into NURBS curves, or into end vectors when they are linear, for the
 * surfaces built from them. The low and high limits are results as well as the curve: they carry
 * the parameter range on to the surface construction. nurbsOverRange and linearEnds work as a
 * pair, the first giving the limits at which the second evaluates.
 */
#include "modeler/acis/geometry/splines/ProfileNurbs.h"

#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/geometry/curves/EllipseDef.h"
#include "modeler/acis/geometry/curves/StraightDef.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSCurve.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSEllipse.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSSurface.h"

namespace ACIS
{
namespace
{
// Ends replaced by the range's bounds; a mirrored range reverses the curve.
void fitToRange(ABc_NURBSCurve& out, const WzGeInterval& range, double& low, double& high)
{
    // The curve's own ends are the defaults for bounds the range lacks. Unless mirrored, the curve
    // is not cut or reparametrised here; the limits reach the caller through low and high alone.
    low = out.startParam();
    high = out.endParam();
    if (ABc_NURBSSurface::rangeWithDefaults(range, low, high))
    {
        out.reverse();
        out.reparametrise(low, high);
    }
}
} // namespace

bool nurbsOverRange(CurveDef& curve, const WzGeInterval& range, ABc_NURBSCurve& out, double& low, double& high)
{
    // False is no failure for a straight: the limits are set, and the caller can pass them to
    // linearEnds.
    if (dynamic_cast<StraightDef*>(&curve))
    {
        low = range.lowerBound();
        high = range.upperBound();
        return false;
    }
    const WzGeNurbCurve3d* pNurbs = curve.nurbCurve();
    if (!pNurbs) return false;
    out = ABc_NURBSCurve(*pNurbs);
    if (out.isEmpty()) return false;
    fitToRange(out, range, low, high);
    return true;
}

bool linearEnds(CurveDef& curve, const WzGePoint3d& point, double low, double high, WzGeVector3d& startVector,
                WzGeVector3d& endVector)
{
    if (auto* pStraight = dynamic_cast<StraightDef*>(&curve))
    {
        // If the straight runs from (1, 0, 0) to (1, 0, 6) and the point is (1, 0, 0), the vectors
        // are (0, 0, 0) and (0, 0, 6).
        startVector = pStraight->evalPoint(low) - point;
        endVector = pStraight->evalPoint(high) - point;
        return true;
    }
    const WzGeNurbCurve3d* pNurbs = curve.nurbCurve();
    if (!pNurbs) return false;
    const ABc_NURBSCurve nurbs(*pNurbs);
    // Order 1 counts as linear here; a curve of another order cannot be described by two end
    // vectors.
    if (nurbs.isEmpty() || nurbs.order() != 1) return false;
    WzGePoint3d a, b;
    if (!nurbs.evalPoint(low, a) || !nurbs.evalPoint(high, b)) return false;
    startVector = a - point;
    endVector = b - point;
    return true;
}

bool profileNurbs(CurveDef& curve, const WzGeInterval& range, ABc_NURBSCurve& out, double& low, double& high)
{
    if (auto* pEllipse = dynamic_cast<EllipseDef*>(&curve))
    {
        if (!pEllipse->hasGeometry()) return false;
        // Angles the range leaves open default to a full turn. The result of rangeWithDefaults is
        // not used, since fitToRange deals with a mirrored range at the end.
        double a = 0.0, b = 2.0 * M_PI;
        ABc_NURBSSurface::rangeWithDefaults(range, a, b);
        // Written as a negation so that NaN, for which the comparison is false, is refused too.
        if (!(b > a) || !std::isfinite(a) || !std::isfinite(b)) return false;
        out = ABc_NURBSEllipse(pEllipse->arc(), a, b);
    }
    else if (auto* pStraight = dynamic_cast<StraightDef*>(&curve))
    {
        if (!pStraight->hasGeometry()) return false;
        // A straight's own bounds win over the requested range, which supplies the end points when
        // it is bounded and the straight is not.
        if (pStraight->range().isBounded() || !range.isBounded())
            out = ABc_NURBSCurve(pStraight->startPoint(), pStraight->endPoint(), &pStraight->range());
        else
            out = ABc_NURBSCurve(pStraight->evalPoint(range.lowerBound()), pStraight->evalPoint(range.upperBound()),
                                 &range);
    }
    else
    {
        const WzGeNurbCurve3d* pNurbs = curve.nurbCurve();
        if (!pNurbs) return false;
        out = ABc_NURBSCurve(*pNurbs);
    }
    // This check comes before fitToRange, which reads the curve's end parameters.
    if (out.isEmpty()) return false;
    fitToRange(out, range, low, high);
    return true;
}
} // namespace ACIS
