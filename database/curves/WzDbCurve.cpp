#include "database/curves/WzDbCurve.h"

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbSpline.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeSettings.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbCurve, WzDbEntity, AcDbCurve)
WZ_DB_DEFINE_MEMBERS(WzDbCurvePE, WzRxObject, WzDbCurvePE)
WZ_DB_DEFINE_MEMBERS(WzDbSplinePE, WzRxObject, WzDbSplinePE)

WzDbCurve::WzDbCurve(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

bool WzDbCurve::isClosed() const
{
    WzGePoint3d start, end;
    getStartPoint(start);
    getEndPoint(end);
    return start.isEqualTo(end);
}

bool WzDbCurve::isPeriodic() const { return false; }
WzResult WzDbCurve::getStartParam(double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getEndParam(double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getStartPoint(WzGePoint3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getEndPoint(WzGePoint3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getPointAtParam(double, WzGePoint3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getParamAtPoint(const WzGePoint3d&, double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getDistAtParam(double, double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getParamAtDist(double, double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getFirstDeriv(double, WzGeVector3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getSecondDeriv(double, WzGeVector3d&) const { return eNotImplementedYet; }
WzResult WzDbCurve::getArea(double&) const { return eNotImplementedYet; }
WzResult WzDbCurve::reverseCurve() { return eNotImplementedYet; }
WzResult WzDbCurve::getGeCurve(WzGeCurve3d*&) const { return eNotImplementedYet; }
WzResult WzDbCurve::setFromGeCurve(const WzGeCurve3d&, const WzGeVector3d*) { return eNotImplementedYet; }
unsigned WzDbCurve::vertexIndex(const WzDbEntity*) const { return 0; }

WzResult WzDbCurve::getDistAtPoint(const WzGePoint3d& point, double& dist) const
{
    double param = 0.0;
    const WzResult result = getParamAtPoint(point, param);
    if (result != eOk) return result;
    return getDistAtParam(param, dist);
}

WzResult WzDbCurve::getPointAtDist(double dist, WzGePoint3d& point) const
{
    double param = 0.0;
    const WzResult result = getParamAtDist(dist, param);
    if (result != eOk) return result;
    return getPointAtParam(param, point);
}

WzResult WzDbCurve::getFirstDerivAtPoint(const WzGePoint3d& point, WzGeVector3d& deriv) const
{
    double param = 0.0;
    const WzResult result = getParamAtPoint(point, param);
    if (result != eOk) return result;
    return getFirstDeriv(param, deriv);
}

WzResult WzDbCurve::getSecondDerivAtPoint(const WzGePoint3d& point, WzGeVector3d& deriv) const
{
    double param = 0.0;
    const WzResult result = getParamAtPoint(point, param);
    if (result != eOk) return result;
    return getSecondDeriv(param, deriv);
}

WzRxObjectPtr WzDbCurve::curvePE() const
{
    const WzRxClass* pClass = WzDbCurvePE::desc();
    if (!pClass) return WzRxObjectPtr();
    return WzRxObjectPtr(queryProtocol(pClass), kWzAttach);
}

namespace
{
// The curve extension of the class, or null.
WzDbCurvePE* curveExtension(const WzRxObjectPtr& p) { return static_cast<WzDbCurvePE*>(p.get()); }
} // namespace

#define WZ_CURVE_PE_CALL(call)                                   \
    const WzRxObjectPtr pHeld = curvePE();                       \
    WzDbCurvePE* pPE = curveExtension(pHeld);                    \
    if (!pPE) return eNotImplementedYet;                         \
    return pPE->call;

WzResult WzDbCurve::getClosestPointAlong(const WzGePoint3d& point, const WzGeVector3d& direction,
                                         WzGePoint3d& closest, bool extend) const
{
    WZ_CURVE_PE_CALL(getClosestPointAlong(this, point, direction, closest, extend))
}

WzResult WzDbCurve::getClosestPointTo(const WzGePoint3d& point, WzGePoint3d& closest, bool extend) const
{
    WZ_CURVE_PE_CALL(getClosestPointTo(this, point, closest, extend))
}

WzResult WzDbCurve::getSpline(WzSmartPtr<WzDbSpline>& spline) const { WZ_CURVE_PE_CALL(getSpline(this, spline)) }

WzResult WzDbCurve::extendToPoint(bool extendStart, const WzGePoint3d& point)
{
    WZ_CURVE_PE_CALL(extendToPoint(this, extendStart, point))
}

WzResult WzDbCurve::extendToParam(double param) { WZ_CURVE_PE_CALL(extendToParam(this, param)) }

WzResult WzDbCurve::getOrthoProjectedCurve(const WzGePlane& plane, WzSmartPtr<WzDbCurve>& curve) const
{
    WZ_CURVE_PE_CALL(getOrthoProjectedCurve(this, plane, curve))
}

WzResult WzDbCurve::getProjectedCurve(const WzGePlane& plane, const WzGeVector3d& direction,
                                      WzSmartPtr<WzDbCurve>& curve) const
{
    WZ_CURVE_PE_CALL(getProjectedCurve(this, plane, direction, curve))
}

WzResult WzDbCurve::getOffsetCurves(double distance, WzArray<WzRxObjectPtr>& entities) const
{
    WZ_CURVE_PE_CALL(getOffsetCurves(this, distance, entities))
}

WzResult WzDbCurve::getOffsetCurvesInPlane(const WzGeVector3d& normal, double distance,
                                           WzArray<WzRxObjectPtr>& entities) const
{
    WZ_CURVE_PE_CALL(getOffsetCurvesInPlane(this, normal, distance, entities))
}

WzResult WzDbCurve::getSplitCurvesAtPoints(const WzArray<WzGePoint3d>& points, WzArray<WzRxObjectPtr>& entities) const
{
    WZ_CURVE_PE_CALL(getSplitCurvesAtPoints(this, points, entities))
}

WzResult WzDbCurve::getSplitCurves(const WzArray<double>& params, WzArray<WzRxObjectPtr>& entities) const
{
    WZ_CURVE_PE_CALL(getSplitCurves(this, params, entities))
}
#undef WZ_CURVE_PE_CALL
