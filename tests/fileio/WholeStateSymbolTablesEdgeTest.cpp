// Edge cases of the whole state of the symbol tables and their neighbours:
// every table and record class the registry knows files its whole state; the
// draw order (entities sharing a sort handle, places reassigned) survives
// paging and undo; damaged held-state tails of undo and page records end in
// a clean error; nested, renamed, erased and many records come back level by
// level; a dimension association outlives the erase of its dimension.

#include "support/WzTestdata.h"

#include "WholeStateFixture.h"

#include <limits>

#include "database/curves/WzDbLine.h"
#include "database/leaders/WzDbDimAssoc.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbPlaceholders.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/tablevalues/WzValue.h"

namespace whole_state_undo
{
class WholeStateSymbolTablesEdgeTest : public WholeStateTest
{
protected:
    static WzDbObjectId addLayer(WzDbDatabase* pDb, const char16_t* name)
    {
        WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForWrite).get());
        WzSmartPtr<WzDbLayerTableRecord> pRecord = WzDbLayerTableRecord::createObject();
        pRecord->setName(WzString(name));
        return pTable->add(pRecord.get());
    }
    static bool hasLayer(WzDbDatabase* pDb, const char16_t* name)
    {
        const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForRead).get());
        return pTable->has(WzString(name));
    }
    // The object's page record.
    static std::string pageRecord(WzDbDatabase* pDb, const WzDbObject* pObject)
    {
        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
        pObject->writeDwgFields(&page);
        return streamBytes(page.stream());
    }
    // Reads a page record into a new object of the class: the code thrown, or
    // 0 when the read ends well.
    static WzResult readPageRecord(WzDbDatabase* pDb, const WzRxClass* pClass, const std::string& bytes)
    {
        WzMemoryStreamPtr pStream = newMemoryStream();
        if (!bytes.empty()) pStream->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        pStream->rewind();
        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(pStream.get(), pDb);
        WzSmartPtr<WzDbObject> pObject = tryCast<WzDbObject>(pClass->createObject().get());
        return wztest::thrownCode([&] { pObject->readDwgFields(&page); });
    }
    static void putInt32(std::string& bytes, std::size_t at, std::int32_t value)
    {
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(std::uint32_t(value) >> (8 * i));
    }
};

// Every class of the registry makes a live object; every table and table
// record class that builds one files its whole state: undo, abort and paging
// can stand for it.
TEST_F(WholeStateSymbolTablesEdgeTest, EveryTableAndRecordClassFilesItsWholeState)
{
    int checked = 0;
    for (unsigned i = 0; i < WzDbClass::kCount; ++i)
    {
        WzRxClass* pClass = wzDbClassDesc(static_cast<WzDbClass::Id>(i));
        if (!pClass) continue;
        const std::string name = wztest::narrow(pClass->className());
        const WzRxObjectPtr pMade = pClass->createObject();
        // The creator's pointer is the object's one reference (a database is
        // also held by the open-database list).
        if (pMade && !dynamic_cast<const WzDbDatabase*>(pMade.get()))
        {
            EXPECT_EQ(pMade->referenceCount(), 1u) << name;
        }
        const auto* pObject = dynamic_cast<const WzDbObject*>(pMade.get());
        if (!pObject || dynamic_cast<const WzDbPlaceholderObject*>(pObject)) continue;
        if (!dynamic_cast<const WzDbSymbolTable*>(pObject) && !dynamic_cast<const WzDbSymbolTableRecord*>(pObject))
            continue;
        ++checked;
        EXPECT_TRUE(pObject->filesWholeState()) << name;
    }
    EXPECT_GE(checked, 20);
}
// The value classes the registry lists make objects that live on with the
// pointer their creation gives (they were freed when it returned).
TEST_F(WholeStateSymbolTablesEdgeTest, RegisteredValueClassesMakeLiveObjects)
{
    for (const WzRxClass* pClass : {WzValue::desc(), WzFieldValue::desc()})
    {
        SCOPED_TRACE(wztest::narrow(pClass->className()));
        const WzRxObjectPtr pMade = pClass->createObject();
        ASSERT_TRUE(pMade);
        EXPECT_EQ(pMade->referenceCount(), 1u);
        const auto* pValue = dynamic_cast<const WzValue*>(pMade.get());
        ASSERT_NE(pValue, nullptr);
        EXPECT_FALSE(pValue->isValid());
    }
}

// Entities moved under one sort handle are drawn in the order they were
// moved; a page and an undo record of the table keep that order.
TEST_F(WholeStateSymbolTablesEdgeTest, SharedSortHandleKeepsItsOrderThroughPagingAndUndo)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    WzSmartPtr<WzDbBlockTable> pBlocks = tryCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
    WzSmartPtr<WzDbBlockTableRecord> pNew = WzDbBlockTableRecord::createObject();
    pNew->setName(WzString(u"WS_SHARED_SORT_HANDLE"));
    const WzDbObjectId blockId = pBlocks->add(pNew.get());
    pBlocks.release();
    std::vector<WzDbObjectId> lines;
    {
        WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
        for (int i = 0; i < 4; ++i)
        {
            WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            pLine->setEndPoint(WzGePoint3d(i + 1, 0, 0));
            lines.push_back(pBlock->appendEntity(pLine.get()));
        }
    }
    auto drawOrder = [&] {
        WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
        WzDbObjectIdArray ids;
        pBlock->sortentsTable(false)->drawOrderOfBlock(ids);
        return std::vector<WzDbObjectId>(ids.begin(), ids.end());
    };
    WzDbObjectId tableId;
    {
        WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
        WzSmartPtr<WzDbSortentsTable> pTable = pBlock->sortentsTable(true);
        ASSERT_TRUE(pTable);
        tableId = pTable->objectId();
        // Moved in falling handle order under the first line's handle.
        const std::uint64_t under = lines[0].handleRef().value();
        pTable->setSortHandle(lines[3], under);
        pTable->setSortHandle(lines[2], under);
    }
    const std::vector<WzDbObjectId> moved = drawOrder();
    ASSERT_EQ(moved, (std::vector<WzDbObjectId>{lines[0], lines[3], lines[2], lines[1]}));

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(tableId);
    ASSERT_EQ(tableId.stub()->realObject(), nullptr);
    EXPECT_EQ(drawOrder(), moved);

    auto moveLast = [&] {
        tryCast<WzDbSortentsTable>(tableId.openOrThrow(WzDb::kForWrite).get())
            ->setSortHandle(lines[3], lines[1].handleRef().value());
        ASSERT_EQ(drawOrder(), (std::vector<WzDbObjectId>{lines[0], lines[2], lines[1], lines[3]}));
    };
    pDb->startUndoRecord();
    moveLast();
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(drawOrder(), moved);

    pDb->startTransaction();
    moveLast();
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(drawOrder(), moved);

    // Places reassigned: undo gives the old order, redo the new one, and a
    // page of the reordered table keeps it.
    const std::vector<WzDbObjectId> reordered{lines[1], lines[3], lines[2], lines[0]};
    pDb->startUndoRecord();
    {
        WzDbObjectIdArray ids;
        for (const WzDbObjectId& id : reordered) ids.append(id);
        tryCast<WzDbSortentsTable>(tableId.openOrThrow(WzDb::kForWrite).get())->reorderWithinSlots(ids);
    }
    ASSERT_EQ(drawOrder(), reordered);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(drawOrder(), moved);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(drawOrder(), reordered);
    pPager->pageOut(tableId);
    EXPECT_EQ(drawOrder(), reordered);
}
// Held-state tails cut short, or with counts that are negative or larger
// than the record, end in an error; the lists grow only as entries are read.
TEST_F(WholeStateSymbolTablesEdgeTest, DamagedHeldStateTailsEndInAnError)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    WzSmartPtr<WzDbLongTransaction> pTransaction = WzDbLongTransaction::createObject();
    {
        auto& m = *static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(pTransaction.get()));
        m.m_workSet[pDb->layerZeroId()] = WzDbLongTransactionImpl::kPrimary;
        m.m_idMap[pDb->layerZeroId()] = pDb->modelSpaceBlockId();
        m.m_type = 1;
        m.m_savedCurrentLayer = pDb->layerZeroId();
    }
    const WzDbObjectPtr pDimStyles = pDb->dimStyleTableId().openOrThrow(WzDb::kForRead);
    const std::uint32_t styles =
        static_cast<const WzDbDimStyleTableImpl*>(WzDbObjectImpl::getImpl(pDimStyles.get()))->m_styleIds.length();
    ASSERT_GT(styles, 0u);

    struct Case
    {
        const char* what;
        const WzDbObject* object;
        std::size_t tail;      // bytes of the held state at the record's end
        std::size_t countAt;   // offset of a count from the record's end
        bool entriesEndRecord; // nothing follows the counted entries
    };
    const Case cases[] = {
        {"the long transaction's work set", pTransaction.get(), 4 + 9 + 32 + 4 + 8 + 4 + 16, 4 + 9 + 32 + 4 + 8 + 4 + 16, false},
        {"the long transaction's id map", pTransaction.get(), 4 + 9 + 32 + 4 + 8 + 4 + 16, 4 + 16, true},
        {"the dimension style table's style ids", pDimStyles.get(), 4 + 8 * std::size_t(styles), 4 + 8 * std::size_t(styles), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string whole = pageRecord(pDb, c.object);
        ASSERT_GE(whole.size(), c.tail);
        ASSERT_EQ(readPageRecord(pDb, c.object->dynamicClass(), whole), 0);
        for (std::size_t cut = whole.size() - c.tail; cut < whole.size(); ++cut)
            EXPECT_NE(readPageRecord(pDb, c.object->dynamicClass(), whole.substr(0, cut)), 0) << cut;
        // An in-memory record holds ids as the process's own values: a count
        // larger than the record is met only where nothing follows the
        // entries, so the read runs into the record's end.
        for (const std::int32_t count : {-1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()})
        {
            if (count > 0 && !c.entriesEndRecord) continue;
            std::string damaged = whole;
            putInt32(damaged, whole.size() - c.countAt, count);
            EXPECT_NE(readPageRecord(pDb, c.object->dynamicClass(), damaged), 0) << count;
        }
    }
}
// Records added in nested transactions, added and erased in one undo group,
// and added to a table that was paged out: abort and undo take out what each
// level added and leave the rest.
TEST_F(WholeStateSymbolTablesEdgeTest, NestedAndPagedChangesOfATableUndoLevelByLevel)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = pDb->layerTableId();
    auto entries = [&] {
        const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
        std::vector<WzDbObjectId> out;
        for (std::uint32_t i = 0; i < pTable->entryCount(); ++i) out.push_back(pTable->idAt(std::int16_t(i)));
        return out;
    };
    const std::vector<WzDbObjectId> before = entries();

    pDb->startTransaction();
    ASSERT_FALSE(addLayer(pDb, u"WS_OUTER").isNull());
    const std::vector<WzDbObjectId> outer = entries();
    pDb->startTransaction();
    ASSERT_FALSE(addLayer(pDb, u"WS_INNER").isNull());
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(entries(), outer);
    EXPECT_TRUE(hasLayer(pDb, u"WS_OUTER"));
    EXPECT_FALSE(hasLayer(pDb, u"WS_INNER"));
    // The inner name is free again.
    EXPECT_FALSE(addLayer(pDb, u"WS_INNER").isNull());
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(entries(), before);
    EXPECT_FALSE(hasLayer(pDb, u"WS_OUTER"));
    EXPECT_FALSE(hasLayer(pDb, u"WS_INNER"));

    // Added and erased in one group, then the same name again in the next.
    pDb->startUndoRecord();
    const WzDbObjectId gone = addLayer(pDb, u"WS_ADDED_AND_ERASED");
    ASSERT_EQ(gone.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    EXPECT_FALSE(hasLayer(pDb, u"WS_ADDED_AND_ERASED"));
    const std::vector<WzDbObjectId> erasedOne = entries();
    pDb->startUndoRecord();
    ASSERT_FALSE(addLayer(pDb, u"WS_ADDED_AND_ERASED").isNull());
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(entries(), erasedOne);
    EXPECT_FALSE(hasLayer(pDb, u"WS_ADDED_AND_ERASED"));
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(entries(), erasedOne);
    EXPECT_FALSE(hasLayer(pDb, u"WS_ADDED_AND_ERASED"));

    // Paged out, then a record added in a group: undo gives the list back, and
    // a second page-out and page-in keeps it.
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(tableId);
    ASSERT_EQ(tableId.stub()->realObject(), nullptr);
    pDb->startUndoRecord();
    ASSERT_FALSE(addLayer(pDb, u"WS_AFTER_PAGING").isNull());
    EXPECT_TRUE(hasLayer(pDb, u"WS_AFTER_PAGING"));
    pPager->pageOut(tableId);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(entries(), erasedOne);
    EXPECT_FALSE(hasLayer(pDb, u"WS_AFTER_PAGING"));
    pPager->pageOut(tableId);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_TRUE(hasLayer(pDb, u"WS_AFTER_PAGING"));
}
// A dimension association whose dimension is erased pages out and in, and
// comes back through undo of the erase, as it was.
TEST_F(WholeStateSymbolTablesEdgeTest, DimensionAssociationWithItsDimensionErased)
{
    WzDbDatabase* pDb = drawing("2013/gh44-error.dwg");
    ASSERT_TRUE(pDb);
    const Kind kind{"a dimension association", "2013/gh44-error.dwg", "AcDbDimAssoc", true};
    const std::vector<WzDbObjectId> assocs = objectsOf(pDb, kind);
    ASSERT_FALSE(assocs.empty());
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    int checked = 0;
    for (const WzDbObjectId& assocId : assocs)
    {
        const WzDbObjectId dimensionId =
            tryCast<WzDbDimAssoc>(assocId.openOrThrow(WzDb::kForRead).get())->dimension();
        if (dimensionId.isNull() || dimensionId.isErased()) continue;
        auto state = [&] { return inMemoryState(pDb, assocId.openOrThrow(WzDb::kForRead, true).get()); };
        const std::string before = state();
        pDb->startUndoRecord();
        ASSERT_EQ(dimensionId.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
        const std::string erased = state();
        pPager->pageOut(assocId);
        EXPECT_EQ(assocId.stub()->realObject(), nullptr);
        EXPECT_EQ(state(), erased);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_FALSE(dimensionId.isErased());
        EXPECT_EQ(state(), before);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
// A record renamed in an undo group is found by its old name again after
// undo, and by its new one after redo, also with the table paged between.
TEST_F(WholeStateSymbolTablesEdgeTest, RenamedRecordIsFoundByItsNameAfterUndo)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId id = addLayer(pDb, u"WS_OLD_NAME");
    ASSERT_FALSE(id.isNull());
    ASSERT_FALSE(addLayer(pDb, u"WS_ZZ_NEIGHBOUR").isNull());
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    for (const bool paged : {false, true})
    {
        SCOPED_TRACE(paged ? "paged" : "resident");
        pDb->startUndoRecord();
        tryCast<WzDbSymbolTableRecord>(id.openOrThrow(WzDb::kForWrite).get())->setName(WzString(u"A_WS_NEW_NAME"));
        EXPECT_TRUE(hasLayer(pDb, u"A_WS_NEW_NAME"));
        if (paged) pPager->pageOut(pDb->layerTableId());
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_TRUE(hasLayer(pDb, u"WS_OLD_NAME"));
        EXPECT_FALSE(hasLayer(pDb, u"A_WS_NEW_NAME"));
        EXPECT_TRUE(hasLayer(pDb, u"WS_ZZ_NEIGHBOUR"));
        if (paged) pPager->pageOut(pDb->layerTableId());
        EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
        EXPECT_TRUE(hasLayer(pDb, u"A_WS_NEW_NAME"));
        EXPECT_FALSE(hasLayer(pDb, u"WS_OLD_NAME"));
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_TRUE(hasLayer(pDb, u"WS_OLD_NAME"));
    }
}
// Many records added in one group, some erased again, with the table paged
// out between: undo, redo and abort give each list and name back.
TEST_F(WholeStateSymbolTablesEdgeTest, ManyRecordsComeAndGoTogether)
{
    WzDbDatabase* pDb = drawing("example_2018.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = pDb->layerTableId();
    auto entries = [&] {
        const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
        return pTable->entryCount();
    };
    auto name = [](int i) {
        std::u16string text = u"WS_MANY_";
        for (const char c : std::to_string(i)) text += char16_t(c);
        return text;
    };
    const std::uint32_t before = entries();
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    constexpr int kCount = 300;
    auto addMany = [&] {
        for (int i = 0; i < kCount; ++i)
        {
            const WzDbObjectId id = addLayer(pDb, name(i).c_str());
            ASSERT_FALSE(id.isNull());
            if (i % 3 == 0)
            {
                ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
            }
        }
    };
    auto found = [&] {
        int n = 0;
        for (int i = 0; i < kCount; ++i) n += hasLayer(pDb, name(i).c_str()) ? 1 : 0;
        return n;
    };
    pDb->startUndoRecord();
    addMany();
    EXPECT_EQ(entries(), before + kCount);
    EXPECT_EQ(found(), kCount - kCount / 3);
    pPager->pageOut(tableId);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(found(), 0);
    pPager->pageOut(tableId);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(entries(), before + kCount);
    EXPECT_EQ(found(), kCount - kCount / 3);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);

    pDb->startTransaction();
    addMany();
    pPager->pageOut(tableId);
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(found(), 0);
}
} // namespace whole_state_undo
