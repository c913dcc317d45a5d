#include "geometry/curves/WzGePolyline3d.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/nurbs/WzGeSplineEnt3dImpl.h"

namespace
{
void notYet(const char* name)
{
    reportNotImplemented(name, kPolyline3d);
}
} // namespace

WzGePolyline3d::WzGePolyline3d(const WzArray<WzGePoint3d>&)
    : WzGeSplineEnt3d(new WzGeSplineEnt3dImpl())
{
    notYet("WzGePolyline3d::WzGePolyline3d");
}

WzGePolyline3d::WzGePolyline3d(int, const WzGePoint3d*)
    : WzGeSplineEnt3d(new WzGeSplineEnt3dImpl())
{
    notYet("WzGePolyline3d::WzGePolyline3d");
}

WzGePolyline3d::WzGePolyline3d(const WzGeCurve3d&, double)
    : WzGeSplineEnt3d(new WzGeSplineEnt3dImpl())
{
    notYet("WzGePolyline3d::WzGePolyline3d");
}

int WzGePolyline3d::numFitPoints() const
{
    notYet("WzGePolyline3d::numFitPoints");
    return 0;
}

WzGePoint3d WzGePolyline3d::fitPointAt(int) const
{
    notYet("WzGePolyline3d::fitPointAt");
    return WzGePoint3d::kOrigin;
}

WzGePoint3d WzGePolyline3d::vertexAt(int) const
{
    notYet("WzGePolyline3d::vertexAt");
    return WzGePoint3d::kOrigin;
}

WzGePoint3d WzGePolyline3d::evalPointAndSegment(double, int& segment) const
{
    notYet("WzGePolyline3d::evalPointAndSegment");
    segment = 0;
    return WzGePoint3d::kOrigin;
}
