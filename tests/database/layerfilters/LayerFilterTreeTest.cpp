// The layer filter tree and its manager: what each kind of filter passes
// under its parent, the xrecord form of a filter, and the tree read from and
// written to the layer table (current form, the older fixed-field form, and
// stored trees that nest too deep or name an ancestor).

#include "database/CommonDataFixture.h"
#include "database/DictionaryFixture.h"

#include <string>
#include <vector>

#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/layerfilters/WzLyInUseFilter.h"
#include "database/layerfilters/WzLyLayerFilterManagerImpl.h"
#include "database/layerfilters/WzLyLayerGroup.h"
#include "database/layerfilters/WzLyRootFilter.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "tests/support/WzTestSupport.h"

namespace layer_filter_tree_test
{
using common_data_test::chain;

// Builds filter trees in memory, stores them as xrecords in dictionaries below the layer table,
// and checks which layers pass and what loads back. A manager keeps the tree it has loaded, so
// tests call manager() for a new one whenever the result has to come from the database. Records
// are also written by hand, to feed the loader forms that saving does not produce. The classes
// listed here have to be registered while the suite runs, since loading creates filters from the
// class names found in the records.
const WzDbClass::Id kFilterClasses[] = {WzDbClass::AcDbDictionary,         WzDbClass::AcDbXrecord,
                                        WzDbClass::WzLyLayerFilterManager, WzDbClass::WzLyLayerFilterManagerImpl,
                                        WzDbClass::AcLyLayerFilter,        WzDbClass::WzLyRootFilter,
                                        WzDbClass::AcLyLayerGroup,         WzDbClass::WzLyInUseFilter};

// The runtime services and class registrations are static and shared by the whole suite, while
// filters, managers and records are made by each test. The helpers that return a value check with
// EXPECT, as ASSERT works only in functions returning void.
class LayerFilterTreeTest : public common_data_test::CommonDataTest
{
protected:
    // Stored filters are made by class name, through the class dictionary.
    static void SetUpTestSuite()
    {
        // Comes first, and its counterpart in TearDownTestSuite comes last: the registrations in
        // between rest on the runtime being up.
        ASSERT_TRUE(rxInitialize(&s_services));
        CommonDataTest::SetUpTestSuite();
        s_classes.registerMissing(kFilterClasses);
        WzDbDictionaryIterator::rxInit();
    }
    static void TearDownTestSuite()
    {
        // Undoes the setup in reverse order.
        WzDbDictionaryIterator::rxUninit();
        s_classes.unregister();
        CommonDataTest::TearDownTestSuite();
        rxUninitialize();
    }
    static inline WzStaticRxObject<RxSystemServicesImpl> s_services{};

    template <class T>
    static WzSmartPtr<T> make()
    {
        return createInstance<T>();
    }
    // Name and text must both be acceptable to the filter, or the calling test fails here. An
    // empty text is allowed and sets no condition.
    static WzLyLayerFilterPtr expressionFilter(const char16_t* name, const char16_t* text)
    {
        WzLyLayerFilterPtr p = make<WzLyLayerFilter>();
        EXPECT_TRUE(p->setFilterName(WzString(name)));
        EXPECT_EQ(p->setExpressionText(WzString(text)), eOk);
        return p;
    }
    WzDbLayerTableRecordPtr layer(const WzDbObjectId& id) const
    {
        return checkedCast<WzDbLayerTableRecord>(id.openOrThrow(WzDb::kForRead).get());
    }
    // Sets the flag in the layer's implementation object directly, so a test can choose the state
    // without having to place or erase anything that uses the layer. The cast is unchecked: the id
    // must be that of a layer record.
    void setInUse(const WzDbObjectId& id, bool inUse)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbLayerTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_bInUse = inUse;
    }
    // Each call gives a manager that has loaded nothing yet. Keep the result in a variable to test
    // what one manager remembers, or call again to read the stored state afresh.
    WzSmartPtr<WzLyLayerFilterManagerImpl> manager()
    {
        auto p = make<WzLyLayerFilterManagerImpl>();
        p->setDatabase(m_pDb.get());
        return p;
    }
    // The layer table's extension dictionary (null when it has none).
    WzDbDictionaryPtr tableExtension()
    {
        const WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForRead);
        // Tests use the null result to see that saving has removed the dictionary itself and not
        // just its entries.
        if (pTable->extensionDictionary().isNull()) return nullptr;
        return checkedCast<WzDbDictionary>(pTable->extensionDictionary().openOrThrow(WzDb::kForRead).get());
    }
    WzDbDictionaryPtr tableExtensionForWrite()
    {
        const WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
        // Creates the dictionary if the table has none, so unlike tableExtension() this does not
        // return null for a missing one.
        pTable->ensureExtensionDictionary();
        return checkedCast<WzDbDictionary>(pTable->extensionDictionary().openOrThrow(WzDb::kForWrite).get());
    }
    // A new resident xrecord holding the groups, stored in the dictionary.
    WzSmartPtr<WzDbXrecord> storeRecord(WzDbDictionary* pDict, const WzResBufPtr& pData)
    {
        const WzSmartPtr<WzDbXrecord> p = WzDbXrecord::createObject();
        // The record enters the dictionary before it gets its data. Repeated calls with the key
        // "*A" do not replace each other: the test of old records stores four this way in one
        // dictionary and finds both valid ones again.
        pDict->setAt(WzString(u"*A"), p.get());
        EXPECT_EQ(p->setDataChain(pData.get()), eOk);
        return p;
    }
    // The owner must be open for write, since it may get an extension dictionary here. It can be
    // the layer table or a filter's own xrecord; the latter is how nested filters are stored.
    static WzDbDictionaryPtr newDictionaryIn(WzDbObject* pOwner, const char16_t* key)
    {
        pOwner->ensureExtensionDictionary();
        const auto pExt = checkedCast<WzDbDictionary>(pOwner->extensionDictionary().openOrThrow(WzDb::kForWrite).get());
        const WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
        pExt->setAt(WzString(key), pDict.get());
        return pDict;
    }
    static WzResBufPtr text(int code, const char16_t* s) { return WzResBuf::newStringBuffer(code, WzString(s)); }

    // "name[child, ...]" of the tree below the filter.
    static std::string shapeOf(const WzLyLayerFilter* p)
    {
        // A filter A holding B, which holds C, gives "A[B[C]]". Recursion has no bound here, so
        // the tree must be free of cycles.
        std::string s = p->filterName().ansiChars();
        if (p->nestedFilters().empty()) return s;
        s += "[";
        for (std::size_t i = 0; i < p->nestedFilters().size(); ++i)
            s += (i ? ", " : "") + shapeOf(p->nestedFilters()[i].get());
        return s + "]";
    }

    static common_data_test::SuiteClasses s_classes;
};

common_data_test::SuiteClasses LayerFilterTreeTest::s_classes;

TEST_F(LayerFilterTreeTest, EachKindPassesLayersOnlyWhereItsParentDoes)
{
    const WzDbObjectId walls = m_layerA, doors = addLayer(u"Doors"), roof = addLayer(u"Roof");
    // Only Doors is out of use, which sets the in-use filter apart from the name filters below.
    setInUse(doors, false);

    // All > W-or-D > D-only; All > group {Roof, Walls}; W-or-D > in use.
    const WzLyLayerFilterPtr pRoot = make<WzLyRootFilter>();
    const WzLyLayerFilterPtr pWd = expressionFilter(u"W or D", u"NAME==\"W*\" OR NAME==\"D*\"");
    // The comma lists alternatives, so the text alone would let Roof through. Its parent takes
    // only names in W or D, which leaves Doors.
    const WzLyLayerFilterPtr pD = expressionFilter(u"only D", u"NAME==\"D*,R*\"");
    const WzSmartPtr<WzLyLayerGroup> pGroup = make<WzLyLayerGroup>();
    const WzLyLayerFilterPtr pUsed = make<WzLyInUseFilter>();
    pGroup->addLayerId(roof);
    pGroup->addLayerId(walls);
    pRoot->addNestedFilter(pWd.get());
    pWd->addNestedFilter(pD.get());
    pRoot->addNestedFilter(pGroup.get());
    // Starts with a text no layer fits and is emptied after nesting, so passing Doors below proves
    // that the old condition is gone.
    const WzLyLayerFilterPtr pEmpty = expressionFilter(u"empty", u"NAME==\"nothing\"");
    pD->addNestedFilter(pEmpty.get());
    EXPECT_EQ(pEmpty->setExpressionText(WzString()), eOk);
    const WzLyLayerFilterPtr pNone = expressionFilter(u"none", u"NAME==\"nothing\"");
    // The parent passes no layer at all, yet the in-use filter still passes Walls and Roof: it
    // does not ask its parent.
    pNone->addNestedFilter(pUsed.get());

    const struct
    {
        const char* what;
        const WzLyLayerFilter* pFilter;
        bool walls, doors, roof;
    } cases[] = {
        {"the root", pRoot.get(), true, true, true},
        {"an expression below the root", pWd.get(), true, true, false},
        {"Roof matches its own text but not its parent's", pD.get(), false, true, false},
        {"an emptied expression passes what its parent passes", pEmpty.get(), false, true, false},
        {"a group passes its list only", pGroup.get(), true, false, true},
        {"in use, whatever its parent", pUsed.get(), true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pFilter->matchesLayer(layer(walls).get()), c.walls);
        EXPECT_EQ(c.pFilter->matchesLayer(layer(doors).get()), c.doors);
        EXPECT_EQ(c.pFilter->matchesLayer(layer(roof).get()), c.roof);
    }
    EXPECT_EQ(pD->parentFilter(), pWd.get());
    pRoot->removeNestedFilter(pWd.get());
    // The root is not empty here. The group is still nested but was never given a name, so nothing
    // shows between the brackets.
    EXPECT_EQ(shapeOf(pRoot.get()), "All[]");
    EXPECT_TRUE(pGroup->removeLayerId(walls));
    // The return value tells whether the id was in the list, so removing it a second time answers
    // false.
    EXPECT_FALSE(pGroup->removeLayerId(walls));
    EXPECT_FALSE(pGroup->matchesLayer(layer(walls).get()));
}

// Nesting checks no cycles: a filter nested below itself makes matching
// fail with an error instead of asking its parents without end, and filters
// outside the cycle match as before.
TEST_F(LayerFilterTreeTest, AFilterNestedBelowItselfFailsToMatchInsteadOfRecursing)
{
    const WzDbLayerTableRecordPtr pLayer = layer(addLayer(u"Walls"));
    const WzLyLayerFilterPtr pOuter = expressionFilter(u"Outer", u"NAME==\"*\"");
    const WzLyLayerFilterPtr pInner = expressionFilter(u"Inner", u"NAME==\"*\"");
    const WzLyLayerFilterPtr pOther = expressionFilter(u"Other", u"NAME==\"*\"");
    const WzLyLayerFilterPtr pRoot = make<WzLyRootFilter>();
    pOuter->addNestedFilter(pInner.get());
    // One level of nesting is still a plain parent and child; this shows that the failure below
    // comes from the cycle and not from the two filters.
    EXPECT_TRUE(pInner->matchesLayer(pLayer.get()));
    // Now each filter is the other's parent, so a match started at either one would come back to
    // it.
    pInner->addNestedFilter(pOuter.get());
    EXPECT_EQ(wztest::thrownCode([&] { (void)pInner->matchesLayer(pLayer.get()); }), eInvalidInput);
    EXPECT_EQ(wztest::thrownCode([&] { (void)pOuter->matchesLayer(pLayer.get()); }), eInvalidInput);
    pRoot->addNestedFilter(pOther.get());
    EXPECT_TRUE(pOther->matchesLayer(pLayer.get()));
    pInner->removeNestedFilter(pOuter.get()); // gives the cycle's references back
}

TEST_F(LayerFilterTreeTest, NamesAndTextsAreRefusedWithoutLosingTheOldOnes)
{
    // The two spaces in the name are deliberate: they must come back as given.
    const WzLyLayerFilterPtr p = expressionFilter(u"Plan  view", u"NAME==\"A*\"");
    // Each text holds one refused character. The filter must turn the name down as a whole and
    // keep the one it had.
    for (const char16_t* refused : {u"a,b", u"a=b", u"x`", u"<", u"back\\slash", u"?"})
        EXPECT_FALSE(p->setFilterName(WzString(refused)));
    EXPECT_EQ(std::string(p->filterName().ansiChars()), "Plan  view");
    EXPECT_EQ(p->setExpressionText(WzString(u"NAME==\"A*\" XOR NAME==\"B\"")), eInvalidInput);
    EXPECT_EQ(std::string(p->expressionText().ansiChars()), "NAME==\"A*\"");
    // Matching must agree with the text that was kept: it still goes by "A*", which this layer's
    // name does not fit.
    EXPECT_FALSE(p->matchesLayer(layer(m_layerA).get()));

    const WzLyLayerFilterPtr pRoot = make<WzLyRootFilter>(), pUsed = make<WzLyInUseFilter>();
    EXPECT_EQ(std::string(pRoot->filterName().ansiChars()), "All");
    EXPECT_EQ(std::string(pUsed->filterName().ansiChars()), "All Used Layers");
    EXPECT_EQ(std::string(pUsed->expressionText().ansiChars()), "USED == \"TRUE\"");
    EXPECT_TRUE(pRoot->isBuiltIn() && pUsed->isBuiltIn() && !p->isBuiltIn());
    // EXPECT_FALSE on an "or" requires both to be false: the root cannot be renamed and the in-use
    // filter cannot be deleted.
    EXPECT_FALSE(pRoot->allowsRename() || pUsed->allowsDelete());
    EXPECT_TRUE(make<WzLyLayerGroup>()->isIdList() && !p->isIdList());
    EXPECT_EQ(std::string(make<WzLyLayerGroup>()->dynamicClass()->className().ansiChars()), "AcLyLayerGroup");
}

// The fields of a filter come back from its xrecord in any order; a layer
// group keeps its ids and ignores an expression.
TEST_F(LayerFilterTreeTest, XrecordGroupsReadInAnyOrder)
{
    const WzDbDictionaryPtr pDict = tableExtensionForWrite();
    const auto pForward = storeRecord(pDict.get(), chain({WzResBuf::newInt32Buffer(90, 1), text(300, u"Plan"),
                                                          text(301, u"NAME==\"W*\"")}));
    // This record also lacks group 90 and ends with a code that filters do not use, so neither may
    // stop the reading.
    const auto pReverse = storeRecord(pDict.get(), chain({text(301, u"NAME==\"W*\""), text(300, u"Plan"),
                                                          text(999, u"skipped")}));
    for (WzDbXrecord* pRecord : {pForward.get(), pReverse.get()})
    {
        const WzLyLayerFilterPtr p = make<WzLyLayerFilter>();
        // A filer for each record, made anew in the loop, so that reading starts at the first
        // group.
        WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord, m_pDb.get());
        EXPECT_EQ(p->readFromXrecord(&filer), eOk);
        EXPECT_EQ(std::string(p->filterName().ansiChars()), "Plan");
        EXPECT_EQ(std::string(p->expressionText().ansiChars()), "NAME==\"W*\"");
    }

    const WzSmartPtr<WzLyLayerGroup> pGroup = make<WzLyLayerGroup>();
    ASSERT_TRUE(pGroup->setFilterName(WzString(u"Group")));
    pGroup->addLayerId(m_hidden);
    pGroup->addLayerId(m_layerA);
    // The same layer is added twice on purpose. The list keeps order and duplicates, which is why
    // three 330 groups are expected below.
    pGroup->addLayerId(m_hidden);
    // A null chain leaves the record empty, ready to be filled by the filer.
    const auto pWritten = storeRecord(pDict.get(), WzResBufPtr());
    {
        WzStaticRxObject<WzDbXrecDxfFiler> filer(pWritten.get(), m_pDb.get());
        pGroup->writeToXrecord(&filer);
        // A group writes no expression itself; this adds one by hand so that reading has something
        // to ignore.
        filer.writeString(301, WzString(u"NAME==\"never\""));
    }
    // 90 and 300 come first, then one 330 for each id in the list; the final 301 is the one added
    // by the test.
    EXPECT_EQ(common_data_test::codesOf(pWritten->dataChain()), (std::vector<int>{90, 300, 330, 330, 330, 301}));
    const WzSmartPtr<WzLyLayerGroup> pRead = make<WzLyLayerGroup>();
    WzStaticRxObject<WzDbXrecDxfFiler> filer(pWritten.get(), m_pDb.get());
    EXPECT_EQ(pRead->readFromXrecord(&filer), eOk);
    EXPECT_EQ(pRead->layerIdList(), pGroup->layerIdList());
    EXPECT_TRUE(pRead->expressionText().isEmpty());
}

TEST_F(LayerFilterTreeTest, ALayerTableWithoutFiltersLoadsTheBuiltInTreeOnce)
{
    const auto pManager = manager();
    WzLyLayerFilterPtr pRoot, pCurrent, pRoot2, pCurrent2;
    ASSERT_EQ(pManager->loadFilters(pRoot, pCurrent), eOk);
    EXPECT_EQ(shapeOf(pRoot.get()), "All[All Used Layers]");
    // With no current filter stored, the root takes that place, so callers get a filter in both
    // results.
    EXPECT_EQ(pCurrent.get(), pRoot.get());
    // A second load reads nothing: a stored filter added since is not seen.
    storeRecord(newDictionaryIn(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get(), u"ACLYDICTIONARY").get(),
                chain({text(1, u"AcLyLayerFilter"), text(300, u"Later")}));
    ASSERT_EQ(pManager->loadFilters(pRoot2, pCurrent2), eOk);
    // Compared as pointers: the second load hands out the very same objects and not an equal tree.
    EXPECT_EQ(pRoot2.get(), pRoot.get());
    EXPECT_EQ(pCurrent2.get(), pCurrent.get());
    // A new manager has nothing loaded and reads the table, so the filter stored in the meantime
    // now appears. Its record has no expression group, which does not keep it out.
    EXPECT_EQ(shapeOf(manager()->loadFilters(pRoot, pCurrent) == eOk ? pRoot.get() : nullptr),
              "All[All Used Layers, Later]");
}

// A tree three deep with a group and a current filter saves and loads back;
// saving only built-in filters leaves nothing stored, the older form and an
// emptied extension dictionary included.
TEST_F(LayerFilterTreeTest, SavedTreesLoadBackAndBuiltInOnesLeaveNothing)
{
    const WzLyLayerFilterPtr pRoot = make<WzLyRootFilter>();
    pRoot->addNestedFilter(make<WzLyInUseFilter>().get());
    const WzLyLayerFilterPtr pA = expressionFilter(u"A", u"NAME==\"W*\"");
    const WzLyLayerFilterPtr pB = expressionFilter(u"B", u"COLOR==\"7\"");
    const WzSmartPtr<WzLyLayerGroup> pC = make<WzLyLayerGroup>();
    ASSERT_TRUE(pC->setFilterName(WzString(u"C")));
    pC->addLayerId(m_layerA);
    pRoot->addNestedFilter(pA.get());
    pA->addNestedFilter(pB.get());
    pB->addNestedFilter(pC.get());
    // An empty expression does not make a filter built-in, so this one has to be saved too.
    pRoot->addNestedFilter(expressionFilter(u"D", u"").get());
    // Puts an entry of the older form in place, to show that saving removes it along with its
    // dictionary.
    storeRecord(newDictionaryIn(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get(), u"ACAD_LAYERFILTERS").get(),
                chain({text(1, u"old")}));

    // Saved by one manager and loaded below by another, so the loaded tree can come only from the
    // database.
    manager()->saveFilters(pRoot.get(), pB.get());
    ASSERT_TRUE(tableExtension());
    EXPECT_FALSE(tableExtension()->has(WzString(u"ACAD_LAYERFILTERS")));
    WzLyLayerFilterPtr pLoaded, pCurrent;
    ASSERT_EQ(manager()->loadFilters(pLoaded, pCurrent), eOk);
    // The in-use filter is back in its place, and siblings keep the order in which they were
    // nested.
    EXPECT_EQ(shapeOf(pLoaded.get()), "All[All Used Layers, A[B[C]], D]");
    ASSERT_TRUE(pCurrent);
    // The current filter lies two levels down, so it has to be found again inside the tree and not
    // just below the root.
    EXPECT_EQ(std::string(pCurrent->filterName().ansiChars()), "B");
    EXPECT_EQ(std::string(pCurrent->expressionText().ansiChars()), "COLOR==\"7\"");
    const auto& pGroup = pCurrent->nestedFilters().at(0);
    ASSERT_TRUE(pGroup->isIdList());
    // The cast is unchecked and relies on isIdList() having been asserted just before.
    EXPECT_EQ(static_cast<const WzLyLayerGroup*>(pGroup.get())->layerIdList(), std::vector<WzDbObjectId>{m_layerA});

    const WzLyLayerFilterPtr pBuiltIn = make<WzLyRootFilter>();
    pBuiltIn->addNestedFilter(make<WzLyInUseFilter>().get());
    storeRecord(newDictionaryIn(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get(), u"ACAD_LAYERFILTERS").get(),
                chain({text(1, u"old")}));
    manager()->saveFilters(pBuiltIn.get(), pBuiltIn.get());
    // Built-in filters are made on every load and need no storage. Once the older dictionary is
    // gone too, nothing is left in the extension dictionary and it is removed as well.
    EXPECT_FALSE(tableExtension());
}

TEST_F(LayerFilterTreeTest, OldRecordsBecomeExpressionsOrReplaceTheLoadedOnes)
{
    struct
    {
        const char* what;
        // In order: filter name, layer names, colour, linetype, then after the flags the
        // lineweight and the plot style. An empty text or "*" adds no condition. Layer names split
        // at commas and are joined with OR in parentheses; "0.25 mm" loses its unit.
        std::vector<const char16_t*> texts;  // the six texts around the flags
        // Two bits for each property: the low one selects it, the high one turns the value round.
        // 0x5 is 01 01, giving OFF "False" and FROZEN "True"; in 0xFFF all pairs are 11, giving
        // OFF "True" and FROZEN "False". A pair of 00 adds no condition.
        int flags;
        const char* expression;  // null: no filter
    } cases[] = {
        {"two names, a flag pair and a lineweight", {u"Two", u"A*,'B'", u"*", u"", u"0.25 mm", u""}, 0x5,
         "(NAME==\"A*\" OR NAME=='B') AND OFF==\"False\" AND FROZEN==\"True\" AND LINEWEIGHT==\"0.25\""},
        {"every part", {u"Every", u"W", u"1", u"Dashed", u"", u"Normal"}, 0xFFF,
         "NAME==\"W\" AND COLOR==\"1\" AND LINETYPE==\"Dashed\" AND OFF==\"True\" AND FROZEN==\"False\" AND "
         "VPFROZEN==\"False\" AND NEWVPFROZEN==\"False\" AND LOCKED==\"False\" AND PLOTTABLE==\"False\" AND "
         "PLOTSTYLENAME==\"Normal\""},
        {"an item quoted at its end only", {u"Quote", u"W\"", u"", u"", u"", u""}, 0, "NAME==\"W\""},
        {"nothing selected", {u"All of them", u"*", u"", u"", u"", u""}, 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
        // The dictionary must belong to the database before a record is stored in it.
        m_pDb->addObject(pDict.get());
        // Six of the seven groups share code 1, so the reader can tell them apart only by their
        // position; the flags come fifth.
        const auto pRecord = storeRecord(
            pDict.get(), chain({text(1, c.texts[0]), text(1, c.texts[1]), text(1, c.texts[2]), text(1, c.texts[3]),
                                WzResBuf::newInt16Buffer(70, std::int16_t(c.flags)), text(1, c.texts[4]), text(1, c.texts[5])}));
        WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), m_pDb.get());
        WzString name, expression;
        ASSERT_TRUE(WzLyLayerFilterManagerImpl::oldFilterExpression(&filer, name, expression));
        EXPECT_EQ(std::string(name.ansiChars()), WzString(c.texts[0]).ansiChars());
        EXPECT_EQ(std::string(expression.ansiChars()), c.expression);
    }

    // Stored "Walls" and an old "WALLS": one filter with the old expression;
    // a record short of its groups and one whose text does not parse give none.
    WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
    storeRecord(newDictionaryIn(pTable.get(), u"ACLYDICTIONARY").get(),
                chain({text(1, u"AcLyLayerFilter"), text(300, u"Walls"), text(301, u"NAME==\"x\"")}));
    const WzDbDictionaryPtr pOld = newDictionaryIn(pTable.get(), u"ACAD_LAYERFILTERS");
    // Only the filter name and the layer names vary; with the rest blank and the flags 0, the
    // expression is a single NAME condition.
    const auto oldRecord = [&](const char16_t* name, const char16_t* names) {
        return chain({text(1, name), text(1, names), text(1, u""), text(1, u""), WzResBuf::newInt16Buffer(70, 0),
                      text(1, u""), text(1, u"")});
    };
    storeRecord(pOld.get(), oldRecord(u"WALLS", u"W*"));
    storeRecord(pOld.get(), chain({text(1, u"Short"), text(1, u"A")}));
    storeRecord(pOld.get(), oldRecord(u"Broken", u"\"A"));
    storeRecord(pOld.get(), oldRecord(u"Doors", u"D*"));
    // Lets go of the table held for write before the manager opens it.
    pTable = WzDbObjectPtr();
    WzLyLayerFilterPtr pRoot, pCurrent;
    ASSERT_EQ(manager()->loadFilters(pRoot, pCurrent), eOk);
    // WALLS takes over the place of Walls, names being compared without regard to case, and the
    // stored spelling stays. Doors has no namesake and is added at the end.
    EXPECT_EQ(shapeOf(pRoot.get()), "All[All Used Layers, Walls, Doors]");
    EXPECT_EQ(std::string(pRoot->nestedFilters()[1]->expressionText().ansiChars()), "NAME==\"W*\"");
    // Loading changes nothing stored.
    EXPECT_TRUE(tableExtension()->has(WzString(u"ACAD_LAYERFILTERS")));
}

// Stored filters nest at most 64 deep, and an xrecord met again (a branch
// naming its ancestor) is left out instead of looping.
TEST_F(LayerFilterTreeTest, StoredTreesThatNestTooDeepOrNameAnAncestorStayBounded)
{
    // A chain of stored filters, each in the one before; the last also names
    // the first. Answers the depth of the loaded chain.
    const auto chainDepth = [&](int length) {
        // Clears what an earlier call stored, as the lambda runs twice on one database. No current
        // filter is given, which saving accepts.
        manager()->saveFilters(make<WzLyRootFilter>().get(), nullptr);
        WzDbObjectPtr pOwner = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
        WzDbObjectId first;
        for (int depth = 0; depth < length; ++depth)
        {
            const auto pRecord = storeRecord(newDictionaryIn(pOwner.get(), u"ACLYDICTIONARY").get(),
                                             chain({text(1, u"AcLyLayerFilter"), text(300, u"F")}));
            if (first.isNull()) first = pRecord->objectId();
            // The record just stored becomes the owner of the next dictionary, which takes the
            // chain one level down on each pass. It stays open for write, as newDictionaryIn
            // needs.
            pOwner = WzDbObjectPtr(pRecord.get());
        }
        // Puts the first record into the innermost dictionary as well, so following the stored
        // entries would lead back to the top.
        newDictionaryIn(pOwner.get(), u"ACLYDICTIONARY")->setAt(WzString(u"*A"), first.openOrThrow(WzDb::kForWrite).get());
        pOwner = WzDbObjectPtr();
        WzLyLayerFilterPtr pRoot, pCurrent;
        EXPECT_EQ(manager()->loadFilters(pRoot, pCurrent), eOk);
        int depth = 0;
        // Follows the last child each time, because below the root the built-in filter comes first
        // and the stored chain after it.
        for (const WzLyLayerFilter* p = pRoot->nestedFilters().back().get(); p;
             p = p->nestedFilters().empty() ? nullptr : p->nestedFilters().back().get())
            ++depth;
        return depth;
    };
    // Three records give a depth of three: the repeated first record is left out, or the count
    // would be higher.
    EXPECT_EQ(chainDepth(3), 3);
    // The chain is longer than the limit on purpose. Loading still answers eOk and simply cuts the
    // tree at the limit.
    EXPECT_EQ(chainDepth(70), kWzLyMaxStoredFilterDepth);
}
// A stored entry of another class than an xrecord throws, in the current and
// in the older form; the manager keeps no half-read tree, so a second load
// throws again instead of answering a root without a current filter.
TEST_F(LayerFilterTreeTest, AStoredTreeThatThrowsIsNotCachedHalfRead)
{
    for (const char16_t* key : {u"ACLYDICTIONARY", u"ACAD_LAYERFILTERS"})
    {
        SCOPED_TRACE(WzString(key).ansiChars());
        // Removes what the previous key left behind, so each round meets only its own form.
        manager()->saveFilters(make<WzLyRootFilter>().get(), nullptr);
        const WzDbDictionaryPtr pStored =
            newDictionaryIn(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get(), key);
        storeRecord(pStored.get(), chain({text(1, u"AcLyLayerFilter"), text(300, u"First")}));
        // Stored after a proper record, so in the current form the load has already read one
        // filter when it fails.
        pStored->setAt(WzString(u"*A"), WzDbDictionary::createObject().get());
        // One manager for both attempts, since the point is what it remembers after the first has
        // thrown.
        const auto pManager = manager();
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            SCOPED_TRACE(attempt);
            WzLyLayerFilterPtr pRoot, pCurrent;
            bool threw = false;
            try
            {
                (void)pManager->loadFilters(pRoot, pCurrent);
            }
            catch (const WzError&)
            {
                threw = true;
            }
            EXPECT_TRUE(threw);
            // Reached only when the expectation above has failed; it then also reports whether the
            // load answered without a current filter.
            if (!threw)
            {
                EXPECT_TRUE(pCurrent);
            }
        }
    }
}
} // namespace layer_filter_tree_test
