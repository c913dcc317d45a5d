#pragma once
// The arc entity: a circle limited by a start and an end angle, running
// counter-clockwise about the normal; the parameter is the angle. It shares
// the circle's accessors and bodies in C++, but class queries answer it as a
// curve that is not a circle.

#include "database/curves/WzDbCircle.h"

class WzDbR12DwgRecord;
class WzDbArcImpl;

class WzDbArc : public WzDbCircle
{
    WZ_RX_DECLARE_MEMBERS(WzDbArc)
    WZ_DB_FILES_OWN_STATE(WzDbCircle)

    // An arc owning a record of its own.
    WzDbArc();
    static WzSmartPtr<WzDbArc> createObject();
    static WzRxObjectPtr pseudoConstructor();

    double startAngle() const;
    double endAngle() const;
    // Both keep the angle in [0, 2 pi).
    void setStartAngle(double angle);
    void setEndAngle(double angle);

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
    // The area between the arc and its chord.
    WzResult getArea(double& area) const override;
    WzResult reverseCurve() override;
    WzResult getGeCurve(WzGeCurve3d*& pCurve) const override;
    WzResult setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal = nullptr) override;

    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // A copy of the arc whatever part is asked for.
    WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const override;

    // A clone's copy step: common properties, extended data and the geometry.
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbArc.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbArc(WzDbArcImpl* pImpl) noexcept;
};

using WzDbArcPtr = WzSmartPtr<WzDbArc>;
