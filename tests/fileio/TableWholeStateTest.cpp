// The table entity brought back whole: what it holds beyond its file record
// through its in-memory records, a cell change that regenerates its block
// undone, redone, aborted and paged, and an aborted transaction that leaves
// every object whose close rebuilds something as it was before.

#include "WholeStateFixture.h"

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/text/WzDbAttribute.h"
#include "database/tablevalues/tabledata/WzDbDataLink.h"
#include "database/tablevalues/tabledata/WzDbTableTemplate.h"

namespace whole_state_undo
{
namespace
{
// A flat filer of the undo kind, as undo records of objects are written.
class TableUndoKindFiler : public WzDbDwgFilerWithStreamBuf
{
public:
    using WzDbDwgFilerWithStreamBuf::WzDbDwgFilerWithStreamBuf;
    Kind kind() const override { return UndoFiler; }
};
} // namespace

class TableWholeStateTest : public WholeStateTest
{
protected:
    static WzDbTableImpl& tableOf(WzDbObject* pObject)
    {
        return *static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pObject));
    }

    WzDbObjectId firstTable(WzDbDatabase* pDb)
    {
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDbTable", true});
        return ids.empty() ? WzDbObjectId() : ids[0];
    }

    // The table's records and held values, its block's entity list (erased
    // entities too) and what each entity of it files, erased or not.
    std::string tableAndBlock(WzDbDatabase* pDb, const WzDbObjectId& tableId)
    {
        const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForRead, true);
        std::string s = inMemoryState(pDb, pTable.get());
        const WzDbObjectId blockId = static_cast<const WzDbTable*>(pTable.get())->blockTableRecord();
        const WzDbObjectPtr pBlock = blockId.openOrThrow(WzDb::kForRead, true);
        const WzDbObjectIdArray entities =
            static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock.get()))->ids();
        s += "|" + std::to_string(entities.length());
        for (std::uint32_t i = 0; i < entities.length(); ++i)
        {
            const WzDbObjectPtr pEntity = entities[i].openOrThrow(WzDb::kForRead, true);
            s += "|" + std::to_string(reinterpret_cast<std::uintptr_t>(entities[i].stub())) +
                 (pEntity->isErased() ? "e" : "l") + filedState(pDb, pEntity.get());
        }
        return s;
    }

    // A cell's text changed; the close regenerates the block.
    void changeCell(const WzDbObjectId& tableId, const char16_t* text)
    {
        const WzDbObjectPtr p = tableId.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbTable*>(p.get())->setTextString(1, 0, WzString(text));
    }
};

// Every value the table keeps beside its file record, set to one no file
// gives, comes back from undo and page records read into a new table; a copy
// takes the values but not the objects the table names nor its state bits.
TEST_F(TableWholeStateTest, HeldValuesComeBackThroughEveryInMemoryRecord)
{
    WzDbDatabase* pDb = drawing("2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = firstTable(pDb);
    ASSERT_FALSE(tableId.isNull());
    const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
    EXPECT_TRUE(pTable->filesWholeState());
    WzDbTableImpl& t = tableOf(pTable.get());
    // Put back at the end: the drawing is shared by the suite's tests.
    struct Saved
    {
        std::int32_t selection[4], rows, columns, words[4];
        WzGePoint3d hit;
        std::uint8_t flags;
        bool behind, converted;
        WzDbObjectId contentObject, geometry;
        WzDbObjectIdArray fragments;
    } saved = {{t.subSelection[0], t.subSelection[1], t.subSelection[2], t.subSelection[3]},
               t.numRows,
               t.numColumns,
               {t.tableOverrideFlags, t.borderColorOverrideFlags, t.borderLineweightOverrideFlags,
                t.borderVisibilityOverrideFlags},
               t.lastHitPoint,
               t.stateFlags,
               t.legacyCellsBehindContent,
               t.loadConverted,
               t.contentObjectId,
               t.tableGeometryId,
               t.fragmentTableIds};
    const std::int32_t selection[4] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i) t.subSelection[i] = selection[i];
    t.lastHitPoint = WzGePoint3d(0.1, -2.5, 1e-300);
    t.stateFlags = 0x5;
    t.legacyCellsBehindContent = true;
    t.loadConverted = !saved.converted;
    t.numRows = saved.rows + 3;
    t.numColumns = saved.columns + 2;
    t.tableOverrideFlags = 0x40000001;
    t.borderColorOverrideFlags = 0x3;
    t.borderLineweightOverrideFlags = 0x30000;
    t.borderVisibilityOverrideFlags = 0x21;
    t.contentObjectId = pDb->blockTableId();
    t.tableGeometryId = pDb->layerTableId();
    t.fragmentTableIds.append(tableId);
    t.fragmentTableIds.append(pDb->blockTableId());

    struct Case
    {
        const char* what;
        WzDbFiler::Kind kind;
    } cases[] = {{"undo", WzDbFiler::UndoFiler}, {"page", WzDbFiler::PageFiler}, {"copy", WzDbFiler::CopyFiler}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzStaticRxObject<TableUndoKindFiler> undo(nullptr, pDb);
        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb);
        WzDbDwgFilerWithStreamBuf& filer = c.kind == WzDbFiler::UndoFiler   ? static_cast<WzDbDwgFilerWithStreamBuf&>(undo)
                                           : c.kind == WzDbFiler::PageFiler ? static_cast<WzDbDwgFilerWithStreamBuf&>(page)
                                                                            : copy;
        pTable->writeDwgFields(&filer);
        filer.seek(0, 0);
        const WzSmartPtr<WzDbTable> pBack = WzDbTable::createObject();
        WzDbTableImpl& b = tableOf(pBack.get());
        b.cachedEntities.push_back(WzSmartPtr<WzDbEntity>(WzDbTable::createObject().get()));
        ASSERT_EQ(pBack->readDwgFields(&filer), eOk);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b.subSelection[i], selection[i]);
        EXPECT_EQ(b.lastHitPoint.x, t.lastHitPoint.x);
        EXPECT_EQ(b.lastHitPoint.y, t.lastHitPoint.y);
        EXPECT_EQ(b.lastHitPoint.z, t.lastHitPoint.z);
        EXPECT_TRUE(b.legacyCellsBehindContent);
        EXPECT_EQ(b.loadConverted, t.loadConverted);
        EXPECT_EQ(b.numRows, t.numRows);
        EXPECT_EQ(b.numColumns, t.numColumns);
        EXPECT_EQ(b.tableOverrideFlags, t.tableOverrideFlags);
        EXPECT_EQ(b.borderColorOverrideFlags, t.borderColorOverrideFlags);
        EXPECT_EQ(b.borderLineweightOverrideFlags, t.borderLineweightOverrideFlags);
        EXPECT_EQ(b.borderVisibilityOverrideFlags, t.borderVisibilityOverrideFlags);
        EXPECT_EQ(b.content != nullptr, t.content != nullptr);
        // What the cells drew before the read is not what they draw now.
        EXPECT_TRUE(b.cachedEntities.empty());
        const bool named = c.kind != WzDbFiler::CopyFiler;
        EXPECT_EQ(b.stateFlags, named ? t.stateFlags : 0x0);
        EXPECT_EQ(b.contentObjectId, named ? t.contentObjectId : WzDbObjectId());
        EXPECT_EQ(b.tableGeometryId, named ? t.tableGeometryId : WzDbObjectId());
        ASSERT_EQ(b.fragmentTableIds.length(), named ? 2u : 0u);
        if (named)
        {
            EXPECT_EQ(b.fragmentTableIds[1], pDb->blockTableId());
        }
    }
    // A table without content comes back without one.
    {
        const WzSmartPtr<WzDbTable> pBare = WzDbTable::createObject();
        ASSERT_EQ(tableOf(pBare.get()).content, nullptr);
        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
        pBare->writeDwgFields(&page);
        page.seek(0, 0);
        const WzSmartPtr<WzDbTable> pBack = WzDbTable::createObject();
        ASSERT_EQ(pBack->readDwgFields(&page), eOk);
        EXPECT_EQ(tableOf(pBack.get()).content, nullptr);
    }
    for (int i = 0; i < 4; ++i) t.subSelection[i] = saved.selection[i];
    t.numRows = saved.rows;
    t.numColumns = saved.columns;
    t.tableOverrideFlags = saved.words[0];
    t.borderColorOverrideFlags = saved.words[1];
    t.borderLineweightOverrideFlags = saved.words[2];
    t.borderVisibilityOverrideFlags = saved.words[3];
    t.lastHitPoint = saved.hit;
    t.stateFlags = saved.flags;
    t.legacyCellsBehindContent = saved.behind;
    t.loadConverted = saved.converted;
    t.contentObjectId = saved.contentObject;
    t.tableGeometryId = saved.geometry;
    t.fragmentTableIds = saved.fragments;
}

// The table of drawings of both layouts (inline cells before 2010, the
// content after), given another cell text and pick state, comes back from
// its undo and its page record.
TEST_F(TableWholeStateTest, EveryTableComesBackFromItsUndoAndPageRecords)
{
    for (const char* name : {"2000/TS1.dwg", "example_2000.dxf", "example_2007.dwg", "example_2018.dwg"})
    {
        SCOPED_TRACE(name);
        WzDbDatabase* pDb = drawing(name);
        ASSERT_TRUE(pDb);
        const WzDbObjectId tableId = firstTable(pDb);
        ASSERT_FALSE(tableId.isNull());
        const WzDbObjectPtr p = tableId.openOrThrow(WzDb::kForWrite);
        inMemoryState(pDb, p.get());
        const std::string before = inMemoryState(pDb, p.get());
        for (const bool paged : {false, true})
        {
            SCOPED_TRACE(paged ? "paged" : "undone");
            const WzSmartPtr<WzDbUndoFiler> pUndo = WzDbUndoFiler::createObject(pDb);
            WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
            WzDbDwgFiler* pRecord = paged ? static_cast<WzDbDwgFiler*>(&page) : pUndo.get();
            p->writeDwg(pRecord);
            static_cast<WzDbTable*>(p.get())->setTextString(1, 0, WzString(u"other"));
            WzDbTableImpl& t = tableOf(p.get());
            t.subSelection[0] = t.subSelection[1] = 1;
            t.lastHitPoint = WzGePoint3d(3.0, 4.0, 0.0);
            ASSERT_NE(inMemoryState(pDb, p.get()), before);
            pRecord->seek(0, 0);
            ASSERT_EQ(p->readDwg(pRecord), eOk);
            EXPECT_EQ(inMemoryState(pDb, p.get()), before);
        }
    }
}

// A cell change regenerates the table's anonymous block at its close:
// undo gives back the table, the block's entity list and every entity as
// they were, redo the changed ones, and again; an aborted transaction
// leaves all as before; the table pages out and back changed and unchanged.
TEST_F(TableWholeStateTest, ARegenerationIsUndoneRedoneAbortedAndPaged)
{
    WzDbDatabase* pDb = drawing("2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = firstTable(pDb);
    ASSERT_FALSE(tableId.isNull());
    tableAndBlock(pDb, tableId);
    const std::string before = tableAndBlock(pDb, tableId);

    pDb->startUndoRecord();
    changeCell(tableId, u"regenerated");
    const std::string changed = tableAndBlock(pDb, tableId);
    ASSERT_NE(changed, before);
    EXPECT_EQ(checkedCast<WzDbTable>(tableId.openOrThrow(WzDb::kForRead).get())->textString(1, 0),
              WzString(u"regenerated"));

    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(tableAndBlock(pDb, tableId), before);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(tableAndBlock(pDb, tableId), changed);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(tableAndBlock(pDb, tableId), before);

    // In a transaction the table stays open until the abort: its close
    // then must not regenerate the block from the restored cells.
    pDb->startTransaction();
    changeCell(tableId, u"aborted");
    const auto [code, named] = unrestored([&] { pDb->abortTransaction(); });
    EXPECT_EQ(code, eOk);
    EXPECT_EQ(named, WzDbObjectId());
    EXPECT_EQ(tableAndBlock(pDb, tableId), before);

    // Paged out and in, unchanged and after a change that is then undone.
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(tableId);
    EXPECT_EQ(tableId.stub()->realObject(), nullptr);
    EXPECT_EQ(tableAndBlock(pDb, tableId), before);
    pDb->startUndoRecord();
    changeCell(tableId, u"paged");
    const std::string pagedChange = tableAndBlock(pDb, tableId);
    pPager->pageOut(tableId);
    EXPECT_EQ(tableId.stub()->realObject(), nullptr);
    EXPECT_EQ(tableAndBlock(pDb, tableId), pagedChange);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(tableAndBlock(pDb, tableId), before);
}

// Each object of the table family, made with its fields set (a table
// content copied from a real table's), files its whole state: its undo and
// page records read into a new object of its class give back what the
// object files through every in-memory kind.
TEST_F(TableWholeStateTest, TableFamilyObjectsComeBackFromTheirUndoAndPageRecords)
{
    WzDbDatabase* pDb = drawing("2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId tableId = firstTable(pDb);
    ASSERT_FALSE(tableId.isNull());
    std::vector<WzDbObjectPtr> objects;
    {
        const WzSmartPtr<WzDbLinkedData> p = WzDbLinkedData::createObject();
        p->setName(WzString(u"name"));
        p->setDescription(WzString(u"description"));
        objects.emplace_back(p.get());
    }
    {
        const WzSmartPtr<WzDbDataLink> p = WzDbDataLink::createObject();
        auto& l = *static_cast<WzDbDataLinkImpl*>(WzDbObjectImpl::getImpl(p.get()));
        l.m_text1 = WzString(u"link");
        l.m_text300 = WzString(u"a");
        l.m_text301 = WzString(u"b");
        l.m_text302 = WzString(u"c");
        l.m_optionFlags = 0x1 | WzDbDataLinkImpl::kHasCustomData;
        l.m_value91 = 7;
        l.m_value92 = -3;
        for (int i = 0; i < 8; ++i) l.m_values170[i] = std::int16_t(i * 11 - 20);
        l.m_value93 = 9;
        l.m_text304 = WzString(u"d");
        l.m_objectIds.append(tableId);
        WzCustomDataItem item;
        item.m_key = WzString(u"key");
        l.m_customDataItems.append(item);
        objects.emplace_back(p.get());
    }
    const auto fill = [](WzDbLinkedTableData* p) {
        p->setName(WzString(u"data"));
        p->setSize(3, 2);
        p->setColumnName(1, WzString(u"second"));
        p->setNote(2, 1, WzString(u"note"));
        p->setCustomData(0, 1, 42);
        p->setCellState(1, 0, 0x10);
    };
    {
        const WzSmartPtr<WzDbLinkedTableData> p = WzDbLinkedTableData::createObject();
        fill(p.get());
        objects.emplace_back(p.get());
    }
    {
        const WzSmartPtr<WzDbFormattedTableData> p = WzDbFormattedTableData::createObject();
        fill(p.get());
        p->setMargin(1, 1, 1, 0.25);
        objects.emplace_back(p.get());
    }
    {
        const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForRead);
        WzDbTableImpl& t = tableOf(pTable.get());
        ASSERT_TRUE(t.content);
        const WzDbTableContentPtr p = wzCopyOfTableContent(t.content.get(), pDb);
        ASSERT_TRUE(p);
        ASSERT_GT(p->numRows(), 1);
        objects.emplace_back(p.get());
    }
    {
        const WzSmartPtr<WzDbTableTemplate> p = WzDbTableTemplate::createObject();
        fill(p.get());
        objects.emplace_back(p.get());
    }
    for (const WzDbObjectPtr& pObject : objects)
    {
        SCOPED_TRACE(wztest::narrow(pObject->dynamicClass()->className()));
        EXPECT_TRUE(pObject->filesWholeState());
        const std::string held = inMemoryState(pDb, pObject.get());
        for (const bool page : {false, true})
        {
            SCOPED_TRACE(page ? "page" : "undo");
            WzStaticRxObject<TableUndoKindFiler> undo(nullptr, pDb);
            WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> pager(nullptr, pDb);
            WzDbDwgFilerWithStreamBuf& filer = page ? static_cast<WzDbDwgFilerWithStreamBuf&>(pager) : undo;
            pObject->writeDwgFields(&filer);
            filer.seek(0, 0);
            const WzRxObjectPtr pMade = pObject->dynamicClass()->createObject();
            auto* pBack = static_cast<WzDbObject*>(pMade.get());
            ASSERT_EQ(pBack->readDwgFields(&filer), eOk);
            EXPECT_EQ(inMemoryState(pDb, pBack), held);
        }
    }
}

// An aborted transaction over objects whose close rebuilds from an edit
// (the table its block, a text its alignment, an attribute and attribute
// definition their embedded text, made multiline first) leaves each as
// before, and names none: each is changed to another object's state, and
// a text also gets another height and string.
TEST_F(TableWholeStateTest, AnAbortLeavesObjectsThatRebuildAtCloseAsBefore)
{
    struct Case
    {
        const char* drawing;
        const char* className;
        bool multiline;
    } cases[] = {{"2000/TS1.dwg", "AcDbTable", false},
                 {"example_2018.dwg", "AcDbText", false},
                 {"example_2018.dwg", "AcDbAttribute", false},
                 {"example_2018.dwg", "AcDbAttributeDefinition", false},
                 {"example_2018.dwg", "AcDbAttribute", true},
                 {"example_2018.dwg", "AcDbAttributeDefinition", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + (c.multiline ? " multiline" : ""));
        WzDbDatabase* pDb = drawing(c.drawing);
        ASSERT_TRUE(pDb);
        const Kind kind = {"", "", c.className, true};
        const std::vector<WzDbObjectId> ids = objectsOf(pDb, kind);
        ASSERT_FALSE(ids.empty());
        if (c.multiline)
        {
            const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
            if (auto* pAttribute = dynamic_cast<WzDbAttribute*>(p.get())) pAttribute->buildMTextAttribute();
            if (auto* pDefinition = dynamic_cast<WzDbAttributeDefinition*>(p.get())) pDefinition->buildMTextAttribute();
        }
        const std::string before = settledStateOf(pDb, ids[0]);
        const std::string held = inMemoryState(pDb, ids[0].openOrThrow(WzDb::kForRead).get());
        pDb->startTransaction();
        change(pDb, ids);
        {
            const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
            if (auto* pText = dynamic_cast<WzDbText*>(p.get()))
            {
                pText->setHeight(pText->height() * 2.0);
                pText->setTextString(WzString(u"aborted"));
            }
        }
        ASSERT_NE(stateOf(pDb, ids[0]), before);
        const auto [code, named] = unrestored([&] { pDb->abortTransaction(); });
        EXPECT_EQ(code, eOk);
        EXPECT_EQ(named, WzDbObjectId());
        EXPECT_EQ(stateOf(pDb, ids[0]), before);
        EXPECT_EQ(inMemoryState(pDb, ids[0].openOrThrow(WzDb::kForRead).get()), held);
    }
}
} // namespace whole_state_undo
