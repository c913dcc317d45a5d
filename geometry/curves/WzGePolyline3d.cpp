/*
 * Gives callers a value class over the polyline implementation: the constructors allocate a
 * WzGePolyline3dImpl and hand it to the spline base, and the fit point, vertex and evaluation
 * calls pass straight to it. The casts in polyImpl rely on the constructors here installing no
 * other kind of implementation. Index errors raised below reach the caller unchanged.
 */
#include "geometry/curves/WzGePolyline3d.h"

#include "geometry/curves/WzGePolyline3dImpl.h"

namespace
{
WzGePolyline3dImpl* polylineOfCurve(const WzGeCurve3d& curve, double approximation)
{
    // A refused curve still yields an allocated, empty polyline, so the base has an implementation
    // to hold and numFitPoints gives 0.
    if (wzGeRefuseNull(curve))
        return new WzGePolyline3dImpl();
    return new WzGePolyline3dImpl(*static_cast<const WzGeCurve3dImpl*>(curve.impl()), approximation);
}
} // namespace

WzGePolyline3d::WzGePolyline3d(const WzArray<WzGePoint3d>& points) : WzGeSplineEnt3d(new WzGePolyline3dImpl(points))
{
}

WzGePolyline3d::WzGePolyline3d(int count, const WzGePoint3d* points)
    : WzGeSplineEnt3d(new WzGePolyline3dImpl(count, points))
{
}

WzGePolyline3d::WzGePolyline3d(const WzGeCurve3d& curve, double approximation)
    : WzGeSplineEnt3d(polylineOfCurve(curve, approximation))
{
}

const WzGePolyline3dImpl* WzGePolyline3d::polyImpl() const noexcept
{
    return static_cast<const WzGePolyline3dImpl*>(impl());
}

WzGePolyline3dImpl* WzGePolyline3d::polyImpl() noexcept
{
    return static_cast<WzGePolyline3dImpl*>(impl());
}

int WzGePolyline3d::numFitPoints() const
{
    return polyImpl()->numFitPoints();
}

WzGePoint3d WzGePolyline3d::fitPointAt(int index) const
{
    return polyImpl()->fitPointAt(index);
}

WzGePolyline3d& WzGePolyline3d::setFitPointAt(int index, const WzGePoint3d& point)
{
    polyImpl()->setFitPointAt(index, point);
    return *this;
}

WzGePoint3d WzGePolyline3d::vertexAt(int index) const
{
    return polyImpl()->fitPointAt(index);
}

WzGePoint3d WzGePolyline3d::evalPointAndSegment(double param, int& segment) const
{
    return polyImpl()->evalPointAndSegment(param, segment);
}
