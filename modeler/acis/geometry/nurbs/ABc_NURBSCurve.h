#pragma once
// The NURBS curve of the ACIS geometry's own toolkit: homogeneous control
// points over a B-spline basis, evaluated with rational derivatives, with
// knot insertion, reversal and conversion to and from the geometry library.
// Every query answers false (or zero) without control points or basis, for a
// parameter in no span, and where the weight vanishes.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/nurbs/ABc_BSplineBasis.h"
#include "modeler/acis/geometry/nurbs/AUXpPoint.h"

class WzGeInterval;
class WzGeNurbCurve3d;

namespace ACIS
{
class ABc_NURBSCurve
{
public:
    ABc_NURBSCurve() = default;
    explicit ABc_NURBSCurve(const WzGeNurbCurve3d& curve);
    // The line from p1 to p2 as degree 1 over the interval when it is bounded,
    // else over [0, 1].
    ABc_NURBSCurve(const WzGePoint3d& p1, const WzGePoint3d& p2, const WzGeInterval* pInterval);
    // The curve with the knot x inserted once after `span` (found again when
    // it is not above the order or past the last span).
    ABc_NURBSCurve(const ABc_NURBSCurve& curve, double x, int span);
    ABc_NURBSCurve(const ABc_NURBSCurve&) = default;
    ABc_NURBSCurve& operator=(const ABc_NURBSCurve&) = default;
    virtual ~ABc_NURBSCurve() = default;

    int count() const noexcept { return static_cast<int>(m_points.size()); }
    const std::vector<AUXpPoint>& controlPoints() const noexcept { return m_points; }
    const ABc_BSplineBasis& basis() const noexcept { return m_basis; }
    bool controlPoint(int i, WzGePoint3d& out) const noexcept;
    const double* knots() const noexcept { return m_basis.knots(); }
    int knotCount() const noexcept { return m_basis.knotCount(); }
    int order() const noexcept { return m_basis.order(); }
    double startParam() const noexcept { return m_basis.startParam(); }
    double endParam() const noexcept { return m_basis.endParam(); }
    std::int32_t flags() const noexcept { return m_flags; }
    bool isClosed() const noexcept;
    bool isEmpty() const noexcept { return m_points.empty() || m_basis.knotCount() == 0; }

    bool evalHomogeneous(double x, AUXpPoint& out) const;
    bool evalPoint(double x, WzGePoint3d& out) const;
    // ders[0 .. k] of (x w, y w, z w) and weightDers[0 .. k] of w; k capped
    // at order - 1, the rest zero.
    bool homogeneousDerivatives(double x, int k, WzGeVector3d* pDers, double* pWeightDers) const;
    // The point (as a vector) and its first k derivatives, k in 1 .. 4.
    bool derivatives(double x, int k, WzGeVector3d* pDers) const;
    // Zero where the first derivative is shorter than 1e-6.
    WzGeVector3d unitTangent(double x) const;
    void reverse() noexcept;
    // The knots mapped linearly onto [a, b].
    void reparametrise(double a, double b) noexcept { m_basis.reparametrise(a, b); }

    // Every interior knot raised to a multiple of order - 1 (Bezier pieces).
    ABc_NURBSCurve bezierDecomposed() const;
    // The angle between the first derivatives at knot i and at the next
    // distinct knot.
    double tangentAngleAtKnot(int i) const;

    // A non-periodic curve of degree order - 1; false (out untouched) for an
    // empty curve or values the library refuses.
    bool toGeNurbCurve(WzGeNurbCurve3d& out) const;

protected:
    void allocate(int count, const ABc_BSplineBasis& basis);

    std::vector<AUXpPoint> m_points;
    ABc_BSplineBasis m_basis;
    std::int32_t m_flags = 0;
};
} // namespace ACIS
