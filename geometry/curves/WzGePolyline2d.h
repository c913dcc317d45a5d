#pragma once
// Public 2D polyline of straight and bulged segments (WzGePolyline2dImpl) and
// the segment chain with its closed flag (WzGeSegmentChain2dImpl).

#include "geometry/nurbs/WzGeSplineEnt2d.h"
#include "runtime/objects/WzArray.h"

class WzGePolyline2dImpl;
class WzGeSegmentChain2dImpl;

class WzGePolyline2d : public WzGeSplineEnt2d
{
public:
    WzGePolyline2d();
    WzGePolyline2d(const WzGePolyline2d&) = default;
    WzGePolyline2d& operator=(const WzGePolyline2d&) = default;
    // The curve's samples within the approximation; an unbounded curve
    // reports 5 and leaves the polyline empty.
    WzGePolyline2d(const WzGeCurve2d& curve, double approximation);

    int numFitPoints() const;
    // An index out of range throws WzError_InvalidIndex.
    WzGePoint2d fitPointAt(int index) const;
    // An index out of range reports 5 and changes nothing.
    WzGePolyline2d& setFitPointAt(int index, const WzGePoint2d& point);

protected:
    // No implementation yet: the segment chain attaches its own.
    struct NoImplTag
    {
    };
    explicit WzGePolyline2d(NoImplTag) noexcept {}
    const WzGePolyline2dImpl* polylineImpl() const noexcept;
    WzGePolyline2dImpl* polylineImpl() noexcept;
};

class WzGeSegmentChain2d : public WzGePolyline2d
{
public:
    // Empty and open.
    WzGeSegmentChain2d();
    WzGeSegmentChain2d(const WzGeSegmentChain2d&) = default;
    WzGeSegmentChain2d& operator=(const WzGeSegmentChain2d&) = default;
    // Shares the polyline's vertices and bulges (and the flag of a chain).
    explicit WzGeSegmentChain2d(const WzGePolyline2d& polyline);

    WzGeSegmentChain2d& setClosed(bool closed);
    // The arrays the owner fills (copy-on-write: writing detaches shared ones).
    WzArray<double>& bulges();
    WzArray<WzGePoint2d>& vertices();
    const WzArray<double>& bulges() const;
    const WzArray<WzGePoint2d>& vertices() const;
    // Any stored bulge above 1e-10 or below -1e-10.
    bool hasBulges() const;

private:
    const WzGeSegmentChain2dImpl* chainImpl() const noexcept;
    WzGeSegmentChain2dImpl* chainImpl() noexcept;
};
