#include "WzGeEllipCone.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

WzGeEllipCone::WzGeEllipCone()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeEllipCone::WzGeEllipCone", kEllipCone);
}
