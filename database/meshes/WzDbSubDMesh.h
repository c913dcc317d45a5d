#pragma once
// The subdivision mesh entity (MESH): a control mesh of vertices and faces,
// its edges with their creases and per-subentity overrides. It draws what
// its writer stored with it (its smoothed form included) and, when nothing
// is stored, as drawings of other writers have it, its level-0 faces.

#include "database/entities/WzDbEntity.h"

class WzDbSubDMeshImpl;

class WzDbSubDMesh : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbSubDMesh)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbSubDMesh> createObject();
    static WzRxObjectPtr pseudoConstructor();

    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbSubDMesh(WzDbSubDMeshImpl* pImpl) noexcept;
};

using WzDbSubDMeshPtr = WzSmartPtr<WzDbSubDMesh>;
