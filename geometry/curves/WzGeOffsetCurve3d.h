#pragma once
// Public curve at a fixed distance beside a base curve, moved along
// normal x (unit tangent): forwards to WzGeOffsetCurve3dImpl. The base curve is
// not owned and must outlive this one.

#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeCurve3d.h"

class WzGeMatrix3d;
class WzGeOffsetCurve3dImpl;

class WzGeOffsetCurve3d : public WzGeCurve3d
{
public:
    // The normal is made unit (a zero one reports 5); a null curve reports 5.
    WzGeOffsetCurve3d(const WzGeCurve3d* baseCurve, const WzGeVector3d& planeNormal, double offsetDistance);
    WzGeOffsetCurve3d(const WzGeOffsetCurve3d&) = default;
    WzGeOffsetCurve3d& operator=(const WzGeOffsetCurve3d&) = default;

    const WzGeCurve3d* curve() const;
    WzGeVector3d normal() const;
    double offsetDistance() const;
    bool paramDirection() const;
    WzGeMatrix3d transformation() const;
    // The interval is kept.
    WzGeOffsetCurve3d& setCurve(const WzGeCurve3d* baseCurve);
    // Stored as given, not made unit.
    WzGeOffsetCurve3d& setNormal(const WzGeVector3d& planeNormal);
    WzGeOffsetCurve3d& setOffsetDistance(double offsetDistance);

private:
    const WzGeOffsetCurve3dImpl* offsetImpl() const noexcept;
    WzGeOffsetCurve3dImpl* offsetImpl() noexcept;
};
