#pragma once
// The blend a ball of a given radius sweeps when its centre runs along a spine
// curve while it touches two supports (surfaces, or curves where there is no
// surface), as the control net of a NURBS surface: one circular cross-section
// per spine sample between the two contact points, each a rational quadratic
// curve with the same number of spans, and a cubic clamped knot vector along
// the spine.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "runtime/objects/WzArray.h"

class WzGeCircArc3d;
class WzGeCurve3d;
class WzGeNurbSurface;
class WzGePlane;
class WzGeSurface;

struct WzGeRollingBallBlendData
{
    const WzGeCurve3d* spine = nullptr;         // the path of the ball's centre
    const WzGeSurface* supportSurface1 = nullptr; // or none
    const WzGeSurface* supportSurface2 = nullptr;
    const WzGeCurve3d* supportCurve1 = nullptr; // used when its surface is none
    const WzGeCurve3d* supportCurve2 = nullptr;
    double radius = 0.0;                        // its magnitude is used
    std::int32_t spineAlongU = 0;               // non-zero: u runs along the spine
    std::int32_t fullCircle = 0;                // 1: every section a full circle
};

// The definition the blend surface is set from: degrees, counts and knots in
// u and v, the control points and weights in the order of the surface's net,
// and the surface's fit tolerance.
struct WzGeRollingBallNet
{
    int degreeU = 0;
    int degreeV = 0;
    int numControlPointsU = 0;
    int numControlPointsV = 0;
    WzGeKnotVector knotsU;
    WzGeKnotVector knotsV;
    WzArray<WzGePoint3d> controlPoints;
    WzArray<double> weights;
    double tolerance = 0.0;
};

// False for a radius of at most 1e-10, a missing spine or a section that fails
// (the net is then unchanged); a spine whose samples all coincide throws
// WzError_InvalidIndex.
bool makeRollingBallBlendNet(const WzGeRollingBallBlendData& data, WzGeRollingBallNet& net);

// The target set from the blend's net (both property words 0, recomputed by
// the surface). False as for the net, the target then unchanged; a net the
// surface refuses (points beyond its magnitudes) reports 144 and leaves the
// target unchanged too (false when the handler returns).
bool makeRollingBallBlendSurface(WzGeNurbSurface& target, const WzGeRollingBallBlendData& data);
// The same with two support surfaces, no support curves and arcs between the
// contacts.
bool makeRollingBallBlendSurface(WzGeNurbSurface& target, const WzGeCurve3d& spine,
                                 const WzGeSurface* supportSurface1, const WzGeSurface* supportSurface2,
                                 double radius, std::int32_t spineAlongU);

// One cross-section at spine parameter t: the circle about the spine point in
// the plane of the two contact points, with the shorter arc between them (at
// least 0.002 radians). False when a contact point cannot be found, or when a
// support has neither a surface nor a curve.
bool makeRollingBallSection(const WzGeSurface* support1, const WzGeSurface* support2, const WzGeCurve3d& spine,
                            double t, WzGeCircArc3d& arc, double& startAngle, double& endAngle, double radius,
                            double tolerance, const WzGeCurve3d* supportCurve1, const WzGeCurve3d* supportCurve2);

// Where the curve crosses the plane: the first chord of its samples that meets
// the plane, bisected until the bracket is shorter than the tolerance (at most
// 64 halvings). False when no chord meets it.
bool intersectCurveWithPlane(const WzGeCurve3d& curve, const WzGePlane& plane, WzGePoint3d& point,
                             double tolerance);
