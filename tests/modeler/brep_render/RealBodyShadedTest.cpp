// Shaded meshes and silhouettes of the bodies of the shared drawings, drawn
// through the renderer into a recording context: the TS1 region and box
// (SAT 400 of 2000, SAB of 2018) meet the property dump beside the drawing
// (2000/TS1.txt); the planar example solids close and their volume and area
// equal those of an independent reader (ezdxf, fixtures/shaded_meshes.ezdxf);
// the surfaces of 2004/Surface.dxf mesh onto their surfaces and show
// outlines where they are curved.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep_render/ShadedTestSupport.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/wrRenderBrepImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/streams/WzFileStreams.h"

namespace real_body_shaded_test
{
using namespace acistest;
using shaded_test::ShadedDraw;
using shaded_test::Shell;
using shaded_test::Triangle;

// The short name passed in here is also the key that Body::drawing keeps, so find and the fixture
// lines must spell it the same way, folder included.
std::string drawing(const std::string& name)
{
    return std::string(WZ_TESTDATA) + "/drawings/" + name;
}

// One modeled entity of a drawing. The brep works on data inside the ACIS file beside it, so the
// two are kept together; members are destroyed in reverse order, which ends the brep before the
// file it points into.
struct Body
{
    std::string drawing, type, handle;
    std::unique_ptr<ACIS::File> acis;
    std::unique_ptr<WzBrBrep> brep;
};

// Results copied out of a draw, so they outlive the renderer and the recording context, which are
// locals of drawShaded.
struct Drawn
{
    std::vector<Shell> shells;
    std::vector<Triangle> triangles;
    bool cacheComplete = false;
};

// A new renderer for each call means the mesh is always made fresh and never replayed from an
// earlier draw's cache. The settings are copied because the renderer takes the address of a
// modifiable object, and that copy lives until the draw is over.
Drawn drawShaded(const Body& b, const wrRenderSettings& settings = wrRenderSettings())
{
    WzBrepRendererImpl renderer;
    wrRenderSettings s = settings;
    renderer.setBrep(b.brep.get());
    renderer.setSettings(&s);
    renderer.enableCaching();
    ShadedDraw draw;
    EXPECT_TRUE(renderer.draw(&draw, WzBrepRendererImpl::kShaded, nullptr));
    Drawn out;
    out.shells = draw.geometry_.shells;
    out.triangles = shaded_test::triangles(out.shells);
    // A renderer that holds no cache counts as incomplete, so the tests that expect a full cache
    // fail instead of following a null pointer.
    out.cacheComplete = renderer.cache() && renderer.cache()->complete;
    return out;
}

// Weights each triangle's own centroid, a third of its corner sum, with its area. An empty or
// zero-area list divides zero by zero; the resulting NaN fails the EXPECT_NEAR checks of the
// caller.
WzGePoint3d areaCentroid(const std::vector<Triangle>& ts)
{
    double a = 0;
    WzGeVector3d m(0, 0, 0);
    for (const Triangle& t : ts)
    {
        // Half the length of the cross product carries no sign, so the winding of a triangle has
        // no influence on this centroid.
        const double w = (t.p[1] - t.p[0]).crossProduct(t.p[2] - t.p[0]).length() / 2;
        a += w;
        m += WzGeVector3d(t.p[0].x + t.p[1].x + t.p[2].x, t.p[0].y + t.p[1].y + t.p[2].y,
                          t.p[0].z + t.p[1].z + t.p[2].z) * (w / 3);
    }
    return WzGePoint3d(m.x / a, m.y / a, m.z / a);
}

// Sums signed tetrahedra spanned by the origin and each triangle. The parts outside the body
// cancel only when the mesh is closed and wound consistently. Turning all the windings flips both
// sums and leaves the centroid unchanged, so orientation has to be checked through the signed
// volume.
WzGePoint3d volumeCentroid(const std::vector<Triangle>& ts)
{
    double v = 0;
    WzGeVector3d m(0, 0, 0);
    for (const Triangle& t : ts)
    {
        const WzGeVector3d a(t.p[0].x, t.p[0].y, t.p[0].z), b(t.p[1].x, t.p[1].y, t.p[1].z),
            c(t.p[2].x, t.p[2].y, t.p[2].z);
        // For the corners (1,0,0), (0,1,0), (0,0,1) the triple product is 1 and w is 1/6. The
        // origin is the fourth corner, hence the division by 4: the moment grows by 1/24 per axis,
        // which over 1/6 gives the centroid 1/4, 1/4, 1/4.
        const double w = a.dotProduct(b.crossProduct(c)) / 6;
        v += w;
        m += (a + b + c) * (w / 4);
    }
    return WzGePoint3d(m.x / v, m.y / v, m.z / v);
}

// The bodies of the drawings, read once for the suite: SAT text from the
// DXFs before 2013, SAB from the data store of the 2018 TS1 through the
// database.
class RealBodyShadedTest : public ::testing::Test
{
protected:
    // Runs once before the first test. The engine is up only inside readHeldModels; the tests
    // themselves work on the parsed ACIS models and need no open database.
    static void SetUpTestSuite()
    {
        bodies = new std::vector<Body>;
        for (const char* name : {"2000/TS1.dxf", "example_r13.dxf", "example_r14.dxf", "example_2000.dxf",
                                 "example_2004.dxf", "example_2007.dxf", "example_2010.dxf", "2004/Surface.dxf"})
            for (DxfModel& d : satModelsOfDxf(drawing(name))) add(name, d.type, d.handle, d.sat);
        readHeldModels("2018/TS1.dxf");
    }
    static void TearDownTestSuite()
    {
        delete bodies;
        bodies = nullptr;
    }
    // A model that cannot be read is dropped without a failure here. It shows up later, as a null
    // result of find or as a wrong count of solids.
    static void add(const std::string& name, const std::string& type, const std::string& handle, const Bytes& model)
    {
        Body b;
        b.drawing = name;
        b.type = type;
        b.handle = handle;
        b.acis = std::make_unique<ACIS::File>();
        if (!readModel(*b.acis, model)) return;
        b.brep = std::make_unique<WzBrBrep>();
        // The address taken here stays good when b is moved into the vector, because the move
        // hands over the heap object and does not relocate it.
        b.brep->setImplementation(&b.acis->brepFile());
        bodies->push_back(std::move(b));
    }
    // Starts the engine, reads the drawing into a database, walks the entities of each block
    // record and passes the model bytes to add. Both ways out shut the engine down and put the
    // former hooks back.
    static void readHeldModels(const std::string& name)
    {
        // The changes go into a second copy, so this one still holds the former hooks for either
        // exit.
        WzHostAppHooks saved = hostAppHooks();
        WzHostAppHooks hooks = saved;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        WzStaticRxObject<RxSystemServicesImpl> system;
        WzStaticRxObject<HvHostAppServices> services;
        engineInitialize(&system);
        services.setMeterQuiet(true);
        // A read that throws (the test drawings missing) leaves no engine up
        // on services that end here.
        try
        {
            const std::string path = drawing(name);
            // Each char becomes one UTF-16 unit, which is right for ASCII paths only.
            const std::u16string wide(path.begin(), path.end());
            // The smart pointers to the database and its objects are declared inside the try
            // block, so they are released before engineUninitialize runs, on the normal path as
            // well as during unwinding.
            const WzRxObjectPtr pRead = services.readFile(WzString(wide.c_str()));
            WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pRead.get()));
            // If the file did not yield a database, the table pointer stays null and the walk is
            // skipped; no body is added and the tests find null.
            const WzDbObjectPtr pTableObject = pDb ? pDb->blockTableId().open(WzDb::kForRead) : WzDbObjectPtr();
            auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
            if (pTable)
                for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
                {
                    const WzDbObjectPtr pRecord = it->getRecordId().open(WzDb::kForRead);
                    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pRecord.get());
                    if (!pBlock) continue;
                    for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
                    {
                        const WzDbObjectPtr pEntity = e->objectId().open(WzDb::kForRead);
                        if (!pEntity) continue;
                        // The model data hangs on the implementation object, not on the entity
                        // itself. Entities of another kind, or without data, are passed over.
                        auto* pImpl = dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity.get()));
                        if (!pImpl || !pImpl->m_pModelData) continue;
                        std::ostringstream handle;
                        // Uppercase hex without a prefix matches the handles the tests look up:
                        // 541 becomes "21D".
                        handle << std::uppercase << std::hex << e->objectId().handleRef().value();
                        const Bytes model = bytesOf(pImpl->m_pModelData.get());
                        // The bytes have been read out of the entity's own stream, so its position
                        // is set back to the start.
                        pImpl->m_pModelData->rewind();
                        // The type is decided by the handle and not asked of the entity: 227 is
                        // the region of this drawing and anything else counts as a solid. Another
                        // drawing read this way would need its own rule, since the type decides
                        // which bodies must close.
                        add(name, handle.str() == "227" ? "REGION" : "3DSOLID", handle.str(), model);
                    }
                }
        }
        catch (...)
        {
            engineUninitialize();
            setHostAppHooks(saved);
            throw;
        }
        engineUninitialize();
        setHostAppHooks(saved);
    }
    // Both parts of the key are needed, as handles repeat between drawings: 227 and 21D occur in
    // both TS1 files. The pointer stays valid because the vector no longer grows after the suite's
    // setup.
    static const Body* find(const std::string& name, const std::string& handle)
    {
        for (const Body& b : *bodies)
            if (b.drawing == name && b.handle == handle) return &b;
        return nullptr;
    }
    static std::vector<Body>* bodies;
};
std::vector<Body>* RealBodyShadedTest::bodies = nullptr;

TEST_F(RealBodyShadedTest, Ts1RegionAndBoxMeetTheirPropertyDump)
{
    // The same two entities in text and binary form must meet the same numbers; the trace names
    // the drawing that failed.
    for (const char* name : {"2000/TS1.dxf", "2018/TS1.dxf"})
    {
        SCOPED_TRACE(name);
        const Body* pRegion = find(name, "227");
        const Body* pBox = find(name, "21D");
        ASSERT_NE(pRegion, nullptr);
        ASSERT_NE(pBox, nullptr);
        const Drawn region = drawShaded(*pRegion);
        ASSERT_EQ(region.shells.size(), 1u);
        // The tolerance is relative, here about 0.0009, to suit a dump that gives six significant
        // digits.
        EXPECT_NEAR(shaded_test::area(region.triangles), 8.98957, 1e-4 * 8.98957);
        const WzGePoint3d c = areaCentroid(region.triangles);
        EXPECT_NEAR(c.x, 29.9918, 1e-4 * 29.9918);
        EXPECT_NEAR(c.y, 9.33435, 1e-4 * 9.33435);

        const Drawn box = drawShaded(*pBox);
        ASSERT_EQ(box.shells.size(), 6u);
        // The volume is signed, so a box with its windings turned inward would give -5.40529 and
        // fail.
        EXPECT_NEAR(shaded_test::signedVolume(box.triangles), 5.40529, 1e-4 * 5.40529);
        const WzGePoint3d g = volumeCentroid(box.triangles);
        EXPECT_NEAR(g.x, 27.7793, 1e-4 * 27.7793);
        EXPECT_NEAR(g.y, 26.5618, 1e-4 * 26.5618);
        EXPECT_NEAR(g.z, 0.72045, 1e-4 * 0.72045);
        // No open side may remain, which is also what makes the volume and centroid above
        // meaningful.
        EXPECT_EQ(shaded_test::openSides(box.triangles, 1e-7), 0u);
        EXPECT_TRUE(box.cacheComplete);
    }
}

TEST_F(RealBodyShadedTest, PlanarBodiesHaveTheVolumeAndAreaOfTheIndependentReader)
{
    // A fixture that cannot be opened gives no lines; the count after the loop turns that into a
    // failure.
    std::ifstream in(std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/shaded_meshes.ezdxf");
    int compared = 0;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream fields(line);
        std::string tag, name, handle, type;
        int version = 0, faces = 0, closed = 0;
        double volume = 0, area = 0;
        // All fields must parse, and only lines tagged "body" count. The version is read merely to
        // reach the fields behind it.
        if (!(fields >> tag >> name >> handle >> type >> version >> faces >> closed >> volume >> area) || tag != "body")
            continue;
        const Body* pBody = find(name, handle);
        ASSERT_NE(pBody, nullptr) << name << " " << handle;
        const Drawn d = drawShaded(*pBody);
        EXPECT_EQ(d.shells.size(), std::size_t(faces)) << name << " " << handle;
        // Flat faces are covered exactly by their triangles, so only rounding separates the areas
        // and the tolerance can be 1e-9 relative.
        EXPECT_NEAR(shaded_test::area(d.triangles), area, 1e-9 * area) << name << " " << handle;
        // The tetrahedron sum of an open mesh depends on where the origin lies, so the volume is
        // compared for closed bodies only.
        if (closed)
        {
            EXPECT_NEAR(shaded_test::signedVolume(d.triangles), volume, 1e-9 * volume) << name << " " << handle;
            EXPECT_EQ(shaded_test::openSides(d.triangles, 1e-7), 0u) << name << " " << handle;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 8);
}

TEST_F(RealBodyShadedTest, EverySolidClosesAndEveryBodyDrawsWithSilhouettes)
{
    int solids = 0;
    for (const Body& b : *bodies)
    {
        const std::string what = b.drawing + " " + b.handle;
        const Drawn d = drawShaded(b);
        EXPECT_FALSE(d.shells.empty()) << what;
        EXPECT_TRUE(d.cacheComplete) << what;
        if (b.type == "3DSOLID")
        {
            ++solids;
            EXPECT_EQ(shaded_test::openSides(d.triangles, 1e-6), 0u) << what;
            EXPECT_GT(shaded_test::signedVolume(d.triangles), 0) << what;
        }
        // A second renderer, without settings or cache, keeps the silhouettes independent of the
        // shaded draw before.
        WzBrepRendererImpl renderer;
        renderer.setBrep(b.brep.get());
        ShadedDraw view;
        view.view.direction = WzGeVector3d(-1, -1, 1).normal();
        EXPECT_TRUE(renderer.drawSilhouettes(&view)) << what;
        // Each transform pushed for the body must be popped again, or it would stay on the
        // caller's geometry.
        EXPECT_EQ(view.geometry_.pushes, view.geometry_.pops) << what;
        // Planar bodies have no outline of their own.
        if (b.drawing != "2004/Surface.dxf")
        {
            EXPECT_TRUE(view.geometry_.lines.empty()) << what;
        }
    }
    EXPECT_EQ(solids, 8); // the prism of six releases and the TS1 box twice
}

TEST_F(RealBodyShadedTest, SurfaceMeshesStayOnTheirSurfaces)
{
    int checked = 0;
    for (const Body& b : *bodies)
    {
        if (b.drawing != "2004/Surface.dxf") continue;
        // One entry per face in traversal order, even when no adapter could be made, so that the
        // index stays equal to the face number in the markers.
        std::vector<std::unique_ptr<wrSurface>> adapters;
        WzBrBrepFaceTraverser faces;
        ASSERT_EQ(faces.setBrep(*b.brep), kWzBrOk);
        for (; !faces.done(); faces.next())
        {
            WzBrFace face;
            faces.getFace(face);
            adapters.emplace_back(createWrSurface(face));
        }
        WzGeMatrix3d toWorld;
        b.brep->getTransformation(toWorld);
        // Shell vertices arrive in world space while the adapters evaluate in the body's own
        // space, so the points are taken back first.
        const WzGeMatrix3d toModel = toWorld.inverse();
        wrRenderSettings settings;
        settings.maxNormalAngle = 10;
        const Drawn d = drawShaded(b, settings);
        EXPECT_FALSE(d.shells.empty()) << b.type;
        // The largest distance from a shell's first vertex gives the scale of the tolerance: a
        // size of 200 allows 2e-4, and sizes below 1 still allow 1e-6.
        double size = 0;
        for (const Shell& s : d.shells)
            for (const WzGePoint3d& p : s.vertices) size = std::max(size, p.distanceTo(s.vertices[0]));
        for (const Shell& s : d.shells)
        {
            // Shell markers run 5, 9, 13 for faces 0, 1, 2. Going by the marker and not by the
            // shell's position keeps the pairing right when a face drew nothing.
            const std::size_t face = std::size_t((s.marker - 5) / 4);
            ASSERT_LT(face, adapters.size()) << b.type;
            ASSERT_TRUE(adapters[face]) << b.type;
            for (const WzGePoint3d& world : s.vertices)
            {
                const WzGePoint3d p = WzGePoint3d(world).transformBy(toModel);
                const WzGePoint2d uv = adapters[face]->paramOfPoint(p, 0.0);
                // A point without parameters has to stop the test here, before the surface is
                // evaluated with them.
                ASSERT_FALSE(isNoParam(uv)) << b.type;
                EXPECT_LT(adapters[face]->geSurface().evalPoint(uv).distanceTo(p), 1e-6 * std::max(size, 1.0))
                    << b.type << " face " << face;
            }
            ++checked;
        }
    }
    // Counts shells, so the test cannot pass by having checked nothing.
    EXPECT_GT(checked, 10);
}

TEST_F(RealBodyShadedTest, TheExtrudedSurfaceShowsItsTwoOutlinesInTheDrawingsView)
{
    const Body* pBody = nullptr;
    for (const Body& b : *bodies)
        if (b.drawing == "2004/Surface.dxf" && b.type == "EXTRUDEDSURFACE") pBody = &b;
    ASSERT_NE(pBody, nullptr);
    WzBrepRendererImpl renderer;
    renderer.setBrep(pBody->brep.get());
    wrRenderSettings settings;
    renderer.setSettings(&settings);
    ShadedDraw view;
    // The drawing's view: its active viewport looks along (1, 1, -1).
    view.view.direction = WzGeVector3d(-1, -1, 1).normal();
    ASSERT_TRUE(renderer.drawSilhouettes(&view));
    // Each outline side comes from both its triangles: two distinct lines,
    // each a whole generator of the extrusion (height 200), apart.
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> distinct;
    for (const shaded_test::Line& l : view.geometry_.lines)
    {
        bool seen = false;
        // Lines are compared in both directions: A to B and B to A count as one outline.
        for (const auto& [a, b] : distinct)
            seen = seen || (a.isEqualTo(l.a) && b.isEqualTo(l.b)) || (a.isEqualTo(l.b) && b.isEqualTo(l.a));
        if (!seen) distinct.emplace_back(l.a, l.b);
    }
    ASSERT_EQ(distinct.size(), 2u);
    for (const auto& [a, b] : distinct)
    {
        EXPECT_NEAR(a.distanceTo(b), 200.0, 1e-9);
        // Equal x and y at both ends mean the outline runs along z, the direction of the
        // extrusion.
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
    // Rules out two nearly equal lines on the same side of the surface that only just escaped the
    // comparison above.
    EXPECT_GT(distinct[0].first.distanceTo(distinct[1].first), 100.0);
}
} // namespace real_body_shaded_test
