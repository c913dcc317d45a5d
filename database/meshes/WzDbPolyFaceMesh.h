#pragma once
// The polyface mesh: a POLYLINE owning first its vertices, then its face
// records (three or four 1-based vertex numbers each, a negative number
// hiding the edge that starts there), closed by a SEQEND. Drawn as one
// shell; explodes into 3D faces.

#include <cstdint>

#include "database/curves/WzDbVertex.h"
#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint3d.h"

class WzDbPolyFaceMeshImpl;
class WzDbPolyFaceMeshVertexImpl;
class WzDbFaceRecordImpl;
class WzDbPolyFaceMeshVertex;
class WzDbFaceRecord;

class WzDbPolyFaceMesh : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbPolyFaceMesh)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbPolyFaceMesh> createObject();
    static WzRxObjectPtr pseudoConstructor();

    std::int16_t numVertices() const;
    std::int16_t numFaces() const;
    // Appends a vertex or a face record to the owned list (vertices come
    // before faces) and counts it; the new id, or the null id while the mesh
    // is not resident.
    WzDbObjectId appendVertex(WzDbPolyFaceMeshVertex* pVertex);
    WzDbObjectId appendFaceRecord(WzDbFaceRecord* pFace);

    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    // Markers are kind + 4 x index (kinds 1 face, 2 edge, 3 vertex; indexes
    // from 1): 189 "Wrong subentity type" for another kind, 5 for a marker
    // or an index the mesh does not have.
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    // One 3D face per face record that names a vertex, with the mesh's
    // properties; 28 "Invalid index" at a face naming a vertex not met
    // before it (the faces made before stay in the array).
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // The entity audit, the owned list's, then the mesh itself: vertices
    // after faces and faces naming vertices that do not exist are removed
    // when fixing, a mesh left without faces is erased, wrong counts set.
    void audit(WzAuditInfo* pAuditInfo) override;
    void subClose() override;
    // The faces that name vertices met before them, as one shell; a face
    // naming a vertex that does not exist is left out, the others drawn.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;

    // The record, then the owned vertices and face records up to the
    // SEQEND, counted.
    WzResult readDxf(WzDbDxfFiler* pFiler) override;
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbPolyFaceMesh(WzDbPolyFaceMeshImpl* pImpl) noexcept;
    // Whether the mesh has the face, edge or vertex of the 1-based index.
    bool hasSubentity(int kind, std::int64_t index) const;
};

class WzDbPolyFaceMeshVertex : public WzDbVertex
{
    WZ_RX_DECLARE_MEMBERS(WzDbPolyFaceMeshVertex)
    WZ_DB_FILES_OWN_STATE(WzDbVertex)

    static WzSmartPtr<WzDbPolyFaceMeshVertex> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzGePoint3d position() const;
    void setPosition(const WzGePoint3d& position);
    // 116 "Object can't be erased" while a face of the owning mesh follows
    // the vertex (faces name the vertices before them); the mesh counts its
    // vertices again on close.
    WzResult subErase(bool erasing) override;

    // The flag byte and the position; a position that is not finite makes
    // the record damaged.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbPolyFaceMeshVertex(WzDbPolyFaceMeshVertexImpl* pImpl) noexcept;
};

class WzDbFaceRecord : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbFaceRecord)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbFaceRecord> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Index 0..3; WzError 28 "Invalid index" thrown for another.
    std::int16_t getVertexAt(std::uint16_t index) const;
    void setVertexAt(std::uint16_t index, std::int16_t vertex);
    void makeEdgeInvisibleAt(std::uint16_t index);

    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbFaceRecord(WzDbFaceRecordImpl* pImpl) noexcept;
};

using WzDbPolyFaceMeshPtr = WzSmartPtr<WzDbPolyFaceMesh>;
using WzDbPolyFaceMeshVertexPtr = WzSmartPtr<WzDbPolyFaceMeshVertex>;
using WzDbFaceRecordPtr = WzSmartPtr<WzDbFaceRecord>;
