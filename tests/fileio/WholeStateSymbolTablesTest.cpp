// The symbol tables, the dimension style, viewport-entity header and viewport
// records, the link-table record, the sort-entities table, the id buffer, the
// dimension association and the long transaction file their whole state: undo,
// an aborted transaction and paging give them back as they were. A table
// comes back with its entry list exactly, erased and new entries included.

#include "support/WzTestdata.h"

#include "WholeStateFixture.h"

#include "database/objects/CAseDLPNTableRecord.h"
#include "database/objects/WzDbIdBuffer.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/registry/WzDbClassTree.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"

namespace whole_state_undo
{
class WholeStateSymbolTablesTest : public WholeStateTest
{
protected:
    // The table's entries in entry order, null and erased ones included.
    static std::vector<WzDbObjectId> entriesOf(const WzDbObjectId& tableId)
    {
        const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
        std::vector<WzDbObjectId> out;
        if (!pTable) return out;
        for (std::uint32_t i = 0; i < pTable->entryCount(); ++i) out.push_back(pTable->idAt(std::int16_t(i)));
        return out;
    }
    static bool tableHas(const WzDbObjectId& tableId, const char16_t* name)
    {
        const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
        return pTable && pTable->has(WzString(name));
    }
    // A new record of the class, named, added to the table.
    static WzDbObjectId addRecord(const WzDbObjectId& tableId, const WzRxClass* pClass, const char16_t* name)
    {
        WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForWrite).get());
        WzSmartPtr<WzDbSymbolTableRecord> pRecord = tryCast<WzDbSymbolTableRecord>(pClass->createObject().get());
        if (!pTable || !pRecord) return WzDbObjectId();
        pRecord->setName(WzString(name));
        return pTable->add(pRecord.get());
    }

    struct NewRecord
    {
        const char* what;
        WzDbObjectId (WzDbDatabase::*table)() const;
        WzRxClass* (*recordClass)();
        const char16_t* name;
    };
    static const std::vector<NewRecord>& newRecords()
    {
        static const std::vector<NewRecord> kRecords = {
            {"a block", &WzDbDatabase::blockTableId, &WzDbBlockTableRecord::desc, u"WS_NEW_BLOCK"},
            {"a layer", &WzDbDatabase::layerTableId, &WzDbLayerTableRecord::desc, u"WS_NEW_LAYER"},
            {"a linetype", &WzDbDatabase::linetypeTableId, &WzDbLinetypeTableRecord::desc, u"WS_NEW_LINETYPE"},
            {"a text style", &WzDbDatabase::textStyleTableId, &WzDbTextStyleTableRecord::desc, u"WS_NEW_STYLE"},
            {"a dimension style", &WzDbDatabase::dimStyleTableId, &WzDbDimStyleTableRecord::desc, u"WS_NEW_DIMSTYLE"},
        };
        return kRecords;
    }
};

// A record added in an undo group is taken out of its table by undo (the
// table's list exactly as before, the name no longer found) and put back by
// redo; the block table used to refuse the undo, not filing its whole state.
TEST_F(WholeStateSymbolTablesTest, UndoAndRedoOfANewRecordRestoreTheTableList)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    for (const NewRecord& record : newRecords())
    {
        SCOPED_TRACE(record.what);
        const WzDbObjectId tableId = (pDb->*record.table)();
        const std::vector<WzDbObjectId> before = entriesOf(tableId);
        pDb->startUndoRecord();
        const WzDbObjectId id = addRecord(tableId, record.recordClass(), record.name);
        ASSERT_FALSE(id.isNull());
        const std::vector<WzDbObjectId> added = entriesOf(tableId);
        ASSERT_EQ(added.size(), before.size() + 1);

        const auto [code, named] = unrestored([&] { pDb->undo(); });
        EXPECT_EQ(code, eOk);
        EXPECT_EQ(named, WzDbObjectId());
        EXPECT_EQ(entriesOf(tableId), before);
        EXPECT_FALSE(tableHas(tableId, record.name));

        EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
        EXPECT_EQ(entriesOf(tableId), added);
        EXPECT_TRUE(tableHas(tableId, record.name));
    }
}

// The same through a transaction that is aborted.
TEST_F(WholeStateSymbolTablesTest, AbortOfANewRecordRestoresTheTableList)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    for (const NewRecord& record : newRecords())
    {
        SCOPED_TRACE(record.what);
        const WzDbObjectId tableId = (pDb->*record.table)();
        const std::vector<WzDbObjectId> before = entriesOf(tableId);
        pDb->startTransaction();
        ASSERT_FALSE(addRecord(tableId, record.recordClass(), record.name).isNull());
        ASSERT_EQ(entriesOf(tableId).size(), before.size() + 1);
        const auto [code, named] = unrestored([&] { pDb->abortTransaction(); });
        EXPECT_EQ(pDb->numActiveTransactions(), 0);
        EXPECT_EQ(code, eOk);
        EXPECT_EQ(named, WzDbObjectId());
        EXPECT_EQ(entriesOf(tableId), before);
        EXPECT_FALSE(tableHas(tableId, record.name));
    }
}

// A table owns its records: an erased record keeps its entry through undo of
// a later change of the table and through a page of the table.
TEST_F(WholeStateSymbolTablesTest, ErasedRecordsKeepTheirEntries)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = pDb->layerTableId();
    // Erased in an undo group, the record is kept (undo may bring it back).
    pDb->startUndoRecord();
    const WzDbObjectId erased = addRecord(tableId, WzDbLayerTableRecord::desc(), u"WS_ERASED_LAYER");
    ASSERT_FALSE(erased.isNull());
    ASSERT_EQ(erased.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    const std::vector<WzDbObjectId> withErased = entriesOf(tableId);
    ASSERT_NE(std::find(withErased.begin(), withErased.end(), erased), withErased.end());

    pDb->startUndoRecord();
    ASSERT_FALSE(addRecord(tableId, WzDbLayerTableRecord::desc(), u"WS_LATER_LAYER").isNull());
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(entriesOf(tableId), withErased);

    auto erasedFound = [&] {
        const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
        return pTable->getAt(WzString(u"WS_ERASED_LAYER"), true);
    };
    EXPECT_EQ(erasedFound(), erased);
    EXPECT_TRUE(erased.open(WzDb::kForRead, true));

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(tableId);
    EXPECT_EQ(tableId.stub()->realObject(), nullptr);
    EXPECT_EQ(entriesOf(tableId), withErased);
    EXPECT_FALSE(tableHas(tableId, u"WS_ERASED_LAYER"));
    EXPECT_EQ(erasedFound(), erased);
}

// The dimension style table's style id list, which a file never carries,
// survives undo and paging.
TEST_F(WholeStateSymbolTablesTest, DimensionStyleIdListSurvivesUndoAndPaging)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = pDb->dimStyleTableId();
    ASSERT_FALSE(addRecord(tableId, WzDbDimStyleTableRecord::desc(), u"WS_LISTED_STYLE").isNull());
    auto styleIds = [&] {
        const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForRead);
        return static_cast<const WzDbDimStyleTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()))->m_styleIds;
    };
    const WzDbObjectIdArray listed = styleIds();
    ASSERT_GT(listed.length(), 0u);

    pDb->startUndoRecord();
    ASSERT_FALSE(addRecord(tableId, WzDbDimStyleTableRecord::desc(), u"WS_UNDONE_STYLE").isNull());
    EXPECT_EQ(styleIds().length(), listed.length() + 1);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_TRUE(styleIds() == listed);

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(tableId);
    EXPECT_EQ(tableId.stub()->realObject(), nullptr);
    EXPECT_TRUE(styleIds() == listed);
}

const WholeStateSymbolTablesTest::Kind kSymbolTableKinds[] = {
    {"the block table", "example_2018.dwg", "AcDbBlockTable", true},
    {"the layer table", "example_2018.dwg", "AcDbLayerTable", true},
    {"the linetype table", "example_2018.dwg", "AcDbLinetypeTable", true},
    {"the text style table", "example_2018.dwg", "AcDbTextStyleTable", true},
    {"the UCS table", "example_2018.dwg", "AcDbUCSTable", true},
    {"the view table", "example_2018.dwg", "AcDbViewTable", true},
    {"the viewport table", "example_2018.dwg", "AcDbViewportTable", true},
    {"the dimension style table", "example_2018.dwg", "AcDbDimStyleTable", true},
    {"the application table", "example_2018.dwg", "AcDbRegAppTable", true},
    {"the viewport-entity header table", "example_2000.dwg", "AcDbVXTable", true},
    {"a dimension style", "example_2018.dwg", "AcDbDimStyleTableRecord", true},
    {"a viewport-entity header", "example_2000.dwg", "AcDbVXTableRecord", true},
    {"a tiled viewport", "example_2018.dwg", "AcDbViewportTableRecord", true},
    {"a sort-entities table", "2013/gh44-error.dwg", "AcDbSortentsTable", true},
    {"a dimension association", "2013/gh44-error.dwg", "AcDbDimAssoc", true},
};

TEST_F(WholeStateSymbolTablesTest, UndoAndRedoRestoreEveryField)
{
    undoAndRedoRestoreEveryField(kSymbolTableKinds);
}

TEST_F(WholeStateSymbolTablesTest, AbortedTransactionRestoresEveryField)
{
    abortedTransactionRestoresEveryField(kSymbolTableKinds);
}

TEST_F(WholeStateSymbolTablesTest, PagedOutObjectsComeBackWhole)
{
    pagedOutObjectsComeBackWhole(kSymbolTableKinds);
}

TEST_F(WholeStateSymbolTablesTest, EveryObjectComesBackFromItsUndoAndPageRecords)
{
    // A class met once in a drawing is changed to a new object's state: the
    // viewport record, alone in each drawing, would then have no name to file
    // (it is in the kinds above).
    everyObjectComesBackFromItsUndoAndPageRecords(
        {"AcDbBlockTable", "AcDbLayerTable", "AcDbLinetypeTable", "AcDbTextStyleTable", "AcDbViewportTable",
         "AcDbDimStyleTable", "AcDbRegAppTable", "AcDbDimStyleTableRecord", "AcDbSortentsTable", "AcDbDimAssoc"},
        {"2013/gh44-error.dwg"});
    everyObjectComesBackFromItsUndoAndPageRecords({"AcDbVXTable", "AcDbVXTableRecord"}, {"example_2000.dwg"});
}

// Classes no shared drawing holds: an object of each, every field set, is
// changed in an undo group, in an aborted transaction and paged out, and comes
// back with what it files and what it holds in memory only.
TEST_F(WholeStateSymbolTablesTest, ObjectsBuiltInTheTestComeBackWhole)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId owner = pDb->namedObjectsDictionaryId();
    const WzDbObjectId layer0 = pDb->layerZeroId();
    const WzDbObjectId model = pDb->modelSpaceBlockId();

    // An id buffer listing an erased object among live ones.
    WzSmartPtr<WzDbIdBuffer> pBuffer = WzDbIdBuffer::createObject();
    const WzDbObjectId erasedLayer = addRecord(pDb->layerTableId(), WzDbLayerTableRecord::desc(), u"WS_BUFFERED");
    ASSERT_EQ(erasedLayer.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    pBuffer->appendId(layer0);
    pBuffer->appendId(erasedLayer);
    pBuffer->appendId(model);
    static_cast<WzDbIdBufferImpl*>(WzDbObjectImpl::getImpl(pBuffer.get()))->m_dwgByte = 7;
    const WzDbObjectId bufferId = pDb->addObject(pBuffer.get(), owner);
    pBuffer.release();

    const WzDbObjectId linkId = pDb->addObject(CAseDLPNTableRecord::createObject().get(), owner);

    // A long transaction with a work set, an id map and its blocks and layer.
    WzSmartPtr<WzDbLongTransaction> pTransaction = WzDbLongTransaction::createObject();
    {
        auto& m = *static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(pTransaction.get()));
        m.m_workSet[layer0] = WzDbLongTransactionImpl::kPrimary | WzDbLongTransactionImpl::kInPlace;
        m.m_workSet[erasedLayer] = WzDbLongTransactionImpl::kRemoved | WzDbLongTransactionImpl::kWasNew;
        m.m_idMap[layer0] = erasedLayer;
        m.m_idMap[model] = layer0;
        m.m_type = 2;
        m.m_originBlock = model;
        m.m_destinationBlock = pDb->paperSpaceBlockId();
        m.m_lockBlockReference = bufferId;
        m.m_previousLayer = layer0;
    }
    const WzDbObjectId transactionId = pDb->addObject(pTransaction.get(), owner);
    pTransaction.release();

    // What the long transaction holds, member by member.
    auto heldTransaction = [&] {
        const WzDbObjectPtr p = transactionId.openOrThrow(WzDb::kForRead);
        const auto& m = *static_cast<const WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(p.get()));
        auto h = [](const WzDbObjectId& id) { return id.isNull() ? std::string("0") : std::to_string(id.handleRef().value()); };
        std::string out = std::to_string(m.m_type);
        for (const auto& entry : m.m_workSet) out += " w" + h(entry.first) + ":" + std::to_string(entry.second);
        for (const auto& entry : m.m_idMap)
            out += " m" + h(entry.first) + ">" + h(entry.second);
        for (const WzDbObjectId* pId : {&m.m_originBlock, &m.m_destinationBlock, &m.m_lockBlockReference, &m.m_previousLayer})
            out += " " + h(*pId);
        return out;
    };
    // A change of each object's own data (and of its extended data).
    auto changeObject = [&](const WzDbObjectId& id) {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        if (auto* pIds = dynamic_cast<WzDbIdBuffer*>(p.get())) pIds->appendId(owner);
        if (dynamic_cast<WzDbLongTransaction*>(p.get()))
        {
            // The write-open step a modifier runs, which records the undo.
            p->requireWriteOpen();
            auto& m = *static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(p.get()));
            m.m_workSet.erase(layer0);
            m.m_idMap.clear();
            m.m_type = 0;
            m.m_previousLayer = WzDbObjectId();
        }
        WzResBufPtr pApp = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        pApp->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"changed")).get());
        p->setXData(pApp.get());
    };
    auto state = [&](const WzDbObjectId& id) {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
        return inMemoryState(pDb, p.get()) + (id == transactionId ? heldTransaction() : std::string());
    };

    for (const WzDbObjectId& id : {bufferId, linkId, transactionId})
    {
        SCOPED_TRACE(wztest::narrow(id.openOrThrow(WzDb::kForRead)->dynamicClass()->className()));
        EXPECT_TRUE(id.openOrThrow(WzDb::kForRead)->filesWholeState());
        const std::string before = state(id);

        pDb->startUndoRecord();
        changeObject(id);
        const std::string changed = state(id);
        ASSERT_NE(changed, before);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(state(id), before);
        EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
        EXPECT_EQ(state(id), changed);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(state(id), before);

        pDb->startTransaction();
        changeObject(id);
        ASSERT_NE(state(id), before);
        EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
        EXPECT_EQ(state(id), before);

        WzStaticRxObject<MemoryPageController> controller(pDb);
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        pPager->pageOut(id);
        EXPECT_EQ(id.stub()->realObject(), nullptr);
        EXPECT_EQ(state(id), before);
    }
}

} // namespace whole_state_undo
