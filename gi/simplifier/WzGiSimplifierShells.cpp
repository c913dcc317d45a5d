// Shells and meshes into faces: the fill rule of shells, mesh vertex normals
// for smooth shading, and the walks over faces with per-face traits.

#include <cmath>

#include "geometry/base/WzGeTolerance.h"
#include "gi/WzGiFill.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiFaceList.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/simplifier/WzGiTraitsApplier.h"
#include "runtime/errors/WzError.h"

namespace
{
// Puts the vertex list of the caller back when a shell or mesh call ends,
// also when it ends by an exception.
struct ShellCallerVertexList
{
    WzGiGeometrySimplifier& simplifier;
    std::uint32_t count;
    const WzGePoint3d* pList;
    const WzGiVertexData* pAttributes;
    // Output of a face can come back as a shell of its own, with its own vertices. Setting the
    // outer list again here lets the outer walk go on with the vertices its indices refer to.
    ~ShellCallerVertexList() { simplifier.setVertexData(count, pList, pAttributes); }
};

// Set while the faces of a shell or mesh are output: the default face
// outputs come back as one-face shells, which are then drawn as outlines,
// else a device that draws only polylines would recurse without end.
struct ShellFacesScope
{
    bool& flag;
    explicit ShellFacesScope(bool& f) : flag(f) { flag = true; }
    // Plain false is enough, with no earlier value kept: while the flag is set, shellProc and
    // meshProc switch faces off, so scopes of this type do not nest.
    ~ShellFacesScope() { flag = false; }
};

// The true colour of the traits for the faces filled in the secondary
// colour; the own colour comes back also when a face output throws.
class SecondaryColorScope
{
public:
    // The colour is saved in the initializer list, before the body replaces it, and the context is
    // told so that the faces that follow are drawn with the new one.
    SecondaryColorScope(WzGiSubEntityTraits& traits, WzGiConveyorContext* pContext)
        : m_traits(traits), m_pContext(pContext), m_saved(traits.trueColor())
    {
        m_traits.setTrueColor(m_traits.secondaryTrueColor());
        if (m_pContext) m_pContext->onTraitsModified();
    }
    SecondaryColorScope(const SecondaryColorScope&) = delete;
    SecondaryColorScope& operator=(const SecondaryColorScope&) = delete;
    // Does the work only when end() was not reached, that is, while an exception unwinds. The
    // colour goes back without a notice to the context.
    ~SecondaryColorScope()
    {
        if (m_active)
        {
            try
            {
                m_traits.setTrueColor(m_saved);
            }
            catch (...)
            {
                // An error is already on its way.
            }
        }
    }
    // The regular way out: unlike the destructor it tells the context and lets an error of the
    // setter through. The flag is cleared first, so the destructor does not set the colour a
    // second time.
    void end()
    {
        m_active = false;
        m_traits.setTrueColor(m_saved);
        if (m_pContext) m_pContext->onTraitsModified();
    }

private:
    WzGiSubEntityTraits& m_traits;
    WzGiConveyorContext* m_pContext;
    WzCmEntityColor m_saved;
    bool m_active = true;
};

// True when in every row the first and last vertex coincide. With 2 rows and 5 columns it compares
// v[0] with v[4] and v[5] with v[9]. Below three columns first and last are the two sides of a
// single quad, so there is no seam to close.
bool closedAcrossColumns(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* v)
{
    if (columns < 3) return false;
    for (std::uint32_t i = 0; i < rows; ++i)
        if (!v[std::size_t(i) * columns].isEqualTo(v[std::size_t(i) * columns + columns - 1])) return false;
    return true;
}

// The same test for the first and last row. With 4 rows and 3 columns, last is 9, and v[0], v[1],
// v[2] are compared with v[9], v[10], v[11].
bool closedAcrossRows(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* v)
{
    if (rows < 3) return false;
    const std::size_t last = std::size_t(rows - 1) * columns;
    for (std::uint32_t j = 0; j < columns; ++j)
        if (!v[j].isEqualTo(v[last + j])) return false;
    return true;
}

// A vector too short to normalize, as from a triangle with coinciding corners, becomes zero and so
// adds nothing to the sums it goes into.
WzGeVector3d unitOrZero(WzGeVector3d v)
{
    WzGeStatus status = kGeOk;
    v.normalize(WzGeSettings::defaultTolerance, status);
    return status == kGeOk ? v : WzGeVector3d(0, 0, 0);
}
}  // namespace

// Returns whether faces are filled and sets drawEdges for the outlines. With no draw flag set,
// mode 1 gives edges alone, mode 2 faces and edges, modes 3 and 4 faces alone, modes 5 and 6 both.
// An unknown mode falls back to edges.
bool WzGiGeometrySimplifier::shellFillDecision(bool& drawEdges, bool& secondaryFill) const
{
    secondaryFill = false;
    const std::uint32_t drawFlags = m_pTraits ? m_pTraits->drawFlags() : 0u;
    // These flags hand the whole decision to fillDecision. Past this line secondaryFill stays
    // false.
    if (drawFlags & (kDrawSecondaryFill | kDrawText | kDrawPolygon)) return fillDecision(drawEdges, secondaryFill);
    bool faces = false;
    switch (m_renderMode)
    {
    case 0:
    {
        // Without a context the type is 2, which is not the filled type 1, so edges are drawn. In
        // this mode a shell gets either faces or edges, not both.
        const std::int32_t fillType = m_pContext ? m_pContext->effectiveTraits().fillType() : 2;
        faces = fillType == 1 && (!(m_flags & kFillModeOff) || (drawFlags & kDrawFillModeOverride));
        drawEdges = !faces;
        break;
    }
    case 1:
        // The outline flag works in opposite ways: here it switches faces on, in mode 2 it
        // switches them off, and in modes 3 and 4 it adds the edges to the faces.
        faces = (drawFlags & kDrawFilledWithOutline) != 0;
        drawEdges = !(drawFlags & kDrawNoEdges);
        break;
    case 2:
        faces = !(drawFlags & kDrawFilledWithOutline);
        drawEdges = !(drawFlags & (kDrawNoEdges | kDrawNoHiddenEdges));
        break;
    case 3:
    case 4:
        faces = true;
        drawEdges = (drawFlags & kDrawFilledWithOutline) && !(drawFlags & kDrawNoEdges);
        break;
    case 5:
    case 6:
        faces = true;
        drawEdges = !(drawFlags & kDrawNoEdges);
        break;
    default:
        faces = false;
        drawEdges = true;
        break;
    }
    return faces;
}

// Draws a shell in the order faces, pattern strokes, edges, so that the outlines come last. A null
// vertex pointer counts as zero vertices in the check of the face list, which runs before the
// vertex list of the caller is touched.
void WzGiGeometrySimplifier::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                       std::int32_t faceListSize, const std::int32_t* pFaceList,
                                       const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                       const WzGiVertexData* pVertexData)
{
    // Face lists come from files: checked once here, so that the walks, the
    // outputs and the weld map can trust them.
    WzGiFaceList::validate(faceListSize, pFaceList, pVertices ? numVertices : 0);
    if (faceListSize == 0) return;
    // Must stand before setVertexData, since it copies the members that call replaces.
    ShellCallerVertexList restorer{*this, m_vertexCount, m_pVertexList, m_pVertexAttributes};
    setVertexData(numVertices, pVertices, pVertexData);
    bool edges = true, secondary = false;
    bool faces = shellFillDecision(edges, secondary);
    // Reached from a face output of an outer shell or mesh: outlines only, whatever the render
    // mode says.
    if (m_inShellFaces)
    {
        faces = secondary = false;
        edges = true;
    }
    // Faces go out in the secondary colour and the outline in the own colour. The outline is drawn
    // whatever the value of edges, and the pattern step below is not reached.
    if (secondary && m_pTraits)
    {
        {
            SecondaryColorScope color(*m_pTraits, m_pContext);
            ShellFacesScope scope(m_inShellFaces);
            shellFacesOut(faceListSize, pFaceList, pEdgeData, pFaceData);
            // Ended by hand inside the block, so that the context knows the own colour before the
            // edges are drawn.
            color.end();
        }
        shellEdgesOut(faceListSize, pFaceList, pEdgeData, pFaceData);
        return;
    }
    if (faces)
    {
        ShellFacesScope scope(m_inShellFaces);
        shellFacesOut(faceListSize, pFaceList, pEdgeData, pFaceData);
    }
    // A hatch pattern fill of the traits goes to generateShellFill; fills of
    // any other kind draw no strokes here (the faces are drawn all the same).
    if (m_pTraits)
        if (const auto* pPattern = dynamic_cast<const WzGiHatchPattern*>(m_pTraits->fill()))
            generateShellFill(WzGiHatchPatternPtr(pPattern).get(), pVertices, faceListSize, pFaceList, pFaceData,
                              nullptr);
    if (edges) shellEdgesOut(faceListSize, pFaceList, pEdgeData, pFaceData);
}

// Walks the face list, sets the traits of each face and passes it to shellFaceOut.
void WzGiGeometrySimplifier::shellFacesOut(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                           const WzGiEdgeData*, const WzGiFaceData* pFaceData)
{
    if (faceListSize <= 0 || !pFaceList) return;
    // The pointer is kept in the member, so the steps after this call see the traits too.
    if (!m_pTraits && m_pContext) m_pTraits = &m_pContext->subEntityTraits();
    WzGiFaceTraitsApplier applier(pFaceData, m_pTraits, m_pContext, m_renderMode, false);
    const bool perFace = (applier.flags() & WzGiTraitsApplierState::kFaceBits) != 0;
    const WzGeVector3d* pNormals = pFaceData ? pFaceData->normals() : nullptr;
    std::int32_t pos = 0;
    // pos is the place in the list, face the running number that indexes the per-face arrays. In a
    // list of 9 entries whose first face ends at 5, face 0 gets 5 entries and face 1 gets 4.
    // Hidden faces advance both, so later faces keep their own data.
    for (std::uint32_t face = 0; pos < faceListSize; ++face)
    {
        // Leaves the loop, not the method, so that the traits are still put back below.
        if (m_pContext && m_pContext->regenAbort()) break;
        const std::int32_t end = WzGiFaceList::faceEnd(pFaceList, faceListSize, pos);
        if (!perFace || applier.applyFace(face))
            shellFaceOut(end - pos, pFaceList + pos, pNormals ? &pNormals[face] : nullptr);
        pos = end;
    }
    // Called openly although the destructor would do it: an error while restoring reaches the
    // caller here, whereas the destructor swallows it.
    applier.end();
}

void WzGiGeometrySimplifier::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                      const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                      const WzGiVertexData* pVertexData)
{
    // Counts are signed in the files: a negative one (even two, whose product
    // is positive) draws nothing, a product past 32 bits is refused.
    const std::int64_t r = std::int32_t(rows), c = std::int32_t(columns);
    // A single row or column passes this test. It has no quads, but its edges can still be drawn.
    if (r < 1 || c < 1) return;
    const std::int64_t total = r * c;
    // The product is formed in 64 bits: 65536 by 65536 gives 4294967296 and is refused, where 32
    // bits would wrap to 0.
    if (total > 0x7FFFFFFF || !pVertices) throw WzError(eInvalidIndex);
    ShellCallerVertexList restorer{*this, m_vertexCount, m_pVertexList, m_pVertexAttributes};
    // Declared outside the block below because the attributes handed to setVertexData may be
    // these, and they have to last until the edges are out.
    WzArray<WzGeVector3d> normals;
    WzGiVertexData generated;
    const WzGiVertexData* pAttributes = pVertexData;
    if (needsVertexNormals(pVertexData))
    {
        buildMeshVertexNormals(rows, columns, pVertices, normals);
        // Keeps the other vertex attributes of the caller and leaves the caller's own object
        // unchanged.
        if (pVertexData) generated = *pVertexData;
        generated.setNormals(normals.isEmpty() ? nullptr : normals.asArrayPtr());
        generated.setOrientationFlag(-1);
        pAttributes = &generated;
    }
    setVertexData(std::uint32_t(total), pVertices, pAttributes);
    bool edges = true, secondary = false;
    bool faces = shellFillDecision(edges, secondary);
    if (m_inShellFaces)
    {
        faces = false;
        edges = true;
    }
    if (faces)
    {
        ShellFacesScope scope(m_inShellFaces);
        meshFacesOut(rows, columns, pFaceData);
    }
    if (edges) meshEdgesOut(rows, columns, pEdgeData, pFaceData);
}

void WzGiGeometrySimplifier::meshFacesOut(std::uint32_t rows, std::uint32_t columns, const WzGiFaceData* pFaceData)
{
    // The quads index up to rows * columns - 1 in the current vertex list, so a shorter list draws
    // nothing.
    if (rows < 2 || columns < 2 || std::uint64_t(rows) * columns > m_vertexCount) return;
    if (!m_pTraits && m_pContext) m_pTraits = &m_pContext->subEntityTraits();
    WzGiFaceTraitsApplier applier(pFaceData, m_pTraits, m_pContext, m_renderMode, false);
    const WzGeVector3d* pNormals = pFaceData ? pFaceData->normals() : nullptr;
    // Quads are numbered row by row. The number grows in the loop header, so a skipped face still
    // uses up its number.
    std::uint32_t face = 0;
    for (std::uint32_t i = 0; i + 1 < rows; ++i)
        for (std::uint32_t j = 0; j + 1 < columns; ++j, ++face)
        {
            if (m_pContext && m_pContext->regenAbort())
            {
                applier.end();
                return;
            }
            if (!applier.applyFace(face)) continue;
            // With 4 columns, i = 1 and j = 2 give a = 6 and the quad 6, 7, 10, 11: two vertices
            // of one row, then the two of the next, not a loop around the quad. Its face number is
            // 5.
            const std::int32_t a = std::int32_t(i * columns + j);
            const std::int32_t quad[4] = {a, a + 1, a + std::int32_t(columns), a + std::int32_t(columns) + 1};
            meshQuadOut(quad, pNormals ? &pNormals[face] : nullptr);
        }
    applier.end();
}

// Works in two passes: a normal for each quad, then for each vertex the unit sum of the quads that
// touch it. Expects a vertex count that meshProc has already limited.
void WzGiGeometrySimplifier::buildMeshVertexNormals(std::uint32_t rows, std::uint32_t columns,
                                                    const WzGePoint3d* v, WzArray<WzGeVector3d>& normals)
{
    const std::size_t count = std::size_t(rows) * columns;
    normals.setLogicalLength(std::uint32_t(count));
    WzGeVector3d* pOut = normals.asArrayPtr();
    // No quads, hence no direction: the normals are zero vectors, but the array still has one
    // entry per vertex.
    if (rows < 2 || columns < 2)
    {
        for (std::size_t k = 0; k < count; ++k)
            pOut[k] = WzGeVector3d(0, 0, 0);
        return;
    }
    const bool acrossColumns = closedAcrossColumns(rows, columns, v);
    const bool acrossRows = closedAcrossRows(rows, columns, v);
    // One normal per quad: the two triangles' unit normals summed.
    const std::uint32_t quadColumns = columns - 1;
    WzArray<WzGeVector3d> quads;
    quads.setLogicalLength((rows - 1) * quadColumns);
    WzGeVector3d* pQuad = quads.asArrayPtr();
    auto at = [v, columns](std::uint32_t i, std::uint32_t j) -> const WzGePoint3d& {
        return v[std::size_t(i) * columns + j];
    };
    for (std::uint32_t i = 0; i + 1 < rows; ++i)
        for (std::uint32_t j = 0; j + 1 < columns; ++j)
        {
            // a is taken at corner (i, j), b at the opposite corner (i + 1, j + 1), with the
            // operands ordered so that both point to the same side of a flat quad. Making them
            // unit length first keeps a large triangle from outweighing a small one.
            const WzGeVector3d a = (at(i, j + 1) - at(i, j)).crossProduct(at(i + 1, j) - at(i, j));
            const WzGeVector3d b = (at(i + 1, j) - at(i + 1, j + 1)).crossProduct(at(i, j + 1) - at(i + 1, j + 1));
            pQuad[std::size_t(i) * quadColumns + j] = unitOrZero(unitOrZero(a) + unitOrZero(b));
        }
    auto quad = [pQuad, quadColumns](std::uint32_t i, std::uint32_t j) { return pQuad[std::size_t(i) * quadColumns + j]; };
    const WzGeVector3d zero(0, 0, 0);
    const std::uint32_t lastRow = rows - 1, lastColumn = columns - 1;
    for (std::uint32_t i = 0; i < rows; ++i)
        for (std::uint32_t j = 0; j < columns; ++j)
        {
            // The four quads around the vertex in slot order; across a closed
            // seam the quad on the far side stands in.
            WzGeVector3d slot[4] = {zero, zero, zero, zero};
            // Slots 0 to 3 are the quads (i, j), (i, j - 1), (i - 1, j) and (i - 1, j - 1). With 5
            // columns closed across columns, the vertex at j = 0 takes quad columns 0 and 3, and
            // so does the one at j = 4, so shading shows no crease at the seam.
            if (i < lastRow && j < lastColumn)
                slot[0] = quad(i, j);
            else if (j == lastColumn && i < lastRow && acrossColumns)
                slot[0] = quad(i, 0);
            else if (i == lastRow && j < lastColumn && acrossRows)
                slot[0] = quad(0, j);
            if (i < lastRow && j >= 1)
                slot[1] = quad(i, j - 1);
            else if (j == 0 && i < lastRow && acrossColumns)
                slot[1] = quad(i, lastColumn - 1);
            else if (i == lastRow && j >= 1 && acrossRows)
                slot[1] = quad(0, j - 1);
            if (i >= 1 && j < lastColumn)
                slot[2] = quad(i - 1, j);
            else if (j == lastColumn && i >= 1 && acrossColumns)
                slot[2] = quad(i - 1, 0);
            else if (i == 0 && j < lastColumn && acrossRows)
                slot[2] = quad(lastRow - 1, j);
            if (i >= 1 && j >= 1)
                slot[3] = quad(i - 1, j - 1);
            else if (j == 0 && i >= 1 && acrossColumns)
                slot[3] = quad(i - 1, lastColumn - 1);
            else if (i == 0 && j >= 1 && acrossRows)
                slot[3] = quad(lastRow - 1, j - 1);
            // Slots left at zero do not count, so a vertex on an open border takes the mean
            // direction of the quads it has, and a corner of an open mesh that of its single quad.
            pOut[std::size_t(i) * columns + j] = unitOrZero(slot[0] + slot[1] + slot[2] + slot[3]);
        }
}
