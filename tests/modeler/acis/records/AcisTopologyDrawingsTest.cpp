// The topology of the shared drawings' SAT models: every model links up to
// one body whose walk meets each face once, whose rings close and whose
// counts equal those of an independent reader (ezdxf, fixtures/*.records);
// and the values a CAD application's property dump gives for TS1.

#include <gtest/gtest.h>

#include "modeler/acis/AcisTestSupport.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/acis/AcisTopologyWalk.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Transform.h"
#include "modeler/acis/records/Edge.h"

namespace acis_topology_drawings_test
{
using namespace acistest;

std::string drawing(const std::string& name)
{
    return std::string(WZ_TESTDATA) + "/drawings/" + name;
}

std::string fixture(std::string name)
{
    for (char& c : name)
        if (c == '/') c = '_';
    return std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/" + name.substr(0, name.size() - 4) + ".records";
}

// One body, each face once, closed rings, in a solid two coedges on every
// edge; a region is a planar sheet (kind 3), a solid closed (kind 2).
void expectSound(const ACIS::File& file, const TopologyWalk& w, const std::string& type, const std::string& what)
{
    EXPECT_EQ(w.bodies, 1) << what;
    EXPECT_EQ(w.facesRepeated, 0) << what;
    EXPECT_EQ(w.openRings, 0) << what;
    EXPECT_GT(w.faces, 0) << what;
    if (type == "3DSOLID")
        for (const auto& [pEdge, uses] : w.usesOfEdge)
        {
            EXPECT_EQ(uses, 2) << what;
            EXPECT_EQ(pEdge->coedgeCount(), 2) << what;
        }
    if (type == "REGION" || type == "3DSOLID")
    {
        EXPECT_EQ(file.bodyKind(), type == "REGION" ? 3 : 2) << what;
    }
}

TEST(AcisTopologyDrawingsTest, SatModelsLinkUpAsTheIndependentReaderCountsThem)
{
    const char* const kDrawings[] = {"example_2000.dxf", "2000/TS1.dxf",      "example_2004.dxf",
                                     "2004/Surface.dxf", "example_2007.dxf", "example_2010.dxf"};
    for (const char* name : kDrawings)
    {
        const std::map<std::string, FixtureCounts> expected = fixtureCounts(fixture(name));
        ASSERT_FALSE(expected.empty()) << name;
        std::size_t compared = 0;
        for (const DxfModel& m : satModelsOfDxf(drawing(name)))
        {
            const std::string what = std::string(name) + " " + m.handle;
            ACIS::File file;
            ASSERT_TRUE(readModel(file, m.sat)) << what;
            const TopologyWalk w = walkTopology(file);
            expectSound(file, w, m.type, what);
            // ezdxf leaves out the plane surface of 2004/Surface.dxf.
            const auto found = expected.find(m.handle);
            if (found == expected.end()) continue;
            ++compared;
            EXPECT_EQ(m.type, found->second.type) << what;
            EXPECT_EQ(w.faces, found->second.faces) << what;
            EXPECT_EQ(w.loops, found->second.loops) << what;
            EXPECT_EQ(int(w.edges.size()), found->second.edges) << what;
            EXPECT_EQ(int(w.vertices.size()), found->second.vertices) << what;
        }
        EXPECT_EQ(compared, expected.size()) << name;
    }
}

// ezdxf reads no version 106: the solid of the R13 and R14 twins by its
// known counts.
TEST(AcisTopologyDrawingsTest, Version106SolidsHaveTheirKnownCounts)
{
    for (const char* name : {"example_r13.dxf", "example_r14.dxf"})
        for (const DxfModel& m : satModelsOfDxf(drawing(name)))
        {
            const std::string what = std::string(name) + " " + m.handle;
            ACIS::File file;
            ASSERT_TRUE(readModel(file, m.sat)) << what;
            const TopologyWalk w = walkTopology(file);
            expectSound(file, w, m.type, what);
            if (m.type != "3DSOLID") continue;
            EXPECT_EQ(w.faces, 8) << what;
            EXPECT_EQ(w.loops, 10) << what;
            EXPECT_EQ(w.edges.size(), 18u) << what;
            EXPECT_EQ(w.vertices.size(), 12u) << what;
        }
}

// The region's plane normal and perimeter, and the middle of the box's
// vertex box in world coordinates, as the property dump beside the drawing
// gives them.
TEST(AcisTopologyDrawingsTest, Ts1RegionAndBoxMatchTheirPropertyDump)
{
    std::map<std::string, Bytes> models;
    for (const DxfModel& m : satModelsOfDxf(drawing("2000/TS1.dxf"))) models[m.handle] = m.sat;
    expectTs1Values(models, "2000/TS1.dxf");
}
} // namespace acis_topology_drawings_test

namespace acis_topology_drawings_test
{
// TS1's box moved by an arbitrary rotation, scaling and translation, written
// as SAT and as SAB and read back: the same transform to the last bit.
TEST(AcisTopologyDrawingsTest, ATransformedBodyWritesAndReadsBackExactly)
{
    for (const DxfModel& m : satModelsOfDxf(drawing("2000/TS1.dxf")))
    {
        if (m.handle != "21D") continue;
        ACIS::File file;
        ASSERT_TRUE(readModel(file, m.sat));
        ACIS::Body* pBody = firstBody(file);
        ASSERT_NE(pBody, nullptr);
        WzGeMatrix3d move;
        move.setCoordSystem(WzGePoint3d(1.25, -3.5, 0.1), WzGeVector3d(0.6, 0.8, 0.0) * 1.7,
                            WzGeVector3d(-0.8, 0.6, 0.0) * 1.7, WzGeVector3d(0.0, 0.0, 1.7));
        pBody->transformBy(move);
        WzGeMatrix3d expected;
        ASSERT_TRUE(pBody->getTransformation(expected));
        for (const std::uint32_t format : {std::uint32_t(ACIS::File::kFormatSat), std::uint32_t(ACIS::File::kFormatSab)})
        {
            ACIS::File again;
            ASSERT_TRUE(readModel(again, writeModel(file, format | 21800)));
            ACIS::Body* pAgain = firstBody(again);
            ASSERT_NE(pAgain, nullptr);
            WzGeMatrix3d got;
            ASSERT_TRUE(pAgain->getTransformation(got));
            for (unsigned i = 0; i < 4; ++i)
                for (unsigned j = 0; j < 4; ++j) EXPECT_EQ(got(i, j), expected(i, j)) << format << " " << i << j;
            EXPECT_EQ(pAgain->transform()->value().scale, pBody->transform()->value().scale);
        }
        return;
    }
    FAIL() << "no box 21D";
}
} // namespace acis_topology_drawings_test
