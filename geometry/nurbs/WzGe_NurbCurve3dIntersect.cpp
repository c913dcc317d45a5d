// Intersection of a 3D NURBS curve with other curves: the other curve is
// expressed as a NURBS curve and SISL finds the points and overlapping pieces.

#include <cmath>
#include <memory>

#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeCurveIntersect3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/curves/WzGePolyline3dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/nurbs/WzGe_NurbCurveShared.h"

// Arcs, segments and other NURBS curves are met through one SISL solver, while lines and polylines
// go to helpers of their own. intersectWith chooses the route by the other curve's type; for the
// solver types it calls intersectWithCurve and then recovers the parameters on both curves from
// the points found. For a polyline the walker calls meetNurbsSegment, which comes back to
// intersectWithCurve with one segment at a time. intersectWithCurve clears its output arrays
// first, whereas the solver route of intersectWith appends to what the caller already holds.
bool WzGe_NurbCurve3dImpl::intersectWithCurve(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                              WzArray<WzGeInterval>& overlaps, const WzGeTolerance& tol) const
{
    points.clear();
    overlaps.clear();
    ensureDefinition();
    // The tolerance is handed on to the solver, so an infinite or NaN one is refused here. Both
    // arrays are already empty by now, so a false return leaves no old results in them.
    if (!m_curve || !curve.impl() || !std::isfinite(tol.pointValue))
        return false;
    // Owns the converted curve until the function returns; other merely borrows it, or borrows the
    // caller's NURBS curve, which needs no conversion.
    std::unique_ptr<WzGe_NurbCurve3dImpl> temporary;
    const WzGe_NurbCurve3dImpl* other = nullptr;
    switch (curve.type())
    {
    case kCircArc3d:
    {
        // A circular arc takes the detour through an elliptical one, so both arc types share the
        // same NURBS constructor.
        const WzGeEllipArc3dImpl ellipse(*static_cast<const WzGeCircArc3dImpl*>(curve.impl()));
        temporary = std::make_unique<WzGe_NurbCurve3dImpl>(3, ellipse, 0);
        break;
    }
    case kEllipArc3d:
        temporary = std::make_unique<WzGe_NurbCurve3dImpl>(
            3, *static_cast<const WzGeEllipArc3dImpl*>(curve.impl()), 0);
        break;
    case kLineSeg3d:
        temporary = std::make_unique<WzGe_NurbCurve3dImpl>(3, *static_cast<const WzGeCurve3dImpl*>(curve.impl()));
        break;
    case kNurbCurve3d:
        other = static_cast<const WzGe_NurbCurve3dImpl*>(curve.impl());
        other->degree(); // builds its definition
        break;
    default:
        return false;
    }
    if (temporary)
        other = temporary.get();
    if (!other || !other->m_curve)
        return false;

    WzSisl::CurveIntersections found;
    if (!WzSisl::intersectCurves(m_curve.get(), other->m_curve.get(), tol.pointValue, found))
    {
        WzGeNurb::report(eGeneralModelingFailure);
        return false;
    }
    // This curve was passed first, so its parameters are the ones on A, and the points are
    // evaluated on this curve rather than on the other one.
    for (double t : found.pointsOnA)
        points.append(evalPoint(t));
    // The overlaps come as a flat list of start and end values: 0.2, 0.5, 0.8, 1.0 gives the
    // intervals 0.2 to 0.5 and 0.8 to 1.0. Testing i + 1 against the size also copes with an empty
    // list.
    for (std::size_t i = 0; i + 1 < found.overlapsOnA.size(); i += 2)
        overlaps.append(WzGeInterval(found.overlapsOnA[i], found.overlapsOnA[i + 1], 1e-12));
    return points.length() > 0 || overlaps.length() > 0;
}

namespace
{
// Carries the curve and the tolerance through the walker's untyped context pointer. Both are
// borrowed and must outlive the walk.
struct NurbsMeet
{
    const WzGe_NurbCurve3dImpl* nurbs;
    const WzGeTolerance* tol;
};

// One polyline segment with the NURBS curve; its overlaps are not kept.
bool meetNurbsSegment(const void* context, const WzGeLineSeg3d& segment, WzArray<WzGePoint3d>& points,
                      WzArray<double>& paramsOnNurbs)
{
    const auto& c = *static_cast<const NurbsMeet*>(context);
    WzArray<WzGeInterval> overlaps;
    // This call empties points first, so the loop below sees the points of this segment alone.
    if (!c.nurbs->intersectWithCurve(segment, points, overlaps, *c.tol))
        return false;
    const WzGePoint3d* p = points.asArrayPtr();
    for (unsigned i = 0; i < points.length(); ++i)
        paramsOnNurbs.append(c.nurbs->paramOf(p[i], WzGeSettings::defaultTolerance));
    // A segment that just overlaps the curve has no points, and so counts as not meeting it.
    return points.length() > 0;
}
} // namespace

bool WzGe_NurbCurve3dImpl::intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                         WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther,
                                         WzArray<WzGeInterval>& overlapsOnThis,
                                         WzArray<WzGeInterval>& overlapsOnOther, const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(curve))
        return false;
    switch (curve.type())
    {
    case kCircArc3d:
    case kEllipArc3d:
    case kLineSeg3d:
    case kNurbCurve3d:
    {
        // Local arrays are needed because intersectWithCurve clears what it is given; the caller's
        // arrays may already hold earlier results.
        WzArray<WzGePoint3d> found;
        WzArray<WzGeInterval> overlaps;
        if (!intersectWithCurve(curve, found, overlaps, tol))
            return false;
        const WzGeTolerance& dflt = WzGeSettings::defaultTolerance;
        const WzGePoint3d* p = found.asArrayPtr();
        for (unsigned i = 0; i < found.length(); ++i)
        {
            points.append(p[i]);
            // One parameter on each curve is appended per point, so the three arrays grow in step
            // and the new entries match by position.
            paramsOnThis.append(paramOf(p[i], dflt));
            paramsOnOther.append(curve.paramOf(p[i], dflt));
        }
        const WzGeInterval* o = overlaps.asArrayPtr();
        for (unsigned i = 0; i < overlaps.length(); ++i)
        {
            overlapsOnThis.append(o[i]);
            // Kept in this curve's direction: an opposite curve gives a lower
            // bound above the upper one.
            overlapsOnOther.append(WzGeInterval(curve.paramOf(evalPoint(o[i].lowerBound()), tol),
                                                curve.paramOf(evalPoint(o[i].upperBound()), tol), 1e-12));
        }
        return true;
    }
    case kLine3d:
        // The line is the first curve for this helper, so the arrays for the other curve come
        // before those for this one.
        return intersectLineWithNurbs(*static_cast<const WzGeLinearEnt3dImpl*>(curve.impl()), *this, points,
                                      paramsOnOther, paramsOnThis, overlapsOnOther, overlapsOnThis, tol);
    case kPolyline3d:
    {
        const auto& polyline = *static_cast<const WzGePolyline3dImpl*>(curve.impl());
        // Lives on the stack of this call, which is long enough because the walk ends before the
        // return.
        const NurbsMeet context{this, &tol};
        return wzGeWalkPolyline(polyline.vertices().asArrayPtr(), polyline.vertices().length(),
                                WzGeVertexRule::kFirstOfSegment, &meetNurbsSegment, &context, points, paramsOnThis,
                                paramsOnOther);
    }
    default:
        return false;
    }
}
