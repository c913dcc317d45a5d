#pragma once
// The polygon mesh: a POLYLINE owning an M x N grid of vertices (closed or
// open in either direction), with an optional smoothed surface of its own
// density; drawn as a mesh, exploded into one 3D face per cell.

#include <cstdint>
#include <vector>

#include "database/curves/WzDbVertex.h"
#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint3d.h"

class WzDbPolygonMeshImpl;
class WzDbPolygonMeshVertexImpl;
class WzDbPolygonMeshVertex;

class WzDbPolygonMesh : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbPolygonMesh)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbPolygonMesh> createObject();
    static WzRxObjectPtr pseudoConstructor();

    std::int16_t mSize() const;
    std::int16_t nSize() const;
    void setMSize(std::int16_t size);
    void setNSize(std::int16_t size);
    // Appends a vertex to the grid, row by row; the new id, or the null id
    // while the mesh is not resident.
    WzDbObjectId appendVertex(WzDbPolygonMeshVertex* pVertex);
    bool isMClosed() const;
    bool isNClosed() const;

    // The grid drawn for a surface type (0: the plain vertices): its rows,
    // columns (a column more when closed in N), the points row by row (the
    // first row again when closed in M) and the filler points that complete
    // the last row. 147 "Degenerate geometry" for fewer than 2 rows or
    // columns. The points grow with the vertices the mesh really owns.
    struct Grid
    {
        std::uint32_t rows = 0;
        std::uint32_t columns = 0;
        std::uint32_t fillers = 0;
        std::vector<WzGePoint3d> points;
    };
    WzResult buildVertexGrid(int surfaceType, Grid& grid) const;

    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    // Markers are kind + 4 x index (kinds 1 face, 2 edge, 3 vertex; indexes
    // from 1): 189 "Wrong subentity type" for another kind, 5 for a marker
    // or an index the mesh does not have.
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    void subClose() override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;

    WzResult readDxf(WzDbDxfFiler* pFiler) override;
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbPolygonMesh(WzDbPolygonMeshImpl* pImpl) noexcept;
    // Whether the grid has the face, edge or vertex of the 1-based index.
    bool hasSubentity(int kind, std::int64_t index) const;
};

class WzDbPolygonMeshVertex : public WzDbVertex
{
    WZ_RX_DECLARE_MEMBERS(WzDbPolygonMeshVertex)
    WZ_DB_FILES_OWN_STATE(WzDbVertex)

    static WzSmartPtr<WzDbPolygonMeshVertex> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzGePoint3d position() const;
    void setPosition(const WzGePoint3d& position);
    // 1 control point of the smoothed surface, 2 generated point, 0 plain.
    int vertexType() const;
    // Always 116 "Object can't be erased": the grid has no gap for it.
    WzResult subErase(bool erasing) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbPolygonMeshVertex(WzDbPolygonMeshVertexImpl* pImpl) noexcept;
};

using WzDbPolygonMeshPtr = WzSmartPtr<WzDbPolygonMesh>;
using WzDbPolygonMeshVertexPtr = WzSmartPtr<WzDbPolygonMeshVertex>;
