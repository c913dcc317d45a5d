// Shells, meshes and the simplifier's triangles through the prism.

#include "graphics/gi/WzGiShellData.h"
#include "graphics/gi/clip/WzGiOrthoPrismIntersectorImpl.h"

// Clips one triangle and sends each piece that remains to the destination as a shell of its own
// with a single face. A triangle that leaves no pieces sends nothing.
void WzGiOrthoPrismIntersectorImpl::triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal)
{
    const WzGePoint3d tri[3] = {vertexAt(indices[0]), vertexAt(indices[1]), vertexAt(indices[2])};
    WzGiPolygonList polygons;
    clipPolygon(3, tri, polygons);
    for (const std::vector<WzGePoint3d>& polygon : polygons)
    {
        const std::uint32_t n = std::uint32_t(polygon.size());
        if (n == 0) continue;
        // A face list holds the corner count and then the indices: a piece with four points gives
        // 4, 0, 1, 2, 3, which is why n + 1 is passed as its size. The member arrays are
        // overwritten by the next piece, so the pointers passed below hold good for this call
        // only.
        m_shellFaces.assign(1, std::int32_t(n));
        for (std::uint32_t i = 0; i < n; ++i) m_shellFaces.push_back(std::int32_t(i));
        // Original sides, inner triangle sides and cut lines all get the same visibility 0.
        m_edgeVisibility.assign(n, 0);
        WzGiEdgeData edges;
        edges.setVisibility(m_edgeVisibility.data());
        WzGiFaceData faces;
        // The shell has one face, so a pointer to a single normal is a complete normal array.
        if (pNormal) faces.setNormals(pNormal);
        destinationGeometry().shellProc(n, polygon.data(), std::int32_t(n + 1), m_shellFaces.data(), &edges,
                                        pNormal ? &faces : nullptr, nullptr);
    }
}

void WzGiOrthoPrismIntersectorImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                             const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                             const WzGiVertexData* pVertexData)
{
    // Set before any clipping, so it is true even if nothing of the mesh remains.
    m_producedFaces = true;
    // The base class must be named here: a plain call would be dispatched to this override again
    // and never end.
    WzGiGeometrySimplifier::meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
}

void WzGiOrthoPrismIntersectorImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                              std::int32_t faceListSize, const std::int32_t* pFaceList,
                                              const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                              const WzGiVertexData* pVertexData)
{
    // Set ahead of the test below, so even an empty shell counts as having produced faces.
    m_producedFaces = true;
    // The list size is signed, so a negative size is treated like an empty list.
    if (numVertices == 0 || faceListSize <= 0 || !pVertices || !pFaceList) return;
    clipShellFaceByFace(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData);
}

void WzGiOrthoPrismIntersectorImpl::clipShellFaceByFace(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                                        std::int32_t faceListSize, const std::int32_t* pFaceList,
                                                        const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                                        const WzGiVertexData* pVertexData)
{
    // Goes straight to the simplifier's version; calling shellProc without the class name would
    // come back through the override above and recurse.
    WzGiGeometrySimplifier::shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                      pVertexData);
}

bool WzGiOrthoPrismIntersectorImpl::clipShellToZRange(std::uint32_t, const WzGePoint3d*, std::int32_t,
                                                      const std::int32_t*, const WzGiEdgeData*, const WzGiFaceData*,
                                                      const WzGiVertexData*)
{
    return false;
}

void WzGiOrthoPrismIntersectorImpl::rasterProc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
                                               const WzGiRasterImage*, const WzGePoint2d*, std::uint32_t, bool, double,
                                               double, double)
{
    // Nothing is sent on: the image is recorded as cut instead of being drawn in part.
    markCut();
}

void WzGiOrthoPrismIntersectorImpl::boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags)
{
    // Added before the call so that the destination already sees the bit; bits set earlier are
    // kept. The block itself is passed on unclipped.
    flags |= 8;
    destinationGeometry().boundaryInfoProc(block, flags);
}
