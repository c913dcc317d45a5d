// The 2D solid: its DWG and DXF fields, the extents its world draw reports,
// and the shells its viewport draw hands to the geometry (triangles,
// quadrilaterals, bow-ties split at their crossing, prisms) with the fill
// decided by the fill mode, the view direction and a dimension's block.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../curves/CurveFixture.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/meshes/WzDbSolid.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiShellData.h"

namespace solid_test
{
using curve_test::CurveTest;

// One shell as the geometry received it, with the fill type and draw flags in force.
struct Shell
{
    std::vector<WzGePoint3d> vertices;
    std::vector<std::int32_t> faces;
    std::vector<std::int64_t> markers;
    std::vector<std::uint8_t> visibility;
    // No shell in these tests expects -1, so a record whose fill was never taken from the traits
    // fails the fill check.
    std::int32_t fill = -1;
    std::uint32_t flags = 0;
};

// The draw reads the flags in force so it can add its own bits and put the old ones back
// afterwards. The getters must therefore return what the setters stored.
class Traits : public draw_test::RecordingTraits
{
public:
    void setDrawFlags(std::uint32_t value) override { flags = value; }
    std::uint32_t drawFlags() const override { return flags; }
    std::int32_t fillType() const override { return fill; }
    std::uint32_t flags = 0;
};

class Geometry : public WzGiDummyViewportGeometry
{
public:
    void shell(std::uint32_t count, const WzGePoint3d* pVertices, std::uint32_t faceCount, const std::int32_t* pFaces,
               const WzGiEdgeData* pEdges, const WzGiFaceData*, const WzGiVertexData*) override
    {
        // The arrays are copied, so the record does not depend on the caller's buffers once the
        // call returns.
        Shell s;
        s.vertices.assign(pVertices, pVertices + count);
        s.faces.assign(pFaces, pFaces + faceCount);
        // A face list holds a count followed by that many vertex indices, and a face has as many
        // edges as vertices. The counts add up to the length of the edge arrays, which arrive
        // without one: {3, 0, 1, 4, 3, 4, 2, 3} is read at entries 0 and 4 and gives 6. The
        // absolute value is needed because a shell marks a hole by a negative count.
        std::uint32_t edges = 0;
        for (std::uint32_t i = 0; i < faceCount; i += std::uint32_t(std::abs(pFaces[i])) + 1)
            edges += std::uint32_t(std::abs(pFaces[i]));
        // An array the draw does not pass leaves its vector empty, so the cases can state "no
        // visibility given" as {}.
        if (pEdges && pEdges->selectionMarkers())
            s.markers.assign(pEdges->selectionMarkers(), pEdges->selectionMarkers() + edges);
        if (pEdges && pEdges->visibility()) s.visibility.assign(pEdges->visibility(), pEdges->visibility() + edges);
        // Fill and flags are sampled inside the call because the draw puts the flags back before
        // it returns; read afterwards, they would no longer show what the shell was drawn with.
        s.fill = pTraits->fill;
        s.flags = pTraits->flags;
        shells.push_back(s);
    }
    std::vector<Shell> shells;
    // Not owned. It must be set before the first shell arrives, which the constructor of Draw
    // does.
    Traits* pTraits = nullptr;
};

class View : public draw_test::TestViewport
{
public:
    WzGeVector3d viewDirection() const override { return direction; }
    // Looks along the world's z axis until a test turns it; the fill depends on whether this is
    // parallel to the solid's normal.
    WzGeVector3d direction{0.0, 0.0, 1.0};
};

class Draw : public draw_test::ViewportDrawOf<Traits, Geometry, View>
{
public:
    // Ties the geometry to the traits of the same draw, so each recorded shell carries the state
    // this draw set.
    Draw() { geometry_.pTraits = &traits; }
};

class ExtentsGeometry : public WzGiDummyWorldGeometry
{
public:
    void setExtents(const WzGeExtents3d& box) override { boxes.push_back(box); }
    std::vector<WzGeExtents3d> boxes;
};

class ExtentsDraw : public draw_test::RecordingWorldDraw
{
public:
    WzGiWorldGeometry& geometry() const override { return extents; }
    // Mutable because geometry() is const yet hands out a reference through which boxes are
    // recorded.
    mutable WzStaticRxObject<ExtentsGeometry> extents;
};

// A tilted plane: the arbitrary axes of an oblique normal, moved off the origin.
WzGeMatrix3d tilt()
{
    // No component is zero, so a mix-up of plane and world coordinates changes the result instead
    // of cancelling out.
    const WzGeVector3d normal = WzGeVector3d(0.3, -0.5, 0.81).normal();
    // The product applies its right factor first: the plane is turned about the origin, then
    // moved. In the other order the offset would be turned as well.
    return WzGeMatrix3d::translation(WzGeVector3d(7.5, -3.25, 12.0)) * WzGeMatrix3d::planeToWorld(normal);
}
// Takes a point of the plane z = 0 in m's own coordinates to the world, the form in which corners
// are set and shell vertices are compared.
WzGePoint3d at(const WzGeMatrix3d& m, double x, double y) { return WzGePoint3d(x, y, 0.0).transformBy(m); }

class SolidTest : public CurveTest
{
protected:
    // A static function here hides the base's, so the base set-up has to be called by name. The
    // solid's class is registered after it and unregistered before the base tear-down, in mirrored
    // order.
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbSolid);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbSolid);
        CurveTest::TearDownTestSuite();
    }
    // A resident solid of the corners (x, y in the plane of m), normal m's z axis.
    WzSmartPtr<WzDbSolid> solid(const WzGeMatrix3d& m, const double (&xy)[4][2], double thickness = 0.0)
    {
        WzSmartPtr<WzDbSolid> p = make<WzDbSolid>();
        // The setter gets world points, while the normal and thickness below are written straight
        // into the implementation. The normal must belong to the same m as the corners, or the
        // solid would not lie in its own plane.
        for (std::uint16_t i = 0; i < 4; ++i) p->setPointAt(i, at(m, xy[i][0], xy[i][1]));
        auto* pImpl = static_cast<WzDbSolidImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->m_normal = m.getCsZAxis().normal();
        pImpl->m_thickness = thickness;
        return p;
    }
    // The database set here is the one whose fill mode and continuous linetype the tests compare
    // with. The result is a copy of all shells the draw has recorded so far, so a fresh Draw is
    // needed for each solid; the caller keeps the draw to look at its traits afterwards.
    std::vector<Shell> shellsOf(WzDbSolid* p, Draw& draw)
    {
        draw.ctx.pDb = m_pDb.get();
        p->subViewportDraw(&draw);
        return draw.geometry_.shells;
    }
};

// The area of a shell's faces, by the vertices' own positions (triangles fanned).
double shellArea(const Shell& s, std::size_t faceEntries)
{
    // faceEntries counts list entries, not faces, so a caller can measure just the leading faces
    // of a list. Counts must be positive here, and faces convex: triangle areas are added without
    // sign, so a face that crosses itself would come out too large.
    double area = 0.0;
    for (std::size_t i = 0; i < faceEntries; i += std::size_t(s.faces[i]) + 1)
    {
        const WzGePoint3d& o = s.vertices[std::size_t(s.faces[i + 1])];
        // A face of n corners gives n - 2 triangles about its first corner. For a count of 4, k =
        // 2 and 3 give the triangles 0, 1, 2 and 0, 2, 3 of that face.
        for (int k = 2; k < s.faces[i]; ++k)
        {
            const WzGeVector3d a = s.vertices[std::size_t(s.faces[i + k])] - o;
            const WzGeVector3d b = s.vertices[std::size_t(s.faces[i + k + 1])] - o;
            area += a.crossProduct(b).length() / 2.0;
        }
    }
    return area;
}

struct FlatCase
{
    // Names the case in a failure trace.
    const char* name;
    double corners[4][2];
    // 3 for a closed triangle, 4 for a plain outline, 5 when a crossing point is added. The test
    // also uses this number to choose which checks apply.
    std::uint32_t vertices;
    std::vector<std::int32_t> faces;
    // One marker for each edge, in face list order. The two halves of an edge split at the
    // crossing share a marker: in {3, 0, 1, 4, 3, 4, 2, 3} the edges 1-4 and 4-2 both carry 2, and
    // 4-0 and 3-4 both carry 3.
    std::vector<std::int64_t> markers;
    std::vector<std::uint8_t> visibility;
    // Read only when vertices is 5; the other cases leave it at zero.
    double crossing[2]; // the fifth vertex of a bow-tie
    double area;        // of the outline corner 0, 1, 3, 2
};

// Areas follow from the corners. The convex case runs (0,0), (5,1), (6,5), (1,4), whose cross
// products 0 + 19 + 19 + 0 halve to 19. The first bow-tie is two triangles of area 1 meeting at
// (1,1); the second is two of 0.25 meeting at (0.5,0.5).
const FlatCase kFlatCases[] = {
    // The last corner back on the first: the triangle 0, 1, 2 with its edge from 1 to 2 hidden.
    {"triangle", {{0, 0}, {4, 0}, {1, 3}, {0, 0}}, 3, {3, 1, 0, 2}, {1, 2, 3}, {1, 1, 0}, {0, 0}, 6.0},
    // The usual three-point solid repeats corner 2: the degenerate quadrilateral.
    {"three points", {{0, 0}, {4, 0}, {1, 3}, {1, 3}}, 4, {4, 0, 1, 2, 3}, {1, 2, 3, 4}, {}, {0, 0}, 6.0},
    // Corners 2 and 3 swapped against the outline: a plain rectangle.
    {"quad", {{0, 0}, {4, 0}, {0, 3}, {4, 3}}, 4, {4, 0, 1, 2, 3}, {1, 2, 3, 4}, {}, {0, 0}, 12.0},
    // A slanted convex quadrilateral.
    {"convex", {{0, 0}, {5, 1}, {1, 4}, {6, 5}}, 4, {4, 0, 1, 2, 3}, {1, 2, 3, 4}, {}, {0, 0}, 19.0},
    // Corners in polygon order cross the outline's V0-V3 (corner 0 to corner 2).
    {"bow-tie on V0-V3", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 5, {3, 0, 1, 4, 3, 4, 2, 3}, {1, 2, 3, 2, 4, 3}, {},
     {1, 1}, 2.0},
    // The outline's V0-V1 crosses V3-V2.
    {"bow-tie on V0-V1", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 5, {3, 0, 4, 3, 3, 4, 1, 2}, {1, 2, 3, 1, 4, 2}, {},
     {0.5, 0.5}, 0.5},
};

TEST_F(SolidTest, FlatOutlinesGiveTheirShellsInTheEntitysPlane)
{
    // The untilted pass has plane and world coordinates equal; the tilted one shows whether the
    // split and the vertices are worked out in the solid's plane and brought back to the world.
    for (const bool tilted : {false, true})
        for (const FlatCase& k : kFlatCases)
        {
            SCOPED_TRACE(std::string(k.name) + (tilted ? " tilted" : ""));
            const WzGeMatrix3d m = tilted ? tilt() : WzGeMatrix3d();
            WzSmartPtr<WzDbSolid> p = solid(m, k.corners);
            Draw draw;
            // Looking along the normal is what lets the fill of 1 be expected below.
            draw.view.direction = m.getCsZAxis().normal();
            const std::vector<Shell> shells = shellsOf(p.get(), draw);
            // An assertion rather than an expectation, since the next line would index an empty
            // list. The vertex count is asserted for the same reason.
            ASSERT_EQ(shells.size(), 1u);
            const Shell& s = shells[0];
            ASSERT_EQ(s.vertices.size(), k.vertices);
            EXPECT_EQ(s.faces, k.faces);
            EXPECT_EQ(s.markers, k.markers);
            EXPECT_EQ(s.visibility, k.visibility);
            EXPECT_EQ(s.fill, 1);
            // The outline order is corner 0, 1, 3, 2.
            const int order[4] = {0, 1, 3, 2};
            // Stops at four because a fifth vertex is the crossing, which matches no corner and is
            // checked on its own.
            for (std::uint32_t i = 0; i < std::min<std::uint32_t>(k.vertices, 4); ++i)
            {
                // Vertex 2 is normally corner 3 and vertex 3 corner 2: in the quad case vertex 2
                // is (4,3). A closed triangle drops corner 3, so its vertex 2 is corner 2 itself.
                const int corner = (k.vertices == 3 && i == 2) ? 2 : order[i];
                EXPECT_TRUE(s.vertices[i].isEqualTo(at(m, k.corners[corner][0], k.corners[corner][1]),
                                                    WzGeTolerance(1e-9, 1e-9)))
                    << i;
            }
            if (k.vertices == 5)
            {
                EXPECT_TRUE(s.vertices[4].isEqualTo(at(m, k.crossing[0], k.crossing[1]), WzGeTolerance(1e-9, 1e-9)));
            }
            // Checks the split as a whole: faces that overlap or miss part of the outline give
            // another sum even where each index is in range.
            EXPECT_NEAR(shellArea(s, s.faces.size()), k.area, 1e-9);
            EXPECT_EQ(draw.traits.flags, 0u) << "draw flags put back";
        }
}

TEST_F(SolidTest, FillFollowsFillModeViewDirectionAndDimensionBlocks)
{
    const double square[4][2] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}};
    const WzGeMatrix3d m = tilt();
    const WzGeVector3d normal = m.getCsZAxis().normal();
    WzDbDatabaseImpl* pDbImpl = m_pDb->impl();
    struct Case
    {
        bool fillMode;
        bool faceOn;
        std::int32_t fill;
        // Only the bits the draw adds for the shell; those set beforehand are joined in at the
        // check.
        std::uint32_t flags;
    };
    // All four combinations of fill mode and view. Fill 1 needs both; either one missing gives 2
    // and no added flag.
    for (const Case& c : {Case{true, true, 1, 0x10}, Case{true, false, 2, 0}, Case{false, true, 2, 0},
                          Case{false, false, 2, 0}})
    {
        SCOPED_TRACE(::testing::Message() << c.fillMode << c.faceOn);
        pDbImpl->m_FILLMODE = c.fillMode;
        WzSmartPtr<WzDbSolid> p = solid(m, square);
        Draw draw;
        // A bit set beforehand shows that the draw adds to the flags instead of replacing them:
        // the filled shell sees 0x4 | 0x10 = 0x14, and afterwards 0x4 is back, not 0.
        draw.traits.flags = 0x4;
        // Face-on from behind counts too: the normal is parallel to the view.
        draw.view.direction = c.faceOn ? -normal : WzGeVector3d(0.0, 0.0, 1.0);
        const std::vector<Shell> shells = shellsOf(p.get(), draw);
        ASSERT_EQ(shells.size(), 1u);
        EXPECT_EQ(shells[0].fill, c.fill);
        EXPECT_EQ(shells[0].flags, 0x4u | c.flags);
        EXPECT_EQ(draw.traits.flags, 0x4u);
        EXPECT_TRUE(draw.traits.linetypeSet);
        // Checked in all four cases: the solid draws with the database's continuous linetype,
        // whatever its fill.
        EXPECT_EQ(draw.traits.linetype, m_pDb->continuousLinetypeId());
    }
    // The last case above left fill mode off; the block solids below are drawn with it on.
    pDbImpl->m_FILLMODE = true;

    // A solid of a dimension's block is filled in every view direction.
    for (const char16_t* name : {u"*D12", u"*U3"})
    {
        // The first pass makes the table if the database has none; the second then finds it and
        // adds its record to the same one.
        if (m_pDb->blockTableId().isNull())
            m_pDb->impl()->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
        const WzDbObjectId blockId = addSymbolRecord(m_pDb->blockTableId(),
                                                     WzDbBlockTableRecord::createObject().get(), WzString(name));
        WzSmartPtr<WzDbSolid> pSolid = WzDbSolid::createObject();
        for (std::uint16_t i = 0; i < 4; ++i) pSolid->setPointAt(i, WzGePoint3d(square[i][0], square[i][1], 0.0));
        // Adding the solid with the block record as owner is what ties it to the block's name, the
        // one thing that differs between the two passes.
        const WzDbObjectId id = m_pDb->addObject(pSolid.get(), blockId);
        // Lets go of the pointer the solid was created with before it is opened again through its
        // id, for reading.
        pSolid = nullptr;
        WzSmartPtr<WzDbSolid> p = checkedCast<WzDbSolid>(id.openOrThrow(WzDb::kForRead).get());
        Draw draw;
        // Oblique to the plane of the square, so the face-on rule cannot give fill 1 and only the
        // dimension's block can.
        draw.view.direction = WzGeVector3d(1.0, 1.0, 1.0).normal();
        const std::vector<Shell> shells = shellsOf(p.get(), draw);
        ASSERT_EQ(shells.size(), 1u);
        // The second character tells the two names apart: "*D12" is a dimension's block, "*U3"
        // another anonymous one, which must follow the ordinary rule.
        const bool dimension = name[1] == u'D';
        EXPECT_EQ(shells[0].fill, dimension ? 1 : 2);
        // A dimension's solid gets 0x100000 in addition to the 0x10 of an ordinary filled one.
        EXPECT_EQ(shells[0].flags, dimension ? 0x100010u : 0u);
        EXPECT_EQ(draw.traits.flags, 0u);
    }
}

struct PrismCase
{
    const char* name;
    double corners[4][2];
    std::uint32_t vertices;
    // Entries include the counts, edges do not, so their difference is the number of faces: 30 -
    // 24 = 6 for the quad's box, 46 - 36 = 10 for a bow-tie. The bottom's entries come first in
    // the list: 5 for one quadrilateral, 8 for two triangles.
    std::uint32_t faceEntries, bottomEntries, edges;
    double bottomArea;
};

const PrismCase kPrismCases[] = {
    {"triangle", {{0, 0}, {4, 0}, {1, 3}, {0, 0}}, 8, 18, 4, 14, 6.0},
    {"quad", {{0, 0}, {4, 0}, {0, 3}, {4, 3}}, 8, 30, 5, 24, 12.0},
    {"bow-tie on V0-V3", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 10, 46, 8, 36, 2.0},
    {"bow-tie on V0-V1", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 10, 46, 8, 36, 0.5},
};

TEST_F(SolidTest, ThickSolidsArePrismsWithAFilledBottomWhenFilled)
{
    const WzGeMatrix3d m = tilt();
    const WzGeVector3d normal = m.getCsZAxis().normal();
    // Negative, so the top lies on the side away from the normal; code that took the absolute
    // thickness would fail the vertex comparison.
    const double thickness = -2.5;
    for (const bool faceOn : {true, false})
        for (const PrismCase& k : kPrismCases)
        {
            SCOPED_TRACE(std::string(k.name) + (faceOn ? " face-on" : " oblique"));
            WzSmartPtr<WzDbSolid> p = solid(m, k.corners, thickness);
            Draw draw;
            // The x axis is not parallel to the tilted normal, so the oblique pass must come
            // without the filled bottom.
            draw.view.direction = faceOn ? normal : WzGeVector3d(1.0, 0.0, 0.0);
            const std::vector<Shell> shells = shellsOf(p.get(), draw);
            ASSERT_EQ(shells.size(), faceOn ? 2u : 1u);
            // The filled bottom is drawn before the prism, so the last shell is the prism whether
            // there are two shells or one.
            const Shell& prism = shells.back();
            ASSERT_EQ(prism.vertices.size(), k.vertices);
            ASSERT_EQ(prism.faces.size(), k.faceEntries);
            EXPECT_EQ(prism.markers.size(), k.edges);
            EXPECT_EQ(prism.visibility.size(), k.edges);
            // The prism itself keeps fill 2 even face-on; only the separate bottom shell is
            // filled.
            EXPECT_EQ(prism.fill, 2);
            // The top is the bottom moved by thickness along the normal.
            // (A triangle's fourth bottom and top vertices are unused.)
            const std::uint32_t bottom = std::string(k.name) == "triangle" ? 3 : 4;
            for (std::uint32_t i = 0; i < bottom; ++i)
            {
                // Vertices 0 to 3 are the bottom and 4 to 7 the top in the same order, so a vertex
                // and its lifted copy are four apart.
                EXPECT_TRUE(prism.vertices[i + 4].isEqualTo(prism.vertices[i] + normal * thickness,
                                                            WzGeTolerance(1e-9, 1e-9)))
                    << i;
            }
            if (k.vertices == 10)
            {
                // A bow-tie's crossing comes after both outlines: 8 at the bottom, 9 at the top.
                EXPECT_TRUE(prism.vertices[9].isEqualTo(prism.vertices[8] + normal * thickness,
                                                        WzGeTolerance(1e-9, 1e-9)));
            }
            for (std::int32_t index : prism.faces) EXPECT_LT(index, std::int32_t(k.vertices));
            // Only the leading bottom entries are measured; the whole list would add the top and
            // the sides.
            EXPECT_NEAR(shellArea(prism, k.bottomEntries), k.bottomArea, 1e-9);
            if (faceOn)
            {
                const Shell& base = shells.front();
                EXPECT_EQ(base.fill, 1);
                EXPECT_EQ(base.flags, 0x10u);
                // The filled shell repeats exactly the prism's leading faces, so the filled area
                // and the prism's bottom cannot drift apart.
                EXPECT_EQ(base.faces, std::vector<std::int32_t>(prism.faces.begin(),
                                                                 prism.faces.begin() + k.bottomEntries));
            }
            EXPECT_EQ(draw.traits.flags, 0u);
        }
}

TEST_F(SolidTest, WorldDrawReportsExtentsOnlyWhenAskedForThem)
{
    const WzGeMatrix3d m = tilt();
    const double corners[4][2] = {{0, 0}, {4, 0}, {1, 3}, {5, 4}};
    for (const double thickness : {0.0, 3.0})
    {
        WzSmartPtr<WzDbSolid> p = solid(m, corners, thickness);
        ExtentsDraw display;
        // With the draw's initial regeneration type the result is false and no box arrives; only
        // the extents type gives true and a box.
        EXPECT_FALSE(p->subWorldDraw(&display));
        EXPECT_TRUE(display.extents.boxes.empty());
        ExtentsDraw extents;
        // Has to be set before the draw, which decides by it whether to report a box.
        extents.regen = kWzGiForExtents;
        EXPECT_TRUE(p->subWorldDraw(&extents));
        ASSERT_EQ(extents.extents.boxes.size(), 1u);
        WzGeExtents3d expected;
        // For thickness 0 the lift is a zero vector and each corner is simply added twice, so one
        // loop serves the flat and the thick solid.
        const WzGeVector3d lift = m.getCsZAxis().normal() * thickness;
        for (const auto& xy : corners)
        {
            expected.addPoint(at(m, xy[0], xy[1]));
            expected.addPoint(at(m, xy[0], xy[1]) + lift);
        }
        EXPECT_TRUE(extents.extents.boxes[0].minPoint().isEqualTo(expected.minPoint(), WzGeTolerance(1e-9, 1e-9)));
        EXPECT_TRUE(extents.extents.boxes[0].maxPoint().isEqualTo(expected.maxPoint(), WzGeTolerance(1e-9, 1e-9)));
    }
}

TEST_F(SolidTest, DwgAndDxfFieldsKeepTheCornersOfATiltedSolid)
{
    const WzGeMatrix3d m = tilt();
    const double corners[4][2] = {{0, 0}, {4, 0}, {1, 3}, {5, 4}};
    WzSmartPtr<WzDbSolid> p = solid(m, corners, 1.5);
    for (const int version : {19, 27})
    {
        // The bytes must be read back with the same filer kind and version they were written with,
        // as the layout depends on them.
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, version);
        WzSmartPtr<WzDbSolid> q = make<WzDbSolid>();
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, version), eOk);
        for (std::uint16_t i = 0; i < 4; ++i)
            EXPECT_TRUE(q->getPointAt(i).isEqualTo(p->getPointAt(i), WzGeTolerance(1e-9, 1e-9))) << i;
        EXPECT_TRUE(q->normal().isEqualTo(p->normal()));
    }
    WzSmartPtr<WzDbSolid> r = make<WzDbSolid>();
    // A tolerance is used for the corners because they pass through the solid's plane and back,
    // which may round the last digits.
    ASSERT_EQ(readDxf(r.get(), writtenDxf(p.get(), 23, false)), eOk);
    for (std::uint16_t i = 0; i < 4; ++i)
        EXPECT_TRUE(r->getPointAt(i).isEqualTo(p->getPointAt(i), WzGeTolerance(1e-9, 1e-9))) << i;

    // Every corner takes the height of the first.
    WzSmartPtr<WzDbSolid> s = make<WzDbSolid>();
    // The heights given are 5, 9, -1 and 2, and all corners must come back at 5. No group 210 is
    // present, so the normal stays the world's z axis and the height can be read directly as z.
    ASSERT_EQ(readDxf(s.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbTrace\n10\n1\n20\n2\n30\n5\n11\n3\n21\n4\n31\n9\n"
                               "12\n5\n22\n6\n32\n-1\n13\n7\n23\n8\n33\n2\n"),
              eOk);
    for (std::uint16_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(s->getPointAt(i).z, 5.0) << i;
    // The fourth corner still takes its own x from group 13; only the height is shared.
    EXPECT_DOUBLE_EQ(s->getPointAt(3).x, 7.0);
}

// A tilted solid with every field away from its default through every filer
// kind: DWG streams of three releases and of the copy, undo and id kinds, the
// copy filer, ASCII and binary DXF, group filers of file and bag kind and the
// R12 form from AC1005 on. R12 files before AC1005 hold no normal and the
// stored x and y: a solid in the world's plane, lifted, comes back from them.
TEST_F(SolidTest, SolidFieldsThroughEveryFilerKind)
{
    struct Case
    {
        FilerKindCase filing;
        // False only for the form that stores no normal, which could not bring a tilted solid
        // back.
        bool tilted;
    };
    const Case cases[] = {
        {{"R14 file stream", Route::kDwg, 21}, true},
        {{"2000 file stream", Route::kDwg, 23}, true},
        {{"2018 file stream", Route::kDwg, 33}, true},
        {{"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler}, true},
        {{"undo-kind stream", Route::kDwg, 21, WzDbFiler::UndoFiler}, true},
        {{"id-kind stream", Route::kDwg, 33, WzDbFiler::IdFiler}, true},
        {{"copy filer", Route::kCopyFiler, 33}, true},
        {{"2000 DXF", Route::kAsciiDxf, 23}, true},
        {{"2018 binary DXF", Route::kBinaryDxf, 33}, true},
        {{"2018 groups", Route::kGroups, 33}, true},
        {{"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler}, true},
        {{"R12 DXF", Route::kAsciiDxf, 16}, true},
        {{"R12 bag", Route::kGroups, 16, WzDbFiler::BagFiler}, true},
        {{"R12 DXF of AC1004", Route::kAsciiDxf, 11}, false},
    };
    const double corners[4][2] = {{0, 0}, {4, 0.5}, {1, 3}, {5, 4}};
    // Parallel to the world's plane but at z = 2.5, so the height still has to come through the
    // filing.
    const WzGeMatrix3d lifted = WzGeMatrix3d::translation(WzGeVector3d(0.0, 0.0, 2.5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filing.name);
        WzSmartPtr<WzDbSolid> from = solid(c.tilted ? tilt() : lifted, corners, 1.5);
        WzSmartPtr<WzDbSolid> to = make<WzDbSolid>();
        ASSERT_EQ(fileThrough(from.get(), to.get(), c.filing), eOk);
        for (std::uint16_t i = 0; i < 4; ++i)
            EXPECT_TRUE(to->getPointAt(i).isEqualTo(from->getPointAt(i), WzGeTolerance(1e-9, 1e-9))) << i;
        EXPECT_TRUE(to->normal().isEqualTo(from->normal(), WzGeTolerance(1e-12, 1e-12)));
        // Compared exactly, since 1.5 has an exact binary and decimal form and no route may change
        // it.
        EXPECT_EQ(static_cast<WzDbSolidImpl*>(WzDbObjectImpl::getImpl(to.get()))->m_thickness, 1.5);
    }
}

// Undo and page records give back a solid as held: its corners, and a
// thickness so small that the file form takes it for none.
TEST_F(SolidTest, UndoAndPageRecordsKeepATinyThickness)
{
    const double corners[4][2] = {{0, 0}, {4, 0.5}, {1, 3}, {5, 4}};
    // Both kinds must keep the value bit for bit, with either sign, so that undoing or paging does
    // not turn a tiny thickness into 0.
    for (WzDbFiler::Kind kind : {WzDbFiler::UndoFiler, WzDbFiler::PageFiler})
        for (double thickness : {5e-11, -7e-12})
        {
            SCOPED_TRACE(testing::Message() << int(kind) << " " << thickness);
            WzSmartPtr<WzDbSolid> from = solid(tilt(), corners, thickness);
            WzSmartPtr<WzDbSolid> to = make<WzDbSolid>();
            ASSERT_EQ(fileThrough(from.get(), to.get(), {"held", Route::kDwg, 33, kind}), eOk);
            EXPECT_EQ(static_cast<WzDbSolidImpl*>(WzDbObjectImpl::getImpl(to.get()))->m_thickness, thickness);
            // Exact comparison, unlike the file routes: these records give the corners back as
            // held, without rounding.
            for (std::uint16_t i = 0; i < 4; ++i) EXPECT_EQ(to->getPointAt(i), from->getPointAt(i)) << i;
        }
}

// A bag filer gets every group of the full form, 39 at 0 among them; another
// filer leaves 39 and 210 out at their defaults. A DXF read that refuses a
// corner that is no number leaves the solid as it was.
TEST_F(SolidTest, SolidDxfBagGroupsAndRefusedReads)
{
    const double corners[4][2] = {{0, 0}, {4, 0.5}, {1, 3}, {5, 4}};
    // Untilted and without thickness, so both 39 and 210 are at their defaults and may be left
    // out.
    WzSmartPtr<WzDbSolid> p = solid(WzGeMatrix3d(), corners);
    for (const WzDbFiler::Kind kind : {WzDbFiler::BagFiler, WzDbFiler::FileFiler})
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setKind(kind);
        f.setFileVersion(33);
        p->writeDxfFields(&f);
        int found = 0;
        // Adds one for each group with either code. A normal is a single group of three numbers,
        // so a full form gives 2 and a form without defaults 0.
        for (const WzResBufPtr& g : f.groups()) found += g->typeCode() == 39 || g->typeCode() == 210;
        EXPECT_EQ(found, kind == WzDbFiler::BagFiler ? 2 : 0) << int(kind);
    }

    WzSmartPtr<WzDbSolid> bad = solid(tilt(), corners, 2.0);
    // Written straight into the implementation to get a value that is no number into the third
    // corner of the written groups.
    static_cast<WzDbSolidImpl*>(WzDbObjectImpl::getImpl(bad.get()))->m_corners[2].y = std::nan("");
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setFileVersion(33);
    bad->writeDxfFields(&f);
    // Back to the first group, so that the same filer now reads what it has just written.
    f.seek(0, 0);
    // Differs from the written solid in plane and thickness. Corners 0 and 1 are valid and come
    // before the bad one, so a reader that stored values as they arrived would leave them changed
    // here.
    WzSmartPtr<WzDbSolid> q = solid(WzGeMatrix3d(), corners, 0.5);
    ASSERT_EQ(q->readDxfFields(&f), eObjectImproperlyRead);
    for (std::uint16_t i = 0; i < 4; ++i)
        EXPECT_TRUE(q->getPointAt(i).isEqualTo(WzGePoint3d(corners[i][0], corners[i][1], 0.0))) << i;
    EXPECT_TRUE(q->normal().isEqualTo(WzGeVector3d(0.0, 0.0, 1.0)));
    // The written thickness was 2.0; 0.5 shows that none of the refused record was taken over.
    EXPECT_EQ(static_cast<WzDbSolidImpl*>(WzDbObjectImpl::getImpl(q.get()))->m_thickness, 0.5);
}
} // namespace solid_test
