// The extended ortho clipper's faces: polygons, shells, meshes and extruded
// polylines are cut as engine loops in batches bounded by the memory budget
// and written as one output shell that carries the faces' data; raster
// images are cut through their boundary and sent again with new boundaries.

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiRasterImage.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/clip/WzGiOrthoClipperExImpl.h"
#include "gi/clip/WzGiVertexDataInterpolation.h"
#include "runtime/errors/WzError.h"

// A face primitive as loops: the face list, and for each entry of it the
// number of the input edge that starts there (null: numbered in order).
struct WzGiOrthoClipperExImpl::FaceInput
{
    // Nothing here is owned. The pointers refer to caller arrays, local objects or this class's
    // scratch vectors, and they must stay valid until both clipFaces and sendOutputShell have
    // finished with them.
    std::uint32_t numVertices = 0;
    const WzGePoint3d* pVertices = nullptr;
    std::int32_t faceListSize = 0;
    const std::int32_t* pFaceList = nullptr;
    const std::int32_t* pEdgeIds = nullptr;  // per face-list entry (the count's slot unused)
    // The bound for edge numbers: an id below it indexes the per-edge arrays, and an id at or
    // above it is a second copy or an edge without input data.
    std::uint32_t numEdges = 0;
    const WzGiEdgeData* pEdgeData = nullptr;
    // Holds one entry per outer face, in face-list order. A hole has no entry of its own, so loops
    // carry the number of their outer face.
    const WzGiFaceData* pFaceData = nullptr;
    const WzGiVertexData* pVertexData = nullptr;
    // One visibility for every input edge (no per-edge array).
    int edgeVisibility = 1;
    // Edge numbers at or above numEdges are second copies of edge (number -
    // numEdges) that a neighbouring face draws: its data, not drawn.
    bool secondCopies = false;
};

namespace
{
// Owns the chains in its list for one scope and hands them back on every way out, including an
// exception thrown by the clipping or by an allocation.
struct ChainGuard
{
    HvClip::ClipChainList list;
    ~ChainGuard() { list.releaseAll(); }
};

// Twice the area (Newell) against the square of the loop's extent.
bool loopHasNoArea(const HvClip::ClipChain& c) noexcept
{
    // The sum (nx, ny, nz) is the loop's normal with twice the area as its length, in whatever
    // plane the loop lies, so no projection has to be chosen.
    double nx = 0, ny = 0, nz = 0;
    WzGePoint3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (const HvClip::ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        const WzGePoint3d& a = v->point;
        const WzGePoint3d& b = (v->m_pNext ? v->m_pNext : c.pFirst)->point;
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
        lo = WzGePoint3d(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = WzGePoint3d(std::max(hi.x, a.x), std::max(hi.y, a.y), std::max(hi.z, a.z));
    }
    const double extent2 = (hi - lo).dotProduct(hi - lo);
    // Both sides scale with length squared, so the test does not depend on drawing units. A unit
    // square gives a length of 2 against 1e-12 * 2 and stays; a loop folded onto a line gives
    // about 0 and counts as empty.
    return std::sqrt(nx * nx + ny * ny + nz * nz) <= 1e-12 * extent2;
}

bool finitePoint(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The engine carries a vertex colour as four floats: a true colour's red,
// green and blue (opaque), anything else as opaque black.
void setEngineColor(HvClip::ClipVertexData& d, const WzCmEntityColor& c) noexcept
{
    // The components sit at bits 16, 8 and 0 and stay in the range 0 to 255. A value ending in
    // FF8000 becomes 255, 128, 0.
    const std::uint32_t v = c.color();
    const bool rgb = c.colorMethod() == WzCmEntityColor::kByColor;
    d.color[0] = rgb ? float((v >> 16) & 0xFF) : 0.f;
    d.color[1] = rgb ? float((v >> 8) & 0xFF) : 0.f;
    d.color[2] = rgb ? float(v & 0xFF) : 0.f;
    d.color[3] = 255.f;
    d.flags |= HvClip::ClipVertexData::kColor;
}

// Edges made by the cut: foreground colour, no layer, linetype or marker.
constexpr std::int16_t kCutEdgeColor = 7;
constexpr std::uint32_t kCutEdgeTrueColor = 0xC5000007u;
}  // namespace

// --- output shell ------------------------------------------------------------------------

void WzGiOrthoClipperExImpl::appendResultLoops(const FaceInput& in, HvClip::ClipChainList& result)
{
    // May be null even with edge data present; the input's single edgeVisibility then stands in
    // for the array.
    const std::uint8_t* pEdgeVis = in.pEdgeData ? in.pEdgeData->visibility() : nullptr;
    const WzGiFaceData* fd = in.pFaceData;
    // Remembers the verdict on the last outer loop for the holes that follow it, so the list has
    // to keep each hole behind its own outer loop.
    bool skippedOuter = false;
    for (HvClip::ClipChain* c = result.pFirst; c; c = c->m_pNext)
    {
        const int n = c->vertexCount();
        const bool isHole = (c->flags & HvClip::ClipChain::kHole) != 0;
        // Where stages only touch, the engine can leave loops of no area
        // along their common boundary: they draw nothing (their holes go too).
        if (!isHole) skippedOuter = n < 3 || loopHasNoArea(*c);
        if (n < 3 || skippedOuter || (isHole && loopHasNoArea(*c))) continue;
        // A hole needs a face before it in the output list. When nothing has been written yet the
        // loop goes out as an outer face, with a positive count and its own face data.
        const bool hole = isHole && !m_outFaces.empty();
        // The count goes in ahead of the vertex numbers and its sign marks a hole: a hole of 4
        // points starts with -4. The vertex loop below must add exactly n entries to match.
        m_outFaces.push_back(hole ? -n : n);
        if (!hole)
        {
            // Face data follows faces: the face the loop came from (a hole's
            // outer face shares it).
            const std::int64_t f = std::max(0, c->index);
            if (fd)
            {
                // Each array grows only if the input has that array, and sendOutputShell repeats
                // the same tests. A change to one list of conditions must be made in the other
                // too.
                if (fd->colors()) m_outFaceColors.push_back(fd->colors()[f]);
                if (fd->trueColors()) m_outFaceTrueColors.push_back(fd->trueColors()[f]);
                if (fd->layerIds()) m_outFaceLayers.push_back(fd->layerIds()[f]);
                if (fd->selectionMarkers()) m_outFaceMarkers.push_back(fd->selectionMarkers()[f]);
                if (fd->normals()) m_outFaceNormals.push_back(fd->normals()[f]);
                if (fd->visibility()) m_outFaceVis.push_back(fd->visibility()[f]);
                if (fd->transparency()) m_outFaceTransp.push_back(fd->transparency()[f]);
                if (fd->materials()) m_outFaceMaterials.push_back(fd->materials()[f]);
                if (fd->mappers()) m_outFaceMappers.push_back(fd->mappers()[f]);
            }
        }
        for (HvClip::ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            // id0 is the input vertex number. A negative value, or no data at all, means the point
            // was made by the cut.
            const int id = v->pData ? v->pData->id0 : -1;
            std::int64_t out;
            // An input vertex already written is used again by number, across loops and across
            // batches, since the map is reset only at the start of clipFaces. Points made by the
            // cut have no entry, so each use of one adds a new vertex.
            if (id >= 0 && std::uint32_t(id) < in.numVertices && m_vertexMap[std::size_t(id)] >= 0)
                out = m_vertexMap[std::size_t(id)];
            else
            {
                out = std::int64_t(m_outVertices.size());
                if (id >= 0 && std::uint32_t(id) < in.numVertices) m_vertexMap[std::size_t(id)] = out;
                m_outVertices.push_back(v->point);
                // Vertex arrays must grow in step with m_outVertices, so every branch below adds
                // exactly one value. Loops from copyFaces carry no engine normal and fall back to
                // the input array by vertex number.
                if (in.pVertexData && in.pVertexData->normals())
                    m_outVertexNormals.push_back(v->pData && (v->pData->flags & HvClip::ClipVertexData::kNormal)
                                                     ? v->pData->normal
                                                     : (id >= 0 ? in.pVertexData->normals()[id] : WzGeVector3d(0, 0, 1)));
                if (in.pVertexData && in.pVertexData->trueColors())
                {
                    // An input vertex keeps its own colour; one made by the cut
                    // takes the engine's blend of its edge's ends.
                    if (id >= 0) m_outVertexColors.push_back(in.pVertexData->trueColors()[id]);
                    else if (v->pData && (v->pData->flags & HvClip::ClipVertexData::kColor))
                        m_outVertexColors.push_back(InterpolateForCmEntityColor::fromComponents(
                            v->pData->color[0], v->pData->color[1], v->pData->color[2]));
                    else
                        m_outVertexColors.push_back(WzCmEntityColor(0xC2000000u));
                }
                if (in.pVertexData && in.pVertexData->mappingCoords())
                {
                    // The engine transports mapping coordinates in its third vector. Input
                    // vertices skip that detour and take their original value back without
                    // rounding.
                    if (id >= 0) m_outVertexMapping.push_back(in.pVertexData->mappingCoords()[id]);
                    else if (v->pData && (v->pData->flags & HvClip::ClipVertexData::kThirdVector))
                        m_outVertexMapping.emplace_back(v->pData->third.x, v->pData->third.y, v->pData->third.z);
                    else
                        m_outVertexMapping.emplace_back(0, 0, 0);
                }
            }
            // The output number is 64 bits wide while it is looked up and is narrowed here,
            // because face lists hold 32-bit entries.
            m_outFaces.push_back(std::int32_t(out));
            // The edge to the next vertex takes the input edge both lie on.
            HvClip::ClipVertex* w = v->m_pNext ? v->m_pNext : c->pFirst;
            // Each vertex knows the edge arriving at it (id1) and the edge leaving it (id2). In an
            // uncut triangle vertex 0 has (2, 0) and vertex 1 has (0, 1), so the edge between them
            // is 0. If both ids match, the later one, id2, wins.
            int shared = -1;
            if (v->pData && w->pData)
            {
                const int a[2] = {v->pData->id1, v->pData->id2};
                const int b[2] = {w->pData->id1, w->pData->id2};
                for (int x : a)
                    if (x >= 0 && (x == b[0] || x == b[1])) shared = x;
            }
            int source = -1;
            bool secondCopy = false;
            if (shared >= 0 && std::uint32_t(shared) < in.numEdges) source = shared;
            else if (shared >= 0 && in.secondCopies && std::uint32_t(shared) - in.numEdges < in.numEdges)
            {
                // With 12 edges in a mesh, number 15 is the second copy of edge 3: it takes edge
                // 3's colour, layer and marker, but stays hidden because the neighbouring cell
                // draws it.
                source = shared - int(in.numEdges);
                secondCopy = true;
            }
            // Hidden is the default, so edges along the cut and second copies leave no line inside
            // or around the clipped face.
            std::uint8_t vis = 0;
            if (source >= 0 && !secondCopy) vis = pEdgeVis ? pEdgeVis[source] : std::uint8_t(in.edgeVisibility);
            m_outEdgeVis.push_back(vis);
            if (const WzGiEdgeData* ed = in.pEdgeData)
            {
                // For a cut edge source is -1 and this turns into a huge index, so every use below
                // has to test source first.
                const std::size_t e = std::size_t(source);
                if (ed->colors()) m_outEdgeColors.push_back(source >= 0 ? ed->colors()[e] : kCutEdgeColor);
                if (ed->trueColors())
                    m_outEdgeTrueColors.push_back(source >= 0 ? ed->trueColors()[e]
                                                              : WzCmEntityColor(kCutEdgeTrueColor));
                if (ed->layerIds()) m_outEdgeLayers.push_back(source >= 0 ? ed->layerIds()[e] : WzDbObjectId());
                if (ed->linetypeIds())
                    m_outEdgeLinetypes.push_back(source >= 0 ? ed->linetypeIds()[e] : WzDbObjectId());
                if (ed->selectionMarkers())
                    m_outEdgeMarkers.push_back(source >= 0 ? ed->selectionMarkers()[e] : 0);
            }
        }
    }
}

void WzGiOrthoClipperExImpl::sendOutputShell(const FaceInput& in)
{
    // Loops without area may have been the whole result. In that case no empty shell goes on,
    // although the caller has already set the cut flag.
    if (m_outFaces.empty()) return;
    WzGiEdgeData edges;
    // Visibility is sent even if the input had no edge data; without it the receiver could not
    // tell that the edges along the cut are hidden.
    edges.setVisibility(m_outEdgeVis.data());
    if (const WzGiEdgeData* ed = in.pEdgeData)
    {
        if (ed->colors()) edges.setColors(m_outEdgeColors.data());
        if (ed->trueColors()) edges.setTrueColors(m_outEdgeTrueColors.data());
        if (ed->layerIds()) edges.setLayers(m_outEdgeLayers.data());
        if (ed->linetypeIds()) edges.setLinetypes(m_outEdgeLinetypes.data());
        if (ed->selectionMarkers()) edges.setSelectionMarkers(m_outEdgeMarkers.data());
    }
    WzGiFaceData faces;
    const WzGiFaceData* fd = in.pFaceData;
    if (fd)
    {
        if (fd->colors()) faces.setColors(m_outFaceColors.data());
        if (fd->trueColors()) faces.setTrueColors(m_outFaceTrueColors.data());
        if (fd->layerIds()) faces.setLayers(m_outFaceLayers.data());
        if (fd->selectionMarkers()) faces.setSelectionMarkers(m_outFaceMarkers.data());
        if (fd->normals()) faces.setNormals(m_outFaceNormals.data());
        if (fd->visibility()) faces.setVisibility(m_outFaceVis.data());
        if (fd->transparency()) faces.setTransparency(m_outFaceTransp.data());
        if (fd->materials()) faces.setMaterials(m_outFaceMaterials.data());
        if (fd->mappers()) faces.setMappers(m_outFaceMappers.data());
    }
    // The data objects only point into the m_out arrays, which therefore must not change until the
    // shellProc call below returns.
    WzGiVertexData vd;
    if (in.pVertexData)
    {
        if (in.pVertexData->normals()) vd.setNormals(m_outVertexNormals.data());
        if (in.pVertexData->trueColors()) vd.setTrueColors(m_outVertexColors.data());
        if (in.pVertexData->mappingCoords()) vd.setMappingCoords(m_outVertexMapping.data());
        vd.setOrientationFlag(in.pVertexData->orientationFlag());
    }
    // Absent face or vertex data is passed on as null and not as an empty object, so the output
    // has the same kinds of data as the input.
    current().shellProc(std::uint32_t(m_outVertices.size()), m_outVertices.data(), std::int32_t(m_outFaces.size()),
                        m_outFaces.data(), &edges, fd ? &faces : nullptr, in.pVertexData ? &vd : nullptr);
}

// --- the face builder --------------------------------------------------------------------

int WzGiOrthoClipperExImpl::clipFaces(const FaceInput& in)
{
    // Returns 1 if every batch lies inside, 0 if nothing is left, and -1 if the m_out arrays hold
    // a result for sendOutputShell. With 1 or 0 nothing has been written and the caller acts on
    // the verdict itself. Old contents must go first, as appendResultLoops also reads
    // m_outFaces.empty() to decide about holes.
    m_outVertices.clear();
    m_outFaces.clear();
    m_outEdgeVis.clear();
    m_outFaceColors.clear();
    m_outFaceTrueColors.clear();
    m_outFaceLayers.clear();
    m_outFaceMarkers.clear();
    m_outFaceNormals.clear();
    m_outFaceVis.clear();
    m_outFaceTransp.clear();
    m_outFaceMaterials.clear();
    m_outFaceMappers.clear();
    m_outEdgeColors.clear();
    m_outEdgeTrueColors.clear();
    m_outEdgeLayers.clear();
    m_outEdgeLinetypes.clear();
    m_outEdgeMarkers.clear();
    m_outVertexNormals.clear();
    m_outVertexColors.clear();
    m_outVertexMapping.clear();
    // One slot per input vertex, -1 until that vertex is first written to the output.
    m_vertexMap.assign(in.numVertices, -1);

    const WzGiVertexData* vd = in.pVertexData;
    ChainGuard batch;
    std::uint32_t batchVertices = 0;
    std::int32_t prefixStart = 0;   // face-list offset of the inside batches not yet written
    // While this holds, finished batches were all inside and have been left unwritten. Input that
    // turns out to be wholly inside then costs no output copy; the first batch that is cut or lost
    // makes copyFaces catch up.
    bool onlyInside = true;
    bool anyInside = false, anyOutside = false, anyCut = false;
    std::int32_t batchStart = 0;
    std::int32_t face = -1;
    std::uint32_t edge = 0;

    // Writes input faces [from, to) of the face list unchanged.
    auto copyFaces = [&](std::int32_t from, std::int32_t to) {
        // The walk starts at the head of the list even for a late range, because face and edge
        // numbers are running counts that depend on everything before it.
        ChainGuard whole;
        std::int32_t f = -1;
        std::int32_t k = 0;
        std::uint32_t e = 0;
        for (std::int32_t i = 0; i < in.faceListSize;)
        {
            const std::int32_t cnt = in.pFaceList[i];
            // Widening before the absolute value keeps the most negative 32-bit count from
            // overflowing.
            const std::uint32_t n = std::uint32_t(std::llabs(std::int64_t(cnt)));
            // Only outer faces advance the number, so a hole keeps the number of the face before
            // it.
            if (cnt > 0) ++f;
            if (i >= from && i < to)
            {
                HvClip::ClipChain* c = m_pSpace->newChain();
                c->index = f;
                if (cnt < 0) c->flags |= HvClip::ClipChain::kHole;
                for (std::uint32_t j = 0; j < n; ++j)
                {
                    const std::int32_t vi = in.pFaceList[i + 1 + std::int32_t(j)];
                    HvClip::ClipVertex* v = m_pSpace->newVertex(in.pVertices[vi]);
                    HvClip::ClipVertexData* d = m_pSpace->newVertexData();
                    d->id0 = vi;
                    // With running numbers, a loop of 4 whose first edge is 8 gives its first
                    // vertex the leaving edge 8 and the arriving edge 8 + (0 + 3) % 4 = 11. This
                    // must match the numbering in the batch loop, or copied and cut faces would
                    // take different edge data.
                    const std::int32_t eid = in.pEdgeIds ? in.pEdgeIds[i + 1 + std::int32_t(j)] : std::int32_t(e + j);
                    const std::int32_t prev = in.pEdgeIds ? in.pEdgeIds[i + 1 + std::int32_t((j + n - 1) % n)]
                                                          : std::int32_t(e + (j + n - 1) % n);
                    d->id1 = prev;
                    d->id2 = eid;
                    v->pData = d;
                    c->appendVertex(v);
                }
                whole.list.append(c);
            }
            // Loops outside the range are counted too, since their edges hold places in the
            // per-edge arrays.
            e += n;
            i += std::int32_t(n) + 1;
            ++k;
        }
        appendResultLoops(in, whole.list);
    };

    auto finishBatch = [&](std::int32_t batchEnd) {
        // Covers the first face, which finds nothing collected yet, and the closing call for an
        // empty face list.
        if (batch.list.empty()) return;
        // Three outcomes are told apart: true means the loops were changed, false with an emptied
        // list means all of them were outside, and false with loops left means all of them were
        // inside.
        const bool cut = m_pSpace->clipPolygons(batch.list);
        if (cut)
        {
            anyCut = true;
            // The held-back inside faces go out before this batch's loops, so the output keeps the
            // input's face order. For batches inside, cut, inside, the first is written here, the
            // second right after it, and the third by its own copyFaces call.
            if (onlyInside && prefixStart < batchStart) copyFaces(prefixStart, batchStart);
            onlyInside = false;
            bool hasHole = false;
            for (HvClip::ClipChain* c = batch.list.pFirst; c; c = c->m_pNext)
                hasHole |= (c->flags & HvClip::ClipChain::kHole) != 0;
            // Clipping can change which outer loop a hole belongs to, and appendResultLoops ties a
            // hole to the outer loop it met last. Batches without holes skip the work.
            if (hasHole) batch.list.renestHoles(1e-10);
            appendResultLoops(in, batch.list);
        }
        else if (batch.list.empty())
        {
            // Nothing of this batch is written, but losing it means the input can no longer be
            // sent on whole, so the inside faces held back so far have to be written now.
            anyOutside = true;
            if (onlyInside && prefixStart < batchStart) copyFaces(prefixStart, batchStart);
            onlyInside = false;
        }
        else
        {
            anyInside = true;
            // After a cut or lost batch, an inside batch is written straight away from the input.
            // Before that it is only noted and waits.
            if (!onlyInside) copyFaces(batchStart, batchEnd);
        }
        // The loops go back to the pool once their data is copied to the output, so one batch at a
        // time occupies it. That is what makes the vertex budget a bound on memory.
        batch.list.releaseAll();
        batchVertices = 0;
        batchStart = batchEnd;
    };

    for (std::int32_t i = 0; i < in.faceListSize;)
    {
        const std::int32_t cnt = in.pFaceList[i];
        const std::uint32_t n = std::uint32_t(std::llabs(std::int64_t(cnt)));
        // A new outer face may close the batch once the budget is reached.
        if (cnt > 0 && batchVertices >= m_budget) finishBatch(i);
        if (cnt > 0) ++face;
        HvClip::ClipChain* c = m_pSpace->newChain();
        // A list that starts with a hole has no outer face yet; its number is raised from -1 to 0
        // to stay a valid index.
        c->index = std::max(face, 0);
        if (cnt < 0) c->flags |= HvClip::ClipChain::kHole;
        // The chain joins the batch before it is filled, so the guard also releases a half-built
        // loop if something below throws.
        batch.list.append(c);
        for (std::uint32_t j = 0; j < n; ++j)
        {
            const std::int32_t vi = in.pFaceList[i + 1 + std::int32_t(j)];
            HvClip::ClipVertex* v = m_pSpace->newVertex(in.pVertices[vi]);
            HvClip::ClipVertexData* d = m_pSpace->newVertexData();
            d->id0 = vi;
            // The same pairing as in copyFaces: first the edge that arrives at the vertex, then
            // the one that leaves it. For the first vertex the arriving edge is the loop's last.
            d->id1 = in.pEdgeIds ? in.pEdgeIds[i + 1 + std::int32_t((j + n - 1) % n)] : std::int32_t(edge + (j + n - 1) % n);
            d->id2 = in.pEdgeIds ? in.pEdgeIds[i + 1 + std::int32_t(j)] : std::int32_t(edge + j);
            if (vd && vd->normals())
            {
                // Normal, colour and mapping coordinates travel with the vertex so that the engine
                // can give values to the points it makes on an edge; the flags say which of them
                // are set.
                d->normal = vd->normals()[vi];
                d->flags |= HvClip::ClipVertexData::kNormal;
            }
            if (vd && vd->trueColors()) setEngineColor(*d, vd->trueColors()[vi]);
            if (vd && vd->mappingCoords())
            {
                const WzGePoint3d& m = vd->mappingCoords()[vi];
                d->third = WzGeVector3d(m.x, m.y, m.z);
                d->flags |= HvClip::ClipVertexData::kThirdVector;
            }
            v->pData = d;
            c->appendVertex(v);
        }
        // Holes use up edge numbers as well, one per vertex, so per-edge data runs through all
        // loops in list order.
        edge += n;
        batchVertices += n;
        i += std::int32_t(n) + 1;
    }
    finishBatch(in.faceListSize);
    (void)prefixStart;
    // Inside and outside batches without a single cut still make a partial result, so that mix
    // falls through to -1. An empty face list ends as 0.
    if (!anyCut && !(anyInside && anyOutside)) return anyInside ? 1 : 0;
    return -1;
}

// --- shells and meshes -------------------------------------------------------------------

void WzGiOrthoClipperExImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                       std::int32_t faceListSize, const std::int32_t* pFaceList,
                                       const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                       const WzGiVertexData* pVertexData)
{
    if (numVertices < 1 || !pVertices || faceListSize <= 0 || !pFaceList) return;
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData);
    };
    // A false result means the call has been dealt with already, and the costlier checks below are
    // not needed.
    if (!applyVerdict(quickVerdict(), replay)) return;
    // Validated once: a face with an index past the vertices (or a count past
    // the list) is skipped and counted; faces with a non-finite point too.
    m_meshFaces.clear();
    std::uint32_t numEdges = 0;
    bool skipped = false;
    bool keepFace = false;
    for (std::int32_t i = 0; i < faceListSize;)
    {
        // In 64 bits neither the absolute value nor the end position i + 1 + n can overflow,
        // whatever count the list holds.
        const std::int64_t cnt = pFaceList[i];
        const std::int64_t n = std::llabs(cnt);
        // Without a usable count the start of the next face is unknown, so the walk ends here and
        // the rest counts as one skipped face. In a list of 5 entries a count of 4 just fits (0 +
        // 1 + 4 = 5), while a count of 5 does not.
        if (n == 0 || i + 1 + n > faceListSize)
        {
            ++m_nSkippedFaces;
            skipped = true;
            break;
        }
        bool ok = n >= 3;
        for (std::int64_t j = 0; ok && j < n; ++j)
        {
            const std::int32_t vi = pFaceList[i + 1 + j];
            ok = vi >= 0 && std::uint32_t(vi) < numVertices && finitePoint(pVertices[vi]);
        }
        // Holes share the fate of their outer face: if that was refused, they go too, because they
        // would otherwise cut into the face before it.
        if (cnt > 0) keepFace = ok;
        if (!ok || !keepFace)
        {
            // A sound hole that is lost with its outer face is not counted again; a bad hole in a
            // good face is counted and dropped alone.
            if (cnt > 0 || !ok) ++m_nSkippedFaces;
            skipped = true;
        }
        else
        {
            m_meshFaces.insert(m_meshFaces.end(), pFaceList + i, pFaceList + i + 1 + n);
        }
        // Skipped faces are included, which makes this an upper bound. Edge numbers over the kept
        // list stay below it, so every kept edge still counts as an input edge.
        numEdges += std::uint32_t(n);
        i += std::int32_t(n) + 1;
    }
    if (m_meshFaces.empty())
    {
        m_flags |= kStatusDropped;
        return;
    }
    // A verdict on the points would replay the original call, bad faces included, so this shortcut
    // is open only to input that passed whole.
    if (!skipped)
    {
        const int v = classifyPoints(numVertices, pVertices, nullptr);
        if (v != -1 && !applyVerdict(v, replay)) return;
    }
    FaceInput in;
    in.numVertices = numVertices;
    in.pVertices = pVertices;
    in.faceListSize = std::int32_t(m_meshFaces.size());
    in.pFaceList = m_meshFaces.data();
    in.numEdges = numEdges;
    // Edge numbers count over the kept list; with skipped faces the input's
    // per-edge arrays no longer line up, so they go as drawn.
    in.pEdgeData = skipped ? nullptr : pEdgeData;
    in.pFaceData = skipped ? nullptr : pFaceData;
    // Vertex data stays usable even with faces skipped, because skipping does not renumber the
    // vertices.
    in.pVertexData = pVertexData;
    const int r = clipFaces(in);
    // Replaying hands on the caller's own arrays. With skipped faces that would bring the bad ones
    // back, so the kept list is sent instead.
    if (r == 1 && !skipped) applyVerdict(1, replay);
    else if (r == 0) m_flags |= kStatusDropped;
    else
    {
        if (r == 1)
            m_outFaces.clear();
        m_flags |= kStatusCut;
        if (r == 1)
        {
            // The kept faces are all inside and need no output arrays. Edge and face data are left
            // out because they no longer match the list.
            current().shellProc(numVertices, pVertices, in.faceListSize, in.pFaceList, nullptr, nullptr, pVertexData);
            return;
        }
        sendOutputShell(in);
    }
}

void WzGiOrthoClipperExImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                      const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                      const WzGiVertexData* pVertexData)
{
    // Multiplied in 64 bits so that large row and column numbers cannot wrap to a small count and
    // pass the tests below.
    const std::uint64_t count = std::uint64_t(rows) * columns;
    if (count == 0 || !pVertices) return;
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
    };
    if (!applyVerdict(quickVerdict(), replay)) return;
    // The limit, 268435455 vertices, also keeps later numbers within 32 signed bits: five list
    // entries per cell stay under 1342177275, and edge numbers including second copies stay under
    // four times the count, 1073741820.
    if (count > 0xFFFFFFFu || !finitePoints(std::uint32_t(count), pVertices))
    {
        dropBad();
        return;
    }
    const int v = classifyPoints(std::uint32_t(count), pVertices, nullptr);
    if (v != -1 && !applyVerdict(v, replay)) return;
    if (rows < 2 || columns < 2)
    {
        // A row of vertices is a polyline.
        polylineProc(std::uint32_t(count), pVertices, nullptr, nullptr, -1);
        return;
    }
    const std::uint32_t R = rows, C = columns;
    // Row edges plus column edges, each counted once. A mesh of 3 by 3 vertices has 3 * 2 + 2 * 3
    // = 12.
    const std::uint32_t base = R * (C - 1) + (R - 1) * C;
    m_meshFaces.clear();
    std::vector<std::int32_t>& edgeIds = m_edgeIds;
    edgeIds.clear();
    for (std::uint32_t i = 0; i + 1 < R; ++i)
        for (std::uint32_t j = 0; j + 1 < C; ++j)
        {
            // Going round the cell, the four edges are the one on row i, the one on column j + 1,
            // the one on row i + 1 and the one on column j. The edge ids below follow that order.
            m_meshFaces.push_back(4);
            m_meshFaces.push_back(std::int32_t(i * C + j));
            m_meshFaces.push_back(std::int32_t(i * C + j + 1));
            m_meshFaces.push_back(std::int32_t((i + 1) * C + j + 1));
            m_meshFaces.push_back(std::int32_t((i + 1) * C + j));
            // Row edges first, row by row, then column edges, column by column.
            // An edge a cell shares with the cell below or before it is that
            // cell's to draw: this cell holds a second copy.
            edgeIds.push_back(0);
            // Worked for cell (1, 1) of a 3 by 3 mesh: the ids are 1 + 2 + 12 = 15, 6 + 4 + 1 =
            // 11, 1 + 4 = 5 and 6 + 2 + 1 + 12 = 21. So 15 and 21 are second copies of edges 3 and
            // 9, which cells (0, 1) and (1, 0) draw as their own.
            edgeIds.push_back(std::int32_t(j + (C - 1) * i + (i > 0 ? base : 0)));
            edgeIds.push_back(std::int32_t((C - 1) * R + (R - 1) * (j + 1) + i));
            edgeIds.push_back(std::int32_t(j + (C - 1) * (i + 1)));
            edgeIds.push_back(std::int32_t((C - 1) * R + (R - 1) * j + i + (j > 0 ? base : 0)));
        }
    FaceInput in;
    in.numVertices = std::uint32_t(count);
    in.pVertices = pVertices;
    in.faceListSize = std::int32_t(m_meshFaces.size());
    in.pFaceList = m_meshFaces.data();
    in.pEdgeIds = edgeIds.data();
    in.numEdges = base;
    // With 2 by 2 vertices there is a single cell and nothing is shared. Any larger mesh has at
    // least two cells and so holds second copies.
    in.secondCopies = count > 4;
    in.pEdgeData = pEdgeData;
    in.pFaceData = pFaceData;
    in.pVertexData = pVertexData;
    // Shaded modes want vertex normals: the mesh's own when it has none.
    WzGiVertexData generated;
    if (needsVertexNormals(pVertexData))
    {
        m_normalScratch.setLogicalLength(0);
        buildMeshVertexNormals(R, C, pVertices, m_normalScratch);
        // The caller's colours and mapping coordinates are kept; only normals and orientation are
        // replaced, and only in this local copy.
        if (pVertexData) generated = *pVertexData;
        generated.setNormals(m_normalScratch.isEmpty() ? nullptr : m_normalScratch.asArrayPtr());
        generated.setOrientationFlag(-1);
        in.pVertexData = &generated;
    }
    const int r = clipFaces(in);
    // An uncut mesh goes on with the caller's own vertex data; the generated normals serve the cut
    // output alone.
    if (r == 1) applyVerdict(1, replay);
    else if (r == 0) m_flags |= kStatusDropped;
    else
    {
        m_flags |= kStatusCut;
        sendOutputShell(in);
    }
}

// --- polygons and extruded polylines -----------------------------------------------------

void WzGiOrthoClipperExImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                         const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion)
{
    if (numPoints == 0 || !pPoints) return;
    auto replay = [&](WzGiConveyorGeometry& g) { g.polygonProc(numPoints, pPoints, pNormal, pExtrusion); };
    if (!applyVerdict(quickVerdict(), replay)) return;
    if (!finitePoints(numPoints, pPoints) || (pExtrusion && !std::isfinite(pExtrusion->length())))
    {
        dropBad();
        return;
    }
    // A closing point that repeats the first would add an edge of no length, so it is dropped: a
    // square given as 5 points goes on with n = 4.
    std::uint32_t n = numPoints;
    while (n >= 2 && pPoints[n - 1].isEqualTo(pPoints[0])) --n;
    // What is left is a point or a segment, which has no area to fill; normal and extrusion go
    // along so it can still be swept.
    if (n < 3)
    {
        polylineProc(n, pPoints, pNormal, pExtrusion, -1);
        return;
    }
    // An extrusion of zero length counts as none, as it would make a prism with two coinciding
    // caps and flat sides.
    const WzGeVector3d* pExt = pExtrusion && !pExtrusion->isZeroLength() ? pExtrusion : nullptr;
    const int v = classifyPoints(n, pPoints, pExt);
    if (v != -1 && !applyVerdict(v, replay)) return;
    m_meshFaces.clear();
    std::vector<WzGePoint3d>& prism = m_sweptVertices;
    prism.clear();
    FaceInput in;
    if (!pExt)
    {
        m_meshFaces.push_back(std::int32_t(n));
        for (std::uint32_t k = 0; k < n; ++k) m_meshFaces.push_back(std::int32_t(k));
        in.numVertices = n;
        in.pVertices = pPoints;
        in.numEdges = n;
    }
    else
    {
        // A closed prism: bottom, sides (only the vertical edge at k drawn), top.
        prism.assign(pPoints, pPoints + n);
        // The top copy of point k has number n + k, which the side and top faces below rely on.
        for (std::uint32_t k = 0; k < n; ++k) prism.push_back(pPoints[k] + *pExt);
        m_meshFaces.push_back(std::int32_t(n));
        for (std::uint32_t k = 0; k < n; ++k) m_meshFaces.push_back(std::int32_t(k));
        for (std::uint32_t k = 0; k < n; ++k)
        {
            const std::uint32_t k1 = (k + 1) % n;
            m_meshFaces.insert(m_meshFaces.end(), {4, std::int32_t(k), std::int32_t(k1), std::int32_t(n + k1),
                                                   std::int32_t(n + k)});
        }
        m_meshFaces.push_back(std::int32_t(n));
        // The top runs backwards, from 2n - 1 down to n, so the two caps wind in opposite
        // directions as the faces of a closed body should.
        for (std::uint32_t k = 0; k < n; ++k) m_meshFaces.push_back(std::int32_t(2 * n - 1 - k));
        in.numVertices = 2 * n;
        in.pVertices = prism.data();
        // Edge numbers follow the list: bottom 0 to n - 1, sides n to 5n - 1, top 5n to 6n - 1. A
        // triangle has 18, and side 1 owns 7 to 10.
        in.numEdges = n + 4 * n + n;
        m_bytes.assign(in.numEdges, 1);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            // The caps already draw the bottom and top edges, and the next side draws the vertical
            // one at k + 1. Leaving just side[3] visible draws each edge of the prism once.
            std::uint8_t* side = m_bytes.data() + n + 4 * k;
            side[0] = 0;
            side[1] = 0;
            side[2] = 0;
            side[3] = 1;
        }
    }
    in.faceListSize = std::int32_t(m_meshFaces.size());
    in.pFaceList = m_meshFaces.data();
    // Declared outside the branch because in.pEdgeData points to it until sendOutputShell is done.
    WzGiEdgeData localEdges;
    if (pExt)
    {
        localEdges.setVisibility(m_bytes.data());
        in.pEdgeData = &localEdges;
    }
    const int r = clipFaces(in);
    if (r == 1) applyVerdict(1, replay);
    else if (r == 0) m_flags |= kStatusDropped;
    else
    {
        m_flags |= kStatusCut;
        WzGiSubEntityTraits* pTraits = traits();
        const std::uint32_t saved = pTraits ? pTraits->drawFlags() : 0;
        // The output is a shell, so the flag tells the receiver that it stems from a polygon. If
        // the flag was already set, or there are no traits, nothing is changed and nothing has to
        // be restored.
        const bool mark = pTraits && !(saved & kDrawPolygon);
        if (mark) pTraits->setDrawFlags(saved | kDrawPolygon);
        try
        {
            sendOutputShell(in);
        }
        catch (...)
        {
            // The caller's flags have to come back even if the receiver throws; otherwise later
            // primitives would be marked as polygons too.
            if (mark) pTraits->setDrawFlags(saved);
            throw;
        }
        if (mark) pTraits->setDrawFlags(saved);
    }
}

int WzGiOrthoClipperExImpl::clipExtrudedPolyline(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d& e,
                                                 std::int64_t marker)
{
    // Returns the same codes as clipFaces and sends output only for -1; for 1 or 0 the caller has
    // to act. n must be at least 1. A single point sweeps out a segment, which is clipped as a
    // line and not as a face.
    if (n == 1)
    {
        const WzGePoint3d seg[2] = {pPoints[0], pPoints[0] + e};
        HvClip::ClipIntervalList list;
        bool cut = false;
        try
        {
            cut = m_pSpace->clipPolyline(1, seg, list);
            if (cut)
            {
                m_flags |= kStatusCut;
                for (const HvClip::ClipInterval* i = list.pFirst; i; i = i->m_pNext)
                {
                    // A piece that only touches the clip region has no length and would come out
                    // as a stray dot.
                    if (!wzGiClipPieceHasLength(*i)) continue;
                    const WzGePoint3d piece[2] = {HvClip::pointOnPolyline(seg, 0, i->pStart->t),
                                                  HvClip::pointOnPolyline(seg, 0, i->pEnd->t)};
                    current().polylineProc(2, piece, nullptr, nullptr, marker);
                }
            }
        }
        catch (...)
        {
            // The interval list has no guard like ChainGuard, so it is released by hand here and
            // on the normal path.
            list.releaseAll();
            throw;
        }
        // Has to be read before the release, which empties the list. If nothing was cut, a
        // remaining interval means that the segment is wholly inside.
        const bool inside = !list.empty();
        list.releaseAll();
        return cut ? -1 : (inside ? 1 : 0);
    }
    std::vector<WzGePoint3d>& vertices = m_sweptVertices;
    vertices.assign(pPoints, pPoints + n);
    for (std::uint32_t k = 0; k < n; ++k) vertices.push_back(pPoints[k] + e);
    m_meshFaces.clear();
    std::vector<std::int64_t>& markers = m_ptMarkers;
    markers.clear();
    for (std::uint32_t i = 0; i + 1 < n; ++i)
    {
        // One quad per segment. Its edges, numbered from 4 * i, are the bottom, the vertical at i
        // + 1, the top and the vertical at i.
        m_meshFaces.insert(m_meshFaces.end(), {4, std::int32_t(i), std::int32_t(i + 1), std::int32_t(n + i + 1),
                                               std::int32_t(n + i)});
        // Each segment gets its own marker, counted up from the first, so that a clipped piece
        // still leads back to its segment.
        markers.push_back(marker + std::int64_t(i));
    }
    const bool open = !pPoints[0].isEqualTo(pPoints[n - 1]);
    m_bytes.assign(std::size_t(4) * (n - 1), 1);
    if (n >= 3)
        for (std::uint32_t i = 0; i + 1 < n; ++i)
            if (!(open && i + 2 == n)) m_bytes[4 * i + 1] = 0;
    FaceInput in;
    in.numVertices = 2 * n;
    in.pVertices = vertices.data();
    in.faceListSize = std::int32_t(m_meshFaces.size());
    in.pFaceList = m_meshFaces.data();
    in.numEdges = 4 * (n - 1);
    WzGiEdgeData edges;
    edges.setVisibility(m_bytes.data());
    in.pEdgeData = &edges;
    WzGiFaceData faceData;
    // A negative marker means there is none, so the markers collected above are not sent.
    if (marker >= 0)
    {
        faceData.setSelectionMarkers(markers.data());
        in.pFaceData = &faceData;
    }
    // Shaded modes: each vertex takes the normal of the side faces beside it
    // (the top repeats the bottom).
    WzGiVertexData shading;
    if (needsVertexNormals(nullptr))
    {
        std::vector<WzGeVector3d>& normals = m_meshNormalsV;
        normals.assign(std::size_t(2) * n, WzGeVector3d(0, 0, 0));
        auto unit = [](WzGeVector3d v) {
            const double len = v.length();
            // A vector of almost no length is returned as it is, which avoids a division by zero
            // for repeated points or a segment parallel to the extrusion.
            return len > 1e-300 ? v / len : v;
        };
        for (std::uint32_t i = 0; i + 1 < n; ++i)
        {
            // Made a unit vector before it is added, so a long segment does not outweigh a short
            // one at the vertex they share.
            const WzGeVector3d side = unit((pPoints[i + 1] - pPoints[i]).crossProduct(e));
            normals[i] += side;
            normals[i + 1] += side;
        }
        // On a closed line the first and last points coincide and need one common normal, or
        // shading would show a seam there. With 3 points a closed line runs out and back, and the
        // two end normals would cancel to zero.
        if (!open && n >= 4)
        {
            const WzGeVector3d ends = normals[0] + normals[n - 1];
            normals[0] = normals[n - 1] = ends;
        }
        for (std::uint32_t i = 0; i < n; ++i) normals[n + i] = normals[i] = unit(normals[i]);
        shading.setNormals(normals.data());
        in.pVertexData = &shading;
    }
    const int r = clipFaces(in);
    // Only a partial result is sent from here, while the local edge, face and shading data that in
    // points to still exist.
    if (r == -1)
    {
        m_flags |= kStatusCut;
        sendOutputShell(in);
    }
    return r;
}

// --- raster images -----------------------------------------------------------------------

void WzGiOrthoClipperExImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                        const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                        std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                                        double contrast, double fade)
{
    auto replay = [&](WzGiConveyorGeometry& g) {
        g.rasterProc(origin, u, v, pImage, pBoundary, numBoundaryPoints, transparency, brightness, contrast, fade);
    };
    if (!applyVerdict(quickVerdict(), replay)) return;
    // The length of u x v is zero for parallel or zero vectors, which would leave the later
    // conversion to pixels without a solution. The negated test below also refuses a length that
    // is not a number.
    const WzGeVector3d w = u.crossProduct(v);
    if (!pImage || !finitePoint(origin) || !std::isfinite(u.length()) || !std::isfinite(v.length()) ||
        !(w.length() > 1e-300) || (numBoundaryPoints && !pBoundary))
    {
        dropBad();
        return;
    }
    const double h = double(pImage->pixelHeight()), wd = double(pImage->pixelWidth());
    // Pixel (x, y) to world: the pixel centres, y running down the image.
    auto toWorld = [&](double x, double y) { return origin + u * (x + 0.5) + v * (h - 0.5 - y); };
    m_points.clear();
    if (numBoundaryPoints == 0)
    {
        // The outline runs half a pixel beyond the outer pixel centres. For an image 4 wide and 3
        // high, (-0.5, -0.5) lands on origin + v * 3 and (3.5, 2.5) on origin + u * 4, so origin
        // is the outer lower left corner.
        m_points.push_back(toWorld(-0.5, -0.5));
        m_points.push_back(toWorld(wd - 0.5, -0.5));
        m_points.push_back(toWorld(wd - 0.5, h - 0.5));
        m_points.push_back(toWorld(-0.5, h - 0.5));
    }
    else if (numBoundaryPoints == 2)
    {
        // Two points are opposite corners of a rectangle along the pixel axes; the other two
        // corners are put together from their coordinates.
        const WzGePoint2d& a = pBoundary[0];
        const WzGePoint2d& b = pBoundary[1];
        m_points.push_back(toWorld(a.x, a.y));
        m_points.push_back(toWorld(a.x, b.y));
        m_points.push_back(toWorld(b.x, b.y));
        m_points.push_back(toWorld(b.x, a.y));
    }
    else
        for (std::uint32_t i = 0; i < numBoundaryPoints; ++i) m_points.push_back(toWorld(pBoundary[i].x, pBoundary[i].y));
    // Also refuses a boundary of a single point, which is the one count that reaches this line
    // with fewer than 3 corners.
    if (!finitePoints(std::uint32_t(m_points.size()), m_points.data()) || m_points.size() < 3)
    {
        dropBad();
        return;
    }
    {
        const int cls = classifyPoints(std::uint32_t(m_points.size()), m_points.data(), nullptr);
        if (cls != -1 && !applyVerdict(cls, replay)) return;
    }
    ChainGuard g;
    HvClip::ClipChain* c = m_pSpace->newChain();
    // The vertices carry no data, since only their positions are read back after the cut.
    for (const WzGePoint3d& p : m_points) c->appendVertex(m_pSpace->newVertex(p));
    g.list.append(c);
    const bool cut = m_pSpace->clipPolygons(g.list);
    if (!cut)
    {
        // Without a cut the original call is repeated with its own boundary, so no rounding from
        // the way to world and back enters it.
        applyVerdict(g.list.empty() ? 0 : 1, replay);
        return;
    }
    m_flags |= kStatusCut;
    // World back to pixels.
    const double uu = u.dotProduct(u), uv = u.dotProduct(v), vv = v.dotProduct(v);
    const double det = uu * vv - uv * uv;
    for (HvClip::ClipChain* r = g.list.pFirst; r; r = r->m_pNext)
    {
        // The raster call takes one boundary loop, so each outer loop leads to a call of its own
        // and hole loops are passed over.
        if (r->flags & HvClip::ClipChain::kHole) continue;
        m_boundary2d.clear();
        for (HvClip::ClipVertex* q = r->pFirst; q; q = q->m_pNext)
        {
            const WzGeVector3d d = q->point - origin;
            const double du = d.dotProduct(u), dv = d.dotProduct(v);
            const double a = (du * vv - dv * uv) / det, b = (dv * uu - du * uv) / det;
            // Inverts toWorld. With u = (2, 0, 0), v = (0, 2, 0), h = 5 and d = (6, 4, 0), a is 12
            // * 4 / 16 = 3 and b is 8 * 4 / 16 = 2, which gives pixel (2.5, 2.5).
            m_boundary2d.emplace_back(a - 0.5, h - 0.5 - b);
        }
        if (m_boundary2d.size() < 3) continue;
        // Every piece passes the whole image with unchanged placement; only the boundary differs,
        // so the pixels stay where they were.
        current().rasterProc(origin, u, v, pImage, m_boundary2d.data(), std::uint32_t(m_boundary2d.size()),
                             transparency, brightness, contrast, fade);
    }
}
