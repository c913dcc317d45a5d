#pragma once
// The base of the vertices an owned entity list of a polyline or mesh holds.

#include "database/entities/WzDbEntity.h"

class WzDbVertex : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbVertex)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    // The box of the position alone.
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // An edge (kind 2) is the owner's edge that starts at this vertex
    // (WzError_NotThatKindOfClass when the owner is no curve); other kinds
    // give null.
    WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const override;
    // "AcDbVertex", then the vertex class's own subclass.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbVertex(WzDbEntityImpl* pImpl) noexcept;
};
