/*
 * Turns a polygon mesh into a body of planar faces with one lump for each connected component. The
 * stages run in a fixed order: check the input, build the face table, collect components, orient
 * them, then make vertices, edges and faces. They share one flat table in which a face with n
 * corners takes 2n + 3 entries: n, its corners, the table offset of the neighbour across each
 * edge, a colour slot and a material slot. Faces that are not planar are cut into pieces that are.
 * The entry function clears the file before the work and again if any stage fails.
 */
#include "modeler/acis/builders/CSubDMeshConverter.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/mesh/WzGeTriangleMesh.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneOfPoints.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/curves/AcisCurveRecords.h"
#include "modeler/acis/geometry/curves/Curve.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Vertex.h"
#include "runtime/errors/WzResultCodes.h"

namespace ACIS
{
namespace
{
std::uint64_t subdEdgeKey(std::int32_t a, std::int32_t b) noexcept
{
    // Sorting the ends gives both directions of an edge the same key: (7,3) and (3,7) both become
    // 3 in the high half and 7 in the low half. Ids must not be negative.
    const auto lo = static_cast<std::uint32_t>(std::min(a, b)), hi = static_cast<std::uint32_t>(std::max(a, b));
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

bool subdFinite(const WzGePoint3d& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
} // namespace

// The edge pairs are copied because edgeNumber appends the edges that the mesh uses but does not
// list.
CSubDMeshConverter::CSubDMeshConverter(File& file, const SubDMeshData& mesh, bool openSurface)
    : m_file(file), m_mesh(mesh), m_openSurface(openSurface), m_edgePairs(mesh.edgePairs)
{
}

CSubDMeshConverter::~CSubDMeshConverter() = default;

// Every count and index is checked against what the arrays hold before
// anything is made.
bool CSubDMeshConverter::checkInput() const
{
    const auto nv = static_cast<std::int64_t>(m_mesh.positions.size());
    // Corner indices are 32-bit signed, so positions beyond that range could not be named.
    if (nv > std::numeric_limits<std::int32_t>::max()) return false;
    for (const WzGePoint3d& p : m_mesh.positions)
        if (!subdFinite(p)) return false;
    if (m_mesh.edgePairs.size() % 2 != 0) return false;
    for (const std::int32_t i : m_mesh.edgePairs)
        if (i < 0 || i >= nv) return false;
    const std::vector<std::int32_t>& f = m_mesh.faces;
    for (std::size_t at = 0; at < f.size();)
    {
        const std::int32_t n = f[at];
        // A face is its corner count followed by that many indices. The list 3,0,1,2 leaves 4 - 0
        // - 1 = 3 entries after the count and fits; 3,0,1 leaves 2 and is refused. A count below 1
        // is refused as well.
        if (n < 1 || n > kMaxFaceCorners || static_cast<std::size_t>(n) > f.size() - at - 1) return false;
        for (std::int32_t k = 1; k <= n; ++k)
            if (f[at + std::size_t(k)] < 0 || f[at + std::size_t(k)] >= nv) return false;
        at += std::size_t(n) + 1;
    }
    return true;
}

std::int32_t CSubDMeshConverter::buildFaceTable()
{
    // A triangle at offset o has corners at o+1 to o+3, neighbours at o+4 to o+6, its colour slot
    // at o+7 and its material slot at o+8, so the next face starts at o+9.
    const std::vector<std::int32_t>& f = m_mesh.faces;
    std::size_t colourAt = 0, materialAt = 0;
    std::int32_t ordinal = 0;
    for (std::size_t at = 0; at < f.size(); ++ordinal)
    {
        const std::int32_t n = f[at];
        const auto offset = static_cast<std::int32_t>(m_faceTable.size());
        m_faceOffsets.push_back(offset);
        m_faceTable.push_back(n);
        for (std::int32_t k = 0; k < n; ++k) m_faceTable.push_back(f[at + 1 + std::size_t(k)]);
        // -1 marks an edge with no neighbour found yet. In an open surface it may stay.
        for (std::int32_t k = 0; k < n; ++k) m_faceTable.push_back(-1);
        // The lists are ascending: each search goes on from where the last stopped.
        const auto face = static_cast<std::uint32_t>(ordinal);
        while (colourAt < m_mesh.coloredFaces.size() && m_mesh.coloredFaces[colourAt] < face) ++colourAt;
        while (materialAt < m_mesh.materialFaces.size() && m_mesh.materialFaces[materialAt] < face) ++materialAt;
        const bool coloured = colourAt < m_mesh.coloredFaces.size() && m_mesh.coloredFaces[colourAt] == face;
        const bool material = materialAt < m_mesh.materialFaces.size() && m_mesh.materialFaces[materialAt] == face;
        // The slot is the position in coloredFaces, not the face number; addFace looks the face up
        // again through it.
        m_faceTable.push_back(coloured ? static_cast<std::int32_t>(colourAt) : -1);
        m_faceTable.push_back(material ? static_cast<std::int32_t>(materialAt) : -1);
        for (std::int32_t k = 0; k < n; ++k)
        {
            const std::int32_t a = f[at + 1 + std::size_t(k)], b = f[at + 1 + std::size_t((k + 1) % n)];
            std::vector<std::int32_t>& users = m_facesOfEdge[subdEdgeKey(a, b)];
            // Faces are visited in ascending order, so each list is sorted, which the binary
            // search in findNeighbour depends on. Comparing with the last entry keeps a face that
            // uses an edge twice from being listed twice.
            if (users.empty() || users.back() != ordinal) users.push_back(ordinal);
        }
        at += std::size_t(n) + 1;
    }

    // A second pass is needed because the neighbour search looks at later faces, whose records
    // must already be in the table.
    for (std::size_t face = 0; face < m_faceOffsets.size(); ++face)
    {
        const std::int32_t o = m_faceOffsets[face];
        const std::int32_t n = m_faceTable[std::size_t(o)];
        for (std::int32_t k = 0; k < n; ++k)
        {
            const std::size_t slot = std::size_t(o + 1 + n + k);
            // findNeighbour has already filled this slot from the other side when an earlier face
            // was paired with this one.
            if (m_faceTable[slot] != -1) continue;
            const std::int32_t a = m_faceTable[std::size_t(o + 1 + k)];
            const std::int32_t b = m_faceTable[std::size_t(o + 1 + (k + 1) % n)];
            std::int32_t other = -1, otherSlot = -1;
            bool opposite = false;
            // An edge shared by three faces links the first two; the third finds no later face,
            // which fails the conversion unless the surface is open.
            if (findNeighbour(a, b, face, other, otherSlot, opposite)) m_faceTable[slot] = other;
            else if (!m_openSurface)
                return -1;
        }
    }
    return 0;
}

// The first face after the current one, in table order, with the edge in
// either direction, and its first slot on it: the same answer as a scan of
// the table, found through the faces of each edge.
bool CSubDMeshConverter::findNeighbour(std::int32_t a, std::int32_t b, std::size_t current, std::int32_t& offset,
                                       std::int32_t& slot, bool& opposite)
{
    const auto it = m_facesOfEdge.find(subdEdgeKey(a, b));
    if (it == m_facesOfEdge.end()) return false;
    // Looking at later faces is enough: an earlier face paired with this one wrote its link here
    // when its own turn came.
    const auto after = std::upper_bound(it->second.begin(), it->second.end(), static_cast<std::int32_t>(current));
    if (after == it->second.end()) return false;
    const std::int32_t o = m_faceOffsets[std::size_t(*after)];
    const std::int32_t n = m_faceTable[std::size_t(o)];
    for (std::int32_t k = 0; k < n; ++k)
    {
        const std::int32_t c = m_faceTable[std::size_t(o + 1 + k)];
        const std::int32_t d = m_faceTable[std::size_t(o + 1 + (k + 1) % n)];
        if ((c == a && d == b) || (c == b && d == a))
        {
            // The link is written back into the neighbour, so that its own pass skips this edge.
            m_faceTable[std::size_t(o + 1 + n + k)] = m_faceOffsets[current];
            offset = o;
            slot = k;
            opposite = c == b && d == a;
            return true;
        }
    }
    return false;
}

void CSubDMeshConverter::reverseFace(std::int32_t offset)
{
    const std::int32_t n = m_faceTable[std::size_t(offset)];
    auto corners = m_faceTable.begin() + offset + 1;
    // Corners A B C with slots for AB, BC, CA become C B A, whose edges are CB, BA, AC. The first
    // two slots swap and the third stays.
    std::reverse(corners, corners + n);
    // Slot k follows the edge from corner k: the last slot keeps its edge.
    auto slots = corners + n;
    if (n > 1) std::reverse(slots, slots + (n - 1));
}

bool CSubDMeshConverter::runsAlong(std::int32_t offset, std::int32_t a, std::int32_t b) const
{
    // Direction matters here, unlike in the key: a face with corners 4, 5, 6 runs along 4 to 5 but
    // not along 5 to 4.
    const std::int32_t n = m_faceTable[std::size_t(offset)];
    for (std::int32_t k = 0; k < n; ++k)
        if (m_faceTable[std::size_t(offset + 1 + k)] == a && m_faceTable[std::size_t(offset + 1 + (k + 1) % n)] == b)
            return true;
    return false;
}

void CSubDMeshConverter::collectComponents()
{
    const std::size_t count = m_faceOffsets.size();
    std::vector<bool> taken(count, false);
    // Neighbours are stored as table offsets while the taken flags go by face number. The offsets
    // ascend, so a binary search converts one to the other.
    const auto ordinalOf = [&](std::int32_t offset) {
        return static_cast<std::size_t>(std::lower_bound(m_faceOffsets.begin(), m_faceOffsets.end(), offset) -
                                        m_faceOffsets.begin());
    };
    std::size_t component = 0;
    for (std::size_t start = 0; start < count; ++start)
    {
        // A face not reached from an earlier start opens a new component. Its orientation decides
        // that of all the faces reached from it.
        if (taken[start]) continue;
        std::vector<std::int32_t>& members = m_components[component++];
        std::deque<std::size_t> queue{start};
        taken[start] = true;
        while (!queue.empty())
        {
            const std::size_t face = queue.front();
            queue.pop_front();
            const std::int32_t o = m_faceOffsets[face];
            members.push_back(o);
            const std::int32_t n = m_faceTable[std::size_t(o)];
            for (std::int32_t k = 0; k < n; ++k)
            {
                const std::int32_t other = m_faceTable[std::size_t(o + 1 + n + k)];
                if (other < 0) continue;
                const std::size_t next = ordinalOf(other);
                if (next >= count || taken[next]) continue;
                // Marked when queued, not when taken out, so a face reached by two routes is
                // queued once and turned at most once.
                taken[next] = true;
                // The face reached takes the orientation of the one that
                // reaches it: the shared edge runs the other way there.
                const std::int32_t a = m_faceTable[std::size_t(o + 1 + k)];
                const std::int32_t b = m_faceTable[std::size_t(o + 1 + (k + 1) % n)];
                // If this face runs 4 to 5, the neighbour has to run 5 to 4; one that also runs 4
                // to 5 is reversed. This happens before it is queued, so faces in the queue
                // already have their final direction within the component.
                if (runsAlong(other, a, b)) reverseFace(other);
                queue.push_back(next);
            }
        }
        // Puts the faces back into mesh order after the breadth-first walk, so they are built in
        // that order.
        std::sort(members.begin(), members.end());
    }
}

void CSubDMeshConverter::orientComponents()
{
    const WzGeTolerance weld(static_cast<double>(0.001f), static_cast<double>(0.001f));
    for (auto& [component, members] : m_components)
    {
        WzArray<WzGePoint3d> triangles;
        for (const std::int32_t o : members)
        {
            // Faces with more corners add nothing to the triangle list, and a component without
            // triangles keeps the orientation it has.
            if (m_faceTable[std::size_t(o)] != 3) continue;
            for (int k = 1; k <= 3; ++k) triangles.append(m_mesh.positions[std::size_t(m_faceTable[std::size_t(o + k)])]);
        }
        if (triangles.isEmpty()) continue;
        double volume = 0.0;
        bool closed = false;
        // A negative volume means the triangles face inwards. Written with the negation, the test
        // also passes over a volume that is zero or not a number.
        if (geTriangleMeshVolume(triangles, volume) != kGeOk || !(volume < 0.0)) continue;
        // The sign of the volume tells inside from outside only for a closed mesh.
        if (geIsClosedTriangleMesh(triangles, closed, weld) != kGeOk || !closed) continue;
        // All members are turned together, so shared edges still run in opposite directions in
        // their two faces.
        for (const std::int32_t o : members) reverseFace(o);
    }
}

std::int32_t CSubDMeshConverter::edgeNumber(std::int32_t a, std::int32_t b)
{
    // The number is the edge's position among the pairs: with 8 entries stored, a new edge gets
    // number 4. Pairs, numbers and the m_edges slots must grow together, or later lookups would
    // hit the wrong edge.
    const auto [it, added] = m_pairNumber.try_emplace(subdEdgeKey(a, b), static_cast<std::int32_t>(m_edgePairs.size() / 2));
    if (added)
    {
        m_edgePairs.push_back(a);
        m_edgePairs.push_back(b);
        m_edges.push_back(nullptr);
    }
    return it->second;
}

Edge* CSubDMeshConverter::makeStraightEdge(std::int32_t from, std::int32_t to)
{
    const WzGePoint3d& s = m_mesh.positions[std::size_t(from)];
    const WzGePoint3d& t = m_mesh.positions[std::size_t(to)];
    Curve* pCurve = createCurveRecord(&m_file, WzGeLineSeg3d(s, t));
    // Vertices are indexed like positions, so edges that meet at a position share one vertex
    // record.
    return new Edge(pCurve, m_vertices[std::size_t(from)], m_vertices[std::size_t(to)], 0);
}

// Ears are cut off while the rest is not planar: the ear at the corner whose
// neighbours are closest (the first on ties), along a new diagonal.
bool CSubDMeshConverter::splitIntoPlanarPieces(Polygon corners, Polygon edgeNumbers,
                                               std::vector<std::pair<Polygon, Polygon>>& out)
{
    std::vector<WzGePoint3d> points;
    const auto status = [&](const Polygon& c) {
        points.clear();
        for (const std::int32_t i : c) points.push_back(m_mesh.positions[std::size_t(i)]);
        WzGePlane plane;
        return geFitPlaneToPoints(points.data(), static_cast<std::int32_t>(points.size()), plane,
                                  WzGeSettings::defaultTolerance);
    };
    // Each face adds to an allowance shared by the whole mesh and each cut takes the number of
    // corners left, so what simple faces do not use is there for later ones.
    m_earCuttingLeft += kEarCuttingPerCorner * static_cast<std::int64_t>(corners.size());
    bool firstCut = true;
    for (;;)
    {
        const WzGeStatus s = status(corners);
        if (s == kGeOk)
        {
            out.emplace_back(std::move(corners), std::move(edgeNumbers));
            return true;
        }
        const std::size_t n = corners.size();
        // A cut can only help with points that are not coplanar. Any other failed fit, or a
        // triangle that fails, refuses the face.
        if (s != kGeNonCoplanar || n < 4) return false;
        // Before the first cut, every cut the face may need (down to a
        // triangle, each visiting the corners left) must fit what is left of
        // the mesh's budget, so a face too large is refused untouched.
        const auto left = static_cast<std::int64_t>(n);
        // Six corners need at most 6 + 5 + 4 = 15 for their cuts; the test asks for 6 * 7 / 2 =
        // 21, so it covers them.
        if (firstCut && left * (left + 1) / 2 > m_earCuttingLeft) return false;
        firstCut = false;
        m_earCuttingLeft -= left;
        std::size_t k = 0;
        double best = std::numeric_limits<double>::infinity();
        // Stopping at n - 2 keeps k + 1 a valid index for the erasures below. Only the ear's third
        // corner may wrap round to corner 0.
        for (std::size_t i = 0; i + 1 < n; ++i)
        {
            const WzGePoint3d& p = m_mesh.positions[std::size_t(corners[i])];
            const WzGePoint3d& q = m_mesh.positions[std::size_t(corners[(i + 2) % n])];
            const WzGeVector3d d = q - p;
            const double d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            if (d2 < best)
            {
                best = d2;
                k = i;
            }
        }
        // Diagonals count down from -1 while real edges are numbered from 0 up, so the sign alone
        // tells makeMeshFace which kind it has.
        const std::int32_t diagonal = m_nextDiagonalId--;
        const Polygon ear = {corners[k], corners[k + 1], corners[(k + 2) % n]};
        const Polygon earEdges = {edgeNumbers[k], edgeNumbers[k + 1], diagonal};
        // An ear with its corners in a line has no plane, and then the whole face is refused.
        if (status(ear) != kGeOk) return false;
        out.emplace_back(ear, earEdges);
        // The diagonal takes the place of the two edges cut off. For corners A B C D with edges 0
        // 1 2 3 and k = 0, the ear is A B C with edges 0, 1, -1 and the rest is A C D with edges
        // -1, 2, 3. Edge k still starts at corner k.
        edgeNumbers[k] = diagonal;
        edgeNumbers.erase(edgeNumbers.begin() + std::ptrdiff_t(k + 1));
        corners.erase(corners.begin() + std::ptrdiff_t(k + 1));
    }
}

bool CSubDMeshConverter::makeMeshFace(const Polygon& corners, const Polygon& edgeNumbers, std::size_t component,
                                      std::int32_t colourSlot, std::int32_t materialSlot)
{
    // Diagonal ids are unique within one face only, so the counter restarts here and the list of
    // diagonal edges is emptied before the pieces are built.
    m_nextDiagonalId = -1;
    std::vector<std::pair<Polygon, Polygon>> pieces;
    if (!splitIntoPlanarPieces(corners, edgeNumbers, pieces)) return false;
    m_diagonals.clear();
    std::vector<Coedge*> coedges;
    std::vector<WzGePoint3d> points;
    for (const auto& [c, e] : pieces)
    {
        const std::size_t n = c.size();
        coedges.clear();
        points.clear();
        for (std::size_t k = 0; k < n; ++k)
        {
            const std::int32_t from = c[k], to = c[(k + 1) % n];
            points.push_back(m_mesh.positions[std::size_t(from)]);
            if (e[k] < 0)
            {
                const std::int32_t id = e[k];
                const auto it = std::find_if(m_diagonals.begin(), m_diagonals.end(),
                                             [id](const DiagonalEdge& d) { return d.id == id; });
                if (it != m_diagonals.end())
                {
                    // The second piece on a diagonal runs it the other way: in the split of A B C
                    // D the ear goes C to A and the rest A to C. The shared edge is therefore used
                    // reversed.
                    coedges.push_back(new Coedge(it->pEdge, 1));
                    continue;
                }
                Edge* pEdge = makeStraightEdge(from, to);
                m_diagonals.push_back({e[k], pEdge});
                coedges.push_back(new Coedge(pEdge, 0));
                continue;
            }
            const std::size_t number = std::size_t(e[k]);
            const std::int32_t s = m_edgePairs[2 * number], t = m_edgePairs[2 * number + 1];
            // Edges are made at first use and then shared by the faces that meet there. A listed
            // pair that no face uses gets no edge record.
            if (!m_edges[number]) m_edges[number] = makeStraightEdge(s, t);
            // The sense compares the corner order with the stored pair: for the pair (3,7), a face
            // going from 3 to 7 gets 0 and one going from 7 to 3 gets 1.
            coedges.push_back(new Coedge(m_edges[number], (from == s && to == t) ? 0 : 1));
        }
        // The plane through the piece, its normal turned to follow the
        // corner order by the right-hand rule.
        WzGePlane plane;
        if (geFitPlaneToPoints(points.data(), static_cast<std::int32_t>(n), plane, WzGeSettings::defaultTolerance) !=
            kGeOk)
            return false;
        const WzGeVector3d winding = (points[1] - points[0]).crossProduct(points[2] - points[1]);
        // If the first three corners lie in a line there is no winding to compare the normal with,
        // and the face is refused.
        if (winding.isZeroLength()) return false;
        const WzGeVector3d N = winding.normal();
        WzGeVector3d normal = plane.normal();
        // With a winding along (0,0,1), a fitted normal of (0,0,-1) is flipped; one that already
        // agrees is kept.
        if (normal.isEqualTo(-N, WzGeTolerance(0.001, 0.001))) normal = -normal;
        addFace(coedges, plane.pointOnPlane(), normal, points, component, colourSlot, materialSlot);
    }
    return true;
}

void CSubDMeshConverter::addFace(const std::vector<Coedge*>& coedges, const WzGePoint3d& root,
                                 const WzGeVector3d& normal, const std::vector<WzGePoint3d>& corners,
                                 std::size_t component, std::int32_t colourSlot, std::int32_t materialSlot)
{
    auto* pLoop = new Loop(coedges.data(), coedges.size());
    if (!m_pBody) m_pBody = new Body(&m_file);
    // Lumps are created up to the component's index. The first is hung on the body and each later
    // one is linked after the one before, so the index into m_lumps stays the component number.
    while (m_lumps.size() <= component)
    {
        auto* pLump = new Lump(m_pBody);
        if (m_lumps.empty()) m_pBody->setLump(pLump);
        else m_lumps.back()->insertAfter(pLump);
        m_lumps.push_back(pLump);
    }
    Lump* pLump = m_lumps[component];

    auto* pSurface = new Plane(&m_file, root, normal);
    PlaneDef& def = pSurface->definition();
    // The limits start inside out, so the first corner sets all four of them.
    double u0 = std::numeric_limits<double>::max(), u1 = -u0, v0 = u0, v1 = -u0;
    for (const WzGePoint3d& p : corners)
    {
        // Measured from the plane record's own root and axes, since the ranges are in that
        // record's parameters. Corners at u = 0, 2, 2, 0 give the range 0 to 2.
        const WzGeVector3d d = p - def.root();
        const double u = d.dotProduct(def.uAxis()), v = d.dotProduct(def.vAxis());
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
    }
    def.setRanges(WzGeInterval(u0, u1, 1e-12), WzGeInterval(v0, v1, 1e-12));

    auto* pFace = new Face(pLoop, pSurface);
    Shell* pShell = pLump->shell();
    // A component has one shell. Its first face creates the shell and links it with the lump both
    // ways; later faces join the chain of the shell's first face.
    if (pShell && pShell->face()) pShell->face()->insertAfter(pFace);
    else
    {
        pShell = new Shell(pFace);
        pShell->setLump(pLump);
        pLump->setShell(pShell);
    }
    pFace->setDoubleSided(m_openSurface);

    if (colourSlot >= 0)
    {
        const std::uint32_t face = m_mesh.coloredFaces[std::size_t(colourSlot)];
        // The slot leads to a mesh face number, and that number indexes the appearances. If it is
        // out of range or its entry is null, the face gets no colour.
        if (face < m_mesh.appearances.size() && m_mesh.appearances[face])
        {
            const FaceAppearance& a = *m_mesh.appearances[face];
            const auto kinds = static_cast<std::uint32_t>(a.colorKinds);
            pFace->setColor(a.trueColor, static_cast<std::uint16_t>(a.colorIndex), false, false, kinds);
            // The edges are coloured with the face, so an edge between two coloured faces is set
            // again by the one built later.
            for (Coedge* pCoedge : coedges)
                pCoedge->edge()->setColor(a.trueColor, static_cast<std::uint16_t>(a.colorIndex), false, false, kinds);
        }
    }
    if (materialSlot >= 0)
    {
        const std::uint32_t face = m_mesh.materialFaces[std::size_t(materialSlot)];
        if (face < m_mesh.appearances.size() && m_mesh.appearances[face])
            pFace->setMaterial(m_mesh.appearances[face]->materialId);
    }
}

std::int32_t CSubDMeshConverter::convert()
{
    if (!checkInput()) return eInvalidInput;
    if (buildFaceTable() != 0) return eInvalidContextOfExecution;
    collectComponents();
    orientComponents();
    // Made before any face, so a mesh without faces yields a body without lumps and still returns
    // eOk.
    m_pBody = new Body(&m_file);
    for (std::size_t i = 0; i < m_edgePairs.size() / 2; ++i)
        m_pairNumber.try_emplace(subdEdgeKey(m_edgePairs[2 * i], m_edgePairs[2 * i + 1]), static_cast<std::int32_t>(i));
    m_edges.assign(m_edgePairs.size() / 2, nullptr);
    m_vertices.reserve(m_mesh.positions.size());
    // Positions that no face uses get a vertex as well, which keeps the vertex and position
    // indices equal.
    for (const WzGePoint3d& p : m_mesh.positions) m_vertices.push_back(makeVertexAt(&m_file, p));

    Polygon corners, edgeNumbers;
    for (const auto& [component, members] : m_components)
        for (const std::int32_t o : members)
        {
            const std::int32_t n = m_faceTable[std::size_t(o)];
            // Corners come from the table and not from the mesh, because the orientation stages
            // may have reversed them.
            corners.assign(m_faceTable.begin() + o + 1, m_faceTable.begin() + o + 1 + n);
            edgeNumbers.clear();
            for (std::int32_t k = 0; k < n; ++k) edgeNumbers.push_back(edgeNumber(corners[std::size_t(k)], corners[std::size_t((k + 1) % n)]));
            // The last two arguments are the colour and material slots at the end of the record, o
            // + 7 and o + 8 for a triangle. One face that cannot be built ends the whole
            // conversion.
            if (!makeMeshFace(corners, edgeNumbers, component, m_faceTable[std::size_t(o + 2 * n + 1)],
                              m_faceTable[std::size_t(o + 2 * n + 2)]))
                return eInvalidInput;
        }
    return eOk;
}

std::int32_t convertSubDMesh(File& file, const SubDMeshData& mesh, bool openSurface)
{
    file.clear();
    try
    {
        CSubDMeshConverter converter(file, mesh, openSurface);
        const std::int32_t result = converter.convert();
        // Covers failures reported by return value; those thrown are handled in the catch block,
        // so both kinds leave the file empty.
        if (result != 0) file.clear();
        return result;
    }
    catch (...)
    {
        // Whatever failed (a record that cannot be made, the geometry
        // library's error, memory), the half-built model is dropped and the
        // caller told.
        file.clear();
        return eInvalidInput;
    }
}
} // namespace ACIS
