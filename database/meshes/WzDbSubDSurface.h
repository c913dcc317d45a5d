#pragma once
// The surface a subdivision mesh draws: its control mesh refined by
// Catmull-Clark steps with sharp creases, as many as the mesh's level asks
// (at most four), with the faces' selection markers and overridden
// colours, materials and transparencies following the faces, and the
// halves of the control edges that the wireframe draws.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbSubDMeshImpl;

class WzDbSubDSurface
{
public:
    // Steps a level asks for at most; a higher level draws nothing.
    static constexpr int kMaxLevel = 4;
    // Faces a step may make at most: a step that would make more is not
    // taken and the surface stays at the level before it.
    static constexpr std::size_t kMaxFaces = 4000000;

    // One entry per face to draw. The markers always exist; the other
    // arrays only once an override sets one of their entries, and then
    // with the defaults in every other entry.
    struct FaceData
    {
        WzCmEntityColor defaultColor;
        WzDbObjectId defaultMaterial;
        std::uint32_t defaultTransparency = 0;
        std::vector<std::int64_t> markers;
        std::vector<WzCmEntityColor> colors;
        std::vector<WzDbObjectId> materials;
        std::vector<std::uint32_t> transparencies;
    };

    // The control edges as they are split: per edge its id (the control
    // edge's index + 1; 0 for an edge made inside a face), its crease and
    // its two vertices.
    struct EdgeData
    {
        std::vector<std::int32_t> ids;
        std::vector<double> creases;
        std::vector<std::int32_t> vertices;
    };

    // The surface of a mesh whose face list and edges name its vertices
    // (WzDbSubDMeshImpl::isValid): at level 0, or with vertex colours, the
    // control mesh itself without edge data; at levels 1 to 4 the refined
    // mesh, stopped before a step that would pass kMaxFaces; above 4
    // nothing. A step that fails throws WzError 3 "Not implemented yet";
    // running out of memory throws std::bad_alloc.
    void prepare(const WzDbSubDMeshImpl& mesh, const WzCmEntityColor& color, const WzDbObjectId& material,
                 std::uint32_t transparency);

    // One refinement of (vertices, faceList, edgeData, faceData) in place.
    void subdivideOnce();

    // The number of faces of a face list that names its vertices, and the
    // number one step makes of them.
    static std::size_t faceCount(const std::vector<std::int32_t>& faceList);
    static std::size_t facesAfterStep(const std::vector<std::int32_t>& faceList);
    // The steps of the level asked that stay within kMaxFaces.
    static int stepsWithinCap(const std::vector<std::int32_t>& faceList, int level);

    std::vector<WzGePoint3d> vertices;
    std::vector<std::int32_t> faceList;
    FaceData faceData;
    EdgeData edgeData;
    // Whether the surface is refined (edge data then lists what the
    // wireframe draws), the steps taken, and whether the face cap stopped
    // them short of the mesh's level.
    bool refined = false;
    int steps = 0;
    bool capped = false;
};
