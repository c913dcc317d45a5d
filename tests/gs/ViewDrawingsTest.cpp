// A view set to the extents of real drawings, as the converter zooms a layout:
// the drawing's box ends inside the output and fills one of its directions.

#include <gtest/gtest.h>

#include <string>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "gs/support/GsRecordingDevice.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

using namespace gstest;

// Reads one sample drawing per listed release, zooms a new 800 by 600 view to the extents stored
// in it, and projects the box's corners to device coordinates to check the fit. SetUp installs the
// host hooks before it starts the engine and loads the recording module, from which the test
// creates its devices. TearDown undoes these steps in reverse order.
class ViewDrawingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        // Work on a copy, so that m_savedHooks keeps what TearDown puts back.
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
        m_pModule = loadRecordingModule();
    }
    void TearDown() override
    {
        m_pModule = nullptr;
        unloadRecordingModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }
    WzDbDatabasePtr read(const std::string& path)
    {
        // Widens the path char by char, which is right for ASCII paths only.
        WzRxObjectPtr p = m_services.readFile(
            WzString(reinterpret_cast<const char16_t*>(std::u16string(path.begin(), path.end()).c_str())));
        // Any other object type gives null here, which the caller must check.
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    GsRecordingModule* m_pModule = nullptr;
};

TEST_F(ViewDrawingsTest, ZoomToTheDrawingsExtents)
{
    ASSERT_NE(m_pModule, nullptr);
    int checked = 0;
    for (const char* release : {"2000", "2004", "2007", "2010", "2013", "2018"})
    {
        SCOPED_TRACE(release);
        const WzDbDatabasePtr db = read(std::string(WZ_TESTDATA) + "/drawings/example_" + release + ".dwg");
        ASSERT_TRUE(db);
        const WzGePoint3d lo = db->getEXTMIN(), hi = db->getEXTMAX();
        // The negated form also skips extents holding a NaN, since every comparison with NaN is
        // false.
        if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) continue;
        const WzGsDevicePtr device = m_pModule->createDevice();
        const WzSmartPtr<WzGsView> v = device->createView();
        auto* view = dynamic_cast<WzGsViewImpl*>(v.get());
        device->addView(view);
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
        view->zoomExtents(lo, hi);
        const WzGeMatrix3d w2d = view->worldToDeviceMatrix();
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        // The low three bits of i pick hi or lo for x, y and z: i = 5 is (hi.x, lo.y, hi.z).
        for (int i = 0; i < 8; ++i)
        {
            WzGePoint3d c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            c.transformBy(w2d);
            minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
        }
        EXPECT_GE(minX, -1e-6);
        EXPECT_LE(maxX, 800 + 1e-6);
        EXPECT_GE(minY, -1e-6);
        EXPECT_LE(maxY, 600 + 1e-6);
        // Centred, and touching the nearer pair of edges.
        EXPECT_NEAR(minX + maxX, 800, 1e-6);
        EXPECT_NEAR(minY + maxY, 600, 1e-6);
        // A 200 x 100 box is scaled by min(800 / 200, 600 / 100) = 4 to 800 x 400, so the width
        // matches and y runs from 100 to 500.
        EXPECT_TRUE(std::abs(maxX - minX - 800) < 1e-6 || std::abs(maxY - minY - 600) < 1e-6);
        device->update();
        EXPECT_TRUE(device->isValid());
        ++checked;
    }
    // Fails if every drawing was skipped for its extents, when nothing would have been tested.
    EXPECT_GT(checked, 0);
}
