// Aborted transactions and undo over tables: a table changed while undo
// recording was suspended, what an abort leaves on the objects it closes
// (nested, erased, downgraded), a table made in a new drawing with merged
// cells, a break and a fragment, the tables of drawings of other releases
// brought back by undo, abort and paging, and a pick at a point that is not
// finite.

#include "WholeStateFixture.h"

#include <cmath>
#include <limits>

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/text/WzDbText.h"

namespace whole_state_undo
{
class TableAbortTest : public WholeStateTest
{
protected:
    static WzDbObjectId firstTable(WzDbDatabase* pDb)
    {
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDbTable", true});
        return ids.empty() ? WzDbObjectId() : ids[0];
    }

    static void changeCell(const WzDbObjectId& tableId, const char16_t* text)
    {
        const WzDbObjectPtr p = tableId.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbTable*>(p.get())->setTextString(1, 0, WzString(text));
    }

    static WzString cellText(const WzDbObjectId& tableId)
    {
        const WzDbObjectPtr p = tableId.openOrThrow(WzDb::kForRead);
        return static_cast<const WzDbTable*>(p.get())->textString(1, 0);
    }

    // Whether the object still closes as the end of an undo.
    static bool undoing(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
        return p->isUndoing();
    }

    // The entities of the table's block, each by its stub and erase state.
    static std::string blockOf(const WzDbObjectId& tableId)
    {
        const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForRead, true);
        const WzDbObjectId blockId = static_cast<const WzDbTable*>(pTable.get())->blockTableRecord();
        const WzDbObjectPtr pBlock = blockId.openOrThrow(WzDb::kForRead, true);
        const WzDbObjectIdArray entities =
            static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock.get()))->ids();
        std::string s;
        for (const WzDbObjectId& id : entities)
            s += std::to_string(reinterpret_cast<std::uintptr_t>(id.stub())) + (id.isErased() ? "e," : "l,");
        return s;
    }

    std::string tableState(WzDbDatabase* pDb, const WzDbObjectId& tableId)
    {
        return stateOf(pDb, tableId) + '\x03' + inMemoryState(pDb, tableId.openOrThrow(WzDb::kForRead, true).get()) +
               '\x03' + blockOf(tableId);
    }

    // The state once the writers' first-time fills have happened.
    std::string settledTableState(WzDbDatabase* pDb, const WzDbObjectId& tableId)
    {
        tableState(pDb, tableId);
        return tableState(pDb, tableId);
    }
};

// A change made while undo recording was suspended has no record: the abort
// cannot give it back, so the table keeps it and its close regenerates the
// block from the kept cells, as a commit would, instead of closing as the end
// of an undo with a block that shows the old text.
TEST_F(TableAbortTest, AChangeMadeWhileRecordingWasSuspendedIsKeptWithItsBlock)
{
    WzDbDatabase* pDb = drawing("2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = firstTable(pDb);
    ASSERT_FALSE(tableId.isNull());
    const std::string block = blockOf(tableId);
    pDb->startUndoRecord();
    pDb->startTransaction();
    pDb->suspendUndoRecording(true);
    changeCell(tableId, u"unrecorded");
    pDb->suspendUndoRecording(false);
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(cellText(tableId), WzString(u"unrecorded"));
    EXPECT_FALSE(undoing(tableId));
    EXPECT_NE(blockOf(tableId), block);
}

// Whatever the transaction did to the table, the abort brings it back and
// leaves no object closing as the end of an undo: the next edit regenerates
// the block as any edit does.
TEST_F(TableAbortTest, AnAbortLeavesNoObjectUndoing)
{
    WzDbDatabase* pDb = drawing("2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = firstTable(pDb);
    ASSERT_FALSE(tableId.isNull());
    const std::vector<WzDbObjectId> texts = objectsOf(pDb, {"", "", "AcDbText", true});
    const WzDbObjectId textId = texts.empty() ? WzDbObjectId() : texts[0];
    const std::string before = settledTableState(pDb, tableId);
    const std::string textBefore = textId.isNull() ? std::string() : settledStateOf(pDb, textId);

    struct Case
    {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"changed", [&] { changeCell(tableId, u"aborted"); }},
        {"nested, inner aborted and inner ended",
         [&] {
             changeCell(tableId, u"outer");
             pDb->startTransaction();
             changeCell(tableId, u"inner");
             EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
             EXPECT_EQ(cellText(tableId), WzString(u"outer"));
             pDb->startTransaction();
             changeCell(tableId, u"inner ended");
             pDb->endTransaction();
         }},
        {"erased",
         [&] {
             const WzDbObjectPtr p = tableId.openOrThrow(WzDb::kForWrite);
             EXPECT_EQ(p->erase(), eOk);
         }},
        {"changed, then downgraded",
         [&] {
             const WzDbObjectPtr p = tableId.openOrThrow(WzDb::kForWrite);
             static_cast<WzDbTable*>(p.get())->setTextString(1, 0, WzString(u"downgraded"));
             p->downgradeOpen();
         }},
        {"read, and a text changed",
         [&] {
             tableId.openOrThrow(WzDb::kForRead);
             if (textId.isNull()) return;
             const WzDbObjectPtr p = textId.openOrThrow(WzDb::kForWrite);
             static_cast<WzDbText*>(p.get())->setTextString(WzString(u"aborted"));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        pDb->startUndoRecord();
        pDb->startTransaction();
        c.run();
        const auto [code, named] = unrestored([&] { pDb->abortTransaction(); });
        EXPECT_EQ(code, eOk);
        EXPECT_EQ(named, WzDbObjectId());
        EXPECT_FALSE(tableId.isErased());
        EXPECT_FALSE(undoing(tableId));
        EXPECT_EQ(tableState(pDb, tableId), before);
        if (!textId.isNull())
        {
            EXPECT_FALSE(undoing(textId));
            EXPECT_EQ(stateOf(pDb, textId), textBefore);
        }
    }
    const std::string block = blockOf(tableId);
    pDb->startUndoRecord();
    changeCell(tableId, u"after");
    EXPECT_NE(blockOf(tableId), block);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(tableState(pDb, tableId), before);
}

// A table made in a new drawing, with a content, a merged range, a break, a
// fragment and a sub-selection, comes back from undo, an abort that also
// erases the fragment, and paging; a copy made in an aborted transaction
// names none of its source's objects and is erased again.
TEST_F(TableAbortTest, AHandMadeTableWithMergedCellsAndABreakComesBack)
{
    const WzDbDatabasePtr pDb = newDrawing();
    pDb->suspendUndoRecording(false);
    WzDbObjectId tableId, fragmentId;
    {
        const WzSmartPtr<WzDbTable> pTable = WzDbTable::createObject();
        auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
        const int rows = 5, columns = 3;
        p->tableStyleId = pDb->currentTableStyleId();
        p->numRows = rows;
        p->numColumns = columns;
        for (int r = 0; r < rows; ++r) p->rowHeights.append(0.5);
        for (int c = 0; c < columns; ++c) p->columnWidths.append(3.0);
        p->resizeLegacyCells(rows, columns);
        const WzDbTableContentPtr pContent = WzDbTableContent::createObject();
        pContent->setSize(rows, columns);
        pContent->setTableStyleId(p->tableStyleId);
        p->content = pContent;
        tableId = pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
        const WzSmartPtr<WzDbTable> pFragment = WzDbTable::createObject();
        fragmentId = pDb->addObject(pFragment.get(), pDb->modelSpaceBlockId());
    }
    {
        const WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForWrite);
        auto* pTable = static_cast<WzDbTable*>(pObject.get());
        pTable->setTextString(1, 0, WzString(u"a"));
        pTable->mergeCells(2, 3, 1, 2);
        auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
        p->breakOptions = 0x3;
        WzTableBreakHeight height;
        height.height = 1.0;
        height.offset = WzGeVector3d(10.0, 0.0, 0.0);
        p->breakHeights.append(height);
        p->fragmentTableIds.append(fragmentId);
        const std::int32_t selection[4] = {1, 1, 0, 0};
        for (int i = 0; i < 4; ++i) p->subSelection[i] = selection[i];
        p->stateFlags |= 0x1;
    }
    const std::string before = settledTableState(pDb.get(), tableId);

    pDb->startUndoRecord();
    changeCell(tableId, u"undone");
    {
        const WzDbObjectPtr p = tableId.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbTable*>(p.get())->unmergeCells(2, 3, 1, 2);
        static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(p.get()))->fragmentTableIds.setLogicalLength(0);
    }
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(tableState(pDb.get(), tableId), before);

    pDb->startUndoRecord();
    pDb->startTransaction();
    changeCell(tableId, u"aborted");
    EXPECT_EQ(fragmentId.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_FALSE(fragmentId.isErased());
    EXPECT_EQ(tableState(pDb.get(), tableId), before);

    WzStaticRxObject<MemoryPageController> controller(pDb.get());
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(tableId);
    EXPECT_EQ(tableId.stub()->realObject(), nullptr);
    EXPECT_EQ(tableState(pDb.get(), tableId), before);

    WzDbObjectId copyId;
    pDb->startUndoRecord();
    pDb->startTransaction();
    {
        const WzSmartPtr<WzDbTable> pCopy = WzDbTable::createObject();
        pCopy->copyContentsFrom(tableId.openOrThrow(WzDb::kForRead).get());
        const auto* p = static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pCopy.get()));
        EXPECT_TRUE(p->fragmentTableIds.isEmpty());
        EXPECT_TRUE(p->contentObjectId.isNull());
        EXPECT_TRUE(p->tableGeometryId.isNull());
        copyId = pDb->addObject(pCopy.get(), pDb->modelSpaceBlockId());
    }
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_TRUE(copyId.isErased());
    EXPECT_FALSE(undoing(copyId));
    EXPECT_EQ(tableState(pDb.get(), tableId), before);
}

// The tables of releases and forms the other table tests do not read: a cell
// change undone, redone and undone, aborted, paged out, and changed, paged
// out and undone.
TEST_F(TableAbortTest, TablesOfOtherReleasesComeBackFromUndoAbortAndPaging)
{
    for (const char* name : {"example_r14.dwg", "example_2010.dwg", "example_2013.dxf"})
    {
        SCOPED_TRACE(name);
        WzDbDatabase* pDb = drawing(name);
        ASSERT_TRUE(pDb);
        const WzDbObjectId tableId = firstTable(pDb);
        ASSERT_FALSE(tableId.isNull());
        const std::string before = settledTableState(pDb, tableId);

        pDb->startUndoRecord();
        changeCell(tableId, u"undone");
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(tableState(pDb, tableId), before);
        EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
        EXPECT_EQ(cellText(tableId), WzString(u"undone"));
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(tableState(pDb, tableId), before);

        pDb->startUndoRecord();
        pDb->startTransaction();
        changeCell(tableId, u"aborted");
        EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
        EXPECT_EQ(tableState(pDb, tableId), before);

        WzStaticRxObject<MemoryPageController> controller(pDb);
        const auto pPager = WzDbPager::create(&controller);
        ASSERT_TRUE(pPager);
        pPager->pageOut(tableId);
        EXPECT_EQ(tableState(pDb, tableId), before);
        pDb->startUndoRecord();
        changeCell(tableId, u"paged");
        const std::string changed = tableState(pDb, tableId);
        pPager->pageOut(tableId);
        EXPECT_EQ(tableId.stub()->realObject(), nullptr);
        EXPECT_EQ(tableState(pDb, tableId), changed);
        pPager->pageOut(tableId);
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(tableState(pDb, tableId), before);
    }
}

// A pick at a point that is not finite (or that is not finite in the table's
// frame) misses and keeps the last hit point: the page of the table then
// reads back, and undo of a later change gives it back.
TEST_F(TableAbortTest, APickAtAPointThatIsNotFiniteLeavesTheTablePageable)
{
    WzDbDatabase* pDb = drawing("2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = firstTable(pDb);
    ASSERT_FALSE(tableId.isNull());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const WzGePoint3d picks[] = {WzGePoint3d(nan, 0.0, 0.0), WzGePoint3d(0.0, inf, 0.0), WzGePoint3d(1e308, -1e308, 0.0),
                                 WzGePoint3d(0.0, 0.0, -inf)};
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    for (const WzGePoint3d& pick : picks)
    {
        SCOPED_TRACE(std::to_string(pick.x) + "," + std::to_string(pick.y) + "," + std::to_string(pick.z));
        WzGePoint3d last;
        {
            const WzDbObjectPtr p = tableId.openOrThrow(WzDb::kForRead);
            std::int32_t row = 0, column = 0;
            static_cast<const WzDbTable*>(p.get())->hitTest(pick, WzGeVector3d(0.0, 0.0, -1.0), 0.0, 0.0, row, column);
            last = static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(p.get()))->lastHitPoint;
        }
        EXPECT_TRUE(std::isfinite(last.x) && std::isfinite(last.y) && std::isfinite(last.z));
        const std::string before = settledTableState(pDb, tableId);
        pPager->pageOut(tableId);
        EXPECT_EQ(tableId.stub()->realObject(), nullptr);
        WzDbObjectPtr p;
        EXPECT_EQ(tableId.openObject(p, WzDb::kForRead), eOk);
        p.release();
        EXPECT_EQ(tableState(pDb, tableId), before);
        pDb->startUndoRecord();
        changeCell(tableId, u"picked");
        EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
        EXPECT_EQ(tableState(pDb, tableId), before);
    }
}
} // namespace whole_state_undo
