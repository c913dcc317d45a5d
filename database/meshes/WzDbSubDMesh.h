#pragma once
// The subdivision mesh entity (MESH): a control mesh of vertices and faces,
// its edges with their creases and per-subentity overrides. It draws itself
// smoothed at its level (its record, WzDbSubDMeshImpl); the drawing its
// writer stored with it is kept for writing and drawn only when its own
// drawing fails.

#include "database/entities/WzDbEntity.h"

class WzDbSubDMeshImpl;

class WzDbSubDMesh : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbSubDMesh)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbSubDMesh> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The entity's attributes, marked as modeler geometry.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    // The record's drawing; when that throws (running out of memory
    // excepted), the entity base's drawing of the stored graphics.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // 225 "Invalid context of execution" without vertices.
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    // The vertices, then the extended data; 225 without vertices.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // The 3D faces of the one polyface mesh the mesh draws as; 153 "Can not
    // explode entity" when its drawing gives anything else.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // Markers are type + 8 x index (type 1 face, 2 edge, 3 vertex): a marker
    // of the type asked gives one path of this entity alone; 189 "Wrong
    // subentity type" otherwise.
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // 69 "Bad Dxf sequence" without the subclass marker.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbSubDMesh(WzDbSubDMeshImpl* pImpl) noexcept;
};

using WzDbSubDMeshPtr = WzSmartPtr<WzDbSubDMesh>;
