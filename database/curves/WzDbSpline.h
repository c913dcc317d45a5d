#pragma once
// The spline entity: a NURBS curve of the geometry library kept either as
// control points (degree, knots, control points, optional weights) or as fit
// data (fit points, end tangents, fit tolerance, knot parameterisation).

#include <cstdint>

#include "database/curves/WzDbCurve.h"

class WzDbSplineImpl;
class WzGeKnotVector;
class WzGiViewportDraw;

class WzDbSpline : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDbSpline)
    WZ_DB_FILES_OWN_STATE(WzDbCurve)

    // A spline owning a record of its own.
    WzDbSpline();
    static WzSmartPtr<WzDbSpline> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The control-point definition; weights only when rational.
    void setNurbsData(int degree, bool rational, bool closed, bool periodic, const WzArray<WzGePoint3d>& controlPoints,
                      const WzArray<double>& knots, const WzArray<double>& weights, double controlPointTolerance,
                      double knotTolerance = 1e-10);
    // A fit point farther than 1e31 from the origin, or farther than 1e16
    // from the one before, is reported with 144 through the geometry error
    // handler.
    void setFitData(const WzArray<WzGePoint3d>& fitPoints, int degree, double fitTolerance,
                    const WzGeVector3d& startTangent, const WzGeVector3d& endTangent);
    // closed: first and last control points nearer than the control-point
    // tolerance; periodic: startEqualsEnd (throws 147 without any point).
    void getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic, WzArray<WzGePoint3d>& controlPoints,
                      WzArray<double>& knots, WzArray<double>& weights, double& controlPointTolerance,
                      double& knotTolerance) const;
    int degree() const;
    bool isRational() const;
    int numControlPoints() const;
    int numFitPoints() const;
    bool hasFitData() const;
    std::uint32_t splineFlags() const;
    std::int32_t knotParameterization() const;
    // Status: 0x1 fit ends equal, 0x2 planar, 0x4 linear (with 0x2) or to
    // be computed.
    std::uint8_t status() const;
    void setShowControlPoints(bool on);

    bool isPeriodic() const override { return false; }
    WzResult getStartParam(double& param) const override;
    WzResult getEndParam(double& param) const override;
    WzResult getStartPoint(WzGePoint3d& point) const override;
    WzResult getEndPoint(WzGePoint3d& point) const override;
    WzResult getPointAtParam(double param, WzGePoint3d& point) const override;
    WzResult getParamAtPoint(const WzGePoint3d& point, double& param) const override;
    WzResult getDistAtParam(double param, double& dist) const override;
    WzResult getParamAtDist(double dist, double& param) const override;
    WzResult getFirstDeriv(double param, WzGeVector3d& deriv) const override;
    WzResult getSecondDeriv(double param, WzGeVector3d& deriv) const override;
    WzResult getArea(double& area) const override;
    WzResult getSplitCurves(const WzArray<double>& params, WzArray<WzRxObjectPtr>& entities) const override;
    WzResult reverseCurve() override;
    WzResult getGeCurve(WzGeCurve3d*& pCurve) const override;
    WzResult setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal = nullptr) override;

    bool isPlanar() const override;
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Pieces split at the corners of the control polygon; 4 without one.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    bool subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    void audit(WzAuditInfo* pAuditInfo) override;
    // For version codes of 16 and below the spline gives way to what its
    // drawing explodes into, in its owner; nothing is handed back to take its
    // id. When nothing results the spline stays and the host hears of it.
    // Newer versions keep it.
    WzDbObjectPtr subDecomposeForSave(int version, WzDbObjectId& replacementId, bool& exchangeXData) override;
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // The spline's part of a DWG record without the entity's (a surface
    // keeps its profile curves in this form).
    WzResult readOwnDwgFields(WzDbDwgFiler* pFiler);
    void writeOwnDwgFields(WzDbDwgFiler* pFiler) const;

protected:
    explicit WzDbSpline(WzDbSplineImpl* pImpl) noexcept;
};

using WzDbSplinePtr = WzSmartPtr<WzDbSpline>;

class WzGeNurbCurve3d;

// A new spline holding the curve's definition, closed when its ends meet
// (the curves a body's edges and wires give back).
WzDbSplinePtr wzDbSplineOfNurbs(const WzGeNurbCurve3d& curve);
