#pragma once
// Base of the implementations that stand for another curve without owning it
// and keep none of its geometry that could follow a change: the caching curve
// and the length-scaled curve. They cannot be transformed, reversed,
// re-bounded or split, and cannot locate points (paramOf, planarity, range
// samples): those operations throw code 3 directly; project goes through the
// error handler with 3.

#include "geometry/curves/WzGeCurve3dImpl.h"

class WzGeCurveView3dImpl : public WzGeCurve3dImpl
{
public:
    explicit WzGeCurveView3dImpl(const WzGeCurve3d* curve) noexcept : m_pCurve(curve) {}
    WzGeCurveView3dImpl(const WzGeCurveView3dImpl&) = default;
    WzGeCurveView3dImpl& operator=(const WzGeCurveView3dImpl&) = default;

    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override;
    WzGeCurve3dImpl& reverseParam() override;
    bool setInterval(const WzGeInterval& interval) override;
    WzGeCurve3dImpl& setInterval() override;
    // The error handler with code 3; null.
    WzGeEntity3d* project(const WzGePlane& plane, const WzGeVector3d& direction,
                          const WzGeTolerance& tol) const override;
    double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const override;
    bool isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    void getSplitCurves(double param, WzGeCurve3d*& piece1, WzGeCurve3d*& piece2) const override;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;
    using WzGeCurve3dImpl::appendSamplePoints;

    // The wrapped curve (not owned).
    const WzGeCurve3d* curve() const noexcept { return m_pCurve; }

protected:
    // Throws code 3, without the error handler.
    [[noreturn]] static void cannot();

    const WzGeCurve3d* m_pCurve = nullptr;
};

// Whether two wrapped curves are the same curve or equal public entities
// under the tolerance (a missing curve equals only itself).
bool wzGeSameWrappedCurve(const WzGeCurve3d* a, const WzGeCurve3d* b, const WzGeTolerance& tol);
