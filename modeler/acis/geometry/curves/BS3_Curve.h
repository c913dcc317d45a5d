#pragma once
// 3D B-spline data: the approximation of an intcurve.

#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/geometry/curves/BS_2_3_Curve.h"

namespace ACIS
{
class BS3_Curve : public BS_2_3_Curve
{
public:
    BS3_Curve() noexcept : BS_2_3_Curve(3) {}
    // A copy of the curve; the form name by its rationality, the closure by
    // its periodicity and closure.
    explicit BS3_Curve(const WzGeNurbCurve3d& curve);

    void setNurbsData(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint3d>& points,
                      const WzArray<double>& weights, bool periodic) override;
    int degree() const override { return m_curve.degree(); }
    const WzGeKnotVector& knots() const override { return m_curve.knots(); }
    double weightAt(int index) const override { return m_curve.weightAt(index); }
    int numControlPoints() const override { return m_curve.numControlPoints(); }
    double startParam() const override { return m_curve.startParam(); }
    double endParam() const override { return m_curve.endParam(); }
    // Tolerance 1e-8.
    double paramOf(const WzGePoint3d& point) const;

    const WzGeNurbCurve3d& curve() const noexcept { return m_curve; }
    WzGeNurbCurve3d& curve() noexcept { return m_curve; }

protected:
    void definitionData(WzGeKnotVector& knots, WzArray<WzGePoint3d>& points,
                        WzArray<double>& weights) const override;

private:
    WzGeNurbCurve3d m_curve;
};

// The knot values standing for an approximation an intcurve does not store.
class Summary_BS3_Curve
{
public:
    AUXStreamIn& readFrom(AUXStreamIn& in);
    AUXStreamOut& writeTo(AUXStreamOut& out) const;

    // Negative n is ignored; the first min(n, count) values stay.
    void resize(std::int32_t n);
    std::int32_t count() const noexcept { return static_cast<std::int32_t>(m_values.size()); }
    double valueAt(std::int32_t i) const noexcept { return i >= 0 && i < count() ? m_values[i] : 0.0; }
    double firstValue() const noexcept { return m_values.empty() ? 0.0 : m_values.front(); }
    double lastValue() const noexcept { return m_values.empty() ? 0.0 : m_values.back(); }

private:
    std::vector<double> m_values;
};
} // namespace ACIS
