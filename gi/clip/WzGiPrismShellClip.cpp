// Shells, meshes and the simplifier's triangles through the prism: faces cut
// by the polygon clipper with their edge, face and vertex data carried over,
// and shells cut by the Z planes alone with shared edge splits.

#include <algorithm>
#include <cmath>
#include <map>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneOfPoints.h"
#include "geometry/tess/WzGeNestedLoops.h"
#include "geometry/tess/WzGePolygonSplit.h"
#include "gi/WzGiShellData.h"
#include "gi/clip/WzGiClippedFaceHelpers.h"
#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"
#include "gi/clip/WzGiPrismContours.h"
#include "gi/clip/WzGiVertexDataInterpolation.h"

namespace
{
// Serves three ends: it is the base handed to lengthTolerance, the upper limit for direction
// tolerances, and the size of normal.z below which a face counts as edge-on.
constexpr double kShellPlaneTol = 1e-8;

// True colour entry for edges the cut makes; addCutEdge pushes it so that the colour array keeps
// one entry per output edge.
const WzCmEntityColor kShellCutColor(0xC2000000u);

// The output of a rebuilt shell: vertices with their data, the face list and
// the edge and face arrays of the kinds the input has.
struct ShellRebuild
{
    // The arrays run parallel and are filled in output order: the v arrays hold one entry per
    // vertex, the e arrays one per edge in the order of the face list, the f arrays one per face.
    // Code that appends to vertices or faces directly, as clipComplexFace does, breaks this
    // pairing, and the shell must then be sent without data.
    std::vector<WzGePoint3d> vertices;
    std::vector<WzGeVector3d> vNormals;
    std::vector<WzCmEntityColor> vColors;
    std::vector<WzGePoint3d> vMapping;
    std::vector<std::int32_t> faces;
    std::vector<std::int16_t> eColors;
    std::vector<WzCmEntityColor> eTrueColors;
    std::vector<WzDbObjectId> eLayers;
    std::vector<WzDbObjectId> eLinetypes;
    std::vector<std::int64_t> eMarkers;
    std::vector<std::uint8_t> eVisibility;
    std::vector<std::int16_t> fColors;
    std::vector<WzCmEntityColor> fTrueColors;
    std::vector<WzDbObjectId> fLayers;
    std::vector<std::int64_t> fMarkers;
    std::vector<std::uint8_t> fVisibility;
    std::vector<WzGeVector3d> fNormals;
    std::vector<WzDbObjectId> fMaterials;
    std::vector<WzGiMapper> fMappers;
    std::vector<std::uint32_t> fTransparency;
    bool anyInvisible = false;

    // The input edge's entries (visibility 1 when the input has none).
    void addEdge(const WzGiEdgeData* p, std::size_t k)
    {
        // Here k counts edges over the whole input face list, holes included, as forEachShellFace
        // does. Only kinds the input has are filled, so send can tell from the input which arrays
        // to attach.
        if (p)
        {
            if (p->colors()) eColors.push_back(p->colors()[k]);
            if (p->trueColors()) eTrueColors.push_back(p->trueColors()[k]);
            if (p->layerIds()) eLayers.push_back(p->layerIds()[k]);
            if (p->linetypeIds()) eLinetypes.push_back(p->linetypeIds()[k]);
            if (p->selectionMarkers()) eMarkers.push_back(p->selectionMarkers()[k]);
        }
        // Visibility is recorded even when the input has none, because a later cut edge can make
        // the array necessary and it must then cover the edges before it. Three kept edges and one
        // cut edge give 1, 1, 1, 0.
        const std::uint8_t v = p && p->visibility() ? p->visibility()[k] : 1;
        anyInvisible = anyInvisible || v == 0;
        eVisibility.push_back(v);
    }
    // An edge made by the cut: defaults, invisible.
    void addCutEdge(const WzGiEdgeData* p)
    {
        if (p)
        {
            if (p->colors()) eColors.push_back(0);
            if (p->trueColors()) eTrueColors.push_back(kShellCutColor);
            if (p->layerIds()) eLayers.emplace_back();
            if (p->linetypeIds()) eLinetypes.emplace_back();
            if (p->selectionMarkers()) eMarkers.push_back(0);
        }
        // Makes send attach the visibility array even for a shell that came without edge data;
        // otherwise the seams of the cut would be drawn.
        anyInvisible = true;
        eVisibility.push_back(0);
    }
    void addFace(const WzGiFaceData* p, std::size_t f)
    {
        // Called once per output face, so a face cut into two pieces has its entry in the arrays
        // twice.
        if (!p) return;
        if (p->colors()) fColors.push_back(p->colors()[f]);
        if (p->trueColors()) fTrueColors.push_back(p->trueColors()[f]);
        if (p->layerIds()) fLayers.push_back(p->layerIds()[f]);
        if (p->selectionMarkers()) fMarkers.push_back(p->selectionMarkers()[f]);
        if (p->visibility()) fVisibility.push_back(p->visibility()[f]);
        if (p->normals()) fNormals.push_back(p->normals()[f]);
        if (p->materials()) fMaterials.push_back(p->materials()[f]);
        if (p->mappers()) fMappers.push_back(p->mappers()[f]);
        if (p->transparency()) fTransparency.push_back(p->transparency()[f]);
    }
    // A copy of an input vertex with its data.
    std::int32_t addVertex(const WzGePoint3d& p, const WzGiVertexData* pData, std::int32_t from)
    {
        vertices.push_back(p);
        if (pData)
        {
            if (pData->normals()) vNormals.push_back(pData->normals()[from]);
            if (pData->trueColors()) vColors.push_back(pData->trueColors()[from]);
            if (pData->mappingCoords()) vMapping.push_back(pData->mappingCoords()[from]);
        }
        return std::int32_t(vertices.size() - 1);
    }
    // A new vertex, its data interpolated over the face.
    std::int32_t addNewVertex(const WzGePoint3d& p, const WzGiVertexData* pData, const WzGePoint3d* pPositions,
                              const std::int32_t* pFace, std::int32_t n)
    {
        // The position is stored together with data for the same point, worked out from the n
        // corners that pFace names in pPositions. The caller must pass the input's positions, not
        // this struct's vertices, since the indices and pData refer to the input.
        vertices.push_back(p);
        interpolateVertexData(vNormals, vColors, vMapping, pData, pPositions, pFace, n, p);
        return std::int32_t(vertices.size() - 1);
    }

    // Attaches the gathered arrays by pointer and makes one shellProc call. The pointers lead into
    // this struct and to locals, so they hold only for the length of that call. With withData
    // false only geometry goes out, which is needed once the arrays no longer match the vertices
    // and faces.
    void send(WzGiConveyorGeometry& dest, const WzGiEdgeData* pInEdges, const WzGiFaceData* pInFaces,
              const WzGiVertexData* pInVertices, bool withData) const
    {
        // A shell of which nothing remains is not sent at all, rather than as an empty one.
        if (faces.empty()) return;
        WzGiEdgeData edges;
        WzGiFaceData faceData;
        WzGiVertexData vertexData;
        const WzGiEdgeData* pEdges = nullptr;
        const WzGiFaceData* pFaces = nullptr;
        const WzGiVertexData* pVertices = nullptr;
        if (withData && (pInEdges || anyInvisible))
        {
            if (pInEdges)
            {
                if (pInEdges->colors()) edges.setColors(eColors.data());
                if (pInEdges->trueColors()) edges.setTrueColors(eTrueColors.data());
                if (pInEdges->layerIds()) edges.setLayers(eLayers.data());
                if (pInEdges->linetypeIds()) edges.setLinetypes(eLinetypes.data());
                if (pInEdges->selectionMarkers()) edges.setSelectionMarkers(eMarkers.data());
            }
            // With no hidden edge the array is left out, in keeping with addEdge, which reads
            // missing visibility as 1.
            if (anyInvisible) edges.setVisibility(eVisibility.data());
            pEdges = &edges;
        }
        if (withData && pInFaces)
        {
            if (pInFaces->colors() && !fColors.empty()) faceData.setColors(fColors.data());
            if (pInFaces->trueColors() && !fTrueColors.empty()) faceData.setTrueColors(fTrueColors.data());
            if (pInFaces->layerIds() && !fLayers.empty()) faceData.setLayers(fLayers.data());
            if (pInFaces->selectionMarkers() && !fMarkers.empty()) faceData.setSelectionMarkers(fMarkers.data());
            if (pInFaces->visibility() && !fVisibility.empty()) faceData.setVisibility(fVisibility.data());
            if (pInFaces->normals() && !fNormals.empty()) faceData.setNormals(fNormals.data());
            if (pInFaces->materials() && !fMaterials.empty()) faceData.setMaterials(fMaterials.data());
            if (pInFaces->mappers() && !fMappers.empty()) faceData.setMappers(fMappers.data());
            if (pInFaces->transparency() && !fTransparency.empty()) faceData.setTransparency(fTransparency.data());
            pFaces = &faceData;
        }
        if (withData && pInVertices)
        {
            if (pInVertices->normals()) vertexData.setNormals(vNormals.data());
            if (pInVertices->trueColors()) vertexData.setTrueColors(vColors.data());
            if (pInVertices->mappingCoords()) vertexData.setMappingCoords(vMapping.data());
            pVertices = &vertexData;
        }
        dest.shellProc(std::uint32_t(vertices.size()), vertices.data(), std::int32_t(faces.size()), faces.data(),
                       pEdges, pFaces, pVertices);
    }
};

// A face of the list: its outer loop and the holes after it.
struct ShellFace
{
    std::int32_t start = 0;    // index of the count entry
    std::int32_t count = 0;    // vertices of the outer loop
    std::int32_t end = 0;      // one past the last hole
    std::int64_t edges = 0;    // edges of all its loops
    // A face with a bad index is still measured to its end, so the walk can go on behind it.
    bool valid = true;         // every index within the vertices
    bool holes = false;
};

// Reads the face at pos within the list; false at the end or on an entry
// that runs past it.
bool shellNextFace(const std::int32_t* pList, std::int32_t size, std::int32_t pos, std::uint32_t numVertices,
                   ShellFace& face)
{
    // Fills face from the count entry at pos. The list 4 0 1 2 3 -3 4 5 6 read at 0 gives count 4,
    // edges 7, holes true and end 9. A count of zero or less is returned as an entry of its own,
    // which the caller has to skip.
    if (pos >= size) return false;
    const std::int32_t n = pList[pos];
    face = ShellFace();
    face.start = pos;
    face.count = n;
    // Taken in 64 bits because the smallest 32-bit count has no positive counterpart in 32 bits
    // and the sum could overflow. Once next is known to be within size, narrowing it again loses
    // nothing.
    std::int64_t next = std::int64_t(pos) + 1 + std::llabs(std::int64_t(n));
    if (next > size) return false;
    auto check = [&](std::int32_t from, std::int32_t cnt) {
        for (std::int32_t i = 0; i < cnt; ++i)
        {
            const std::int32_t v = pList[from + i];
            if (v < 0 || std::uint32_t(v) >= numVertices) face.valid = false;
        }
    };
    const std::int32_t absN = std::int32_t(std::llabs(std::int64_t(n)));
    check(pos + 1, absN);
    face.edges = absN;
    // Negative counts belong to the outer loop before them, so they are gathered only behind a
    // positive count. A hole that runs past the list rejects the whole face, outer loop included.
    if (n > 0)
        while (next < size && pList[next] < 0)
        {
            const std::int64_t m = -std::int64_t(pList[next]);
            if (next + 1 + m > size) return false;
            check(std::int32_t(next + 1), std::int32_t(m));
            face.edges += m;
            face.holes = true;
            next += 1 + m;
        }
    face.end = std::int32_t(next);
    return true;
}

// Calls visit(face, first edge, face index) for every face (positive count)
// of the list whose indices lie within the vertices; returns how many faces
// were skipped for naming a vertex past them.
template <class Visit>
std::uint64_t forEachShellFace(std::uint32_t numVertices, std::int32_t faceListSize, const std::int32_t* pFaceList,
                               Visit&& visit)
{
    // The walk ends at the first entry that runs past the list; faces before it have been visited
    // by then, and those behind it are not counted as skipped.
    std::uint64_t skipped = 0;
    std::int64_t edgeCounter = 0, faceCounter = 0;
    ShellFace face;
    for (std::int32_t pos = 0; shellNextFace(pFaceList, faceListSize, pos, numVertices, face); pos = face.end)
    {
        const std::int64_t firstEdge = edgeCounter;
        // Edges are counted before any entry is skipped, since the input's edge arrays cover those
        // entries too. After a face of 4 edges with a hole of 3, the next face starts at edge 7
        // with face index 1.
        edgeCounter += face.edges;
        if (face.count <= 0) continue;
        // The index advances for a face with bad indices as well, which keeps later faces on their
        // own entries in the face arrays.
        const std::int64_t faceIndex = faceCounter++;
        if (!face.valid)
        {
            ++skipped;
            continue;
        }
        visit(face, firstEdge, faceIndex);
    }
    return skipped;
}

// Gives -1 below the range, 1 above it and 0 within. The comparisons are strict, so a point
// exactly on a plane counts as inside. A z that is not a number also yields 0, which is why
// shellProc tests for finite vertices before it takes the Z-only path.
double shellSide(double z, bool hasLower, double lowerZ, bool hasUpper, double upperZ) noexcept
{
    if (hasLower && z < lowerZ) return -1;
    if (hasUpper && z > upperZ) return 1;
    return 0;
}
}  // namespace

// --- triangles and meshes ---------------------------------------------------------------

void WzGiOrthoPrismIntersectorImpl::triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal)
{
    // Cuts one triangle and sends each remaining polygon as a shell of one face with its own
    // vertices, numbered from 0: a triangle cut to four corners goes out with the list 4 0 1 2 3.
    const WzGePoint3d tri[3] = {vertexAt(indices[0]), vertexAt(indices[1]), vertexAt(indices[2])};
    WzGiPolygonList polygons;
    clipPolygon(3, tri, polygons);
    const WzGiVertexData* pData = vertexAttributes();
    for (const std::vector<WzGePoint3d>& polygon : polygons)
    {
        const std::uint32_t n = std::uint32_t(polygon.size());
        if (n == 0) continue;
        m_shellFaces.assign(1, std::int32_t(n));
        for (std::uint32_t i = 0; i < n; ++i) m_shellFaces.push_back(std::int32_t(i));
        // All edges go out hidden: a side may be a seam between triangles or a line made by the
        // cut, and the indices alone do not tell which sides are real edges.
        m_edgeVisibility.assign(n, 0);
        WzGiEdgeData edges;
        edges.setVisibility(m_edgeVisibility.data());
        WzGiFaceData faces;
        if (pNormal) faces.setNormals(pNormal);
        std::vector<WzGeVector3d> normals;
        std::vector<WzCmEntityColor> colors;
        std::vector<WzGePoint3d> mapping;
        WzGiVertexData vertexData;
        if (pData)
        {
            for (const WzGePoint3d& p : polygon)
            {
                // A corner that survived takes its data straight from the input vertex, so it is
                // not altered by interpolation; only points made by the cut are interpolated over
                // the triangle.
                int same = -1;
                for (int k = 0; k < 3 && same < 0; ++k)
                    if (p.isEqualTo(tri[k])) same = k;
                if (same >= 0)
                {
                    const std::int32_t v = indices[same];
                    if (pData->normals()) normals.push_back(pData->normals()[v]);
                    if (pData->trueColors()) colors.push_back(pData->trueColors()[v]);
                    if (pData->mappingCoords()) mapping.push_back(pData->mappingCoords()[v]);
                }
                else
                {
                    interpolateVertexData(normals, colors, mapping, pData, m_pVertexList, indices, 3, p);
                }
            }
            if (pData->normals()) vertexData.setNormals(normals.data());
            if (pData->trueColors()) vertexData.setTrueColors(colors.data());
            if (pData->mappingCoords()) vertexData.setMappingCoords(mapping.data());
        }
        destinationGeometry().shellProc(n, polygon.data(), std::int32_t(n + 1), m_shellFaces.data(), &edges,
                                        pNormal ? &faces : nullptr, pData ? &vertexData : nullptr);
    }
}

void WzGiOrthoPrismIntersectorImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                             const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                             const WzGiVertexData* pVertexData)
{
    // Recorded on entry, so it holds even when no part of the mesh survives the cut. The base
    // class then takes the mesh apart.
    m_producedFaces = true;
    WzGiGeometrySimplifier::meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
}

// --- shells ------------------------------------------------------------------------------------

void WzGiOrthoPrismIntersectorImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                              std::int32_t faceListSize, const std::int32_t* pFaceList,
                                              const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                              const WzGiVertexData* pVertexData)
{
    // Chooses the cheapest way that gives the right result: pass on or drop by the box of the
    // vertices, cut by the Z planes alone when there is no boundary, and otherwise go face by
    // face.
    m_producedFaces = true;
    if (numVertices == 0 || faceListSize <= 0 || !pVertices || !pFaceList) return;
    switch (classifyPoints(numVertices, pVertices, nullptr))
    {
    case WzGiClip::Environment::kBoxInside:
        // The caller's own arrays are passed on, so an untouched shell keeps its indices, its
        // sharing of vertices and all its data.
        destinationGeometry().shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                        pVertexData);
        return;
    case WzGiClip::Environment::kBoxOutside:
        m_cutByFaceClip = true;
        markCut();
        return;
    default: break;
    }
    // A vertex that is not a number fails the plane fit of every face that
    // uses it; the Z-only path would pass such faces on.
    bool finite = true;
    for (std::uint32_t i = 0; i < numVertices && finite; ++i)
        finite = std::isfinite(pVertices[i].x) && std::isfinite(pVertices[i].y) && std::isfinite(pVertices[i].z);
    // clipShellToZRange returns false only before it has sent anything or set a flag, so the face
    // by face path below can start afresh on the same input.
    if (finite && !m_environment.hasPolygon() && !m_environment.isEmptyRegion() &&
        clipShellToZRange(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData))
        return;
    clipShellFaceByFace(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData);
}

void WzGiOrthoPrismIntersectorImpl::clipShellFaceByFace(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                                        std::int32_t faceListSize, const std::int32_t* pFaceList,
                                                        const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                                        const WzGiVertexData* pVertexData)
{
    // Simple faces of up to four vertices go through clipPolygon and keep their data; larger faces
    // and those with holes go through clipComplexFace, which works on geometry only. Both append
    // to one shell, sent at the end.
    ShellRebuild out;
    // The input's vertices are copied first and in order, so an input index is also valid in the
    // output. Surviving corners and faces copied whole by clipComplexFace rely on this; new
    // vertices start at numVertices.
    for (std::uint32_t i = 0; i < numVertices; ++i) out.addVertex(pVertices[i], pVertexData, std::int32_t(i));
    // Kept in a member because clipComplexFace reads it. It has to be set before the first face is
    // visited, and comes from the whole shell so that all faces are judged alike.
    m_shellTol = WzGiClippedFace::lengthTolerance(numVertices, pVertices, kShellPlaneTol);
    bool anyComplex = false;
    std::vector<WzGePoint3d> points;
    const std::uint64_t skipped = forEachShellFace(numVertices, faceListSize, pFaceList, [&](const ShellFace& face,
                                                                                            std::int64_t firstEdge,
                                                                                            std::int64_t faceIndex) {
        const std::int32_t n = face.count;
        const std::int32_t* pFace = pFaceList + face.start + 1;
        if (n > 4 || face.holes)
        {
            // One such face is enough to send the whole shell without data, since clipComplexFace
            // adds no entries for the vertices, edges and faces it appends.
            anyComplex = true;
            clipComplexFace(numVertices, pVertices, pFaceList + face.start, face.end - face.start, pFaceData, faceIndex,
                            out.vertices, out.faces);
            return;
        }
        points.resize(std::size_t(n));
        for (std::int32_t i = 0; i < n; ++i) points[std::size_t(i)] = pVertices[pFace[i]];
        WzGiPolygonList polygons;
        clipPolygon(n, points.data(), polygons);
        const WzGeTolerance tol(std::min(kShellPlaneTol, m_shellTol), m_shellTol);
        for (const std::vector<WzGePoint3d>& polygon : polygons)
        {
            const std::size_t m = polygon.size();
            if (m == 0) continue;
            out.faces.push_back(std::int32_t(m));
            out.addFace(pFaceData, std::size_t(faceIndex));
            for (std::size_t i = 0; i < m; ++i)
            {
                const WzGePoint3d& p = polygon[i];
                const WzGePoint3d& q = polygon[(i + 1) % m];
                // The clipper returns bare points, so their origin is found again by position: p
                // may be a corner of the face, and the side from p to q may lie on one of its
                // edges. A quad cut across edges 0 and 2 keeps data for the sides on 0, 2 and the
                // edge left between them, while the fourth side is a cut edge.
                std::int32_t vertex = -1, edge = -1;
                for (std::int32_t k = 0; k < n; ++k)
                {
                    if (p.isEqualTo(pVertices[pFace[k]], tol)) vertex = pFace[k];
                    if (WzGiClippedFace::isSegmentOnLine(pVertices[pFace[k]], pVertices[pFace[(k + 1) % n]], p, q))
                        edge = k;
                }
                // One entry must be added for each output side, in list order, whichever branch is
                // taken; otherwise the data of later edges would shift.
                if (edge >= 0) out.addEdge(pEdgeData, std::size_t(firstEdge + edge));
                else out.addCutEdge(pEdgeData);
                // A point made by the cut is added anew for each face, so neighbouring faces do
                // not share it here, unlike in clipShellToZRange.
                if (vertex < 0) vertex = out.addNewVertex(p, pVertexData, pVertices, pFace, n);
                out.faces.push_back(vertex);
            }
        }
    });
    if (skipped)
    {
        // A face left out for a bad index is missing from the result, so the shell counts as cut
        // even if every other face lies inside.
        m_skippedFaces += skipped;
        m_cutByFaceClip = true;
    }
    if (m_cutByFaceClip) markCut();
    out.send(destinationGeometry(), pEdgeData, pFaceData, pVertexData, !anyComplex);
}

bool WzGiOrthoPrismIntersectorImpl::faceWithinPrism(const WzGePoint3d* pVertices, const std::int32_t* pFace,
                                                    std::int32_t entries)
{
    // Walks the outer loop and the holes alike and stops at the first sign that the face leaves
    // the prism. Indices are used unchecked, so the face must have passed the test in
    // shellNextFace.
    const bool hasLower = m_environment.hasLower(), hasUpper = m_environment.hasUpper();
    for (std::int32_t pos = 0; pos < entries;)
    {
        const std::int32_t m = std::abs(pFace[pos]);
        for (std::int32_t i = 0; i < m; ++i)
        {
            const WzGePoint3d& p = pVertices[pFace[pos + 1 + i]];
            if (shellSide(p.z, hasLower, m_environment.lowerZ(), hasUpper, m_environment.upperZ()) != 0) return false;
            if (!m_environment.isPointInside(p)) return false;
            // No boundary vertex may lie beyond the edge leaving p, which
            // would mean the boundary reaches into the face.
            const WzGePoint3d& q = pVertices[pFace[pos + 1 + (i + 1) % m]];
            const WzGeVector3d d = q - p;
            double t0 = 0, t1 = 1;
            // An edge without extent in XY is a single point as seen along Z, and that point has
            // just been tested; it also gives no direction to search along.
            if (m_environment.hasPolygon() && !(std::hypot(d.x, d.y) <= 1e-10))
            {
                // The crossing list belongs to the environment and is reused, so it is emptied
                // before each edge; an entry left from another edge would make this one look
                // crossed.
                m_environment.crossings().clear();
                const auto& ring = m_environment.ring();
                m_environment.findCrossings(p, d, t0, t1, ring.size(), &ring[0], m_environment);
                if (!m_environment.crossings().empty()) return false;
            }
        }
        pos += 1 + m;
    }
    return true;
}

void WzGiOrthoPrismIntersectorImpl::clipComplexFace(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                                    const std::int32_t* pFace,
                                                    std::int32_t entries, const WzGiFaceData* pFaceData,
                                                    std::int64_t faceIndex, std::vector<WzGePoint3d>& outVertices,
                                                    std::vector<std::int32_t>& outFaces)
{
    if (faceWithinPrism(pVertices, pFace, entries))
    {
        // Wholly inside: the face as it came.
        outFaces.insert(outFaces.end(), pFace, pFace + entries);
        return;
    }
    // Set before the plane is known, so a face that is dropped below for want of a plane also
    // counts as cut.
    m_cutByFaceClip = true;
    const std::int32_t n = pFace[0];
    // Directions never get a looser tolerance than the fixed one: the length
    // tolerance reaches whole units far from the origin, where every normal
    // passed for parallel to Z.
    const WzGeTolerance tol(std::min(kShellPlaneTol, m_shellTol), m_shellTol);
    WzGePlane plane;
    // A normal supplied with the face is preferred to a fitted one; a zero normal defines no plane
    // and falls back to the fit.
    const WzGeVector3d* pGiven =
        pFaceData && pFaceData->normals() ? &pFaceData->normals()[faceIndex] : nullptr;
    if (pGiven && !pGiven->isZeroLength())
    {
        plane.set(pVertices[pFace[1]], *pGiven);
    }
    else
    {
        std::vector<WzGePoint3d> outer(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) outer[std::size_t(i)] = pVertices[pFace[1 + i]];
        const WzGeStatus status = geFitPlaneToPoints(outer.data(), n, plane, tol);
        // A face that is not quite flat is still accepted with the fitted direction. What is cut
        // from it then lies in that plane, since to2d discards each point's distance from it.
        if (status != kGeOk && status != kGeNonCoplanar) return;
        // Through the first vertex, as every projection below assumes.
        plane.set(pVertices[pFace[1]], plane.normal());
    }
    const WzGeVector3d normal = plane.normal();
    const WzGeMatrix3d planeToWorld = WzGeMatrix3d::planeToWorld(plane);
    const WzGeMatrix3d worldToPlane = WzGeMatrix3d::worldToPlane(plane);
    auto to2d = [&](const WzGePoint3d& p) {
        WzGePoint3d q = p;
        q.transformBy(worldToPlane);
        return WzGePoint2d(q.x, q.y);
    };
    // The face's loops in the plane.
    std::vector<std::vector<WzGePoint2d>> loops;
    // The outer loop comes first in the list and so becomes loops[0], which is used below as the
    // region when there is no boundary.
    for (std::int32_t pos = 0; pos < entries;)
    {
        const std::int32_t m = std::abs(pFace[pos]);
        std::vector<WzGePoint2d> loop;
        for (std::int32_t i = 0; i < m; ++i) loop.push_back(to2d(pVertices[pFace[pos + 1 + i]]));
        loops.push_back(std::move(loop));
        pos += 1 + m;
    }
    // The region: the boundary projected into the plane, or the outer loop.
    std::vector<WzGePoint2d> region;
    // Projecting the boundary divides by normal.z, so faces at or below this limit must take
    // another way.
    const bool edgeOn = std::fabs(normal.z) <= kShellPlaneTol;
    if (!m_boundaryPolygon.empty() && !edgeOn)
    {
        const WzGePoint3d origin = pVertices[pFace[1]];
        for (const WzGePoint2d& b : m_boundaryPolygon)
        {
            // The height at which a vertical line through the boundary vertex meets the plane.
            // With origin (0, 0, 5) and normal (0.6, 0, 0.8), a vertex at x = 4 gets z = 5 - 0.6 *
            // 4 / 0.8 = 2.
            WzGePoint3d p(b.x, b.y,
                          origin.z - (normal.x * (b.x - origin.x) + normal.y * (b.y - origin.y)) / normal.z);
            p.transformBy(worldToPlane);
            region.emplace_back(p.x, p.y);
        }
        m_cutByFaceClip = true;
    }
    else
    {
        if (!m_boundaryPolygon.empty() || m_environment.isEmptyRegion())
        {
            // Seen edge-on the boundary does not project into the face's
            // plane: the face goes as triangles, each cut on its own.
            setVertexData(numVertices, pVertices, nullptr);
            // The triangles are sent on their own and add nothing to outVertices or outFaces, so
            // they do not appear in the shell that the caller sends later. They carry no vertex
            // data, as none was set above.
            shellFaceOut(entries, pFace, &normal);
            return;
        }
        // Without a boundary the face's own outer loop serves as the region, which takes nothing
        // away from the face and leaves the cutting to the Z planes.
        region = loops[0];
    }
    // The face within the region, by the polygon clipper.
    std::vector<WzGiPrismContour> result;
    // All loops go in together as the subject: under the even-odd rule the inside of a hole counts
    // as outside, so holes need no separate subtraction.
    wzGiIntersectLoops(loops, {region}, false, result);
    const bool parallel = normal.isParallelTo(WzGeVector3d::kZAxis, tol);
    const WzGePoint3d origin3 = pVertices[pFace[1]];
    if (parallel)
    {
        // A level face has one height, so its first vertex decides for the whole of it. A face
        // exactly on a plane is kept.
        if ((m_environment.hasUpper() && origin3.z > m_environment.upperZ()) ||
            (m_environment.hasLower() && origin3.z < m_environment.lowerZ()))
        {
            m_cutByFaceClip = true;
            return;
        }
    }
    else if (m_environment.hasUpper() || m_environment.hasLower())
    {
        // Lines of constant height in the plane, and the uphill direction;
        // each plane keeps a half-plane, taken as a wide quad across the
        // face (a split of a boundary that crosses itself would not keep
        // its even-odd inside).
        WzGeVector3d up = normal.crossProduct(WzGeVector3d::kZAxis).crossProduct(normal);
        // The double product is the Z axis projected into the plane. For the normal (0.6, 0, 0.8)
        // it is (-0.48, 0, 0.36), which at unit length becomes (-0.8, 0, 0.6).
        if (up.z < 0) up = -up;
        up = up.normal();
        // The direction taken as a vector: the difference of two far points
        // mapped one by one keeps only their rounding's worth of it.
        WzGeVector3d upInPlane = up;
        upInPlane.transformBy(worldToPlane);
        const WzGePoint2d o2 = to2d(origin3);
        WzGeVector2d up2(upInPlane.x, upInPlane.y);
        // This is the plain length, not its square; dividing by it makes k a unit vector, so the
        // distances measured with k can be compared with m_shellTol.
        const double len2 = up2.length();
        auto cut = [&](double h, bool keepBelow) {
            if (result.empty() || !(len2 > 0)) return;
            // The distance to go uphill from the first vertex to reach height h. With up.z = 0.6,
            // a plane 3 units higher lies 3 / 0.6 = 5 units away within the face's plane.
            const double t = (h - origin3.z) / up.z;
            const WzGePoint2d at(o2.x + up2.x * t, o2.y + up2.y * t);
            // Points towards the side to keep, so the distance d below is positive for what stays,
            // whether the plane is the upper or the lower one.
            const WzGeVector2d k = (keepBelow ? -up2 : up2) / len2;
            const WzGeVector2d along(-k.y, k.x);
            double lo = 1e300, hi = -1e300, minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
            for (const WzGiPrismContour& c : result)
                for (const WzGePoint2d& p : c.points)
                {
                    const double d = (p.x - at.x) * k.x + (p.y - at.y) * k.y;
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y);
                    maxY = std::max(maxY, p.y);
                }
            if (lo >= -m_shellTol) return;  // wholly on the kept side
            m_cutByFaceClip = true;
            // Nothing reaches past the line by more than the tolerance, so the face is gone. The
            // empty result also makes a second cut return at once.
            if (hi <= m_shellTol)
            {
                result.clear();
                return;
            }
            // Wide enough to cover the face, and no wider: a quad far larger
            // than a tiny face takes the clipper's precision with it.
            const double size = std::hypot(maxX - minX, maxY - minY);
            const WzGePoint2d mid((minX + maxX) / 2, (minY + maxY) / 2);
            const double s0 = (mid.x - at.x) * along.x + (mid.y - at.y) * along.y;
            // The foot of the box's middle on the cutting line, so the quad is centred on the face
            // however far away at lies. For a box of 3 by 4 the size is 5 and the quad measures 20
            // by 20, starting at the line. The face straddles the line here, so no point of it is
            // deeper than about one size.
            const WzGePoint2d c0(at.x + along.x * s0, at.y + along.y * s0);
            const std::vector<WzGePoint2d> quad = {c0 - along * (2 * size), c0 + along * (2 * size),
                                                   c0 + along * (2 * size) + k * (4 * size),
                                                   c0 - along * (2 * size) + k * (4 * size)};
            WzGiPrismLoops subject;
            for (const WzGiPrismContour& c : result) subject.push_back(c.points);
            result.clear();
            wzGiIntersectLoops(subject, {quad}, false, result);
        };
        // The second cut works on what the first one left, so a face that spans the whole range is
        // trimmed at both ends.
        if (m_environment.hasUpper()) cut(m_environment.upperZ(), true);
        if (m_environment.hasLower()) cut(m_environment.lowerZ(), false);
    }
    WzArray<WzArray<WzGePoint2d>> contours;
    for (const WzGiPrismContour& c : result)
    {
        WzArray<WzGePoint2d> loop;
        for (const WzGePoint2d& p : c.points) loop.append(p);
        contours.append(loop);
    }
    if (contours.isEmpty())
    {
        m_cutByFaceClip = true;
        return;
    }
    WzArray<WzGePoint2d> points;
    WzArray<std::int32_t> faceList;
    // The hole flags are not handed over; the list of faces and holes is built anew from how the
    // loops lie within each other.
    buildNestedFaceList(contours, 0, points, faceList, tol);
    // Taken before the new points are appended. With 8 vertices already present, the face 3 0 1 2
    // becomes 3 8 9 10: indices move, counts stay as they are, and a hole's negative count is read
    // by its size.
    const std::int32_t base = std::int32_t(outVertices.size());
    for (std::int32_t v : faceList) outFaces.push_back(v);
    // Indices of the appended shell move past the vertices already there.
    for (std::size_t pos = outFaces.size() - faceList.length(); pos < outFaces.size();)
    {
        const std::int32_t m = std::abs(outFaces[pos]);
        for (std::int32_t i = 0; i < m; ++i) outFaces[pos + 1 + std::size_t(i)] += base;
        pos += 1 + std::size_t(m);
    }
    for (const WzGePoint2d& p : points)
    {
        WzGePoint3d q(p.x, p.y, 0.0);
        q.transformBy(planeToWorld);
        outVertices.push_back(q);
    }
}

// --- the Z planes alone ------------------------------------------------------------------

bool WzGiOrthoPrismIntersectorImpl::clipShellToZRange(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                                      std::int32_t faceListSize, const std::int32_t* pFaceList,
                                                      const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                                      const WzGiVertexData* pVertexData)
{
    // Returns true when the shell has been dealt with, be it sent, cut or dropped, and false when
    // the caller must cut it another way.
    const bool hasLower = m_environment.hasLower(), hasUpper = m_environment.hasUpper();
    const double lowerZ = m_environment.lowerZ(), upperZ = m_environment.upperZ();
    WzGiConveyorGeometry& dest = destinationGeometry();
    if (!hasLower && !hasUpper)
    {
        dest.shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData);
        return true;
    }
    // The loop ends early once all three are ruled out, which means the shell has to be cut.
    bool allBelow = true, allAbove = true, allInside = true;
    for (std::uint32_t i = 0; i < numVertices && (allBelow || allAbove || allInside); ++i)
    {
        const double s = shellSide(pVertices[i].z, hasLower, lowerZ, hasUpper, upperZ);
        allBelow = allBelow && s < 0;
        allAbove = allAbove && s > 0;
        allInside = allInside && s == 0;
    }
    if (allBelow || allAbove)
    {
        m_cutByFaceClip = true;
        markCut();
        return true;
    }
    if (allInside)
    {
        dest.shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData);
        return true;
    }
    // A negative entry is a hole's count or a bad index. The walk round a single loop below cannot
    // handle holes, so such a shell is left to the face by face path, before anything is marked or
    // sent.
    for (std::int32_t i = 0; i < faceListSize; ++i)
        if (pFaceList[i] < 0) return false;

    m_cutByFaceClip = true;
    markCut();
    ShellRebuild out;
    // Filled on first use, so vertices that no remaining face needs stay out of the output, and
    // faces that shared a vertex go on sharing it.
    std::vector<std::int32_t> vertexMap(numVertices, -1);
    // Crossings of an edge (smaller index first) with the lower and upper plane.
    std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> splits;
    struct OutPoint
    {
        std::int32_t vertex;
        std::int64_t edge;  // input edge of the output edge ending here; -1 a cut edge
    };
    std::vector<OutPoint> loop;
    m_skippedFaces += forEachShellFace(numVertices, faceListSize, pFaceList, [&](const ShellFace& face,
                                                                                 std::int64_t firstEdge,
                                                                                 std::int64_t faceIndex) {
        const std::int32_t n = face.count;
        const std::int32_t* pFace = pFaceList + face.start + 1;
        auto crossing = [&](std::int32_t a, std::int32_t b, bool upper) {
            // Ordering the pair lets both faces at an edge find the same entry, whichever way each
            // runs along it. They then share one crossing vertex and no gap can open along the
            // cut.
            const std::pair<std::int32_t, std::int32_t> key(std::min(a, b), std::max(a, b));
            auto it = splits.find(key);
            if (it == splits.end()) it = splits.emplace(key, std::make_pair(-1, -1)).first;
            std::int32_t& slot = upper ? it->second.second : it->second.first;
            if (slot < 0)
            {
                const WzGePoint3d& pa = pVertices[key.first];
                const WzGePoint3d& pb = pVertices[key.second];
                const double h = upper ? upperZ : lowerZ;
                // The ends lie on different sides of the plane, so their heights differ and the
                // division is defined. Heights 0 and 10 cut at 4 give t = 0.4. The new point takes
                // h itself as its z, not a computed value that might be slightly off the plane.
                const double t = (h - pa.z) / (pb.z - pa.z);
                const WzGePoint3d p(pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y), h);
                // Only the first face to meet the edge supplies the interpolated data; a neighbour
                // that comes later reuses the vertex as it is.
                slot = out.addNewVertex(p, pVertexData, pVertices, pFace, n);
            }
            return slot;
        };
        auto mapped = [&](std::int32_t v) {
            if (vertexMap[std::size_t(v)] < 0) vertexMap[std::size_t(v)] = out.addVertex(pVertices[v], pVertexData, v);
            return vertexMap[std::size_t(v)];
        };
        loop.clear();
        // Each edge adds the points at which the outline continues. With a lower plane at 4 and
        // corners A, B, C at heights 0, 10, 0, edge AB adds its crossing marked -1 and then B with
        // edge 0, BC adds its crossing with edge 1, and CA adds nothing. The result is a triangle
        // whose side between the two crossings is the cut edge.
        for (std::int32_t k = 0; k < n; ++k)
        {
            const std::int32_t a = pFace[k], b = pFace[(k + 1) % n];
            const double sa = shellSide(pVertices[a].z, hasLower, lowerZ, hasUpper, upperZ);
            const double sb = shellSide(pVertices[b].z, hasLower, lowerZ, hasUpper, upperZ);
            const std::int64_t edge = firstEdge + k;
            if (sa != 0 && sa == sb) continue;
            // Coming back in, the outline reaches this point along the plane, so the edge that
            // ends here is a cut edge. An edge from below the range to above it adds both its
            // crossings, this one first.
            if (sa != 0) loop.push_back({crossing(a, b, sa > 0), -1});
            if (sb != 0) loop.push_back({crossing(a, b, sb > 0), edge});
            else loop.push_back({mapped(b), edge});
        }
        // The whole face lies beyond one plane. It adds no entry to any array, and the counters of
        // the walk have already moved past it.
        if (loop.empty()) return;
        out.faces.push_back(std::int32_t(loop.size()));
        out.addFace(pFaceData, std::size_t(faceIndex));
        for (std::size_t i = 0; i < loop.size(); ++i)
        {
            out.faces.push_back(loop[i].vertex);
            // Edge i runs to the next point; its data is what ends there.
            const OutPoint& next = loop[(i + 1) % loop.size()];
            // The shift by one is needed because points store the edge that ends at them, while
            // the edge arrays are read by the edge that starts there. The last side takes its data
            // from the first point.
            if (next.edge >= 0) out.addEdge(pEdgeData, std::size_t(next.edge));
            else out.addCutEdge(pEdgeData);
        }
    });
    // Data can go along here because each vertex, edge and face was added together with its
    // entries, which keeps the arrays in step.
    out.send(dest, pEdgeData, pFaceData, pVertexData, true);
    return true;
}
