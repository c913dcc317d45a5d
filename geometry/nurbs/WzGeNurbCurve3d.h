#pragma once
// Public 3D NURBS curve (WzGe_NurbCurve3dImpl holds the definition and fit data).

#include <cstdint>

#include "geometry/nurbs/WzGeSplineEnt3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGe_NurbCurve3dImpl;
class WzGeEllipArc3d;
class WzGeLineSeg3d;

class WzGeNurbCurve3d : public WzGeSplineEnt3d
{
public:
    WzGeNurbCurve3d();
    WzGeNurbCurve3d(const WzGeNurbCurve3d& source);
    WzGeNurbCurve3d(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint3d>& controlPoints,
                    bool periodic = false);
    WzGeNurbCurve3d(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint3d>& controlPoints,
                    const WzArray<double>& weights, bool periodic = false);
    // The same from plain arrays (no weights: a count of 0); negative counts, or
    // a null array with a count, are refused like counts that do not fit.
    WzGeNurbCurve3d(int degree, const WzGeKnotVector& knots, const WzGePoint3d* controlPoints,
                    int numControlPoints, const double* weights, int numWeights, bool periodic = false);
    // The elliptical arc as a rational quadratic curve of at least `numSpans`
    // spans, parameterised by the arc's angle.
    WzGeNurbCurve3d(const WzGeEllipArc3d& arc, int numSpans);
    // The straight curve of degree 1 from the segment's start to its end.
    explicit WzGeNurbCurve3d(const WzGeLineSeg3d& segment);
    WzGeNurbCurve3d(const WzArray<WzGePoint3d>& fitPoints, const WzGeVector3d& startTangent,
                    const WzGeVector3d& endTangent, bool startTangentDefined, bool endTangentDefined,
                    std::int32_t knotParameterization,
                    const WzGeTolerance& fitTolerance = WzGeSettings::defaultTolerance);
    // Takes ownership of the implementation.
    explicit WzGeNurbCurve3d(WzGe_NurbCurve3dImpl* pImpl) noexcept;
    // Copies the implementation with its fit data when the source is a NURBS curve.
    WzGeNurbCurve3d& operator=(const WzGeNurbCurve3d& source);

    WzGeNurbCurve3d& set(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint3d>& controlPoints,
                         const WzArray<double>& weights, bool periodic = false);
    void getDefinitionData(int& degree, bool& rational, bool& periodic, WzGeKnotVector& knots,
                           WzArray<WzGePoint3d>& controlPoints, WzArray<double>& weights) const;
    WzGeNurbCurve3d& setFitData(const WzArray<WzGePoint3d>& fitPoints, const WzGeVector3d& startTangent,
                                const WzGeVector3d& endTangent,
                                const WzGeTolerance& fitTolerance = WzGeSettings::defaultTolerance);
    bool getFitData(WzArray<WzGePoint3d>& fitPoints, WzGeTolerance& fitTolerance, bool& tangentsExist,
                    WzGeVector3d& startTangent, WzGeVector3d& endTangent,
                    std::int32_t& knotParameterization) const;
    bool deriveFitData(std::int32_t knotParameterization);
    // Points and overlap intervals in this curve's parameters with a circular or
    // elliptical arc, a segment or a NURBS curve.
    bool intersectWithCurve(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points, WzArray<WzGeInterval>& overlaps,
                            const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    int numFitPoints() const;
    int numWeights() const;
    double weightAt(int index) const;

    WzGe_NurbCurve3dImpl& nurbImpl() noexcept;
    const WzGe_NurbCurve3dImpl& nurbImpl() const noexcept;
};
