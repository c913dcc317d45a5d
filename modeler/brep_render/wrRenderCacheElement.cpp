/*
 * Holds one face's triangles in compact form: vertices, a packed corner list, packed side codes,
 * neighbours and normals. The arrays are parallel by triangle, three entries each for corners,
 * codes and neighbours, and an edit must keep them in step. For drawing, the packed lists are
 * expanded into scratch arrays that the caller lends and the shell reads through plain pointers. A
 * single face normal stands for all triangles.
 */
#include "modeler/brep_render/wrRenderCacheElementImpl.h"

#include <vector>

#include "gi/WzGiGeometry.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

namespace
{
// Gives up spare capacity by copying into an array made for exactly the present length; an empty
// array is replaced by a new one.
template <class T>
void trimToLength(WzArray<T>& array)
{
    if (array.isEmpty())
    {
        array = WzArray<T>();
        return;
    }
    WzArray<T> exact(array.length());
    exact.append(array);
    array = exact;
}
} // namespace

wrRenderCacheElement::wrRenderCacheElement()
{
    // Marks the element as having no colour of its own until one is assigned.
    color.setColorMethod(WzCmEntityColor::kNone);
}

// Fills one normal per triangle from its corners, and does nothing if normals are already there,
// even a single shared one.
void wrRenderCacheElement::computeFaceNormals(bool flip)
{
    if (!faceNormals.isEmpty()) return;
    const std::uint32_t triangles = triangleCount();
    faceNormals.reserve(triangles);
    for (std::uint32_t t = 0; t < triangles; ++t)
    {
        const std::uint32_t i1 = faceList.at(3 * t), i2 = faceList.at(3 * t + 1), i3 = faceList.at(3 * t + 2);
        if (i1 >= vertices.length() || i2 >= vertices.length() || i3 >= vertices.length())
            throw WzError_InvalidIndex();
        const WzGePoint3d &p1 = vertices[i1], &p2 = vertices[i2], &p3 = vertices[i3];
        // A triangle with coinciding or collinear corners keeps a zero normal instead of being
        // left out, so that normal t still belongs to triangle t.
        WzGeVector3d normal(0, 0, 0);
        if (!p1.isEqualTo(p2) && !p2.isEqualTo(p3) && !p3.isEqualTo(p1))
        {
            // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and with flip (0,0,-1).
            normal = (p2 - p1).crossProduct(p3 - p1);
            const double length = normal.length();
            if (length > 0.0) normal /= length;
            if (flip) normal = -normal;
        }
        faceNormals.append(normal);
    }
}

// Positions are ascending, distinct and refer to the list as it was before the call. The
// neighbours are touched only on request.
void wrRenderCacheElement::removeTriangles(const WzArray<std::uint32_t>& positions, WzArray<std::uint8_t>& codes,
                                           bool withNeighbours)
{
    // Taken before the loop because the length can fall to 1 on the way: of two normals, the
    // second must still be removable and not be taken for a shared one.
    const std::uint32_t normalsBefore = faceNormals.length();
    for (std::uint32_t k = 0; k < positions.length(); ++k)
    {
        if (positions[k] < k) throw WzError_InvalidIndex(); // not ascending
        // The k triangles removed so far all lay before this one: positions 2 and 5 become 2 and
        // 4.
        const std::uint32_t d = positions[k] - k;
        // Checked before three times d can wrap onto another triangle.
        if (d >= triangleCount()) throw WzError_InvalidIndex();
        faceList.erase(3 * d, 3);
        if (normalsBefore != 1 && d < faceNormals.length()) faceNormals.removeAt(d);
        if (3 * d + 2 < codes.length()) codes.removeRange(3 * d, 3 * d + 2);
        if (withNeighbours)
        {
            neighbours.erase(3 * d, 3);
            for (std::uint32_t j = 0, n = neighbours.count(); j < n; ++j)
            {
                const std::uint32_t g = neighbours.at(j);
                // Neighbours are numbered from 1, with 0 for none. Removing triangle 2 turns
                // entries of 3 into 0 and an entry of 5 into 4, while 1 and 2 stay.
                if (g == d + 1)
                    neighbours.set(j, 0);
                else if (g > d + 1)
                    neighbours.set(j, g - 1);
            }
        }
    }
}

void wrRenderCacheElement::trimArrays()
{
    trimToLength(vertices);
    trimToLength(faceNormals);
    if (faceList.entrySize()) trimToLength(faceList.bytes);
    if (neighbours.entrySize()) trimToLength(neighbours.bytes);
    trimToLength(edgeVisibility.bytes);
    trimToLength(vertexNormals);
}

void wrRenderCacheElement::setSingleNormal(const WzGeVector3d& normal)
{
    if (faceNormals.isEmpty())
        faceNormals.append(normal);
    else if (faceNormals.length() > 1)
        faceNormals.removeRange(1, faceNormals.length() - 1);
}

// Writes the shell's face format, a corner count before each triangle: corners 4, 5, 6 become 3,
// 4, 5, 6.
void wrRenderCacheElement::expandFaceList(WzArray<std::int32_t>& out) const
{
    out.setLogicalLength(0);
    const std::uint32_t triangles = triangleCount();
    out.reserve(triangles * 4);
    for (std::uint32_t t = 0; t < triangles; ++t)
    {
        out.append(3);
        for (std::uint32_t c = 0; c < 3; ++c) out.append(static_cast<std::int32_t>(faceList.at(3 * t + c)));
    }
}

// The two arrays are scratch space whose former content is dropped; passing the same ones for each
// element saves allocations.
void wrRenderCacheElement::drawElement(WzGiCommonDraw& draw, WzArray<std::uint8_t>& codes,
                                       WzArray<std::int32_t>& faces) const
{
    WzGiGeometry* pGeometry = draw.rawGeometry();
    if (!pGeometry) return;
    const std::uint32_t triangles = triangleCount();
    // The shell reads a vertex per corner, a code per side and a normal per
    // triangle or vertex: a short array is not handed over.
    for (std::uint32_t i = 0, n = 3 * triangles; i < n; ++i)
        if (faceList.at(i) >= vertices.length()) throw WzError_InvalidIndex();
    codes.setLogicalLength(0);
    unpackVisibility(codes);
    expandFaceList(faces);
    WzGiEdgeData edgeData;
    const WzGiEdgeData* pEdgeData = nullptr;
    // With fewer codes than sides the shell is drawn without edge data.
    if (triangles && codes.length() >= 3 * triangles)
    {
        edgeData.setVisibility(codes.asArrayPtr());
        pEdgeData = &edgeData;
    }
    WzGiFaceData faceData;
    WzGiVertexData vertexData;
    const WzGiFaceData* pFaceData = nullptr;
    const WzGiVertexData* pVertexData = nullptr;
    // Declared out here because the face data keeps a pointer into it until the shell call.
    std::vector<WzGeVector3d> repeated;
    // Vertex normals win over face normals, but only if there is one for each vertex; otherwise
    // the face normals are tried.
    if (!vertexNormals.isEmpty() && vertexNormals.length() == vertices.length())
    {
        vertexData.setNormals(vertexNormals.asArrayPtr());
        vertexData.setOrientationFlag(-1);
        pVertexData = &vertexData;
    }
    else if (faceNormals.length() == 1)
    {
        // The shell wants a normal per triangle, so the shared one is repeated.
        repeated.assign(triangles, faceNormals[0]);
        faceData.setNormals(repeated.data());
        pFaceData = &faceData;
    }
    else if (!faceNormals.isEmpty() && faceNormals.length() == triangles)
    {
        faceData.setNormals(faceNormals.asArrayPtr());
        pFaceData = &faceData;
    }
    pGeometry->shell(vertices.length(), vertices.asArrayPtr(), faces.length(), faces.asArrayPtr(), pEdgeData,
                     pFaceData, pVertexData);
}
