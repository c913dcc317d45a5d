#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../AcisTestSupport.h"
#include "../AcisTopologyWalk.h"
#include "BuilderTestSupport.h"
#include "geometry/mesh/WzGeTriangleMesh.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/CSubDMeshConverter.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "runtime/errors/WzResultCodes.h"

namespace subd_mesh_converter_test
{
using namespace acistest;
using namespace buildertest;
using ACIS::SubDMeshData;

// A unit cube turned and moved to an arbitrary place, faces outward.
SubDMeshData cube()
{
    SubDMeshData m;
    const WzGeVector3d ex(0.36, 0.48, -0.8), ey(-0.8, 0.6, 0.0), ez(0.48, 0.64, 0.6);
    const WzGePoint3d o(4.0, -1.5, 2.25);
    for (int i = 0; i < 8; ++i)
        m.positions.push_back(o + ex * double(i & 1) + ey * double((i >> 1) & 1) + ez * double((i >> 2) & 1));
    const int f[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
    for (const auto& q : f)
    {
        m.faces.push_back(4);
        for (int k = 0; k < 4; ++k) m.faces.push_back(q[k]);
    }
    return m;
}

void reverseFace(SubDMeshData& m, int face)
{
    std::size_t at = 0;
    for (int i = 0; i < face; ++i) at += std::size_t(m.faces[at]) + 1;
    std::reverse(m.faces.begin() + std::ptrdiff_t(at + 1), m.faces.begin() + std::ptrdiff_t(at + 1 + std::size_t(m.faces[at])));
}

double volumeOf(const ACIS::File& file)
{
    double v = 0.0;
    EXPECT_EQ(geTriangleMeshVolume(polygonFaceTriangles(file), v, WzGePoint3d(-3.0, 7.0, 1.0)), kGeOk);
    return v;
}

TEST(SubDMeshConverterTest, CubeOrientationFollowsTheFacesMetFirst)
{
    struct Case
    {
        int reversedFace; // -1 none
        double volume;
    };
    // The last face turned back by the first that meets it; the first face
    // turned makes every other face follow it inward (quads take no part in
    // the inside-out test).
    const Case cases[] = {{-1, 1.0}, {5, 1.0}, {0, -1.0}};
    for (const Case& c : cases)
    {
        SubDMeshData m = cube();
        if (c.reversedFace >= 0) reverseFace(m, c.reversedFace);
        ACIS::File file;
        ASSERT_EQ(ACIS::convertSubDMesh(file, m, false), eOk) << c.reversedFace;
        const TopologyWalk w = walkTopology(file);
        EXPECT_EQ(w.lumps, 1);
        EXPECT_EQ(w.shells, 1);
        EXPECT_EQ(w.faces, 6);
        EXPECT_EQ(w.edges.size(), 12u);
        EXPECT_EQ(w.vertices.size(), 8u);
        for (const auto& [edge, uses] : w.usesOfEdge) EXPECT_EQ(uses, 2);
        EXPECT_NEAR(volumeOf(file), c.volume, 1e-12) << c.reversedFace;
        bool closed = false;
        ASSERT_EQ(geIsClosedTriangleMesh(polygonFaceTriangles(file), closed, WzGeTolerance(1e-9, 1e-9)), kGeOk);
        EXPECT_TRUE(closed);
        for (const ACIS::Face* pFace : w.faceList) EXPECT_FALSE(pFace->isDoubleSided());
        ACIS::File again;
        ASSERT_TRUE(writesAndReadsBack(file, again));
        EXPECT_EQ(again.bodyKind(), 2);
        ASSERT_TRUE(writesAndReadsBack(file, again, 21800));
    }
}

TEST(SubDMeshConverterTest, InwardTrianglesAreTurnedOutInwardQuadsAreNot)
{
    SubDMeshData tet;
    tet.positions = {{0.2, -0.1, 0.3}, {2.1, 0.4, -0.2}, {0.5, 1.9, 0.1}, {0.7, 0.6, 2.4}};
    // Inward: every triangle runs clockwise seen from outside.
    tet.faces = {3, 0, 1, 2, 3, 0, 3, 1, 3, 1, 3, 2, 3, 2, 3, 0};
    ACIS::File file;
    ASSERT_EQ(ACIS::convertSubDMesh(file, tet, false), eOk);
    EXPECT_GT(volumeOf(file), 0.0);
    EXPECT_EQ(walkTopology(file).faces, 4);

    SubDMeshData inward = cube();
    for (int f = 0; f < 6; ++f) reverseFace(inward, f);
    ASSERT_EQ(ACIS::convertSubDMesh(file, inward, false), eOk);
    EXPECT_NEAR(volumeOf(file), -1.0, 1e-12);
}

TEST(SubDMeshConverterTest, OpenMeshesAndSplitFaces)
{
    SubDMeshData quad;
    quad.positions = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}};
    quad.faces = {4, 0, 1, 2, 3};
    ACIS::File file;
    EXPECT_EQ(ACIS::convertSubDMesh(file, quad, false), eInvalidContextOfExecution);
    EXPECT_EQ(file.recordCount(), 0u);
    ASSERT_EQ(ACIS::convertSubDMesh(file, quad, true), eOk);
    TopologyWalk w = walkTopology(file);
    EXPECT_EQ(w.faces, 1);
    EXPECT_EQ(w.edges.size(), 4u);
    ASSERT_EQ(w.faceList.size(), 1u);
    EXPECT_TRUE(w.faceList[0]->isDoubleSided());
    EXPECT_EQ(file.bodyKind(), 3);

    // One corner lifted: two triangles sharing one new edge, forward in the
    // first and reversed in the second.
    quad.positions[2].z = 0.5;
    ASSERT_EQ(ACIS::convertSubDMesh(file, quad, true), eOk);
    w = walkTopology(file);
    EXPECT_EQ(w.faces, 2);
    EXPECT_EQ(w.edges.size(), 5u);
    int shared = 0;
    for (const auto& [edge, uses] : w.usesOfEdge)
        if (uses == 2)
        {
            ++shared;
            const ACIS::Coedge* a = edge->coedge();
            ASSERT_NE(a->partner(), nullptr);
            EXPECT_NE(a->isReversed(), a->partner()->isReversed());
        }
    EXPECT_EQ(shared, 1);

    // A non-planar pentagon: three triangles over two diagonals.
    SubDMeshData pent;
    for (int i = 0; i < 5; ++i)
        pent.positions.push_back({std::cos(i * 1.2566370614359172), std::sin(i * 1.2566370614359172), i == 3 ? 0.4 : 0.0});
    pent.faces = {5, 0, 1, 2, 3, 4};
    ASSERT_EQ(ACIS::convertSubDMesh(file, pent, true), eOk);
    w = walkTopology(file);
    EXPECT_EQ(w.faces, 3);
    EXPECT_EQ(w.edges.size(), 7u);
    for (const ACIS::Face* pFace : w.faceList) EXPECT_EQ(pFace->loop()->ringCoedges().size(), 3u);

    // Faces touching only at a vertex: two lumps.
    SubDMeshData bow;
    bow.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    bow.faces = {3, 0, 1, 2, 3, 0, 3, 4};
    ASSERT_EQ(ACIS::convertSubDMesh(file, bow, true), eOk);
    EXPECT_EQ(walkTopology(file).lumps, 2);
}

// Three triangles on one edge: the third finds no face after it sharing
// the edge, so the edge is open for it.
TEST(SubDMeshConverterTest, ANonManifoldEdgeIsOpenForItsThirdFace)
{
    SubDMeshData fan;
    fan.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0.5}, {-0.5, 0.8, 0.5}, {-0.5, -0.8, 0.5}};
    fan.faces = {3, 0, 1, 2, 3, 1, 0, 3, 3, 0, 1, 4};
    ACIS::File file;
    EXPECT_EQ(ACIS::convertSubDMesh(file, fan, false), eInvalidContextOfExecution);
    EXPECT_EQ(file.recordCount(), 0u);
    ASSERT_EQ(ACIS::convertSubDMesh(file, fan, true), eOk);
    const TopologyWalk w = walkTopology(file);
    EXPECT_EQ(w.faces, 3);
    EXPECT_EQ(w.edges.size(), 7u);
}

TEST(SubDMeshConverterTest, GivenEdgeDirectionIsKept)
{
    SubDMeshData m = cube();
    // Edge 0 -> 2 runs along the first face (0, 2, 3, 1); give it as 2 -> 0.
    m.edgePairs = {2, 0};
    ACIS::File file;
    ASSERT_EQ(ACIS::convertSubDMesh(file, m, false), eOk);
    const TopologyWalk w = walkTopology(file);
    EXPECT_EQ(w.edges.size(), 12u);
    int checked = 0;
    for (ACIS::Edge* pEdge : w.edges)
    {
        const WzGePoint3d s = pEdge->startVertex()->position(), e = pEdge->endVertex()->position();
        if (!(s.isEqualTo(m.positions[2]) && e.isEqualTo(m.positions[0]))) continue;
        ++checked;
        // The first face runs 0 -> 2: against the edge.
        const ACIS::Coedge* c = pEdge->coedge();
        const ACIS::Coedge* first = c->loop()->face() == w.faceList.front() ? c : c->partner();
        EXPECT_TRUE(first->isReversed());
    }
    EXPECT_EQ(checked, 1);
    EXPECT_NEAR(volumeOf(file), 1.0, 1e-12);
}

TEST(SubDMeshConverterTest, ColoursAndMaterialsReachFacesAndEdges)
{
    SubDMeshData m = cube();
    ACIS::FaceAppearance red;
    red.trueColor = 0xC2FF0000;
    red.colorIndex = 1;
    red.materialId = 0x1F4;
    m.appearances.assign(6, nullptr);
    m.appearances[2] = &red;
    m.coloredFaces = {2};
    m.materialFaces = {2};
    ACIS::File file;
    ASSERT_EQ(ACIS::convertSubDMesh(file, m, false), eOk);
    int coloured = 0, material = 0, colouredEdges = 0;
    const TopologyWalk w = walkTopology(file);
    for (const ACIS::Face* pFace : w.faceList)
    {
        std::uint16_t index = 0;
        std::uint64_t id = 0;
        if (pFace->colorIndex(index) && index == 1) ++coloured;
        if (pFace->materialReference(id) && id == 0x1F4) ++material;
    }
    for (const ACIS::Edge* pEdge : w.edges)
    {
        std::uint16_t index = 0;
        if (pEdge->colorIndex(index) && index == 1) ++colouredEdges;
    }
    EXPECT_EQ(coloured, 1);
    EXPECT_EQ(material, 1);
    EXPECT_EQ(colouredEdges, 4);
}

TEST(SubDMeshConverterTest, BadMeshesAreRefusedAndLeaveNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<SubDMeshData> bad;
    SubDMeshData m = cube();
    m.faces[3] = 8; // a corner beyond the vertex list
    bad.push_back(m);
    m = cube();
    m.faces[0] = 1000000000; // a face count far beyond the list
    bad.push_back(m);
    m = cube();
    m.faces[0] = -4;
    bad.push_back(m);
    m = cube();
    m.positions[5].y = nan;
    bad.push_back(m);
    m = cube();
    m.edgePairs = {0, 1, 2}; // half a pair
    bad.push_back(m);
    m = cube();
    m.edgePairs = {0, -7};
    bad.push_back(m);
    SubDMeshData line;
    line.positions = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    line.faces = {3, 0, 1, 2}; // collinear corners
    bad.push_back(line);
    for (std::size_t i = 0; i < bad.size(); ++i)
    {
        ACIS::File file;
        EXPECT_EQ(ACIS::convertSubDMesh(file, bad[i], true), eInvalidInput) << i;
        EXPECT_EQ(file.recordCount(), 0u) << i;
    }
}

// One face of many corners around a circle in a tilted plane, every other
// corner lifted off it by `lift`.
SubDMeshData ringFace(int corners, double lift)
{
    SubDMeshData m;
    const WzGeVector3d ex(0.36, 0.48, -0.8), ey(-0.8, 0.6, 0.0), ez(0.48, 0.64, 0.6);
    const WzGePoint3d o(-2.5, 7.0, 1.25);
    m.faces.push_back(corners);
    for (int i = 0; i < corners; ++i)
    {
        const double a = 2.0 * 3.141592653589793 * i / corners;
        m.positions.push_back(o + ex * (4.0 * std::cos(a)) + ey * (4.0 * std::sin(a)) + ez * (i % 2 ? lift : 0.0));
        m.faces.push_back(i);
    }
    return m;
}

// Cutting a face that is not planar is quadratic in its corners: past the
// mesh's budget the face is refused before it is cut, while a planar face as
// large (one piece, linear work) is still taken.
TEST(SubDMeshConverterTest, EarCuttingOfAHugeFaceIsRefused)
{
    const int corners = 6000;
    ASSERT_GT(std::int64_t(corners) * (corners + 1) / 2,
              ACIS::CSubDMeshConverter::kEarCuttingBudget + ACIS::CSubDMeshConverter::kEarCuttingPerCorner * corners);
    ACIS::File file;
    ASSERT_EQ(ACIS::convertSubDMesh(file, ringFace(corners, 0.0), true), eOk);
    const TopologyWalk w = walkTopology(file);
    EXPECT_EQ(w.faces, 1);
    EXPECT_EQ(w.edges.size(), std::size_t(corners));

    EXPECT_EQ(ACIS::convertSubDMesh(file, ringFace(corners, 0.01), true), eInvalidInput);
    EXPECT_EQ(file.recordCount(), 0u);
}
} // namespace subd_mesh_converter_test
