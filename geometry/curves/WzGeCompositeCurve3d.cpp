#include "geometry/curves/WzGeCompositeCurve3d.h"

#include "geometry/curves/WzGeCompositeCurve3dImpl.h"

WzGeCompositeCurve3d::WzGeCompositeCurve3d() : WzGeCurve3d(new WzGeCompositeCurve3dImpl()) {}

WzGeCompositeCurve3d::WzGeCompositeCurve3d(const WzArray<WzSharedPtr<WzGeCurve3d>>& curves)
    : WzGeCurve3d(new WzGeCompositeCurve3dImpl(curves))
{
}

const WzGeCompositeCurve3dImpl* WzGeCompositeCurve3d::compositeImpl() const noexcept
{
    return static_cast<const WzGeCompositeCurve3dImpl*>(impl());
}

WzGeCompositeCurve3dImpl* WzGeCompositeCurve3d::compositeImpl() noexcept
{
    return static_cast<WzGeCompositeCurve3dImpl*>(impl());
}

void WzGeCompositeCurve3d::getCurveList(WzArray<WzSharedPtr<WzGeCurve3d>>& curves) const
{
    compositeImpl()->getCurveList(curves);
}

WzGeCompositeCurve3d& WzGeCompositeCurve3d::setCurveList(const WzArray<WzSharedPtr<WzGeCurve3d>>& curves)
{
    compositeImpl()->setCurveList(curves);
    return *this;
}

WzGeCompositeCurve3d& WzGeCompositeCurve3d::setCurveList(const WzGeCurve3d* const* curves, int count)
{
    compositeImpl()->setCurveList(curves, count);
    return *this;
}

double WzGeCompositeCurve3d::globalToLocalParam(double param, int& index) const
{
    return compositeImpl()->globalToLocalParam(param, index);
}

double WzGeCompositeCurve3d::localToGlobalParam(double local, int index) const
{
    return compositeImpl()->localToGlobalParam(local, index);
}
