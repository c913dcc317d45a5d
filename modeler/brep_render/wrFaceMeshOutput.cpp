/*
 * Turns the triangles of one face into a shell for the draw, a render cache element, or both. One
 * entry point takes triangles on graph nodes, the other triangles on grid points; each builds
 * vertices, a face list, normals and a code per triangle side, then hands over to finishFaceMesh.
 * The per-side arrays run in face list order, side k going from corner k to the next, so the
 * corner order must be settled before they are filled. Degenerate triangles are noted on the way
 * and taken out only after the cache has its copy.
 */
#include "modeler/brep_render/wrFaceMeshOutputImpl.h"

#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/base/WzGeTolerance.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/ScopedTraitsColorImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stPackingImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridPointImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// Signed area, positive for counter-clockwise corners: (0,0), (1,0), (0,1) give 0.5, and swapping
// two of them gives -0.5. Both callers pass (u, v) points, so the tolerance they compare with is
// an area in the parameter plane, not in space.
double meshTriangleArea(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c)
{
    return ((a.y - b.y) * (c.x - a.x) + (c.y - a.y) * (b.x - a.x)) / 2.0;
}

// The width is set before the bytes are sized, since the entry size is asked of the target.
// countForWidth bounds the values to be stored and need not be their number: for a face list it is
// the vertex count.
void storeMeshIndices(packedIndices& target, const WzArray<std::uint32_t>& values, std::uint32_t countForWidth)
{
    target.width = wrFaceMeshOutput::indexWidthFor(countForWidth);
    target.bytes.setLogicalLength(0);
    target.bytes.resize(values.length() * target.entrySize(), 0);
    storeIndices(target, values);
}

// The face's display flags on the traits' draw flags, and whether the face
// is drawn hidden.
void applyFaceDisplayFlags(WzGiCommonDraw* pDraw, const WzBrFace& face, wrRenderCacheElement& element)
{
    // Read before the release on the next line, which happens even when there is no draw to apply
    // the flags to.
    const std::uint32_t f = face.getDisplayFlags();
    const_cast<WzBrFace&>(face).releaseDisplayFlags();
    if (!pDraw || f == 0) return;
    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    std::uint32_t d = traits.drawFlags();
    // The draw flags worth 1 and 4 trade places according to the face's lowest bit. Face flags 1
    // turn draw flags 4 into 1; face flags 8 turn 1 into 4 and also hide the face below. Zero face
    // flags returned earlier and leave the traits alone.
    if ((f & 1u) && (d & 4u)) d = (d & ~4u) | 1u;
    else if (!(f & 1u) && (d & 1u)) d = (d & ~1u) | 4u;
    traits.setDrawFlags(d);
    if (f & 12u) element.visible = 0;
}

// Cache element and shell of one face, once its vertices, face list,
// normals and side codes are made.
void finishFaceMesh(WzGiCommonDraw* pDraw, wrRenderCache* pCache, wrRenderCacheElement& element,
                    WzArray<std::uint8_t>& codes, const WzArray<std::uint32_t>& neighbours,
                    const WzArray<std::uint32_t>& degenerate, std::int64_t marker, bool singleNormal,
                    bool withVertexData)
{
    if (pCache)
    {
        // The cache gets its element before any triangle is removed: neighbour numbers are
        // positions in the full triangle list, and a removal would shift them.
        storeMeshIndices(element.neighbours, neighbours, neighbours.length());
        if (pDraw)
        {
            const WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
            const WzGiMapper* pMapper = traits.mapper();
            // The element gets a mapper of its own, so it does not hold on to the traits' pointer
            // after the draw has moved on.
            element.mapper = pMapper ? std::make_shared<WzGiMapper>(*pMapper) : nullptr;
            element.material = traits.material();
        }
        packFlags(element.edgeVisibility, codes);
        element.selectionMarker = marker;
        element.trimArrays();
        pCache->elements.push_back(element);
    }
    // The codes go along because the shell reads them side by side with the face list; they must
    // still match the triangles that are left.
    if (!degenerate.isEmpty()) element.removeTriangles(degenerate, codes, pCache != nullptr);
    if (!pDraw) return;
    WzGiGeometry* pGeometry = pDraw->rawGeometry();
    if (!pGeometry) return;
    const ScopedTraitsColor color(pDraw->subEntityTraits(), element.color);
    WzArray<std::int32_t> faces;
    element.expandFaceList(faces);
    const std::uint32_t triangles = element.triangleCount();
    WzGiEdgeData edgeData;
    edgeData.setVisibility(codes.asArrayPtr());
    // No face of these bodies has per-face values, and the face data's last
    // two arrays are fill origins and directions: neither is given.
    WzGiFaceData faceData;
    // The setters take bare pointers without a length, so these arrays must live until the shell
    // call. Sized by the face list, this one has more entries than there are triangles, which is
    // enough for one per face.
    std::vector<std::uint8_t> visibility(faces.length(), std::uint8_t(element.visible ? 1 : 0));
    faceData.setVisibility(visibility.data());
    std::vector<WzGeVector3d> repeated;
    if (singleNormal && !element.faceNormals.isEmpty())
    {
        // The shell wants a normal for each face while a plane stores just one, so it is repeated:
        // 12 triangles get 12 copies. Curved faces pass vertex normals instead.
        repeated.assign(triangles, element.faceNormals[0]);
        faceData.setNormals(repeated.data());
    }
    WzGiVertexData vertexData;
    if (withVertexData)
    {
        vertexData.setNormals(element.vertexNormals.asArrayPtr());
        vertexData.setOrientationFlag(-1);
    }
    pGeometry->shell(element.vertices.length(), element.vertices.asArrayPtr(), faces.length(), faces.asArrayPtr(),
                     &edgeData, &faceData, withVertexData ? &vertexData : nullptr);
}

// Every node a face numbered gets no vertex again, also when the output
// fails half-way, so that the next face starts from clean nodes.
class FaceVertexNumbers
{
public:
    explicit FaceVertexNumbers(std::int32_t base) : m_base(base) {}
    FaceVertexNumbers(const FaceVertexNumbers&) = delete;
    FaceVertexNumbers& operator=(const FaceVertexNumbers&) = delete;
    ~FaceVertexNumbers()
    {
        // Numbers below the base are indices into the body's point array. They belong to the node
        // beyond this face and must stay.
        for (stNode* n : numbered)
            if (n->vertexIndex >= m_base) n->vertexIndex = kNoVertex;
    }
    std::vector<stNode*> numbered;

private:
    std::int32_t m_base;
};
} // namespace

std::int32_t wrFaceMeshOutput::indexWidthFor(std::uint32_t count) noexcept
{
    // 254 gives code 3, 255 and 65534 give 2, 65535 gives 1. For grid triangles with three
    // vertices each, 84 triangles (252 vertices) still fit 8 bits, while 85 (255) need 16.
    if (count <= 254) return 3;
    if (count < 65535) return 2;
    return 1;
}

void wrFaceMeshOutput::outputFaceTriangles(WzGiCommonDraw* pDraw, WzArray<stLoop>& triangles, const WzBrFace& face,
                                           wrSurface& adapter, WzArray<WzGePoint3d>& points, wrRenderCache* pCache,
                                           std::int64_t marker, double areaTolerance)
{
    wrRenderCacheElement element;
    applyFaceDisplayFlags(pDraw, face, element);
    WzCmEntityColor faceColor;
    if (face.getColor(faceColor)) element.color = faceColor;

    const WzGeSurface& surface = adapter.geSurface();
    const bool planar = surface.type() == kPlane;
    const std::uint32_t count = triangles.length();
    WzArray<std::uint32_t> degenerate(count / 10 + 1);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        stLoop& t = triangles[i];
        if (t.nodes.length() < 3) throw WzError_InvalidIndex();
        const double s = meshTriangleArea(t.nodes[0]->point(), t.nodes[1]->point(), t.nodes[2]->point());
        // A zero area counts as clockwise, so a collapsed triangle still gets a definite order.
        const bool clockwise = !(s > 0.0);
        if (std::fabs(s) <= areaTolerance) degenerate.append(i);
        bool swap;
        // With neither flag set, a counter-clockwise triangle is swapped and a clockwise one kept.
        // Either flag alone turns that round, and both together cancel out. The plane branch below
        // has the same rule without the parameter reversal.
        if (!planar)
            swap = (clockwise != !adapter.isParamReversed()) != adapter.meshFlipped;
        else
            swap = clockwise != !adapter.meshFlipped;
        if (swap)
        {
            // This changes the caller's triangle. Exchanging the outer corners reverses the sense,
            // and everything below reads the corners in the new order.
            stNode* first = t.nodes[0];
            t.nodes[0] = t.nodes[2];
            t.nodes[2] = first;
        }
    }

    // Vertices: a node new to the face is evaluated once; a node on an edge
    // takes its point from the body's array, once per face.
    const std::int32_t n0 = std::int32_t(points.length());
    const bool negate = adapter.meshFlipped == adapter.orientToSurface;
    std::unordered_map<std::int32_t, std::uint32_t> bodyPoints;
    FaceVertexNumbers numbers(n0);
    // Each corner adds at most one node, so this room suffices and push_back cannot fail between
    // numbering a node and recording it, which would leave the number behind.
    numbers.numbered.reserve(std::size_t(count) * 3);
    WzArray<std::uint32_t> faceList(count * 3);
    WzArray<WzGeVector3d> derivatives;
    const auto normalAt = [&](const stNode& node) {
        WzGeVector3d normal;
        surface.evalPoint(node.point(), 0, derivatives, normal);
        return negate ? -normal : normal;
    };
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            stNode* node = triangles[i].nodes[k];
            // The index tells three cases apart. With 100 body points, a new node that becomes
            // vertex 0 is given 100, and a later triangle meeting it gets 100 - 100 = 0 back. An
            // index from 0 to 99 names a body point instead, and whatever fits neither range is an
            // error.
            const std::int32_t e = node->vertexIndex;
            if (e == kNoVertex)
            {
                const std::uint32_t number = element.vertices.length();
                if (planar)
                {
                    WzGePoint3d p;
                    element.vertices.append(evalSurfacePoint(p, surface, node->point()));
                }
                else
                {
                    WzGeVector3d normal;
                    element.vertices.append(surface.evalPoint(node->point(), 0, derivatives, normal));
                    element.vertexNormals.append(negate ? -normal : normal);
                }
                faceList.append(number);
                node->vertexIndex = n0 + std::int32_t(number);
                numbers.numbered.push_back(node);
            }
            else if (e >= 0 && e < n0)
            {
                // The map goes from body index to vertex of this face. Nodes with the same body
                // index share one vertex, whose normal is the one at the node met first.
                const auto found = bodyPoints.find(e);
                if (found != bodyPoints.end())
                    faceList.append(found->second);
                else
                {
                    const std::uint32_t number = element.vertices.length();
                    element.vertices.append(points[std::uint32_t(e)]);
                    if (!planar) element.vertexNormals.append(normalAt(*node));
                    bodyPoints.emplace(e, number);
                    faceList.append(number);
                }
            }
            else if (e >= n0 && std::uint32_t(e - n0) < element.vertices.length())
                faceList.append(std::uint32_t(e - n0));
            else
                throw WzError_InvalidIndex();
        }
    storeMeshIndices(element.faceList, faceList, element.vertices.length());

    // Normals: one for a plane, else one per triangle.
    WzArray<WzGeVector3d> classifyNormals;
    if (planar)
    {
        const WzGeVector3d normal = static_cast<const WzGePlane&>(surface).normal();
        element.setSingleNormal(adapter.meshFlipped ? normal : -normal);
        // Edge classification takes a normal per triangle, so the plane's single one is repeated
        // for it; the element itself keeps one.
        classifyNormals.resize(count, element.faceNormals[0]);
    }
    else
    {
        // Needs the vertices and the face list, so it has to follow their storing.
        element.computeFaceNormals(adapter.meshFlipped);
        classifyNormals = element.faceNormals;
    }

    WzArray<std::uint8_t> codes(count * 3);
    WzArray<std::uint32_t> neighbours(pCache ? count * 3 : 0);
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            stNode* a = triangles[i].nodes[k];
            stNode* b = triangles[i].nodes[(k + 1) % 3];
            stEdge* edge = a->findFanEdge(b);
            // The values for a side without a graph edge: drawn as a border, with no neighbour.
            std::uint8_t code = 1;
            std::uint32_t neighbour = 0;
            if (edge)
            {
                // Kind 0 means not classified yet. An edge between two triangles is met twice, and
                // the second visit reuses the first one's result.
                if (edge->kind == 0) edge->classify(classifyNormals);
                // Code 1 is a border, 2 a silhouette candidate and 0 a hidden side.
                code = edge->kind == 1 ? 1 : edge->kind == 3 ? 2 : 0;
                if (edge->triangle1 != -1 && edge->triangle2 != -1)
                {
                    const std::int32_t other = edge->triangle1 == std::int32_t(i) ? edge->triangle2 : edge->triangle1;
                    // Stored one higher, because 0 stands for no neighbour: on an edge between
                    // triangles 4 and 9, triangle 4 records 10 and triangle 9 records 5.
                    neighbour = std::uint32_t(other) + 1;
                }
            }
            codes.append(code);
            if (pCache) neighbours.append(neighbour);
        }
    finishFaceMesh(pDraw, pCache, element, codes, neighbours, degenerate, marker, planar, !planar);
}

void wrFaceMeshOutput::outputGridTriangles(WzGiCommonDraw* pDraw, const WzArray<wrGridPoint>& gridPoints,
                                           const WzArray<std::int32_t>& faces, const WzBrFace& face,
                                           wrSurface& adapter, wrRenderCache* pCache, std::int64_t marker,
                                           double areaTolerance)
{
    wrRenderCacheElement element;
    applyFaceDisplayFlags(pDraw, face, element);
    WzCmEntityColor faceColor;
    if (face.getColor(faceColor)) element.color = faceColor;
    const WzGeSurface& surface = adapter.geSurface();
    const std::uint32_t count = faces.length() / 4;
    std::vector<std::uint32_t> corners(std::size_t(count) * 3);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The face list must hold nothing but triangles, four entries each; the fixed stride used
        // here would misread any other polygon.
        if (faces[4 * i] != 3) throw WzError_InvalidIndex();
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            const std::int32_t index = faces[4 * i + 1 + k];
            if (index < 0 || std::uint32_t(index) >= gridPoints.length()) throw WzError_InvalidIndex();
            // Corners keep the grid point indices. They are needed again to match sides, as the
            // vertices made below are not shared.
            corners[3 * i + k] = std::uint32_t(index);
        }
    }
    WzArray<std::uint32_t> degenerate(count / 10 + 1);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const double s = meshTriangleArea(gridPoints[corners[3 * i]].uv, gridPoints[corners[3 * i + 1]].uv,
                                          gridPoints[corners[3 * i + 2]].uv);
        if (std::fabs(s) <= areaTolerance) degenerate.append(i);
    }

    const bool negate = adapter.meshFlipped != adapter.orientToSurface;
    WzArray<std::uint32_t> faceList(count * 3);
    WzArray<WzGeVector3d> derivatives;
    element.vertices.reserve(count * 3);
    element.vertexNormals.reserve(count * 3);
    for (std::uint32_t c = 0; c < 3 * count; ++c)
    {
        const wrGridPoint& g = gridPoints[corners[c]];
        WzGeVector3d normal;
        const WzGePoint3d p = surface.evalPoint(g.uv, 0, derivatives, normal);
        // A point stored with the grid wins over the evaluated one, but the surface is evaluated
        // either way because the normal comes from it.
        element.vertices.append(g.hasPoint ? g.point : p);
        element.vertexNormals.append(negate ? -normal : normal);
        faceList.append(c);
    }
    storeMeshIndices(element.faceList, faceList, element.vertices.length());
    element.computeFaceNormals(adapter.meshFlipped);

    // Each side by its two grid points, smaller first: the first and the
    // second triangle on it.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::int32_t, std::int32_t>> sides;
    // Two triangles may run along a common side in opposite directions; ordering the pair gives
    // both the same key, so 7 to 3 and 3 to 7 are both (3, 7).
    const auto sideKey = [&](std::uint32_t i, std::uint32_t k) {
        const std::uint32_t a = corners[3 * i + k], b = corners[3 * i + (k + 1) % 3];
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    };
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            const auto inserted = sides.emplace(sideKey(i, k), std::make_pair(std::int32_t(i), std::int32_t(-1)));
            // The test on the first user keeps a triangle with a repeated corner, which meets one
            // side twice, from becoming its own neighbour. If more than two triangles share a
            // side, the first and the last remain.
            if (!inserted.second && inserted.first->second.first != std::int32_t(i))
                inserted.first->second.second = std::int32_t(i);
        }
    const WzGeTolerance tol(1e-8, 1e-8);
    WzArray<std::uint8_t> codes(count * 3);
    WzArray<std::uint32_t> neighbours(pCache ? count * 3 : 0);
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            const std::pair<std::int32_t, std::int32_t>& users = sides[sideKey(i, k)];
            std::uint8_t code = 1;
            std::uint32_t neighbour = 0;
            if (users.second != -1)
            {
                const WzGeVector3d& a = element.faceNormals[std::uint32_t(users.first)];
                const WzGeVector3d& b = element.faceNormals[std::uint32_t(users.second)];
                // A side is hidden only if both normals have length and are parallel. Where a
                // collapsed triangle has a zero normal there is no direction to compare, and the
                // side stays a silhouette candidate.
                code = (!a.isZeroLength(tol) && !b.isZeroLength(tol) && a.isParallelTo(b, tol)) ? 0 : 2;
                const std::int32_t other = users.first == std::int32_t(i) ? users.second : users.first;
                neighbour = std::uint32_t(other) + 1;
            }
            codes.append(code);
            if (pCache) neighbours.append(neighbour);
        }
    finishFaceMesh(pDraw, pCache, element, codes, neighbours, degenerate, marker, false, true);
}
