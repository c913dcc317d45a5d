#pragma once
// The curve entity base: the curve queries and edits every curve entity
// answers, with the defaults a class inherits when it does not answer one
// itself, and the protocol extensions that serve the harder defaults.

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class WzGeCurve3d;
class WzGePlane;
class WzDbSpline;

class WzDbCurve : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbCurve)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    // Start and end point equal within the default tolerance.
    virtual bool isClosed() const;
    virtual bool isPeriodic() const;
    // Operations without a body of their own answer 3 "Not implemented yet"
    // in the base (every curve class of the drawing answers them).
    virtual WzResult getStartParam(double& param) const;
    virtual WzResult getEndParam(double& param) const;
    virtual WzResult getStartPoint(WzGePoint3d& point) const;
    virtual WzResult getEndPoint(WzGePoint3d& point) const;
    virtual WzResult getPointAtParam(double param, WzGePoint3d& point) const;
    virtual WzResult getParamAtPoint(const WzGePoint3d& point, double& param) const;
    virtual WzResult getDistAtParam(double param, double& dist) const;
    virtual WzResult getParamAtDist(double dist, double& param) const;
    // The parameter of the point (or of the distance) first; its failure is
    // the answer.
    virtual WzResult getDistAtPoint(const WzGePoint3d& point, double& dist) const;
    virtual WzResult getPointAtDist(double dist, WzGePoint3d& point) const;
    virtual WzResult getFirstDerivAtPoint(const WzGePoint3d& point, WzGeVector3d& deriv) const;
    virtual WzResult getFirstDeriv(double param, WzGeVector3d& deriv) const;
    virtual WzResult getSecondDerivAtPoint(const WzGePoint3d& point, WzGeVector3d& deriv) const;
    virtual WzResult getSecondDeriv(double param, WzGeVector3d& deriv) const;
    // The extension operations: the class's WzDbCurvePE answers, else 3.
    virtual WzResult getClosestPointAlong(const WzGePoint3d& point, const WzGeVector3d& direction,
                                          WzGePoint3d& closest, bool extend = false) const;
    virtual WzResult getClosestPointTo(const WzGePoint3d& point, WzGePoint3d& closest, bool extend = false) const;
    virtual WzResult getSpline(WzSmartPtr<WzDbSpline>& spline) const;
    virtual WzResult extendToPoint(bool extendStart, const WzGePoint3d& point);
    virtual WzResult extendToParam(double param);
    virtual WzResult getArea(double& area) const;
    virtual WzResult getOrthoProjectedCurve(const WzGePlane& plane, WzSmartPtr<WzDbCurve>& curve) const;
    virtual WzResult getProjectedCurve(const WzGePlane& plane, const WzGeVector3d& direction,
                                       WzSmartPtr<WzDbCurve>& curve) const;
    virtual WzResult getOffsetCurves(double distance, WzArray<WzRxObjectPtr>& entities) const;
    virtual WzResult getOffsetCurvesInPlane(const WzGeVector3d& normal, double distance,
                                            WzArray<WzRxObjectPtr>& entities) const;
    virtual WzResult getSplitCurvesAtPoints(const WzArray<WzGePoint3d>& points,
                                            WzArray<WzRxObjectPtr>& entities) const;
    virtual WzResult getSplitCurves(const WzArray<double>& params, WzArray<WzRxObjectPtr>& entities) const;
    virtual WzResult reverseCurve();
    // A new geometry curve the caller owns.
    virtual WzResult getGeCurve(WzGeCurve3d*& pCurve) const;
    virtual WzResult setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal = nullptr);
    virtual unsigned vertexIndex(const WzDbEntity* pVertex) const;

    // The class's curve extension (a new reference), or null.
    WzRxObjectPtr curvePE() const;

protected:
    explicit WzDbCurve(WzDbEntityImpl* pImpl) noexcept;
};

using WzDbCurvePtr = WzSmartPtr<WzDbCurve>;

// The operations a module may attach to a curve class; each takes the curve
// first. Registered with the database module; none is attached here.
class WzDbCurvePE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbCurvePE)

    virtual WzResult getOrthoProjectedCurve(const WzDbCurve* pCurve, const WzGePlane& plane,
                                            WzSmartPtr<WzDbCurve>& projected) = 0;
    virtual WzResult getProjectedCurve(const WzDbCurve* pCurve, const WzGePlane& plane,
                                       const WzGeVector3d& direction, WzSmartPtr<WzDbCurve>& projected) = 0;
    virtual WzResult getOffsetCurves(const WzDbCurve* pCurve, double distance,
                                     WzArray<WzRxObjectPtr>& entities) = 0;
    virtual WzResult getOffsetCurvesInPlane(const WzDbCurve* pCurve, const WzGeVector3d& normal, double distance,
                                            WzArray<WzRxObjectPtr>& entities) = 0;
    virtual WzResult getSplitCurvesAtPoints(const WzDbCurve* pCurve, const WzArray<WzGePoint3d>& points,
                                            WzArray<WzRxObjectPtr>& entities) = 0;
    virtual WzResult getSplitCurves(const WzDbCurve* pCurve, const WzArray<double>& params,
                                    WzArray<WzRxObjectPtr>& entities) = 0;
    virtual WzResult extendToPoint(WzDbCurve* pCurve, bool extendStart, const WzGePoint3d& point) = 0;
    virtual WzResult extendToParam(WzDbCurve* pCurve, double param) = 0;
    virtual WzResult getSpline(const WzDbCurve* pCurve, WzSmartPtr<WzDbSpline>& spline) = 0;
    virtual WzResult getClosestPointAlong(const WzDbCurve* pCurve, const WzGePoint3d& point,
                                          const WzGeVector3d& direction, WzGePoint3d& closest, bool extend) = 0;
    virtual WzResult getClosestPointTo(const WzDbCurve* pCurve, const WzGePoint3d& point, WzGePoint3d& closest,
                                       bool extend) = 0;

protected:
    WzDbCurvePE() = default;
};

// Registered beside the curve extension; nothing calls it.
class WzDbSplinePE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSplinePE)

protected:
    WzDbSplinePE() = default;
};
