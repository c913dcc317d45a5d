/*
 * Attaches a plain surface implementation, then reports the sphere as not implemented.
 */
#include "WzGeSphere.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

WzGeSphere::WzGeSphere()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeSphere::WzGeSphere", kSphere);
}
