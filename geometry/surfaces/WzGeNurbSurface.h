/*
 * Declares the public handle of a NURBS surface, which adds no data members: the definition lives
 * in the implementation attached through the base class. A surface gets its definition from a
 * constructor, set() or setBicubicHermite(), and the queries then read that stored state. Counts,
 * degrees and flags are kept per direction, U and V.
 */
#pragma once
// Public NURBS surface: forwards to WzGeNurbSurfaceImpl (control points and
// weights U-index major: point (i, j) at entry i * numControlPointsInV() + j).

#include <cstdint>

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeKnotVector;
class WzGeNurbCurve3d;
class WzGeNurbSurfaceImpl;

class WzGeNurbSurface : public WzGeSurface
{
public:
    WzGeNurbSurface();
    WzGeNurbSurface(int degreeU, int degreeV, std::int32_t propertiesU, std::int32_t propertiesV, int numU, int numV,
                    const WzArray<WzGePoint3d>& points, const WzArray<double>& weights, const WzGeKnotVector& knotsU,
                    const WzGeKnotVector& knotsV, const WzGeTolerance& tol = WzGeSettings::defaultTolerance);
    // Takes ownership of the implementation.
    explicit WzGeNurbSurface(WzGeNurbSurfaceImpl* pImpl) noexcept;
    // The base class copy does all the work, as there are no members here to copy.
    WzGeNurbSurface(const WzGeNurbSurface&) = default;
    // Copies the definition into the held implementation when both are NURBS
    // surfaces.
    WzGeNurbSurface& operator=(const WzGeNurbSurface& source);

    bool isRationalInU() const;
    bool isRationalInV() const;
    // A false result can still change the period argument.
    bool isPeriodicInU(double& period) const;
    bool isPeriodicInV(double& period) const;
    std::int32_t propertiesInU() const;
    std::int32_t propertiesInV() const;
    int degreeInU() const;
    int degreeInV() const;
    int numControlPointsInU() const;
    int numControlPointsInV() const;
    // Equals the number of control points plus the degree plus 1, for example 6 + 3 + 1 = 10.
    int numKnotsInU() const;
    int numKnotsInV() const;
    void getControlPoints(WzArray<WzGePoint3d>& points) const;
    bool getWeights(WzArray<double>& weights) const;
    WzGeKnotVector& getUKnots(WzGeKnotVector& knots) const;
    WzGeKnotVector& getVKnots(WzGeKnotVector& knots) const;
    // The weights come back empty for a non-rational surface, the same form in which set() accepts
    // one.
    void getDefinition(int& degreeU, int& degreeV, std::int32_t& propertiesU, std::int32_t& propertiesV, int& numU,
                       int& numV, WzArray<WzGePoint3d>& points, WzArray<double>& weights, WzGeKnotVector& knotsU,
                       WzGeKnotVector& knotsV) const;
    // Empty weights make the surface non-rational. Otherwise points and weights must each hold at
    // least numU * numV entries.
    WzGeNurbSurface& set(int degreeU, int degreeV, std::int32_t propertiesU, std::int32_t propertiesV, int numU,
                         int numV, const WzArray<WzGePoint3d>& points, const WzArray<double>& weights,
                         const WzGeKnotVector& knotsU, const WzGeKnotVector& knotsV,
                         const WzGeTolerance& tol = WzGeSettings::defaultTolerance);
    // The four grid arrays run with the U index fastest, point (i, j) at j * uParams.length() + i,
    // which is not the order used by set().
    WzGeNurbSurface& setBicubicHermite(const WzArray<WzGePoint3d>& points, const WzArray<WzGeVector3d>& uDerivs,
                                       const WzArray<WzGeVector3d>& vDerivs, const WzArray<WzGeVector3d>& twists,
                                       const WzArray<double>& uParams, const WzArray<double>& vParams);
    WzGePoint2d closestParamTo(const WzGePoint3d& point,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    void getIsoCurveAtU(double u, WzGeNurbCurve3d& curve) const;
    void getIsoCurveAtV(double v, WzGeNurbCurve3d& curve) const;

    // Valid only while the held implementation is a NURBS one, as the cast is not checked.
    WzGeNurbSurfaceImpl& nurbImpl() noexcept;
    const WzGeNurbSurfaceImpl& nurbImpl() const noexcept;
};
