// Output operations: polygons to shells, quads and faces to triangles, index
// checks, faces as polygons with their edge numbers.

#include <cmath>

#include "SimplifierFixture.h"
#include "runtime/errors/WzError.h"

using namespace simplifier_test;

namespace
{
// Area of a triangle in 3D.
double area(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c)
{
    // Half the length of the cross product, so the result is never negative: winding does not
    // matter, and overlapping triangles add up instead of cancelling.
    return (b - a).crossProduct(c - a).length() / 2;
}

WzResult errorOfCall(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    // Reached when nothing was thrown. An exception that is not a WzError passes through and fails
    // the test.
    return eOk;
}

// Points of a plane through (1, 2, 3) spanned by two skew directions.
struct TiltedPlane
{
    WzGeVector3d u = WzGeVector3d(1, 2, -0.5).normal();
    // A cross product with u, so v is perpendicular to it, and both have unit length. Lengths and
    // areas worked out in (s, t) therefore hold in space as well. It reads u, which must stay
    // declared before it.
    WzGeVector3d v = u.crossProduct(WzGeVector3d(0.3, -0.2, 1).normal()).normal();
    WzGePoint3d at(double s, double t) const { return WzGePoint3d(1, 2, 3) + u * s + v * t; }
    WzGeVector3d normal() const { return u.crossProduct(v).normal(); }
};

// Records facePolygonOut with its edge numbers.
class FaceRecorder : public RecordingSimplifier
{
public:
    void facePolygonOut(std::int32_t n, const std::int32_t* idx, const std::int32_t* edges,
                        const WzGeVector3d* pNormal) override
    {
        faces.emplace_back(idx, idx + n);
        // Reads n edge numbers without a null check, so this recorder suits only calls that supply
        // them. The base class is not called, so no triangles follow.
        edgeNumbers.emplace_back(edges, edges + n);
        normals.push_back(pNormal != nullptr);
    }
    std::vector<std::vector<std::int32_t>> faces;
    std::vector<std::vector<std::int32_t>> edgeNumbers;
    std::vector<bool> normals;
};
}  // namespace

TEST_F(SimplifierTest, PolygonOutBySize)
{
    attach();
    // Keeps the polygon whole; otherwise it would arrive as triangles and the face list could not
    // be checked.
    simplifier.recordShells = true;
    const WzGePoint3d p[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    simplifier.polygonOut(2, p);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    EXPECT_EQ(simplifier.outputs[0].kind, Output::kPolyline);
    simplifier.outputs.clear();
    // Points against the winding of p, whose own normal is (0, 0, 1), so a normal computed on the
    // way would be noticed.
    const WzGeVector3d n(0, 0, -1);
    simplifier.polygonOut(3, p, &n);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    EXPECT_EQ(simplifier.outputs[0].faceList, (std::vector<std::int32_t>{3, 0, 1, 2}));
    EXPECT_TRUE(simplifier.outputs[0].hasNormal);
    EXPECT_TRUE(simplifier.outputs[0].normal.isEqualTo(n));
    EXPECT_TRUE(simplifier.acceptsCurvesFor(0x200));
    // 0x1FF has all nine bits below 0x200 set, so the pair of checks shows that none of those is
    // enough.
    EXPECT_FALSE(simplifier.acceptsCurvesFor(0x1FF));
}

TEST_F(SimplifierTest, MeshQuadAndConvexQuad)
{
    attach();
    WzGePoint3d grid[6];
    for (int i = 0; i < 6; ++i)
        grid[i] = WzGePoint3d(i % 3, i / 3, 0);
    simplifier.setVertexData(6, grid);
    // The corners are given row by row, not around the outline: (0, 0), (1, 0), then (1, 1), (2,
    // 1). The two triangles expected below share the edge 1-4 and have the same winding.
    const std::int32_t quad[4] = {0, 1, 4, 5};
    simplifier.meshQuadOut(quad, nullptr);
    ASSERT_EQ(simplifier.outputs.size(), 2u);
    EXPECT_EQ(simplifier.outputs[0].faceList, (std::vector<std::int32_t>{0, 1, 4}));
    EXPECT_EQ(simplifier.outputs[1].faceList, (std::vector<std::int32_t>{5, 4, 1}));

    // A convex quad on a tilted plane: (A, B, C) and (A, C, D).
    const TiltedPlane pl;
    const WzGePoint3d q[4] = {pl.at(0, 0), pl.at(3, -1), pl.at(4, 2), pl.at(-1, 3)};
    simplifier.setVertexData(4, q);
    simplifier.outputs.clear();
    const std::int32_t face[5] = {4, 0, 1, 2, 3};
    simplifier.shellFaceOut(5, face, nullptr);
    ASSERT_EQ(simplifier.outputs.size(), 2u);
    EXPECT_EQ(simplifier.outputs[0].faceList, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(simplifier.outputs[1].faceList, (std::vector<std::int32_t>{0, 2, 3}));
    // No normal was passed in, so the one reported is computed and has to follow the winding of
    // the face.
    EXPECT_NEAR(simplifier.outputs[0].normal.dotProduct(pl.normal()), 1.0, 1e-12);
}

TEST_F(SimplifierTest, ConcaveFacesCoverTheirArea)
{
    attach();
    const TiltedPlane pl;
    struct Case
    {
        std::vector<std::pair<double, double>> pts;
        std::vector<std::int32_t> face;
        double area;
    };
    // The first area is the triangle (0, 0), (4, 0), (2, 4) of 8 less the notch of 2 below B. The
    // L is a 3 by 1 bar plus a 1 by 2 upright, 5 in all.
    const Case cases[] = {
        // Reflex corner at B: the diagonal A-C lies outside.
        {{{0, 0}, {2, 1}, {4, 0}, {2, 4}}, {4, 0, 1, 2, 3}, 6.0},
        // An L of six corners.
        {{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, {6, 0, 1, 2, 3, 4, 5}, 5.0},
    };
    for (const Case& c : cases)
    {
        std::vector<WzGePoint3d> v;
        for (auto [s, t] : c.pts)
            v.push_back(pl.at(s, t));
        simplifier.setVertexData(std::uint32_t(v.size()), v.data());
        simplifier.outputs.clear();
        simplifier.shellFaceOut(std::int32_t(c.face.size()), c.face.data(), nullptr);
        double sum = 0;
        // A cut along the wrong diagonal shows up in the sum: in the first case A-B-C and A-C-D
        // would give 2 + 8 = 10 instead of 6.
        for (const Output& o : simplifier.outputs)
            sum += area(o.points[0], o.points[1], o.points[2]);
        // The list length in the message tells the cases apart: 5 for the quad, 7 for the L.
        EXPECT_NEAR(sum, c.area, 1e-9) << c.face.size();
    }
}

TEST_F(SimplifierTest, GivenNormalAgainstTheWinding)
{
    attach();
    const TiltedPlane pl;
    const WzGePoint3d v[4] = {pl.at(0, 0), pl.at(2, 1), pl.at(4, 0), pl.at(2, 4)};
    simplifier.setVertexData(4, v);
    const WzGeVector3d against = -pl.normal();
    const std::int32_t face[5] = {4, 0, 1, 2, 3};
    simplifier.shellFaceOut(5, face, &against);
    double sum = 0;
    ASSERT_FALSE(simplifier.outputs.empty());
    for (const Output& o : simplifier.outputs)
    {
        // The given normal must come through unchanged, while the sum below shows that the concave
        // face is still cut correctly when that normal opposes its winding.
        EXPECT_TRUE(o.normal.isEqualTo(against));
        sum += area(o.points[0], o.points[1], o.points[2]);
    }
    EXPECT_NEAR(sum, 6.0, 1e-9);
}

TEST_F(SimplifierTest, SquareWithSquareHole)
{
    attach();
    const TiltedPlane pl;
    std::vector<WzGePoint3d> v = {pl.at(0, 0), pl.at(4, 0), pl.at(4, 4), pl.at(0, 4),
                                  pl.at(1, 1), pl.at(1, 3), pl.at(3, 3), pl.at(3, 1)};
    simplifier.setVertexData(8, v.data());
    // The entry -4 opens the hole, whose corners run the opposite way round to the outer square.
    const std::int32_t face[10] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
    simplifier.shellFaceOut(10, face, nullptr);
    double sum = 0;
    for (const Output& o : simplifier.outputs)
    {
        sum += area(o.points[0], o.points[1], o.points[2]);
        // No triangle's centre inside the hole.
        const WzGePoint3d c((o.points[0].x + o.points[1].x + o.points[2].x) / 3,
                            (o.points[0].y + o.points[1].y + o.points[2].y) / 3,
                            (o.points[0].z + o.points[1].z + o.points[2].z) / 3);
        // u and v are perpendicular unit vectors, so these dot products recover the centre's plane
        // coordinates.
        const double s = (c - pl.at(0, 0)).dotProduct(pl.u), t = (c - pl.at(0, 0)).dotProduct(pl.v);
        EXPECT_FALSE(s > 1 + 1e-9 && s < 3 - 1e-9 && t > 1 + 1e-9 && t < 3 - 1e-9) << s << " " << t;
    }
    // The outer 16 less the hole's 4. The sum alone could not tell a covered hole from an equal
    // gap elsewhere, hence the check of the centres as well.
    EXPECT_NEAR(sum, 12.0, 1e-9);
}

TEST_F(SimplifierTest, IndexedOutputsCheckIndices)
{
    attach();
    // A plain simplifier: its own triangle and face outputs read the vertex list.
    WzGiGeometrySimplifier plain;
    plain.setDrawContext(&context);
    const WzGePoint3d v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    plain.setVertexData(3, v);
    // With three vertices, index 3 is the first one past the end. The list serves the triangle,
    // quad, polyline and, from its second entry, the polygon call.
    const std::int32_t bad[4] = {0, 1, 3, 2};
    const std::int32_t negative[3] = {0, -1, 2};
    EXPECT_EQ(errorOfCall([&] { plain.triangleOut(bad, nullptr); }), eInvalidIndex);
    EXPECT_EQ(errorOfCall([&] { plain.triangleOut(negative, nullptr); }), eInvalidIndex);
    EXPECT_EQ(errorOfCall([&] { plain.meshQuadOut(bad, nullptr); }), eInvalidIndex);
    EXPECT_EQ(errorOfCall([&] { plain.indexedPolylineOut(4, bad); }), eInvalidIndex);
    EXPECT_EQ(errorOfCall([&] { plain.facePolygonOut(3, bad + 1, nullptr, nullptr); }), eInvalidIndex);
    // The count promises five corners but only three entries follow, so it must be checked before
    // the corners are read.
    const std::int32_t overlong[4] = {5, 0, 1, 2};
    EXPECT_EQ(errorOfCall([&] { plain.shellFaceOut(4, overlong, nullptr); }), eInvalidIndex);
    EXPECT_EQ(errorOfCall([&] { plain.shellProc(3, v, 4, overlong); }), eInvalidIndex);
}

TEST_F(SimplifierTest, FacesAsPolygonsNumberTheirEdges)
{
    FaceRecorder rec;
    rec.pContext = &context;
    rec.setDrawContext(&context);
    const TiltedPlane pl;
    // A triangle drawn whole, then a concave quad cut into triangles.
    const WzGePoint3d v[7] = {pl.at(0, 0), pl.at(1, 0), pl.at(0, 1),
                              pl.at(0, 0), pl.at(2, 1), pl.at(4, 0), pl.at(2, 4)};
    rec.setVertexData(7, v);
    // Two faces in one list: a count of 3 and its corners, then a count of 4 and its corners.
    const std::int32_t list[9] = {3, 0, 1, 2, 4, 3, 4, 5, 6};
    // The last argument is the largest corner count drawn whole: the triangle fits within 3, while
    // the quad has to be cut.
    rec.shellFacesAsPolygonsOut(9, list, nullptr, 3);
    ASSERT_EQ(rec.faces.size(), 3u);
    EXPECT_EQ(rec.faces[0], (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(rec.edgeNumbers[0], (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_FALSE(rec.normals[0]);
    // The quad's edges are 3 to 6: each triangle edge on the outline carries
    // its number, the diagonal -1.
    int diagonals = 0;
    std::vector<int> seen;
    for (std::size_t f = 1; f < 3; ++f)
    {
        EXPECT_TRUE(rec.normals[f]);
        for (int k = 0; k < 3; ++k)
        {
            const std::int32_t a = rec.faces[f][k], b = rec.faces[f][(k + 1) % 3];
            const std::int32_t e = rec.edgeNumbers[f][k];
            if (e < 0)
            {
                ++diagonals;
                continue;
            }
            seen.push_back(e);
            // Quad edge e runs from vertex e to the next one, wrapping at the end: e = 6 gives p =
            // 6 and q = (6 - 3 + 1) % 4 + 3 = 3. Either direction is accepted.
            const std::int32_t p = e - 3 + 3, q = (e - 3 + 1) % 4 + 3;
            EXPECT_TRUE((a == p && b == q) || (a == q && b == p)) << e;
        }
    }
    // The quad has a single diagonal, met once from each of its two triangles.
    EXPECT_EQ(diagonals, 2);
    // The order in which the triangles come is not fixed by the test; each outline edge must turn
    // up exactly once.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 6}));

    // Invisible faces are still drawn, with fill type 2.
    const std::uint8_t vis[2] = {1, 0};
    WzGiFaceData fd;
    fd.setVisibility(vis);
    std::vector<int> fills;
    struct FillRecorder : FaceRecorder
    {
        void facePolygonOut(std::int32_t, const std::int32_t*, const std::int32_t*, const WzGeVector3d*) override
        {
            // The fill type is read during the output, because it is put back once the call is
            // over.
            fills->push_back(pContext->traitsObject.fill);
        }
        std::vector<int>* fills;
    } fr;
    fr.fills = &fills;
    fr.pContext = &context;
    fr.setDrawContext(&context);
    fr.setVertexData(7, v);
    context.traitsObject.fill = 1;
    // A limit of 100 leaves the quad whole, so each face makes one output and fills gets one entry
    // per face.
    fr.shellFacesAsPolygonsOut(9, list, &fd, 100);
    EXPECT_EQ(fills, (std::vector<int>{1, 2}));
    EXPECT_EQ(context.traitsObject.fill, 1);  // put back after the call
}
