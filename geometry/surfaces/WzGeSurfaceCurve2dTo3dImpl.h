#pragma once
// Implementation of the 3D curve traced on a surface by a 2D curve in the
// surface's parameter plane: the point at t is S(C(t)). It owns private copies
// of the 2D curve and the surface, answers the operations that need the
// parametrisation itself and leaves the rest to the 3D curve base.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/curves/WzGeCurve3dImpl.h"

class WzGeCurve2d;
class WzGeCurve2dImpl;
class WzGeSurface;
class WzGeSurfaceImpl;

class WzGeSurfaceCurve2dTo3dImpl : public WzGeCurve3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeSurfaceCurve2dTo3dImpl)

public:
    // Copies the two implementations; an argument without one reports 5 and
    // leaves the curve empty (its queries then report 5).
    WzGeSurfaceCurve2dTo3dImpl(const WzGeCurve2d& curve, const WzGeSurface& surface);
    WzGeSurfaceCurve2dTo3dImpl(const WzGeSurfaceCurve2dTo3dImpl& other);
    WzGeSurfaceCurve2dTo3dImpl& operator=(const WzGeSurfaceCurve2dTo3dImpl&) = delete;
    ~WzGeSurfaceCurve2dTo3dImpl() override;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    // Transforms the surface (which may not provide it); the 2D curve stays.
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override;
    // Not provided: reports 3.
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeCurve3dImpl::isOn;
    using WzGeCurve3dImpl::getInterval;
    void getInterval(WzGeInterval& interval) const override;
    WzGeCurve3dImpl& reverseParam() override;
    using WzGeCurve3dImpl::setInterval;
    bool setInterval(const WzGeInterval& interval) override;
    // The surface's parameter of the point, brought next to the 2D curve on a
    // closed surface, then the 2D curve's parameter of it; 145 when the surface
    // finds none.
    double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    // The points at the two ends of the interval coincide.
    bool isClosed(const WzGeTolerance& tol) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    // One derivative at most (3 beyond), and that one only a unit direction
    // from a short difference.
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const override;
    // On a closed curve a parameter outside the interval is brought in by
    // whole interval lengths.
    WzGePoint3d evalPoint(double param) const override;
    using WzGeCurve3dImpl::appendSamplePoints;
    // Chord-flatness bisection of S(C(t)); an empty or reversed range throws 5.
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;

private:
    bool ready() const;
    // S(C(t)) without the wrap.
    WzGePoint3d pointAt(double t) const;
    double wrapped(double t) const;
    void bisect(double a, const WzGePoint3d& pa, double b, const WzGePoint3d& pb, double approximation, int depth,
                WzArray<WzGePoint3d>& points, WzArray<double>* params) const;

    WzGeCurve2dImpl* m_pCurve = nullptr;
    WzGeSurfaceImpl* m_pSurface = nullptr;
};
