/*
 * Starts and stops the runtime kernel and checks what exists in between: the kernel classes, the
 * registry, the dictionaries and the command stack. The fixture installs the static module map
 * before a test and clears it afterwards, and it owns the services object that rxInitialize
 * receives. Starts are counted, so a test has to balance its calls to rxInitialize and
 * rxUninitialize. One left running would upset the first test, which expects no registered kernel
 * class when it begins.
 */
#include <gtest/gtest.h>

#include "runtime/host/WzEdCommandStack.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/objects/WzRxProtocolReactors.h"
#include "runtime/text/WzString.h"

namespace startup_test
{
class QuietModule : public WzRxModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
};

const WzStaticModuleEntry kStartupModules[] = {
    {u"Held", &wzCreateStaticModule<QuietModule>},
    {nullptr, nullptr},
};

// Asks for a descriptor under each name in the kernel class table and counts the names that have
// one. Zero therefore means nothing is registered, and rxKernelClassCount() means the whole table
// is.
std::size_t registeredKernelClasses()
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < rxKernelClassCount(); ++i)
        if (rxKernelClassDesc(rxKernelClassName(i))) ++n;
    return n;
}

class RuntimeStartupTest : public ::testing::Test
{
protected:
    void SetUp() override { setStaticModuleMap(kStartupModules); }
    void TearDown() override { setStaticModuleMap(nullptr); }

    WzStaticRxObject<RxSystemServicesImpl> m_services;
};

TEST_F(RuntimeStartupTest, StartsAndStopsWithoutLeavingClassesBehind)
{
    ASSERT_EQ(registeredKernelClasses(), 0u);
    for (int round = 0; round < 2; ++round)  // a new start-up may follow a tear-down
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(rxInitialize(&m_services));
        EXPECT_EQ(rxSystemServices(), &m_services);
        EXPECT_EQ(registeredKernelClasses(), rxKernelClassCount());
        EXPECT_EQ(rxFontServicesKey().compare(u"WzDbFontServices"), 0);
        WzRxDictionaryPtr pRegistry = rxSystemRegistry();
        ASSERT_TRUE(pRegistry);
        EXPECT_TRUE(rxClassDictionary());
        EXPECT_TRUE(registeredCommands());
        WzRxDictionaryPtr pServices = rxServiceDictionary();
        ASSERT_TRUE(pServices);
        EXPECT_TRUE(pServices->has(u"ProtocolReactorManager"));
        // Classes registered before the class dictionary existed are not in it.
        EXPECT_FALSE(rxClassDictionary()->has(u"WzRxDictionary"));
        EXPECT_FALSE(rxClassDictionary()->has(u"WzRxDynamicLinker"));
        EXPECT_TRUE(rxClassDictionary()->has(u"wzstreambuf"));
        EXPECT_TRUE(rxClassDictionary()->has(u"WzGiContext"));
        EXPECT_EQ(WzMemoryStream::desc()->parentClass(), WzStreamBuf::desc());
        EXPECT_EQ(rxKernelClassDesc(u"WzGsModule")->parentClass(), WzRxModule::desc());
        // Drop the test's own references first, so that the tear-down does not run while this
        // scope still holds the dictionaries.
        pRegistry = nullptr;
        pServices = nullptr;

        rxUninitialize();
        EXPECT_EQ(registeredKernelClasses(), 0u);
        EXPECT_FALSE(rxDynamicLinker());
        EXPECT_FALSE(rxSystemRegistry());
        EXPECT_FALSE(rxSystemServices());
        EXPECT_TRUE(rxFontServicesKey().isEmpty());
    }
    try
    {
        // Both rounds were balanced, so this stop has no matching start and must throw.
        rxUninitialize();
        FAIL() << "stopped twice";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }
}

TEST_F(RuntimeStartupTest, NestedStartsNeedAsManyStops)
{
    ASSERT_TRUE(rxInitialize(&m_services));
    // False means the kernel was already running, yet the call still counts: of the two stops
    // below, only the second tears down.
    EXPECT_FALSE(rxInitialize(&m_services));
    rxUninitialize();
    EXPECT_TRUE(rxDynamicLinker());
    EXPECT_TRUE(WzStreamBuf::desc());
    rxUninitialize();
    EXPECT_FALSE(rxDynamicLinker());
    EXPECT_FALSE(WzStreamBuf::desc());
}

TEST_F(RuntimeStartupTest, LockedModulesStopTheTearDown)
{
    ASSERT_TRUE(rxInitialize(&m_services));
    // The name comes from kStartupModules. The reference in pHeld keeps the module locked, and the
    // expected message lists it as Held.hvx:1.
    WzRxModulePtr pHeld = rxDynamicLinker()->loadModule(u"Held", false);
    try
    {
        rxUninitialize();
        FAIL() << "locked module went unnoticed";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eExtendedError);
        EXPECT_EQ(e.description().compare(u"Can't unload locked modules\nLocked modules:\nHeld.hvx:1\n"), 0);
    }
    // Everything stays in place.
    EXPECT_TRUE(rxDynamicLinker());
    EXPECT_EQ(registeredKernelClasses(), rxKernelClassCount());
    EXPECT_TRUE(registeredCommands());
    // The refused stop did not use up the start, so once the module is let go a single further
    // stop completes the tear-down.
    pHeld = nullptr;
    rxUninitialize();
    EXPECT_EQ(registeredKernelClasses(), 0u);
}
}  // namespace startup_test
