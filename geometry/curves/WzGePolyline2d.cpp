/*
 * Public polyline and segment chain classes, which hold no geometry and forward to an attached
 * implementation object. The constructors here attach an implementation of the matching class even
 * when the input is refused; the accessors rely on this, as they downcast without a check.
 */
#include "geometry/curves/WzGePolyline2d.h"

#include "geometry/curves/WzGePolyline2dImpl.h"

namespace
{
const WzGePolyline2dImpl& emptyPolyline()
{
    static const WzGePolyline2dImpl s_empty;
    return s_empty;
}
} // namespace

WzGePolyline2d::WzGePolyline2d()
{
    attachImpl(new WzGePolyline2dImpl());
}

WzGePolyline2d::WzGePolyline2d(const WzGeCurve2d& curve, double approximation)
{
    // A refused curve still yields an attached, empty polyline, so later calls have an object to
    // work on.
    if (wzGeRefuseNull(curve))
    {
        attachImpl(new WzGePolyline2dImpl());
        return;
    }
    attachImpl(new WzGePolyline2dImpl(*static_cast<const WzGeCurve2dImpl*>(curve.impl()), approximation));
}

const WzGePolyline2dImpl* WzGePolyline2d::polylineImpl() const noexcept
{
    return static_cast<const WzGePolyline2dImpl*>(impl());
}

WzGePolyline2dImpl* WzGePolyline2d::polylineImpl() noexcept
{
    return static_cast<WzGePolyline2dImpl*>(impl());
}

int WzGePolyline2d::numFitPoints() const
{
    return polylineImpl()->numFitPoints();
}

WzGePoint2d WzGePolyline2d::fitPointAt(int index) const
{
    return polylineImpl()->fitPointAt(index);
}

WzGePolyline2d& WzGePolyline2d::setFitPointAt(int index, const WzGePoint2d& point)
{
    polylineImpl()->setFitPointAt(index, point);
    return *this;
}

WzGeSegmentChain2d::WzGeSegmentChain2d() : WzGePolyline2d(NoImplTag{})
{
    attachImpl(new WzGeSegmentChain2dImpl());
}

WzGeSegmentChain2d::WzGeSegmentChain2d(const WzGePolyline2d& polyline) : WzGePolyline2d(NoImplTag{})
{
    const bool usable = polyline.impl() && polyline.impl()->isKindOf(kPolyline2d);
    if (!usable)
        WzGeSettings::errorHandler(eInvalidInput);
    // Both branches are lvalues of the same type, so the source is passed by reference and keeps
    // its dynamic type; the chain constructor needs that to find the closed flag. If the handler
    // returns after bad input, the chain starts empty.
    attachImpl(new WzGeSegmentChain2dImpl(
        usable ? *static_cast<const WzGePolyline2dImpl*>(polyline.impl()) : emptyPolyline()));
}

const WzGeSegmentChain2dImpl* WzGeSegmentChain2d::chainImpl() const noexcept
{
    return static_cast<const WzGeSegmentChain2dImpl*>(impl());
}

WzGeSegmentChain2dImpl* WzGeSegmentChain2d::chainImpl() noexcept
{
    return static_cast<WzGeSegmentChain2dImpl*>(impl());
}

WzGeSegmentChain2d& WzGeSegmentChain2d::setClosed(bool closed)
{
    chainImpl()->setClosed(closed);
    return *this;
}

WzArray<double>& WzGeSegmentChain2d::bulges() { return chainImpl()->bulges(); }
WzArray<WzGePoint2d>& WzGeSegmentChain2d::vertices() { return chainImpl()->vertices(); }
const WzArray<double>& WzGeSegmentChain2d::bulges() const { return chainImpl()->bulges(); }
const WzArray<WzGePoint2d>& WzGeSegmentChain2d::vertices() const { return chainImpl()->vertices(); }

bool WzGeSegmentChain2d::hasBulges() const
{
    // The leading :: is needed: the member of the same name hides the free function.
    return ::hasBulges(*chainImpl());
}
