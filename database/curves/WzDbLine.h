#pragma once
// The line entity: a straight segment in world coordinates, parameterised by
// the distance from its start; its normal only directs the thickness.

#include "database/curves/WzDbCurve.h"

class WzDbR12DwgRecord;
class WzDbLineImpl;

class WzDbLine : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDbLine)
    WZ_DB_FILES_OWN_STATE(WzDbCurve)

    // A line owning a record of its own (for classes built on it elsewhere).
    WzDbLine();
    static WzSmartPtr<WzDbLine> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzGePoint3d startPoint() const;
    WzGePoint3d endPoint() const;
    void setStartPoint(const WzGePoint3d& point);
    void setEndPoint(const WzGePoint3d& point);
    WzGeVector3d normal() const;
    // 5 "Invalid input" for a vector not longer than 1e-10.
    void setNormal(const WzGeVector3d& normal);
    double thickness() const;
    void setThickness(double thickness);

    bool isClosed() const override { return false; }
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
    WzResult reverseCurve() override;
    WzResult getGeCurve(WzGeCurve3d*& pCurve) const override;
    WzResult setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal = nullptr) override;

    bool isPlanar() const override { return true; }
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    void getEcs(WzGeMatrix3d& ecs) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // Both ends, swept by the thickness.
    bool subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const override;

    // A clone's copy step: common properties, extended data and the geometry.
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbLine.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbLine(WzDbLineImpl* pImpl) noexcept;
};

using WzDbLinePtr = WzSmartPtr<WzDbLine>;
