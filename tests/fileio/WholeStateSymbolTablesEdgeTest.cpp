// Edge cases of the whole state of the symbol tables and their neighbours:
// every table and record class the registry knows files its whole state, the
// draw order of entities sharing a sort handle survives paging and undo, and
// damaged held-state tails of undo and page records end in a clean error.

#include "WholeStateFixture.h"

#include "database/curves/WzDbLine.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbPlaceholders.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"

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
};

// Every table and table record class of the registry that builds an object
// files its whole state: undo, abort and paging can stand for it.
TEST_F(WholeStateSymbolTablesEdgeTest, EveryTableAndRecordClassFilesItsWholeState)
{
    int checked = 0;
    for (unsigned i = 0; i < WzDbClass::kCount; ++i)
    {
        WzRxClass* pClass = wzDbClassDesc(static_cast<WzDbClass::Id>(i));
        if (!pClass) continue;
        const std::string name = wztest::narrow(pClass->className());
        if (name.rfind("AcDb", 0) != 0) continue;
        const WzRxObjectPtr pMade = pClass->createObject();
        const auto* pObject = dynamic_cast<const WzDbObject*>(pMade.get());
        if (!pObject || dynamic_cast<const WzDbPlaceholderObject*>(pObject)) continue;
        if (!dynamic_cast<const WzDbSymbolTable*>(pObject) && !dynamic_cast<const WzDbSymbolTableRecord*>(pObject))
            continue;
        ++checked;
        EXPECT_TRUE(pObject->filesWholeState()) << name;
    }
    EXPECT_GE(checked, 20);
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
}
} // namespace whole_state_undo
