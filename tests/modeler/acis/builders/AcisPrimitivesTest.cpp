/*
 * Makes boxes, wedges, spheres, frustums and tori and checks their record counts, corner positions
 * and volumes, along with the dimensions that must be refused. Most tests call the builders on an
 * ACIS::File directly, walk its topology and pass it through a write and read; the last two go
 * through WzModelerGeometryImpl and look at the model it holds. Refused dimensions must leave an
 * empty file empty and leave a body with the model it had. Solids are expected to have body kind
 * 2. One test reads a box from the TS1 drawing under WZ_TESTDATA.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../AcisTestSupport.h"
#include "../AcisTopologyWalk.h"
#include "BuilderTestSupport.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/mesh/WzGeTriangleMesh.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisPrimitives.h"
#include "modeler/acis/geometry/curves/Ellipse.h"
#include "modeler/acis/geometry/surfaces/Cone.h"
#include "modeler/acis/geometry/surfaces/Sphere.h"
#include "modeler/acis/geometry/surfaces/Torus.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Transform.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "runtime/errors/WzResultCodes.h"

namespace acis_primitives_test
{
using namespace acistest;
using namespace buildertest;

std::string drawing(const std::string& name) { return std::string(WZ_TESTDATA) + "/drawings/" + name; }

// Scans the records in index order and gives the first that casts to T, or null if there is none.
// The file keeps ownership of the record.
template <class T>
T* firstRecordOf(const ACIS::File& file)
{
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (auto* p = dynamic_cast<T*>(file.recordAt(static_cast<std::int32_t>(i)))) return p;
    return nullptr;
}

// The model closes, has the volume given, and writes and reads back.
void expectClosedPolyhedron(ACIS::File& file, double volume, const char* what)
{
    const WzArray<WzGePoint3d> triangles = polygonFaceTriangles(file);
    bool closed = false;
    // A fatal assertion in a helper returns from the helper alone and the calling test goes on, so
    // a failure here skips the volume and the round trip but not the caller's later checks.
    ASSERT_EQ(geIsClosedTriangleMesh(triangles, closed, WzGeTolerance(1e-9, 1e-9)), kGeOk) << what;
    EXPECT_TRUE(closed) << what;
    double v = 0.0;
    ASSERT_EQ(geTriangleMeshVolume(triangles, v, WzGePoint3d(3.1, -2.2, 0.4)), kGeOk) << what;
    // The tolerance is relative above a volume of 1 and absolute below it: 4.8e-8 for a volume of
    // 48, but 1e-9 for 0.027.
    EXPECT_NEAR(v, volume, 1e-9 * std::max(1.0, volume)) << what;
    ACIS::File again;
    ASSERT_TRUE(writesAndReadsBack(file, again)) << what;
    EXPECT_EQ(again.bodyKind(), 2) << what;
}

// A wedge is half the box of the same sides, so the 2 by 4 by 6 case gives volumes of 48 and 24.
// The other cases cover very uneven sides and three equal ones.
TEST(AcisPrimitivesTest, BoxSpansAndWedgeSlope)
{
    struct Case
    {
        double x, y, z;
    };
    const Case cases[] = {{2, 4, 6}, {1e-4, 3.7, 250.0}, {0.3, 0.3, 0.3}};
    for (const Case& c : cases)
    {
        ACIS::File box;
        ASSERT_TRUE(ACIS::makeBox(box, c.x, c.y, c.z));
        EXPECT_EQ(box.bodyKind(), 2);
        const TopologyWalk w = walkTopology(box);
        EXPECT_EQ(w.faces, 6);
        EXPECT_EQ(w.edges.size(), 12u);
        EXPECT_EQ(w.vertices.size(), 8u);
        // The count adds up from the topology: body, lump and shell (3), a face, loop and plane
        // for 6 sides (18), 24 coedges, 12 edges with their curves (24) and 8 vertices with their
        // points (16), 85 in all.
        EXPECT_EQ(box.headerRecordCount(), 85);
        for (const ACIS::Vertex* v : w.vertices)
        {
            // The box is centred on the origin, so a corner lies half a side away from it along
            // each axis.
            EXPECT_DOUBLE_EQ(std::fabs(v->position().x), c.x / 2);
            EXPECT_DOUBLE_EQ(std::fabs(v->position().y), c.y / 2);
            EXPECT_DOUBLE_EQ(std::fabs(v->position().z), c.z / 2);
        }
        expectClosedPolyhedron(box, c.x * c.y * c.z, "box");

        ACIS::File wedge;
        ASSERT_TRUE(ACIS::makeWedge(wedge, c.x, c.y, c.z));
        const TopologyWalk ww = walkTopology(wedge);
        EXPECT_EQ(ww.faces, 5);
        EXPECT_EQ(ww.edges.size(), 9u);
        EXPECT_EQ(ww.vertices.size(), 6u);
        // The same sum for the wedge: 3 + 5 * 3 + 18 coedges + 9 * 2 + 6 * 2 = 66.
        EXPECT_EQ(wedge.headerRecordCount(), 66);
        expectClosedPolyhedron(wedge, c.x * c.y * c.z / 2, "wedge");
    }
}

// The refused calls share one file, so the single record count near the end covers them together.
// The last call then shows that the file can still take a model.
TEST(AcisPrimitivesTest, RefusedDimensionsMakeNothing)
{
    // NaN compares false with any number, so a plain test for values at or below 0 would not catch
    // it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ACIS::File file;
    EXPECT_FALSE(ACIS::makeBox(file, 0.0, 1.0, 1.0));
    EXPECT_FALSE(ACIS::makeBox(file, -1.0, 1.0, 1.0));
    EXPECT_FALSE(ACIS::makeWedge(file, 1.0, nan, 1.0));
    EXPECT_FALSE(ACIS::makeSphere(file, 0.0));
    EXPECT_FALSE(ACIS::makeSphere(file, inf));
    // A base radius of 0 is refused, although a top radius of 0 is accepted and gives a cone, as
    // the sphere and frustum test shows.
    EXPECT_FALSE(ACIS::makeFrustum(file, 2.0, 0.0, 1.0, 1.0));
    EXPECT_FALSE(ACIS::makeFrustum(file, 2.0, 1.0, 1.0, -0.5));
    // The slope of this wedge has no length a number holds; the box has.
    const double most = std::numeric_limits<double>::max();
    // With x and z both at the largest double, the slope is sqrt(2) times that and overflows to
    // infinity. The sides of the box stay finite.
    EXPECT_FALSE(ACIS::makeWedge(file, most, 1.0, most));
    EXPECT_EQ(file.recordCount(), 0u);
    EXPECT_TRUE(ACIS::makeBox(file, most, 1.0, most));
}

// Sides far below the modeling tolerance still span a block and a wedge: the
// directions of their edges and faces come from the corners whatever their
// size. A side whose half is no number above 0 makes nothing.
TEST(AcisPrimitivesTest, TinySidesStillMakeBlocksAndWedges)
{
    struct Case
    {
        double x, y, z;
        bool made;
    };
    // Half of the smallest subnormal rounds to 0, so no corner can stand off the centre. Half of
    // 1e-300 is 5e-301, still an ordinary double.
    const double least = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {{1e-12, 1.0, 1.0, true}, {2.0, 3e-13, 5.0, true}, {1e-300, 1e-300, 1e-300, true},
                          {least, 1.0, 1.0, false}};
    for (const Case& c : cases)
    {
        for (const bool wedge : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z << (wedge ? " wedge" : " box"));
            ACIS::File file;
            // Set beforehand so that the value is defined even if the builder throws and the
            // assignment never happens.
            bool made = false;
            EXPECT_NO_THROW(made = wedge ? ACIS::makeWedge(file, c.x, c.y, c.z) : ACIS::makeBox(file, c.x, c.y, c.z));
            EXPECT_EQ(made, c.made);
            if (!made)
            {
                EXPECT_EQ(file.recordCount(), 0u);
                continue;
            }
            const TopologyWalk w = walkTopology(file);
            EXPECT_EQ(w.vertices.size(), wedge ? 6u : 8u);
            for (const ACIS::Vertex* v : w.vertices)
            {
                EXPECT_DOUBLE_EQ(std::fabs(v->position().x), c.x / 2);
                EXPECT_DOUBLE_EQ(std::fabs(v->position().y), c.y / 2);
                EXPECT_DOUBLE_EQ(std::fabs(v->position().z), c.z / 2);
            }
            // Each edge runs over its length, its corners that far apart.
            for (const ACIS::Edge* e : w.edges)
            {
                const double length = e->endParam() - e->startParam();
                // The division comes before the length is taken. Squaring components near 1e-300
                // would underflow to 0, while the scaled vector has components of about 1.
                const WzGeVector3d d = (e->endVertex()->position() - e->startVertex()->position()) / length;
                EXPECT_NEAR(d.length(), 1.0, 1e-12);
            }
            ACIS::File again;
            ASSERT_TRUE(writesAndReadsBack(file, again));
            EXPECT_EQ(again.bodyKind(), 2);
        }
    }
}

TEST(AcisPrimitivesTest, SphereAndFrustum)
{
    ACIS::File sphere;
    ASSERT_TRUE(ACIS::makeSphere(sphere, 2.0));
    // A whole sphere needs no loop, edge or vertex: body, lump, shell, face and surface make 5.
    EXPECT_EQ(sphere.headerRecordCount(), 5);
    EXPECT_EQ(sphere.bodyKind(), 2);
    auto* pSphere = firstRecordOf<ACIS::Sphere>(sphere);
    ASSERT_NE(pSphere, nullptr);
    EXPECT_EQ(pSphere->definition().radius(), 2.0);

    // Base radii within 1e-6 of each other become their mean.
    ACIS::File frustum;
    // The radii differ by 1e-7, inside the 1e-6 limit, so the rim is expected at 1.00000005.
    ASSERT_TRUE(ACIS::makeFrustum(frustum, 3.0, 1.0, 1.0000001, 0.5));
    EXPECT_EQ(frustum.bodyKind(), 2);
    const TopologyWalk w = walkTopology(frustum);
    EXPECT_EQ(w.faces, 3);
    // The side face carries two loops, one for each rim, and the two caps carry one each.
    EXPECT_EQ(w.loops, 4);
    EXPECT_EQ(w.edges.size(), 2u);
    EXPECT_EQ(frustum.headerRecordCount(), 25);
    auto* pCone = firstRecordOf<ACIS::Cone>(frustum);
    ASSERT_NE(pCone, nullptr);
    std::vector<double> rims;
    // The vertices sit on the x side of the rims, so their x is the rim's radius. Sorting puts the
    // top radius 0.5 first, whatever order the walk gives.
    for (const ACIS::Vertex* v : w.vertices) rims.push_back(v->position().x);
    std::sort(rims.begin(), rims.end());
    ASSERT_EQ(rims.size(), 2u);
    EXPECT_EQ(rims[0], 0.5);
    EXPECT_DOUBLE_EQ(rims[1], (1.0 + 1.0000001) / 2.0);

    // A top radius of 0: the cone to its apex at height / 2.
    ACIS::File cone;
    // The base radii 1.5 and 0.75 are too far apart to be averaged, so the base stays an ellipse.
    ASSERT_TRUE(ACIS::makeFrustum(cone, 4.0, 1.5, 0.75, 0.0));
    EXPECT_EQ(cone.headerRecordCount(), 20);
    EXPECT_EQ(cone.bodyKind(), 2);
    const TopologyWalk cw = walkTopology(cone);
    EXPECT_EQ(cw.faces, 2);
    EXPECT_EQ(cw.loops, 3);
    bool apex = false;
    for (const ACIS::Vertex* v : cw.vertices)
        apex = apex || (v->position().x == 0.0 && v->position().z == 2.0);
    EXPECT_TRUE(apex);
    for (ACIS::File* pFile : {&sphere, &frustum, &cone})
    {
        ACIS::File again;
        ASSERT_TRUE(writesAndReadsBack(*pFile, again));
        EXPECT_EQ(again.bodyKind(), 2);
    }
}

TEST(AcisPrimitivesTest, TorusBranches)
{
    struct Case
    {
        double R, r;
        std::size_t records; // 0: nothing made
        double pole;         // z of the upper pole
    };
    // With R above r the tube never meets the axis and no vertex is needed. Otherwise it meets the
    // axis at z = sqrt(r * r - R * R), which for 0.5 and 1 is sqrt(0.75) on either side. Equal
    // radii would give 0, but the poles are expected at 1e-6, so the two vertices stay apart. A
    // negative R is accepted while its size is below r.
    const Case cases[] = {
        {3.0, 1.0, 5, 0.0},
        {1.0, 1.0, 15, 0.000001},
        {0.5, 1.0, 15, std::sqrt(0.75)},
        {-0.5, 1.0, 15, std::sqrt(0.75)},
        {-1.0, 0.5, 0, 0.0},
        {2.0, -0.5, 0, 0.0},
        {2.0, 0.0, 0, 0.0},
    };
    for (const Case& c : cases)
    {
        ACIS::File file;
        EXPECT_EQ(ACIS::makeTorus(file, c.R, c.r), c.records != 0) << c.R << " " << c.r;
        // For a refused torus the expected count is 0, so this line also checks that nothing was
        // left in the file.
        EXPECT_EQ(std::size_t(file.headerRecordCount()), c.records) << c.R << " " << c.r;
        if (!c.records) continue;
        EXPECT_EQ(file.bodyKind(), 2);
        auto* pTorus = firstRecordOf<ACIS::Torus>(file);
        ASSERT_NE(pTorus, nullptr);
        if (c.records == 15)
        {
            const TopologyWalk w = walkTopology(file);
            ASSERT_EQ(w.vertices.size(), 2u);
            for (const ACIS::Vertex* v : w.vertices) EXPECT_NEAR(std::fabs(v->position().z), c.pole, 1e-12);
        }
        ACIS::File again;
        ASSERT_TRUE(writesAndReadsBack(file, again));
        EXPECT_EQ(again.bodyKind(), 2);
    }
}

// TS1's box: its side lengths from its vertices make a box primitive of the
// volume the property dump gives.
TEST(AcisPrimitivesTest, BoxSizedFromTs1HasTheDumpsVolume)
{
    for (const DxfModel& m : satModelsOfDxf(drawing("2000/TS1.dxf")))
    {
        if (m.handle != "21D") continue;
        ACIS::File file;
        ASSERT_TRUE(readModel(file, m.sat));
        const TopologyWalk w = walkTopology(file);
        ASSERT_EQ(w.vertices.size(), 8u);
        // Whichever corner comes first will do, since a box looks alike from each of its corners.
        const WzGePoint3d p0 = (*w.vertices.begin())->position();
        std::vector<double> d;
        for (const ACIS::Vertex* v : w.vertices)
            if (!v->position().isEqualTo(p0)) d.push_back(v->position().distanceTo(p0));
        // The seven distances are three sides, three face diagonals and the space diagonal.
        // Sorted, the first three are the sides provided the longest side is shorter than the
        // diagonal of the other two: 2, 2 and 2.5 qualify, as 2.5 is below 2.83.
        std::sort(d.begin(), d.end());
        WzGeMatrix3d toWorld;
        if (ACIS::Transform* pTransform = firstBody(file)->transform()) pTransform->fullMatrix(toWorld);
        // The vertices are in the body's own coordinates, so the lengths need the transform's
        // scale before they can match the dump's volume.
        const double s = toWorld.scale();
        WzStaticRxObject<WzModelerGeometryImpl> body;
        ASSERT_EQ(body.createBox(d[0] * s, d[1] * s, d[2] * s), eOk);
        ASSERT_NE(body.model(), nullptr);
        EXPECT_EQ(body.model()->bodyKind(), 2);
        const WzArray<WzGePoint3d> triangles = polygonFaceTriangles(*body.model());
        double v = 0.0;
        ASSERT_EQ(geTriangleMeshVolume(triangles, v), kGeOk);
        EXPECT_NEAR(v, 5.40529, 5e-6);
        return;
    }
    FAIL() << "TS1 has no box 21D";
}

// Comparing pointers shows that the refused calls did not even swap in an equal copy of the
// sphere. The successful calls afterwards show that the body still accepts a new model.
TEST(AcisPrimitivesTest, ABodyKeepsItsModelWhenAPrimitiveIsRefused)
{
    WzStaticRxObject<WzModelerGeometryImpl> body;
    ASSERT_EQ(body.createSphere(1.5), eOk);
    const ACIS::File* pBefore = body.model();
    EXPECT_EQ(body.createBox(1.0, -2.0, 1.0), eInvalidInput);
    EXPECT_EQ(body.createTorus(-1.0, 0.5), eInvalidInput);
    EXPECT_EQ(body.model(), pBefore);
    EXPECT_EQ(body.createTorus(4.0, 1.0), eOk);
    EXPECT_EQ(body.model()->bodyKind(), 2);
    EXPECT_EQ(body.createWedge(1.0, 2.0, 3.0), eOk);
    EXPECT_EQ(body.createFrustum(2.0, 1.0, 1.0, 1.0), eOk);
}
} // namespace acis_primitives_test
