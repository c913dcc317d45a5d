// The database root module: started by the database module, what it
// registers, reference counting over several loads, and an end that takes
// everything out even when a class went early.

#include <gtest/gtest.h>

#include "database/objects/WzDbHyperlink.h"
#include "gi/WzGiRasterImageLoaderPE.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzFontServices.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace dbroot_test
{
using wztest::thrownCode;

// Two tests walk this list, after a start and after an end, so a name belongs here only if the
// module both registers it and takes it out again. A class that matters only as a parent, such as
// WzGiSelfGdiDrawable, is looked up by hand below.
const char16_t* const kRootClasses[] = {
    u"WzGiDefaultContext",       u"WzGiContextForDbDatabase", u"WzDbUndoControllerRecord",
    u"WzDbUndoController",       u"WzDbBaseDatabasePE",       u"WzDbBaseLayerPE",
    u"WzDbBaseVisualStylePE",    u"WzDbBaseMaterialPE",       u"WzDbBaseAnnotationScalePE",
    u"WzDbBaseLayoutPE",         u"WzBaseDatabasePEImpl",     u"WzBaseLayerPEImpl",
    u"WzBaseVisualStylePEImpl",  u"WzBaseMaterialPEImpl",     u"WzBaseLayoutPEImpl",
    u"WzDbBaseBlockPE",          u"WzDbBaseBlockRefPE",       u"WzDbBaseSortEntsPE",
    u"WzDbBaseLongTransactionPE", u"WzDbBaseHatchPE",         u"WzDbFontServices",
    u"WzOleItemHandler",         u"WzOleItemHandlerBase",     u"WzOleItemInitStream",
    u"WzGiSelfGiDrawablePE",     u"WzAbstractViewPE",         u"WzDbEntityHyperlinkPE",
    u"WzDbBaseUnitsFormatter",   u"WzDbUnderlayItem",
};

// Gives null when there is no class dictionary, when the name is unknown and when the entry is not
// a class, so it can also be asked after the engine has ended. The pointer is raw and holds no
// reference, so it is good only while the class stays registered.
WzRxClass* classNamed(const char16_t* name)
{
    const WzRxDictionaryPtr pDict = rxClassDictionary();
    if (!pDict) return nullptr;
    const WzRxObjectPtr p = pDict->getAt(WzString(name));
    return dynamic_cast<WzRxClass*>(p.get());
}

// Answers false, not an error, when the service dictionary itself is gone, which lets the test ask
// after the end.
bool hasFontServices()
{
    const WzRxDictionaryPtr pServices = rxServiceDictionary();
    return pServices && pServices->has(rxFontServicesKey());
}

class DbRootModuleTest : public DbContextEngineTest
{
};

TEST_F(DbRootModuleTest, TheDatabaseModuleStartsAndStopsIt)
{
    // The second round starts on what the first end left behind, so an entry that outlived round 0
    // could show up here.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        WzRxModule* pModule = rootModule();
        ASSERT_NE(pModule, nullptr);
        EXPECT_EQ(wztest::narrow(pModule->moduleName()), "HV_DbRoot.dll");
        // The database module's load holds one reference (classes the module
        // owns hold theirs).
        EXPECT_GE(pModule->referenceCount(), 1u);
        for (const char16_t* name : kRootClasses) EXPECT_NE(classNamed(name), nullptr) << wztest::narrow(name);
        EXPECT_EQ(classNamed(u"WzDbBaseLayoutPE"), classNamed(u"WzBaseLayoutPEImpl")->parentClass());
        EXPECT_EQ(classNamed(u"WzGiSelfGdiDrawable"), classNamed(u"WzOleItemHandler")->parentClass());
        EXPECT_TRUE(hasFontServices());
        // The context class creates counted contexts and carries its loader.
        EXPECT_EQ(WzGiContextForDbDatabase::desc()->parentClass(), WzGiDefaultContext::desc());
        EXPECT_EQ(WzGiContextForDbDatabase::desc()->protocolExtension(WzGiRasterImageLoaderPE::desc()).get(),
                  wzRasterImageLoaderForDbDatabase());

        engineUninitialize();
        EXPECT_EQ(rootModule(), nullptr);
        EXPECT_EQ(WzDbRootModuleObject::registeredCount(), 0u);
        EXPECT_EQ(WzGiContextForDbDatabase::desc(), nullptr);
        EXPECT_FALSE(hasFontServices());
        engineInitialize(&m_system);
    }
}

TEST_F(DbRootModuleTest, SeveralLoadsShareOneModule)
{
    WzRxModule* pModule = rootModule();
    ASSERT_NE(pModule, nullptr);
    // The starting count depends on how many classes hold the module, so the test fixes no number
    // and compares differences: held, held + 1 after the extra load, held again after the unload.
    const std::uint32_t held = pModule->referenceCount();
    loadRootModule();
    EXPECT_EQ(rootModule(), pModule);
    EXPECT_EQ(pModule->referenceCount(), held + 1);
    // Gives back just the reference taken by the load above; the module stays, so pModule may
    // still be read.
    unloadRootModule();
    EXPECT_EQ(rootModule(), pModule);
    EXPECT_EQ(pModule->referenceCount(), held);
    EXPECT_NE(classNamed(u"WzDbBaseDatabasePE"), nullptr);
    // Registering what the module registered fails with 313.
    EXPECT_EQ(thrownCode([] { WzGiContextForDbDatabase::rxInit(); }), eExtendedError);
}

TEST_F(DbRootModuleTest, UnloadingWithoutAModuleFails)
{
    // With the engine ended there is no module left to unload. The engine is started again
    // afterwards so that the fixture's teardown finds it running.
    engineUninitialize();
    EXPECT_EQ(thrownCode([] { unloadRootModule(); }), eNotInitializedYet);
    engineInitialize(&m_system);
    EXPECT_NE(rootModule(), nullptr);
}

TEST_F(DbRootModuleTest, AClassTakenOutEarlyLeavesTheRestToTheEnd)
{
    WzDbEntityHyperlinkPE::rxUninit();
    // Someone else removes a class registered by name.
    WzRxClass* pUndo = classNamed(u"WzDbUndoController");
    ASSERT_NE(pUndo, nullptr);
    // pUndo must not be used after this call. The class has left the dictionary while the module
    // is still loaded, so the end below meets an entry that is already missing.
    rxUninitClass(pUndo);
    EXPECT_EQ(classNamed(u"WzDbUndoController"), nullptr);

    engineUninitialize();
    EXPECT_EQ(rootModule(), nullptr);
    for (const char16_t* name : kRootClasses) EXPECT_EQ(classNamed(name), nullptr) << wztest::narrow(name);
    // A new start registers everything again.
    engineInitialize(&m_system);
    for (const char16_t* name : kRootClasses) EXPECT_NE(classNamed(name), nullptr) << wztest::narrow(name);
}
} // namespace dbroot_test
