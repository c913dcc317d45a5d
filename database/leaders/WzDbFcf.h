#pragma once
// The tolerance frame: rows of boxed text (geometric tolerances) whose sizes
// and colours come from a dimension style and per-object overrides. Its text
// holds multiline-text codes; "%%v" ends a box, a line feed or "\P" a row.

#include "database/entities/WzDbEntity.h"

class WzDbFcfImpl;

class WzDbFcf : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbFcf)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbFcf> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzString text() const;
    void setText(const WzString& text);
    WzGePoint3d location() const;
    void setLocation(const WzGePoint3d& point);
    WzGeVector3d normal() const;
    WzGeVector3d direction() const;
    void setOrientation(const WzGeVector3d& normal, const WzGeVector3d& direction);
    WzDbObjectId dimensionStyle() const;
    void setDimensionStyle(const WzDbObjectId& styleId);

    // The frame's corners: top left, top right, bottom right, bottom left.
    // 28 "Invalid index" for a frame without rows.
    void getBoundingPoints(WzArray<WzGePoint3d>& corners) const;
    // The outline from the top left corner round the right edges of the rows.
    void getBoundingPolyline(WzArray<WzGePoint3d>& points) const;

    // The entity audit, the dimension style and the per-object overrides.
    void audit(WzAuditInfo* pAuditInfo) override;

    // 137 for a matrix that is not uniformly scaled and orthogonal.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Annotative frames draw per viewport.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // The corners; 212 "Null extents" for a frame without rows.
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbFcf(WzDbFcfImpl* pImpl) noexcept;
};
using WzDbFcfPtr = WzSmartPtr<WzDbFcf>;
