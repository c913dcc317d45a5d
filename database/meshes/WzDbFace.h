#pragma once
// The 3D face: a three- or four-sided patch of four corners in world
// coordinates, each of its edges visible or not; drawn as a 2 x 2 mesh.

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint3d.h"

class WzDbR12DwgRecord;
class WzDbFaceImpl;

class WzDbFace : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbFace)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbFace> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Corners and edges 0..3 (edge k starts at corner k); WzError 28
    // "Invalid index" thrown above 3, nothing changed. Answer 0.
    WzResult getVertexAt(std::uint16_t index, WzGePoint3d& point) const;
    WzResult setVertexAt(std::uint16_t index, const WzGePoint3d& point);
    WzResult isEdgeVisibleAt(std::uint16_t index, bool& visible) const;
    WzResult makeEdgeVisibleAt(std::uint16_t index);
    WzResult makeEdgeInvisibleAt(std::uint16_t index);

    // Planar (1) with the plane through the corners' centre, linear (2)
    // when no two edges span one, non-planar (0) when corner 3 leaves the
    // plane of the first three.
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Markers 1..4 of edges (kind 2) and vertices (kind 3); 5 otherwise.
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;

    // Files of 2000 and later hold the corners compact (each from the one
    // before); a number that is not finite makes the record damaged.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbFace.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbFace(WzDbFaceImpl* pImpl) noexcept;
};

using WzDbFacePtr = WzSmartPtr<WzDbFace>;
