// Lights around the layout views: the legacy render module's lights handed
// to model views when the module is there, and LIGHTSINBLOCKS told to the
// graphics model at every update of either kind of helper.

#include <gtest/gtest.h>

#include "database/blockref/WzDbBlockReference.h"
#include "database/objects/WzAveModule.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/gsinterface/WzGsModel.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "support/WzTestSupport.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
using wztest::thrownCode;

namespace
{
// The module is made from its type by wzCreateStaticModule, so a test has no instance to
// configure. These globals carry the wanted number of lights in and the number of calls out; the
// fixture's SetUp zeroes both.
int g_lightCalls = 0;
int g_lightsToGive = 0;

// Gives as many xrecords as asked for.
class LlStandInAve : public WzAveModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
    void legacyLights(WzDbDatabase*, std::vector<WzRxObjectPtr>& lights) override
    {
        ++g_lightCalls;
        // Lights are appended to the caller's vector; with g_lightsToGive at 0 it is left as it
        // came, which is the case of a module that knows no lights.
        for (int i = 0; i < g_lightsToGive; ++i) lights.push_back(WzDbXrecord::createObject());
    }
};

// A module under the legacy render module's name that is something else.
class LlStranger : public WzRxModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
};
}  // namespace

// Gives each test a new database and a context bound to it, with both counters at zero. Tests load
// their own module under WzAveModule::kModuleName, and tear-down takes it out again.
class LayoutLightsTest : public LayoutHelperTest
{
protected:
    void SetUp() override
    {
        LayoutHelperTest::SetUp();
        g_lightCalls = 0;
        g_lightsToGive = 0;
        m_db = newDatabase();
        ASSERT_TRUE(m_db);
        m_context = newContext(m_db.get());
    }
    void TearDown() override
    {
        // The tests load different classes under one module name. Without this unload, a module
        // left by one test could be found by the next, and the test that starts with no module
        // would fail.
        if (WzRxDynamicLinker* p = rxDynamicLinker()) p->unloadModule(WzString(WzAveModule::kModuleName));
        m_context = nullptr;
        m_db = nullptr;
        LayoutHelperTest::TearDown();
    }
    WzDbDatabasePtr m_db;
    WzGiContextForDbDatabasePtr m_context;
};

TEST_F(LayoutLightsTest, LegacyLightsOnlyFromALoadedModuleThatHasSome)
{
    // No module: no lights, and the model views build as ever.
    EXPECT_FALSE(legacyLightsIterator(m_db.get()));
    {
        const WzGsDevicePtr device = newDevice(m_context.get());
        // The helper is a temporary that lives until the end of this statement, and the inner
        // block releases the device before a module is loaded.
        EXPECT_EQ(buildActiveLayoutViews(device.get(), m_context.get())->numViews(), 1u);
    }
    ASSERT_NE(getOrCreateModule(WzString(WzAveModule::kModuleName), &wzCreateStaticModule<LlStandInAve>), nullptr);
    // A module that knows no lights gives none either.
    EXPECT_FALSE(legacyLightsIterator(m_db.get()));
    // A count of one shows that the empty result came from asking the module, and that the earlier
    // call without a module did not reach it.
    EXPECT_EQ(g_lightCalls, 1);
    g_lightsToGive = 2;
    const WzRxArrayIteratorPtr it = legacyLightsIterator(m_db.get());
    ASSERT_TRUE(it);
    EXPECT_EQ(it->length(), 2u);
    // The smart pointer keeps the first light alive, so the later comparison with the second
    // object can't be confused by a reused address.
    const WzRxObjectPtr first = it->object();
    EXPECT_NE(first, nullptr);
    EXPECT_TRUE(it->next());
    EXPECT_NE(it->object(), first);
    // With two lights the first next() lands on the second and returns true; this one runs past
    // the end and returns false.
    EXPECT_FALSE(it->next());
    // The model set-up asks the module once for all its views.
    g_lightCalls = 0;
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    EXPECT_EQ(helper->numViews(), 1u);
    // The counter was zeroed just before, so it counts this build alone.
    EXPECT_EQ(g_lightCalls, 1);
}

TEST_F(LayoutLightsTest, ModuleOfAnotherClassIsAClassMismatch)
{
    ASSERT_NE(getOrCreateModule(WzString(WzAveModule::kModuleName), &wzCreateStaticModule<LlStranger>), nullptr);
    // A module found under the right name but of the wrong class raises an error, unlike a missing
    // module, which just gives no iterator.
    EXPECT_EQ(thrownCode([&] { legacyLightsIterator(m_db.get()); }), eNotThatKindOfClass);
}

TEST_F(LayoutLightsTest, TheLinkedModuleReadsLegacyLightsThatNeverFailTheSetUp)
{
    ASSERT_NE(getOrCreateModule(WzString(WzAveModule::kModuleName), &wzAveModuleEntry), nullptr);
    // A drawing without legacy lights gives no iterator.
    EXPECT_FALSE(legacyLightsIterator(m_db.get()));
    // The application name is registered first because the xdata built below is filed under it
    // with group 1001.
    m_db->registerAppName(WzString(u"AVE_RENDER"));
    WzDbObjectId blockId;
    {
        const auto pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"SH_SPOT"));
        const WzDbObjectPtr pTable = m_db->blockTableId().open(WzDb::kForWrite);
        blockId = checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    }
    // A record with a month out of range, one whose target is a string and
    // one whose list of handles holds a real: each still gives its light.
    const auto item = [](std::int32_t code) { return WzResBuf::newBuffer(code); };
    // Each round spoils one field and leaves the others well formed: variant 0 writes 13 where the
    // others write 3, variant 1 puts a text in place of the 1011 point, and variant 2 a 1040 real
    // in place of the last 1010 point.
    for (int variant = 0; variant < 3; ++variant)
    {
        WzResBufPtr head = WzResBuf::newTextBuffer(1001, u"AVE_RENDER");
        WzResBuf* tail = head.get();
        // Appends behind the current tail and moves the tail on; head keeps hold of the whole
        // chain until setXData takes it.
        const auto add = [&](const WzResBufPtr& p) { tail = tail->setNextBuffer(p.get()).get(); };
        add(item(1002));
        add(WzResBuf::newInt16Buffer(1070, 1));
        add(WzResBuf::newTextBuffer(1000, u"Spot"));
        add(variant == 1 ? WzResBuf::newTextBuffer(1000, u"no point") : WzResBuf::newPointBuffer(1011, 1, 2, 3));
        add(WzResBuf::newDoubleBuffer(1041, 2.0));
        add(WzResBuf::newPointBuffer(1010, 1, 1, 1));
        add(item(1002));
        for (const std::int16_t v : {1, 256}) add(WzResBuf::newInt16Buffer(1070, v));
        for (const double v : {30.0, 5.0, 3.0}) add(WzResBuf::newDoubleBuffer(1040, v));
        add(item(1002));
        add(item(1002));
        for (const std::int16_t v : {variant == 0 ? 13 : 3, 1, 12, 0}) add(WzResBuf::newInt16Buffer(1070, v));
        for (const double v : {10.0, 20.0}) add(WzResBuf::newDoubleBuffer(1040, v));
        add(item(1002));
        add(item(1002));
        add(variant == 2 ? WzResBuf::newDoubleBuffer(1040, 1.0) : WzResBuf::newPointBuffer(1010, 0, 0, 0));
        const auto pReference = WzDbBlockReference::createObject();
        pReference->setBlockTableRecord(blockId);
        const WzDbObjectPtr pSpace = m_db->modelSpaceBlockId().open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pReference.get());
        pReference->setXData(head.get());
    }
    const WzRxArrayIteratorPtr it = legacyLightsIterator(m_db.get());
    ASSERT_TRUE(it);
    // One light for each of the three references, so no spoiled record was dropped and none
    // stopped the reading of those after it.
    EXPECT_EQ(it->length(), 3u);
    const WzGsDevicePtr device = newDevice(m_context.get());
    EXPECT_EQ(buildActiveLayoutViews(device.get(), m_context.get())->numViews(), 1u);
}

TEST_F(LayoutLightsTest, EveryUpdateTellsTheModelAboutLightsInBlocks)
{
    // Set before the devices and helpers are built, since the loop below needs a helper that has a
    // graphics model.
    m_context->enableGsModel(true);
    for (const bool paper : {false, true})
    {
        SCOPED_TRACE(paper);
        // TILEMODE on selects model space, so the flag is the opposite of paper; the protocol
        // check below confirms which kind of helper was built.
        m_db->setTILEMODE(!paper);
        const WzGsDevicePtr device = newDevice(m_context.get());
        const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
        ASSERT_TRUE(helper);
        EXPECT_EQ(hasProtocol<WzGsPaperLayoutHelper>(helper.get()), paper);
        WzGsModel* model = helper->gsModel();
        ASSERT_NE(model, nullptr);
        // Going 0, 1, 0 on one helper covers switching on and off again. An update that could only
        // turn the setting on would pass the second round and fail the third.
        for (const std::int16_t value : {0, 1, 0})
        {
            m_db->setLIGHTSINBLOCKS(value);
            helper->update();
            EXPECT_EQ(model->lightsInBlocksEnabled(), value != 0) << value;
        }
    }
}
}  // namespace layouttest
