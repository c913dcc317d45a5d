#pragma once
// Implementation of the NURBS surface. The definition is held by a SISL surface
// (through WzSislBridge); control points and weights given and returned here
// are U-index major: point (i, j) is entry i * numV + j.
//
// Property words (one per direction): 1 open, 2 closed, 4 periodic, 8 rational
// along the direction, 16 no collapsed boundary, 32 the lower boundary of the
// direction collapses to a point, 64 the upper one, 128 both.

#include <cstdint>

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/nurbs/sisl/WzSislBridge.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeKnotVector;
class WzGeNurbCurve3d;

class WzGeNurbSurfaceImpl : public WzGeSurfaceImpl
{
    WZ_GE_POOLED_IMPL(WzGeNurbSurfaceImpl)

public:
    WzGeNurbSurfaceImpl() = default;
    WzGeNurbSurfaceImpl(const WzGeNurbSurfaceImpl& source);
    // Copies the properties, the tolerance and the definition (not the scaled
    // search copy, which is made again when needed).
    WzGeNurbSurfaceImpl& operator=(const WzGeNurbSurfaceImpl& source);
    ~WzGeNurbSurfaceImpl() override;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    // Same kind, degrees, property words, counts, rational kind, control points
    // and weights within the point tolerance; knots are not compared.
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;

    // One local closest-point search (scaled up for a small net); (0, 0) when it
    // fails or there is no definition.
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeSurfaceImpl::isOn;
    WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    // The result's parameter becomes paramOf (no global search).
    void getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                           const WzGeTolerance& tol) const override;
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override;
    bool isClosedInU(const WzGeTolerance& tol) const override;
    bool isClosedInV(const WzGeTolerance& tol) const override;
    // Derivatives in the order Su, Sv, Suu, Suv, Svv, ... except for two orders,
    // which come as Su, Suu, Sv, Svv, Suv. The normal is unit (zero when
    // degenerate), negated when the normal is reversed. A parameter outside an
    // open direction's range reports 144, a NaN parameter or a derivative order
    // beyond 16 reports 5.
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder,
                          WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;
    // The foot point of the point; always true.
    bool project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const override;

    bool isRationalInU() const;
    bool isRationalInV() const;
    // The period is the knot range of the direction, written whenever there is
    // a definition.
    bool isPeriodicInU(double& period) const;
    bool isPeriodicInV(double& period) const;
    std::int32_t propertiesInU() const { return m_propertiesU; }
    std::int32_t propertiesInV() const { return m_propertiesV; }
    int degreeInU() const;
    int degreeInV() const;
    int numControlPointsInU() const;
    int numControlPointsInV() const;
    int numKnotsInU() const;
    int numKnotsInV() const;
    void getControlPoints(WzArray<WzGePoint3d>& points) const;
    bool getWeights(WzArray<double>& weights) const;
    WzGeKnotVector& getUKnots(WzGeKnotVector& knots) const;
    WzGeKnotVector& getVKnots(WzGeKnotVector& knots) const;
    void getDefinition(int& degreeU, int& degreeV, std::int32_t& propertiesU, std::int32_t& propertiesV, int& numU,
                       int& numV, WzArray<WzGePoint3d>& points, WzArray<double>& weights, WzGeKnotVector& knotsU,
                       WzGeKnotVector& knotsV) const;
    // Degrees 1..63, numU >= degreeU + 1 (and V), each knot vector exactly
    // count + degree + 1 finite non-decreasing knots, none more often than the
    // order, the first and last span of each range not empty; finite points;
    // weights (empty: not rational) finite and at least 1e-12. A definition
    // failing these reports 144 and leaves no definition; point or weight
    // arrays shorter than numU * numV throw WzError_InvalidIndex first. The
    // property words given are replaced by computed ones.
    WzGeNurbSurfaceImpl& set(int degreeU, int degreeV, std::int32_t propertiesU, std::int32_t propertiesV, int numU,
                             int numV, const WzArray<WzGePoint3d>& points, const WzArray<double>& weights,
                             const WzGeKnotVector& knotsU, const WzGeKnotVector& knotsV,
                             const WzGeTolerance& tol = WzGeSettings::defaultTolerance);
    // A C1 bicubic surface through the grid (node (i, j) at entry j * nU + i of
    // every grid array, nU and nV the parameter counts) with the given first
    // derivatives and twists. Grid arrays shorter than nU * nV, or fewer than
    // two parameters a direction, throw WzError_InvalidIndex before anything
    // changes.
    WzGeNurbSurfaceImpl& setBicubicHermite(const WzArray<WzGePoint3d>& points, const WzArray<WzGeVector3d>& uDerivs,
                                           const WzArray<WzGeVector3d>& vDerivs, const WzArray<WzGeVector3d>& twists,
                                           const WzArray<double>& uParams, const WzArray<double>& vParams);
    // paramOf checked against the search tolerance, with a global search when
    // the local one fails or lands too far (whose nothing keeps the local
    // answer); (0, 0) when neither finds a point.
    WzGePoint2d closestParamTo(const WzGePoint3d& point, const WzGeTolerance& tol) const;

    int controlPointIndex(int i, int j) const { return j + i * numControlPointsInV(); }
    // Wraps a parameter of a closed direction into its range; NaN reports 5.
    WzGePoint2d normalizeParam(const WzGePoint2d& param) const;
    // Recomputes both property words from the surface's shape.
    void updateProperties();
    // The curve at constant u (running along v) or constant v (along u); the
    // output is left as it is without a definition or outside the range.
    void getIsoCurveAtU(double u, WzGeNurbCurve3d& curve) const;
    void getIsoCurveAtV(double v, WzGeNurbCurve3d& curve) const;
    // The diagonal of the bounding box of all control points (kept).
    double controlNetDiagonal() const;
    // The geometric tolerance of the searches for a caller's value x: -x for a
    // negative x; else the stored tolerance (computed from the net once, and on
    // that first call raised to x).
    double searchTolerance(double x) const;
    // The integer factor a net with a diagonal below 10 is searched at (its
    // search tolerance then divided by 10); 0 when searched as it is.
    int searchScale() const;

    const SISLSurf* sislSurface() const noexcept { return m_surface.get(); }

private:
    void getIsoCurve(double param, int direction, WzGeNurbCurve3d& curve) const;
    WzGePoint3d evalChecked(const WzGePoint2d& param, int order, double* out, double* normal) const;
    // The surface the searches run on and the factor of its points.
    const SISLSurf* searchSurface(int& factor) const;

    std::int32_t m_propertiesU = 0;
    std::int32_t m_propertiesV = 0;
    // Its point value is also the stored search tolerance (not yet computed
    // while it is 1e-10).
    mutable WzGeTolerance m_tolerance{1e-10, 1e-10};
    WzSisl::SurfacePtr m_surface;
    mutable double m_cachedDiagonal = 0.0;
    // The searches' copy of a small net scaled up by m_scaleFactor; made on the
    // first search after `set`.
    mutable WzSisl::SurfacePtr m_scaled;
    mutable int m_scaleFactor = 0; // 0: not decided yet
};
