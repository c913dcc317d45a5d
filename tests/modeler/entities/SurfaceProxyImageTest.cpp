// The surfaces of 2004/Surface drawn from their bodies at their own isoline
// counts (the records' U and V counts) against the proxy graphics the file
// keeps for them, which were made with the same counts: both rendered by
// the raster device's render surface in one view, their inks agree (within
// 2 pixels) with an F1 of at least 0.9 per surface. The DWG twin's bodies
// draw the same primitives as the DXF's.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/proxies/WzGrDataDrawer.h"
#include "database/surfaces/WzDbSurface.h"
#include "geometry/base/WzGeExtents3d.h"
#include "modeler/entities/InkImageSupport.h"
#include "modeler/entities/ModelerDrawFixture.h"

namespace surface_proxy_image_test
{
using namespace modeler_draw_test;

const char* const kClasses[] = {"AcDbExtrudedSurface", "AcDbSweptSurface", "AcDbRevolvedSurface",
                                "AcDbLoftedSurface", "AcDbPlaneSurface"};

// Surface.dxf with the modeler loaded, and its DWG twin beside it, read once.
class SurfaceProxyImageTest : public ::testing::Test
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
    static WzDbEntityPtr surfaceOf(WzDbDatabase* pDb, const char* className)
    {
        if (!pDb) return WzDbEntityPtr();
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        if (!pBlock) return WzDbEntityPtr();
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForRead).get()));
            if (p && wztest::narrow(p->dynamicClass()->className()) == className) return p;
        }
        return WzDbEntityPtr();
    }
    // What the entity draws from its body alone (the kept wires dropped).
    static std::vector<Drawn> drawFromBody(WzDbEntity* p, WzDbDatabase* pDb)
    {
        static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p))->dropCachedGraphics();
        RecordingModelerWorldDraw wd;
        wd.ctx.pDb = pDb;
        p->worldDraw(&wd);
        return wd.geometry_.drawn;
    }
    // The file's proxy graphics of the entity, replayed.
    static std::vector<Drawn> drawProxy(WzDbEntity* p, WzDbDatabase* pDb)
    {
        const auto* pImpl = static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p));
        const WzArray<std::uint8_t>& bytes = pImpl->graphicsBytes();
        RecordingModelerWorldDraw wd;
        wd.ctx.pDb = pDb;
        if (bytes.isEmpty()) return {};
        GrDataDrawer drawer(bytes.asArrayPtr(), bytes.length(), pDb);
        drawer.draw(&wd);
        EXPECT_FALSE(drawer.damaged());
        return wd.geometry_.drawn;
    }
    static ink_image::Lines linesOf(const std::vector<Drawn>& drawn)
    {
        ink_image::Lines out;
        for (const Drawn& d : drawn)
            if (d.kind != "shell" && d.points.size() > 1) out.push_back(d.points);
        return out;
    }

    static ModelerEngine* s_pEngine;
    static WzDbDatabasePtr* s_pDwg;
};
ModelerEngine* SurfaceProxyImageTest::s_pEngine = nullptr;
WzDbDatabasePtr* SurfaceProxyImageTest::s_pDwg = nullptr;

TEST_F(SurfaceProxyImageTest, BodiesAtTheirOwnCountsMatchTheirProxyGraphics)
{
    constexpr int kWidth = 800, kHeight = 600;
    for (const char* className : kClasses)
    {
        SCOPED_TRACE(className);
        const WzDbEntityPtr p = surfaceOf(db(true), className);
        ASSERT_TRUE(p);
        const ink_image::Lines proxy = linesOf(drawProxy(p.get(), db(true)));
        ASSERT_FALSE(proxy.empty());
        const ink_image::Lines ours = linesOf(drawFromBody(p.get(), db(true)));
        ASSERT_FALSE(ours.empty());
        // One view for both, seen from the south-east above.
        ink_image::View view(WzGeVector3d(1, -1, 1));
        view.fit(proxy);
        view.fit(ours);
        const ink_image::Fidelity f = ink_image::compare(ink_image::render(ours, view, kWidth, kHeight),
                                                         ink_image::render(proxy, view, kWidth, kHeight));
        EXPECT_GE(f.f1, 0.9) << "recall " << f.recall << " precision " << f.precision;
        RecordProperty(className, std::to_string(f.f1));
    }
}

// Drawn from their bodies, the DWG's surfaces make the calls of the DXF's:
// the same primitives in order, with the same markers and points.
TEST_F(SurfaceProxyImageTest, TheDwgTwinsBodiesDrawTheSameCalls)
{
    for (const char* className : kClasses)
    {
        SCOPED_TRACE(className);
        const WzDbEntityPtr pDxf = surfaceOf(db(true), className), pDwg = surfaceOf(db(false), className);
        ASSERT_TRUE(pDxf);
        ASSERT_TRUE(pDwg);
        const auto* pDxfSurface = dynamic_cast<const WzDbSurface*>(pDxf.get());
        const auto* pDwgSurface = dynamic_cast<const WzDbSurface*>(pDwg.get());
        ASSERT_TRUE(pDxfSurface && pDwgSurface);
        EXPECT_EQ(pDwgSurface->uIsolineCount(), pDxfSurface->uIsolineCount());
        EXPECT_EQ(pDwgSurface->vIsolineCount(), pDxfSurface->vIsolineCount());
        const std::vector<Drawn> dxf = drawFromBody(pDxf.get(), db(true));
        const std::vector<Drawn> dwg = drawFromBody(pDwg.get(), db(false));
        ASSERT_FALSE(dxf.empty());
        ASSERT_EQ(dwg.size(), dxf.size());
        WzGeExtents3d box;
        for (const Drawn& d : dxf)
            for (const WzGePoint3d& p : d.points) box.addPoint(p);
        const double tol = 1e-9 * std::max(1.0, box.maxPoint().distanceTo(box.minPoint()));
        for (std::size_t i = 0; i < dxf.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(dwg[i].kind, dxf[i].kind);
            EXPECT_EQ(dwg[i].marker, dxf[i].marker);
            ASSERT_EQ(dwg[i].points.size(), dxf[i].points.size());
            for (std::size_t k = 0; k < dxf[i].points.size(); ++k)
                EXPECT_LE(dwg[i].points[k].distanceTo(dxf[i].points[k]), tol);
        }
    }
}
} // namespace surface_proxy_image_test
