// Edges of shells and meshes, with per-edge and per-face traits, and the
// silhouette edges of shells drawn only where the surface turns away from
// the eye.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "geometry/base/WzGeTolerance.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiFaceList.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/simplifier/WzGiTraitsApplier.h"
#include "runtime/errors/WzError.h"

namespace
{
// Draws the wireframe of a mesh grid or a shell as indexed polylines, split as finely as the edge
// and face data ask for. Both entry points put a temporary lineweight in place, let a traits
// applier decide which numbered edges or faces are drawn, and undo the changes before returning.
// The shell pass may hold back silhouette edges; a second walk over the same face list groups
// coinciding edges and draws a group when its faces disagree about facing the eye. Both walks must
// count edge numbers alike, because the visibility array is indexed by them. An abort ends a pass
// early, with the lineweight still put back.
constexpr std::uint32_t kNotifyEachMarker = 0x80;  // of the context's flags
constexpr std::uint32_t kSilhouettesInHiddenLine = 0x1;  // of the drawing context's flag word
constexpr std::uint8_t kEdgeVisible = 1, kEdgeSilhouette = 2;
// Serves as the cell width of the spatial lookup as well as the weld distance. A cell narrower
// than the weld would let two coinciding ends lie two cells apart, outside the neighbours that are
// searched.
constexpr double kSilhouetteWeld = 5e-5;
constexpr double kFacingThreshold = 1e-8;

// Thin text and wide lines of shaded entities: edges in render mode 0 with
// the text flag are drawn at lineweight 0 for the time of the primitive.
class EdgeLineWeightOverride
{
public:
    // When a condition fails, m_active stays false and end() does nothing. The traits and the
    // context are only borrowed and must outlive this object.
    EdgeLineWeightOverride(WzGiSubEntityTraits* pTraits, WzGiConveyorContext* pContext, std::int32_t renderMode)
        : m_pTraits(pTraits), m_pContext(pContext)
    {
        if (renderMode != 0 || !pTraits || !(pTraits->drawFlags() & WzGiGeometrySimplifier::kDrawText)) return;
        m_saved = pTraits->lineWeight();
        if (m_saved == 0) return;
        pTraits->setLineWeight(0);
        m_active = true;
        if (pContext) pContext->onTraitsModified();
    }
    EdgeLineWeightOverride(const EdgeLineWeightOverride&) = delete;
    EdgeLineWeightOverride& operator=(const EdgeLineWeightOverride&) = delete;
    // Covers the ways out that skip an explicit end(), such as an exception from a polyline call.
    // Normal paths call end() themselves so that an error while restoring reaches the caller; here
    // it is swallowed, since an exception leaving a destructor would terminate the program.
    ~EdgeLineWeightOverride()
    {
        try
        {
            end();
        }
        catch (...)
        {
            // An error is already on its way.
        }
    }
    void end()
    {
        if (!m_active) return;
        // Cleared before the traits are touched: if one of the calls below throws, the
        // destructor's own end() returns at once instead of repeating the failing call.
        m_active = false;
        m_pTraits->setLineWeight(m_saved);
        if (m_pContext) m_pContext->onTraitsModified();
    }

private:
    WzGiSubEntityTraits* m_pTraits;
    WzGiConveyorContext* m_pContext;
    std::int32_t m_saved = 0;
    bool m_active = false;
};

// Working data of the silhouette pass of one shell.
struct SilhouetteLoop
{
    std::int32_t position;  // of the loop's count in the face list
    std::uint32_t face;
    WzGeVector3d normal;
    // Set once a normal has been looked for, whatever the result, so a loop without one is not
    // searched again for each of its edges.
    bool computed = false;
    bool degenerate = false;
};

// The ends keep the direction in which their loop runs, so two faces sharing a side often hold it
// reversed. The edge field indexes the visibility array, the loop field the list of recorded
// loops.
struct SilhouetteEdge
{
    std::int32_t first, second;
    std::uint32_t edge;
    std::uint32_t loop;
};

// Maps every vertex to the smallest index among the vertices that coincide
// with it: sorted runs along x, within them along y, then z.
void weldByAxisRuns(const WzGePoint3d* pPoints, std::vector<std::int32_t>& indices, std::size_t first,
                    std::size_t last, int axis, double tolerance, std::vector<std::int32_t>& representative)
{
    if (axis == 3)
    {
        // Sorting has scrambled the order by now, so the smallest index has to be searched for.
        // The range is never empty here, because every run handed down holds at least its starting
        // element.
        const std::int32_t smallest = *std::min_element(indices.begin() + std::ptrdiff_t(first),
                                                        indices.begin() + std::ptrdiff_t(last));
        for (std::size_t k = first; k < last; ++k)
            representative[std::size_t(indices[k])] = smallest;
        return;
    }
    auto coord = [pPoints, axis](std::int32_t index) {
        const WzGePoint3d& p = pPoints[index];
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    };
    std::sort(indices.begin() + std::ptrdiff_t(first), indices.begin() + std::ptrdiff_t(last),
              [&coord](std::int32_t a, std::int32_t b) { return coord(a) < coord(b); });
    std::size_t runStart = first;
    for (std::size_t k = first + 1; k <= last; ++k)
    {
        // The distance is measured from the start of the run, not from the previous element, so a
        // run cannot creep along a chain of close points. With tolerance 1 and coordinates 0, 0.8
        // and 1.6, the first two form a run and 1.6 starts the next. Letting k reach last closes
        // the final run.
        if (k < last && coord(indices[k]) <= coord(indices[runStart]) + tolerance) continue;
        weldByAxisRuns(pPoints, indices, runStart, k, axis + 1, tolerance, representative);
        runStart = k;
    }
}

// Cells of the looser weld: points within it of each other lie in the same
// or neighbouring cells. Far coordinates share the outermost cells; every
// point that is not a number shares one cell of its own.
struct WeldCell
{
    std::int64_t x, y, z;
};

constexpr double kOutermostCell = 1152921504606846976.0;  // 2^60: neighbours stay representable
constexpr std::int64_t kNotANumberCell = std::int64_t(1) << 61;

// Two points closer than the cell width differ by at most one cell on each axis: 0.00012 falls in
// cell 2 and 0.00016 in cell 3.
WeldCell weldCell(const WzGePoint3d& p)
{
    auto cell = [](double v) -> std::int64_t {
        if (std::isnan(v)) return kNotANumberCell;
        // Rounding down rather than toward zero keeps all cells equally wide: -0.00001 goes to
        // cell -1, not into cell 0 together with the small positive values.
        const double c = std::floor(v / kSilhouetteWeld);
        // The clamp has to come before the conversion, because converting a double outside the
        // integer's range is undefined. It also brings infinities to the outermost cells.
        return std::int64_t(std::clamp(c, -kOutermostCell, kOutermostCell));
    };
    return {cell(p.x), cell(p.y), cell(p.z)};
}

// One end's welded vertex and the other end's cell.
struct EdgeEndKey
{
    std::int32_t home;
    WeldCell far;
    bool operator==(const EdgeEndKey& o) const noexcept
    {
        return home == o.home && far.x == o.far.x && far.y == o.far.y && far.z == o.far.z;
    }
};

// Only spreads the keys over the buckets. Equality is decided by operator==, so a collision costs
// time but never joins different keys.
struct EdgeEndKeyHash
{
    std::size_t operator()(const EdgeEndKey& k) const noexcept
    {
        std::uint64_t h = std::uint64_t(std::uint32_t(k.home)) * 0x9E3779B97F4A7C15ull;
        for (std::int64_t v : {k.far.x, k.far.y, k.far.z})
            h = (h ^ std::uint64_t(v)) * 0xFF51AFD7ED558CCDull + (h >> 29);
        return std::size_t(h ^ (h >> 32));
    }
};

// Gives 1 for a face turned to the eye, -1 for one turned away and 0 for one seen practically
// edge-on. The silhouette test treats 0 as agreeing with nothing, not even another 0.
int facingSign(const WzGeVector3d& normal, const WzGeVector3d& eye)
{
    const double d = normal.dotProduct(eye);
    return d > kFacingThreshold ? 1 : d < -kFacingThreshold ? -1 : 0;
}
}  // namespace

void WzGiGeometrySimplifier::meshEdgesOut(std::uint32_t rows, std::uint32_t columns, const WzGiEdgeData* pEdgeData,
                                          const WzGiFaceData* pFaceData)
{
    // The product is formed in 64 bits: 65536 rows by 65536 columns would wrap to 0 in 32 bits and
    // pass the check. Once it holds, every vertex number computed below lies inside the vertex
    // list.
    if (rows == 0 || columns == 0 || std::uint64_t(rows) * columns > m_vertexCount) return;
    if (!m_pTraits && m_pContext) m_pTraits = &m_pContext->subEntityTraits();
    EdgeLineWeightOverride lineWeight(m_pTraits, m_pContext, m_renderMode);
    auto aborted = [this] { return m_pContext && m_pContext->regenAbort(); };
    auto vertex = [columns](std::uint32_t i, std::uint32_t j) { return std::int32_t(i * columns + j); };
    const std::uint32_t R = rows, C = columns;
    if (pEdgeData)
    {
        WzGiEdgeTraitsApplier applier(pEdgeData, m_pTraits, m_pContext, m_renderMode);
        // False on abort.
        auto edge = [&](std::int32_t a, std::int32_t b, std::uint64_t number) {
            if (aborted()) return false;
            if (applier.applyEdge(std::uint32_t(number)))
            {
                const std::int32_t pair[2] = {a, b};
                indexedPolylineOut(2, pair);
            }
            return true;
        };
        // Edges along the rows are numbered first, row by row, then the edges down the columns,
        // column by column. With 3 rows and 4 columns the row edges are 0 to 8 and the column
        // edges 9 to 16; from vertex (1, 2) the edge to its right is 1 * 3 + 2 = 5 and the one
        // down is 9 + 2 * 2 + 1 = 14.
        const std::uint64_t columnEdges = std::uint64_t(R) * (C - 1);
        bool going = true;
        // Each vertex outside the last row and column draws its right and its down edge. The two
        // loops that follow add the last column and the last row, so each edge is visited once.
        for (std::uint32_t i = 0; going && i + 1 < R; ++i)
            for (std::uint32_t j = 0; going && j + 1 < C; ++j)
                going = edge(vertex(i, j), vertex(i, j + 1), std::uint64_t(i) * (C - 1) + j) &&
                        edge(vertex(i, j), vertex(i + 1, j), columnEdges + std::uint64_t(j) * (R - 1) + i);
        for (std::uint32_t i = 0; going && i + 1 < R; ++i)
            going = edge(vertex(i, C - 1), vertex(i + 1, C - 1), columnEdges + std::uint64_t(C - 1) * (R - 1) + i);
        for (std::uint32_t j = 0; going && j + 1 < C; ++j)
            going = edge(vertex(R - 1, j), vertex(R - 1, j + 1), std::uint64_t(R - 1) * (C - 1) + j);
        applier.end();
    }
    else if (pFaceData && pFaceData->visibility())
    {
        // Every face that passes draws its full outline, so a side between two such quads is drawn
        // twice. In return, a quad next to a hidden one keeps all four sides.
        WzGiFaceTraitsApplier applier(pFaceData, m_pTraits, m_pContext, m_renderMode, true);
        std::uint32_t face = 0;
        bool going = true;
        for (std::uint32_t i = 0; going && i + 1 < R; ++i)
            for (std::uint32_t j = 0; j + 1 < C; ++j, ++face)
            {
                if (aborted())
                {
                    going = false;
                    break;
                }
                if (!applier.applyFace(face)) continue;
                const std::int32_t outline[5] = {vertex(i, j), vertex(i, j + 1), vertex(i + 1, j + 1),
                                                 vertex(i + 1, j), vertex(i, j)};
                indexedPolylineOut(5, outline);
            }
        applier.end();
    }
    else if (pFaceData && pFaceData->selectionMarkers())
    {
        // Each quad with its marker, drawing only the sides no quad before drew.
        const std::int64_t* pMarkers = pFaceData->selectionMarkers();
        const bool notifyEach = m_pContext && (m_pContext->contextFlags() & kNotifyEachMarker);
        std::uint32_t face = 0;
        for (std::uint32_t i = 0; i + 1 < R; ++i)
            for (std::uint32_t j = 0; j + 1 < C; ++j, ++face)
            {
                if (aborted()) return lineWeight.end();
                if (m_pTraits) m_pTraits->setSelectionMarker(pMarkers[face]);
                if (notifyEach) m_pContext->onTraitsModified();
                std::int32_t points[5];
                std::uint32_t n = 0;
                // The right and bottom sides are always new; the top is new only in the first row
                // and the left only in the first column. Quad (0, 0) thus gets five points and a
                // closed outline, an inner quad three points and two sides.
                if (i == 0) points[n++] = vertex(i, j);
                points[n++] = vertex(i, j + 1);
                points[n++] = vertex(i + 1, j + 1);
                points[n++] = vertex(i + 1, j);
                if (j == 0) points[n++] = vertex(i, j);
                indexedPolylineOut(n, points);
            }
    }
    else
    {
        WzArray<std::int32_t> row;
        row.setLogicalLength(C);
        for (std::uint32_t i = 0; i <= R - 1; ++i)
        {
            if (i + 1 < R)
                for (std::uint32_t j = 0; j < C; ++j)
                {
                    if (aborted()) return lineWeight.end();
                    const std::int32_t down[2] = {vertex(i, j), vertex(i + 1, j)};
                    indexedPolylineOut(2, down);
                }
            if (aborted()) return lineWeight.end();
            for (std::uint32_t j = 0; j < C; ++j)
                row[j] = vertex(i, j);
            indexedPolylineOut(C, row.asArrayPtr());
        }
    }
    lineWeight.end();
}

void WzGiGeometrySimplifier::shellEdgesOut(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                           const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData)
{
    if (faceListSize <= 0 || !pFaceList) return;
    if (!m_pTraits && m_pContext) m_pTraits = &m_pContext->subEntityTraits();
    const std::uint8_t* pEdgeVisibility = pEdgeData ? pEdgeData->visibility() : nullptr;
    // Being set implies that edge data, its visibility array and the traits are all present, which
    // lets the loop below index the array without another check. Otherwise edges marked as
    // silhouettes go through applyEdge like the rest.
    const bool deferSilhouettes =
        pEdgeVisibility && m_pTraits &&
        (m_pTraits->selectionGeom() ||
         (m_renderMode == 2 && m_pContext && (m_pContext->giContext().silhouetteFlags() & kSilhouettesInHiddenLine)));
    EdgeLineWeightOverride lineWeight(m_pTraits, m_pContext, m_renderMode);
    WzGiShellTraitsApplier applier(pFaceData, pEdgeData, m_pTraits, m_pContext, m_renderMode);
    // Undoes things in the reverse of the order they were set up: the applier first, then the
    // lineweight that was in force when the applier was made.
    auto finish = [&] {
        applier.end();
        lineWeight.end();
    };
    auto aborted = [this] { return m_pContext && m_pContext->regenAbort(); };
    const bool perEdge = pEdgeData && m_pTraits;
    bool silhouettes = false;
    // Runs over the sides of all loops, so a side shared by two faces has two numbers. In the list
    // 3,0,1,2,3,0,2,3 the side between vertices 0 and 2 is edge 2 in the first triangle and edge 3
    // in the second.
    std::uint32_t edge = 0;
    std::int32_t pos = 0;
    for (std::uint32_t face = 0; pos < faceListSize; ++face)
    {
        if (aborted()) return finish();
        const std::int32_t end = WzGiFaceList::faceEnd(pFaceList, faceListSize, pos);
        if (!applier.applyFace(face))
        {
            // Every loop keeps its edges' numbers, also loops of one or two.
            edge += std::uint32_t(WzGiFaceList::loopVertices(pFaceList, pos, end));
            pos = end;
            continue;
        }
        for (std::int32_t loop = pos; loop < end;)
        {
            const std::int32_t n = WzGiFaceList::loopSize(pFaceList[loop]);
            const std::int32_t* pLoop = pFaceList + loop + 1;
            if (perEdge)
            {
                for (std::int32_t k = 0; k < n; ++k, ++edge)
                {
                    if (aborted()) return finish();
                    if (deferSilhouettes && pEdgeVisibility[edge] == kEdgeSilhouette)
                        silhouettes = true;
                    else if (applier.applyEdge(edge))
                    {
                        // The modulo closes the loop: in a loop of four, side 3 runs from entry 3
                        // back to entry 0.
                        const std::int32_t pair[2] = {pLoop[k], pLoop[(k + 1) % n]};
                        indexedPolylineOut(2, pair);
                    }
                }
            }
            else
            {
                if (aborted()) return finish();
                if (n == 3)
                {
                    const std::int32_t triangle[4] = {pLoop[0], pLoop[1], pLoop[2], pLoop[0]};
                    indexedPolylineOut(4, triangle);
                }
                else if (n == 4)
                {
                    const std::int32_t quad[5] = {pLoop[0], pLoop[1], pLoop[2], pLoop[3], pLoop[0]};
                    indexedPolylineOut(5, quad);
                }
                else
                {
                    // The list does not repeat the first vertex at the end of a loop, so the last
                    // side goes out as a polyline of its own. That avoids copying a loop of
                    // arbitrary length into a buffer.
                    indexedPolylineOut(std::uint32_t(n), pLoop);
                    const std::int32_t closing[2] = {pLoop[n - 1], pLoop[0]};
                    indexedPolylineOut(2, closing);
                }
                edge += std::uint32_t(n);
            }
            loop += n + 1;
        }
        pos = end;
    }
    // Has to wait until the whole list is walked, since a silhouette depends on all faces around
    // the edge, and has to run before finish(), since it still uses the applier.
    if (silhouettes && !drawSilhouetteEdges(faceListSize, pFaceList, pEdgeData, pFaceData, applier)) return finish();
    finish();
}

// Returns false only on abort; having nothing to draw counts as success. It leaves the applier
// open for the caller to end, and needs edge data with a visibility array.
bool WzGiGeometrySimplifier::drawSilhouetteEdges(std::int32_t faceListSize, const std::int32_t* pFaceList,
                                                 const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                                 WzGiShellTraitsApplier& applier)
{
    const std::uint8_t* pEdgeVisibility = pEdgeData->visibility();
    const std::uint8_t* pFaceVisibility = pFaceData ? pFaceData->visibility() : nullptr;
    const WzGeVector3d* pFaceNormals = pFaceData ? pFaceData->normals() : nullptr;
    auto aborted = [this] { return m_pContext && m_pContext->regenAbort(); };

    // Weld the vertices the list names.
    const std::int32_t largest = WzGiFaceList::largestIndex(pFaceList, faceListSize);
    if (largest < 0) return true;
    const std::size_t vertexCount = std::size_t(largest) + 1;
    // Checked before the first vertex is read, because everything below indexes the vertex list
    // with numbers taken from the face list.
    if (vertexCount > m_vertexCount) throw WzError(eInvalidIndex);
    std::vector<std::int32_t> representative(vertexCount);
    {
        // Points that are not finite weld to nothing: left in, they would
        // break the ordering of the sort and keep true copies apart.
        std::vector<std::int32_t> order;
        order.reserve(vertexCount);
        for (std::size_t k = 0; k < vertexCount; ++k)
        {
            const WzGePoint3d& p = m_pVertexList[k];
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) order.push_back(std::int32_t(k));
        }
        // Each vertex first stands for itself. The weld rewrites only the vertices in the order
        // list, so those left out of it keep their own index.
        std::iota(representative.begin(), representative.end(), 0);
        if (!order.empty())
            weldByAxisRuns(m_pVertexList, order, 0, order.size(), 0, WzGeSettings::defaultTolerance.vectorValue,
                           representative);
    }

    // Group the edges that are not plainly visible by geometric edge. An
    // edge looks only at the groups filed under its first end's welded
    // vertex and a cell next to its other end, so a fan of many faces
    // around one vertex costs a fixed number of lookups per edge.
    std::vector<SilhouetteLoop> loops;
    std::vector<std::vector<SilhouetteEdge>> groups;
    std::unordered_map<EdgeEndKey, std::vector<std::uint32_t>, EdgeEndKeyHash> groupsNear;
    const WzGeTolerance weld(WzGeSettings::defaultTolerance.vectorValue, kSilhouetteWeld);
    // Files a group under one end's welded vertex and the cell of the other end. Comparing with
    // the last entry only avoids an immediate repeat, as when a further copy of the same edge
    // joins the group.
    auto file = [&](std::uint32_t g, std::int32_t home, std::int32_t away) {
        std::vector<std::uint32_t>& bucket = groupsNear[EdgeEndKey{representative[std::size_t(home)],
                                                                   weldCell(m_pVertexList[away])}];
        if (bucket.empty() || bucket.back() != g) bucket.push_back(g);
    };
    // Adds the edge to the first group holding a matching member, or opens a new group. Groups are
    // filed from both ends, so looking from the entry's first end also finds edges that run the
    // opposite way.
    auto record = [&](const SilhouetteEdge& entry) {
        const WzGePoint3d& p = m_pVertexList[entry.first];
        const WzGePoint3d& q = m_pVertexList[entry.second];
        const std::int32_t home = representative[std::size_t(entry.first)];
        const WeldCell far = weldCell(q);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz)
                {
                    const auto found = groupsNear.find(EdgeEndKey{home, {far.x + dx, far.y + dy, far.z + dz}});
                    if (found == groupsNear.end()) continue;
                    for (std::uint32_t g : found->second)
                        for (const SilhouetteEdge& other : groups[g])
                        {
                            // Equal vertex numbers are enough on their own. This joins edges whose
                            // coordinates are not numbers, for which a comparison of points cannot
                            // succeed.
                            const bool samePair = (other.first == entry.first && other.second == entry.second) ||
                                                  (other.first == entry.second && other.second == entry.first);
                            const WzGePoint3d& a = m_pVertexList[other.first];
                            const WzGePoint3d& b = m_pVertexList[other.second];
                            if (samePair || (a.isEqualTo(p, weld) && b.isEqualTo(q, weld)) ||
                                (a.isEqualTo(q, weld) && b.isEqualTo(p, weld)))
                            {
                                // Growing the group may move the elements the loop is walking
                                // over, and filing may change the bucket as well, so the return
                                // below must follow without another step of either loop.
                                groups[g].push_back(entry);
                                file(g, entry.first, entry.second);
                                file(g, entry.second, entry.first);
                                return;
                            }
                        }
                }
        const std::uint32_t g = std::uint32_t(groups.size());
        groups.push_back({entry});
        file(g, entry.first, entry.second);
        file(g, entry.second, entry.first);
    };
    std::uint32_t edge = 0;
    std::int32_t pos = 0;
    for (std::uint32_t face = 0; pos < faceListSize; ++face)
    {
        if (aborted()) return false;
        const std::int32_t end = WzGiFaceList::faceEnd(pFaceList, faceListSize, pos);
        if (pFaceVisibility && pFaceVisibility[face] == 0)
        {
            // A hidden face records nothing, so its normal has no say in the test, but its edges
            // must still be counted to keep later numbers in step.
            edge += std::uint32_t(WzGiFaceList::loopVertices(pFaceList, pos, end));
            pos = end;
            continue;
        }
        for (std::int32_t loop = pos; loop < end;)
        {
            const std::int32_t n = WzGiFaceList::loopSize(pFaceList[loop]);
            const std::int32_t* pLoop = pFaceList + loop + 1;
            const std::uint32_t loopIndex = std::uint32_t(loops.size());
            bool any = false;
            for (std::int32_t k = 0; k < n; ++k, ++edge)
                if (pEdgeVisibility[edge] != kEdgeVisible)
                {
                    record(SilhouetteEdge{pLoop[k], pLoop[(k + 1) % n], edge, loopIndex});
                    any = true;
                }
            // The loop is stored after its edges, at the index they were given beforehand. Both
            // depend on the same condition, so the indices stay in step.
            if (any) loops.push_back(SilhouetteLoop{loop, face, WzGeVector3d(0, 0, 0)});
            loop += n + 1;
        }
        pos = end;
    }

    WzGeVector3d eye(0, 0, 1);
    if (m_flags & kEdgesAlongMinusZ)
        eye = WzGeVector3d(0, 0, -1);
    else if (const WzGiViewport* pViewport = m_pContext ? m_pContext->giViewport() : nullptr)
        eye = pViewport->cameraPosition() - pViewport->cameraTarget();

    // Supplied face normals take precedence; otherwise the normal is worked out on first use and
    // kept in the loop.
    auto loopNormal = [&](SilhouetteLoop& loop) -> const WzGeVector3d& {
        if (pFaceNormals) return pFaceNormals[loop.face];
        if (!loop.computed)
        {
            loop.computed = true;
            loop.degenerate = true;
            const std::int32_t n = WzGiFaceList::loopSize(pFaceList[loop.position]);
            const std::int32_t* pLoop = pFaceList + loop.position + 1;
            const WzGePoint3d& p0 = m_pVertexList[pLoop[0]];
            for (std::int32_t k = 2; k < n; ++k)
            {
                // For the corners (0,0), (1,0), (0,1) this gives (0, 0, -1). Which way it points
                // does not matter as long as all loops use the same order of factors, because the
                // test only asks whether faces agree. Triangles too thin to normalize are passed
                // over for the next one of the fan.
                WzGeVector3d c = (m_pVertexList[pLoop[k]] - p0).crossProduct(m_pVertexList[pLoop[k - 1]] - p0);
                WzGeStatus status = kGeOk;
                c.normalize(WzGeSettings::defaultTolerance, status);
                if (status == kGeOk)
                {
                    loop.normal = c;
                    loop.degenerate = false;
                    break;
                }
            }
        }
        return loop.normal;
    };
    // A group passes when two of its faces, one after the other, do not both
    // face the eye nor both face away from it.
    auto turnsAway = [&](const std::vector<SilhouetteEdge>& group) {
        // An edge with a single recorded face is a border and is always drawn.
        if (group.size() < 2) return true;
        int previous = facingSign(loopNormal(loops[group[0].loop]), eye);
        for (std::size_t k = 1; k < group.size(); ++k)
        {
            SilhouetteLoop& loop = loops[group[k].loop];
            const WzGeVector3d& normal = loopNormal(loop);
            if (!pFaceNormals && loop.degenerate) continue;
            const int sign = facingSign(normal, eye);
            // Signs 1, 1, -1 pass at the third face; 1, 0 passes at the second.
            if (!(sign == 1 && previous == 1) && !(sign == -1 && previous == -1)) return true;
            previous = sign;
        }
        return false;
    };
    for (const std::vector<SilhouetteEdge>& group : groups)
    {
        if (aborted()) return false;
        std::size_t first = 0;
        // A group without an edge marked as silhouette is dropped. Members before the first marked
        // one still count in the facing test but are not drawn.
        while (first < group.size() && pEdgeVisibility[group[first].edge] != kEdgeSilhouette)
            ++first;
        if (first == group.size() || !turnsAway(group)) continue;
        for (std::size_t k = first; k < group.size(); ++k)
        {
            if (aborted()) return false;
            // The face comes before its edge, as in the first pass. Its result is not needed to
            // find hidden faces, since those were left out when the edges were recorded.
            applier.applyFace(loops[group[k].loop].face);
            if (!applier.applyEdge(group[k].edge)) continue;
            if (m_pContext) m_pContext->onTraitsModified();
            const std::int32_t pair[2] = {group[k].first, group[k].second};
            indexedPolylineOut(2, pair);
        }
    }
    return true;
}
