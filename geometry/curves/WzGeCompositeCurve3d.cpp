#include "geometry/curves/WzGeCompositeCurve3d.h"

#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "runtime/WzRxObject.h"

WzGeCompositeCurve3d::WzGeCompositeCurve3d()
{
    attachImpl(new WzGeCurve3dImpl());
    reportNotImplemented("WzGeCompositeCurve3d::WzGeCompositeCurve3d", kCompositeCrv3d);
}

WzGeCompositeCurve3d::WzGeCompositeCurve3d(const WzArray<WzSharedPtr<WzGeCurve3d>>&)
{
    attachImpl(new WzGeCurve3dImpl());
    reportNotImplemented("WzGeCompositeCurve3d::WzGeCompositeCurve3d", kCompositeCrv3d);
}
