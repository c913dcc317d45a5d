// The layout manager and the current layout: switching by name through the
// layouts of real drawings (blocks, TILEMODE, paper limits and the order of
// the events), the manager's reactor list, creating, deleting and renaming
// layouts, and the layouts every drawing has after it is read.

#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbLayoutManager.h"
#include "database/layouts/WzDbLayoutOperations.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "database/symboltables/WzDbBlockTable.h"

namespace layout_manager_test
{
using wztest::narrow;
using wztest::thrownCode;

WzString wide(const std::string& s) { return WzString(std::u16string(s.begin(), s.end()).c_str()); }

std::string caseVariant(const std::string& s, int how)
{
    std::string out = s;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        out[i] = char(how == 0 ? std::toupper(c) : how == 1 ? std::tolower(c) : (i % 2 ? std::toupper(c) : std::tolower(c)));
    }
    return out;
}

// The events of the layout reactors and the TILEMODE notifications of the
// database, in the order they came.
class LayoutEventLog : public WzDbLayoutManagerReactor
{
public:
    std::vector<std::string>* m_pLog = nullptr;
    void add(const char* what, const WzString& name) { m_pLog->push_back(std::string(what) + " " + narrow(name)); }
    void layoutCreated(const WzString& n, const WzDbObjectId&) override { add("created", n); }
    void layoutWillBeRemoved(const WzString& n, const WzDbObjectId&) override { add("willRemove", n); }
    void layoutRemoved(const WzString& n, const WzDbObjectId&) override { add("removed", n); }
    void layoutRemoveAborted(const WzString& n, const WzDbObjectId&) override { add("removeAborted", n); }
    void layoutWillBeCopied(const WzString& n, const WzDbObjectId&) override { add("willCopy", n); }
    void layoutCopyAborted(const WzString& n, const WzDbObjectId&) override { add("copyAborted", n); }
    void layoutCopied(const WzString& n, const WzDbObjectId&, const WzString& newName, const WzDbObjectId&) override
    {
        add("copied", WzString(n + WzString(u">") + newName));
    }
    void layoutWillBeRenamed(const WzString& o, const WzString& n, const WzDbObjectId&) override
    {
        add("willRename", WzString(o + WzString(u">") + n));
    }
    void layoutRenamed(const WzString& o, const WzString& n, const WzDbObjectId&) override
    {
        add("renamed", WzString(o + WzString(u">") + n));
    }
    void layoutRenameAborted(const WzString& o, const WzString& n, const WzDbObjectId& id) override
    {
        add(id.isNull() ? "renameAborted(null)" : "renameAborted", WzString(o + WzString(u">") + n));
    }
    void layoutSwitched(const WzString& n, const WzDbObjectId&) override { add("switched", n); }
    void layoutWillBeDeactivated(const WzString& n, const WzDbObjectId&) override { add("deactivated", n); }
};

class TileModeLog : public WzDbDatabaseReactor
{
public:
    std::vector<std::string>* m_pLog = nullptr;
    void headerVarWillChange(const WzDbDatabase*, const WzString& name) override
    {
        if (narrow(name) == "TILEMODE") m_pLog->push_back("will TILEMODE");
    }
    void headerVarChanged(const WzDbDatabase*, const WzString& name) override
    {
        if (narrow(name) == "TILEMODE") m_pLog->push_back("changed TILEMODE");
    }
};

class LayoutManagerFixture : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pEvents = WzRxObjectImpl<LayoutEventLog>::createObject();
        m_pEvents->m_pLog = &m_log;
        manager()->addReactor(m_pEvents.get());
    }
    void TearDown() override
    {
        manager()->removeReactor(m_pEvents.get());
        m_pEvents = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbLayoutManagerPtr manager()
    {
        return WzDbLayoutManagerPtr(dynamic_cast<WzDbLayoutManager*>(m_services.layoutManager().get()));
    }
    // A new drawing with its default objects, bound to the host services.
    WzDbDatabasePtr newDatabase(int measurement = 0)
    {
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true, measurement).get()));
        pDb->createDefaultObjects(measurement);
        return pDb;
    }

    std::vector<std::string> m_log;
    WzSmartPtr<LayoutEventLog> m_pEvents;
};
WZTEST_SUITE_SHARES_DRAWINGS(LayoutManagerFixture);

struct LayoutRow
{
    std::string name;
    WzDbObjectId id;
    std::int32_t tab;
    WzDbObjectId block;
    std::string blockName;
};

// The layouts of the dictionary in insertion order.
std::vector<LayoutRow> layoutRows(WzDbDatabase* pDb)
{
    std::vector<LayoutRow> rows;
    const WzDbObjectPtr pObject = pDb->layoutDictionaryId(false).open(WzDb::kForRead);
    auto* pDict = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pDict) return rows;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
    {
        const WzDbObjectPtr pEntry = it->objectId().open(WzDb::kForRead);
        const auto* pLayout = dynamic_cast<const WzDbLayout*>(pEntry.get());
        LayoutRow row{narrow(it->name()), it->objectId(), -1, WzDbObjectId(), ""};
        if (pLayout)
        {
            row.tab = pLayout->tabOrder();
            row.block = pLayout->blockTableRecordId();
            const WzDbObjectPtr pBlockObject = row.block.open(WzDb::kForRead);
            if (const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get()))
                row.blockName = narrow(pBlock->getName());
        }
        rows.push_back(row);
    }
    return rows;
}

// What every layout user relies on: each entry a layout whose block opens
// and links back, one layout on each space block, tab orders 0..n-1.
void expectConsistentLayouts(WzDbDatabase* pDb, const std::string& what)
{
    SCOPED_TRACE(what);
    const std::vector<LayoutRow> rows = layoutRows(pDb);
    int onModel = 0, onPaper = 0;
    std::set<std::int32_t> tabs;
    std::set<std::uint64_t> blocks;
    for (const LayoutRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_GE(row.tab, 0) << "not a layout";
        const WzDbObjectPtr pBlockObject = row.block.open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
        ASSERT_TRUE(pBlock);
        EXPECT_EQ(pBlock->getLayoutId(), row.id);
        EXPECT_TRUE(blocks.insert(row.block.handleRef().value()).second) << "block shared";
        if (row.block == pDb->modelSpaceBlockId()) ++onModel;
        if (row.block == pDb->paperSpaceBlockId()) ++onPaper;
        tabs.insert(row.tab);
    }
    EXPECT_EQ(onModel, 1);
    EXPECT_EQ(onPaper, 1);
    ASSERT_EQ(tabs.size(), rows.size());
    if (!tabs.empty())
    {
        EXPECT_EQ(*tabs.rbegin(), std::int32_t(rows.size()) - 1);
    }
}

// --- switching through real drawings ---------------------------------------------------

TEST_F(LayoutManagerFixture, EveryLayoutOfRealDrawingsBecomesCurrentByNameInAnyCase)
{
    for (const char* file : {"drawings/example_2018.dwg", "drawings/2000/PolyLine2D.dwg"})
    {
        SCOPED_TRACE(file);
        const WzDbDatabasePtr pDb = read(testdata() + "/" + file);
        ASSERT_TRUE(pDb);
        TileModeLog* pTileLog = new WzRxObjectImpl<TileModeLog>();
        pTileLog->m_pLog = &m_log;
        pDb->addReactor(pTileLog);
        const std::vector<LayoutRow> rows = layoutRows(pDb.get());
        ASSERT_GE(rows.size(), 2u);
        // Twice round, so that every layout is also left for every kind of
        // successor and the blocks travel.
        for (int round = 0; round < 2; ++round)
            for (std::size_t i = 0; i < rows.size(); ++i)
            {
                const LayoutRow& row = rows[i];
                SCOPED_TRACE(row.name);
                const WzDbObjectId before = pDb->currentLayoutId();
                std::string beforeName;
                for (const LayoutRow& r : rows)
                    if (r.id == before) beforeName = r.name;
                const bool wasTile = pDb->getTILEMODE();
                const bool toModel = row.block == pDb->modelSpaceBlockId();
                m_log.clear();
                pDb->setCurrentLayout(wide(caseVariant(row.name, int(i + round) % 3)));

                EXPECT_EQ(pDb->currentLayoutId(), row.id);
                EXPECT_EQ(bool(pDb->getTILEMODE()), toModel);
                EXPECT_EQ(narrow(pDb->activeLayoutName(true)), row.name);
                std::vector<std::string> expected;
                if (before != row.id)
                {
                    expected.push_back("deactivated " + beforeName);
                    if (wasTile != toModel)
                    {
                        expected.push_back("will TILEMODE");
                        expected.push_back("changed TILEMODE");
                    }
                    expected.push_back("switched " + row.name);
                }
                EXPECT_EQ(m_log, expected);
                if (toModel)
                {
                    EXPECT_EQ(pDb->activeLayoutBlockId(), pDb->modelSpaceBlockId());
                    continue;
                }
                const WzDbLayoutPtr pLayout = checkedCast<WzDbLayout>(row.id.openOrThrow(WzDb::kForRead).get());
                EXPECT_EQ(pLayout->blockTableRecordId(), pDb->paperSpaceBlockId());
                EXPECT_EQ(pDb->activeLayoutBlockId(), pDb->paperSpaceBlockId());
                EXPECT_EQ(pDb->getPLIMMIN().x, pLayout->limitsMin().x);
                EXPECT_EQ(pDb->getPLIMMIN().y, pLayout->limitsMin().y);
                EXPECT_EQ(pDb->getPLIMMAX().x, pLayout->limitsMax().x);
                EXPECT_EQ(pDb->getPLIMMAX().y, pLayout->limitsMax().y);
                // The current paper layout's block is the one "*Paper_Space" finds.
                for (const LayoutRow& r : layoutRows(pDb.get()))
                    if (r.id == row.id)
                    {
                        EXPECT_EQ(r.blockName, "*Paper_Space");
                    }
                {
                    const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow(WzDb::kForRead);
                    EXPECT_EQ(checkedCast<WzDbBlockTable>(pTable.get())->getAt(WzString(u"*PAPER_SPACE")), row.block);
                }
                expectConsistentLayouts(pDb.get(), "after switch");
            }
        pDb->removeReactor(pTileLog);
        pTileLog->releaseReference();
    }
}
} // namespace layout_manager_test

namespace layout_manager_test
{
// --- layouts after reading ----------------------------------------------------------------

TEST_F(LayoutManagerFixture, EveryTestDrawingEndsWithConsistentLayouts)
{
    std::vector<std::string> files = allDrawings();
    for (const char* dxf : {"example_r12.dxf", "example_r13.dxf", "example_2000.dxf", "example_2018.dxf"})
        files.push_back(testdata() + "/drawings/" + dxf);
    for (const std::string& file : files)
    {
        const WzDbDatabasePtr pDb = sharedRead(file);
        ASSERT_TRUE(pDb) << file;
        expectConsistentLayouts(pDb.get(), file);
        // The current layout is one of them and can be asked for by name.
        const WzDbObjectId current = pDb->currentLayoutId();
        EXPECT_FALSE(current.isNull()) << file;
        EXPECT_EQ(pDb->layoutIdByName(pDb->activeLayoutName(true)), current) << file;
    }
}

// Files without layouts get "Model" and "Layout1", the paper layout carrying
// the header's paper-space values. (The R13 and R14 DWG twins carry layouts
// of their own, kept for the round trip; the DXF twins have none.)
TEST_F(LayoutManagerFixture, FilesWithoutLayoutsGetModelAndLayout1FromTheHeader)
{
    for (const char* file : {"example_r12.dxf", "example_r13.dxf", "example_r14.dxf"})
    {
        SCOPED_TRACE(file);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + file);
        ASSERT_TRUE(pDb);
        const std::vector<LayoutRow> rows = layoutRows(pDb.get());
        ASSERT_EQ(rows.size(), 2u);
        std::map<std::string, LayoutRow> byName;
        for (const LayoutRow& r : rows) byName[r.name] = r;
        ASSERT_EQ(byName.count("Model"), 1u);
        ASSERT_EQ(byName.count("Layout1"), 1u);
        EXPECT_EQ(byName["Model"].tab, 0);
        EXPECT_EQ(byName["Model"].block, pDb->modelSpaceBlockId());
        EXPECT_EQ(byName["Layout1"].tab, 1);
        EXPECT_EQ(byName["Layout1"].block, pDb->paperSpaceBlockId());
        const WzDbLayoutPtr pPaper =
            checkedCast<WzDbLayout>(byName["Layout1"].id.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(pPaper->limitsMax().x, pDb->getPLIMMAX().x);
        EXPECT_EQ(pPaper->limitsMax().y, pDb->getPLIMMAX().y);
        // The makers leave the lower-left corner at the origin; the R12
        // readers' layouts exist while the header is read, and the header
        // values reach them.
        const bool r12 = std::string(file) == "example_r12.dxf";
        EXPECT_EQ(pPaper->limitsMin().x, r12 ? pDb->getPLIMMIN().x : 0.0);
        EXPECT_EQ(pPaper->limitsMin().y, r12 ? pDb->getPLIMMIN().y : 0.0);
        EXPECT_EQ(pPaper->insertionBase().x, pDb->getPINSBASE().x);
        EXPECT_EQ(pPaper->extentsMin().y, pDb->getPEXTMIN().y);
        EXPECT_EQ(pPaper->extentsMax().x, pDb->getPEXTMAX().x);
        EXPECT_EQ(pPaper->psLtScale(), bool(pDb->getPSLTSCALE()));
        EXPECT_EQ(pPaper->limCheck(), bool(pDb->getPLIMCHECK()));
        const WzDbLayoutPtr pModel = checkedCast<WzDbLayout>(byName["Model"].id.openOrThrow(WzDb::kForRead).get());
        EXPECT_TRUE(pModel->isModelType());
        EXPECT_EQ(pModel->limitsMax().x, pDb->getLIMMAX().x);
        EXPECT_EQ(pModel->extentsMax().y, pDb->getEXTMAX().y);
        // The lists are rebuilt from the viewports of the paper block.
        if (!r12)
        {
            EXPECT_GT(pPaper->viewportIds().length(), 0u);
        }
    }
}
} // namespace layout_manager_test

namespace layout_manager_test
{
// --- hand-made databases ----------------------------------------------------------------------

// A new drawing: "Model", Layout1 on "*Paper_Space" and Layout2 on a
// second paper-space block, model space current.
TEST_F(LayoutManagerFixture, NewDrawingHasBoundStandardLayouts)
{
    const WzDbDatabasePtr pDb = newDatabase();
    expectConsistentLayouts(pDb.get(), "new");
    std::map<std::string, std::int32_t> tabs;
    for (const LayoutRow& r : layoutRows(pDb.get())) tabs[r.name] = r.tab;
    EXPECT_EQ(tabs, (std::map<std::string, std::int32_t>{{"Model", 0}, {"Layout1", 1}, {"Layout2", 2}}));
    EXPECT_EQ(narrow(pDb->activeLayoutName(true)), "Model");
    // Without model space the name of the layout bound to "*Paper_Space".
    EXPECT_EQ(narrow(pDb->activeLayoutName(false)), "Layout1");
    EXPECT_EQ(pDb->layoutCount(), 3u);
}

// The makers set their layouts through the host's plot settings validator:
// a metric drawing's layouts plot in millimetres, an imperial one's in
// inches; "Model" plots the display, scaled to fit, on the device "None".
TEST_F(LayoutManagerFixture, MadeLayoutsGoThroughThePlotSettingsValidator)
{
    for (const int measurement : {0, 1})
    {
        SCOPED_TRACE(measurement);
        const WzDbDatabasePtr pDb = newDatabase(measurement);
        for (const LayoutRow& r : layoutRows(pDb.get()))
        {
            SCOPED_TRACE(r.name);
            const WzDbObjectPtr pObject = r.id.openOrThrow(WzDb::kForRead);
            const auto* pLayout = checkedCast<WzDbLayout>(pObject.get()).get();
            EXPECT_EQ(pLayout->paperUnits(), measurement == 1 ? 1 : 0);
            if (r.name != "Model") continue;
            EXPECT_EQ(pLayout->plotAreaType(), 0);
            EXPECT_EQ(pLayout->standardScaleType(), 0);
            EXPECT_EQ(narrow(pLayout->plotDeviceName()), "None");
        }
        // A layout made later in the drawing the same way.
        const WzDbObjectId made = pDb->createLayout(WzString(u"Sheet"), nullptr);
        const WzDbObjectPtr pObject = made.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(checkedCast<WzDbLayout>(pObject.get())->paperUnits(), measurement == 1 ? 1 : 0);
    }
}

TEST_F(LayoutManagerFixture, LayoutNamesAreFoundInAnyLetterCase)
{
    const WzDbDatabasePtr pDb = newDatabase();
    const WzDbObjectId model = pDb->layoutIdByName(WzString(u"Model"));
    ASSERT_FALSE(model.isNull());
    for (const char16_t* name : {u"model", u"MODEL", u"mOdEl"}) EXPECT_EQ(pDb->layoutIdByName(WzString(name)), model);
    EXPECT_EQ(pDb->layoutIdByName(WzString(u"LAYOUT2")), pDb->layoutIdByName(WzString(u"Layout2")));
    EXPECT_TRUE(pDb->layoutIdByName(WzString(u"Layout 2")).isNull());
    m_log.clear();
    EXPECT_EQ(thrownCode([&] { pDb->setCurrentLayout(WzString(u"Layout9")); }), 228);
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(pDb->getTILEMODE());
}

// Switching from model space to the layout on "*Paper_Space" swaps no
// block; to another paper layout it swaps; between paper layouts TILEMODE
// stays 0 and sends nothing; the current layout again raises nothing.
TEST_F(LayoutManagerFixture, SwitchesMoveBlocksAndTileModeAsTheLayoutsNeed)
{
    const WzDbDatabasePtr pDb = newDatabase();
    WzSmartPtr<TileModeLog> pTileLog = WzRxObjectImpl<TileModeLog>::createObject();
    pTileLog->m_pLog = &m_log;
    pDb->addReactor(pTileLog.get());
    const WzDbObjectId layout1 = pDb->layoutIdByName(WzString(u"Layout1"));
    const WzDbObjectId layout2 = pDb->layoutIdByName(WzString(u"Layout2"));
    auto blockOf = [&](const WzDbObjectId& id) {
        return checkedCast<WzDbLayout>(id.openOrThrow(WzDb::kForRead).get())->blockTableRecordId();
    };
    const WzDbObjectId block1 = blockOf(layout1), block2 = blockOf(layout2);
    ASSERT_EQ(block1, pDb->paperSpaceBlockId());

    struct Step
    {
        const char16_t* name;
        bool tile;
        WzDbObjectId paperBlock;
        std::vector<std::string> events;
    };
    const std::vector<Step> steps = {
        {u"layout1", false, block1, {"deactivated Model", "will TILEMODE", "changed TILEMODE", "switched Layout1"}},
        {u"LAYOUT1", false, block1, {}},
        {u"Layout2", false, block2, {"deactivated Layout1", "switched Layout2"}},
        {u"model", true, block2, {"deactivated Layout2", "will TILEMODE", "changed TILEMODE", "switched Model"}},
        {u"Layout1", false, block1, {"deactivated Model", "will TILEMODE", "changed TILEMODE", "switched Layout1"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(narrow(WzString(step.name)));
        m_log.clear();
        pDb->setCurrentLayout(WzString(step.name));
        EXPECT_EQ(m_log, step.events);
        EXPECT_EQ(bool(pDb->getTILEMODE()), step.tile);
        EXPECT_EQ(pDb->paperSpaceBlockId(), step.paperBlock);
        EXPECT_EQ(blockOf(layout1), block1);
        EXPECT_EQ(blockOf(layout2), block2);
        expectConsistentLayouts(pDb.get(), "step");
    }
    // setTILEMODE goes the same way.
    m_log.clear();
    EXPECT_EQ(pDb->setTILEMODE(true), 0);
    EXPECT_EQ(m_log, (std::vector<std::string>{"deactivated Layout1", "will TILEMODE", "changed TILEMODE",
                                               "switched Model"}));
    m_log.clear();
    EXPECT_EQ(pDb->setTILEMODE(true), 0);
    EXPECT_TRUE(m_log.empty());
    pDb->removeReactor(pTileLog.get());
}

// The departing paper layout keeps the header's PSLTSCALE of the moment
// when it gives up "*Paper_Space"; leaving for model space it keeps its own.
TEST_F(LayoutManagerFixture, DepartingPaperLayoutKeepsTheLinetypeScalingInForce)
{
    const WzDbDatabasePtr pDb = newDatabase();
    const WzDbObjectId layout1 = pDb->layoutIdByName(WzString(u"Layout1"));
    auto flagOf = [&](const WzDbObjectId& id) {
        return checkedCast<WzDbLayout>(id.openOrThrow(WzDb::kForRead).get())->psLtScale();
    };
    pDb->setCurrentLayout(WzString(u"Layout1"));
    pDb->setPSLTSCALE(false);
    pDb->setCurrentLayout(WzString(u"Model"));
    EXPECT_FALSE(flagOf(layout1));
    pDb->setCurrentLayout(WzString(u"Layout1"));
    pDb->setPSLTSCALE(true);
    // Stored in the layout's own flag now that it no longer owns the block.
    {
        const WzDbLayoutPtr p = checkedCast<WzDbLayout>(layout1.openOrThrow(WzDb::kForWrite).get());
        static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_layoutFlags = 0;
    }
    pDb->setCurrentLayout(WzString(u"Layout2"));
    EXPECT_TRUE(flagOf(layout1));
}

// --- the reactor list -----------------------------------------------------------------------

// A reactor that changes the list while an event is delivered.
class ListChanger : public WzDbLayoutManagerReactor
{
public:
    WzDbLayoutManager* m_pManager = nullptr;
    WzDbLayoutManagerReactor* m_pToAdd = nullptr;
    WzDbLayoutManagerReactor* m_pToRemove = nullptr;
    std::vector<std::string>* m_pLog = nullptr;
    void layoutSwitched(const WzString&, const WzDbObjectId&) override
    {
        m_pLog->push_back("changer");
        if (m_pToAdd) m_pManager->addReactor(m_pToAdd);
        if (m_pToRemove) m_pManager->removeReactor(m_pToRemove);
        m_pToAdd = m_pToRemove = nullptr;
    }
};

TEST_F(LayoutManagerFixture, ReactorsAddedOrRemovedDuringAnEventFollowTheLiveList)
{
    const WzDbDatabasePtr pDb = newDatabase();
    const WzDbLayoutManagerPtr pManager = manager();
    std::vector<std::string> log;
    WzSmartPtr<ListChanger> pChanger = WzRxObjectImpl<ListChanger>::createObject();
    WzSmartPtr<LayoutEventLog> pLate = WzRxObjectImpl<LayoutEventLog>::createObject();
    pChanger->m_pManager = pManager.get();
    pChanger->m_pLog = &log;
    pLate->m_pLog = &log;
    // The fixture's log comes after the changer; the changer removes it.
    pManager->removeReactor(m_pEvents.get());
    pManager->addReactor(pChanger.get());
    pManager->addReactor(pChanger.get());
    pManager->addReactor(m_pEvents.get());
    m_pEvents->m_pLog = &log;
    pChanger->m_pToRemove = m_pEvents.get();
    pChanger->m_pToAdd = pLate.get();
    pDb->setCurrentLayout(WzString(u"Layout1"));
    // Registered twice, called once; the removed one hears the event before
    // the changer's but not the one during which it went; the added one not
    // yet.
    EXPECT_EQ(log, (std::vector<std::string>{"deactivated Model", "changer"}));
    log.clear();
    pDb->setCurrentLayout(WzString(u"Model"));
    EXPECT_EQ(log, (std::vector<std::string>{"deactivated Layout1", "changer", "switched Model"}));
    pManager->removeReactor(pChanger.get());
    pManager->removeReactor(pLate.get());
    EXPECT_EQ(pChanger->referenceCount(), 1u);
    pManager->addReactor(m_pEvents.get());
    m_pEvents->m_pLog = &m_log;
}

TEST_F(LayoutManagerFixture, ManagerPassesOperationsToTheDatabase)
{
    const WzDbDatabasePtr pDb = newDatabase();
    const WzDbLayoutManagerPtr pManager = manager();
    // One manager per host services.
    EXPECT_EQ(pManager.get(), manager().get());
    EXPECT_EQ(pManager->layoutCount(pDb.get()), 3u);
    EXPECT_EQ(narrow(pManager->activeLayoutName(pDb.get(), true)), "Model");
    EXPECT_EQ(pManager->activeLayoutBlockId(pDb.get()), pDb->modelSpaceBlockId());
    const WzDbObjectId layout2 = pManager->layoutIdByName(pDb.get(), WzString(u"layout2"));
    pManager->setCurrentLayout(pDb.get(), layout2);
    EXPECT_EQ(pDb->currentLayoutId(), layout2);
    EXPECT_EQ(thrownCode([&] { pManager->reservedOperation1(); }), 3);
    EXPECT_EQ(thrownCode([&] { pManager->reservedOperation2(); }), 3);
    EXPECT_EQ(thrownCode([&] { pManager->layoutCount(nullptr); }), 122);
}
} // namespace layout_manager_test

namespace layout_manager_test
{
// --- creating, deleting, renaming, copying ------------------------------------------------------

std::map<std::string, std::int32_t> tabsByName(WzDbDatabase* pDb)
{
    std::map<std::string, std::int32_t> tabs;
    for (const LayoutRow& r : layoutRows(pDb)) tabs[r.name] = r.tab;
    return tabs;
}

TEST_F(LayoutManagerFixture, CreatedLayoutGetsItsOwnPaperBlock)
{
    const WzDbDatabasePtr pDb = newDatabase();
    m_log.clear();
    WzDbObjectId blockId;
    const WzDbObjectId id = pDb->createLayout(WzString(u"Sheet A"), &blockId);
    EXPECT_EQ(m_log, (std::vector<std::string>{"created Sheet A"}));
    ASSERT_FALSE(id.isNull());
    EXPECT_NE(blockId, pDb->paperSpaceBlockId());
    EXPECT_EQ(tabsByName(pDb.get())["Sheet A"], 3);
    expectConsistentLayouts(pDb.get(), "created");
    // Making it current moves "*Paper_Space" to its block.
    pDb->setCurrentLayout(WzString(u"sheet a"));
    EXPECT_EQ(pDb->paperSpaceBlockId(), blockId);

    // A name with a refused character fails after the block was made.
    m_log.clear();
    EXPECT_EQ(thrownCode([&] { pDb->createLayout(WzString(u"A|B"), nullptr); }), 236);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(pDb->layoutCount(), 4u);
}

TEST_F(LayoutManagerFixture, DefaultPaperLayoutsAreNamedByTabOrder)
{
    const WzDbDatabasePtr pDb = newDatabase();
    pDb->setPLIMMAX(WzGePoint2d(40.0, 30.0));
    const auto pTable = checkedCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
    const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"*Paper_Space"));
    const WzDbObjectId newBlock = pTable->add(pBlock.get());
    const WzDbLayoutPtr pLayout = createDefaultPaperLayout(pDb.get(), newBlock, 7);
    EXPECT_EQ(narrow(pLayout->layoutName()), "Layout7");
    EXPECT_EQ(pLayout->tabOrder(), 7);
    // Only the first one copies the header's values.
    EXPECT_EQ(pLayout->limitsMax().x, 0.0);
}

TEST_F(LayoutManagerFixture, DeletingLayoutsKeepsOnePaperLayoutOnPaperSpace)
{
    const WzDbDatabasePtr pDb = newDatabase();
    pDb->createLayout(WzString(u"Third"), nullptr);
    ASSERT_EQ(tabsByName(pDb.get()),
              (std::map<std::string, std::int32_t>{{"Model", 0}, {"Layout1", 1}, {"Layout2", 2}, {"Third", 3}}));

    // Model in any case: refused after the two events.
    for (const char16_t* name : {u"Model", u"MODEL"})
    {
        m_log.clear();
        EXPECT_EQ(thrownCode([&] { pDb->deleteLayout(WzString(name)); }), 230);
        EXPECT_EQ(m_log, (std::vector<std::string>{"willRemove " + narrow(WzString(name)),
                                                   "removeAborted " + narrow(WzString(name))}));
    }
    EXPECT_EQ(thrownCode([&] { pDb->deleteLayout(WzString(u"Nowhere")); }), 38);

    // Not bound to "*Paper_Space": no block moves, no switch; tabs close up.
    const WzDbObjectId paperBlock = pDb->paperSpaceBlockId();
    m_log.clear();
    pDb->deleteLayout(WzString(u"layout2"));
    EXPECT_EQ(m_log, (std::vector<std::string>{"willRemove layout2", "removed layout2"}));
    EXPECT_EQ(pDb->paperSpaceBlockId(), paperBlock);
    EXPECT_EQ(tabsByName(pDb.get()), (std::map<std::string, std::int32_t>{{"Model", 0}, {"Layout1", 1}, {"Third", 2}}));
    expectConsistentLayouts(pDb.get(), "after layout2");

    // Bound to "*Paper_Space" with model space current: the last other paper
    // layout takes the block, model space stays current and is reported.
    m_log.clear();
    pDb->deleteLayout(WzString(u"Layout1"));
    EXPECT_EQ(m_log, (std::vector<std::string>{"willRemove Layout1", "switched Model", "removed Layout1"}));
    EXPECT_TRUE(pDb->getTILEMODE());
    EXPECT_EQ(narrow(pDb->activeLayoutName(false)), "Third");
    expectConsistentLayouts(pDb.get(), "after Layout1");

    // The only paper layout left cannot go.
    m_log.clear();
    EXPECT_EQ(thrownCode([&] { pDb->deleteLayout(WzString(u"Third")); }), 231);
    EXPECT_EQ(m_log, (std::vector<std::string>{"willRemove Third", "removeAborted Third"}));
    EXPECT_EQ(pDb->layoutCount(), 2u);
}

// Deleting the current paper layout makes the last other paper layout in
// insertion order current, reported before the removal.
TEST_F(LayoutManagerFixture, DeletingTheCurrentLayoutSwitchesToTheLastOtherPaperLayout)
{
    const WzDbDatabasePtr pDb = newDatabase();
    pDb->createLayout(WzString(u"Third"), nullptr);
    pDb->createLayout(WzString(u"Fourth"), nullptr);
    pDb->setCurrentLayout(WzString(u"Third"));
    m_log.clear();
    pDb->deleteLayout(WzString(u"Third"));
    EXPECT_EQ(m_log, (std::vector<std::string>{"willRemove Third", "deactivated Third", "switched Fourth",
                                               "removed Third"}));
    EXPECT_FALSE(pDb->getTILEMODE());
    EXPECT_EQ(narrow(pDb->activeLayoutName(true)), "Fourth");
    EXPECT_EQ(tabsByName(pDb.get()),
              (std::map<std::string, std::int32_t>{{"Model", 0}, {"Layout1", 1}, {"Layout2", 2}, {"Fourth", 3}}));
    expectConsistentLayouts(pDb.get(), "after delete");
}

TEST_F(LayoutManagerFixture, RenamingReportsAndRefusesLikeTheLayout)
{
    const WzDbDatabasePtr pDb = newDatabase();
    struct Case
    {
        const char16_t* oldName;
        const char16_t* newName;
        int code;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {u"Nowhere", u"X", 21, {"willRename Nowhere>X", "renameAborted(null) Nowhere>X"}},
        {u"Model", u"Drawing", 235, {"willRename Model>Drawing", "renameAborted Model>Drawing"}},
        {u"Layout1", u"a:b", 236, {"willRename Layout1>a:b", "renameAborted Layout1>a:b"}},
        {u"Layout1", u"LAYOUT2", 237, {"willRename Layout1>LAYOUT2", "renameAborted Layout1>LAYOUT2"}},
        {u"layout1", u"Front", 0, {"willRename layout1>Front", "renamed layout1>Front"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(WzString(c.newName)));
        m_log.clear();
        EXPECT_EQ(thrownCode([&] { pDb->renameLayout(WzString(c.oldName), WzString(c.newName)); }), c.code);
        EXPECT_EQ(m_log, c.events);
    }
    EXPECT_EQ(tabsByName(pDb.get()), (std::map<std::string, std::int32_t>{{"Model", 0}, {"Front", 1}, {"Layout2", 2}}));
    const WzDbObjectId front = pDb->layoutIdByName(WzString(u"front"));
    EXPECT_EQ(narrow(checkedCast<WzDbLayout>(front.openOrThrow(WzDb::kForRead).get())->layoutName()), "Front");
}

// A copy within the drawing: a new layout under the new name and tab, with
// a paper-space block of its own; the source is untouched.
TEST_F(LayoutManagerFixture, CopyingMakesANewLayoutWithItsOwnBlock)
{
    const WzDbDatabasePtr pDb = newDatabase();
    const WzDbObjectId source = pDb->layoutIdByName(WzString(u"Layout1"));
    const WzDbLayoutPtr pLayout = checkedCast<WzDbLayout>(source.openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId sourceBlock = pLayout->blockTableRecordId();
    m_log.clear();
    const WzDbObjectId copy = manager()->copyLayout(pDb.get(), pLayout.get(), WzString(u"Copy"), 5);
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(m_log, (std::vector<std::string>{"willCopy Layout1", "copied Layout1>Copy"}));
    EXPECT_EQ(pDb->layoutCount(), 4u);
    EXPECT_EQ(pDb->layoutIdByName(WzString(u"Copy")), copy);
    const WzDbLayoutPtr pCopy = checkedCast<WzDbLayout>(copy.openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(pCopy->tabOrder(), 5);
    EXPECT_FALSE(pCopy->blockTableRecordId().isNull());
    EXPECT_NE(pCopy->blockTableRecordId(), sourceBlock);
    EXPECT_EQ(pDb->layoutIdByName(WzString(u"Layout1")), source);
    EXPECT_EQ(pLayout->blockTableRecordId(), sourceBlock);
    m_log.clear();
    EXPECT_TRUE(manager()->copyLayout(pDb.get(), nullptr, WzString(u"Copy"), 5).isNull());
    EXPECT_TRUE(m_log.empty());
}
} // namespace layout_manager_test
