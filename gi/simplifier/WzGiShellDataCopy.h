#pragma once
// A holder for a shell or mesh rebuilt by a conveyor node (clippers, the
// player of recordings): the vertex list, the face list and one owned array
// per member of the edge, face and vertex attribute records, of which only
// those present in the source are filled. After bind its records point into
// its arrays and can be handed to shellProc or meshProc like the source's;
// no array may grow between bind and that hand-over, and a bound holder is
// not copied.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiShellData.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmEntityColor.h"

struct WzGiShellDataCopy
{
    WzGiShellDataCopy() = default;
    WzGiShellDataCopy(const WzGiShellDataCopy&) = delete;
    WzGiShellDataCopy& operator=(const WzGiShellDataCopy&) = delete;

    // Points the records at the arrays: every member whose source is null or
    // has that member; a given source also makes its record the one passed.
    void bind(const WzGiFaceData* pFaceSource, const WzGiEdgeData* pEdgeSource, const WzGiVertexData* pVertexSource);
    // Capacity n for each array whose member the source has (all when null).
    void reserveEdges(const WzGiEdgeData* pSource, std::uint32_t n);
    void reserveFaces(const WzGiFaceData* pSource, std::uint32_t n);
    void reserveVertices(const WzGiVertexData* pSource, std::uint32_t n);
    // Empties the vertices, the face list and each attribute array whose
    // member the matching source has (all of a record when its source is null).
    void clear(const WzGiFaceData* pFaceSource, const WzGiEdgeData* pEdgeSource, const WzGiVertexData* pVertexSource);
    // Unbinds: record pointers null, every record member null (orientation 0).
    void unbind() noexcept;

    WzArray<WzGePoint3d> vertices;
    const WzGePoint3d* vertexPointer = nullptr;
    WzArray<std::int32_t> faceList;
    const std::int32_t* faceListPointer = nullptr;

    WzGiEdgeData edgeAttributes;
    WzArray<std::int16_t> edgeColors;
    WzArray<WzCmEntityColor> edgeTrueColors;
    WzArray<WzDbObjectId> edgeLayers;
    WzArray<WzDbObjectId> edgeLinetypes;
    WzArray<std::int64_t> edgeSelectionMarkers;
    WzArray<std::uint8_t> edgeVisibility;
    const WzGiEdgeData* edgeAttributesPointer = nullptr;

    WzGiFaceData faceData;
    WzArray<std::int16_t> faceColors;
    WzArray<WzCmEntityColor> faceTrueColors;
    WzArray<WzDbObjectId> faceLayers;
    WzArray<std::int64_t> faceSelectionMarkers;
    WzArray<std::uint8_t> faceVisibility;
    WzArray<WzGeVector3d> faceNormals;
    WzArray<WzDbObjectId> faceMaterials;
    // New entries are appended as WzGiMapper() (ones and the identity).
    WzArray<WzGiMapper> faceMappers;
    WzArray<std::uint32_t> faceTransparencies;
    const WzGiFaceData* faceDataPointer = nullptr;

    WzGiVertexData vertexAttributes;
    WzArray<WzGeVector3d> vertexNormals;
    WzArray<WzCmEntityColor> vertexTrueColors;
    WzArray<WzGePoint3d> vertexMappingCoords;
    const WzGiVertexData* vertexAttributesPointer = nullptr;
};
