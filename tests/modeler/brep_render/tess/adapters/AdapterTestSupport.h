/*
 * Builds analytic surfaces on the heap around one shared frame: the point kCentre, the unit axis
 * tiltedAxis() and a unit reference direction perpendicular to it. The surface functions return
 * raw pointers from new that nothing here deletes; the tests pass them straight to adapter
 * constructors. Two further helpers fill settings and isoline requests by value.
 */
#pragma once
// Surfaces with axes off the coordinate axes for the adapter tests, and the
// settings records the adapters read.

#include <cmath>
#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeEllipCone.h"
#include "geometry/surfaces/WzGeEllipCylinder.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace adapter_test
{
constexpr double kPi = 3.14159265358979323846;

inline WzGeVector3d tiltedAxis()
{
    // The components have length sqrt(0.9961), about 0.998, so normal() is needed to get a unit
    // vector.
    return WzGeVector3d(0.3, -0.5, 0.81).normal();
}
inline WzGeVector3d tiltedRef()
{
    return tiltedAxis().perpVector().normal();
}
inline const WzGePoint3d kCentre(2.5, -1.25, 4.0);

inline WzGeSphere* sphere(double r, double u0 = -kPi / 2, double u1 = kPi / 2)
{
    return new WzGeSphere(r, kCentre, tiltedAxis(), tiltedRef(), u0, u1, -kPi, kPi);
}
inline WzGeCylinder* cylinder(double r, double h0 = -3, double h1 = 5)
{
    return new WzGeCylinder(r, kCentre, tiltedAxis(), tiltedRef(), WzGeInterval(h0, h1), -kPi, kPi);
}
// Half angle 30 degrees; the apex at height r / tan = r sqrt 3 along the axis.
inline WzGeCone* cone(double r, double h0, double h1)
{
    return new WzGeCone(std::cos(kPi / 6), std::sin(kPi / 6), kCentre, r, tiltedAxis(), tiltedRef(),
                        WzGeInterval(h0, h1), -kPi, kPi);
}
// The tube meets the axis where major + minor cos u = 0, so a self-intersecting torus needs a
// narrower u range: for 1 and 2 that is u = +-2 pi / 3.
inline WzGeTorus* torus(double major, double minor, double u0 = -kPi, double u1 = kPi)
{
    return new WzGeTorus(major, minor, kCentre, tiltedAxis(), tiltedRef(), u0, u1, -kPi, kPi);
}
inline WzGePlane* plane()
{
    // ref x (axis x ref) gives the axis back, so the plane is perpendicular to the tilted axis.
    return new WzGePlane(kCentre, tiltedRef(), tiltedAxis().crossProduct(tiltedRef()));
}
inline WzGeEllipCylinder* ellipCylinder()
{
    // Unequal radii keep the cross-section from being a circle, so its isolines are expected as
    // polylines.
    return new WzGeEllipCylinder(1.5, 3.0, kCentre, tiltedAxis(), tiltedRef(), WzGeInterval(-2, 2), -kPi, kPi);
}
inline WzGeEllipCone* ellipCone()
{
    return new WzGeEllipCone(std::cos(kPi / 5), std::sin(kPi / 5), kCentre, 1.0, 2.0, tiltedAxis(), tiltedRef(),
                             WzGeInterval(-1, 1), -kPi, kPi);
}

// The angle is in degrees, and 0 means no limit for either value. Adapters are given the record's
// address, so keep it in a named local while they use it.
inline wrRenderSettings settingsOf(double length, double angle)
{
    wrRenderSettings s;
    s.maxEdgeLength = length;
    s.maxNormalAngle = angle;
    return s;
}
// Without perDirection, countU has no effect on a torus: 3 and 6 give 6 lines both ways, with it 3
// and 6.
inline wrIsolineRequest requestOf(int countU, int count, bool perDirection)
{
    wrIsolineRequest r;
    r.countU = countU;
    r.count = count;
    r.perDirection = perDirection;
    return r;
}
} // namespace adapter_test
