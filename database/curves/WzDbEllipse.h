#pragma once
// The ellipse entity: an elliptical arc of the geometry library; its
// parameter is the eccentric angle.

#include "database/curves/WzDbCurve.h"

class WzDbEllipseImpl;

class WzDbEllipse : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDbEllipse)
    WZ_DB_FILES_OWN_STATE(WzDbCurve)

    // An ellipse owning a record of its own.
    WzDbEllipse();
    static WzSmartPtr<WzDbEllipse> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzGePoint3d center() const;
    void setCenter(const WzGePoint3d& center);
    WzGeVector3d normal() const;
    WzGeVector3d majorAxis() const;
    WzGeVector3d minorAxis() const;
    double radiusRatio() const;
    double startAngle() const;
    double endAngle() const;
    void get(WzGePoint3d& center, WzGeVector3d& unitNormal, WzGeVector3d& majorAxis, double& radiusRatio,
             double& startAngle, double& endAngle) const;
    // 5 "Invalid input" (nothing changed) for a ratio outside [1e-6, 1 + 1e-10],
    // a major axis or normal shorter than 1e-6, or axes that are not
    // perpendicular; equal angles give the full ellipse.
    void set(const WzGePoint3d& center, const WzGeVector3d& unitNormal, const WzGeVector3d& majorAxis,
             double radiusRatio, double startAngle = 0.0, double endAngle = 6.28318530717958647692);
    void setStartParam(double param);
    void setEndParam(double param);

    bool isClosed() const override;
    bool isPeriodic() const override { return true; }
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
    WzResult reverseCurve() override;
    WzResult getGeCurve(WzGeCurve3d*& pCurve) const override;
    WzResult setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal = nullptr) override;

    bool isPlanar() const override { return true; }
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void audit(WzAuditInfo* pAuditInfo) override;

    // A clone's copy step: common properties, extended data and the geometry.
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbEllipse(WzDbEllipseImpl* pImpl) noexcept;
};

using WzDbEllipsePtr = WzSmartPtr<WzDbEllipse>;
