// The simplifier's output operations: indexed outputs read the current vertex
// list (every index checked), polygons become one-face shells, faces become
// triangles.

#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/tess/WzGeTess2.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiFaceList.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/simplifier/WzGiSimplifierScratch.h"
#include "runtime/errors/WzError.h"

namespace
{
// Quads and triangles are the common faces: their lists stay on the stack.
constexpr std::uint32_t kSmallFace = 4;

bool diagonalSplitsQuad(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, const WzGePoint3d& d,
                        const WzGeVector3d& normal)
{
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    WzGeVector3d u = c - a;
    const double length = u.normalizeGetLength(1e-300);
    if (length == 0.0) return false;
    WzGeVector3d p = normal.crossProduct(u);
    if (p.normalizeGetLength(1e-300) == 0.0) return false;
    // B and D across the diagonal's line, each beyond the tolerance.
    const double bp = (b - a).dotProduct(p), bu = (b - a).dotProduct(u);
    const double dp = (d - a).dotProduct(p), du = (d - a).dotProduct(u);
    if (!((bp > tol && dp < -tol) || (bp < -tol && dp > tol))) return false;
    // Where the segment B-D meets the diagonal's line, along the diagonal.
    const double t = bp / (bp - dp);
    const double at = bu + t * (du - bu);
    return at >= -tol && at <= length + tol;
}

}  // namespace

template <class Receiver>
void WzGiGeometrySimplifier::triangulateFace(std::int32_t entries, const std::int32_t* pFace,
                                             const WzGeVector3d& projectionNormal, Receiver&& receiver)
{
    const std::int32_t count = pFace[0];
    if (count < 3 || count >= entries || m_vertexCount > 0x7FFFFFFFu) return;
    const WzGeMatrix3d toPlane = WzGeMatrix3d::worldToPlane(projectionNormal);
    m_points2d.setLogicalLength(m_vertexCount);
    WzGePoint2d* p2d = m_points2d.asArrayPtr();
    WzGeTess2::OptimizedHolder holder(3 * (entries - 1), 2 * (entries - 1));
    const double* pCoords = reinterpret_cast<const double*>(p2d);
    const std::int32_t pointCount = std::int32_t(m_vertexCount);
    WzGeTess2::Contour* pOuter = WzGeTess2::Contour::create(pCoords, pointCount, true, holder);
    WzGeTess2::Contour* pLast = pOuter;
    WzGeTess2::Contour* pContour = pOuter;
    for (std::int32_t pos = 0; pos < entries;)
    {
        const std::int32_t n = pFace[pos] < 0 ? -pFace[pos] : pFace[pos];
        if (pos > 0)
        {
            // Only holes follow the outer loop.
            if (pFace[pos] >= 0) break;
            pContour = WzGeTess2::Contour::create(pCoords, pointCount, true, holder);
            pLast->addHole(pContour);
            pLast = pContour;
        }
        if (n > entries - pos - 1) throw WzError(eInvalidIndex);
        for (std::int32_t k = 1; k <= n; ++k)
        {
            const std::int32_t index = pFace[pos + k];
            WzGePoint3d q = vertexAt(index);
            q.transformBy(toPlane);
            p2d[index] = WzGePoint2d(q.x, q.y);
            pContour->addVertex(index, 0);
        }
        pos += n + 1;
    }
    for (WzGeTess2::Contour* pPiece = pOuter->tessellate(0, -1); pPiece; pPiece = pPiece->next)
    {
        const WzGeTess2::Vertex* pHead = pPiece->head;
        if (!pHead) continue;
        // Points the tessellator added (around a hole it could not join) are
        // not vertices of the face.
        auto own = [pointCount](const WzGeTess2::Vertex* v) { return v->index >= 0 && v->index < pointCount; };
        if (pHead->next == pHead) continue;
        if (pHead->next == pHead->prev)
        {
            if (own(pHead) && own(pHead->next)) receiver(pHead->index, pHead->next->index, pHead->next->index);
            continue;
        }
        for (const WzGeTess2::Vertex* v = pHead->next; v->next != pHead; v = v->next)
            if (own(pHead) && own(v) && own(v->next)) receiver(pHead->index, v->index, v->next->index);
    }
}

void WzGiGeometrySimplifier::indexedPolylineOut(std::uint32_t count, const std::int32_t* pIndices)
{
    m_gathered.setLogicalLength(count);
    WzGePoint3d* pOut = m_gathered.asArrayPtr();
    for (std::uint32_t i = 0; i < count; ++i)
        pOut[i] = vertexAt(pIndices[i]);
    polylineOut(count, m_gathered.asArrayPtr());
}

void WzGiGeometrySimplifier::polygonOut(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal)
{
    if (count <= 2)
    {
        polylineOut(count, pPoints);
        return;
    }
    if (count > 0x7FFFFFFEu) throw WzError(eInvalidInput);
    std::int32_t small[kSmallFace + 1];
    std::int32_t* pList = small;
    WzArray<std::int32_t> large;
    if (count > kSmallFace)
    {
        large.setLogicalLength(count + 1);
        pList = large.asArrayPtr();
    }
    pList[0] = std::int32_t(count);
    for (std::uint32_t i = 0; i < count; ++i)
        pList[i + 1] = std::int32_t(i);
    WzGiFaceData faceData;
    if (pNormal) faceData.setNormals(pNormal);
    shellProc(count, pPoints, std::int32_t(count + 1), pList, nullptr, pNormal ? &faceData : nullptr, nullptr);
}

void WzGiGeometrySimplifier::triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal)
{
    WzGePoint3d points[3] = {vertexAt(indices[0]), vertexAt(indices[1]), vertexAt(indices[2])};
    polygonOut(3, points, pNormal);
}

void WzGiGeometrySimplifier::facePolygonOut(std::int32_t count, const std::int32_t* pIndices, const std::int32_t*,
                                            const WzGeVector3d* pNormal)
{
    if (count <= 0) return;
    // Lent for the call: polygonOut may gather again on its way to the faces.
    WzGiScratchLease<WzGePoint3d> points(m_gathered);
    points->setLogicalLength(std::uint32_t(count));
    WzGePoint3d* pOut = points->asArrayPtr();
    for (std::int32_t i = 0; i < count; ++i)
        pOut[i] = vertexAt(pIndices[i]);
    polygonOut(std::uint32_t(count), pOut, pNormal);
}

void WzGiGeometrySimplifier::meshQuadOut(const std::int32_t quad[4], const WzGeVector3d* pNormal)
{
    const std::int32_t first[3] = {quad[0], quad[1], quad[2]};
    const std::int32_t second[3] = {quad[3], quad[2], quad[1]};
    triangleOut(first, pNormal);
    triangleOut(second, pNormal);
}

bool WzGiGeometrySimplifier::faceNormal(std::int32_t count, const std::int32_t* pIndices, WzGeVector3d& normal) const
{
    WzGeVector3d first(0, 0, 0), second(0, 0, 0);
    if (count >= 3)
    {
        const WzGePoint3d& v0 = vertexAt(pIndices[0]);
        for (std::int32_t k = 1; k + 1 < count; ++k)
        {
            const WzGeVector3d c = (vertexAt(pIndices[k]) - v0).crossProduct(vertexAt(pIndices[k + 1]) - v0);
            if (c.dotProduct(first) >= 0.0)
                first += c;
            else
                second += c;
        }
    }
    WzGeStatus status = kGeOk;
    normal = first + second;
    normal.normalize(WzGeSettings::defaultTolerance, status);
    if (status == kGeOk) return true;
    normal = second;
    normal.normalize(WzGeSettings::defaultTolerance, status);
    return status == kGeOk;
}

void WzGiGeometrySimplifier::shellFaceOut(std::int32_t entries, const std::int32_t* pFace, const WzGeVector3d* pNormal)
{
    if (entries <= 0 || !pFace) return;
    const std::int32_t count = pFace[0];
    if (count <= 0 || count >= entries) throw WzError(eInvalidIndex);
    if (entries == 4 && count == 3)
    {
        triangleOut(pFace + 1, pNormal);
        return;
    }
    WzGeVector3d own;
    const bool hasOwn = faceNormal(count, pFace + 1, own);
    WzGeVector3d output = pNormal ? *pNormal : own;
    WzGeVector3d projection = output;
    if (pNormal && hasOwn && pNormal->dotProduct(own) < 0.0) projection = own;
    if (!hasOwn && !pNormal) return;
    if (output.isZeroLength()) return;
    if (count == 4 && entries == 5)
    {
        const std::int32_t* q = pFace + 1;
        const WzGePoint3d &a = vertexAt(q[0]), &b = vertexAt(q[1]), &c = vertexAt(q[2]), &d = vertexAt(q[3]);
        if (diagonalSplitsQuad(a, b, c, d, output))
        {
            const std::int32_t t1[3] = {q[0], q[1], q[2]};
            const std::int32_t t2[3] = {q[0], q[2], q[3]};
            triangleOut(t1, &output);
            triangleOut(t2, &output);
            return;
        }
    }
    triangulateFace(entries, pFace, projection, [this, &output](std::int32_t a, std::int32_t b, std::int32_t c) {
        const std::int32_t t[3] = {a, b, c};
        triangleOut(t, &output);
    });
}

void WzGiGeometrySimplifier::shellFacesAsPolygonsOut(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                                     const WzGiFaceData* pFaceData, std::int32_t largestWhole)
{
    if (faceListSize <= 0 || !pFaceList) return;
    m_points2d.setLogicalLength(m_vertexCount);
    WzGiSubEntityTraits* pTraits = m_pContext ? &m_pContext->subEntityTraits() : nullptr;
    const bool faceTraits = pFaceData && pTraits &&
                            (pFaceData->colors() || pFaceData->trueColors() || pFaceData->layerIds() ||
                             pFaceData->selectionMarkers() || pFaceData->visibility() || pFaceData->materials() ||
                             pFaceData->mappers() || pFaceData->transparency());
    // The fill type and true colour of the faces last only for this call.
    WzGiTraitsRestorer restorer(m_pContext, faceTraits ? pTraits : nullptr);
    std::int32_t faceIndex = 0;
    std::int32_t edgeNumber = 0;
    std::int32_t pos = 0;
    WzArray<std::int32_t> edges;
    while (pos < faceListSize)
    {
        const std::int32_t end = WzGiFaceList::faceEnd(pFaceList, faceListSize, pos);
        const std::int32_t count = pFaceList[pos];
        const std::int32_t entries = end - pos;
        const std::int32_t* pFace = pFaceList + pos;
        if (faceTraits)
        {
            if (pFaceData->colors()) pTraits->setColor(std::uint16_t(pFaceData->colors()[faceIndex]));
            if (pFaceData->trueColors()) restorer.setTrueColor(pFaceData->trueColors()[faceIndex]);
            if (pFaceData->layerIds()) pTraits->setLayer(pFaceData->layerIds()[faceIndex]);
            if (pFaceData->selectionMarkers()) pTraits->setSelectionMarker(pFaceData->selectionMarkers()[faceIndex]);
            if (pFaceData->visibility()) restorer.setFillType(pFaceData->visibility()[faceIndex] == 0 ? 2 : 1);
            if (pFaceData->materials()) pTraits->setMaterial(pFaceData->materials()[faceIndex]);
            if (pFaceData->mappers()) pTraits->setMapper(&pFaceData->mappers()[faceIndex]);
            if (pFaceData->transparency()) pTraits->setTransparency(pFaceData->transparency()[faceIndex]);
            m_pContext->onTraitsModified();
        }
        const bool hasHoles = entries > count + 1;
        const std::int32_t firstEdge = edgeNumber;
        if (count > largestWhole || hasHoles)
        {
            edgeNumber += WzGiFaceList::loopVertices(pFaceList, pos, end);
            WzGeVector3d normal;
            if (faceNormal(count, pFace + 1, normal))
            {
                const std::int32_t* outer = pFace + 1;
                auto edgeOf = [outer, count, firstEdge](std::int32_t p, std::int32_t q) {
                    for (std::int32_t k = 0; k < count; ++k)
                    {
                        const std::int32_t a = outer[k], b = outer[(k + 1) % count];
                        if ((a == p && b == q) || (a == q && b == p)) return firstEdge + k;
                    }
                    return std::int32_t(-1);
                };
                triangulateFace(entries, pFace, normal, [&](std::int32_t a, std::int32_t b, std::int32_t c) {
                    const std::int32_t record[3] = {a, b, c};
                    const std::int32_t edgeIdx[3] = {edgeOf(a, b), edgeOf(b, c), edgeOf(c, a)};
                    facePolygonOut(3, record, edgeIdx, &normal);
                });
            }
        }
        else
        {
            edges.setLogicalLength(std::uint32_t(count));
            for (std::int32_t k = 0; k < count; ++k)
                edges[std::uint32_t(k)] = firstEdge + k;
            edgeNumber += count;
            facePolygonOut(count, pFace + 1, edges.asArrayPtr(), nullptr);
        }
        pos = end;
        ++faceIndex;
    }
    restorer.restore();
}
