// Zooming a layout helper's main view to the extents of the drawing's
// current viewport through the database extension: the output rectangle,
// the camera taken from the source, the margins of both flag settings, the
// returned extents and a device that is no layout helper.

#include <algorithm>
#include <cmath>

#include "converter/CConverter.h"
#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "render/layout/WzDbLayoutViews.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
TEST(ZoomToExtentsTest, TheMainViewTakesTheSourceAndFitsItsExtentsWithTheMargin)
{
    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(u16(std::string(WZ_SOURCE_DIR) + "/samples/sample-plan.dxf"));
    ASSERT_TRUE(pDb);
    ASSERT_TRUE(pDb->getTILEMODE());
    CIMGRender& context = converter.context();
    context.setDatabase(pDb.get());
    const WzSmartPtr<WzDbBaseDatabasePE> pe = tryCast<WzDbBaseDatabasePE>(pDb.get());
    ASSERT_TRUE(pe);

    // The extents of the "*Active" record, measured on their own.
    WzDbObjectId activeId;
    {
        const WzDbObjectPtr pTable = pDb->viewportTableId().openOrThrow();
        activeId = checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
    }
    WzGeBoundBlock3d sourceExtents;
    WzGeMatrix3d eyeToWorld;
    {
        const WzDbObjectPtr pRecord = activeId.openOrThrow();
        const WzSmartPtr<WzAbstractViewPE> pRecordPE = checkedAbstractViewOf(pRecord.get());
        ASSERT_TRUE(pRecordPE->extentsWithViewports(pRecord.get(), sourceExtents, false, true, nullptr));
        eyeToWorld = pRecordPE->eyeToWorld(pRecord.get());
    }
    WzGePoint3d lo, hi;
    sourceExtents.getMinMaxPoints(lo, hi);
    ASSERT_LT(lo.x, hi.x);
    ASSERT_LT(lo.y, hi.y);

    const WzGsDevicePtr pDevice = hvLoadWinGDIModule()->createDevice();
    const WzGsLayoutHelperPtr pHelper = buildActiveLayoutViews(pDevice.get(), &context);
    ASSERT_TRUE(pHelper);
    auto* pView = dynamic_cast<WzGsViewImpl*>(static_cast<WzGsModelLayoutHelper*>(pHelper.get())->activeView().get());
    ASSERT_NE(pView, nullptr);

    for (const std::uint32_t flags : {0u, 1u})
    {
        SCOPED_TRACE(flags);
        // The view starts somewhere else entirely.
        pView->setView(WzGePoint3d(-500, 700, 1), WzGePoint3d(-500, 700, 0), WzGeVector3d(0, 1, 0), 3.0, 2.0);
        WzGeBoundBlock3d extents;
        pe->zoomToExtents(WzGsDCRect{{0, 600}, {800, 0}}, pHelper.get(), pDb.get(), extents, flags);
        WzGsDCRect size;
        pHelper->getSize(size);
        EXPECT_EQ(size.m_max.x, 800);
        EXPECT_EQ(size.m_min.y, 600);

        const double w = hi.x - lo.x, h = hi.y - lo.y;
        // The view centred on the extents (eye coordinates of the source),
        // the larger side filled with the margin.
        const WzGePoint3d centre = WzGePoint3d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0.0).transformBy(eyeToWorld);
        EXPECT_NEAR(pView->target().x, centre.x, 1e-6 * w);
        EXPECT_NEAR(pView->target().y, centre.y, 1e-6 * h);
        const double fw = pView->fieldWidth(), fh = pView->fieldHeight();
        EXPECT_TRUE(fw >= w * (flags == 0 ? 1.02 : 1.0) * (1 - 1e-9) && fh >= h * (flags == 0 ? 1.02 : 1.0) * (1 - 1e-9))
            << fw << " x " << fh;
        // The extents come back scaled by the margin about the origin.
        WzGePoint3d elo, ehi;
        extents.getMinMaxPoints(elo, ehi);
        if (flags == 0)
        {
            EXPECT_NEAR(elo.x, lo.x * 1.02, 1e-9 * (std::fabs(lo.x) + 1));
            EXPECT_NEAR(ehi.y, hi.y * 1.02, 1e-9 * (std::fabs(hi.y) + 1));
        }
        else
        {
            EXPECT_GT(ehi.x / hi.x, 1.0);
            EXPECT_LE(ehi.x / hi.x, 1.001 + 1e-12);
        }
    }

    // The device itself is no layout helper.
    WzGeBoundBlock3d extents;
    EXPECT_EQ(wztest::thrownCode([&] {
                  pe->zoomToExtents(WzGsDCRect{{0, 10}, {10, 0}}, pDevice.get(), pDb.get(), extents, 0);
              }),
              eNotThatKindOfClass);
}
} // namespace
