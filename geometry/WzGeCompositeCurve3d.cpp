/*
 * Attaches a general curve implementation before reporting, so a returning handler leaves the
 * handle backed.
 */
#include "WzGeCompositeCurve3d.h"

#include "WzGeCurve3dImpl.h"
#include "WzGeNotImplemented.h"

WzGeCompositeCurve3d::WzGeCompositeCurve3d()
{
    attachImpl(new WzGeCurve3dImpl());
    reportNotImplemented("WzGeCompositeCurve3d::WzGeCompositeCurve3d", kCompositeCrv3d);
}
