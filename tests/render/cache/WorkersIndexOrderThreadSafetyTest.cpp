// A model space of coloured lines that all cross one point, so that the
// container's spatial index keeps them together and plays them in the order
// they went in; a view that is not 2D-optimised draws through that index.
// Workers of the tests' thread pool finish the lines' nodes in no fixed
// order: the frame still draws them in the order one thread draws them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/support/GsVectorView.h"
#include "render/layout/WzDbLayoutViews.h"
#include "tests/render/cache/RegenWorkersFixture.h"

namespace layouttest
{
namespace
{
// Lines through the origin, turned step by step, each of its own colour.
void wioLines(WzDbDatabase& db, int count)
{
    WzDbObjectPtr record = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
    for (int i = 0; i < count; ++i)
    {
        const double a = M_PI * i / count;
        WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setStartPoint(WzGePoint3d(-10 * std::cos(a), -10 * std::sin(a), 0));
        line->setEndPoint(WzGePoint3d(10 * std::cos(a), 10 * std::sin(a), 0));
        line->setColorIndex(std::uint16_t(1 + i % 250));
        checkedCast<WzDbBlockTableRecord>(record.get())->appendEntity(line.get());
    }
}
}  // namespace

class WorkersIndexOrderThreadSafetyTest : public RegenWorkersLayoutTest
{
protected:
    // The lines' frame in a wireframe view with the given workers.
    std::vector<gstest::GsPrimitive> frame(std::uint32_t workers, std::uint32_t* pThreads)
    {
        const WzDbDatabasePtr db = newDatabase();
        if (!db) return {};
        m_dbs.push_back(db);
        wioLines(*db, 48);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        context->enableGsModel(true);
        const WzGsDevicePtr device = newDevice(context.get());
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
        if (!pDevice) return {};
        pDevice->setOptions(pDevice->options() | kGsOptionRequestMtServices);
        pDevice->setRegenFlags(workers > 1 ? std::uint32_t(kGsRegenMultithreaded) : 0u);
        const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), context.get());
        if (!helper) return {};
        for (std::uint32_t i = 0; i < device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(device->viewAt(i)))
            {
                v->displayLists = true;
                v->lentVectorizers = workers;
            }
        helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        auto* pView = dynamic_cast<gstest::GsVectorView*>(device->viewAt(0));
        if (!pView) return {};
        pView->setMode(WzGsView::kWireframe);
        pView->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 30, 30);
        pView->primitives().clear();
        pView->invalidate();
        helper->update();
        *pThreads = pDevice->mtThreadCount();
        return pView->primitives();
    }
    // Each frame draws a database of its own, kept while the frames that
    // name its objects are compared.
    std::vector<WzDbDatabasePtr> m_dbs;
};

// Each frame of 4 workers, primitive by primitive, as one thread's.
TEST_F(WorkersIndexOrderThreadSafetyTest, FourWorkersDrawTheLinesInTheOrderOfOneThread)
{
    std::uint32_t threads = 0;
    const std::vector<gstest::GsPrimitive> one = frame(1, &threads);
    ASSERT_EQ(one.size(), 48u);
    // Repeated: the workers' order changes from run to run.
    for (int run = 0; run < 3; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        std::vector<gstest::GsPrimitive> four = frame(4, &threads);
        EXPECT_EQ(threads, 4u);
        ASSERT_EQ(four.size(), one.size());
        for (std::size_t i = 0; i < one.size(); ++i)
        {
            SCOPED_TRACE("primitive " + std::to_string(i));
            EXPECT_EQ(idsDiffer(one[i], four[i]), std::string());
            gstest::expectSamePrimitive(one[i], four[i]);
            if (HasFailure()) return;
        }
    }
}
}  // namespace layouttest
