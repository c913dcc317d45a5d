#pragma once
// The circle entity: centre in world coordinates, radius, and the plane of its
// normal; the parameter is the angle from the entity x axis.

#include "database/curves/WzDbCurve.h"

class WzDbR12DwgRecord;
class WzDbCircleImpl;

class WzDbCircle : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDbCircle)
    WZ_DB_FILES_OWN_STATE(WzDbCurve)

    // A circle owning a record of its own.
    WzDbCircle();
    static WzSmartPtr<WzDbCircle> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzGePoint3d center() const;
    void setCenter(const WzGePoint3d& center);
    double radius() const;
    // Stored as given (a negative radius of a DXF file is kept).
    void setRadius(double radius);
    WzGeVector3d normal() const;
    // 5 "Invalid input" for a vector not longer than 1e-10.
    void setNormal(const WzGeVector3d& normal);
    double thickness() const;
    void setThickness(double thickness);

    bool isClosed() const override { return true; }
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
    void getEcs(WzGeMatrix3d& ecs) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // A copy the matrix cannot keep a circle becomes an ellipse (or, when too
    // small for one, a line of zero length at the centre).
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // The whole circle's box (also for an arc), swept by the thickness.
    bool subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const override;

    // A clone's copy step: common properties, extended data and the geometry.
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbCircle.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbCircle(WzDbCircleImpl* pImpl) noexcept;
};

using WzDbCirclePtr = WzSmartPtr<WzDbCircle>;
