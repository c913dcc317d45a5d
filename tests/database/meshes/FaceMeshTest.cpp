// 3D faces, traces, polyface and polygon meshes: their DWG, DXF and R12
// fields (compact and plain forms, coordinates group by group, hostile
// numbers), what they draw (a face's 2 x 2 mesh with its hidden edges, a
// polyface mesh's shell without the faces that name no vertex, a polygon
// mesh's grid with its closing rows and filler points) and their explode.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../curves/CurveFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/meshes/WzDbFace.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/meshes/WzDbPolygonMesh.h"
#include "database/meshes/WzDbSolid.h"
#include "database/meshes/WzDbTrace.h"
#include "database/scene/WzDbMaterial.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiShellData.h"
#include "support/WzTestSupport.h"

namespace face_mesh_test
{
using curve_test::CurveTest;

// Goes into the raw DWG writer below; the DXF cases spell their NaN as text in the group value
// instead.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What the world geometry received: meshes and shells with their edge and
// face data.
struct Primitive
{
    // Set by mesh() and left false by shell(). A shell keeps rows and columns at 0, and a mesh
    // keeps the face list empty.
    bool isMesh = false;
    std::uint32_t rows = 0, columns = 0;
    std::vector<WzGePoint3d> vertices;
    // Runs of a corner count followed by that many vertex indexes from 0, so {3, 0, 1, 2, 3, 0, 2,
    // 3} is two triangles. This is the layout shell() is handed, stored as it came.
    std::vector<std::int32_t> faces;
    // Empty when the drawing code passed no such array. An expected {} in a case table therefore
    // means "no array given", which differs from an array of ones.
    std::vector<std::int64_t> edgeMarkers, faceMarkers;
    std::vector<std::uint8_t> edgeVisibility, faceVisibility;
};

// Stands in for the graphics system and copies what it is handed into vectors, so that a test can
// compare the arrays after the draw call has returned. The raw pointers carry no length, so the
// lengths are worked out here from the grid sizes or the face list.
class Geometry : public WzGiDummyWorldGeometry
{
public:
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdges,
              const WzGiFaceData* pFaces, const WzGiVertexData*) override
    {
        Primitive p;
        p.isMesh = true;
        p.rows = rows;
        p.columns = columns;
        p.vertices.assign(pVertices, pVertices + std::size_t(rows) * columns);
        // Edges along the rows come first, then those between the rows. A 2 x 2 mesh has 2 * 1 + 1
        // * 2 = 4 edges and 1 face, a 3 x 4 mesh 3 * 3 + 2 * 4 = 17 edges and 6 faces. Both sizes
        // must be at least 1, because the unsigned subtraction wraps at 0.
        const std::size_t edges = std::size_t(rows) * (columns - 1) + std::size_t(rows - 1) * columns;
        const std::size_t faces = std::size_t(rows - 1) * (columns - 1);
        take(p, pEdges, pFaces, edges, faces);
        primitives.push_back(p);
    }
    void shell(std::uint32_t count, const WzGePoint3d* pVertices, std::uint32_t faceCount, const std::int32_t* pFaces,
               const WzGiEdgeData* pEdges, const WzGiFaceData* pFaceData, const WzGiVertexData*) override
    {
        Primitive p;
        p.vertices.assign(pVertices, pVertices + count);
        p.faces.assign(pFaces, pFaces + faceCount);
        std::size_t edges = 0, faces = 0;
        // Steps from one corner count to the next: with {3, 0, 1, 2, 3, 0, 2, 3} i goes 0, 4, 8,
        // giving 6 edges and 2 faces. An edge shared by two faces counts twice, since shell edge
        // data runs face by face. The absolute value lets a negative count advance by its size
        // too.
        for (std::uint32_t i = 0; i < faceCount; i += std::uint32_t(std::abs(pFaces[i])) + 1, ++faces)
            edges += std::size_t(std::abs(pFaces[i]));
        take(p, pEdges, pFaceData, edges, faces);
        primitives.push_back(p);
    }
    std::vector<Primitive> primitives;

private:
    // Copies the markers and visibilities for both mesh() and shell(). A null data object or a
    // null array inside it leaves the vector empty. The two lengths must match what the drawing
    // code filled, as they decide how far the pointers are read.
    static void take(Primitive& p, const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces, std::size_t edges,
                     std::size_t faces)
    {
        if (pEdges && pEdges->selectionMarkers())
            p.edgeMarkers.assign(pEdges->selectionMarkers(), pEdges->selectionMarkers() + edges);
        if (pEdges && pEdges->visibility()) p.edgeVisibility.assign(pEdges->visibility(), pEdges->visibility() + edges);
        if (pFaces && pFaces->selectionMarkers())
            p.faceMarkers.assign(pFaces->selectionMarkers(), pFaces->selectionMarkers() + faces);
        if (pFaces && pFaces->visibility()) p.faceVisibility.assign(pFaces->visibility(), pFaces->visibility() + faces);
    }
};

class Draw : public draw_test::RecordingWorldDraw
{
public:
    WzGiWorldGeometry& geometry() const override { return recorded; }
    // Mutable because geometry() is const and yet has to hand out a reference the entity can draw
    // into.
    mutable WzStaticRxObject<Geometry> recorded;
};

// Adds the mesh classes to the curve fixture, along with builders that put whole meshes into its
// database and a way to draw an entity and get back what it sent out.
class FaceMeshTest : public CurveTest
{
protected:
    static constexpr WzDbClass::Id kClasses[] = {
        WzDbClass::AcDbSolid,         WzDbClass::AcDbTrace,          WzDbClass::AcDbFace,
        WzDbClass::AcDbPolyFaceMesh,  WzDbClass::AcDbPolyFaceMeshVertex, WzDbClass::AcDbFaceRecord,
        WzDbClass::AcDbPolygonMesh,   WzDbClass::AcDbPolygonMeshVertex,  WzDbClass::AcDbSequenceEnd};
    static void SetUpTestSuite()
    {
        // The base suite is set up before the mesh classes are added to it, and the tear-down goes
        // the opposite way: these classes leave first, then the base goes.
        CurveTest::SetUpTestSuite();
        s_classes.registerMissing(kClasses);
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        CurveTest::TearDownTestSuite();
    }
    // Static because the suite's set-up and tear-down are static functions and must reach the same
    // object.
    static inline common_data_test::SuiteClasses s_classes;

    // Uses a fresh recorder for each call, so the result holds the primitives of this one draw.
    // The context names the fixture's database, the same one whose SPLFRAME the face test
    // switches. Drawing must return true even where the entity has nothing to show, as for a mesh
    // with only bad faces.
    std::vector<Primitive> drawn(WzDbEntity* p)
    {
        Draw draw;
        draw.ctx.pDb = m_pDb.get();
        EXPECT_TRUE(p->subWorldDraw(&draw));
        return draw.recorded.primitives;
    }

    // A resident polyface mesh of the positions and the face records.
    WzDbPolyFaceMeshPtr polyface(const std::vector<WzGePoint3d>& positions,
                                 const std::vector<std::vector<std::int16_t>>& faces)
    {
        // Vertices go in before the face records, the order the audit test relies on: a vertex
        // behind a face is an error there. Face numbers count from 1 and a negative one hides the
        // edge that starts at it. The stored vertex and face counts are not set here; a test that
        // depends on them sets them itself.
        WzDbPolyFaceMeshPtr pMesh = make<WzDbPolyFaceMesh>();
        auto* pList = static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
        for (const WzGePoint3d& at : positions)
        {
            WzDbPolyFaceMeshVertexPtr pVertex = WzDbPolyFaceMeshVertex::createObject();
            pVertex->setPosition(at);
            pList->appendSubentity(pVertex.get());
        }
        for (const auto& indexes : faces)
        {
            WzDbFaceRecordPtr pRecord = WzDbFaceRecord::createObject();
            // Sets as many numbers as the case gives. A list of three leaves the fourth at the
            // record's default, and the tests expect such a record to come out as a triangle.
            for (std::size_t i = 0; i < indexes.size(); ++i) pRecord->setVertexAt(std::uint16_t(i), indexes[i]);
            pList->appendSubentity(pRecord.get());
        }
        return pMesh;
    }

    // A resident polygon mesh of m x n sizes owning the positions (plain vertices).
    WzDbPolygonMeshPtr grid(std::int16_t m, std::int16_t n, std::uint16_t flags, const std::vector<WzGePoint3d>& points)
    {
        // The number of points need not be m x n: the tests pass fewer, or none at all, to see how
        // the mesh copes. They are appended row by row, with n points to a row.
        WzDbPolygonMeshPtr pMesh = make<WzDbPolygonMesh>();
        auto* pImpl = static_cast<WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
        pImpl->m_mCount = m;
        pImpl->m_nCount = n;
        // 16 is the polygon mesh bit and is there whatever the caller passes. The callers add 1
        // for closed in M and 32 for closed in N, so 33 is stored as 49.
        pImpl->m_polyFlags = std::uint16_t(16 | flags);
        for (const WzGePoint3d& at : points)
        {
            WzDbPolygonMeshVertexPtr pVertex = WzDbPolygonMeshVertex::createObject();
            pVertex->setPosition(at);
            pImpl->appendSubentity(pVertex.get());
        }
        return pMesh;
    }
};

// Gives the tests the hidden-edge bits as one number, where the public interface asks edge by
// edge.
WzDbFaceImpl* faceOf(WzDbFace* p) { return static_cast<WzDbFaceImpl*>(WzDbObjectImpl::getImpl(p)); }

// --- 3D face

TEST_F(FaceMeshTest, FaceFieldsComeBackThroughEveryDwgFormAndDxf)
{
    struct Case
    {
        const char* name;
        WzGePoint3d corners[4];
        // Bit i hides edge i, counting from 0. The 5 below is 1 + 4, edges 0 and 2, which the case
        // name counts from 1 as edges 1 and 3; 15 hides all four.
        std::uint16_t hidden;
    };
    // Corner 0 at z 0 (the compact form leaves its z out), corners repeating
    // coordinates of the corner before (their defaults), odd directions.
    const Case cases[] = {
        {"flat, corner 0 at z 0", {{0, 0, 0}, {4.25, 0, 0}, {4.25, 3, 0}, {4.25, 3, 0}}, 0},
        {"tilted, edges 1 and 3 hidden", {{-1e6, 2.5, 7}, {3, -0.125, 7}, {3, 8, -2}, {-5, 8, 1e-9}}, 5},
        {"all hidden", {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {1, 1, 1}}, 15},
    };
    for (const Case& c : cases)
        for (const int version : {21, 23, 33})
        {
            SCOPED_TRACE(std::string(c.name) + " v" + std::to_string(version));
            WzDbFacePtr p = make<WzDbFace>();
            for (std::uint16_t i = 0; i < 4; ++i) p->setVertexAt(i, c.corners[i]);
            faceOf(p.get())->m_invisibleEdges = c.hidden;
            const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, version);
            // A second, new face takes the record, so a corner that was not read would show its
            // default and not the value of p.
            WzDbFacePtr q = make<WzDbFace>();
            ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, version), eOk);
            for (std::uint16_t i = 0; i < 4; ++i)
            {
                WzGePoint3d got;
                q->getVertexAt(i, got);
                // Compared exactly, because the binary record holds the doubles themselves. The
                // DXF round trip below goes through decimal text and gets a tolerance that grows
                // with x: 1e-9 for small corners and 1e-3 for the corner at -1e6.
                EXPECT_EQ(got, c.corners[i]) << i;
            }
            EXPECT_EQ(faceOf(q.get())->m_invisibleEdges, c.hidden);
            WzDbFacePtr r = make<WzDbFace>();
            ASSERT_EQ(readDxf(r.get(), writtenDxf(p.get(), version, false), version), eOk);
            for (std::uint16_t i = 0; i < 4; ++i)
            {
                WzGePoint3d got;
                r->getVertexAt(i, got);
                EXPECT_TRUE(curve_test::near3(got, c.corners[i], 1e-9 * std::max(1.0, std::fabs(c.corners[i].x)))) << i;
            }
            EXPECT_EQ(faceOf(r.get())->m_invisibleEdges, c.hidden);
        }
}

TEST_F(FaceMeshTest, FaceDxfFormsAndHostileNumbers)
{
    struct Case
    {
        const char* name;
        int version;
        const char* groups;
        // The code expected from the read, whether it is returned or thrown.
        WzResult result;
        WzGePoint3d corner0, corner3;
        std::uint16_t hidden;
    };
    // The good records fill corners 0 and 3, which are the two checked. Group 70 with 9 is 1 + 8,
    // edges 0 and 3; 258 is 256 + 2, of which 2 stays.
    const Case cases[] = {
        {"R12 coordinates one by one", 12, "8\n0\n10\n1\n20\n2\n30\n3\n13\n-4\n23\n5\n33\n6\n70\n9\n", eOk,
         WzGePoint3d(1, 2, 3), WzGePoint3d(-4, 5, 6), 9},
        // Only the edge bits of a 16-bit group are kept.
        {"2000 groups, 70 with high bits", 23,
         "100\nAcDbEntity\n8\n0\n100\nAcDbFace\n10\n1\n20\n2\n30\n3\n13\n7\n23\n8\n33\n9\n70\n258\n", eOk,
         WzGePoint3d(1, 2, 3), WzGePoint3d(7, 8, 9), 2},
        {"without the subclass", 23, "100\nAcDbEntity\n8\n0\n", eOk, WzGePoint3d(), WzGePoint3d(), 0},
        // A number the file cannot hold is refused by the reader; the face
        // keeps what it had.
        {"NaN corner", 23, "100\nAcDbEntity\n8\n0\n100\nAcDbFace\n10\n1\n20\n2\n30\n3\n11\nnan\n", eBadDxfFile,
         WzGePoint3d(), WzGePoint3d(), 0},
        {"R12 infinite z", 12, "8\n0\n10\n1\n20\n2\n30\ninf\n", eBadDxfFile, WzGePoint3d(), WzGePoint3d(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbFacePtr p = make<WzDbFace>();
        WzResult result = eOk;
        // A refusal can arrive as an exception or as a returned code. thrownCode gives eOk when
        // nothing was thrown, and then the returned code is the one compared.
        const WzResult thrown = wztest::thrownCode([&] { result = readDxf(p.get(), c.groups, c.version); });
        EXPECT_EQ(thrown != eOk ? thrown : result, c.result);
        // In the NaN case corner 0 is complete and valid, and the bad number comes later, in
        // corner 1. Corner 0 is still expected at its default: a record is taken as a whole or not
        // at all.
        WzGePoint3d first, last;
        p->getVertexAt(0, first);
        p->getVertexAt(3, last);
        // A refused record keeps what it had.
        EXPECT_EQ(first, c.corner0);
        EXPECT_EQ(last, c.corner3);
        EXPECT_EQ(faceOf(p.get())->m_invisibleEdges, c.hidden);
    }
    // The bit stream reads a NaN as 0: the face stays finite.
    const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 21, [](WzDbDwgFiler& w) {
        w.writePoint3d(WzGePoint3d(kNaN, 0, 0));
        // The other three corners and the edge bits are ordinary, so the NaN is the one thing that
        // could upset the read.
        for (int i = 0; i < 3; ++i) w.writePoint3d(WzGePoint3d(1, 2, 3));
        w.writeInt16(0);
    });
    WzDbFacePtr p = make<WzDbFace>();
    ASSERT_EQ(readDwg(p.get(), bytes, WzDbFiler::FileFiler, 21), eOk);
    WzGePoint3d kept;
    p->getVertexAt(0, kept);
    EXPECT_EQ(kept, WzGePoint3d(0, 0, 0));
    // A compact record cut short: 83, the face unchanged.
    p->setVertexAt(0, WzGePoint3d(5, 6, 7));
    const WzUInt8Array cut = handMade(WzDbFiler::FileFiler, 23, [](WzDbDwgFiler& w) {
        // Two flags and a single number: the stream ends inside corner 0, before its y.
        w.writeBool(false);
        w.writeBool(false);
        w.writeRawDouble(1.0);
    });
    EXPECT_EQ(wztest::thrownCode([&] { readDwg(p.get(), cut, WzDbFiler::FileFiler, 23); }), eObjectImproperlyRead);
    p->getVertexAt(0, kept);
    // The 1.0 in the cut record could be read before the data ran out. It must not have reached
    // the face, where x is still the 5 set beforehand.
    EXPECT_EQ(kept, WzGePoint3d(5, 6, 7));
    // Edges run from 0 to 3. The refused call must leave the bits alone, so the mask is checked
    // for 0 afterwards.
    EXPECT_THROW(p->makeEdgeInvisibleAt(4), WzError);
    EXPECT_EQ(faceOf(p.get())->m_invisibleEdges, 0);
}

TEST_F(FaceMeshTest, FaceDrawsATwoByTwoMeshWithItsHiddenEdgesUnlessTheFrameIsOn)
{
    // Four different corners that do not lie in one plane, so any swap in the drawn order changes
    // the vertex list.
    const WzGePoint3d c[4] = {{0, 0, 1}, {3, 0.5, 1}, {3.5, 4, 2}, {-0.5, 3, 1.5}};
    WzDbFacePtr p = make<WzDbFace>();
    for (std::uint16_t i = 0; i < 4; ++i) p->setVertexAt(i, c[i]);
    // Edges 0 and 2 give the bits 1 and 4, the mask 5.
    p->makeEdgeInvisibleAt(0);
    p->makeEdgeInvisibleAt(2);
    for (const bool frame : {false, true})
    {
        SCOPED_TRACE(frame ? "SPLFRAME on" : "SPLFRAME off");
        // Has to be set before the draw, as the face consults it while drawing and not when its
        // edges are hidden.
        m_pDb->impl()->m_SPLFRAME = frame;
        const std::vector<Primitive> out = drawn(p.get());
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(out[0].isMesh);
        EXPECT_EQ(out[0].rows, 2u);
        EXPECT_EQ(out[0].columns, 2u);
        // Rows corner 0-1 and corner 3-2.
        EXPECT_EQ(out[0].vertices, (std::vector<WzGePoint3d>{c[0], c[1], c[3], c[2]}));
        // The markers follow the mesh's own edge order, the two row edges first. Marker 2
        // therefore sits on edge 3-2 and marker 4 on edge 1-2, which is not the order in which one
        // walks around the face.
        EXPECT_EQ(out[0].edgeMarkers, (std::vector<std::int64_t>{1, 2, 3, 4}));
        // Edges 0-1, 3-2, 0-3, 1-2: bits 1 and 4 hide the first two.
        if (frame)
        {
            // With the frame on no visibility array is passed at all, which shows every edge; an
            // array of four ones would fail here.
            EXPECT_TRUE(out[0].edgeVisibility.empty());
        }
        else
            EXPECT_EQ(out[0].edgeVisibility, (std::vector<std::uint8_t>{0, 0, 1, 1}));
    }
    m_pDb->impl()->m_SPLFRAME = false;
}

TEST_F(FaceMeshTest, FacePlaneTellsPlanarLinearAndNonPlanarFaces)
{
    struct Case
    {
        const char* name;
        WzGePoint3d c[4];
        // The values the cases expect: 1 for a planar face, 0 for a non-planar one and 2 for
        // corners on one line.
        int planarity;
    };
    // A tilted normal and a shifted origin, so that no corner gets a convenient coordinate that
    // would hide a mistake in the plane's computation.
    const WzGeVector3d n = WzGeVector3d(0.2, -0.7, 0.4).normal();
    const WzGeMatrix3d m = WzGeMatrix3d::translation(WzGeVector3d(3, -2, 5)) * WzGeMatrix3d::planeToWorld(n);
    // Takes coordinates in the tilted plane to the world. z is the height above that plane, so a
    // corner given with z 0.5 is 0.5 off it, whatever the tilt.
    const auto at = [&](double x, double y, double z = 0.0) { return WzGePoint3d(x, y, z).transformBy(m); };
    const Case cases[] = {
        {"tilted quadrilateral", {at(0, 0), at(4, 0), at(5, 3), at(-1, 2)}, 1},
        {"corner 3 off the plane", {at(0, 0), at(4, 0), at(5, 3), at(-1, 2, 0.5)}, 0},
        {"collinear", {at(0, 0), at(1, 1), at(2, 2), at(3, 3)}, 2},
        // The first edge is skipped, so corner 3 is not tested.
        {"corner 0 on corner 1", {at(0, 0), at(0, 0), at(5, 3), at(-1, 2, 9)}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbFacePtr p = make<WzDbFace>();
        for (std::uint16_t i = 0; i < 4; ++i) p->setVertexAt(i, c.c[i]);
        WzGePlane plane;
        // Starts at a value that is no answer, so a call that left it alone would fail the
        // comparison.
        int planarity = -1;
        // The call succeeds for the non-planar and the collinear face too; what kind of face it is
        // comes back through planarity, not through the result.
        EXPECT_EQ(p->getPlane(plane, planarity), eOk);
        EXPECT_EQ(planarity, c.planarity);
        if (c.planarity == 1 && std::string(c.name) == "tilted quadrilateral")
        {
            // Parallel is all that is asked, so a normal pointing the opposite way passes as well.
            EXPECT_TRUE(plane.normal().isParallelTo(n, WzGeTolerance(1e-9, 1e-9)));
        }
    }
}

// --- trace and solid

TEST_F(FaceMeshTest, TracesShareTheSolidsFilingAndAnswerAsPlanar)
{
    WzDbTracePtr pTrace = make<WzDbTrace>();
    WzDbSolidPtr pSolid = make<WzDbSolid>();
    EXPECT_TRUE(pTrace->isPlanar());
    EXPECT_FALSE(pSolid->isPlanar());
    // R12: the elevation lifts every corner, also those with a z of their own.
    const char* groups = "8\n0\n38\n5\n10\n1\n20\n2\n30\n2\n11\n3\n21\n4\n12\n5\n22\n6\n13\n7\n23\n8\n39\n1.5\n";
    // Both entities run through the same checks behind the base class, with the same groups and
    // one implementation type, WzDbTraceImpl.
    for (WzDbEntity* p : {static_cast<WzDbEntity*>(pTrace.get()), static_cast<WzDbEntity*>(pSolid.get())})
    {
        SCOPED_TRACE(p == pTrace.get() ? "trace" : "solid");
        ASSERT_EQ(readDxf(p, groups, 12), eOk);
        const auto* pImpl = static_cast<WzDbTraceImpl*>(WzDbObjectImpl::getImpl(p));
        // Corner 0 brings a z of 2 in group 30 and the elevation in group 38 is 5. The result is
        // 5: the elevation replaces the corner's z and is not added to it, which would give 7.
        for (const WzGePoint3d& corner : pImpl->m_corners) EXPECT_DOUBLE_EQ(corner.z, 5.0);
        EXPECT_EQ(pImpl->m_corners[3], WzGePoint3d(7, 8, 5));
        EXPECT_DOUBLE_EQ(pImpl->m_thickness, 1.5);
    }
    // Edges 1 to 4 are markers of their own; nothing else is.
    for (const WzDbEntity* p : {static_cast<WzDbEntity*>(pTrace.get()), static_cast<WzDbEntity*>(pSolid.get())})
        for (const std::int64_t marker : {0, 1, 4, 5})
        {
            WzDbSubentityPathArray paths;
            const bool edge = marker >= 1 && marker <= 4;
            EXPECT_EQ(p->getSubentPathsAtGsMarker(WzDbSubentityId::kEdge, marker, WzGePoint3d(), WzGeMatrix3d(), paths),
                      edge ? eOk : eInvalidInput);
            EXPECT_EQ(p->getSubentPathsAtGsMarker(WzDbSubentityId::kVertex, marker, WzGePoint3d(), WzGeMatrix3d(), paths),
                      eInvalidInput);
            // Asserted before paths[0] is read below. A refused marker must leave the array empty
            // as well as return an error.
            ASSERT_EQ(paths.length(), edge ? 1u : 0u);
            if (!edge) continue;
            WzArray<std::int64_t> markers;
            // The way back: the path found for a marker has to lead to that marker again and to no
            // other.
            EXPECT_EQ(p->getGsMarkersAtSubentPath(paths[0], markers), eOk);
            EXPECT_EQ(markers.length(), 1u);
            EXPECT_EQ(markers[0], marker);
        }
    // A NaN corner makes the record damaged; what it had stays.
    pSolid->setPointAt(0, WzGePoint3d(1, 1, 1));
    // The x of 4 is valid and comes before the NaN, yet the corner stays (1, 1, 1). The return
    // value is dropped inside the lambda, so the refusal has to arrive as an exception here.
    EXPECT_EQ(wztest::thrownCode([&] { readDxf(pSolid.get(), "8\n0\n10\n4\n20\nnan\n", 12); }), eBadDxfFile);
    EXPECT_EQ(pSolid->getPointAt(0), WzGePoint3d(1, 1, 1));
    // A scaling transform moves the corners and scales the thickness.
    WzGeMatrix3d twice;
    twice.setToScaling(WzGeScale3d(2.0, 2.0, 2.0));
    ASSERT_EQ(pTrace->transformBy(twice), eOk);
    // Corner 3 was read as (7, 8, 5), and the thickness of 1.5 becomes 3 below. Both depend on the
    // R12 record read at the start of this test.
    EXPECT_EQ(pTrace->getPointAt(3), WzGePoint3d(14, 16, 10));
    EXPECT_DOUBLE_EQ(static_cast<WzDbTraceImpl*>(WzDbObjectImpl::getImpl(pTrace.get()))->m_thickness, 3.0);
    // Version 11 writes the stored x and y and the first corner's height.
    const std::string text = writtenDxf(pTrace.get(), 11, true);
    // One group 38 stands for all the corners: the height 5 doubled to 10 by the scaling. With the
    // height written there, no group 30 may appear.
    const std::vector<std::string> elevation = groupValues(text, 38);
    ASSERT_EQ(elevation.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(elevation[0]), 10.0);
    EXPECT_TRUE(groupValues(text, 30).empty());
}

// --- polyface mesh

TEST_F(FaceMeshTest, PolyfaceShellLeavesOutFacesThatNameNoVertex)
{
    const std::vector<WzGePoint3d> positions = {{0, 0, 0}, {4, 0, 1}, {4, 3, 2}, {0, 3, 1}};
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::int16_t>> faces;
        // What the shell should receive, with indexes from 0. The record {1, -2, 3} becomes 3, 0,
        // 1, 2: the sign is gone from the list and shows up as the 0 in edgeVisibility, in second
        // place.
        std::vector<std::int32_t> faceList;
        std::vector<std::uint8_t> edgeVisibility;
        // A face's marker is 4 x its number + 1, so faces 1, 2 and 3 have 5, 9 and 13.
        std::vector<std::int64_t> faceMarkers;
    };
    // In {1, 3, 4, 4} the last number repeats the one before, so it draws as a triangle. The two
    // kinds of dropped record number differently: a face with a bad index still uses up its
    // number, so the next one has 13, while a record starting with 0 is not counted and the next
    // one has 5.
    const Case cases[] = {
        {"two faces, one hidden edge", {{1, -2, 3}, {1, 3, 4, 4}}, {3, 0, 1, 2, 3, 0, 2, 3}, {1, 0, 1, 1, 1, 1}, {5, 9}},
        // The face naming vertex 9 of 4 is left out; the others keep their markers.
        {"a face index 9 of 4", {{1, 2, 3}, {1, 9, 3}, {3, 4, 1}}, {3, 0, 1, 2, 3, 2, 3, 0}, {1, 1, 1, 1, 1, 1}, {5, 13}},
        {"only bad faces", {{-9, 1, 2}}, {}, {}, {}},
        // A record whose first number is 0 is no face.
        {"a record starting with 0", {{0, 1, 2, 3}, {2, 3, 4}}, {3, 1, 2, 3}, {1, 1, 1}, {5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbPolyFaceMeshPtr pMesh = polyface(positions, c.faces);
        const std::vector<Primitive> out = drawn(pMesh.get());
        // With no usable face there is no shell at all, not even an empty one, so there is no
        // out[0] to look at.
        if (c.faceList.empty())
        {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FALSE(out[0].isMesh);
        // The vertices are passed whole, including those no face uses. In the last case vertex 1
        // belongs to no drawn face and is still in the list, which keeps the face indexes valid.
        EXPECT_EQ(out[0].vertices, positions);
        EXPECT_EQ(out[0].faces, c.faceList);
        EXPECT_EQ(out[0].edgeVisibility, c.edgeVisibility);
        EXPECT_EQ(out[0].faceMarkers, c.faceMarkers);
    }
}

TEST_F(FaceMeshTest, PolyfaceExplodesIntoFacesAndStopsAtAnUnknownVertex)
{
    const std::vector<WzGePoint3d> positions = {{0, 0, 0}, {4, 0, 1}, {4, 3, 2}, {0, 3, 1}};
    // In order: a triangle with a hidden edge, a record starting with 0, a quadrilateral, a face
    // naming vertex 9 of 4, and a valid face after it. Exploding ends at the fourth, so the fifth
    // is never reached; drawing, by contrast, skips such a face and goes on.
    WzDbPolyFaceMeshPtr pMesh = polyface(positions, {{1, -2, 3}, {0, 1, 2}, {2, 3, 4, 1}, {1, 9, 3}, {1, 2, 4}});
    WzArray<WzRxObjectPtr> faces;
    EXPECT_EQ(pMesh->subExplode(faces), eInvalidIndex);
    // The faces before the bad record stay; the record starting with 0 gives none.
    ASSERT_EQ(faces.length(), 2u);
    const auto* pFirst = dynamic_cast<WzDbFace*>(faces[0].get());
    ASSERT_NE(pFirst, nullptr);
    WzGePoint3d corner;
    // Starts true so that the first query has to change it. The query for edge 0 then has to turn
    // it back.
    bool visible = true;
    pFirst->getVertexAt(3, corner);
    // The unused fourth corner repeats the third.
    EXPECT_EQ(corner, positions[2]);
    // The -2 in second place of {1, -2, 3} hides edge 1, the one from vertex 2 to vertex 3.
    pFirst->isEdgeVisibleAt(1, visible);
    EXPECT_FALSE(visible);
    pFirst->isEdgeVisibleAt(0, visible);
    EXPECT_TRUE(visible);
    WzGeExtents3d box;
    EXPECT_EQ(pMesh->getGeomExtents(box), eOk);
    EXPECT_EQ(box.maxPoint(), WzGePoint3d(4, 3, 2));
}

// Each face keeps its own record's colour, layer, linetype and lineweight;
// only the material comes from the mesh.
TEST_F(FaceMeshTest, PolyfaceFacesKeepTheirRecordsPropertiesAndTakeTheMeshsMaterial)
{
    const WzDbObjectId material = m_pDb->addObject(WzDbMaterial::createObject().get());
    const WzDbDatabaseImpl* pDb = m_pDb->impl();
    const WzDbObjectId layerZero = pDb->m_layerZeroId, continuous = pDb->m_linetypeContinuousId;
    WzDbPolyFaceMeshPtr pMesh = make<WzDbPolyFaceMesh>();
    // Colour 5 and lineweight 70 occur in none of the records below, so a face that took them from
    // the mesh would be noticed.
    pMesh->setColorIndex(5, false);
    pMesh->setLayer(layerZero, false);
    pMesh->setLinetype(continuous, false);
    pMesh->setLineWeight(70, false);
    pMesh->setMaterial(material, false);
    auto* pList = static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
    for (const WzGePoint3d& at : {WzGePoint3d(0, 0, 0), WzGePoint3d(4, 0, 1), WzGePoint3d(4, 3, 2)})
    {
        WzDbPolyFaceMeshVertexPtr pVertex = WzDbPolyFaceMeshVertex::createObject();
        pVertex->setPosition(at);
        pList->appendSubentity(pVertex.get());
    }
    struct Record
    {
        std::uint16_t colour;
        WzDbObjectId layer, linetype;
        int lineWeight;
    };
    // The second record shares the mesh's layer and the third its linetype, while colour and
    // lineweight differ in all three. Colour 256 is ByLayer and must come through as such, without
    // being replaced by the mesh's 5.
    const Record records[] = {{1, m_layerA, m_dashed, 13},
                              {3, layerZero, pDb->m_linetypeByLayerId, 35},
                              {256, m_layerA, continuous, 0}};
    for (const Record& r : records)
    {
        WzDbFaceRecordPtr pRecord = WzDbFaceRecord::createObject();
        for (std::uint16_t i = 0; i < 3; ++i) pRecord->setVertexAt(i, std::int16_t(i + 1));
        pRecord->setColorIndex(r.colour);
        pRecord->setLayer(r.layer);
        pRecord->setLinetype(r.linetype);
        pRecord->setLineWeight(r.lineWeight);
        pList->appendSubentity(pRecord.get());
    }
    WzArray<WzRxObjectPtr> faces;
    ASSERT_EQ(pMesh->subExplode(faces), eOk);
    // Asserted first because the loop pairs faces[i] with records[i]: the faces have to come out
    // in the order in which the records were appended.
    ASSERT_EQ(faces.length(), std::size(records));
    for (std::size_t i = 0; i < std::size(records); ++i)
    {
        SCOPED_TRACE(i);
        const auto* pFace = dynamic_cast<WzDbFace*>(faces[i].get());
        ASSERT_NE(pFace, nullptr);
        EXPECT_EQ(pFace->colorIndex(), records[i].colour);
        EXPECT_EQ(pFace->layerId(), records[i].layer);
        EXPECT_EQ(pFace->linetypeId(), records[i].linetype);
        EXPECT_EQ(pFace->lineWeight(), records[i].lineWeight);
        // No record was given a material, so this value can come from nowhere but the mesh.
        EXPECT_EQ(pFace->materialId(), material);
    }
}

TEST_F(FaceMeshTest, PolyfaceRecordsComeBackThroughDwg)
{
    for (const int version : {21, 23, 33})
    {
        SCOPED_TRACE(version);
        WzDbFaceRecordPtr pRecord = make<WzDbFaceRecord>();
        // Negative numbers and both ends of the signed 16-bit range. Filing has to bring them back
        // as they are, although no mesh has such vertices; judging the indexes is left to drawing,
        // exploding and auditing.
        const std::int16_t v[4] = {3, -1, 32767, -32768};
        for (std::uint16_t i = 0; i < 4; ++i) pRecord->setVertexAt(i, v[i]);
        WzDbFaceRecordPtr pBack = make<WzDbFaceRecord>();
        ASSERT_EQ(readDwg(pBack.get(), dwgBytes(pRecord.get(), WzDbFiler::FileFiler, version), WzDbFiler::FileFiler,
                          version),
                  eOk);
        for (std::uint16_t i = 0; i < 4; ++i) EXPECT_EQ(pBack->getVertexAt(i), v[i]);
        EXPECT_THROW(pBack->getVertexAt(4), WzError);

        WzDbPolyFaceMeshVertexPtr pVertex = make<WzDbPolyFaceMeshVertex>();
        pVertex->setPosition(WzGePoint3d(-1.5, 1e8, 0.25));
        WzDbPolyFaceMeshVertexPtr pVertexBack = make<WzDbPolyFaceMeshVertex>();
        ASSERT_EQ(readDwg(pVertexBack.get(), dwgBytes(pVertex.get(), WzDbFiler::FileFiler, version),
                          WzDbFiler::FileFiler, version),
                  eOk);
        EXPECT_EQ(pVertexBack->position(), WzGePoint3d(-1.5, 1e8, 0.25));
    }
}

// A polyface mesh header and a face record with every field away from its
// default through every filer kind. DWG carries the mesh's counts, DXF its
// flags and (not in R12) its surface type; the face record's four vertex
// numbers travel through all of them.
TEST_F(FaceMeshTest, PolyfaceFieldsThroughEveryFilerKind)
{
    // Bits saying which groups of header fields a route carries. A missing kFlags or kCurveType
    // means the field is expected at its default in the object read back.
    enum Carries
    {
        kCounts = 1,
        kFlags = 2,
        kCurveType = 4,
    };
    struct Case
    {
        FilerKindCase filing;
        int carries;
    };
    const Case cases[] = {
        {{"R14 file stream", Route::kDwg, 21}, kCounts},
        {{"2000 file stream", Route::kDwg, 23}, kCounts},
        {{"2018 file stream", Route::kDwg, 33}, kCounts},
        {{"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler}, kCounts},
        {{"undo-kind stream", Route::kDwg, 21, WzDbFiler::UndoFiler}, kCounts},
        {{"id-kind stream", Route::kDwg, 33, WzDbFiler::IdFiler}, kCounts},
        {{"copy filer", Route::kCopyFiler, 33}, kCounts},
        {{"2000 DXF", Route::kAsciiDxf, 23}, kFlags | kCurveType},
        {{"2018 binary DXF", Route::kBinaryDxf, 33}, kFlags | kCurveType},
        {{"2018 groups", Route::kGroups, 33}, kFlags | kCurveType},
        {{"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler}, kFlags | kCurveType},
        {{"R12 DXF", Route::kAsciiDxf, 16}, kFlags},
        {{"R12 bag", Route::kGroups, 16, WzDbFiler::BagFiler}, kFlags},
        {{"R12 DXF of AC1004", Route::kAsciiDxf, 11}, kFlags},
    };
    WzDbPolyFaceMeshPtr pMesh = make<WzDbPolyFaceMesh>();
    auto* a = static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
    // The 8 beside the 64 takes the flags away from their default, so a route that lost them would
    // not pass unnoticed.
    a->m_polyFlags = 64 | 8;
    a->m_curveType = 6;
    a->m_numVertices = 9;
    // A negative count is no sensible size, but it shows that filing moves the stored number as it
    // is, sign included.
    a->m_numFaces = -3;
    WzDbFaceRecordPtr pRecord = make<WzDbFaceRecord>();
    const std::int16_t v[4] = {3, -1, 32767, -32768};
    for (std::uint16_t i = 0; i < 4; ++i) pRecord->setVertexAt(i, v[i]);
    // An untouched mesh supplies the expected defaults, so the test does not repeat their values.
    WzDbPolyFaceMeshPtr pDefaults = make<WzDbPolyFaceMesh>();
    const auto* d = static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pDefaults.get()));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filing.name);
        WzDbPolyFaceMeshPtr pBack = make<WzDbPolyFaceMesh>();
        ASSERT_EQ(fileThrough(pMesh.get(), pBack.get(), c.filing), eOk);
        const auto* b = static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pBack.get()));
        // Picks the mesh to compare with: the written one if the route carries the part, the
        // untouched one if not. For R12 DXF, which carries kFlags alone, the flags are compared
        // with a and the surface type with d.
        auto want = [&](int part) { return (c.carries & part) ? a : d; };
        EXPECT_EQ(b->m_polyFlags, want(kFlags)->m_polyFlags);
        EXPECT_EQ(b->m_curveType, want(kCurveType)->m_curveType);
        // The counts are compared where the route carries them. For the DXF routes nothing is
        // claimed about what they become.
        if (c.carries & kCounts)
        {
            EXPECT_EQ(b->m_numVertices, a->m_numVertices);
            EXPECT_EQ(b->m_numFaces, a->m_numFaces);
        }
        // The face record does not depend on carries: its four numbers must survive each route in
        // the table.
        WzDbFaceRecordPtr pRecordBack = make<WzDbFaceRecord>();
        ASSERT_EQ(fileThrough(pRecord.get(), pRecordBack.get(), c.filing), eOk);
        for (std::uint16_t i = 0; i < 4; ++i) EXPECT_EQ(pRecordBack->getVertexAt(i), v[i]) << i;
    }
}

TEST_F(FaceMeshTest, PolyfaceAuditRemovesBadRecordsAndCorrectsCounts)
{
    const std::vector<WzGePoint3d> positions = {{0, 0, 0}, {4, 0, 1}, {4, 3, 2}, {0, 3, 1}};
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::int16_t>> faces;
        bool vertexAfterFace;
        std::vector<std::string> validations;  // in report order
        bool meshErased;
        std::int16_t vertices, faceCount;      // after fixing
    };
    // Even the sound mesh reports two errors, because polyface() leaves the stored counts unset.
    // In the second case the wrong counts are not reported, as the mesh has no valid face left. In
    // the third the late vertex is removed and not counted, so the fixed number is 4 and not 5.
    const Case cases[] = {
        {"sound", {{1, 2, 3}}, false, {"Polyface Mesh vertex's number", "Polyface Mesh face's number"}, false, 4, 1},
        // The only face names vertex 9 of 4: it goes, then the mesh.
        {"only face index 9 of 4", {{1, 9, 3}}, false, {"Invalid vertex index", "Polyface Mesh has no valid faces"},
         true, 0, 0},
        {"a vertex after a face", {{1, 2, 3}}, true,
         {"Polyface Mesh vertex after face", "Polyface Mesh vertex's number", "Polyface Mesh face's number"}, false, 4,
         1},
    };
    // Each case runs twice on a newly built mesh. The same errors have to be reported with and
    // without fixing; the difference lies in the fix count and in what remains afterwards.
    for (const Case& c : cases)
        for (const bool fix : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (fix ? ", fixing" : ""));
            WzDbPolyFaceMeshPtr pMesh = polyface(positions, c.faces);
            auto* pImpl = static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
            WzDbObjectId late;
            if (c.vertexAfterFace)
            {
                WzDbPolyFaceMeshVertexPtr pVertex = WzDbPolyFaceMeshVertex::createObject();
                // Appended behind the face records, which makes it a vertex out of order. Its id
                // is kept because the object is looked up again after the audit.
                late = pImpl->appendSubentity(pVertex.get());
            }
            WzDbAuditInfo audit;
            audit.setFixErrors(fix);
            ASSERT_EQ(wztest::thrownCode([&] { pMesh->audit(&audit); }), eOk);
            std::vector<std::string> validations;
            for (const WzAuditReportLine& line : audit.reportLines())
                if (line.kind == WzAuditReportLine::kError)
                    // Wrong counts and a mesh without faces say what in the value.
                    validations.push_back(wztest::narrow(line.validation == u"Invalid" ? line.value : line.validation));
            // The counts were never set: they are reported too.
            EXPECT_EQ(validations, c.validations);
            EXPECT_EQ(audit.errorCount(), std::int32_t(c.validations.size()));
            EXPECT_EQ(audit.fixCount(), fix ? audit.errorCount() : 0);
            // A new object erased without undo leaves the database at once.
            const auto gone = [](const WzDbObject* p) { return p->objectId().isNull() || p->isErased(); };
            EXPECT_EQ(gone(pMesh.get()), fix && c.meshErased);
            // Looks at the counts if the mesh was repaired and still exists; an erased mesh has
            // none worth checking.
            if (fix && !c.meshErased)
            {
                EXPECT_EQ(pMesh->numVertices(), c.vertices);
                EXPECT_EQ(pMesh->numFaces(), c.faceCount);
            }
            if (!late.isNull())
            {
                // Opened with erased objects allowed. The vertex counts as gone if it cannot be
                // opened at all or if it is erased, and it must be gone exactly when fixing was
                // on.
                const WzDbObjectPtr pLate = late.open(WzDb::kForRead, true);
                EXPECT_EQ(!pLate || gone(pLate.get()), fix);
            }
        }
}

// --- polygon mesh

TEST_F(FaceMeshTest, PolygonMeshGridsCloseAndFillTheirRows)
{
    // Twelve points in three rows of four, each with a z of its own: point 5 is (1, 1, 2.5).
    // Repeated or misplaced points can therefore be told apart.
    std::vector<WzGePoint3d> points;
    for (int i = 0; i < 12; ++i) points.emplace_back(i % 4, i / 4, 0.5 * i);
    struct Case
    {
        const char* name;
        std::int16_t m, n;
        std::uint16_t flags;
        // How many of the twelve points the mesh is given. The m and n next to it are the
        // announced sizes, and the rows and columns that follow are those expected in the drawing,
        // closing ones included.
        std::size_t vertices;
        std::uint32_t rows, columns, fillers;
        std::vector<std::uint8_t> faceVisibility;
        std::size_t explodedFaces;
    };
    // The exploded faces are (rows - 1) x (columns - 1) of the drawn grid: 2 x 3 = 6 open, 2 x 4 =
    // 8 closed in N, 3 x 3 = 9 closed in M. With 9 vertices the 6 faces lose the 3 hidden ones.
    // Four vertices make a single row and so no face.
    const Case cases[] = {
        {"3 x 4 open", 3, 4, 0, 12, 3, 4, 0, {}, 6},
        // The last column repeats the first of its row.
        {"3 x 4 closed in N", 3, 4, 32, 12, 3, 5, 0, {}, 8},
        // The first row again at the end.
        {"3 x 4 closed in M", 3, 4, 1, 12, 4, 4, 0, {}, 9},
        // Two rows and one point: the third row is completed by 3 fillers,
        // the faces touching them are hidden and not exploded.
        {"3 x 4 with 9 vertices", 3, 4, 0, 9, 3, 4, 3, {1, 1, 1, 0, 0, 0}, 3},
        {"fewer than two rows", 3, 4, 0, 4, 0, 0, 0, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbPolygonMeshPtr pMesh =
            grid(c.m, c.n, c.flags, std::vector<WzGePoint3d>(points.begin(), points.begin() + std::ptrdiff_t(c.vertices)));
        const std::vector<Primitive> out = drawn(pMesh.get());
        WzArray<WzRxObjectPtr> faces;
        // Too few vertices for two rows: drawing stays silent, while exploding reports the reason.
        if (c.rows == 0)
        {
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(pMesh->subExplode(faces), eDegenerateGeometry);
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(out[0].isMesh);
        EXPECT_EQ(out[0].rows, c.rows);
        EXPECT_EQ(out[0].columns, c.columns);
        const std::uint32_t cols = c.columns;
        if (c.flags & 32)
        {
            // With 5 columns the second row starts at index 5 and ends at index 9, and the two
            // have to be the same point.
            for (std::uint32_t r = 0; r < c.rows; ++r)
                EXPECT_EQ(out[0].vertices[r * cols + cols - 1], out[0].vertices[r * cols]);
        }
        if (c.flags & 1)
        {
            // The first row holds points 0 to cols - 1, so the closing row can be compared with
            // the input directly.
            for (std::uint32_t k = 0; k < cols; ++k) EXPECT_EQ(out[0].vertices[(c.rows - 1) * cols + k], points[k]);
        }
        // The fillers stand at the very end of the array and lie at the origin.
        for (std::uint32_t k = 0; k < c.fillers; ++k)
            EXPECT_EQ(out[0].vertices[out[0].vertices.size() - 1 - k], WzGePoint3d());
        EXPECT_EQ(out[0].faceVisibility, c.faceVisibility);
        // Markers 4k + 5 for faces and 4k + 6 for edges.
        ASSERT_FALSE(out[0].faceMarkers.empty());
        // With 6 faces the last marker is 4 * 5 + 5 = 25. The assertion before this line matters,
        // as size() - 1 would wrap for an empty list.
        EXPECT_EQ(out[0].faceMarkers.back(), std::int64_t(4 * (out[0].faceMarkers.size() - 1) + 5));
        EXPECT_EQ(pMesh->subExplode(faces), eOk);
        EXPECT_EQ(faces.length(), c.explodedFaces);
    }
}

TEST_F(FaceMeshTest, HugeAnnouncedGridWithFewVerticesStaysBounded)
{
    // 65535 x 65535 announced, 7 vertices given: less than two rows.
    std::vector<WzGePoint3d> points(7, WzGePoint3d(1, 2, 3));
    // Open and closed both ways: closing rows and columns must not make the grid grow either when
    // there are too few vertices.
    for (const std::uint16_t flags : {std::uint16_t(0), std::uint16_t(33)})
    {
        // -1 in a signed 16-bit size has the bits of 65535, which is how the mesh takes it.
        WzDbPolygonMeshPtr pMesh = grid(std::int16_t(-1), std::int16_t(-1), flags, points);
        WzDbPolygonMesh::Grid g;
        EXPECT_EQ(pMesh->buildVertexGrid(0, g), eDegenerateGeometry);
        // No points at all may be left in the grid: a table for the announced size would need more
        // than four thousand million of them.
        EXPECT_TRUE(g.points.empty());
        EXPECT_TRUE(drawn(pMesh.get()).empty());
        WzArray<WzRxObjectPtr> faces;
        EXPECT_EQ(pMesh->subExplode(faces), eDegenerateGeometry);
    }
    // 2 x 65535 with 7: one row short of two; 7 x 2 with 7: three rows and a filler.
    WzDbPolygonMeshPtr pTall = grid(7, 2, 0, points);
    WzDbPolygonMesh::Grid g;
    // Seven vertices in rows of two fill three rows and half of a fourth. One filler completes it,
    // giving 4 x 2 = 8 points. The announced 7 rows are not built, because the rows follow the
    // vertices that are there.
    ASSERT_EQ(pTall->buildVertexGrid(0, g), eOk);
    EXPECT_EQ(g.rows, 4u);
    EXPECT_EQ(g.columns, 2u);
    EXPECT_EQ(g.fillers, 1u);
    EXPECT_EQ(g.points.size(), 8u);
}

TEST_F(FaceMeshTest, PolygonMeshFieldsComeBackThroughDwgAndDxf)
{
    // No vertices are needed, since the header fields alone are compared.
    WzDbPolygonMeshPtr pMesh = grid(3, 4, 33, {});
    auto* pImpl = static_cast<WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
    pImpl->m_mDensity = 6;
    pImpl->m_nDensity = 7;
    pImpl->m_curveType = 8;
    WzDbPolygonMeshPtr pBack = make<WzDbPolygonMesh>();
    const std::string text = writtenDxf(pMesh.get(), 23, false);
    ASSERT_EQ(readDxf(pBack.get(), text, 23), eOk);
    const auto* pRead = static_cast<WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(pBack.get()));
    EXPECT_EQ(pRead->m_mCount, 3);
    EXPECT_EQ(pRead->m_nCount, 4);
    EXPECT_EQ(pRead->m_mDensity, 6);
    EXPECT_EQ(pRead->m_nDensity, 7);
    EXPECT_EQ(pRead->m_curveType, 8);
    // 49 is 16 + 32 + 1: the polygon mesh bit together with both closing bits.
    EXPECT_EQ(pRead->m_polyFlags, 49);
    // Group 62 inside the subclass is passed over, not taken as the colour.
    WzDbPolygonMeshPtr pColour = make<WzDbPolygonMesh>();
    // Taken before the read, so the comparison does not depend on what the default colour is.
    const std::uint16_t colour = pColour->colorIndex();
    ASSERT_EQ(readDxf(pColour.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbPolygonMesh\n62\n3\n71\n2\n", 23), eOk);
    EXPECT_EQ(pColour->colorIndex(), colour);
    // Group 71 comes after the 62, so the 2 shows that reading went on past the skipped group.
    EXPECT_EQ(pColour->mSize(), 2);
}

// A polygon mesh with every header field away from its default through every
// filer kind: DWG streams of three releases and of the copy, undo and id
// kinds, the copy filer, ASCII and binary DXF, group filers of file and bag
// kind and the R12 form (from AC1005 on and before it).
TEST_F(FaceMeshTest, PolygonMeshFieldsThroughEveryFilerKind)
{
    // Unlike the polyface table there is no list of carried fields: each route here has to bring
    // back all six header fields.
    const FilerKindCase cases[] = {
        {"R14 file stream", Route::kDwg, 21},
        {"2000 file stream", Route::kDwg, 23},
        {"2018 file stream", Route::kDwg, 33},
        {"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler},
        {"undo-kind stream", Route::kDwg, 21, WzDbFiler::UndoFiler},
        {"id-kind stream", Route::kDwg, 33, WzDbFiler::IdFiler},
        {"copy filer", Route::kCopyFiler, 33},
        {"2000 DXF", Route::kAsciiDxf, 23},
        {"2018 binary DXF", Route::kBinaryDxf, 33},
        {"2018 groups", Route::kGroups, 33},
        {"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler},
        {"R12 DXF", Route::kAsciiDxf, 16},
        {"R12 bag", Route::kGroups, 16, WzDbFiler::BagFiler},
        {"R12 DXF of AC1004", Route::kAsciiDxf, 11},
    };
    // The flags become 16 + 33 + 4 = 53. The size -4 and the density 32767 below test the sign and
    // the upper end of a signed 16-bit field.
    WzDbPolygonMeshPtr pMesh = grid(3, -4, 33 | 4, {});
    auto* a = static_cast<WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
    a->m_mDensity = 6;
    a->m_nDensity = 32767;
    a->m_curveType = 8;
    for (const FilerKindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbPolygonMeshPtr pBack = make<WzDbPolygonMesh>();
        ASSERT_EQ(fileThrough(pMesh.get(), pBack.get(), c), eOk);
        const auto* b = static_cast<WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(pBack.get()));
        EXPECT_EQ(b->m_polyFlags, a->m_polyFlags);
        EXPECT_EQ(b->m_curveType, a->m_curveType);
        EXPECT_EQ(b->m_mCount, a->m_mCount);
        EXPECT_EQ(b->m_nCount, a->m_nCount);
        EXPECT_EQ(b->m_mDensity, a->m_mDensity);
        EXPECT_EQ(b->m_nDensity, a->m_nDensity);
    }
}
} // namespace face_mesh_test

namespace face_mesh_test
{
// Markers are kind + 4 x index: the index must name a face, edge or vertex
// the mesh has.
TEST_F(FaceMeshTest, MeshMarkersNameTheirFacesEdgesAndVertices)
{
    // This grid has 1 face, 4 edges and 4 vertices. The polyface mesh below has 2 triangles, whose
    // edges are counted face by face, so it has 6 although the two share one.
    WzDbPolygonMeshPtr pGrid = grid(2, 2, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    WzDbPolyFaceMeshPtr pFaces = polyface({{0, 0, 0}, {4, 0, 1}, {4, 3, 2}, {0, 3, 1}}, {{1, 2, 3}, {1, 3, 4}});
    // polyface() leaves the stored face count unset, so it is given here to agree with the two
    // records.
    static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pFaces.get()))->m_numFaces = 2;
    struct Case
    {
        const char* what;
        bool grid;
        std::int64_t marker;
        WzResult result;
        // 1 is a face, 2 an edge and 3 a vertex, and indexes count from 1. Marker 18 is 2 + 4 * 4,
        // edge 4; marker 19 is 3 + 4 * 4, vertex 4. Markers 4 and 8 leave the kind 0, which names
        // nothing.
        std::int32_t kind;
        std::int64_t index;
    };
    const Case cases[] = {
        {"grid face 1", true, 5, eOk, 1, 1},
        {"grid face 2 of 1", true, 9, eInvalidInput, 0, 0},
        {"grid edge 4 of 4", true, 18, eOk, 2, 4},
        {"grid edge 5 of 4", true, 22, eInvalidInput, 0, 0},
        {"grid vertex 4", true, 19, eOk, 3, 4},
        {"marker 4", true, 4, eInvalidInput, 0, 0},
        {"polyface face 2", false, 9, eOk, 1, 2},
        {"polyface marker 8", false, 8, eInvalidInput, 0, 0},
        {"polyface face 3 of 2", false, 13, eInvalidInput, 0, 0},
        {"polyface edge 6 of 6", false, 26, eOk, 2, 6},
        {"polyface edge 7 of 6", false, 30, eInvalidInput, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbEntity* p = c.grid ? static_cast<WzDbEntity*>(pGrid.get()) : static_cast<WzDbEntity*>(pFaces.get());
        WzDbSubentityPathArray paths;
        // The type passed in is 0 for all the cases, so the kind in the resulting path has to come
        // from the marker.
        EXPECT_EQ(p->getSubentPathsAtGsMarker(0, c.marker, WzGePoint3d(), WzGeMatrix3d(), paths), c.result);
        if (c.result != eOk)
        {
            EXPECT_TRUE(paths.isEmpty());
            continue;
        }
        ASSERT_EQ(paths.length(), 1u);
        EXPECT_EQ(paths[0].subentId().type(), c.kind);
        EXPECT_EQ(paths[0].subentId().index(), c.index);
        // Back from the path to the marker, which must be the number the case started with.
        WzArray<std::int64_t> markers;
        EXPECT_EQ(p->getGsMarkersAtSubentPath(paths[0], markers), eOk);
        ASSERT_EQ(markers.length(), 1u);
        EXPECT_EQ(markers[0], c.marker);
    }
    WzArray<std::int64_t> markers;
    // Kind 4 is none of face, edge and vertex. It is refused for its type, even though the index 1
    // would exist.
    EXPECT_EQ(pGrid->getGsMarkersAtSubentPath(WzDbSubentityPath(pGrid->objectId(), WzDbSubentityId(4, 1)), markers),
              eWrongSubentityType);
}
// A polyface vertex cannot go while faces may name it; a polygon mesh
// vertex never goes on its own. The refused vertex stays.
TEST_F(FaceMeshTest, MeshVerticesRefuseToBeErased)
{
    struct Case
    {
        const char* what;
        bool withFace;
        WzResult expected;
    };
    const Case cases[] = {{"polyface with a face", true, eObjectCantBeErased}, {"polyface without faces", false, eOk}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDbPolyFaceMeshPtr pMesh = make<WzDbPolyFaceMesh>();
        auto* pList = static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
        WzDbObjectId vertexId;
        for (int i = 0; i < 3; ++i)
        {
            WzDbPolyFaceMeshVertexPtr pVertex = WzDbPolyFaceMeshVertex::createObject();
            pVertex->setPosition(WzGePoint3d(i, i * i, 0.5));
            // Overwritten in each round, so the third vertex is the one to be erased later. The
            // face record, where there is one, names it as its number 3.
            vertexId = pList->appendSubentity(pVertex.get());
        }
        if (c.withFace)
        {
            WzDbFaceRecordPtr pRecord = WzDbFaceRecord::createObject();
            for (std::uint16_t i = 0; i < 3; ++i) pRecord->setVertexAt(i, std::int16_t(i + 1));
            pList->appendSubentity(pRecord.get());
        }
        WzDbObjectPtr pVertex = vertexId.openOrThrow(WzDb::kForWrite);
        EXPECT_EQ(pVertex->erase(), c.expected);
        // Besides the returned code the object's state is checked: a refused erase must leave the
        // vertex in the database.
        EXPECT_EQ(vertexId.isErased(), c.expected == eOk);
    }
    WzDbPolygonMeshPtr pGrid = grid(2, 2, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    auto* pImpl = static_cast<WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(pGrid.get()));
    WzDbPolygonMeshVertexPtr pExtra = WzDbPolygonMeshVertex::createObject();
    // A fifth vertex in a 2 x 2 mesh. Even one beyond the grid's four cannot be erased on its own.
    const WzDbObjectId extraId = pImpl->appendSubentity(pExtra.get());
    WzDbObjectPtr pOpen = extraId.openOrThrow(WzDb::kForWrite);
    EXPECT_EQ(pOpen->erase(), eObjectCantBeErased);
    EXPECT_FALSE(extraId.isErased());
}
// The corners in the normal's plane: for the normal -Z the arbitrary axes
// are -x, y and -z; an index above 3 is 28 and nothing else.
TEST_F(FaceMeshTest, TraceCornersInTheirPlane)
{
    WzDbSolidPtr pSolid = make<WzDbSolid>();
    auto* p = static_cast<WzDbTraceImpl*>(WzDbObjectImpl::getImpl(pSolid.get()));
    p->m_normal = WzGeVector3d(0, 0, -1);
    // All four have z 3, so they share one plane perpendicular to the normal. The sizes run from
    // 1e-9 to 1e9.
    const WzGePoint3d world[4] = {{1, 2, 3}, {-4.5, 0.25, 3}, {7, -8, 3}, {1e-9, 1e9, 3}};
    for (std::uint16_t i = 0; i < 4; ++i) pSolid->setPointAt(i, world[i]);
    for (unsigned i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const WzGePoint3d ocs = p->ocsPointAt(i);
        // For the first corner, (1, 2, 3) in the world becomes (-1, 2, -3) in the plane.
        EXPECT_NEAR(ocs.x, -world[i].x, 1e-9);
        EXPECT_NEAR(ocs.y, world[i].y, 1e-9);
        EXPECT_NEAR(ocs.z, -world[i].z, 1e-9);
    }
    EXPECT_EQ(wztest::thrownCode([&] { p->ocsPointAt(4); }), eInvalidIndex);
    // And back: the plane coordinates taken to the world give the corners.
    for (unsigned i = 0; i < 4; ++i) p->m_corners[i] = p->ocsPointAt(i);
    // Converts the four corners together, so all of them must hold plane coordinates before the
    // call; a corner still in world coordinates would be turned a second time.
    p->ocsToWcs();
    for (unsigned i = 0; i < 4; ++i) EXPECT_TRUE(p->m_corners[i].isEqualTo(world[i]));
}
} // namespace face_mesh_test
