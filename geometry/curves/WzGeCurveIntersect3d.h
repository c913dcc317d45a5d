#pragma once
// Intersection steps that several 3D curve classes share. Each class's own
// intersectWith dispatches on the other curve's kind and calls one of these;
// none of them hands the work back to the other curve's intersectWith, so two
// classes never call each other in a circle.

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/objects/WzArray.h"

class WzGeCurve3d;
class WzGeCircArc3dImpl;
class WzGeEllipArc3dImpl;
class WzGeLinearEnt3dImpl;
class WzGeLineSeg3d;
class WzGeLineSeg3dImpl;
class WzGe_NurbCurve3dImpl;

// When a point found on a polyline segment counts as one already reported at
// the shared vertex (its polyline parameter within 1e-10 of the last one).
enum class WzGeVertexRule
{
    // Compared once an earlier segment produced points (arcs).
    kAfterEarlierSegment,
    // Compared once any point was appended (ellipses, lines).
    kAfterAnyPoint,
    // Only the first point of a segment, once earlier segments produced points
    // (NURBS curves).
    kFirstOfSegment,
};

// Meets one polyline segment with the other curve: appends the points found and
// their parameters on the other curve; true when it found any.
using WzGeSegmentMeet = bool (*)(const void* context, const WzGeLineSeg3d& segment, WzArray<WzGePoint3d>& points,
                                 WzArray<double>& paramsOnOther);

// Walks the polyline's segments; the parameter of a point on the polyline is the
// length of the earlier segments plus its distance from the segment's start.
// True when any segment produced points.
bool wzGeWalkPolyline(const WzGePoint3d* vertices, unsigned count, WzGeVertexRule rule, WzGeSegmentMeet meet,
                      const void* context, WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnOther,
                      WzArray<double>& paramsOnPolyline);

// An infinite line (or any linear entity taken as one) with a polyline.
bool intersectLineWithPolyline(const WzGeLinearEnt3dImpl& line, const WzGePoint3d* vertices, unsigned count,
                               WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnLine,
                               WzArray<double>& paramsOnPolyline, const WzGeTolerance& tol);

// An infinite line with a NURBS curve: the NURBS curve meets the segment of the
// line that spans the box of its control points.
bool intersectLineWithNurbs(const WzGeLinearEnt3dImpl& line, const WzGe_NurbCurve3dImpl& nurbs,
                            WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnLine,
                            WzArray<double>& paramsOnNurbs, WzArray<WzGeInterval>& overlapsOnLine,
                            WzArray<WzGeInterval>& overlapsOnNurbs, const WzGeTolerance& tol);

// Any curve the NURBS curve intersects itself with (arc, ellipse, segment) with a
// NURBS curve: points and overlaps with the parameters on both curves.
bool intersectWithNurbCollect(const WzGeCurve3d& curve, const WzGe_NurbCurve3dImpl& nurbs,
                              WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnCurve,
                              WzArray<double>& paramsOnNurbs, WzArray<WzGeInterval>& overlapsOnCurve,
                              WzArray<WzGeInterval>& overlapsOnNurbs, const WzGeTolerance& tol);

// A curve (circular or elliptical arc) with an elliptical arc, through the
// ellipse's NURBS form; the parameters and overlaps on the ellipse are its own.
bool intersectArcWithEllipse(const WzGeCurve3d& curve, const WzGeEllipArc3dImpl& ellipse,
                             WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnCurve,
                             WzArray<double>& paramsOnEllipse, WzArray<WzGeInterval>& overlapsOnCurve,
                             WzArray<WzGeInterval>& overlapsOnEllipse, const WzGeTolerance& tol);

// A circular arc with a polyline (segments met with the default tolerance).
bool intersectArcWithPolyline(const WzGeCircArc3dImpl& arc, const WzGePoint3d* vertices, unsigned count,
                              WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnArc,
                              WzArray<double>& paramsOnPolyline);

// An elliptical arc with a polyline (segments met with the default tolerance).
bool intersectEllipseWithPolyline(const WzGeEllipArc3dImpl& ellipse, const WzGePoint3d* vertices, unsigned count,
                                  WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnEllipse,
                                  WzArray<double>& paramsOnPolyline);

// A linear entity with an elliptical or circular arc by the arc's closed form;
// each point with both curves' paramOf (tol). No overlaps.
bool segmentCurveIntersect(const WzGeLinearEnt3dImpl& linear, const WzGeEllipArc3dImpl& ellipse,
                           WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnLinear,
                           WzArray<double>& paramsOnEllipse, const WzGeTolerance& tol);
bool segmentCurveIntersect(const WzGeLinearEnt3dImpl& linear, const WzGeCircArc3dImpl& arc,
                           WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnLinear,
                           WzArray<double>& paramsOnArc, const WzGeTolerance& tol);
