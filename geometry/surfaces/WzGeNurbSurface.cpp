/*
 * Passes the NURBS queries and edits of the public surface object to the implementation it holds.
 * Calls go through nurbImpl(), which casts the base class's implementation pointer to the NURBS
 * type, so results, fallback values and error reports are those of the implementation. The
 * constructors attach an implementation before anything else, because the forwarding methods
 * dereference that pointer without a test. The setters return the public object, so calls can be
 * chained.
 */
#include "geometry/surfaces/WzGeNurbSurface.h"

#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"

WzGeNurbSurface::WzGeNurbSurface()
{
    attachImpl(new WzGeNurbSurfaceImpl());
}

WzGeNurbSurface::WzGeNurbSurface(int degreeU, int degreeV, std::int32_t propertiesU, std::int32_t propertiesV,
                                 int numU, int numV, const WzArray<WzGePoint3d>& points,
                                 const WzArray<double>& weights, const WzGeKnotVector& knotsU,
                                 const WzGeKnotVector& knotsV, const WzGeTolerance& tol)
{
    // An implementation has to be attached before set() can run, since nurbImpl() dereferences the
    // held pointer.
    attachImpl(new WzGeNurbSurfaceImpl());
    // A definition that set() refuses is reported through the error handler; if the handler
    // returns, the object still exists, with an implementation that holds no surface.
    nurbImpl().set(degreeU, degreeV, propertiesU, propertiesV, numU, numV, points, weights, knotsU, knotsV, tol);
}

WzGeNurbSurface::WzGeNurbSurface(WzGeNurbSurfaceImpl* pImpl) noexcept
{
    // The pointer must not be null, because later calls dereference it unchecked.
    attachImpl(pImpl);
}

WzGeNurbSurface& WzGeNurbSurface::operator=(const WzGeNurbSurface& source)
{
    // Both types are tested because nurbImpl() casts without a check. In the NURBS case this
    // object keeps its implementation and only the contents change; other pairings go to the base
    // assignment.
    if (type() == kNurbSurface && source.type() == kNurbSurface)
        nurbImpl() = source.nurbImpl();
    else
        WzGeEntity3d::operator=(source);
    return *this;
}

WzGeNurbSurfaceImpl& WzGeNurbSurface::nurbImpl() noexcept
{
    // The cast relies on the held implementation being a NURBS one. Code that may meet another
    // type tests type() first, as operator= does.
    return *static_cast<WzGeNurbSurfaceImpl*>(impl());
}

const WzGeNurbSurfaceImpl& WzGeNurbSurface::nurbImpl() const noexcept
{
    return *static_cast<const WzGeNurbSurfaceImpl*>(impl());
}

bool WzGeNurbSurface::isRationalInU() const { return nurbImpl().isRationalInU(); }
bool WzGeNurbSurface::isRationalInV() const { return nurbImpl().isRationalInV(); }
// The period is written whenever a surface is held, even if the answer is false, so the return
// value decides whether it means anything.
bool WzGeNurbSurface::isPeriodicInU(double& period) const { return nurbImpl().isPeriodicInU(period); }
bool WzGeNurbSurface::isPeriodicInV(double& period) const { return nurbImpl().isPeriodicInV(period); }
std::int32_t WzGeNurbSurface::propertiesInU() const { return nurbImpl().propertiesInU(); }
std::int32_t WzGeNurbSurface::propertiesInV() const { return nurbImpl().propertiesInV(); }
int WzGeNurbSurface::degreeInU() const { return nurbImpl().degreeInU(); }
int WzGeNurbSurface::degreeInV() const { return nurbImpl().degreeInV(); }
int WzGeNurbSurface::numControlPointsInU() const { return nurbImpl().numControlPointsInU(); }
int WzGeNurbSurface::numControlPointsInV() const { return nurbImpl().numControlPointsInV(); }
int WzGeNurbSurface::numKnotsInU() const { return nurbImpl().numKnotsInU(); }
int WzGeNurbSurface::numKnotsInV() const { return nurbImpl().numKnotsInV(); }
void WzGeNurbSurface::getControlPoints(WzArray<WzGePoint3d>& points) const { nurbImpl().getControlPoints(points); }
// Returns false and empties the array for a non-rational surface, which has no weights to give.
bool WzGeNurbSurface::getWeights(WzArray<double>& weights) const { return nurbImpl().getWeights(weights); }
WzGeKnotVector& WzGeNurbSurface::getUKnots(WzGeKnotVector& knots) const { return nurbImpl().getUKnots(knots); }
WzGeKnotVector& WzGeNurbSurface::getVKnots(WzGeKnotVector& knots) const { return nurbImpl().getVKnots(knots); }

void WzGeNurbSurface::getDefinition(int& degreeU, int& degreeV, std::int32_t& propertiesU, std::int32_t& propertiesV,
                                    int& numU, int& numV, WzArray<WzGePoint3d>& points, WzArray<double>& weights,
                                    WzGeKnotVector& knotsU, WzGeKnotVector& knotsV) const
{
    nurbImpl().getDefinition(degreeU, degreeV, propertiesU, propertiesV, numU, numV, points, weights, knotsU, knotsV);
}

WzGeNurbSurface& WzGeNurbSurface::set(int degreeU, int degreeV, std::int32_t propertiesU, std::int32_t propertiesV,
                                      int numU, int numV, const WzArray<WzGePoint3d>& points,
                                      const WzArray<double>& weights, const WzGeKnotVector& knotsU,
                                      const WzGeKnotVector& knotsV, const WzGeTolerance& tol)
{
    // The old definition is dropped even when the new one is refused, except when set() throws for
    // arrays that are too short.
    nurbImpl().set(degreeU, degreeV, propertiesU, propertiesV, numU, numV, points, weights, knotsU, knotsV, tol);
    return *this;
}

WzGeNurbSurface& WzGeNurbSurface::setBicubicHermite(const WzArray<WzGePoint3d>& points,
                                                    const WzArray<WzGeVector3d>& uDerivs,
                                                    const WzArray<WzGeVector3d>& vDerivs,
                                                    const WzArray<WzGeVector3d>& twists,
                                                    const WzArray<double>& uParams, const WzArray<double>& vParams)
{
    nurbImpl().setBicubicHermite(points, uDerivs, vDerivs, twists, uParams, vParams);
    return *this;
}

WzGePoint2d WzGeNurbSurface::closestParamTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return nurbImpl().closestParamTo(point, tol);
}

// Both calls leave the curve as it was when there is no surface or no iso-curve can be made.
void WzGeNurbSurface::getIsoCurveAtU(double u, WzGeNurbCurve3d& curve) const { nurbImpl().getIsoCurveAtU(u, curve); }
void WzGeNurbSurface::getIsoCurveAtV(double v, WzGeNurbCurve3d& curve) const { nurbImpl().getIsoCurveAtV(v, curve); }
