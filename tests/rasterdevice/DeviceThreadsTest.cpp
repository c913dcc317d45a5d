// How many threads a raster device may regenerate with for a drawing
// context: its own "EnableMultithread" and "MaxRegenThreads" first, else the
// host services of the context's database, reached through the database's
// protocol extension.

#include <gtest/gtest.h>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "gi/WzGiContext.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/rasterdevice/WzCommonDeviceProps.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

namespace
{
// Host services that answer a thread count of their own.
class ThreadCountServices : public HvHostAppServices
{
public:
    std::uint32_t threadCount(int taskKind) override
    {
        lastKind = taskKind;
        return 3;
    }
    int lastKind = -1;
};

class DeviceThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        wzRenderSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
    }
    void TearDown() override
    {
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<ThreadCountServices> m_services;
    WzHostAppHooks m_savedHooks;
};

TEST_F(DeviceThreadsTest, TheDevicesSwitchComesFirstThenTheDrawingsHostServices)
{
    const WzCommonDevicePropsPtr props = WzRxObjectImpl<WzCommonDeviceProps>::createObject();
    // Neither context nor switch: one thread.
    EXPECT_FALSE(props->multithreadFor(nullptr));
    EXPECT_EQ(props->regenThreadCountFor(nullptr), 1u);

    const WzRxObjectPtr p = m_services.createDatabase(true, 0);
    WzDbDatabasePtr db(dynamic_cast<WzDbDatabase*>(p.get()));
    ASSERT_TRUE(db);
    auto context = WzSmartPtr<WzGiContextForDbDatabase>(WzRxObjectImpl<WzGiContextForDbDatabase>::createObject());
    // A context without a database asks nobody.
    EXPECT_FALSE(props->multithreadFor(context.get()));
    EXPECT_EQ(props->regenThreadCountFor(context.get()), 1u);
    EXPECT_EQ(m_services.lastKind, -1);

    context->setDatabase(db.get(), false);
    // As a device does when it is given its drawing context.
    resolveProtocolClasses();
    // The services' regeneration bit (0x2) decides; loading (0x1) does not.
    struct FlagCase
    {
        std::uint16_t flags;
        bool threads;
    };
    for (const FlagCase& c : {FlagCase{0, false}, FlagCase{0x1, false}, FlagCase{0x2, true}, FlagCase{0x3, true}})
    {
        m_services.setMultithreadingFlags(c.flags);
        EXPECT_EQ(props->multithreadFor(context.get()), c.threads) << c.flags;
    }
    // The count is the services' answer for regeneration.
    EXPECT_EQ(props->regenThreadCountFor(context.get()), 3u);
    EXPECT_EQ(m_services.lastKind, WzDbHostAppServices::kTaskRegeneration);

    // The device's own switch wins, with its own count.
    m_services.setMultithreadingFlags(0);
    props->options |= WzCommonDeviceProps::kOptMultithread;
    props->maxRegenThreads = 2;
    m_services.lastKind = -1;
    EXPECT_TRUE(props->multithreadFor(context.get()));
    EXPECT_EQ(props->regenThreadCountFor(context.get()), 2u);
    EXPECT_EQ(m_services.lastKind, -1);
    context->setDatabase(nullptr, false);
}
}  // namespace
