#pragma once
// One shaded face kept by the render cache: its triangles (vertices, packed
// face list, neighbour table, edge visibility codes, normals) and the colour,
// marker, mapper and material it was drawn with.

#include <cstdint>
#include <memory>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzMaterialMapping.h"
#include "modeler/brep_render/packedFlagsImpl.h"
#include "modeler/brep_render/packedIndicesImpl.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzDbObjectId.h"

class WzGiCommonDraw;

class wrRenderCacheElement
{
public:
    wrRenderCacheElement();

    std::uint32_t triangleCount() const noexcept { return faceList.count() / 3; }
    std::uint8_t visibilityCode(std::uint32_t index) const { return edgeVisibility.code(index); }
    // Fills faceNormals (one per triangle, zero for a degenerate one) when empty.
    void computeFaceNormals(bool flip);
    void setNeighbour(std::uint32_t index, std::uint32_t value) { neighbours.set(index, value); }
    // Removes the triangles at the ascending positions, their three side
    // codes from `codes`, and with withNeighbours their neighbour entries,
    // renumbering the others.
    void removeTriangles(const WzArray<std::uint32_t>& positions, WzArray<std::uint8_t>& codes, bool withNeighbours);
    void trimArrays();
    void setSingleNormal(const WzGeVector3d& normal);
    void unpackVisibility(WzArray<std::uint8_t>& out) const { edgeVisibility.unpack(out); }
    // Per triangle 3 and its three indices.
    void expandFaceList(WzArray<std::int32_t>& out) const;
    // The element as one shell, with the scratch arrays for codes and faces.
    void drawElement(WzGiCommonDraw& draw, WzArray<std::uint8_t>& codes, WzArray<std::int32_t>& faces) const;

    std::int32_t visible = 1;
    WzArray<WzGeVector3d> faceNormals;
    WzArray<WzGePoint3d> vertices;
    WzArray<WzGeVector3d> vertexNormals;
    packedIndices faceList;
    packedIndices neighbours;
    packedFlags edgeVisibility;
    std::int64_t selectionMarker = -1;
    WzCmEntityColor color;
    // Shared with the element's copies.
    std::shared_ptr<WzGiMapper> mapper;
    WzDbObjectId material;
};
