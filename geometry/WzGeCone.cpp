#include "WzGeCone.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

WzGeCone::WzGeCone()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeCone::WzGeCone", kCone);
}
