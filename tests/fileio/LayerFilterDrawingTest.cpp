// The layer filters of real drawings: their empty filter dictionaries load
// as the built-in tree and are left as read; a save keeps only the current
// form, and undo and an aborted transaction give back what was stored.

#include "WholeStateFixture.h"

#include <functional>
#include <string>

#include "database/layerfilters/WzLyBoolExpr.h"
#include "database/layerfilters/WzLyInUseFilter.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/layerfilters/WzLyLayerFilterManagerImpl.h"
#include "database/layerfilters/WzLyLayerGroup.h"
#include "database/layerfilters/WzLyRootFilter.h"
#include "database/objects/WzDbDictionary.h"

namespace layer_filter_drawing_test
{
// The helpers view one database from two sides: loaded() turns what a load makes of the stored
// filters into a line of text, and stored() names the dictionaries that are there. Both start from
// the database on each call, so a test can compare their strings before and after a save, an undo,
// an abort or a page-out.
class LayerFilterDrawingTest : public DwgLoadFixture
{
protected:
    static std::string testdata() { return std::string(WZ_TESTDATA); }

    // Each call binds a new manager to the database, so a load that follows a save cannot be
    // answered from objects the saving manager still holds.
    static WzSmartPtr<WzLyLayerFilterManagerImpl> manager(WzDbDatabase* pDb)
    {
        auto p = createInstance<WzLyLayerFilterManagerImpl>();
        p->setDatabase(pDb);
        return p;
    }
    // Builds the name of a filter and, in brackets, those of its nested filters, depth first. A
    // filter without children gets no brackets, so "Plan[]" means that Plan has one child with an
    // empty name, while "Plan" would mean that it has none.
    static std::string shapeOf(const WzLyLayerFilter* p)
    {
        std::string s = p->filterName().ansiChars();
        if (p->nestedFilters().empty()) return s;
        s += "[";
        for (std::size_t i = 0; i < p->nestedFilters().size(); ++i)
            s += (i ? ", " : "") + shapeOf(p->nestedFilters()[i].get());
        return s + "]";
    }
    // What a new manager loads, with the current filter's name.
    static std::string loaded(WzDbDatabase* pDb)
    {
        WzLyLayerFilterPtr pRoot, pCurrent;
        EXPECT_EQ(manager(pDb)->loadFilters(pRoot, pCurrent), eOk);
        if (!pCurrent) return shapeOf(pRoot.get()) + " no current";
        // The expression is added only when there is one: the built-in root gives "current All",
        // the saved Plan gives "current Plan" followed by its expression text.
        return shapeOf(pRoot.get()) + " current " + pCurrent->filterName().ansiChars() +
               (pCurrent->expressionText().isEmpty() ? "" : " " + std::string(pCurrent->expressionText().ansiChars()));
    }
    // Which of the two filter dictionaries the layer table's extension
    // dictionary holds.
    static std::string stored(WzDbDatabase* pDb)
    {
        const WzDbObjectPtr pTable = pDb->layerTableId().openOrThrow(WzDb::kForRead);
        if (pTable->extensionDictionary().isNull()) return "no extension dictionary";
        const auto pExt = checkedCast<WzDbDictionary>(pTable->extensionDictionary().openOrThrow(WzDb::kForRead).get());
        // Both present give "current old", the first alone "current", the second alone " old" with
        // its leading space, and neither an empty string.
        return std::string(pExt->has(WzString(u"ACLYDICTIONARY")) ? "current" : "") +
               (pExt->has(WzString(u"ACAD_LAYERFILTERS")) ? " old" : "");
    }
};

TEST_F(LayerFilterDrawingTest, StoredFiltersLoadAsTheBuiltInTreeAndASaveDropsTheOldForm)
{
    for (const char* name : {"2000/TS1.dxf", "2018/TS1.dxf", "2013/gh109_1.dwg", "2013/gh109_1.dxf"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        // Reading suppresses undo once.
        pDb->suspendUndoRecording(false);
        EXPECT_EQ(loaded(pDb.get()), "All[All Used Layers] current All");
        EXPECT_EQ(stored(pDb.get()), "current old");

        // A tree with a filter and a group, saved inside an undo record,
        // then inside an aborted transaction: both give back the two empty
        // dictionaries.
        const WzLyLayerFilterPtr pRoot = createInstance<WzLyRootFilter>();
        pRoot->addNestedFilter(createInstance<WzLyInUseFilter>().get());
        const WzLyLayerFilterPtr pPlan = createInstance<WzLyLayerFilter>();
        ASSERT_TRUE(pPlan->setFilterName(WzString(u"Plan")));
        ASSERT_EQ(pPlan->setExpressionText(WzString(u"NAME==\"0\" OR LOCKED==\"True\"")), eOk);
        // The group gets no name, which is why it shows up as the empty entry in "Plan[]" after a
        // load.
        const WzSmartPtr<WzLyLayerGroup> pGroup = createInstance<WzLyLayerGroup>();
        pGroup->addLayerId(pDb->layerZeroId());
        pRoot->addNestedFilter(pPlan.get());
        pPlan->addNestedFilter(pGroup.get());
        // Run three times on the same filter objects: once to be undone, once to be aborted and
        // once to stay for the paging step. It checks the saved state each time, so the checks
        // that follow an undo or abort start from a state known to have changed.
        const auto save = [&] {
            manager(pDb.get())->saveFilters(pRoot.get(), pPlan.get());
            EXPECT_EQ(stored(pDb.get()), "current");
            EXPECT_EQ(loaded(pDb.get()), "All[All Used Layers, Plan[]] current Plan NAME==\"0\" OR LOCKED==\"True\"");
        };
        pDb->startUndoRecord();
        save();
        pDb->undo();
        EXPECT_EQ(stored(pDb.get()), "current old");
        EXPECT_EQ(loaded(pDb.get()), "All[All Used Layers] current All");
        pDb->startTransaction();
        save();
        pDb->abortTransaction();
        EXPECT_EQ(stored(pDb.get()), "current old");
        EXPECT_EQ(loaded(pDb.get()), "All[All Used Layers] current All");

        // Paged out, the stored tree (the dictionaries and xrecords below the
        // layer table) comes back whole.
        save();
        WzStaticRxObject<whole_state_undo::MemoryPageController> controller(pDb.get());
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        // A std::function because the lambda calls itself by name. It visits the extension
        // dictionary and the entries of an object before it pages out the object itself.
        const std::function<void(const WzDbObjectId&, int)> pageOutTree = [&](const WzDbObjectId& id, int depth) {
            // A null id ends the branch of an object without an extension dictionary. The depth
            // limit lets levels 0 to 8 through and stops a walk that would go round in a loop of
            // references.
            if (id.isNull() || depth > 8) return;
            WzDbObjectId ext;
            // The ids are collected first and the block then releases the object and its iterator,
            // so this call holds no pointer to the object when it reaches pageOut().
            std::vector<WzDbObjectId> entries;
            {
                const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
                ext = p->extensionDictionary();
                if (const auto pDict = tryCast<WzDbDictionary>(p.get()))
                    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
                        entries.push_back(it->objectId());
            }
            pageOutTree(ext, depth + 1);
            for (const WzDbObjectId& entry : entries) pageOutTree(entry, depth + 1);
            pPager->pageOut(id);
        };
        const WzDbObjectId tableExt = pDb->layerTableId().openOrThrow(WzDb::kForRead)->extensionDictionary();
        pageOutTree(tableExt, 0);
        // These two checks prove that pages were written and that the dictionary's stub has no
        // object in memory, so the load below has to bring the tree back through the pager.
        EXPECT_FALSE(controller.m_pages.empty());
        EXPECT_EQ(tableExt.stub()->realObject(), nullptr);
        EXPECT_EQ(loaded(pDb.get()), "All[All Used Layers, Plan[]] current Plan NAME==\"0\" OR LOCKED==\"True\"");

        // Only built-in filters: nothing of either form stays.
        const WzLyLayerFilterPtr pBuiltIn = createInstance<WzLyRootFilter>();
        pBuiltIn->addNestedFilter(createInstance<WzLyInUseFilter>().get());
        manager(pDb.get())->saveFilters(pBuiltIn.get(), pBuiltIn.get());
        // Searched for rather than compared whole, because stored() may answer with an empty
        // string or with "no extension dictionary"; neither contains "current" or "old".
        EXPECT_EQ(stored(pDb.get()).find("current"), std::string::npos);
        EXPECT_EQ(stored(pDb.get()).find("old"), std::string::npos);
        EXPECT_EQ(loaded(pDb.get()), "All[All Used Layers] current All");
    }
}
// With TILEMODE off the "VP" names take the values of the active layout's
// current viewport; with it on, or without a current viewport, they pass.
TEST_F(LayerFilterDrawingTest, ViewportNamesTakeTheCurrentPaperSpaceViewportsValues)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2004/material.dxf");
    ASSERT_TRUE(pDb);
    ASSERT_FALSE(pDb->getTILEMODE());
    WzDbObjectId layoutId;
    {
        const auto pSpace =
            checkedCast<WzDbBlockTableRecord>(pDb->paperSpaceBlockId().openOrThrow(WzDb::kForRead).get());
        layoutId = pSpace->getLayoutId();
    }
    const WzDbObjectId viewportId =
        checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get())->currentViewportId();
    ASSERT_FALSE(viewportId.isNull());
    const WzDbObjectId zero = pDb->layerZeroId();
    {
        WzDbObjectIdArray ids;
        ids.append(zero);
        // Layer zero is frozen in this viewport only and its own frozen flag is left alone, so
        // VPFROZEN can be true while FROZEN stays false. The freeze does not count as an override
        // either: VPOVERRIDES==\"True\" fails below.
        checkedCast<WzDbViewport>(viewportId.openOrThrow(WzDb::kForWrite).get())->freezeLayersInViewport(ids);
        const auto pLayer = checkedCast<WzDbLayerTableRecord>(zero.openOrThrow(WzDb::kForWrite).get());
        WzCmColor red;
        red.setColorIndex(1);
        pLayer->setColor(red);
        // In hundredths of a millimetre: 35 matches the text "0.35" and not "0.3".
        pLayer->setLineWeight(35);
    }
    // Parses the text afresh and opens the layer again on each call, so the same cases can be run
    // after the viewport state has changed.
    const auto passes = [&](const char16_t* text) {
        WzLyBoolExpr expr;
        EXPECT_EQ(parseFilterExpression(WzString(text), expr.andTerms()), eOk);
        const auto pLayer = checkedCast<WzDbLayerTableRecord>(zero.openOrThrow(WzDb::kForRead).get());
        return expr.evaluate(pLayer.get(), pDb.get());
    };
    // The unset column is true for every name starting with "VP", even with a value that cannot
    // match: VPLINEWEIGHT==\"0.3\" fails with a viewport and passes without one. An unknown name
    // such as VPELSE compares as empty text while there is a viewport, so "" passes and "x" fails.
    const struct
    {
        const char16_t* text;
        bool inViewport;  // with the current viewport
        bool unset;       // without one, and with TILEMODE on
    } cases[] = {
        {u"VPFROZEN==\"True\"", true, true},
        {u"VPFROZEN==\"False\"", false, true},
        {u"FROZEN==\"True\"", false, false},
        // The display name of index 1 is a colour name, not "1".
        {u"VPCOLOR==\"1\"", false, true},
        {u"COLOR==\"1\"", true, true},
        {u"VPLINEWEIGHT==\"0.35\"", true, true},
        {u"VPLINEWEIGHT==\"0.3\"", false, true},
        {u"VPLINETYPE==\"Continuous\"", true, true},
        {u"VPOVERRIDES==\"True\"", false, true},
        {u"VPTRANSPARENCY==\"0\"", true, true},
        {u"VPELSE==\"\"", true, true},
        {u"VPELSE==\"x\"", false, true},
        {u"VP==\"x\"", true, true},  // too short for a viewport name
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WzString(c.text).ansiChars());
        EXPECT_EQ(passes(c.text), c.inViewport);
    }
    // A layout whose viewports are all erased has no current one.
    const WzDbObjectIdArray viewports = checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get())->viewportIds();
    // Only viewports are erased and the layer stays as set above, so a changed result comes from
    // the missing viewport alone.
    for (std::uint32_t i = 0; i < viewports.length(); ++i) viewports[i].openOrThrow(WzDb::kForWrite)->erase();
    ASSERT_TRUE(checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get())->currentViewportId().isNull());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("no current viewport ") + WzString(c.text).ansiChars());
        EXPECT_EQ(passes(c.text), c.unset);
    }
    ASSERT_EQ(pDb->setTILEMODE(true), eOk);
    // FROZEN and COLOR read the layer itself, so they give the same results here as in the two
    // earlier passes.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("model space ") + WzString(c.text).ansiChars());
        EXPECT_EQ(passes(c.text), c.unset);
    }
}
} // namespace layer_filter_drawing_test
