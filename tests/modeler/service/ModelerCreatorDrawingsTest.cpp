// Every SAT model of the shared drawings becomes one body through the
// creator, of the kind of its entity, whose subentity lists hold each face,
// edge and vertex once, as many as the independent reader (ezdxf) counts.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "database/modelerapi/WzModelerGeometry.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"
#include "database/registry/WzDwgModule.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/AcisTopologyWalk.h"
#include "modeler/acis/builders/AcisModelExtraction.h"
#include "modeler/acis/geometry/surfaces/Surface.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepVertexTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileStreams.h"
#include "support/WzTestSupport.h"

namespace modeler_creator_drawings_test
{
using namespace acistest;

// Reads the SAT models of DXF drawings through the creator and checks the bodies against sources
// that do not depend on it. Counts and vertices come from fixture files and are matched by drawing
// and entity handle; the plane, the perimeter and the spline nets are asked of the body itself.
// The fixture class brings up the host hooks, the engine, the module and the creator in that
// order, and each test reads its bodies through that creator. Most loops tally what they compared,
// so that a test cannot pass by finding nothing.
std::string fixtureOf(std::string name)
{
    for (char& c : name)
        if (c == '/') c = '_';
    // The name has to end in a four-character extension, which is cut off: "2004/Surface.dxf"
    // becomes "2004_Surface" and then "2004_Surface.records".
    return std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/" + name.substr(0, name.size() - 4) + ".records";
}

// Each step of SetUp rests on the one before it, and TearDown walks back through them. The creator
// is made from its class description after initApp has run.
class ModelerCreatorDrawingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        // The work is done on a copy, so m_savedHooks keeps the hooks that TearDown puts back.
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_services);
        m_pModule = static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)));
        m_pModule->initApp();
        m_pCreator =
            checkedCast<WzModelerGeometryCreator>(rxCreateObjectOf(WzModelerGeometryCreatorABImpl::desc()).get());
    }
    void TearDown() override
    {
        // The creator is released first, so that the fixture holds no object of the module when it
        // is shut down and deleted.
        m_pCreator = nullptr;
        m_pModule->uninitApp();
        m_pModule->deleteModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzHostAppHooks m_savedHooks;
    ModelerModule* m_pModule = nullptr;
    WzSmartPtr<WzModelerGeometryCreator> m_pCreator;
};

TEST_F(ModelerCreatorDrawingsTest, EachModelBecomesOneBodyListedAsTheIndependentReaderCountsIt)
{
    // Version 106 (R13, R14) has no independent counts: its known solid.
    const char* const kDrawings[] = {"example_r13.dxf",  "example_r14.dxf",  "example_2000.dxf", "2000/TS1.dxf",
                                     "example_2004.dxf", "2004/Surface.dxf", "example_2007.dxf", "example_2010.dxf"};
    for (const char* name : kDrawings)
    {
        // Keyed by entity handle. A model whose handle has no entry is still held against the
        // topology walk below.
        const std::map<std::string, FixtureCounts> expected = fixtureCounts(fixtureOf(name));
        for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/" + name))
        {
            const std::string what = std::string(name) + " " + m.handle;
            std::vector<WzModelerGeometryPtr> bodies;
            ASSERT_EQ(m_pCreator->readBodiesFromStream(bodies, streamOf(m.sat).get(), true), WzResult{eOk}) << what;
            // Must hold before bodies[0] is touched.
            ASSERT_EQ(bodies.size(), 1u) << what;
            if (m.type == "REGION" || m.type == "3DSOLID")
            {
                // A region is expected to report kind 3 and a solid kind 2. Entities of other
                // types are not checked for their kind.
                EXPECT_EQ(bodies[0]->bodyKind(), m.type == "REGION" ? 3 : 2) << what;
            }
            // The model is reached through the body, so the reference is good while bodies lives,
            // to the end of this pass.
            const ACIS::File& model = *dynamic_cast<WzModelerGeometryImpl*>(bodies[0].get())->model();
            // The lists against the walk of the topology itself.
            const TopologyWalk w = walkTopology(model);
            EXPECT_EQ(int(model.faceList().size()), w.faces) << what;
            EXPECT_EQ(model.edgeList().size(), w.edges.size()) << what;
            EXPECT_EQ(model.vertexList().size(), w.vertices.size()) << what;
            int loops = 0;
            // Loops are counted by following the chain from each face. The limit of 100000,
            // counted over all faces together, ends the count should a chain run in a ring.
            for (const ACIS::Face* pFace : model.faceList())
                for (const ACIS::Loop* p = pFace->loop(); p && loops < 100000; p = p->nextLoop()) ++loops;
            const auto found = expected.find(m.handle);
            if (found != expected.end())
            {
                EXPECT_EQ(int(model.faceList().size()), found->second.faces) << what;
                EXPECT_EQ(loops, found->second.loops) << what;
                EXPECT_EQ(int(model.edgeList().size()), found->second.edges) << what;
                EXPECT_EQ(int(model.vertexList().size()), found->second.vertices) << what;
            }
            else if (m.type == "3DSOLID" && model.version() == 106)
            {
                // The numbers fit together as a solid with one hole through it: 12 vertices - 18
                // edges + 8 faces - 2 inner loops (10 loops less 8 faces) = 0, where a solid
                // without a hole gives 2.
                EXPECT_EQ(model.faceList().size(), 8u) << what;
                EXPECT_EQ(loops, 10) << what;
                EXPECT_EQ(model.edgeList().size(), 18u) << what;
                EXPECT_EQ(model.vertexList().size(), 12u) << what;
            }
        }
    }
}
// ezdxf's mesh of every planar SAT body of the drawings (fixtures/
// drawings.ezdxf, made by make_acis_mesh_vertices.py) has the vertices that
// the body's vertex walk gives under its transform.
TEST_F(ModelerCreatorDrawingsTest, PlanarBodiesHaveTheVerticesOfTheIndependentReadersMesh)
{
    using Vertices = std::set<std::tuple<long long, long long, long long>>;
    // Rounding to whole billionths turns coordinates into integers, which a set can order and
    // compare exactly: 0.5 becomes 500000000, and 0.0 and -0.0 both become 0.
    auto nano = [](double v) { return std::llround(v * 1e9); };
    std::map<std::string, std::map<std::string, Vertices>> expected; // drawing, handle
    {
        std::ifstream in(std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/drawings.ezdxf");
        std::string line;
        // Points into the map at the body being filled, which stays valid as more bodies are added
        // because a std::map does not move its elements. Coordinates before the first body line
        // are dropped.
        Vertices* pCurrent = nullptr;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            // A line "body", drawing, handle opens a body, and the lines after it hold one vertex
            // each as x, y and z.
            if (line.rfind("body ", 0) == 0)
            {
                std::string word, drawing, handle;
                fields >> word >> drawing >> handle;
                pCurrent = &expected[drawing][handle];
                continue;
            }
            double x = 0, y = 0, z = 0;
            fields >> x >> y >> z;
            if (pCurrent) pCurrent->insert({nano(x), nano(y), nano(z)});
        }
    }
    // Also fails when the fixture file cannot be opened, as the map is then empty.
    ASSERT_EQ(expected.size(), 3u);
    int compared = 0;
    for (const auto& [drawing, bodies] : expected)
    {
        std::map<std::string, Bytes> models;
        for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/" + drawing))
            models[m.handle] = m.sat;
        for (const auto& [handle, vertices] : bodies)
        {
            const std::string what = drawing + " " + handle;
            // Checked before models[handle], which would otherwise add an empty model for an
            // unknown handle.
            ASSERT_EQ(models.count(handle), 1u) << what;
            std::vector<WzModelerGeometryPtr> read;
            ASSERT_EQ(m_pCreator->readBodiesFromStream(read, streamOf(models[handle]).get(), true), WzResult{eOk})
                << what;
            ASSERT_EQ(read.size(), 1u) << what;
            ACIS::File& model = *dynamic_cast<WzModelerGeometryImpl*>(read[0].get())->model();
            WzBrBrep brep;
            // The brep works on the model inside read[0], so that body has to outlive the walk.
            brep.setImplementation(&model.brepFile());
            WzGeMatrix3d toWorld;
            // The vertices are walked in the body's own coordinates, while the mesh has the
            // transform applied, so each point is moved before it is compared.
            brep.getTransformation(toWorld);
            // Being a set, it takes a position once even if the walk meets it again, and the order
            // of the walk does not matter.
            Vertices ours;
            WzBrBrepVertexTraverser walk;
            ASSERT_EQ(walk.setBrep(brep), kWzBrOk) << what;
            for (; !walk.done(); walk.next())
            {
                WzBrVertex vertex;
                const WzGePoint3d p = walk.getVertex(vertex).getPoint().transformBy(toWorld);
                ours.insert({nano(p.x), nano(p.y), nano(p.z)});
            }
            // Equality of the sets works both ways: a vertex missing from the body fails, and so
            // does one too many.
            EXPECT_EQ(ours, vertices) << what;
            ++compared;
        }
    }
    // Guards against bodies dropping out of the fixture file unnoticed.
    EXPECT_EQ(compared, 8);
}

// The property dump beside TS1: region 227 lies in a plane of normal
// (0, 0, 1) with a perimeter of 11.993; the box 21D has a plane too (its
// first face). From the SAT of 2000 and the SAB of 2018 alike.
TEST_F(ModelerCreatorDrawingsTest, Ts1RegionPlaneAndPerimeterThroughTheBody)
{
    int seen = 0;
    for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf"))
    {
        std::vector<WzModelerGeometryPtr> bodies;
        ASSERT_EQ(m_pCreator->readBodiesFromStream(bodies, streamOf(m.sat).get(), true), WzResult{eOk});
        ASSERT_EQ(bodies.size(), 1u);
        WzGePlane plane;
        // Asked of each body in the drawing, before the handle is looked at, so the box has to
        // give a plane as well.
        ASSERT_EQ(bodies[0]->getPlane(plane), WzResult{eOk}) << m.handle;
        if (m.handle != "227") continue;
        ++seen;
        const WzGeVector3d normal = plane.normal();
        EXPECT_NEAR(normal.x, 0.0, 1e-9);
        EXPECT_NEAR(normal.y, 0.0, 1e-9);
        // The sign counts: a plane facing down, with normal (0, 0, -1), fails here.
        EXPECT_NEAR(normal.z, 1.0, 1e-9);
        double length = 0;
        ASSERT_EQ(bodies[0]->edgesLength(length), WzResult{eOk});
        // The tolerance is half of the last digit given: lengths from 11.9925 to 11.9935 round to
        // 11.993.
        EXPECT_NEAR(length, 11.993, 5e-4);
    }
    EXPECT_EQ(seen, 1);
}

// One face on a spline surface (copied out of the drawing's bodies) answers
// the NURBS questions consistently; a body of several faces answers none.
TEST_F(ModelerCreatorDrawingsTest, SingleSplineFaceBodiesAnswerTheirNet)
{
    int answered = 0;
    for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/2004/Surface.dxf"))
    {
        ACIS::File source;
        ASSERT_TRUE(readModel(source, m.sat));
        for (ACIS::Face* pSourceFace : source.faceList())
        {
            // Faces without a surface record are passed over, as are those whose surface is not a
            // NURBS one.
            if (!pSourceFace->surfaceRecord() || pSourceFace->surfaceRecord()->definition().geKind() != kNurbSurface)
                continue;
            const WzModelerGeometryPtr pMade = m_pCreator->newModelerBody();
            auto* pBody = dynamic_cast<WzModelerGeometryImpl*>(pMade.get());
            // The body receives a model holding just this face, since the net can be asked only of
            // a body with a single face.
            pBody->setModel(ACIS::extractFace(source, pSourceFace));
            // Starting at -1, a value no count can have, shows whether a refused call left its
            // output alone.
            std::int32_t countU = -1, countV = -1, knotsU = -1, degreeU = -1;
            // Not each spline face has to answer. One that refuses must leave the count untouched
            // and is not tallied.
            if (pBody->numControlPointsInU(countU) != eOk)
            {
                EXPECT_EQ(countU, -1) << m.handle;
                continue;
            }
            ++answered;
            ASSERT_EQ(pBody->numControlPointsInV(countV), WzResult{eOk});
            ASSERT_EQ(pBody->numKnotsInU(knotsU), WzResult{eOk});
            ASSERT_EQ(pBody->degreeInU(degreeU), WzResult{eOk});
            // The rule for any NURBS direction: a cubic (degree 3) with 4 control points has 4 + 3
            // + 1 = 8 knots.
            EXPECT_EQ(knotsU, countU + degreeU + 1);
            WzArray<WzGePoint3d> points;
            std::int32_t nu = 0, nv = 0;
            ASSERT_EQ(pBody->getControlPoints(nu, nv, points), WzResult{eOk});
            // The net comes as one flat array of nu times nv points.
            ASSERT_EQ(points.length(), std::uint32_t(nu * nv));
            WzGePoint3d point;
            double weight = -1;
            // The last point of the net is the last of the array whichever index runs faster, so
            // this check does not depend on the storage order.
            ASSERT_EQ(pBody->getControlPointAt(nu - 1, nv - 1, point, weight), WzResult{eOk});
            // With a zero tolerance the two ways of asking must give exactly the same point.
            EXPECT_TRUE(point.isEqualTo(points[points.length() - 1], WzGeTolerance(0, 0)));
            // Indices run from 0 to nu - 1. One past the end throws, unlike the other refusals
            // here, which come back as result codes.
            EXPECT_THROW(pBody->getControlPointAt(nu, 0, point, weight), WzError);
            WzGeKnotVector knots;
            ASSERT_EQ(pBody->getUKnots(knots), WzResult{eOk});
            EXPECT_EQ(knots.length(), knotsU);
        }
    }
    // Fails if all the spline faces were skipped or refused, in which case nothing above was
    // checked.
    EXPECT_GT(answered, 0);
    // The box of TS1 has six faces.
    for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf"))
    {
        std::vector<WzModelerGeometryPtr> bodies;
        ASSERT_EQ(m_pCreator->readBodiesFromStream(bodies, streamOf(m.sat).get(), true), WzResult{eOk});
        auto* pBody = dynamic_cast<WzModelerGeometryImpl*>(bodies[0].get());
        // Values that a real answer would replace, so that the checks at the end can tell that the
        // refused calls wrote nothing.
        std::int32_t count = -1;
        bool flag = true;
        double period = -1;
        WzGeKnotVector knots;
        if (m.type != "3DSOLID") continue;
        // One question of each sort, for points, closure, period and knots, must be refused with
        // the same code.
        EXPECT_EQ(pBody->numControlPointsInU(count), WzResult{eInvalidInput});
        EXPECT_EQ(pBody->isClosedInV(flag), WzResult{eInvalidInput});
        EXPECT_EQ(pBody->getPeriodInU(period), WzResult{eInvalidInput});
        EXPECT_EQ(pBody->getVKnots(knots), WzResult{eInvalidInput});
        EXPECT_EQ(count, -1);
        EXPECT_TRUE(flag);
        EXPECT_EQ(period, -1);
    }
}
} // namespace modeler_creator_drawings_test
