#pragma once
// 2D B-spline data: a parameter curve in a surface's (u, v) space.

#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "modeler/acis/geometry/curves/BS_2_3_Curve.h"

namespace ACIS
{
class BS2_Curve : public BS_2_3_Curve
{
public:
    BS2_Curve() noexcept : BS_2_3_Curve(2) {}

    // Also the form name by rationality and the closure ("periodic" when
    // asked, else "closed" or "open").
    void setNurbsData(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint3d>& points,
                      const WzArray<double>& weights, bool periodic) override;
    int degree() const override { return m_curve.degree(); }
    const WzGeKnotVector& knots() const override { return m_curve.knots(); }
    double weightAt(int index) const override;
    int numControlPoints() const override { return m_curve.numControlPoints(); }
    double startParam() const override { return m_curve.startParam(); }
    double endParam() const override { return m_curve.endParam(); }

    // False without control points; else their componentwise bounds.
    bool controlBox(WzGePoint2d& min, WzGePoint2d& max) const;

    const WzGeNurbCurve2d& curve() const noexcept { return m_curve; }
    WzGeNurbCurve2d& curve() noexcept { return m_curve; }

protected:
    void definitionData(WzGeKnotVector& knots, WzArray<WzGePoint3d>& points,
                        WzArray<double>& weights) const override;

private:
    WzGeNurbCurve2d m_curve;
};
} // namespace ACIS
