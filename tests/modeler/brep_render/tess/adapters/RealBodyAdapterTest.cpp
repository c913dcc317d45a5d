// The adapters and the draw modes on the bodies of the shared drawings:
// every face gets the adapter of the kind its surface reports, its vertices
// lie on the adapter's surface and invert into its envelope; the edge and
// loop-edge modes draw the edge counts and the region's perimeter the
// drawings hold.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "geometry/base/WzGeInterval.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrBrepVertexTraverser.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopVertexTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep_render/BrepRenderFixture.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/tess/adapters/wrConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrPlaneImpl.h"
#include "modeler/brep_render/tess/adapters/wrSphereImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrTorusImpl.h"
#include "modeler/brep_render/tess/adapters/wrUnkSurfaceImpl.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

namespace real_body_adapter_test
{
using namespace acistest;
using brep_render_test::LogDraw;

// The first operand is wrapped in std::string because two string literals cannot be joined with +.
// A missing drawing is not noticed here but by the model totals at the end of the tests.
std::string drawing(const std::string& name)
{
    return std::string(WZ_TESTDATA) + "/drawings/" + name;
}

// States the expected pairing apart from the factory, so a wrong choice there shows up as a
// mismatch. Kinds without a case expect wrUnkSurface. Returning a reference is fine because
// type_info objects live until the program ends.
const std::type_info& adapterOfKind(WzGeEntityKind kind)
{
    switch (kind)
    {
    case kPlane: return typeid(wrPlane);
    case kSphere: return typeid(wrSphere);
    case kCylinder: return typeid(wrCylinder);
    case kCone: return typeid(wrCone);
    case kTorus: return typeid(wrTorus);
    case kEllipCylinder: return typeid(wrEllipCylinder);
    case kEllipCone: return typeid(wrEllipCone);
    case kNurbSurface: return typeid(wrNurbSurface);
    default: return typeid(wrUnkSurface);
    }
}

// The diagonal of the body's vertex box.
double modelSize(const WzBrBrep& brep)
{
    // Starts with the corners reversed, so the first vertex sets both of them and each later one
    // can only widen the box.
    WzGePoint3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    WzBrBrepVertexTraverser vertices;
    if (vertices.setBrep(brep) != kWzBrOk) return 1.0;
    for (; !vertices.done(); vertices.next())
    {
        WzBrVertex v;
        vertices.getVertex(v);
        const WzGePoint3d p = v.getPoint();
        lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // The floor keeps the size above zero for a body whose vertices all coincide; callers multiply
    // it into a tolerance, and with zero no distance could pass a strict less-than.
    return std::max(lo.distanceTo(hi), 1e-9);
}

// Both members grow together, once per face and before the adapter is looked at, so the numbers in
// kinds add up to faces even when a face gets no adapter.
struct FaceKinds
{
    std::map<WzGeEntityKind, int> kinds;
    int faces = 0;
};

// Every face: its adapter's class, its vertices on the adapter's surface and
// inverted into its envelope.
FaceKinds checkFaces(ACIS::File& file, const std::string& what)
{
    FaceKinds out;
    WzBrBrep brep;
    // The brep is given the address of the file's own data, so the file has to stay alive while
    // the brep and its traversers are in use.
    brep.setImplementation(&file.brepFile());
    const double size = modelSize(brep);
    WzBrBrepFaceTraverser faces;
    // Leaves with zero faces, which the SAT test reports through its check that each model has at
    // least one.
    if (faces.setBrep(brep) != kWzBrOk) return out;
    for (; !faces.done(); faces.next())
    {
        WzBrFace face;
        faces.getFace(face);
        // If the call below leaves the kind untouched, kEntity3d remains and adapterOfKind falls
        // through to its default.
        WzGeEntityKind kind = kEntity3d;
        face.getSurfaceType(kind);
        const std::unique_ptr<wrSurface> a(createWrSurface(face));
        ++out.faces;
        ++out.kinds[kind];
        if (!a)
        {
            ADD_FAILURE() << what << ": a face without an adapter, kind " << kind;
            continue;
        }
        // Creating the adapter does not settle the sense for the tests; they set it from the face
        // themselves, before asking for any parameter.
        a->orientToSurface = face.getOrientToSurface();
        const wrSurface& adapter = *a;
        // typeid on a reference to a polymorphic object gives its dynamic type, so the exact class
        // is compared and a class derived from the expected one would fail.
        EXPECT_EQ(typeid(adapter), adapterOfKind(kind)) << what << " kind " << kind;
        WzGeInterval iu(1e-12), iv(1e-12);
        a->geSurface().getEnvelope(iu, iv);
        WzBrFaceLoopTraverser loops;
        // Skips only the vertex checks. The face is already in the counts and its adapter class
        // has been compared.
        if (loops.setFace(face) != kWzBrOk) continue;
        for (; !loops.done(); loops.next())
        {
            WzBrLoop loop;
            loops.getLoop(loop);
            WzBrLoopVertexTraverser vertices;
            if (vertices.setLoop(loop) != kWzBrOk) continue;
            for (; !vertices.done(); vertices.next())
            {
                WzBrVertex v;
                vertices.getVertex(v);
                const WzGePoint3d p = v.getPoint();
                const WzGePoint2d uv = a->paramOfPoint(p, 0.0);
                if (isNoParam(uv))
                {
                    ADD_FAILURE() << what << ": a vertex without a parameter";
                    continue;
                }
                // The tolerance follows the body's size: with a diagonal of 100 a vertex may lie
                // up to 1e-4 off the surface.
                EXPECT_LT(a->geSurface().evalPoint(uv).distanceTo(p), 1e-6 * size) << what << " kind " << kind;
                // The slack is relative to the envelope but at least 1e-6: a length of 50 gives
                // 5e-5, a length of 0.5 still gives 1e-6. An interval open on either side has no
                // usable length, so its bounded end, if there is one, is tested without slack.
                const double mu = iu.isBounded() ? 1e-6 * std::max(1.0, iu.length()) : 0.0;
                const double mv = iv.isBounded() ? 1e-6 * std::max(1.0, iv.length()) : 0.0;
                // Each bound is tested only where it exists, so a direction without limits passes
                // for any value.
                const bool inside = (!iu.isBoundedBelow() || uv.x >= iu.lowerBound() - mu) &&
                                    (!iu.isBoundedAbove() || uv.x <= iu.upperBound() + mu) &&
                                    (!iv.isBoundedBelow() || uv.y >= iv.lowerBound() - mv) &&
                                    (!iv.isBoundedAbove() || uv.y <= iv.upperBound() + mv);
                EXPECT_TRUE(inside) << what << " kind " << kind << " (" << uv.x << ", " << uv.y << ")";
            }
        }
    }
    return out;
}

// Every model of every SAT drawing, read once for the suite.
class RealBodyAdapterTest : public ::testing::Test
{
protected:
    // Holding the ACIS file by unique_ptr keeps a Model movable and the file at one address while
    // the vector grows.
    struct Model
    {
        std::string file, type, handle;
        std::unique_ptr<ACIS::File> acis;
    };
    // Runs once before the first test of the suite. The tests share these models, so a test that
    // altered one would affect those after it.
    static void SetUpTestSuite()
    {
        models = new std::vector<Model>;
        for (const char* f : {"2004/Surface.dxf", "2000/TS1.dxf", "example_r13.dxf", "example_r14.dxf",
                              "example_2000.dxf", "example_2004.dxf", "example_2007.dxf", "example_2010.dxf"})
            for (DxfModel& m : satModelsOfDxf(drawing(f)))
            {
                Model x{f, m.type, m.handle, std::make_unique<ACIS::File>()};
                // A model that cannot be read is left out without a message. The fixed totals in
                // the tests turn such a gap into a failure.
                if (readModel(*x.acis, m.sat)) models->push_back(std::move(x));
            }
    }
    static void TearDownTestSuite()
    {
        delete models;
        models = nullptr;
    }
    static std::vector<Model>* models;
};
std::vector<RealBodyAdapterTest::Model>* RealBodyAdapterTest::models = nullptr;

TEST_F(RealBodyAdapterTest, EveryFaceGetsTheAdapterOfItsKind)
{
    // The surface kinds of the faces, as the models define them.
    const std::map<std::string, std::map<WzGeEntityKind, int>> expected = {
        {"2004/Surface.dxf EXTRUDEDSURFACE", {{kEllipCylinder, 1}}},
        {"2004/Surface.dxf LOFTEDSURFACE", {{kNurbSurface, 4}}},
        {"2004/Surface.dxf REVOLVEDSURFACE", {{kSphere, 1}, {kTorus, 3}}},
        {"2004/Surface.dxf SWEPTSURFACE", {{kCylinder, 4}}},
        {"2004/Surface.dxf PLANESURFACE", {{kPlane, 1}}},
        {"2000/TS1.dxf 3DSOLID", {{kPlane, 6}}},
        {"2000/TS1.dxf REGION", {{kPlane, 1}}},
    };
    // Guards against a silent pass: with no models the loop below would check nothing. Since every
    // matching model adds one, 7 means that the seven rows are met by seven models.
    int checked = 0;
    for (Model& m : *models)
    {
        const FaceKinds k = checkFaces(*m.acis, m.file + " " + m.type + " " + m.handle);
        EXPECT_GT(k.faces, 0) << m.file << " " << m.handle;
        const auto found = expected.find(m.file + " " + m.type);
        // Models outside the table, such as those of the example drawings, have still been through
        // checkFaces; only their surface kinds are not compared.
        if (found == expected.end()) continue;
        EXPECT_EQ(k.kinds, found->second) << m.file << " " << m.type;
        ++checked;
    }
    EXPECT_EQ(checked, 7);
}
// Arcs appear in names only. Length and ends are gathered from polylines, each non-empty one
// adding its first and last point to ends.
struct DrawnBody
{
    std::vector<std::string> names;
    double length = 0;
    std::vector<WzGePoint3d> ends;
};

// The primitives a mode draws, the length of their polylines and their end points.
DrawnBody drawBody(ACIS::File& file, std::uint32_t mode)
{
    WzBrBrep brep;
    brep.setImplementation(&file.brepFile());
    // Declared after the brep it points to, so it is destroyed first and its pointer stays valid
    // throughout.
    WzBrepRendererImpl renderer;
    renderer.setBrep(&brep);
    LogDraw draw;
    renderer.draw(&draw, mode, nullptr);
    DrawnBody out;
    for (const auto& c : draw.geometry_.calls)
    {
        // These calls only bracket the drawing. Counting them would upset the edge counts that the
        // tests compare.
        if (c.what == "push" || c.what == "pop") continue;
        out.names.push_back(c.what);
        if (c.what == "polyline" && !c.points.empty())
        {
            // Writing i + 1 on the left avoids subtracting from an unsigned size; a polyline of
            // one point adds no length.
            for (std::size_t i = 0; i + 1 < c.points.size(); ++i) out.length += c.points[i].distanceTo(c.points[i + 1]);
            out.ends.push_back(c.points.front());
            out.ends.push_back(c.points.back());
        }
    }
    return out;
}

// An empty result does not hide trouble: the caller's nearest distance then stays at 1e300 and
// fails for any end point.
std::vector<WzGePoint3d> vertexPoints(ACIS::File& file)
{
    std::vector<WzGePoint3d> out;
    WzBrBrep brep;
    brep.setImplementation(&file.brepFile());
    WzBrBrepVertexTraverser vertices;
    if (vertices.setBrep(brep) != kWzBrOk) return out;
    for (; !vertices.done(); vertices.next())
    {
        WzBrVertex v;
        vertices.getVertex(v);
        out.push_back(v.getPoint());
    }
    return out;
}

TEST_F(RealBodyAdapterTest, ModesDrawTheEdgesOfTheBodies)
{
    int regions = 0, solids = 0;
    for (Model& m : *models)
    {
        SCOPED_TRACE(m.file + " " + m.type + " " + m.handle);
        const DrawnBody edges = drawBody(*m.acis, WzBrepRendererImpl::kEdges);
        const DrawnBody loops = drawBody(*m.acis, WzBrepRendererImpl::kLoopEdges);
        // Every segment ends on vertices of the body.
        const std::vector<WzGePoint3d> vertices = vertexPoints(*m.acis);
        // Takes the nearest vertex for each end. Bodies drawn wholly with arcs have no ends and
        // pass through here unchecked.
        for (const WzGePoint3d& p : edges.ends)
        {
            double best = 1e300;
            for (const WzGePoint3d& v : vertices) best = std::min(best, v.distanceTo(p));
            EXPECT_LT(best, 1e-9);
        }
        if (m.file == "2000/TS1.dxf" && m.type == "REGION")
        {
            // The Perimeter the drawing's own listing gives (2000/TS1.txt).
            EXPECT_NEAR(loops.length, 11.993, 5e-4);
            EXPECT_EQ(loops.names.size(), 4u);
        }
        if (m.file == "2000/TS1.dxf" && m.type == "3DSOLID")
        {
            EXPECT_EQ(edges.names, std::vector<std::string>(12, "polyline"));
            // The loop mode draws an edge once for each loop that runs along it. In a closed solid
            // each edge borders two faces, so 12 edges give 24.
            EXPECT_EQ(loops.names.size(), 24u);
        }
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix without scanning the name.
        if (m.file.rfind("example_", 0) == 0)
        {
            const bool solid = m.type == "3DSOLID";
            EXPECT_EQ(edges.names, std::vector<std::string>(solid ? 18 : 4, "polyline"));
            // Both operands are int variables, so the conditional yields the variable itself and
            // the increment reaches the chosen counter.
            ++(solid ? solids : regions);
        }
        if (m.type == "EXTRUDEDSURFACE")
        {
            EXPECT_EQ(edges.names, (std::vector<std::string>{"ellipArc", "polyline", "ellipArc"}));
        }
        if (m.type == "REVOLVEDSURFACE")
        {
            EXPECT_EQ(edges.names, std::vector<std::string>(12, "ellipArc"));
        }
    }
    // Six example drawings are read, so these totals amount to one solid and two regions per
    // drawing.
    EXPECT_EQ(solids, 6);
    EXPECT_EQ(regions, 12);
}
// The SAB models of the 2013 and later drawings, as the loader hands them
// to their entities; the drawings are loaded once for the suite.
class RealSabBodyAdapterTest : public ::testing::Test
{
protected:
    // No entity type is kept here, which is why the test tells solids from regions by the number
    // of faces.
    struct Model
    {
        std::string file, handle;
        std::unique_ptr<ACIS::File> acis;
    };
    // The engine stays up while the suite uses what it read.
    struct Engine
    {
        Engine() : saved(hostAppHooks())
        {
            // The hooks are set up on a copy, so saved keeps what was there before. The copy is
            // installed before the engine starts.
            WzHostAppHooks hooks = saved;
            wzDbSetHostAppHooks(hooks);
            setHostAppHooks(hooks);
            engineInitialize(&system);
            services.setMeterQuiet(true);
        }
        ~Engine()
        {
            // Members are destroyed only after this body ends, so system is still alive while the
            // engine shuts down. The former hooks come back last.
            engineUninitialize();
            setHostAppHooks(saved);
        }
        WzHostAppHooks saved;
        WzStaticRxObject<RxSystemServicesImpl> system;
        WzStaticRxObject<HvHostAppServices> services;
    };
    static void SetUpTestSuite()
    {
        // The engine must come first, since readHeld reads the drawings through its services.
        engine = new Engine;
        models = new std::vector<Model>;
        for (const char* f : {"example_2018.dxf", "2018/TS1.dxf"}) readHeld(engine->services, f);
    }
    static void TearDownTestSuite()
    {
        // The models go before the engine, in the reverse order of setup, so what was read is
        // released while the engine is still up.
        delete models;
        models = nullptr;
        delete engine;
        engine = nullptr;
    }
    static Engine* engine;
    static void readHeld(HvHostAppServices& services, const char* name)
    {
        const std::string path = drawing(name);
        // Widens byte by byte, which is a correct conversion for ASCII characters, so the test
        // data path has to consist of them.
        const std::u16string wide(path.begin(), path.end());
        const WzRxObjectPtr pRead = services.readFile(WzString(wide.c_str()));
        // The cast gives null when the read returned nothing or another kind of object. The file
        // then adds no models and the totals at the end of the test fail.
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pRead.get()));
        if (!pDb) return;
        const WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
        if (!pTable) return;
        // Visits every block record, so bodies inside any block are found, not just those of one
        // layout. The smart pointers hold each opened object while the raw pointers from the casts
        // are used.
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pRecord = it->getRecordId().open(WzDb::kForRead);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pRecord.get());
            if (!pBlock) continue;
            for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
            {
                const WzDbObjectPtr pEntity = e->objectId().open(WzDb::kForRead);
                if (!pEntity) continue;
                // Acts as the filter: entities that are not modeler geometry give null and are
                // skipped, as are those without model data.
                auto* pImpl = dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity.get()));
                if (!pImpl || !pImpl->m_pModelData) continue;
                Model m{name, std::to_string(e->objectId().handleRef().value()), std::make_unique<ACIS::File>()};
                const Bytes bytes = bytesOf(pImpl->m_pModelData.get());
                // Puts the entity's stream back to its start after the bytes were taken, so that
                // another reader finds the whole model.
                pImpl->m_pModelData->rewind();
                // Each model is parsed into its own ACIS file, because the pointer to the database
                // ends with this function while the models serve the whole suite.
                if (readModel(*m.acis, bytes)) models->push_back(std::move(m));
            }
        }
    }
    static std::vector<Model>* models;
};
std::vector<RealSabBodyAdapterTest::Model>* RealSabBodyAdapterTest::models = nullptr;
RealSabBodyAdapterTest::Engine* RealSabBodyAdapterTest::engine = nullptr;

TEST_F(RealSabBodyAdapterTest, PlanarFacesAndEdgeCountsOfTheSabModels)
{
    int solids = 0, regions = 0, ts1 = 0;
    for (Model& m : *models)
    {
        SCOPED_TRACE(m.file + " " + m.handle);
        const FaceKinds k = checkFaces(*m.acis, m.file + " " + m.handle);
        // Must stop the test here, as the next line dereferences the first entry of the map.
        ASSERT_EQ(k.kinds.size(), 1u);
        EXPECT_EQ(k.kinds.begin()->first, kPlane);
        const DrawnBody edges = drawBody(*m.acis, WzBrepRendererImpl::kEdges);
        const DrawnBody loops = drawBody(*m.acis, WzBrepRendererImpl::kLoopEdges);
        if (m.file == "2018/TS1.dxf")
        {
            ++ts1;
            // One face means the region, whose perimeter is checked; otherwise it is the solid
            // with its 12 edges.
            if (k.faces == 1)
            {
                // The reference value has three decimals, so the allowance is half a unit of the
                // last one.
                EXPECT_NEAR(loops.length, 11.993, 5e-4);
            }
            else
            {
                EXPECT_EQ(edges.names.size(), 12u);
            }
            // Keeps the two TS1 bodies out of the solid and region totals, which cover the example
            // drawing alone.
            continue;
        }
        const bool solid = k.faces > 1;
        EXPECT_EQ(edges.names, std::vector<std::string>(solid ? 18 : 4, "polyline"));
        ++(solid ? solids : regions);
    }
    // The totals also catch drawings that failed to load, since the loop over an empty list would
    // pass.
    EXPECT_EQ(ts1, 2);
    EXPECT_EQ(solids, 1);
    EXPECT_EQ(regions, 2);
}
} // namespace real_body_adapter_test
