#pragma once
// Implementation of a view of another curve whose arc lengths are multiplied
// by a constant factor. It keeps the wrapped curve's parameters and interval;
// only the two length operations change, and it has no geometry of its own:
// evaluation and everything that needs points throws code 3. The wrapped
// curve is not owned and must outlive the view.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/curves/WzGeCurveView3dImpl.h"

class WzGeLengthScaledCurve3dImpl : public WzGeCurveView3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeLengthScaledCurve3dImpl)

public:
    // A null curve, or a scale that is zero, not finite or too small to divide
    // by (lengths would be divided by it), is refused (5); the scale is then 1.
    WzGeLengthScaledCurve3dImpl(const WzGeCurve3d* curve, double scale);
    WzGeLengthScaledCurve3dImpl(const WzGeLengthScaledCurve3dImpl&) = default;
    WzGeLengthScaledCurve3dImpl& operator=(const WzGeLengthScaledCurve3dImpl&) = default;

    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    // The wrapped curve's interval.
    void getInterval(WzGeInterval& interval) const override;
    using WzGeCurve3dImpl::getInterval;
    // The wrapped curve's length times the scale (a product that overflows
    // reports 5 and gives 0).
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    // The wrapped curve's parameter at the length divided by the scale (a
    // quotient that overflows reports 5 and gives the datum).
    double paramAtLength(double datum, double length, bool positiveDirection, double tol) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(double param) const override;

    double scale() const noexcept { return m_scale; }

private:
    // The wrapped curve; a missing one reports 5 and gives null.
    const WzGeCurve3d* wrapped() const;

    double m_scale = 1.0;
};
