#pragma once
// Implementation records of the flat and faceted entities: traces and 2D
// solids, 3D faces, polyface meshes with their vertices and face records,
// polygon meshes with their vertices.

#include <cstdint>

#include "database/curves/WzDbPolylinesImpl.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint3d.h"

// Trace and 2D solid: four corners in world coordinates, in the plane of the
// normal (the 2D part) and lifted by the thickness.
class WzDbTraceImpl : public WzDb2dEntityImpl
{
public:
    // Corners as files hold them (the normal's plane coordinates) become
    // world coordinates: the last step of every read.
    void ocsToWcs();
    // Corner `index` in the normal's plane coordinates; WzError 28 above 3.
    WzGePoint3d ocsPointAt(unsigned index) const;

    WzGePoint3d m_corners[4];
};
class WzDbSolidImpl : public WzDbTraceImpl {};

// 3D face: four corners in world coordinates and the invisible edges (bit 1:
// corner 0 to 1, 2: 1 to 2, 4: 2 to 3, 8: 3 to 0).
class WzDbFaceImpl : public WzDbEntityImpl
{
public:
    double thickness() const override { return 0.0; }
    void setThickness(double) override {}

    WzGePoint3d m_corners[4];
    std::uint16_t m_invisibleEdges = 0;
};

// A face of a polyface mesh: up to four 1-based vertex numbers (0 none; a
// negative number hides the edge that starts at that vertex).
class WzDbFaceRecordImpl : public WzDbEntityImpl
{
public:
    std::int16_t m_vertexIndices[4] = {0, 0, 0, 0};
    std::uint8_t m_vertexFlags = 128;
};

// The vertex of either mesh: the 3D polyline vertex's position and flags.
class WzDbPolyFaceMeshVertexImpl : public WzDb3dPolylineVertexImpl
{
public:
    static constexpr std::uint8_t kPolyFaceMeshVertexFlags = 192;
    WzDbPolyFaceMeshVertexImpl() { m_vertexFlags = kPolyFaceMeshVertexFlags; }
};

class WzDbPolygonMeshVertexImpl : public WzDb3dPolylineVertexImpl
{
public:
    WzDbPolygonMeshVertexImpl() { m_vertexFlags = 64; }
};

// The filing both mesh vertex kinds share with the 3D polyline vertex: the
// flag byte and the position in DWG, the position (2D before R11) and the
// flags in R12 DXF.
class WzDbVertex;
WzResult readMeshVertexDwg(WzDbVertex* pVertex, WzDbDwgFiler* pFiler);
void writeMeshVertexDwg(const WzDbVertex* pVertex, WzDbDwgFiler* pFiler);
void writeMeshVertexDxfR12(const WzDbVertex* pVertex, WzDbDxfFiler* pFiler);

// Polyface mesh: its vertices, then its face records, closed by a SEQEND;
// the counts are those of the owned list.
class WzDbPolyFaceMeshImpl : public WzPolylineBaseImpl
{
public:
    WzDbPolyFaceMeshImpl() { m_polyFlags = 64; }
    bool isValidSubentityClass(const WzRxClass* pClass) const override;
    // A mesh has no thickness.
    double thickness() const override { return 0.0; }
    void setThickness(double) override {}

    std::int16_t m_numVertices = 0;
    std::int16_t m_numFaces = 0;
};

// Polygon mesh: an M x N grid of vertices (closed in M: flag 1, in N: flag
// 32), and the density of its smoothed surface.
class WzDbPolygonMeshImpl : public WzPolylineBaseImpl
{
public:
    WzDbPolygonMeshImpl() { m_polyFlags = 16; }
    bool isValidSubentityClass(const WzRxClass* pClass) const override;
    double thickness() const override { return 0.0; }
    void setThickness(double) override {}

    std::int16_t m_mCount = 0, m_nCount = 0, m_mDensity = 0, m_nDensity = 0;
};
