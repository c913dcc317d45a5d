// The module "ModelerGeometry" as the database reaches it: loaded on the first
// request for the creator, missing without its module table entry, its thread
// hooks set while it runs, and threads announced before it loaded kept until
// then.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/registry/WzDbThreadsCounterReactor.h"
#include "database/registry/WzDwgModule.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "modeler/service/WzModelerGeometryCreatorPEImpl.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "geometry/base/WzGeInterval.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileStreams.h"
#include "support/WzTestSupport.h"

namespace modeler_module_test
{
const WzStaticModuleEntry kWithModeler[] = {
    {ModelerModule::kModuleName, &wzModelerModuleEntry},
    {nullptr, nullptr},
};

const WzStaticModuleEntry kWithoutModeler[] = {
    {nullptr, nullptr},
};

class ModelerModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_services);
    }
    void TearDown() override
    {
        engineUninitialize();
        setStaticModuleMap(nullptr);
        setHostAppHooks(m_savedHooks);
    }

    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzHostAppHooks m_savedHooks;
};

TEST_F(ModelerModuleTest, TheFirstRequestLoadsTheModuleAndAnUnloadLetsTheNextLoadItAgain)
{
    setStaticModuleMap(kWithModeler);
    EXPECT_FALSE(modelerCreatorService());
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        const WzRxObjectPtr pService = modelerCreator();
        ASSERT_TRUE(pService);
        EXPECT_EQ(pService.get(), WzModelerGeometryCreatorABImpl::desc());
        EXPECT_TRUE(modelerModuleLoaded());
        ASSERT_NE(loadedModelerModule(), nullptr);
        EXPECT_EQ(loadedModelerModule()->referenceCount(), 0u);
        // A creator made through the service is one and holds the module.
        {
            const WzRxObjectPtr pCreator = rxCreateObjectOf(WzModelerGeometryCreatorABImpl::desc());
            ASSERT_TRUE(pCreator);
            EXPECT_TRUE(tryCast<WzModelerGeometryCreator>(pCreator.get()));
            EXPECT_FALSE(rxDynamicLinker()->unloadModule(WzString(ModelerModule::kModuleName)));
            EXPECT_TRUE(modelerCreatorService());
        }
        EXPECT_EQ(modelerCreator().get(), pService.get());
        EXPECT_EQ(loadedModelerModule()->referenceCount(), 0u);
        EXPECT_TRUE(rxDynamicLinker()->unloadModule(WzString(ModelerModule::kModuleName)));
        EXPECT_FALSE(modelerModuleLoaded());
        EXPECT_EQ(loadedModelerModule(), nullptr);
        EXPECT_FALSE(modelerCreatorService());
        EXPECT_EQ(WzModelerGeometryCreatorABImpl::desc(), nullptr);
    }
}

TEST_F(ModelerModuleTest, AProcessEndingWithTheModuleLoadedEndsCleanly)
{
    // A client that exits without shutting the engine down still runs the
    // static destructors: none of them may reach the linker after it is gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setStaticModuleMap(kWithModeler);
            if (!modelerCreator()) std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ModelerModuleTest, WithoutTheModuleEveryRequestTriesTheLoadAgainAndAnswersNull)
{
    setStaticModuleMap(kWithoutModeler);
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_FALSE(modelerCreator());
        // The load was tried: no module, and the next request tries again.
        EXPECT_TRUE(modelerModuleLoaded());
        EXPECT_EQ(loadedModelerModule(), nullptr);
    }
    // Once the module can be found, the next request gets the creator.
    setStaticModuleMap(kWithModeler);
    EXPECT_TRUE(modelerCreator());
    EXPECT_TRUE(rxDynamicLinker()->unloadModule(WzString(ModelerModule::kModuleName)));
}

std::uint32_t g_hookAnnouncements = 0;

TEST_F(ModelerModuleTest, ThreadHooksAreTheModulesWhileItRuns)
{
    setStaticModuleMap(kWithModeler);
    const std::uint32_t ids[] = {41, 43, 47};
    WzDbThreadsCounterReactor& reactor = threadsCounterReactor();
    // Before the module: the database passes nothing on.
    reactor.threadsAdded(3, ids, 0x1);
    EXPECT_EQ(pendingModelerThreadBatches(), 0u);
    ASSERT_TRUE(modelerCreator());
    // With the creator there, an announcement goes to the tools object,
    // which this system never has: nothing is kept.
    reactor.threadsAdded(3, ids, 0x1);
    EXPECT_EQ(pendingModelerThreadBatches(), 0u);
    ASSERT_TRUE(rxDynamicLinker()->unloadModule(WzString(ModelerModule::kModuleName)));
    // Cleared at unload: a later announcement is not recorded.
    reactor.threadsAdded(3, ids, 0x1);
    EXPECT_EQ(pendingModelerThreadBatches(), 0u);
    // A hook set by someone else stays until the module replaces it.
    WzDbModelerThreadHooks hooks;
    hooks.threadsAdded = [](std::uint32_t n, const std::uint32_t*) { g_hookAnnouncements += n; };
    wzDbSetModelerThreadHooks(hooks);
    reactor.threadsAdded(3, ids, 0x1);
    EXPECT_EQ(g_hookAnnouncements, 3u);
    ASSERT_TRUE(modelerCreator());
    reactor.threadsAdded(3, ids, 0x1);
    EXPECT_EQ(g_hookAnnouncements, 3u);
    ASSERT_TRUE(rxDynamicLinker()->unloadModule(WzString(ModelerModule::kModuleName)));
}

// The host's builder request finds the creator the module registers while it
// is loaded, through the linker's loads and unloads; the module's end takes
// back only its own hook.
TEST_F(ModelerModuleTest, TheHostsBuilderRequestFollowsTheModuleThroughLoadsAndUnloads)
{
    setStaticModuleMap(kWithModeler);
    WzStaticRxObject<HvHostAppServices> services;
    WzRxObjectPtr builder;
    EXPECT_EQ(services.createBrepBuilder(builder, 0), WzResult{eNoInterface});
    EXPECT_FALSE(builder);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(modelerCreator());
        EXPECT_EQ(services.createBrepBuilder(builder, 4), WzResult{eOk});
        EXPECT_TRUE(builder);
        builder = nullptr;
        ASSERT_TRUE(rxDynamicLinker()->unloadModule(WzString(ModelerModule::kModuleName)));
        EXPECT_EQ(hostAppHooks().createBrepBuilder, nullptr);
        EXPECT_EQ(services.createBrepBuilder(builder, 4), WzResult{eNoInterface});
        EXPECT_FALSE(builder);
    }
    ASSERT_TRUE(modelerCreator());
    WzHostAppHooks hooks = hostAppHooks();
    const auto other = [](WzRxObject*, WzRxObjectPtr&, int) { return WzResult{eNotImplementedYet}; };
    hooks.createBrepBuilder = other;
    setHostAppHooks(hooks);
    ASSERT_TRUE(rxDynamicLinker()->unloadModule(WzString(ModelerModule::kModuleName)));
    EXPECT_NE(hostAppHooks().createBrepBuilder, nullptr);
    hooks.createBrepBuilder = nullptr;
    setHostAppHooks(hooks);
}

TEST_F(ModelerModuleTest, ThreadsAnnouncedWithoutACreatorWaitUntilTheyEndOrTheDatabaseStops)
{
    const std::uint32_t first[] = {5, 6};
    const std::uint32_t second[] = {5, 6, 7};
    const std::uint32_t third[] = {9, 6};
    EXPECT_TRUE(modelerThreadsStarted(2, first));
    EXPECT_TRUE(modelerThreadsStarted(3, second));
    EXPECT_TRUE(modelerThreadsStarted(2, third));
    EXPECT_EQ(pendingModelerThreadBatches(), 3u);
    EXPECT_EQ(uninitialisedModelerThreads(), 7);
    // A flush without a creator leaves the table as it was.
    flushPendingModelerThreads();
    EXPECT_EQ(pendingModelerThreadBatches(), 3u);
    EXPECT_EQ(uninitialisedModelerThreads(), 7);
    // An end matches by count and first id only.
    modelerThreadsEnded(2, first);
    EXPECT_EQ(pendingModelerThreadBatches(), 2u);
    EXPECT_EQ(uninitialisedModelerThreads(), 5);
    modelerThreadsEnded(3, third);
    EXPECT_EQ(pendingModelerThreadBatches(), 2u);
    // The database's end empties what is left.
    engineUninitialize();
    EXPECT_EQ(pendingModelerThreadBatches(), 0u);
    EXPECT_EQ(uninitialisedModelerThreads(), 0);
    engineInitialize(&m_services);
}

TEST_F(ModelerModuleTest, WithWorkerThreadsAndNoMainThreadExecutorTheLoadFails)
{
    setStaticModuleMap(kWithModeler);
    globalThreadCounter().increase();
    EXPECT_EQ(wztest::thrownCode([] { loadModelerModuleOnce(); }), WzResult{eLoadFailed});
    EXPECT_EQ(wztest::thrownCode([] { modelerCreator(); }), WzResult{eLoadFailed});
    globalThreadCounter().decrease();
    EXPECT_TRUE(modelerCreator());
    EXPECT_TRUE(rxDynamicLinker()->unloadModule(WzString(ModelerModule::kModuleName)));
}

TEST_F(ModelerModuleTest, AnInitialisedModuleRefusesASecondRegistrationAndItsEndAnUnregisteredOne)
{
    ModelerModule* pModule = static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)));
    pModule->initApp();
    EXPECT_EQ(wztest::thrownCode([&] { pModule->initApp(); }), WzResult{313});
    pModule->uninitApp();
    EXPECT_FALSE(modelerCreatorService());
    EXPECT_EQ(wztest::thrownCode([&] { pModule->uninitApp(); }), WzResult{255});
    pModule->deleteModule();
}
// While the module runs the creator class carries its protocol extension
// with the loop tolerances; the render settings outlive the module and
// reach the renderer of every body.
TEST_F(ModelerModuleTest, ProtocolExtensionWhileLoadedAndRenderSettingsForEveryBody)
{
    auto* pModule = static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)));
    pModule->initApp();
    const WzRxObjectPtr pExtension =
        WzModelerGeometryCreator::desc()->protocolExtension(WzModelerGeometryCreatorPE::desc());
    const auto* pImpl = dynamic_cast<const WzModelerGeometryCreatorPEImpl*>(pExtension.get());
    ASSERT_NE(pImpl, nullptr);
    EXPECT_EQ(pImpl->loopTolerance().pointValue, 0.001);
    EXPECT_EQ(pImpl->placementTolerance().pointValue, 0.01);

    wrRenderSettings saved;
    ModelerModule::getRenderSettings(saved);
    EXPECT_EQ(saved.maxNormalAngle, 15.0);
    EXPECT_EQ(saved.limitValue, 10000);
    wrRenderSettings changed = saved;
    changed.maxNormalAngle = 10.0;
    changed.edgeSampleCount = 7;
    ModelerModule::setRenderSettings(&changed);
    ModelerModule::setRenderSettings(nullptr);
    {
        // A living body holds the module.
        const std::uint32_t before = pModule->referenceCount();
        const auto pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
        EXPECT_EQ(pModule->referenceCount(), before + 1);
        ASSERT_NE(pBody->renderer(), nullptr);
        ASSERT_NE(pBody->renderer()->getSettings(), nullptr);
        EXPECT_EQ(pBody->renderer()->getSettings()->maxNormalAngle, 10.0);
        EXPECT_EQ(pBody->renderer()->getSettings()->edgeSampleCount, 7);
    }

    const std::unique_ptr<WzGeInterval> pInterval(ModelerModule::newInterval());
    ASSERT_TRUE(pInterval);
    EXPECT_FALSE(pInterval->isBoundedAbove());
    EXPECT_FALSE(pInterval->isBoundedBelow());

    pModule->uninitApp();
    pModule->deleteModule();
    EXPECT_FALSE(WzModelerGeometryCreator::desc()->protocolExtension(WzModelerGeometryCreatorPE::desc()));
    // Kept across loads.
    wrRenderSettings after;
    ModelerModule::getRenderSettings(after);
    EXPECT_EQ(after.maxNormalAngle, 10.0);
    ModelerModule::setRenderSettings(&saved);
}
} // namespace modeler_module_test
