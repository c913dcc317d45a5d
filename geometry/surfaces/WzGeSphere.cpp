#include "geometry/surfaces/WzGeSphere.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

WzGeSphere::WzGeSphere()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeSphere::WzGeSphere", kSphere);
}
