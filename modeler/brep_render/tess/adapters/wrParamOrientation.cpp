// Whether a face's loops run the other way in its adapter's parameter plane.

#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeEllipCone.h"
#include "geometry/surfaces/WzGeEllipCylinder.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"

namespace
{
// The surface's kind names its class (the switch below reads it first).
template <class S>
bool outerNormalOf(const WzGeSurface& s)
{
    return static_cast<const S&>(s).isOuterNormal();
}

template <class S>
bool reversedVOf(const WzGeSurface& s)
{
    return static_cast<const S&>(s).isReverseV();
}
} // namespace

// Combines the face's orientation with the ways its surface can be mirrored. On booleans != acts
// as an exclusive or, so a flag that is set flips the answer and two of them cancel: a sphere with
// orientToSurface and an outer normal, but no reversed V, gives false.
bool wrSurface::isParamReversed() const
{
    const bool o = orientToSurface;
    const WzGeSurface& s = geSurface();
    bool swap = false;
    double uScale = 1.0, vScale = 1.0, uOffset = 0.0, vOffset = 0.0;
    // Without a reparameterization the scale goes back to 1, so n is false and u counts as not
    // mirrored.
    if (!s.getReparameterization(swap, uScale, vScale, uOffset, vOffset)) uScale = 1.0;
    const bool n = uScale < -1e-10;
    switch (s.type())
    {
    case kPlane: return false;
    case kSphere: return (o != outerNormalOf<WzGeSphere>(s)) != reversedVOf<WzGeSphere>(s);
    case kTorus: return (o != outerNormalOf<WzGeTorus>(s)) != reversedVOf<WzGeTorus>(s);
    case kCylinder: return (o != outerNormalOf<WzGeCylinder>(s)) != n;
    case kCone: return (o != outerNormalOf<WzGeCone>(s)) != n;
    case kEllipCone: return (o != outerNormalOf<WzGeEllipCone>(s)) != n;
    case kEllipCylinder: return (o != outerNormalOf<WzGeEllipCylinder>(s)) != n;
    // These kinds follow the face's flag as it stands, while kinds not listed take its opposite.
    case kExternalSurface:
    case kNurbSurface:
    case kExternalBoundedSurface:
    case kSpunSurface: return o;
    default: return !o;
    }
}
