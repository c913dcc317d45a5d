// Surfaces draw, explode and answer their modeling operations through their
// modeler body: the surface's own isoline counts (clamped) and draw flag
// reach the body, 2004/Surface.dwg and its DXF twin draw their five
// surfaces from the bodies where the file's own wires lie, the extruded
// and swept surfaces explode into the body's pieces, the plane surface
// answers its plane, the operations check their arguments before the body,
// and curves become regions through the modeler.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/curves/WzDbCurve.h"
#include "database/curves/WzDbLine.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/modelerentities/WzDbRegionsFromCurves.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/surfaces/WzDbPlaneSurface.h"
#include "database/surfaces/WzDbSurface.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/entities/ModelerDrawFixture.h"

namespace modeler_draw_test
{
namespace
{
// A body that records the modes, counts and traits' draw flags it is drawn
// with, and draws one line per call.
class SurfaceRecordingBody : public WzModelerGeometry
{
public:
    WzResult writeModel(WzStreamBuf* pStream, std::uint32_t, bool) override
    {
        static const char kBytes[] = "surface recording body";
        pStream->writeBytes(kBytes, sizeof kBytes - 1);
        return eOk;
    }
    bool draw(WzGiCommonDraw* pDraw, std::uint32_t flags, const std::int32_t* pCounts) override
    {
        modes.push_back(flags);
        counts.push_back(pCounts ? std::int64_t(pCounts[0]) * 10000 + pCounts[1] : -1);
        drawFlags.push_back(pDraw->subEntityTraits().drawFlags());
        const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 3)};
        pDraw->rawGeometry()->polyline(2, p, nullptr, -1);
        return true;
    }
    std::vector<std::uint32_t> modes;
    std::vector<std::int64_t> counts;
    std::vector<std::uint32_t> drawFlags;
};

WzDbModelerGeometryImpl& surfaceDrawImpl(const WzDbEntity* p)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p));
}

// The box of a set of points; empty for none.
WzGeExtents3d surfaceDrawBox(const std::vector<WzGePoint3d>& points)
{
    WzGeExtents3d box;
    for (const WzGePoint3d& p : points) box.addPoint(p);
    return box;
}

// The points of the wires a record keeps (those naming edge curves hold
// none of their own).
std::vector<WzGePoint3d> surfaceWirePoints(const std::vector<WzDbModelerWire>& wires)
{
    std::vector<WzGePoint3d> out;
    for (const WzDbModelerWire& w : wires)
    {
        if (w.m_hasTransform) continue;
        out.insert(out.end(), w.m_points.begin(), w.m_points.end());
    }
    return out;
}

const char* const kSurfaceClasses[] = {"AcDbExtrudedSurface", "AcDbLoftedSurface", "AcDbPlaneSurface",
                                       "AcDbRevolvedSurface", "AcDbSweptSurface"};

// Surface.dwg and its DXF twin, read once with the modeler loaded.
class SurfaceDrawingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pEngine = new ModelerEngine("2004/Surface.dwg");
        s_pDwg = new WzDbDatabasePtr(s_pEngine->db());
        s_pEngine->read("2004/Surface.dxf");
    }
    static void TearDownTestSuite()
    {
        delete s_pDwg;
        delete s_pEngine;
        s_pDwg = nullptr;
        s_pEngine = nullptr;
    }
    static WzDbDatabase* db(bool dxf) { return dxf ? s_pEngine->db() : s_pDwg->get(); }
    // The model space's entity of the class, open as asked.
    static WzDbEntityPtr surfaceOf(WzDbDatabase* pDb, const char* className, WzDb::OpenMode mode = WzDb::kForRead)
    {
        if (!pDb) return WzDbEntityPtr();
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        if (!pBlock) return WzDbEntityPtr();
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForRead).get()));
            if (p && wztest::narrow(p->dynamicClass()->className()) == className)
                return WzDbEntityPtr(dynamic_cast<WzDbEntity*>(e->objectId().open(mode).get()));
        }
        return WzDbEntityPtr();
    }
    static std::vector<Drawn> drawStandard(WzDbEntity* p, WzDbDatabase* pDb)
    {
        RecordingModelerWorldDraw wd;
        wd.ctx.pDb = pDb;
        wd.regen = kWzGiStandardDisplay;
        p->worldDraw(&wd);
        return wd.geometry_.drawn;
    }

    // The engine holds the DXF twin; the DWG is kept beside it.
    static ModelerEngine* s_pEngine;
    static WzDbDatabasePtr* s_pDwg;
};
ModelerEngine* SurfaceDrawingsTest::s_pEngine = nullptr;
WzDbDatabasePtr* SurfaceDrawingsTest::s_pDwg = nullptr;
} // namespace

// The surface's own U and V counts reach the body (low 16 bits kept, then
// clamped to 2047; raised to 4 for the uncached views), with draw flag 0x1
// set during the draw and the traits' flags as they were after it.
TEST(SurfaceEntityDrawTest, OwnCountsAndTheSurfaceFlagReachTheBody)
{
    ModelerEngine engine;
    struct Case
    {
        std::uint32_t u, v;
        std::int32_t regen;
        std::uint32_t flagsBefore;
        std::vector<std::int64_t> counts;
    };
    const Case kCases[] = {
        {6, 6, 2, 0, {60006, 60006}},
        {70000, 0, 2, 0x4, {20470000, 20470000}},    // 70000 keeps 4464
        {65535, 2047, 2, 0x1, {20472047, 20472047}}, // flag already set
        {1, 0, 7, 0x8, {40004, 10000}},              // raised for the grabber only
        {3, 9, 3, 0, {-1}},                          // shaded faces take no counts
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.u) + " " + std::to_string(c.v) + " regen " + std::to_string(c.regen));
        WzStaticRxObject<SurfaceRecordingBody> body;
        const WzSmartPtr<WzDbSurface> pSurface = WzDbSurface::createObject();
        ASSERT_EQ(wzSetModelerBodyOf(pSurface.get(), &body), eOk);
        pSurface->setUIsolineCount(c.u);
        pSurface->setVIsolineCount(c.v);
        RecordingModelerWorldDraw wd;
        wd.regen = WzGiRegenType(c.regen);
        wd.traits.flags = c.flagsBefore;
        pSurface->worldDraw(&wd);
        EXPECT_EQ(body.counts, c.counts);
        ASSERT_FALSE(body.drawFlags.empty());
        for (std::uint32_t f : body.drawFlags) EXPECT_EQ(f, c.flagsBefore | 0x1);
        EXPECT_EQ(wd.traits.flags, c.flagsBefore);
        EXPECT_FALSE(wd.geometry_.drawn.empty());
    }
    // A solid given the same body draws with the context's count.
    WzStaticRxObject<SurfaceRecordingBody> body;
    const WzSmartPtr<WzDb3dSolid> pSolid = createInstance<WzDb3dSolid>();
    ASSERT_EQ(wzSetModelerBodyOf(pSolid.get(), &body), eOk);
    RecordingModelerWorldDraw wd;
    pSolid->worldDraw(&wd);
    EXPECT_EQ(body.modes, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(wd.traits.flags, 0u);
    // A surface without a model draws nothing, and not the record's graphics.
    const WzSmartPtr<WzDbSurface> pEmpty = WzDbSurface::createObject();
    RecordingModelerWorldDraw empty;
    pEmpty->worldDraw(&empty);
    EXPECT_TRUE(empty.geometry_.drawn.empty());
    WzGeExtents3d box;
    EXPECT_EQ(pEmpty->getGeomExtents(box), eNullExtents);
}

// Each surface of both forms has a body, and drawn from it alone (the
// file's wires dropped) it lies where the wires the file came with lie:
// inside their box, and filling most of it.
TEST_F(SurfaceDrawingsTest, SurfacesDrawFromTheirBodiesWhereTheFilesWiresLie)
{
    for (const char* className : kSurfaceClasses)
    {
        SCOPED_TRACE(className);
        // The file's wires, played back (curves sampled along them).
        const WzDbEntityPtr pDwgSurface = surfaceOf(db(false), className);
        ASSERT_TRUE(pDwgSurface);
        ASSERT_FALSE(surfaceDrawImpl(pDwgSurface.get()).m_record.m_wires.empty());
        std::vector<WzGePoint3d> filed;
        for (const Drawn& d : drawStandard(pDwgSurface.get(), db(false)))
            filed.insert(filed.end(), d.points.begin(), d.points.end());
        ASSERT_GT(filed.size(), 4u);
        const WzGeExtents3d reference = surfaceDrawBox(filed);
        const double size = reference.maxPoint().distanceTo(reference.minPoint());
        ASSERT_GT(size, 1.0);
        for (const bool dxf : {false, true})
        {
            SCOPED_TRACE(dxf ? "dxf" : "dwg");
            const WzDbEntityPtr p = surfaceOf(db(dxf), className);
            ASSERT_TRUE(p);
            auto* pSurface = dynamic_cast<WzDbSurface*>(p.get());
            ASSERT_TRUE(pSurface);
            EXPECT_TRUE(pSurface->body());
            surfaceDrawImpl(p.get()).dropCachedGraphics();
            const std::vector<Drawn> drawn = drawStandard(p.get(), db(dxf));
            std::vector<WzGePoint3d> points;
            for (const Drawn& d : drawn) points.insert(points.end(), d.points.begin(), d.points.end());
            ASSERT_GT(points.size(), 4u);
            const double tol = 0.02 * size;
            for (const WzGePoint3d& q : points)
            {
                ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
                EXPECT_GE(q.x, reference.minPoint().x - tol);
                EXPECT_GE(q.y, reference.minPoint().y - tol);
                EXPECT_GE(q.z, reference.minPoint().z - tol);
                EXPECT_LE(q.x, reference.maxPoint().x + tol);
                EXPECT_LE(q.y, reference.maxPoint().y + tol);
                EXPECT_LE(q.z, reference.maxPoint().z + tol);
            }
            const WzGeExtents3d box = surfaceDrawBox(points);
            EXPECT_GT(box.maxPoint().distanceTo(box.minPoint()), 0.8 * size);
            // The isolines made of the body are kept for the surface's
            // counts.
            EXPECT_EQ(surfaceDrawImpl(p.get()).m_record.m_isolineCount, 12);
        }
    }
}

// The extruded and swept surfaces explode into the pieces of their body
// (the edges of a single face, else the faces as surfaces), each with the
// surface's layer; the plane surface into one region; a
// surface without a model into nothing.
TEST_F(SurfaceDrawingsTest, SurfacesExplodeIntoTheirBodysPieces)
{
    for (const bool dxf : {false, true})
        for (const char* className : {"AcDbExtrudedSurface", "AcDbSweptSurface", "AcDbPlaneSurface"})
        {
            SCOPED_TRACE(std::string(className) + (dxf ? " dxf" : " dwg"));
            const WzDbEntityPtr p = surfaceOf(db(dxf), className);
            ASSERT_TRUE(p);
            WzArray<WzRxObjectPtr> pieces;
            ASSERT_EQ(p->explode(pieces), eOk);
            ASSERT_GT(pieces.length(), 0u);
            int sheetFaces = 0;
            const bool plane = std::string(className) == "AcDbPlaneSurface";
            if (plane)
            {
                ASSERT_EQ(pieces.length(), 1u);
                EXPECT_TRUE(dynamic_cast<WzDbRegion*>(pieces[0].get()));
            }
            for (std::uint32_t i = 0; i < pieces.length(); ++i)
            {
                auto* pPiece = dynamic_cast<WzDbEntity*>(pieces[i].get());
                ASSERT_TRUE(pPiece);
                if (!plane)
                {
                    EXPECT_EQ(pPiece->layerId(), p->layerId());
                }
                // A sheet's faces come out as surfaces, each holding its
                // face's body, never as bodies.
                if (auto* pFace = dynamic_cast<WzDbSurface*>(pPiece))
                {
                    ++sheetFaces;
                    EXPECT_TRUE(pFace->body());
                }
                EXPECT_FALSE(dynamic_cast<WzDbBody*>(pPiece));
                if (std::string(className) == "AcDbExtrudedSurface")
                {
                    EXPECT_TRUE(dynamic_cast<WzDbCurve*>(pPiece));
                }
            }
            // The extruded ellipse, one face, gives the curves of its edges;
            // the swept profile's four segments four faces.
            if (std::string(className) == "AcDbExtrudedSurface")
            {
                EXPECT_EQ(pieces.length(), 4u);
            }
            if (std::string(className) == "AcDbSweptSurface")
            {
                EXPECT_EQ(sheetFaces, 4);
            }
        }
    const WzSmartPtr<WzDbSurface> pEmpty = WzDbSurface::createObject();
    WzArray<WzRxObjectPtr> pieces;
    EXPECT_EQ(pEmpty->explode(pieces), eNotApplicable);
    EXPECT_TRUE(pieces.isEmpty());
    // A face copied out of the swept surface is a surface of its own; an
    // index past the faces gives nothing.
    const WzDbEntityPtr pSwept = surfaceOf(db(false), "AcDbSweptSurface");
    ASSERT_TRUE(pSwept);
    const WzSmartPtr<WzDbEntity> pFace =
        pSwept->getSubentity(WzDbSubentityPath(pSwept->objectId(), WzDbSubentityId(WzDbSubentityId::kFace, 2)));
    ASSERT_TRUE(pFace);
    auto* pFaceSurface = dynamic_cast<WzDbSurface*>(pFace.get());
    ASSERT_TRUE(pFaceSurface);
    EXPECT_TRUE(pFaceSurface->body());
    EXPECT_FALSE(
        pSwept->getSubentity(WzDbSubentityPath(pSwept->objectId(), WzDbSubentityId(WzDbSubentityId::kFace, 99))));
    EXPECT_FALSE(pEmpty->getSubentity(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(WzDbSubentityId::kFace, 1))));
}

// A sheet whose first face lies on a torus or a sphere gives its sheet
// pieces as bodies: the revolved surface (three tori and a sphere)
// explodes into four bodies and its faces copy out as bodies. Where the
// converting body is a solid, the same faces are surfaces (as the swept
// surface's faces are, above: its first face lies on neither).
TEST_F(SurfaceDrawingsTest, SheetsOnATorusOrSphereGiveBodies)
{
    for (const bool dxf : {false, true})
    {
        SCOPED_TRACE(dxf ? "dxf" : "dwg");
        const WzDbEntityPtr p = surfaceOf(db(dxf), "AcDbRevolvedSurface");
        ASSERT_TRUE(p);
        WzArray<WzRxObjectPtr> pieces;
        ASSERT_EQ(p->explode(pieces), eOk);
        ASSERT_EQ(pieces.length(), 4u);
        for (std::uint32_t i = 0; i < pieces.length(); ++i)
        {
            auto* pPiece = dynamic_cast<WzDbBody*>(pieces[i].get());
            ASSERT_TRUE(pPiece) << i;
            EXPECT_EQ(pPiece->layerId(), p->layerId());
            const WzModelerGeometryPtr pBody = pPiece->body();
            ASSERT_TRUE(pBody);
            EXPECT_EQ(pBody->bodyKind(), 4);
        }
        for (std::int64_t face = 1; face <= 4; ++face)
        {
            const WzSmartPtr<WzDbEntity> pFace =
                p->getSubentity(WzDbSubentityPath(p->objectId(), WzDbSubentityId(WzDbSubentityId::kFace, face)));
            EXPECT_TRUE(dynamic_cast<WzDbBody*>(pFace.get())) << face;
        }
    }
    // The faces of a sphere and of a torus copied out of solids.
    struct Case
    {
        const char* what;
        WzResult (*make)(WzDb3dSolid&);
    };
    const Case kCases[] = {
        {"sphere", [](WzDb3dSolid& s) { return s.createSphere(2.5); }},
        {"torus", [](WzDb3dSolid& s) { return s.createTorus(3.0, 0.75); }},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDb3dSolid> pSolid = createInstance<WzDb3dSolid>();
        ASSERT_EQ(c.make(*pSolid), eOk);
        WzSmartPtr<WzDbEntity> pFace;
        ASSERT_EQ(pSolid->copyFaceAsEntity(WzDbSubentityId(WzDbSubentityId::kFace, 1), pFace), eOk);
        auto* pSheet = dynamic_cast<WzDbSurface*>(pFace.get());
        ASSERT_TRUE(pSheet);
        ASSERT_TRUE(pSheet->body());
        EXPECT_EQ(pSheet->body()->bodyKind(), 4);
        // That sheet, a sphere or torus face first, copies its face out as a
        // body.
        WzSmartPtr<WzDbEntity> pAgain;
        ASSERT_EQ(pSheet->body()->copySubentity(WzDbSubentityId(WzDbSubentityId::kFace, 1), pAgain), eOk);
        EXPECT_TRUE(dynamic_cast<WzDbBody*>(pAgain.get()));
        EXPECT_FALSE(dynamic_cast<WzDbSurface*>(pAgain.get()));
    }
}

namespace
{
// The model text an entity holds.
std::string surfaceModelText(const WzDbEntity* p)
{
    WzStreamBuf* s = surfaceDrawImpl(p).m_pModelData.get();
    std::string out(s ? std::size_t(s->size()) : 0u, '\0');
    if (!s) return out;
    s->rewind();
    s->readBytes(out.data(), std::uint32_t(out.size()));
    s->rewind();
    return out;
}

// The lines of the text that start with the record name.
std::vector<std::string> surfaceModelLines(const std::string& text, const std::string& record)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.compare(0, record.size(), record) == 0) out.push_back(line);
        at = end + 1;
    }
    return out;
}

// The kinds of the pieces a body of the model text explodes into: b body, s
// surface, r region, - other.
std::string surfacePieceKinds(const std::string& text)
{
    const WzMemoryStreamPtr pModel = newMemoryStream();
    pModel->writeBytes(text.data(), std::uint32_t(text.size()));
    pModel->rewind();
    const WzModelerGeometryPtr pBody = wzmodeler::bodyOfModel(pModel.get());
    if (!pBody) return "no body";
    WzArray<WzRxObjectPtr> pieces;
    if (!pBody->explode(pieces)) return "no explode";
    std::string kinds;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
        kinds += dynamic_cast<WzDbBody*>(pieces[i].get())      ? 'b'
                 : dynamic_cast<WzDbSurface*>(pieces[i].get()) ? 's'
                 : dynamic_cast<WzDbRegion*>(pieces[i].get())  ? 'r'
                                                               : '-';
    return kinds;
}
} // namespace

// The converting sheet's first face decides for every sheet piece: the
// revolved surface's model with its first torus put on the swept
// surface's cone gives four surfaces (the sphere's piece too); with its
// sphere on a cone instead, four bodies (the cone's piece too).
TEST_F(SurfaceDrawingsTest, TheSheetsFirstFaceDecidesForItsPieces)
{
    const WzDbEntityPtr pRevolved = surfaceOf(db(true), "AcDbRevolvedSurface");
    const WzDbEntityPtr pSwept = surfaceOf(db(true), "AcDbSweptSurface");
    ASSERT_TRUE(pRevolved && pSwept);
    const std::string revolved = surfaceModelText(pRevolved.get());
    const std::vector<std::string> tori = surfaceModelLines(revolved, "torus-surface ");
    const std::vector<std::string> spheres = surfaceModelLines(revolved, "sphere-surface ");
    const std::vector<std::string> cones = surfaceModelLines(surfaceModelText(pSwept.get()), "cone-surface ");
    ASSERT_EQ(tori.size(), 3u);
    ASSERT_EQ(spheres.size(), 1u);
    ASSERT_EQ(cones.size(), 4u);
    // The first face's surface is the first surface record.
    ASSERT_LT(revolved.find(tori[0]), revolved.find(spheres[0]));
    EXPECT_EQ(surfacePieceKinds(revolved), "bbbb");
    const auto replaced = [&](const std::string& line, const std::string& by) {
        std::string text = revolved;
        text.replace(text.find(line), line.size(), by);
        return text;
    };
    EXPECT_EQ(surfacePieceKinds(replaced(tori[0], cones[0])), "ssss");
    EXPECT_EQ(surfacePieceKinds(replaced(spheres[0], cones[3])), "bbbb");
}

// The plane surface answers planarity 1 and the plane its file's wires lie
// in; another surface has no plane to give; a plane surface without a body
// answers 144.
TEST_F(SurfaceDrawingsTest, ThePlaneSurfaceAnswersItsPlane)
{
    for (const bool dxf : {false, true})
    {
        SCOPED_TRACE(dxf ? "dxf" : "dwg");
        const WzDbEntityPtr p = surfaceOf(db(dxf), "AcDbPlaneSurface");
        ASSERT_TRUE(p);
        WzGePlane plane;
        int planarity = 0;
        ASSERT_EQ(p->getPlane(plane, planarity), eOk);
        EXPECT_EQ(planarity, 1);
        const WzDbEntityPtr pDwg = surfaceOf(db(false), "AcDbPlaneSurface");
        const std::vector<WzGePoint3d> filed = surfaceWirePoints(surfaceDrawImpl(pDwg.get()).m_record.m_wires);
        ASSERT_GT(filed.size(), 2u);
        for (const WzGePoint3d& q : filed) EXPECT_NEAR(plane.signedDistanceTo(q), 0.0, 1e-6 * (1 + (q - WzGePoint3d::kOrigin).length()));
        const WzDbEntityPtr pExtruded = surfaceOf(db(dxf), "AcDbExtrudedSurface");
        ASSERT_TRUE(pExtruded);
        EXPECT_EQ(pExtruded->getPlane(plane, planarity), eNotApplicable);
    }
    const WzSmartPtr<WzDbPlaneSurface> pEmpty = WzDbPlaneSurface::createObject();
    WzGePlane plane;
    int planarity = 0;
    EXPECT_EQ(pEmpty->getPlane(plane, planarity), eGeneralModelingFailure);
}

// A matrix that flattens or collapses a surface's body, or scales it
// unevenly, is refused as for the other modeler entities (144, 137): the
// model, the creation data and the drawing stay as they were. A matrix
// the body takes moves it.
TEST(SurfaceEntityDrawTest, SurfacesRefuseTransformsTheirBodyCannotTake)
{
    struct Case
    {
        const char* what;
        WzGeVector3d scale;
        WzResult expected;
    };
    const Case kCases[] = {
        {"flattened", WzGeVector3d(1, 1, 0), eGeneralModelingFailure},
        {"collapsed", WzGeVector3d(0, 0, 0), eGeneralModelingFailure},
        {"uneven", WzGeVector3d(1, 2, 3), eCannotTransformByNonUniformScaling},
        {"mirrored", WzGeVector3d(-2, 2, 2), eOk},
    };
    ModelerEngine engine("2004/Surface.dwg");
    ASSERT_TRUE(engine.db());
    const WzDbObjectPtr pSpace = engine.db()->modelSpaceBlockId().open(WzDb::kForRead);
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
    ASSERT_TRUE(pBlock);
    int surfaces = 0;
    for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
    {
        const WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForWrite).get()));
        if (!dynamic_cast<WzDbSurface*>(p.get())) continue;
        ++surfaces;
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(wztest::narrow(p->dynamicClass()->className()) + " " + c.what);
            WzGeExtents3d before, after;
            ASSERT_EQ(p->getGeomExtents(before), eOk);
            WzStreamBuf* pModel = surfaceDrawImpl(p.get()).m_pModelData.get();
            ASSERT_TRUE(pModel);
            const std::uint64_t size = pModel->size();
            WzGeMatrix3d m;
            m(0, 0) = c.scale.x;
            m(1, 1) = c.scale.y;
            m(2, 2) = c.scale.z;
            EXPECT_EQ(p->transformBy(m), c.expected);
            ASSERT_EQ(p->getGeomExtents(after), eOk);
            if (c.expected != eOk)
            {
                EXPECT_EQ(surfaceDrawImpl(p.get()).m_pModelData.get(), pModel);
                EXPECT_EQ(pModel->size(), size);
                EXPECT_TRUE(after.maxPoint().isEqualTo(before.maxPoint()));
                EXPECT_TRUE(after.minPoint().isEqualTo(before.minPoint()));
                continue;
            }
            // Mirrored about the YZ plane and doubled: the box's x range
            // turns over.
            EXPECT_NEAR(after.minPoint().x, -2 * before.maxPoint().x, 1e-6 * (1 + std::fabs(before.maxPoint().x)));
            EXPECT_NEAR(after.maxPoint().y, 2 * before.maxPoint().y, 1e-6 * (1 + std::fabs(before.maxPoint().y)));
            WzGeMatrix3d back;
            back(0, 0) = -0.5;
            back(1, 1) = back(2, 2) = 0.5;
            ASSERT_EQ(p->transformBy(back), eOk);
        }
    }
    EXPECT_EQ(surfaces, 5);
}

// The operations check the subentity kind, the argument and its body before
// the body is asked; the body's answer comes back, and a combination the
// modeler cannot make leaves both entities' models as they were.
TEST_F(SurfaceDrawingsTest, OperationsCheckTheirArgumentsThenAskTheBody)
{
    WzDbDatabase* pDb = db(false);
    const WzDbEntityPtr pLofted = surfaceOf(pDb, "AcDbLoftedSurface", WzDb::kForWrite);
    const WzDbEntityPtr pPlane = surfaceOf(pDb, "AcDbPlaneSurface", WzDb::kForRead);
    ASSERT_TRUE(pLofted && pPlane);
    auto* pSurface = dynamic_cast<WzDbSurface*>(pLofted.get());
    auto* pOther = dynamic_cast<WzDbSurface*>(pPlane.get());
    ASSERT_TRUE(pSurface && pOther);
    const WzCmColor red = [] {
        WzCmColor c;
        c.setRGB(255, 0, 0);
        return c;
    }();
    const WzDbSubentityId vertex(3, 1), edge(WzDbSubentityId::kEdge, 1), face(WzDbSubentityId::kFace, 1);
    EXPECT_EQ(pSurface->setSubentColor(vertex, red), eInvalidInput);
    EXPECT_EQ(pSurface->setSubentColor(WzDbSubentityId(0, 1), red), eInvalidInput);
    EXPECT_EQ(pSurface->setSubentMaterial(edge, WzDbObjectId()), eInvalidInput);
    WzDbObjectId material;
    EXPECT_EQ(pSurface->getSubentMaterial(edge, material), eInvalidInput);
    WzGeMatrix3d transform;
    std::uint8_t projection = 0, tiling = 0, autoTransform = 0;
    EXPECT_EQ(pSurface->getSubentMaterialMapper(vertex, transform, projection, tiling, autoTransform), eInvalidInput);
    // A face's colour goes into the body and counts.
    const std::int32_t before = pSurface->modificationCount();
    ASSERT_EQ(pSurface->setSubentColor(face, red), eOk);
    EXPECT_EQ(pSurface->modificationCount(), before + 1);
    // A surface outside a database has no material ids to give.
    const WzSmartPtr<WzDbSurface> pEmpty = WzDbSurface::createObject();
    EXPECT_EQ(pEmpty->getSubentMaterial(face, material), eInvalidInput);

    const auto modelOf = [](const WzDbEntity* p) {
        WzStreamBuf* s = surfaceDrawImpl(p).m_pModelData.get();
        std::string out(s ? std::size_t(s->size()) : 0u, '\0');
        if (s)
        {
            s->rewind();
            s->readBytes(out.data(), std::uint32_t(out.size()));
            s->rewind();
        }
        return out;
    };
    const std::string selfModel = modelOf(pSurface), otherModel = modelOf(pOther);
    const WzSmartPtr<WzDb3dSolid> pNoSolid = createInstance<WzDb3dSolid>();
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    WzSmartPtr<WzDbSurface> pResult;
    WzArray<WzSmartPtr<WzDbEntity>> results;
    struct Case
    {
        const char* what;
        WzResult expected;
        WzResult got;
    };
    const Case kCases[] = {
        {"unite null", eInvalidInput, pSurface->uniteWithSurface(nullptr, pResult)},
        {"unite empty", eNotApplicable, pSurface->uniteWithSurface(pEmpty.get(), pResult)},
        {"unite", eNotImplementedYet, pSurface->uniteWithSurface(pOther, pResult)},
        {"subtract solid null", eInvalidInput, pSurface->subtractSolid(nullptr, pResult)},
        {"subtract empty solid", eNotApplicable, pSurface->subtractSolid(pNoSolid.get(), pResult)},
        {"subtract surface", eNotImplementedYet, pSurface->subtractSurface(pOther, pResult)},
        {"intersect solid empty", eNotApplicable, pSurface->intersectWithSolid(pNoSolid.get(), results)},
        {"intersect surface null", eInvalidInput, pSurface->intersectWithSurface(nullptr, results)},
        {"intersect surface", eNotImplementedYet, pSurface->intersectWithSurface(pOther, results)},
        {"intersect line", eInvalidInput, pSurface->intersectWith(pLine.get(), results)},
        {"intersect no body", eInvalidInput, pSurface->intersectWith(pNoSolid.get(), results)},
        {"intersect", eNotImplementedYet, pSurface->intersectWith(pOther, results)},
        {"empty intersects", eNotImplementedYet, pEmpty->intersectWith(pOther, results)},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_FALSE(pResult);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(modelOf(pSurface), selfModel);
    EXPECT_EQ(modelOf(pOther), otherModel);
}

// Without the modeler a surface draws only the wires its record keeps for
// its counts (those with points of their own): the DWG's; the DXF twin,
// which keeps none, draws nothing, and never the graphics the records came
// with.
TEST(SurfaceEntityDrawTest, WithoutTheModelerOnlyTheRecordsWiresDraw)
{
    for (const char* ext : {"dwg", "dxf"})
    {
        ModelerEngine engine((std::string("2004/Surface.") + ext).c_str(), false);
        ASSERT_TRUE(engine.db());
        const WzDbObjectPtr pSpace = engine.db()->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        ASSERT_TRUE(pBlock);
        int surfaces = 0;
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            const WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForRead).get()));
            auto* pSurface = dynamic_cast<WzDbSurface*>(p.get());
            if (!pSurface) continue;
            SCOPED_TRACE(std::string(ext) + " " + wztest::narrow(p->dynamicClass()->className()));
            ++surfaces;
            EXPECT_FALSE(pSurface->body());
            const std::size_t kept = surfaceDrawImpl(p.get()).m_record.m_wires.size();
            RecordingModelerWorldDraw wd;
            wd.ctx.pDb = engine.db();
            p->worldDraw(&wd);
            // Wires naming curves of the edge model need the modeler too.
            EXPECT_LE(wd.geometry_.drawn.size(), kept);
            EXPECT_EQ(!wd.geometry_.drawn.empty(), std::string(ext) == "dwg");
        }
        EXPECT_EQ(surfaces, 5);
    }
}

// Curves become regions through the modeler: none for no curves, one per
// closed loop (in a tilted plane, whose normal the region's plane keeps),
// nothing appended for a loop off one plane, and 10 without the modeler.
TEST(SurfaceEntityDrawTest, CurvesBecomeRegionsThroughTheModeler)
{
    {
        ModelerEngine engine;
        WzArray<WzSmartPtr<WzDbEntity>> regions, curves;
        EXPECT_EQ(wzCreateRegionsFromCurves(curves, regions), eOk);
        EXPECT_TRUE(regions.isEmpty());

        const WzGeVector3d normal = WzGeVector3d(1, -2, 3).normal();
        const WzGeVector3d x = normal.perpVector().normal(), y = normal.crossProduct(x);
        const WzGePoint3d origin(10.5, -3.25, 7);
        const WzGePoint3d corners[4] = {origin, origin + 4.0 * x, origin + 4.0 * x + 0.001 * y, origin + 0.001 * y};
        const auto line = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
            WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
            p->setStartPoint(a);
            p->setEndPoint(b);
            return WzSmartPtr<WzDbEntity>(p.get());
        };
        for (int i = 0; i < 4; ++i) curves.append(line(corners[i], corners[(i + 1) % 4]));
        ASSERT_EQ(wzCreateRegionsFromCurves(curves, regions), eOk);
        ASSERT_EQ(regions.length(), 1u);
        auto* pRegion = dynamic_cast<WzDbRegion*>(regions[0].get());
        ASSERT_TRUE(pRegion);
        EXPECT_FALSE(pRegion->database());
        WzGePlane plane;
        ASSERT_EQ(surfaceDrawImpl(pRegion).getPlane(plane), eOk);
        EXPECT_NEAR(std::fabs(plane.normal().dotProduct(normal)), 1.0, 1e-9);
        EXPECT_NEAR(plane.signedDistanceTo(origin), 0.0, 1e-9);

        WzArray<WzSmartPtr<WzDbEntity>> skewed;
        const WzGePoint3d lifted = corners[2] + normal;
        skewed.append(line(corners[0], corners[1]));
        skewed.append(line(corners[1], lifted));
        skewed.append(line(lifted, corners[3]));
        skewed.append(line(corners[3], corners[0]));
        WzArray<WzSmartPtr<WzDbEntity>> none;
        EXPECT_EQ(wzCreateRegionsFromCurves(skewed, none), eInvalidInput);
        EXPECT_TRUE(none.isEmpty());
    }
    ModelerEngine engine(nullptr, false);
    WzArray<WzSmartPtr<WzDbEntity>> curves, none;
    curves.append(WzSmartPtr<WzDbEntity>(WzDbLine::createObject().get()));
    EXPECT_EQ(wzCreateRegionsFromCurves(curves, none), eNoInterface);
    EXPECT_TRUE(none.isEmpty());
}
} // namespace modeler_draw_test
