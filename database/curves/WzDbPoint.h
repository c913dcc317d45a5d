#pragma once
// The point entity: a position drawn as a dot or, by the drawing's PDMODE
// and PDSIZE, as a symbol sized for the view.

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbR12DwgRecord;
class WzDbPointImpl;
class WzGiViewportDraw;

class WzDbPoint : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbPoint)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    WzDbPoint();
    static WzSmartPtr<WzDbPoint> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzGePoint3d position() const;
    void setPosition(const WzGePoint3d& position);
    WzGeVector3d normal() const;
    // 5 "Invalid input" for a vector not longer than 1e-10.
    void setNormal(const WzGeVector3d& normal);
    double thickness() const;
    void setThickness(double thickness);
    double ecsRotation() const;
    void setEcsRotation(double angle);

    bool isPlanar() const override { return true; }
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // Drawn as a dot (display mode 0, or on the Defpoints layer): the box of
    // the point swept by its thickness. A symbol's size may follow the
    // screen: no box.
    bool subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const override;

    // A clone's copy step: common properties, extended data and the geometry.
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbPoint.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbPoint(WzDbPointImpl* pImpl) noexcept;
};

using WzDbPointPtr = WzSmartPtr<WzDbPoint>;
