// The progress meter of a file read.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "database/filing/WzDbFilerController.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace filer_progress_test
{
using wztest::narrow;

// Host services that are their own meter and log what the read asks of it.
class MeterServices : public HvHostAppServices
{
public:
    MeterServices() { setMeterQuiet(true); }
    void start(const WzString& text) override { log.push_back("start " + narrow(text)); }
    void stop() override { log.push_back("stop"); }
    void setLimit(int max) override { log.push_back("limit " + std::to_string(max)); }
    void releaseProgressMeter(WzDbHostAppProgressMeter* pMeter) override
    {
        // The services object is itself the meter, so the pointer handed back must equal this one.
        // Any other pointer is logged under a different word and fails the comparison of the log.
        log.push_back(pMeter == this ? "release" : "release other");
    }
    // Holds the calls in the order they came. The tests compare the whole list, so a missing,
    // repeated or reordered call fails them.
    std::vector<std::string> log;
};

class Controller : public WzDbFilerController
{
};
using ControllerObject = WzStaticRxObject<Controller>;

class FilerProgressTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (auto id : kRows) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        // Goes backwards through the rows, so a class is unregistered before the ones registered
        // ahead of it.
        for (auto it = std::rbegin(kRows); it != std::rend(kRows); ++it) wzDbUnregisterClass(*it);
    }
    void SetUp() override { m_pDb = WzDbDatabase::createObject(); }

    static constexpr WzDbClass::Id kRows[] = {WzDbClass::AcDbObject, WzDbClass::WzDbDatabase,
                                              WzDbClass::WzDbDatabaseReactor, WzDbClass::WzDbFilerController};
    WzDbDatabasePtr m_pDb;
};

TEST_F(FilerProgressTest, MeterComesFromTheDatabaseServicesAndGoesBackOnce)
{
    WzStaticRxObject<MeterServices> services;
    m_pDb->setAppServices(&services);
    {
        // The inner block ends the controller's life while the services still exist, so what its
        // destructor asks of the meter is still logged.
        ControllerObject controller;
        controller.startProgressMeter(m_pDb.get(), WzString(u"Loading"));
        EXPECT_EQ(controller.progressMeter(), &services);
        controller.endLoading();
        EXPECT_EQ(controller.progressMeter(), nullptr);
        controller.stopProgressMeter();  // stopping twice is harmless
        // Both endLoading and stopProgressMeter have run by now, yet the log holds one stop and
        // one release.
        EXPECT_EQ(services.log, (std::vector<std::string>{"start Loading", "limit 0", "stop", "release"}));

        // A read left without its end still gives the meter back.
        services.log.clear();
        controller.startProgressMeter(m_pDb.get(), WzString(u"Again"));
    }
    EXPECT_EQ(services.log, (std::vector<std::string>{"start Again", "limit 0", "stop", "release"}));
    // The fixture's database outlives the local services object, so its pointer is cleared before
    // that object goes.
    m_pDb->setAppServices(nullptr);
}

TEST_F(FilerProgressTest, WithoutHostServicesNothingIsMetered)
{
    ControllerObject controller;
    controller.startProgressMeter(m_pDb.get(), WzString(u"Loading"));
    // A null database is accepted as well and likewise leaves the controller without a meter.
    controller.startProgressMeter(nullptr, WzString(u"Loading"));
    EXPECT_EQ(controller.progressMeter(), nullptr);
    // Ending a read that never got a meter must pass quietly.
    controller.endLoading();
}
} // namespace filer_progress_test
