#pragma once
// Geometric answers about edges, curves and parameter points that the edge
// and face steps of the renderer share: an edge's range on its curve, a
// curve's period, shifts by whole periods, whether a coedge's parameter
// curve runs along its edge, and tests of parameter points.
//
// Period shifts are one shift by whole periods, never a loop of additions,
// and only for a finite period above 1e-10, so that hostile curve data (a
// zero knot range, infinite parameters) ends at once.

#include <cstdint>

class WzBrEdge;
class WzBrFace;
class WzBrLoopEdgeTraverser;
class WzGeCurve2d;
class WzGeCurve3d;
class WzGeNurbCurve2d;
class WzGePoint2d;
class WzGePoint3d;
class WzGeSurface;
class WzGeTolerance;

namespace wrEdgeParams
{
inline constexpr double kTwoPi = 6.283185307179586;

// True with both vertex points when the edge has both vertices; false
// (outputs maybe partly written) when one is missing or a query throws a
// B-rep error.
bool getEdgeEndPoints(const WzBrEdge& edge, WzGePoint3d* pStart, WzGePoint3d* pEnd);
// 2*pi for arcs; the knot range of a NURBS curve (true when it closes
// within 1e-4 over that range); the interval's length of another closed curve.
bool curvePeriod(const WzGeCurve3d& curve, double* pPeriod);
// A parameter of a closed NURBS curve moved by whole knot ranges into them.
double wrapNurbsParam(const WzGeCurve3d& curve, double t);
// Moves (t0, t1) by whole periods into the curve's interval less the margin.
void shiftIntoInterval(const WzGeCurve3d& curve, double period, double& t0, double& t1, double margin);
void shiftIntoInterval(const WzGeCurve2d& curve, double period, double& t0, double& t1, double margin);
// t0 less the t0 that shiftIntoInterval (margin 0) makes of it.
double paramShift(const WzGeCurve3d& curve, double period, double t0, double t1);
double paramShift(const WzGeCurve2d& curve, double period, double t0, double t1);
// The edge's range on its curve, from its vertices (or the curve's interval).
bool edgeParamRange(const WzBrEdge& edge, const WzGeCurve3d& curve, double& t0, double& t1);
// Whether the parameter curve through the surface runs along the edge's
// curve; the parameter curve is reversed for a second try and stays so.
bool checkParamCurve(const WzBrEdge& edge, const WzGeCurve3d* pCurve, WzGeNurbCurve2d& paramCurve,
                     const WzGeSurface& surface);
// The current coedge's parameter curve into paramCurve and its check:
// status 0 and true, or 3013 and false when the check fails; false with the
// status untouched when the curve cannot be had.
bool checkCoedgeParamCurve(const WzBrLoopEdgeTraverser& loopEdge, const WzBrEdge& edge, const WzGeCurve3d* pCurve,
                           const WzGeSurface& surface, WzGeNurbCurve2d& paramCurve, std::int32_t* pStatus);
// Every coedge of every loop of the face passes checkParamCurve.
bool checkFaceParamCurves(const WzBrFace& face, const WzGeSurface& surface, WzGeNurbCurve2d& paramCurve);

// A corner of the domain of a surface closed in both directions.
bool isDomainCorner(const WzGeSurface& surface, const WzGePoint2d& p, double t);
// Within 1e-8 of the envelope in every direction that is not closed.
bool isParamInEnvelope(const WzGeSurface& surface, const WzGePoint2d& p);
// The triangle's signed area is above the square of the point tolerance.
bool isTriangleNonDegenerate(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c,
                             const WzGeTolerance& tol);
} // namespace wrEdgeParams
