#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace dlinker_test
{
using wztest::narrow;
using wztest::thrownCode;
std::vector<std::string> g_log;

// A module class per behaviour; each logs its start and stop.
class LoggingModule : public WzRxModule
{
public:
    void initApp() override { g_log.push_back("init " + narrow(moduleName())); }
    void uninitApp() override { g_log.push_back("uninit " + narrow(moduleName())); }
};

class FailingModule : public WzRxModule
{
public:
    void initApp() override { throw WzError(eInvalidInput); }
    void uninitApp() override {}
};

class FailingStopModule : public LoggingModule
{
public:
    void uninitApp() override { throw WzError(eInvalidInput); }
};

class DbModule : public LoggingModule
{
};

// B's class derives from A's, so B holds a reference to A while loaded.
class ChainBaseClass : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(ChainBaseClass)
};
class ChainDerivedClass : public ChainBaseClass
{
    WZ_RX_DECLARE_MEMBERS(ChainDerivedClass)
};
WZ_RX_DEFINE_MEMBERS(ChainBaseClass, WzRxObject)
WZ_RX_DEFINE_MEMBERS(ChainDerivedClass, ChainBaseClass)


class ChainA : public LoggingModule
{
public:
    void initApp() override
    {
        LoggingModule::initApp();
        ChainBaseClass::rxInit();
    }
    void uninitApp() override
    {
        LoggingModule::uninitApp();
        ChainBaseClass::rxUninit();
    }
};

class ChainB : public LoggingModule
{
public:
    void initApp() override
    {
        LoggingModule::initApp();
        WzRxModulePtr pA = rxDynamicLinker()->loadModule(u"ChainA", false);
        ChainDerivedClass::rxInit();
    }
    void uninitApp() override
    {
        LoggingModule::uninitApp();
        ChainDerivedClass::rxUninit();
    }
};

const WzStaticModuleEntry kTestModules[] = {
    {u"WinGDIIMG", &wzCreateStaticModule<LoggingModule>},
    {u"Other.hvx", &wzCreateStaticModule<LoggingModule>},
    {u"Failing", &wzCreateStaticModule<FailingModule>},
    {u"FailingStop", &wzCreateStaticModule<FailingStopModule>},
    {u"ChainA", &wzCreateStaticModule<ChainA>},
    {u"ChainB", &wzCreateStaticModule<ChainB>},
    {nullptr, nullptr},
};

class RecordingServices : public WzStaticRxObject<RxSystemServicesImpl>
{
public:
    void warningWithContext(const void*, const WzString& text) override { warnings.push_back(narrow(text)); }
    std::vector<std::string> warnings;
};

class LoggingReactor : public WzRxObjectImpl<WzRxDLinkerReactor>
{
public:
    void moduleWillLoad(const WzString& name) override { g_log.push_back("willLoad " + narrow(name)); }
    void moduleLoaded(WzRxModule* p) override { g_log.push_back("loaded " + narrow(p->moduleName())); }
    void moduleLoadAborted(const WzString& name) override { g_log.push_back("aborted " + narrow(name)); }
    void moduleWillUnload(WzRxModule* p) override { g_log.push_back("willUnload " + narrow(p->moduleName())); }
    void moduleUnloaded(const WzString& name) override { g_log.push_back("unloaded " + narrow(name)); }
    void moduleUnloadAborted(WzRxModule* p) override { g_log.push_back("unloadAborted " + narrow(p->moduleName())); }
};

// Leaves the reactor list when told a module will load.
class LeavingReactor : public LoggingReactor
{
public:
    void moduleWillLoad(const WzString& name) override
    {
        LoggingReactor::moduleWillLoad(name);
        rxDynamicLinker()->removeReactor(this);
    }
};

class DynamicLinkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        setStaticModuleMap(kTestModules);
        ASSERT_TRUE(rxInitialize(&m_services));
        m_pLinker = rxDynamicLinker();
    }
    void TearDown() override
    {
        m_pLinker->unloadUnreferenced();
        rxUninitialize();
        setStaticModuleMap(nullptr);
    }

    RecordingServices m_services;
    WzRxDynamicLinker* m_pLinker = nullptr;
};

TEST_F(DynamicLinkerTest, StaticMapMatchesExactNamesOrNamesWithHvx)
{
    struct Case
    {
        const char16_t* name;
        bool found;
    };
    const Case cases[] = {{u"WinGDIIMG", true},  {u"WinGDIIMG.hvx", true}, {u"wingdiimg", false},
                          {u"WinGDIIMG.dll", false}, {u"Other.hvx", true}, {u"Other.hvx.hvx", true},
                          {u"Unknown", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(c.name));
        WzRxModule* p = m_services.loadModuleLibrary(c.name, true);
        EXPECT_EQ(p != nullptr, c.found);
        if (p)
        {
            EXPECT_EQ(p->moduleName().compare(WzString(c.name)), 0);
            EXPECT_EQ(p->referenceCount(), 0u);
            m_services.unloadModuleLibrary(p);
        }
    }
    EXPECT_EQ(thrownCode([&] { m_services.loadModuleLibrary(u"Unknown", false); }), eFileNotFound);
}

TEST_F(DynamicLinkerTest, ModuleFileName)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"abc", "abc.hvx"},      {u"abc.HVX", "abc.HVX"}, {u"abc.dll", "abc.dll.hvx"},
        {u".hvx", ".hvx.hvx"},    {u"  abc  ", "abc.hvx"}, {u"a.b.hvx", "a.b.hvx"}};
    for (const auto& c : cases) EXPECT_EQ(narrow(m_services.moduleFileName(c.first)), c.second);
}

TEST_F(DynamicLinkerTest, LoadedModuleIsFoundUnderEveryFormOfItsName)
{
    WzRxModulePtr p = m_pLinker->loadModule(u"WinGDIIMG", false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->referenceCount(), 1u);
    for (const char16_t* name : {u"wingdiimg", u"WINGDIIMG.hvx", u"C:\\x\\WinGDIIMG", u"/opt/m/wingdiimg.HVX"})
    {
        WzRxModulePtr q = m_pLinker->loadModule(name, false);
        EXPECT_EQ(q.get(), p.get());
    }
    EXPECT_EQ(m_pLinker->numModules(), 1u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"init WinGDIIMG.hvx"}));
    // A first load in another letter case does not match the static map.
    EXPECT_EQ(thrownCode([&] { m_pLinker->loadModule(u"other", false); }), eFileNotFound);
    EXPECT_FALSE(m_pLinker->loadModule(u"Unknown", true));
}

TEST_F(DynamicLinkerTest, ReferencedModulesStayAndAreListed)
{
    WzRxModulePtr p = m_pLinker->loadModule(u"WinGDIIMG", false);
    WzRxModulePtr q = m_pLinker->loadApp(u"Other", false);
    q = nullptr;
    EXPECT_EQ(narrow(lockedModulesText()), "Locked modules:\nOther.hvx:0\nWinGDIIMG.hvx:1\n");
    EXPECT_FALSE(m_pLinker->unloadModule(u"WinGDIIMG"));
    EXPECT_FALSE(m_pLinker->unloadUnreferenced());
    EXPECT_EQ(narrow(lockedModulesText()), "Locked modules:\nWinGDIIMG.hvx:1\n");
    p = nullptr;
    EXPECT_TRUE(m_pLinker->unloadUnreferenced());
    EXPECT_EQ(narrow(lockedModulesText()), "");
    EXPECT_EQ(g_log, (std::vector<std::string>{"init WinGDIIMG.hvx", "init Other.hvx", "uninit Other.hvx",
                                               "uninit WinGDIIMG.hvx"}));
}

TEST_F(DynamicLinkerTest, ReactorsHearLoadsAndUnloadsInOrder)
{
    WzSmartPtr<LoggingReactor> pReactor(new LoggingReactor, kWzAttach);
    WzSmartPtr<LeavingReactor> pLeaving(new LeavingReactor, kWzAttach);
    m_pLinker->addReactor(pLeaving.get());
    m_pLinker->addReactor(pReactor.get());
    m_pLinker->addReactor(pReactor.get());  // listed once
    m_pLinker->loadModule(u"WinGDIIMG", false);
    m_pLinker->unloadUnreferenced();
    EXPECT_EQ(g_log, (std::vector<std::string>{"willLoad WinGDIIMG.hvx", "willLoad WinGDIIMG.hvx",
                                               "init WinGDIIMG.hvx", "loaded WinGDIIMG.hvx",
                                               "willUnload WinGDIIMG.hvx", "uninit WinGDIIMG.hvx",
                                               "unloaded WinGDIIMG.hvx"}));
    m_pLinker->removeReactor(pReactor.get());
}

TEST_F(DynamicLinkerTest, FailedStartsAndStops)
{
    WzSmartPtr<LoggingReactor> pReactor(new LoggingReactor, kWzAttach);
    m_pLinker->addReactor(pReactor.get());
    EXPECT_EQ(thrownCode([&] { m_pLinker->loadModule(u"Failing", false); }), eInvalidInput);
    // A silent failure leaves an empty entry: no new attempt until it is dropped.
    g_log.clear();
    EXPECT_FALSE(m_pLinker->loadModule(u"Failing", true));
    EXPECT_EQ(g_log, (std::vector<std::string>{"willLoad Failing.hvx", "aborted Failing.hvx"}));
    g_log.clear();
    EXPECT_FALSE(m_pLinker->loadModule(u"Failing", false));
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(m_pLinker->unloadModule(u"Failing"));

    // A failing stop is reported as a warning and the module still goes.
    m_pLinker->loadModule(u"FailingStop", false);
    g_log.clear();
    EXPECT_TRUE(m_pLinker->unloadModule(u"FailingStop"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"willUnload FailingStop.hvx", "unloadAborted FailingStop.hvx"}));
    ASSERT_EQ(m_services.warnings.size(), 1u);
    EXPECT_EQ(m_services.warnings[0], "Error unloading module \"FailingStop.hvx\"\nWzError: Invalid input");
    m_pLinker->removeReactor(pReactor.get());
}

TEST_F(DynamicLinkerTest, DependentModulesUnloadInTwoWalks)
{
    WzRxModulePtr pB = m_pLinker->loadModule(u"ChainB", false);
    ASSERT_TRUE(pB);
    ASSERT_TRUE(ChainDerivedClass::desc());
    EXPECT_EQ(ChainDerivedClass::desc()->owningModule(), pB.get());
    WzRxModulePtr pA = m_pLinker->getModule(u"ChainA");
    ASSERT_TRUE(pA);
    EXPECT_EQ(pA->referenceCount(), 2u);  // ours and B's class
    pA = nullptr;
    pB = nullptr;
    EXPECT_TRUE(m_pLinker->unloadUnreferenced());
    EXPECT_EQ(g_log, (std::vector<std::string>{"init ChainB.hvx", "init ChainA.hvx", "uninit ChainB.hvx", "uninit ChainA.hvx"}));
    EXPECT_FALSE(ChainBaseClass::desc());
}

TEST_F(DynamicLinkerTest, GetOrCreateModuleUsesTheMapOrTheEntryFunction)
{
    WzRxModule* p = getOrCreateModule(u"HV_Db.dll", &wzCreateStaticModule<DbModule>);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->referenceCount(), 0u);
    EXPECT_EQ(getOrCreateModule(u"hv_db.DLL", nullptr), p);
    // An entry function that the map lists loads that entry.
    WzRxModule* pA = getOrCreateModule(u"SomethingElse", &wzCreateStaticModule<ChainA>);
    EXPECT_EQ(narrow(pA->moduleName()), "ChainA.hvx");
    EXPECT_EQ(g_log, (std::vector<std::string>{"init HV_Db.dll", "init ChainA.hvx"}));
}

TEST_F(DynamicLinkerTest, BaseServicesServeOnlyRxNames)
{
    // An ordinary path is not the base's business; an empty one is refused.
    EXPECT_FALSE(m_services.WzRxSystemServices::createFile(u"/tmp/x.dwg", kWzFileRead, 0x40, kWzOpenExisting));
    EXPECT_EQ(thrownCode([&] { m_services.WzRxSystemServices::createFile(WzString(), kWzFileRead, 0x40, 3); }),
              eNoFilename);
    EXPECT_FALSE(m_services.WzRxSystemServices::accessFile(u"/tmp", kWzFileRead));
    // The registry has no FilePx extension.
    EXPECT_EQ(thrownCode([&] { m_services.createFile(u"rx:thing", kWzFileRead, 0x40, 3); }), eNotThatKindOfClass);
    EXPECT_EQ(m_services.auxiliaryValue(), 3);
    const WzString guid = m_services.createGuidText();
    EXPECT_EQ(guid.getLength(), 38);
    EXPECT_NE(guid.compare(m_services.createGuidText()), 0);
}

TEST_F(DynamicLinkerTest, ConsoleTextGoesOnlyToTheHook)
{
    static std::string s_text;
    printConsoleText(u"%ls-%d", u"lost", 1);  // no hook: nothing anywhere
    setPrintConsoleHook([](const char16_t* pszFormat, const char16_t* pszText) {
        s_text = narrow(WzString(pszFormat)) + "|" + narrow(WzString(pszText));
    });
    printConsoleText(u"%ls-%d", u"Meter", 7);
    setPrintConsoleHook(nullptr);
    EXPECT_EQ(s_text, "%ls|Meter-7");
}
}  // namespace dlinker_test
