/*
 * Builds, replays and sizes the drawing records of a display list. A record copies the arguments
 * of a conveyor call when it is made, and play later hands those copies to the matching conveyor
 * procedure. Variable-length data goes through two helpers: MetaLayout works out aligned offsets
 * and the block size, then metaCopy fills the block at those offsets. Polygon, polyline and
 * shell-run records keep such arrays behind the object in one block, while mesh, shell and
 * point-set records allocate separate blocks and free them in their destructors. A shell run may
 * replay as one plain quad when it is tiny on the device.
 */
#include "graphics/vectorizer/metafile/WzGiMetafileRecords.h"

#include <cstring>
#include <new>
#include <vector>

#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/base/WzGeInterval.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "gi/WzGiViewport.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"

namespace
{
// Byte offsets of arrays laid out one after another, each aligned to 8.
class MetaLayout
{
public:
    // The start is rounded up too, so the first array behind a record begins at the aligned record
    // size.
    explicit MetaLayout(std::size_t start) : m_size(align(start)) {}
    // Reserves room for n elements and returns where they begin. From an empty layout, three int16
    // values get offset 0 and use 6 bytes, so the next array begins at 8. With n zero the size
    // does not grow, and the next array gets the same offset.
    template <class T>
    std::size_t add(std::uint64_t n)
    {
        const std::size_t at = m_size;
        const std::uint64_t bytes = n * sizeof(T);
        // Both tests run in 64 bits, before the narrowing below, and hold the block to about 2
        // GiB. Callers finish the layout before they allocate its block, so a throw here leaves no
        // such block behind.
        if (bytes > 0x7FFFFFFFull || m_size + bytes > 0x7FFFFFFFull) throw WzError(eOutOfMemory);
        m_size = align(m_size + std::size_t(bytes));
        return at;
    }
    std::size_t size() const noexcept { return m_size; }

private:
    // Adding 7 and clearing the low three bits rounds up to a multiple of 8: 13 becomes 20 and
    // then 16, while 16 becomes 23 and then 16 again.
    static std::size_t align(std::size_t n) noexcept { return (n + 7) & ~std::size_t(7); }
    std::size_t m_size;
};

// Copies raw bytes, so T has to be a type that survives a plain memcpy. The result is an address
// inside the block, not an allocation of its own; it may be freed only where offset 0 makes it the
// start of the block.
template <class T>
T* metaCopy(void* pBlock, std::size_t offset, const T* pSource, std::uint64_t n)
{
    T* p = reinterpret_cast<T*>(static_cast<char*>(pBlock) + offset);
    // An empty array may come with a null source, which memcpy does not accept even for zero
    // bytes.
    if (n) std::memcpy(static_cast<void*>(p), static_cast<const void*>(pSource), std::size_t(n) * sizeof(T));
    return p;
}
}  // namespace

// Gives a record spare bytes behind it in the same allocation. The create functions pass
// layout.size() less the size of the record, so the total comes out as layout.size() again.
void* CBaseRecord::operator new(std::size_t n, std::size_t extra)
{
    return wzGiRecordAlloc(n + extra);
}

// --- simple records -----------------------------------------------------------------

void RecCircle::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    // ptr is null when no extrusion was given, so the conveyor sees the same null the recording
    // call had.
    g.circleProc(m_center, m_radius, m_normal, m_extrusion.ptr);
}

void RecCircle3pt::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.circle3ptProc(m_p[0], m_p[1], m_p[2], m_extrusion.ptr);
}

void RecCircularArc::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.circArcProc(m_center, m_radius, m_normal, m_start, m_sweep, m_arcType, m_extrusion.ptr);
}

void RecCircularArc3pt::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.circArc3ptProc(m_p[0], m_p[1], m_p[2], m_arcType, m_extrusion.ptr);
}

// pEnds is null or leads to two points. Without it m_ends gets no values from the caller, so
// m_hasEnds has to be checked before reading it, as play does.
RecEllipArc::RecEllipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::uint32_t arcType,
                         const WzGeVector3d* pExtrusion)
    : RecExtruded(pExtrusion), m_arc(arc), m_hasEnds(pEnds != nullptr), m_arcType(arcType)
{
    if (pEnds)
    {
        m_ends[0] = pEnds[0];
        m_ends[1] = pEnds[1];
    }
}

void RecEllipArc::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.ellipArcProc(m_arc, m_hasEnds ? m_ends : nullptr, m_arcType, m_extrusion.ptr);
}

void RecRowOfDots::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.rowOfDotsProc(m_n, m_start, m_step);
}

// --- polygons and polyline runs ----------------------------------------------------------

RecPolygon::RecPolygon(std::uint32_t count, const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
    : RecExtruded(pExtrusion), m_count(count)
{
    m_normal.set(pNormal);
}

// The layout starts at sizeof(RecPolygon), so its offsets count from the start of the object and
// metaCopy can take the object itself as the block.
RecPolygon* RecPolygon::create(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                               const WzGeVector3d* pExtrusion)
{
    MetaLayout layout(sizeof(RecPolygon));
    const std::size_t at = layout.add<WzGePoint3d>(count);
    RecPolygon* p = new (layout.size() - sizeof(RecPolygon)) RecPolygon(count, pNormal, pExtrusion);
    metaCopy(p, at, pPoints, count);
    return p;
}

// Works out the address instead of storing it: the size of a layout with nothing added is the
// offset the first add returned in create. Another array placed in front of the points there would
// need the same change here.
const WzGePoint3d* RecPolygon::points() const noexcept
{
    return reinterpret_cast<const WzGePoint3d*>(reinterpret_cast<const char*>(this) +
                                                MetaLayout(sizeof(RecPolygon)).size());
}

void RecPolygon::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.polygonProc(m_count, points(), m_normal.ptr, m_extrusion.ptr);
}

RecPolylineArray::RecPolylineArray(std::uint32_t total, std::uint32_t numPolylines, bool withCounts,
                                   const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion, std::int64_t marker)
    : RecExtruded(pExtrusion), m_marker(marker), m_total(total), m_numPolylines(numPolylines), m_counts(withCounts)
{
    m_normal.set(pNormal);
}

// Points go first and counts second, an order that points() and counts() rely on. Without pCounts
// no room is reserved for counts.
RecPolylineArray* RecPolylineArray::create(std::uint32_t total, const WzGePoint3d* pPoints,
                                           std::uint32_t numPolylines, const std::uint32_t* pCounts,
                                           const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                           std::int64_t marker)
{
    MetaLayout layout(sizeof(RecPolylineArray));
    const std::size_t atPoints = layout.add<WzGePoint3d>(total);
    const std::size_t atCounts = layout.add<std::uint32_t>(pCounts ? numPolylines : 0);
    RecPolylineArray* p = new (layout.size() - sizeof(RecPolylineArray))
        RecPolylineArray(total, numPolylines, pCounts != nullptr, pNormal, pExtrusion, marker);
    metaCopy(p, atPoints, pPoints, total);
    if (pCounts) metaCopy(p, atCounts, pCounts, numPolylines);
    return p;
}

const WzGePoint3d* RecPolylineArray::points() const noexcept
{
    return reinterpret_cast<const WzGePoint3d*>(reinterpret_cast<const char*>(this) +
                                                MetaLayout(sizeof(RecPolylineArray)).size());
}

// Repeats the layout of create up to the end of the points, so m_total must be the number of
// points stored. Call it only when m_counts is set; otherwise the address is the end of the block,
// with nothing to read.
const std::uint32_t* RecPolylineArray::counts() const noexcept
{
    MetaLayout layout(sizeof(RecPolylineArray));
    layout.add<WzGePoint3d>(m_total);
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(this) + layout.size());
}

void RecPolylineArray::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    const WzGePoint3d* p = points();
    if (!m_counts)
    {
        g.polylineProc(m_total, p, m_normal.ptr, m_extrusion.ptr, m_marker);
        return;
    }
    const std::uint32_t* c = counts();
    // p walks through the shared points. With counts 3 and 2, the first call gets points 0 to 2, p
    // moves on by 3, and the second call gets points 3 and 4. The counts must not add up to more
    // than m_total.
    for (std::uint32_t i = 0; i < m_numPolylines; ++i)
    {
        g.polylineProc(c[i], p, m_normal.ptr, m_extrusion.ptr, m_marker);
        p += c[i];
    }
}

// --- shells and meshes ----------------------------------------------------------------------

void wzGiCountShellLoops(std::int32_t faceListSize, const std::int32_t* pFaceList, std::uint32_t& edges,
                         std::uint32_t& faces)
{
    // Reads a loop length, then skips that many indices. For 4,0,1,2,3,-3,4,5,6 the first step
    // adds 4 edges and a face and moves i to 5; the second adds 3 edges but no face, its length
    // being negative, and moves i to 9. The result is 7 edges and 1 face.
    edges = faces = 0;
    for (std::int32_t i = 0; i < faceListSize;)
    {
        const std::int32_t n = pFaceList[i];
        // Widened before the negation, because the lowest 32-bit value has no positive counterpart
        // in 32 bits.
        const std::uint32_t len = std::uint32_t(n < 0 ? -std::int64_t(n) : n);
        edges += len;
        if (n > 0) ++faces;
        // The extra one steps over the length itself. It also carries the loop past a zero length,
        // which adds neither edge nor face.
        i += std::int32_t(len) + 1;
    }
}

// Works in two passes: it first adds up the room for the arrays that are present, then allocates
// once and copies them. Both passes must agree on type, condition and count for each array, or
// neighbours would overlap. Call it once per object, as the destructor frees just the block
// m_pBlock holds.
void WzGiRecordShellData::copy(const WzGiEdgeData* pE, std::uint64_t e, const WzGiFaceData* pF, std::uint64_t f,
                               const WzGiVertexData* pV, std::uint64_t v)
{
    MetaLayout layout(0);
    // Yields the count for an array that is present and 0 for an absent one, which then takes no
    // room.
    auto n = [](const void* p, std::uint64_t count) { return p ? count : 0; };
    // Edge data.
    const std::size_t eColors = layout.add<std::int16_t>(pE ? n(pE->colors(), e) : 0);
    const std::size_t eTrue = layout.add<WzCmEntityColor>(pE ? n(pE->trueColors(), e) : 0);
    const std::size_t eLayers = layout.add<WzDbObjectId>(pE ? n(pE->layerIds(), e) : 0);
    const std::size_t eTypes = layout.add<WzDbObjectId>(pE ? n(pE->linetypeIds(), e) : 0);
    const std::size_t eMarkers = layout.add<std::int64_t>(pE ? n(pE->selectionMarkers(), e) : 0);
    // Single bytes can end off an 8-byte boundary; five flags still take 8 bytes, so the face
    // arrays that follow stay aligned.
    const std::size_t eVis = layout.add<std::uint8_t>(pE ? n(pE->visibility(), e) : 0);
    // Face data: the first nine arrays.
    const std::size_t fColors = layout.add<std::int16_t>(pF ? n(pF->colors(), f) : 0);
    const std::size_t fTrue = layout.add<WzCmEntityColor>(pF ? n(pF->trueColors(), f) : 0);
    const std::size_t fLayers = layout.add<WzDbObjectId>(pF ? n(pF->layerIds(), f) : 0);
    const std::size_t fMarkers = layout.add<std::int64_t>(pF ? n(pF->selectionMarkers(), f) : 0);
    const std::size_t fVis = layout.add<std::uint8_t>(pF ? n(pF->visibility(), f) : 0);
    const std::size_t fNormals = layout.add<WzGeVector3d>(pF ? n(pF->normals(), f) : 0);
    const std::size_t fMaterials = layout.add<WzDbObjectId>(pF ? n(pF->materials(), f) : 0);
    const std::size_t fMappers = layout.add<WzGiMapper>(pF ? n(pF->mappers(), f) : 0);
    const std::size_t fTransp = layout.add<std::uint32_t>(pF ? n(pF->transparency(), f) : 0);
    // Vertex data.
    const std::size_t vNormals = layout.add<WzGeVector3d>(pV ? n(pV->normals(), v) : 0);
    const std::size_t vTrue = layout.add<WzCmEntityColor>(pV ? n(pV->trueColors(), v) : 0);
    const std::size_t vCoords = layout.add<WzGePoint3d>(pV ? n(pV->mappingCoords(), v) : 0);
    // With nothing to store, no block is allocated and m_pBlock stays null.
    if (layout.size()) m_pBlock = wzGiRecordAlloc(layout.size());
    void* b = m_pBlock;
    // The assignment in the condition is intended. It notes whether edge data was given at all, so
    // data without a single array still replays as present and not as null.
    if ((m_hasEdges = pE != nullptr))
    {
        if (pE->colors()) m_edges.setColors(metaCopy(b, eColors, pE->colors(), e));
        if (pE->trueColors()) m_edges.setTrueColors(metaCopy(b, eTrue, pE->trueColors(), e));
        if (pE->layerIds()) m_edges.setLayers(metaCopy(b, eLayers, pE->layerIds(), e));
        if (pE->linetypeIds()) m_edges.setLinetypes(metaCopy(b, eTypes, pE->linetypeIds(), e));
        if (pE->selectionMarkers()) m_edges.setSelectionMarkers(metaCopy(b, eMarkers, pE->selectionMarkers(), e));
        if (pE->visibility()) m_edges.setVisibility(metaCopy(b, eVis, pE->visibility(), e));
    }
    if ((m_hasFaces = pF != nullptr))
    {
        if (pF->colors()) m_faces.setColors(metaCopy(b, fColors, pF->colors(), f));
        if (pF->trueColors()) m_faces.setTrueColors(metaCopy(b, fTrue, pF->trueColors(), f));
        if (pF->layerIds()) m_faces.setLayers(metaCopy(b, fLayers, pF->layerIds(), f));
        if (pF->selectionMarkers()) m_faces.setSelectionMarkers(metaCopy(b, fMarkers, pF->selectionMarkers(), f));
        if (pF->visibility()) m_faces.setVisibility(metaCopy(b, fVis, pF->visibility(), f));
        if (pF->normals()) m_faces.setNormals(metaCopy(b, fNormals, pF->normals(), f));
        if (pF->materials()) m_faces.setMaterials(metaCopy(b, fMaterials, pF->materials(), f));
        if (pF->mappers())
        {
            // Mappers hold matrices: copied one by one.
            auto* p = reinterpret_cast<WzGiMapper*>(static_cast<char*>(b) + fMappers);
            // Placement new runs the copy constructor in the room reserved above, which was sized
            // for the same f mappers.
            for (std::uint64_t i = 0; i < f; ++i) new (p + i) WzGiMapper(pF->mappers()[i]);
            m_faces.setMappers(p);
        }
        if (pF->transparency()) m_faces.setTransparency(metaCopy(b, fTransp, pF->transparency(), f));
    }
    if ((m_hasVertices = pV != nullptr))
    {
        if (pV->normals()) m_vertices.setNormals(metaCopy(b, vNormals, pV->normals(), v));
        if (pV->trueColors()) m_vertices.setTrueColors(metaCopy(b, vTrue, pV->trueColors(), v));
        if (pV->mappingCoords()) m_vertices.setMappingCoords(metaCopy(b, vCoords, pV->mappingCoords(), v));
        // A single value and not an array, so it needs no room in the block.
        m_vertices.setOrientationFlag(pV->orientationFlag());
    }
}

// Derives the array lengths from the grid: 3 rows and 4 columns give 12 vertices, 3*3 + 4*2 = 17
// edges and 2*3 = 6 faces. Both dimensions must be at least 1, because the subtractions are
// unsigned.
RecMesh::RecMesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdges,
                 const WzGiFaceData* pFaces, const WzGiVertexData* pVertexData)
    : m_rows(rows), m_columns(columns)
{
    // Widened so that the products below are formed in 64 bits.
    const std::uint64_t r = rows, c = columns;
    m_pVertices = static_cast<WzGePoint3d*>(wzGiRecordAlloc(std::size_t(r * c * sizeof(WzGePoint3d))));
    metaCopy(m_pVertices, 0, pVertices, r * c);
    try
    {
        m_data.copy(pEdges, r * (c - 1) + c * (r - 1), pFaces, (r - 1) * (c - 1), pVertexData, r * c);
    }
    catch (...)
    {
        // The destructor does not run when the constructor throws, so the vertices are released
        // here. m_data is a finished member by then and frees its own block.
        wzGiRecordFree(m_pVertices);
        throw;
    }
}

RecMesh::~RecMesh()
{
    wzGiRecordFree(m_pVertices);
}

void RecMesh::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.meshProc(m_rows, m_columns, m_pVertices, m_data.edges(), m_data.faces(), m_data.vertices());
}

std::uint64_t RecMesh::memoryUsage() const
{
    const std::uint64_t r = m_rows, c = m_columns;
    // Charges fixed rates per face, edge and vertex, whichever arrays were copied. A 3 by 4 mesh
    // gives 88*6 + 48*17 + 56*12 + 184 = 2200.
    return 88 * (r - 1) * (c - 1) + 48 * (r * (c - 1) + c * (r - 1)) + 56 * r * c + 184;
}

RecShell::RecShell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces,
                   const WzGiVertexData* pVertexData)
    : m_numVertices(numVertices), m_faceListSize(faceListSize)
{
    // Has to come before m_data.copy, which takes these counts as the lengths of the edge and face
    // arrays.
    wzGiCountShellLoops(faceListSize, pFaceList, m_edges, m_faces);
    MetaLayout layout(0);
    // With the vertices first, their address is also that of the block, so freeing m_pVertices in
    // the destructor releases the face list as well.
    layout.add<WzGePoint3d>(numVertices);
    const std::size_t atFaces = layout.add<std::int32_t>(std::uint64_t(faceListSize));
    // An empty shell still asks for 8 bytes and not for none.
    void* pBlock = wzGiRecordAlloc(layout.size() ? layout.size() : 8);
    m_pVertices = metaCopy(pBlock, 0, pVertices, numVertices);
    m_pFaceList = metaCopy(pBlock, atFaces, pFaceList, std::uint64_t(faceListSize));
    try
    {
        m_data.copy(pEdges, m_edges, pFaces, m_faces, pVertexData, numVertices);
    }
    catch (...)
    {
        wzGiRecordFree(pBlock);
        throw;
    }
}

RecShell::~RecShell()
{
    wzGiRecordFree(m_pVertices);
}

void RecShell::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.shellProc(m_numVertices, m_pVertices, m_faceListSize, m_pFaceList, m_data.edges(), m_data.faces(),
                m_data.vertices());
}

std::uint64_t RecShell::memoryUsage() const
{
    // Comes to 56 per vertex, 48 per edge, 88 per face and 4 per list entry, plus 192. A cube with
    // 8 vertices, 24 loop edges, 6 faces and 30 list entries gives 4 * 610 = 2440.
    return 4ull * (14ull * m_numVertices + 12ull * m_edges + 22ull * m_faces + std::uint64_t(m_faceListSize) + 48);
}

// --- shell runs ---------------------------------------------------------------------------

RecShellArray* RecShellArray::create(const WzGiShellEntry* pEntries, std::uint32_t numEntries,
                                     const WzGePoint3d* pVertices, std::uint32_t numVertices,
                                     const WzGeVector3d* pNormals, std::uint32_t numNormals,
                                     const std::int32_t* pFaces, std::uint32_t numFaceInts, const std::uint8_t* pFlags,
                                     std::uint32_t numFlags, const WzGeExtents3d& extents, std::int32_t space)
{
    // The counts in pEntries must add up to the totals passed here, since play finds a shell's
    // data by adding the counts of the shells before it.
    MetaLayout layout(sizeof(RecShellArray));
    const std::size_t atVertices = layout.add<WzGePoint3d>(numVertices);
    const std::size_t atNormals = layout.add<WzGeVector3d>(numNormals);
    const std::size_t atFaces = layout.add<std::int32_t>(numFaceInts);
    const std::size_t atFlags = layout.add<std::uint8_t>(numFlags);
    // The entries get a block of their own. It is allocated before the record, which is why a
    // failure to make the record has to give it back.
    auto* pEntryBlock = static_cast<WzGiShellEntry*>(wzGiRecordAlloc(sizeof(WzGiShellEntry) * numEntries));
    RecShellArray* p = nullptr;
    try
    {
        p = new (layout.size() - sizeof(RecShellArray)) RecShellArray();
    }
    catch (...)
    {
        wzGiRecordFree(pEntryBlock);
        throw;
    }
    p->m_pEntries = metaCopy(pEntryBlock, 0, pEntries, numEntries);
    p->m_numEntries = numEntries;
    p->m_pVertices = metaCopy(p, atVertices, pVertices, numVertices);
    p->m_pNormals = metaCopy(p, atNormals, pNormals, numNormals);
    p->m_pFaces = metaCopy(p, atFaces, pFaces, numFaceInts);
    p->m_pFlags = metaCopy(p, atFlags, pFlags, numFlags);
    p->m_extents = extents;
    p->m_space = space;
    return p;
}

RecShellArray::~RecShellArray()
{
    // The vertices, normals, face lists and flags lie in the record's own block and go with it.
    wzGiRecordFree(m_pEntries);
}

std::uint64_t RecShellArray::memoryUsage() const
{
    // One entry with 4 vertices, 1 normal, 5 list integers and no flags gives 16 + 64 + 96 + 24 +
    // 20 = 220.
    std::uint64_t total = 16ull * m_numEntries + 64;
    for (std::uint32_t i = 0; i < m_numEntries; ++i)
        total += 24ull * m_pEntries[i].vertices + 24ull * m_pEntries[i].normals + 4ull * m_pEntries[i].faceListSize +
                 m_pEntries[i].flagBytes;
    return total;
}


// Draws either one quad in place of the whole run or the shells one by one. The quad needs valid
// extents, a view and a matrix from that view; if one of them is lacking, the shells are drawn in
// full.
void RecShellArray::play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const
{
    WzGeMatrix3d toDevice;
    if (m_extents.isValidExtents() && c.gsView() && c.gsView()->worldToDeviceMatrix(toDevice))
        {
            // A copy, since the untransformed extents are needed again below.
            WzGeExtents3d device = m_extents;
            device.transformBy(toDevice);
            const WzGePoint3d &lo = device.minPoint(), &hi = device.maxPoint();
            // One short side is enough: a run 190 units wide and 3 high on the device becomes a
            // quad.
            if (hi.x - lo.x < 4.0 || hi.y - lo.y < 4.0)
            {
                // m_space picks the coordinates the quad is sent in. 2 keeps the stored extents,
                // while 1 and 3 take them through the viewport's transforms. With another value,
                // or with 1 or 3 and no viewport, the device box is used.
                WzGeExtents3d box = device;
                const WzGiViewport* pViewport = c.giViewport();
                if (m_space == 1 && pViewport)
                {
                    box = m_extents;
                    box.transformBy(pViewport->eyeToModelTransform() * pViewport->worldToEyeTransform());
                }
                else if (m_space == 2)
                    box = m_extents;
                else if (m_space == 3 && pViewport)
                {
                    box = m_extents;
                    box.transformBy(pViewport->worldToEyeTransform());
                }
                const WzGePoint3d &mn = box.minPoint(), &mx = box.maxPoint();
                // Corners at the low x take the low z and those at the high x the high z, so the
                // quad slants through the box yet stays flat.
                const WzGePoint3d quad[4] = {WzGePoint3d(mn.x, mn.y, mn.z), WzGePoint3d(mn.x, mx.y, mn.z),
                                             WzGePoint3d(mx.x, mx.y, mx.z), WzGePoint3d(mx.x, mn.y, mx.z)};
                // A single positive loop of four indices, in the list form wzGiCountShellLoops
                // reads.
                const std::int32_t faces[5] = {4, 0, 1, 2, 3};
                g.shellProc(4, quad, 5, faces, nullptr, nullptr, nullptr);
                return;
            }
        }
    // These four cursors advance by the counts of the entry just drawn, so the entries have to be
    // taken in order from the first.
    const WzGePoint3d* pV = m_pVertices;
    const WzGeVector3d* pN = m_pNormals;
    const std::int32_t* pF = m_pFaces;
    const std::uint8_t* pFlags = m_pFlags;
    for (std::uint32_t i = 0; i < m_numEntries; ++i)
    {
        const WzGiShellEntry& e = m_pEntries[i];
        WzGiFaceData faces;
        // Without normals of its own a shell must pass null, because pN would then lead to those
        // of a later shell or to the end of the array.
        faces.setNormals(e.normals ? pN : nullptr);
        if (e.flagBytes)
            g.ttfPolyDrawProc(e.vertices, pV, e.faceListSize, pF, pFlags, &faces);
        else
            g.shellProc(e.vertices, pV, std::int32_t(e.faceListSize), pF, nullptr, &faces, nullptr);
        pV += e.vertices;
        pN += e.normals;
        pF += e.faceListSize;
        pFlags += e.flagBytes;
    }
}

// --- point sets, edges ------------------------------------------------------------------------

RecPolypoint::RecPolypoint(std::uint32_t n, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                           const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                           const WzGeVector3d* pExtrusions, const std::int64_t* pMarkers, std::int32_t pointSize)
    : m_n(n), m_pointSize(pointSize)
{
    // Sizes are worked out before the allocation, so a request that is too large throws with
    // nothing to release. Arrays that were not given take no room, and their members keep the null
    // from the class.
    MetaLayout layout(0);
    const std::size_t aP = layout.add<WzGePoint3d>(n);
    const std::size_t aC = layout.add<WzCmEntityColor>(pColors ? n : 0);
    const std::size_t aT = layout.add<std::uint32_t>(pTransparency ? n : 0);
    const std::size_t aN = layout.add<WzGeVector3d>(pNormals ? n : 0);
    const std::size_t aE = layout.add<WzGeVector3d>(pExtrusions ? n : 0);
    const std::size_t aM = layout.add<std::int64_t>(pMarkers ? n : 0);
    m_pBlock = wzGiRecordAlloc(layout.size());
    m_pPoints = metaCopy(m_pBlock, aP, pPoints, n);
    if (pColors) m_pColors = metaCopy(m_pBlock, aC, pColors, n);
    if (pTransparency) m_pTransparency = metaCopy(m_pBlock, aT, pTransparency, n);
    if (pNormals) m_pNormals = metaCopy(m_pBlock, aN, pNormals, n);
    if (pExtrusions) m_pExtrusions = metaCopy(m_pBlock, aE, pExtrusions, n);
    if (pMarkers) m_pMarkers = metaCopy(m_pBlock, aM, pMarkers, n);
}

RecPolypoint::~RecPolypoint()
{
    wzGiRecordFree(m_pBlock);
}

void RecPolypoint::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.polypointProc(m_n, m_pPoints, m_pColors, m_pTransparency, m_pNormals, m_pExtrusions, m_pMarkers, m_pointSize);
}

std::uint64_t RecPolypoint::memoryUsage() const
{
    const std::uint64_t n = m_n;
    // Optional arrays count when present: 10 points with normals and markers give 24*20 + 8*10 +
    // 20 = 580.
    return 24 * (n + (m_pNormals ? n : 0) + (m_pExtrusions ? n : 0)) + 8 * (m_pMarkers ? n : 0) +
           4 * ((m_pColors ? n : 0) + (m_pTransparency ? n : 0)) + 20;
}

// Copies the curves so that the record does not depend on the caller's. A null entry stays null,
// which keeps the others at their positions.
RecEdge::RecEdge(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
    : m_hasXform(pXform != nullptr)
{
    if (pXform) m_xform = *pXform;
    try
    {
        for (WzGeCurve2d* pCurve : edges)
            m_curves.append(pCurve ? static_cast<WzGeCurve2d*>(pCurve->copy()) : nullptr);
    }
    catch (...)
    {
        // The record's destructor does not run after a throw here, so the copies collected so far
        // are deleted. Deleting a null entry does nothing.
        for (WzGeCurve2d* p : m_curves) delete p;
        throw;
    }
}

RecEdge::~RecEdge()
{
    for (WzGeCurve2d* p : m_curves) delete p;
}

void RecEdge::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    // Without a matrix the conveyor gets null and not an identity.
    g.edgeProc(m_curves, m_hasXform ? &m_xform : nullptr);
}

// --- lightweight polylines --------------------------------------------------------------------

RecPline::RecPline(const WzGiPolyline& polyline, const WzGeMatrix3d* pXform, std::uint32_t from, std::uint32_t count)
    : m_hasXform(pXform != nullptr), m_from(from), m_count(count)
{
    if (pXform) m_xform = *pXform;
    m_polyline.fillFrom(polyline);
}

void RecPline::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.plineProc(m_polyline, m_hasXform ? &m_xform : nullptr, m_from, m_count);
}

// --- raster images and device metafiles -----------------------------------------------------

namespace
{
// Larger copies are refused as out of memory rather than attempted.
constexpr std::uint64_t kMaxRecordedImageBytes = std::uint64_t(1) << 31;
// More palette colours than any colour depth a device draws.
constexpr std::uint32_t kMaxRecordedPaletteColors = 1u << 16;

// An image that owns a copy of another image's description, palette and rows.
class MetaRecordedImage : public WzGiRasterImage
{
public:
    // Checks the sizes first, then allocates, then copies. Afterwards the image answers from its
    // own buffers and does not go back to the source.
    explicit MetaRecordedImage(const WzGiRasterImage& source)
        : m_width(source.pixelWidth()), m_height(source.pixelHeight()), m_depth(source.colorDepth()),
          m_alignment(source.scanLinesAlignment()), m_format(source.pixelFormat())
    {
        // The rows as the source lays them out, sized in 64 bits.
        const std::uint64_t bytes = (std::uint64_t(m_width) * m_depth + 7) / 8;
        // An alignment of 0 is treated as 1, which also keeps the division below valid.
        const std::uint64_t align = m_alignment ? m_alignment : 1;
        // Rounds the row up to the alignment: 10 pixels of 24 bits take 30 bytes, which become 32
        // with an alignment of 4.
        const std::uint64_t line = (bytes + align - 1) / align * align;
        // The source writes its rows into m_rows, so its row size has to agree with the one the
        // buffer is sized by. The limit lets the 32-bit m_line hold the value.
        if (line > 0xFFFFFFFFu || line != source.scanLineSize()) throw WzError(eInvalidInput);
        const std::uint64_t total = line * m_height;
        const std::uint32_t colors = source.numColors();
        const std::uint32_t paletteBytes = source.paletteDataSize();
        // Tested before the buffers are resized. The palette may take 4 bytes for each of 65536
        // colours, which is 262144 bytes.
        if (total > kMaxRecordedImageBytes || colors > kMaxRecordedPaletteColors ||
            paletteBytes > 4 * kMaxRecordedPaletteColors)
            throw WzError(eOutOfMemory);
        try
        {
            m_rows.resize(std::size_t(total));
            m_palette.resize(paletteBytes);
            m_colors.resize(colors);
        }
        catch (const std::bad_alloc&)
        {
            // Turned into a WzError so that callers meet the same error type as for the limits
            // above.
            throw WzError(eOutOfMemory);
        }
        m_line = std::uint32_t(line);
        if (total) source.scanLines(m_rows.data(), 0, m_height);
        if (paletteBytes) source.paletteData(m_palette.data());
        for (std::uint32_t i = 0; i < colors; ++i)
            m_colors[i] = source.color(i);
    }
    std::uint32_t pixelWidth() const override { return m_width; }
    std::uint32_t pixelHeight() const override { return m_height; }
    std::uint32_t colorDepth() const override { return m_depth; }
    std::uint32_t numColors() const override { return std::uint32_t(m_colors.size()); }
    std::uint32_t color(std::uint32_t index) const override
    {
        if (index >= m_colors.size()) throw WzError(eInvalidIndex);
        return m_colors[index];
    }
    std::uint32_t paletteDataSize() const override { return std::uint32_t(m_palette.size()); }
    void paletteData(std::uint8_t* pBytes) const override
    {
        // Writes paletteDataSize() bytes, so the caller's buffer must hold that many.
        if (pBytes && !m_palette.empty()) std::memcpy(pBytes, m_palette.data(), m_palette.size());
    }
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override
    {
        // The sum is formed in 64 bits, so a large first cannot wrap round and pass the test.
        if (std::uint64_t(first) + count > m_height) throw WzError(eInvalidInput);
        if (pDestination && count)
            std::memcpy(pDestination, m_rows.data() + std::size_t(first) * m_line, std::size_t(count) * m_line);
    }
    const std::uint8_t* scanLinesPointer() const override { return m_rows.empty() ? nullptr : m_rows.data(); }
    PixelFormat pixelFormat() const override { return m_format; }
    std::uint32_t scanLinesAlignment() const override { return m_alignment; }

private:
    std::uint32_t m_width, m_height, m_depth, m_alignment;
    PixelFormat m_format;
    std::uint32_t m_line = 0;
    std::vector<std::uint8_t> m_rows;
    std::vector<std::uint8_t> m_palette;
    std::vector<std::uint32_t> m_colors;
};
}  // namespace

// The image is copied in the initializer list, so a source that is refused throws before the
// outline is built.
RecRasterImage::RecRasterImage(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                               const WzGiRasterImage& image, const WzGePoint2d* pBoundary,
                               std::uint32_t numBoundaryPoints, bool transparency)
    : m_origin(origin), m_u(u), m_v(v),
      m_pImage(new WzRxObjectImpl<MetaRecordedImage>(image), kWzAttach), m_transparency(transparency)
{
    // A count without an array is dropped, which leads to the full rectangle below.
    if (!pBoundary) numBoundaryPoints = 0;
    if (numBoundaryPoints >= 3)
    {
        m_boundary.setLogicalLength(numBoundaryPoints);
        for (std::uint32_t i = 0; i < numBoundaryPoints; ++i)
            m_boundary[i] = pBoundary[i];
        return;
    }
    // Two points are opposite corners; none (or a single point, which
    // outlines nothing) stands for the whole pixel rectangle.
    double x0 = -0.5, y0 = -0.5, x1 = double(m_pImage->pixelWidth()) - 0.5, y1 = double(m_pImage->pixelHeight()) - 0.5;
    // The defaults above put pixel centres on whole numbers: a 640 by 480 image spans -0.5 to
    // 639.5 and -0.5 to 479.5.
    if (numBoundaryPoints == 2)
    {
        x0 = pBoundary[0].x, y0 = pBoundary[0].y;
        x1 = pBoundary[1].x, y1 = pBoundary[1].y;
    }
    // Goes round the rectangle without repeating the first corner. Points (10,20) and (110,80)
    // give (10,20), (10,80), (110,80), (110,20); the corners are not sorted first.
    m_boundary.append(WzGePoint2d(x0, y0));
    m_boundary.append(WzGePoint2d(x0, y1));
    m_boundary.append(WzGePoint2d(x1, y1));
    m_boundary.append(WzGePoint2d(x1, y0));
}

std::uint64_t RecRasterImage::memoryUsage() const
{
    const WzGiRasterImage& copy = *m_pImage;
    // 480 rows of 1920 bytes without palette or colours give 112 + 921600 = 921712.
    return 112 + std::uint64_t(copy.scanLineSize()) * copy.pixelHeight() + copy.paletteDataSize() +
           4ull * copy.numColors();
}

// The record has no fields for the adjustments, so each replay passes the same three constants.
void RecRasterImage::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    // Adjustments were applied when the record was made.
    g.rasterProc(m_origin, m_u, m_v, m_pImage.get(), m_boundary.asArrayPtr(), m_boundary.length(), m_transparency,
                 50.0, 50.0, 0.0);
}

void RecMetafile::play(WzGiConveyorGeometry& g, WzGiConveyorContext&) const
{
    g.metafileProc(m_origin, m_u, m_v, m_pMetafile.get(), m_dcAligned, m_allowClipping);
}
