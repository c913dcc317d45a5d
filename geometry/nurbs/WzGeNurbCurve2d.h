#pragma once
// Public 2D NURBS curve (WzGe_NurbCurve2dImpl).

#include <cstdint>

#include "geometry/nurbs/WzGeSplineEnt2d.h"
#include "geometry/base/WzGeVector2d.h"

class WzGe_NurbCurve2dImpl;

class WzGeNurbCurve2d : public WzGeSplineEnt2d
{
public:
    WzGeNurbCurve2d();
    WzGeNurbCurve2d(const WzGeNurbCurve2d& source);
    WzGeNurbCurve2d(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& controlPoints,
                    bool periodic = false);
    WzGeNurbCurve2d(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& controlPoints,
                    const WzArray<double>& weights, bool periodic = false);
    // Takes ownership of the implementation.
    explicit WzGeNurbCurve2d(WzGe_NurbCurve2dImpl* pImpl) noexcept;
    // Copies the implementation when the source is a 2D NURBS curve.
    WzGeNurbCurve2d& operator=(const WzGeNurbCurve2d& source);

    WzGeNurbCurve2d& set(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& controlPoints,
                         const WzArray<double>& weights, bool periodic = false);
    void getDefinitionData(int& degree, bool& rational, bool& periodic, WzGeKnotVector& knots,
                           WzArray<WzGePoint2d>& controlPoints, WzArray<double>& weights) const;

    // Replaces the fit data (the definition is rebuilt from it when asked).
    WzGeNurbCurve2d& setFitData(const WzArray<WzGePoint2d>& fitPoints, const WzGeVector2d& startTangent,
                                const WzGeVector2d& endTangent,
                                const WzGeTolerance& fitTolerance = WzGeSettings::defaultTolerance);
    // The other fit-data forms are not available in 2D: they raise the
    // not-implemented failure.
    WzGeNurbCurve2d& setFitData(const WzArray<WzGePoint2d>& fitPoints, const WzGeVector2d& startTangent,
                                const WzGeVector2d& endTangent, std::int32_t knotParameterization,
                                const WzGeTolerance& fitTolerance = WzGeSettings::defaultTolerance);
    WzGeNurbCurve2d& setFitData(int degree, const WzArray<WzGePoint2d>& fitPoints,
                                const WzGeTolerance& fitTolerance = WzGeSettings::defaultTolerance);
    WzGeNurbCurve2d& setFitData(const WzGeKnotVector& knots, const WzArray<WzGePoint2d>& fitPoints,
                                const WzGeVector2d& startTangent, const WzGeVector2d& endTangent,
                                const WzGeTolerance& fitTolerance = WzGeSettings::defaultTolerance,
                                bool periodic = false);
    bool getFitData(WzArray<WzGePoint2d>& fitPoints, WzGeTolerance& fitTolerance, bool& tangentsExist,
                    WzGeVector2d& startTangent, WzGeVector2d& endTangent) const;
    bool getFitData(WzArray<WzGePoint2d>& fitPoints, WzGeTolerance& fitTolerance, bool& tangentsExist,
                    WzGeVector2d& startTangent, WzGeVector2d& endTangent,
                    std::int32_t& knotParameterization) const;

    // The fit data one point at a time (the whole-data queries above are
    // not available in 2D).
    int numFitPoints() const;
    bool getFitPointAt(int index, WzGePoint2d& point) const;
    bool getFitTangents(WzGeVector2d& startTangent, WzGeVector2d& endTangent) const;

    WzGe_NurbCurve2dImpl& nurbImpl() noexcept;
    const WzGe_NurbCurve2dImpl& nurbImpl() const noexcept;
};
