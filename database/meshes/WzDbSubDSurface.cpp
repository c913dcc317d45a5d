/*
 * Refines a control mesh by repeated subdivision and carries face and edge data along. prepare
 * fills the face data from the overrides, copies the mesh, fixes the number of steps under the
 * face cap and then calls subdivideOnce that many times. The face list is flat: a corner count,
 * then that many vertex indices, then the next count. A "position" is an index into this list, and
 * the edge table and the edge point numbers are arrays over positions. A step reads the members,
 * builds new arrays beside them and moves these in at its very end, where they become the input of
 * the next step.
 */
#include "database/meshes/WzDbSubDSurface.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "database/meshes/WzDbSubDMeshImpl.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// A vertex pair as a key: directed (from, to) or, ordered smaller first,
// undirected.
std::uint64_t subdDirectedKey(std::int32_t from, std::int32_t to)
{
    // The casts through uint32 keep a negative index from spreading its sign bits over the other
    // half. The pair (2, 5) becomes 2 * 2^32 + 5 and so differs from (5, 2).
    return (std::uint64_t(std::uint32_t(from)) << 32) | std::uint32_t(to);
}
std::uint64_t subdEdgeKey(std::int32_t a, std::int32_t b)
{
    // An edge listed as 5-2 and a corner running 2 to 5 both give the key of (2, 5).
    return a < b ? subdDirectedKey(a, b) : subdDirectedKey(b, a);
}

// A crease after one step: a positive crease loses 1, the others (sharp
// for ever below zero, smooth at zero) stay.
double subdNextCrease(double crease) { return crease > 0.0 ? crease - 1.0 : crease; }

WzGePoint3d subdSum(const WzGePoint3d& a, const WzGePoint3d& b) { return WzGePoint3d(a.x + b.x, a.y + b.y, a.z + b.z); }
WzGePoint3d subdScaled(const WzGePoint3d& a, double s) { return WzGePoint3d(a.x * s, a.y * s, a.z * s); }

// A face corner by the directed edge it starts: sorted by edge, then by
// position, the corners running one directed edge make one run in
// face-list order.
struct SubDCorner
{
    std::uint64_t key;
    std::int32_t position;
};

// What a step no longer needs goes before the next array is made.
template <class T>
void subdRelease(T& container)
{
    // Swapping with an empty temporary frees the storage at once; clear() would keep the capacity
    // allocated.
    T().swap(container);
}

// One entry per position of the face list (count slots included).
struct SubDEdgeTable
{
    // The position of the corner that runs the same edge the other way in another face, -1 on a
    // border.
    std::vector<std::int32_t> twin;
    std::vector<std::int32_t> adjacentFace;
    // 0 where no listed edge runs along the position.
    std::vector<std::int32_t> id;
    std::vector<double> crease;
};
} // namespace

std::size_t WzDbSubDSurface::faceCount(const std::vector<std::int32_t>& list)
{
    // A list that does not name its faces counts up to its first bad count.
    std::size_t faces = 0;
    // In {4, 0,1,2,3, 3, 0,1,4} the walk goes from 0 to 5 to 9 and counts two faces. Stopping at a
    // count of zero or less keeps a negative one from being cast to a huge step.
    for (std::size_t i = 0; i < list.size() && list[i] > 0; i += 1 + std::size_t(list[i])) ++faces;
    return faces;
}

std::size_t WzDbSubDSurface::facesAfterStep(const std::vector<std::int32_t>& list)
{
    std::size_t corners = 0;
    // Each corner becomes one quad, so a quad and a triangle make 7. A count that runs past the
    // end is cut to what is there: {4, 0, 1} adds 2.
    for (std::size_t i = 0; i < list.size() && list[i] > 0; i += 1 + std::size_t(list[i]))
        corners += std::min(std::size_t(list[i]), list.size() - i - 1);
    return corners;
}

// The reset drops everything an earlier call left. Face data is filled before the level is looked
// at, so a level above kMaxLevel can return with markers and overrides but without vertices or
// faces.
void WzDbSubDSurface::prepare(const WzDbSubDMeshImpl& mesh, const WzCmEntityColor& color,
                              const WzDbObjectId& material, std::uint32_t transparency)
{
    *this = WzDbSubDSurface();
    // Face data: face i has marker 8i + 1; overrides of face markers set
    // that face's entries.
    faceData.defaultColor = color;
    faceData.defaultMaterial = material;
    faceData.defaultTransparency = transparency;
    const std::size_t faces = faceCount(mesh.m_faceList);
    faceData.markers.reserve(faces);
    for (std::size_t i = 0; i < faces; ++i) faceData.markers.push_back(std::int64_t(8 * i + 1));
    for (const WzDbSubDMeshOverride& o : mesh.m_overrides)
    {
        // Marker 17 leaves remainder 1 and names face 2; marker 10 leaves 2, names no face and is
        // skipped.
        if (o.marker < 1 || o.marker % 8 != 1) continue;
        const std::size_t face = std::size_t((o.marker - 1) / 8);
        if (face >= faces) continue;
        for (const WzDbSubDMeshOverrideValue& v : o.values)
            switch (v.type())
            {
            case WzDbSubDMeshOverrideValue::kColor:
            {
                // The array comes into being with the first override, so an empty one means that
                // no face differs from the default. A later override of the same face replaces the
                // earlier one.
                if (faceData.colors.empty()) faceData.colors.assign(faces, color);
                const WzCmColor c = v.color();
                faceData.colors[face] = WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) |
                                                        (std::uint32_t(c.red()) << 16) |
                                                        (std::uint32_t(c.green()) << 8) | c.blue());
                break;
            }
            case WzDbSubDMeshOverrideValue::kMaterial:
                if (faceData.materials.empty()) faceData.materials.assign(faces, material);
                faceData.materials[face] = v.materialId();
                break;
            case WzDbSubDMeshOverrideValue::kTransparency:
                if (faceData.transparencies.empty()) faceData.transparencies.assign(faces, transparency);
                faceData.transparencies[face] = std::uint32_t(v.int32Value());
                break;
            default: break;
            }
    }
    const int level = mesh.m_subdivisionLevel;
    // This test comes before the one for kMaxLevel, so a mesh with vertex colours gives its
    // control mesh at any level.
    if (level == 0 || !mesh.m_vertexColors.empty())
    {
        vertices = mesh.m_vertices;
        faceList = mesh.m_faceList;
        return;
    }
    if (level > kMaxLevel) return;
    vertices = mesh.m_vertices;
    faceList = mesh.m_faceList;
    const std::size_t edges = mesh.m_edges.size() / 2;
    edgeData.vertices = mesh.m_edges;
    edgeData.creases = mesh.m_edgeCreases;
    // Pads missing creases with smooth ones or cuts surplus ones, so that there is one crease per
    // edge.
    edgeData.creases.resize(edges, 0.0);
    edgeData.ids.reserve(edges);
    // The ids pass unchanged to the halves in later steps, so id - 1 still gives the control edge
    // after several splits.
    for (std::size_t k = 0; k < edges; ++k) edgeData.ids.push_back(std::int32_t(k + 1));
    refined = true;
    const int within = stepsWithinCap(faceList, level);
    capped = within < level;
    // The member itself is the loop counter, so it holds the number of completed steps even when
    // one throws. Only WzError is translated; other exceptions pass through.
    for (; steps < within; ++steps)
    {
        try
        {
            subdivideOnce();
        }
        catch (const WzError&)
        {
            throw WzError(eNotImplementedYet);
        }
    }
}

int WzDbSubDSurface::stepsWithinCap(const std::vector<std::int32_t>& list, int level)
{
    // The first step makes one quad per face corner, every later one four
    // per quad.
    std::uint64_t faces = facesAfterStep(list);
    int steps = 0;
    // faces holds what the step about to be counted would make. 300,000 corners at level 4 give
    // 300,000, then 1,200,000, then 4,800,000, which is over the cap, so 2 steps are returned.
    for (; steps < level && faces <= kMaxFaces; ++steps) faces *= 4;
    return steps;
}

void WzDbSubDSurface::subdivideOnce()
{
    // F and V are references to the members, so the members must stay untouched until nothing
    // reads F or V any more.
    const std::vector<std::int32_t>& F = faceList;
    const std::vector<WzGePoint3d>& V = vertices;
    const std::size_t positions = F.size();
    // Positions and vertex numbers are stored as int32 with -1 for "none", so larger lists cannot
    // be handled.
    if (positions >= std::size_t(INT32_MAX) || V.size() >= std::size_t(INT32_MAX)) throw WzError(eInvalidIndex);
    // Face starts (the count slot of each face) and the face of every
    // position.
    std::vector<std::int32_t> starts;
    std::vector<std::int32_t> faceOf(positions, -1);
    for (std::size_t i = 0; i < positions; i += 1 + std::size_t(F[i]))
    {
        const std::int32_t n = F[i];
        // Checked once here, so the loops below can use the counts without bounds tests. A count
        // of -1 would otherwise add zero to i and the walk would stand still.
        if (n < 1 || std::size_t(n) > positions - i - 1) throw WzError(eInvalidIndex);
        for (std::int32_t k = 0; k <= n; ++k) faceOf[i + std::size_t(k)] = std::int32_t(starts.size());
        starts.push_back(std::int32_t(i));
    }
    const std::size_t faces = starts.size();
    // Wraps the corner number round the face in both directions: with n = 4, k = 4 gives corner 0
    // and k = -1 gives corner 3.
    const auto at = [&](std::size_t face, std::int32_t k) -> std::size_t {
        const std::int32_t n = F[std::size_t(starts[face])];
        return std::size_t(starts[face]) + 1 + std::size_t(((k % n) + n) % n);
    };
    // Called for every corner while the corner array is built; after that, the steps below index V
    // with entries of F directly.
    const auto vertexAt = [&](std::size_t position) -> std::int32_t {
        const std::int32_t v = F[position];
        if (v < 0 || std::size_t(v) >= V.size()) throw WzError(eInvalidIndex);
        return v;
    };

    // The edges by their vertex pair in either order: the first one listed.
    std::unordered_map<std::uint64_t, std::int32_t> edgeIndex;
    edgeIndex.reserve(edgeData.ids.size());
    const std::size_t listed = std::min({edgeData.ids.size(), edgeData.creases.size(), edgeData.vertices.size() / 2});
    // emplace leaves an existing key alone, which is what makes the first of several equal edges
    // count.
    for (std::size_t e = 0; e < listed; ++e)
        edgeIndex.emplace(subdEdgeKey(edgeData.vertices[2 * e], edgeData.vertices[2 * e + 1]), std::int32_t(e));

    // The corners by directed edge, in face-list order within each run
    // (sorted arrays: a hash map of the runs takes three times the memory),
    // and per run, at its first corner, the next corner a twin search may
    // still take and whether any of its corners found a twin.
    std::vector<SubDCorner> corners;
    corners.reserve(positions - faces);
    for (std::size_t f = 0; f < faces; ++f)
        for (std::int32_t k = 0, n = F[std::size_t(starts[f])]; k < n; ++k)
        {
            const std::size_t p = at(f, k);
            corners.push_back({subdDirectedKey(vertexAt(p), vertexAt(at(f, k + 1))), std::int32_t(p)});
        }
    // std::sort does not keep the order of equal elements, so the position is compared too; the
    // choice of twins depends on it.
    std::sort(corners.begin(), corners.end(), [](const SubDCorner& a, const SubDCorner& b) {
        return a.key != b.key ? a.key < b.key : a.position < b.position;
    });
    // Gives the index of the first corner of a run, or corners.size() when no corner runs that
    // edge in that direction.
    const auto runOf = [&corners](std::uint64_t key) -> std::size_t {
        const auto found = std::lower_bound(corners.begin(), corners.end(), key,
                                            [](const SubDCorner& c, std::uint64_t k) { return c.key < k; });
        return found != corners.end() && found->key == key ? std::size_t(found - corners.begin()) : corners.size();
    };
    std::vector<std::int32_t> cursor(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) cursor[i] = std::int32_t(i);
    std::vector<std::uint8_t> twinned(corners.size(), 0);

    // 1. The edge table: twins in later faces, adjacent faces, and the id
    // and crease of the listed edge each position runs along.
    SubDEdgeTable t;
    t.twin.assign(positions, -1);
    t.adjacentFace.assign(positions, -1);
    t.id.assign(positions, 0);
    t.crease.assign(positions, 0.0);
    // With faces (0,1,2,3) and (1,0,4,5), the corner 0 to 1 of the first finds 1 to 0 in the
    // second. Faces running an edge in the same direction do not pair with each other, and of
    // three faces at one edge at most two pair; a corner left over counts as a border.
    for (std::size_t f = 0; f < faces; ++f)
    {
        const std::int32_t n = F[std::size_t(starts[f])];
        const std::size_t faceEnd = std::size_t(starts[f]) + std::size_t(n);
        for (std::int32_t k = 0; k < n; ++k)
        {
            const std::size_t p = at(f, k);
            // Paired from an earlier face, which also set its crease and id.
            if (t.twin[p] >= 0) continue;
            const std::int32_t u = F[p], v = F[at(f, k + 1)];
            std::int32_t q = -1;
            // Every position before the cursor is in an earlier face or
            // already paired, so the cursor only moves on.
            const std::uint64_t back = subdDirectedKey(v, u);
            const std::size_t run = runOf(back);
            if (run < corners.size())
            {
                std::size_t r = std::size_t(cursor[run]);
                // Positions up to faceEnd belong to this face or an earlier one, so a face never
                // becomes its own neighbour.
                while (r < corners.size() && corners[r].key == back &&
                       (std::size_t(corners[r].position) <= faceEnd || t.twin[std::size_t(corners[r].position)] >= 0))
                    ++r;
                if (r < corners.size() && corners[r].key == back)
                {
                    q = corners[r].position;
                    ++r;
                }
                // Stored even when no twin was found, so that corners once passed are not walked
                // again by the next search in this run.
                cursor[run] = std::int32_t(r);
            }
            const auto known = edgeIndex.find(subdEdgeKey(u, v));
            if (known != edgeIndex.end())
            {
                const std::size_t e = std::size_t(known->second);
                t.crease[p] = edgeData.creases[e];
                t.id[p] = edgeData.ids[e];
                if (q >= 0)
                {
                    t.crease[std::size_t(q)] = edgeData.creases[e];
                    t.id[std::size_t(q)] = edgeData.ids[e];
                }
            }
            if (q >= 0)
            {
                t.twin[p] = q;
                t.twin[std::size_t(q)] = std::int32_t(p);
                t.adjacentFace[p] = faceOf[std::size_t(q)];
                t.adjacentFace[std::size_t(q)] = std::int32_t(f);
                twinned[runOf(subdDirectedKey(u, v))] = 1;
                twinned[run] = 1;
            }
        }
    }
    subdRelease(faceOf);

    // 2. Creased edges at each vertex: listed edges with a crease that run
    // along a paired position in the direction listed.
    std::vector<std::int32_t> creased(V.size(), 0);
    // Creased border edges are left out here because their run has no paired corner; borders are
    // counted in boundary instead.
    for (std::size_t e = 0; e < listed; ++e)
    {
        if (edgeData.creases[e] == 0.0) continue;
        const std::int32_t a = edgeData.vertices[2 * e], b = edgeData.vertices[2 * e + 1];
        if (a < 0 || b < 0 || std::size_t(a) >= V.size() || std::size_t(b) >= V.size()) continue;
        const std::size_t run = runOf(subdDirectedKey(a, b));
        if (run == corners.size() || !twinned[run]) continue;
        ++creased[std::size_t(a)];
        ++creased[std::size_t(b)];
    }
    subdRelease(corners);
    subdRelease(cursor);
    subdRelease(twinned);
    subdRelease(edgeIndex);

    // 3. Face points.
    std::vector<WzGePoint3d> facePoints(faces);
    for (std::size_t f = 0; f < faces; ++f)
    {
        const std::int32_t n = F[std::size_t(starts[f])];
        WzGePoint3d s(0, 0, 0);
        for (std::int32_t k = 0; k < n; ++k) s = subdSum(s, V[std::size_t(F[at(f, k)])]);
        facePoints[f] = subdScaled(s, 1.0 / n);
    }

    // 4. Edge points, shared by twins, in the order first met.
    std::vector<std::int32_t> edgePoint(positions, -1);
    std::vector<WzGePoint3d> edgePoints;
    for (std::size_t f = 0; f < faces; ++f)
        for (std::int32_t k = 0, n = F[std::size_t(starts[f])]; k < n; ++k)
        {
            const std::size_t p = at(f, k);
            const std::int32_t twin = t.twin[p];
            // Whichever twin is met first makes the point and the other takes over its number.
            // Without this the surface would come apart along the edge.
            if (twin >= 0 && edgePoint[std::size_t(twin)] >= 0)
            {
                edgePoint[p] = edgePoint[std::size_t(twin)];
                continue;
            }
            const WzGePoint3d& a = V[std::size_t(F[p])];
            const WzGePoint3d& b = V[std::size_t(F[at(f, k + 1)])];
            const std::int32_t adjacent = t.adjacentFace[p];
            WzGePoint3d point;
            // With both ends at height 0 and both face points at height 2, a smooth edge gets a
            // point at height 1; a creased or border edge keeps its midpoint at 0. The crease's
            // size does not matter here, only whether it is zero.
            if (t.crease[p] != 0.0 || adjacent < 0)
                point = subdScaled(subdSum(a, b), 0.5);
            else
                point = subdScaled(subdSum(subdSum(a, b), subdSum(facePoints[f], facePoints[std::size_t(adjacent)])),
                                   0.25);
            edgePoint[p] = std::int32_t(edgePoints.size());
            edgePoints.push_back(point);
        }

    // 5. Vertex points.
    std::vector<std::int32_t> valence(V.size(), 0), boundary(V.size(), 0);
    std::vector<WzGePoint3d> S(V.size(), WzGePoint3d(0, 0, 0)), B(S), R(S);
    for (std::size_t f = 0; f < faces; ++f)
        for (std::int32_t k = 0, n = F[std::size_t(starts[f])]; k < n; ++k)
        {
            const std::size_t p = at(f, k);
            const std::size_t u = std::size_t(F[p]), v = std::size_t(F[at(f, k + 1)]);
            // A corner counts the edge leaving u. The edge arriving at u is normally counted by
            // the neighbouring face, where it leaves u, so it is added here only on a border. The
            // corner of a lone quad thus gets 1 + 1 = 2.
            ++valence[u];
            if (t.adjacentFace[at(f, k - 1)] < 0) ++valence[u];
            S[u] = subdSum(S[u], subdSum(facePoints[f], V[v]));
            // No paired corner will serve the other end of a border edge, so both ends are updated
            // from here. A creased inner edge needs only u, since its twin adds the other end.
            if (t.adjacentFace[p] < 0)
            {
                ++boundary[u];
                ++boundary[v];
                B[u] = subdSum(B[u], V[v]);
                B[v] = subdSum(B[v], V[u]);
            }
            if (t.crease[p] != 0.0) R[u] = subdSum(R[u], V[v]);
        }
    std::vector<WzGePoint3d> out;
    out.reserve(V.size() + faces + edgePoints.size());
    for (std::size_t i = 0; i < V.size(); ++i)
    {
        const double n = valence[i];
        const int K = boundary[i], m = creased[i];
        const WzGePoint3d& v = V[i];
        // Inside, with n = 4, a vertex at height 1 among neighbours at 0 has four face points at
        // 0.25, so S is 1 and the result is 0.5 + 1/16 = 0.5625. On a plain border or along two
        // creases, only the two neighbours on that line pull, with 1/8 each. Everything else stays
        // in place: corners of valence 2, three or more creases, creases meeting a border, and
        // vertices without faces, for which n > 0 prevents a division by zero.
        if (n > 0 && K == 0 && (m == 0 || m == 1))
            out.push_back(subdSum(subdScaled(v, (n - 2.0) / n), subdScaled(S[i], 1.0 / (n * n))));
        else if (m == 0 && K == 2 && n > 2)
            out.push_back(subdSum(subdScaled(v, 0.75), subdScaled(B[i], 0.125)));
        else if (m == 2 && K == 0)
            out.push_back(subdSum(subdScaled(v, 0.75), subdScaled(R[i], 0.125)));
        else
            out.push_back(v);
    }
    // New vertices come in the order old vertices, face points, edge points. A cube has 8 + 6 + 12
    // = 26, with face points from 8 and edge points from 14.
    const std::int32_t firstFacePoint = std::int32_t(V.size());
    const std::int32_t firstEdgePoint = std::int32_t(V.size() + faces);
    out.insert(out.end(), facePoints.begin(), facePoints.end());
    out.insert(out.end(), edgePoints.begin(), edgePoints.end());
    subdRelease(valence);
    subdRelease(boundary);
    subdRelease(creased);
    subdRelease(S);
    subdRelease(B);
    subdRelease(R);
    subdRelease(facePoints);
    subdRelease(edgePoints);
    subdRelease(t.adjacentFace);

    // 6-8. The quads, one per position, the halves of the listed edges and
    // the face data following the faces.
    std::vector<std::int32_t> quads;
    quads.reserve(5 * (positions - faces));
    EdgeData halves;
    FaceData data;
    data.defaultColor = faceData.defaultColor;
    data.defaultMaterial = faceData.defaultMaterial;
    data.defaultTransparency = faceData.defaultTransparency;
    const auto listHalf = [&halves](std::int32_t from, std::int32_t to, std::int32_t id, double crease) {
        halves.ids.push_back(id);
        halves.creases.push_back(crease);
        halves.vertices.push_back(from);
        halves.vertices.push_back(to);
    };
    for (std::size_t f = 0; f < faces; ++f)
        for (std::int32_t k = 0, n = F[std::size_t(starts[f])]; k < n; ++k)
        {
            // The quad of corner k surrounds the vertex at the end of its edge, not the start: the
            // first quad of triangle 0, 1, 2 surrounds vertex 1. It keeps the winding of its face,
            // so neighbouring quads still run shared edges in opposite directions and can be
            // paired in the next step.
            const std::size_t pq = at(f, k), qr = at(f, k + 1);
            const std::int32_t q = F[qr];
            const std::int32_t ePQ = firstEdgePoint + edgePoint[pq], eQR = firstEdgePoint + edgePoint[qr];
            quads.insert(quads.end(), {4, ePQ, q, eQR, firstFacePoint + std::int32_t(f)});
            const double cPQ = subdNextCrease(t.crease[pq]), cQR = subdNextCrease(t.crease[qr]);
            // An inner edge QR gets one half from each of its two faces through the line below. A
            // border edge has only one face, so its second half is listed here. Both halves run
            // the way the new quad does, which is the direction the crease count of the next step
            // looks up.
            if ((t.id[pq] != 0 || cPQ != 0.0) && t.twin[pq] < 0) listHalf(ePQ, q, t.id[pq], cPQ);
            if (t.id[qr] != 0 || cQR != 0.0) listHalf(q, eQR, t.id[qr], cQR);
            // The optional arrays are empty when nothing is overridden, and the size tests keep
            // them empty.
            if (f < faceData.markers.size()) data.markers.push_back(faceData.markers[f]);
            if (f < faceData.colors.size()) data.colors.push_back(faceData.colors[f]);
            if (f < faceData.materials.size()) data.materials.push_back(faceData.materials[f]);
            if (f < faceData.transparencies.size()) data.transparencies.push_back(faceData.transparencies[f]);
        }
    vertices = std::move(out);
    faceList = std::move(quads);
    edgeData = std::move(halves);
    faceData = std::move(data);
}
