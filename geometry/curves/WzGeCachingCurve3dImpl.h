#pragma once
// Implementation of a curve that stands for another through a piecewise-linear
// approximation sampled once at construction: points, their parameters on the
// wrapped curve and the chord lengths between them. Every later query is
// answered from the cache in the wrapped curve's parameters; the wrapped curve
// (not owned, it must outlive the cache) is consulted again only by the
// equality test. Copies share the cached arrays, which are never written after
// construction.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/curves/WzGeCurveView3dImpl.h"

class WzGeCachingCurve3dImpl : public WzGeCurveView3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeCachingCurve3dImpl)

public:
    // Samples the curve over its own interval within the approximation. A null
    // curve, or samples that are not finite or whose parameters decrease, are
    // refused (5) and leave the cache empty.
    WzGeCachingCurve3dImpl(const WzGeCurve3d* curve, double approximation);
    WzGeCachingCurve3dImpl(const WzGeCachingCurve3dImpl&) = default;
    WzGeCachingCurve3dImpl& operator=(const WzGeCachingCurve3dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    // [first cached parameter, last cached parameter]; an empty cache throws
    // the index error.
    void getInterval(WzGeInterval& interval) const override;
    using WzGeCurve3dImpl::getInterval;
    // Sums of cached chord lengths (the tolerance is not used).
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    double paramAtLength(double datum, double length, bool positiveDirection, double tol) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    // Linear interpolation between the cached points; the first derivative is
    // the chord's slope (zero for a single sample or a chord of equal
    // parameters), higher ones are zero. A parameter more than 1e-10 outside
    // the cached range, or an empty cache, throws code 147.
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(double param) const override;

    int sampleCount() const noexcept { return static_cast<int>(m_points.length()); }

private:
    // The chord holding the parameter and the parameter clamped into the cached
    // range (throws 147 as evalPoint does).
    unsigned segmentOf(double& param) const;
    WzGePoint3d pointOnChord(unsigned segment, double param) const;

    WzArray<WzGePoint3d> m_points;
    WzArray<double> m_params;
    WzArray<double> m_chords;
};
