#pragma once
// Implementation of a curve at a fixed distance beside a base curve: the point
// at t is the base point moved by the distance along normal x (unit tangent).
// For a planar base and a normal perpendicular to its plane this is the planar
// offset, to the left of travel seen from the normal's side for a positive
// distance. It shares the base curve's parameters (the base is not owned and
// must outlive it).

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeCurve3dImpl.h"

class WzGeMatrix3d;

class WzGeOffsetCurve3dImpl : public WzGeCurve3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeOffsetCurve3dImpl)

public:
    // The normal is stored as a unit vector (a zero normal reports 5 and is
    // kept); the interval is read from the base curve. A null base curve, and
    // a normal or distance that is not finite, are refused (5; zero kept).
    WzGeOffsetCurve3dImpl(const WzGeCurve3d* curve, const WzGeVector3d& normal, double distance);
    WzGeOffsetCurve3dImpl(const WzGeOffsetCurve3dImpl&) = default;
    WzGeOffsetCurve3dImpl& operator=(const WzGeOffsetCurve3dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    void getInterval(WzGeInterval& interval) const override;
    using WzGeCurve3dImpl::getInterval;
    // The base curve's answer.
    bool isPeriodic(double& period) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    // The offset point with up to two derivatives (further entries are zero).
    // Where the base tangent vanishes the base point and the base derivatives
    // are answered, as the point form does.
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(double param) const override;
    // The base curve's samples (chosen by its own flatness test) moved to this
    // curve.
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;
    using WzGeCurve3dImpl::appendSamplePoints;

    const WzGeCurve3d* curve() const noexcept { return m_pCurve; }
    const WzGeVector3d& normal() const noexcept { return m_normal; }
    double offsetDistance() const noexcept { return m_distance; }
    // Not provided: not-implemented failures with neutral results.
    bool paramDirection() const;
    WzGeMatrix3d transformation() const;
    // The interval is not read again.
    WzGeOffsetCurve3dImpl& setCurve(const WzGeCurve3d* curve);
    // Stored as given (not made unit): the offset scales with its length.
    // These two refuse values that are not finite (5) and keep the old one.
    WzGeOffsetCurve3dImpl& setNormal(const WzGeVector3d& normal);
    WzGeOffsetCurve3dImpl& setOffsetDistance(double distance);

private:
    // The base curve; a missing one reports 5 and gives null.
    const WzGeCurve3d* base() const;

    const WzGeCurve3d* m_pCurve = nullptr;
    WzGeVector3d m_normal;
    double m_distance = 0.0;
    WzGeInterval m_interval{1e-12};
};
