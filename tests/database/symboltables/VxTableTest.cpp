// The viewport-entity header table: rebuilt from the paper-space layout's
// viewports before a save to version code 23 and below (a header record,
// then one record per viewport chained in layout order), reused and trimmed
// when run again, removed before newer DWG saves, and switching viewports on
// or off when a drawing is loaded.

#include "fileio/DwgLoadFixture.h"

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbVXTable.h"
#include "support/WzTestSupport.h"

namespace vx_table_test
{
// Keeps one new drawing per test, with helpers to fill its paper space and read the result back. A
// test adds viewports, runs an update, save or load step, and compares the records with the layout
// by way of expectTableFollowsLayout().
class VxTableTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
        ASSERT_TRUE(m_pDb);
    }
    void TearDown() override
    {
        // The drawing is given up before the base fixture tears down; the member would otherwise
        // hold its reference until the fixture object is destroyed.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }

    // Appends viewports to paper space; those listed in off are switched off.
    WzDbObjectIdArray addViewports(int count, std::initializer_list<int> off = {})
    {
        WzDbObjectIdArray ids;
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        for (int i = 0; i < count; ++i)
        {
            const WzDbViewportPtr pViewport = WzDbViewport::createObject();
            // Widths and centres grow with the index, so no two viewports of one call are alike:
            // the third is 12 wide and centred at x = 40.
            pViewport->setWidth(10.0 + i);
            pViewport->setHeight(5.0);
            pViewport->setCenterPoint(WzGePoint3d(20.0 * i, 0.0, 0.0));
            ids.append(pBlock->appendEntity(pViewport.get()));
        }
        // The numbers in off are zero-based indexes into ids and must stay below count; {1}
        // switches off the second viewport.
        for (int i : off) checkedCast<WzDbViewport>(ids[std::uint32_t(i)].openOrThrow(WzDb::kForWrite).get())->setOff();
        return ids;
    }
    WzDbObjectIdArray layoutViewports()
    {
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForRead).get());
        // The order comes from the layout itself, and the record chain is checked against it, not
        // against the order in which a test appended its viewports.
        return checkedCast<WzDbLayout>(pBlock->getLayoutId().openOrThrow(WzDb::kForRead).get())->viewportIds();
    }
    // The live records in table order.
    std::vector<WzDbVXTableRecordPtr> records()
    {
        // The vector holds smart pointers to the opened records; a test that goes on to open
        // records for write drops them first.
        std::vector<WzDbVXTableRecordPtr> out;
        const WzDbObjectPtr pTableObject = m_pDb->impl()->m_vxTableId.openOrThrow(WzDb::kForRead);
        const auto pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
            out.push_back(checkedCast<WzDbVXTableRecord>(it->getRecordId().openOrThrow(WzDb::kForRead).get()));
        return out;
    }
    static WzDbObjectId vxOf(const WzDbObjectId& viewportId)
    {
        return checkedCast<WzDbViewport>(viewportId.openOrThrow(WzDb::kForRead).get())->vxRecordId();
    }
    static bool isOn(const WzDbObjectId& viewportId)
    {
        return checkedCast<WzDbViewport>(viewportId.openOrThrow(WzDb::kForRead).get())->isOn();
    }

    // Checks the table against the layout's viewports: header, then one
    // chained record per viewport.
    void expectTableFollowsLayout()
    {
        const WzDbObjectIdArray viewports = layoutViewports();
        const std::vector<WzDbVXTableRecordPtr> r = records();
        // The indexing below needs one record more than there are viewports, and r[1] needs at
        // least one viewport. A layout without viewports fails here, since its table has no header
        // either. A fatal check leaves just this helper, so callers that index records check the
        // size again.
        ASSERT_EQ(r.size(), viewports.length() + 1);
        EXPECT_EQ(r[0]->getName(), WzString());
        EXPECT_TRUE(r[0]->m_id338.isNull());
        EXPECT_TRUE(r[0]->m_id348.isNull());
        EXPECT_FALSE(r[0]->isViewportOn());
        for (std::uint32_t n = 0; n < viewports.length(); ++n)
        {
            SCOPED_TRACE(n);
            const WzDbVXTableRecordPtr& p = r[n + 1];
            // Just the first viewport's record carries the name "1"; the header and the later
            // records have empty names.
            EXPECT_EQ(p->getName(), n == 0 ? WzString(u"1") : WzString());
            EXPECT_EQ(p->m_id338, viewports[n]);
            EXPECT_EQ(p->isViewportOn(), isOn(viewports[n]));
            EXPECT_EQ(vxOf(viewports[n]), p->objectId());
            // m_id348 links to the next record and is null in the last. Three viewports give r[1]
            // to r[2] to r[3] to null, and the header stays outside the chain.
            const WzDbObjectId next = n + 1 < viewports.length() ? r[n + 2]->objectId() : WzDbObjectId();
            EXPECT_EQ(p->m_id348, next);
        }
        // The database enters the chain at the first viewport's record, not at the header.
        EXPECT_EQ(m_pDb->impl()->m_viewportEntityHeaderId, r[1]->objectId());
    }

    WzDbDatabasePtr m_pDb;
};

TEST_F(VxTableTest, ThreeViewportsGiveAHeaderAndThreeChainedRecords)
{
    ASSERT_TRUE(records().empty());
    const WzDbObjectIdArray ids = addViewports(3, {1});
    ASSERT_EQ(layoutViewports().length(), 3u);
    updateVxTable(m_pDb.get());
    expectTableFollowsLayout();
    // The second viewport is off and so is its record; the others are on.
    const std::vector<WzDbVXTableRecordPtr> r = records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2]->m_id338, ids[1]);
    EXPECT_FALSE(r[2]->isViewportOn());
    EXPECT_TRUE(r[1]->isViewportOn());
}

TEST_F(VxTableTest, ARunAfterAViewportWentReusesTheFirstRecordsAndErasesTheRest)
{
    const WzDbObjectIdArray ids = addViewports(3);
    updateVxTable(m_pDb.get());
    std::vector<WzDbObjectId> before;
    for (const WzDbVXTableRecordPtr& p : records()) before.push_back(p->objectId());
    ASSERT_EQ(before.size(), 4u);

    // Erasing the first viewport rather than the last moves the others up: before[1] described
    // ids[0] and must now describe ids[1]. Records are thus reused by position; two viewports need
    // three records, and before[3] is left over.
    checkedCast<WzDbViewport>(ids[0].openOrThrow(WzDb::kForWrite).get())->erase(true);
    updateVxTable(m_pDb.get());
    expectTableFollowsLayout();
    const std::vector<WzDbVXTableRecordPtr> r = records();
    ASSERT_EQ(r.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r[i]->objectId(), before[i]) << i;
    EXPECT_TRUE(before[3].isErased());

    // A third run with two more viewports: the erased record is gone for
    // good in a drawing without undo, so new records stand in for it.
    addViewports(2);
    updateVxTable(m_pDb.get());
    expectTableFollowsLayout();
    // Two remaining and two added viewports make four records, plus the header.
    EXPECT_EQ(records().size(), 5u);
}

TEST_F(VxTableTest, ALayoutWithoutViewportsLeavesTheTableEmpty)
{
    updateVxTable(m_pDb.get());
    // Without viewports not even the header is written, yet the table itself stays.
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(m_pDb->impl()->m_vxTableId.isNull());
}

TEST_F(VxTableTest, ADrawingWithoutTableGetsANewOne)
{
    addViewports(1);
    const WzDbObjectId oldTable = m_pDb->impl()->m_vxTableId;
    // A save to version 25 in format 0 erases the table, which leaves the drawing without one for
    // the next update.
    decomposeVxTableForSave(m_pDb.get(), 0, 25);
    ASSERT_TRUE(oldTable.isErased());
    updateVxTable(m_pDb.get());
    EXPECT_NE(m_pDb->impl()->m_vxTableId, oldTable);
    expectTableFollowsLayout();
}

TEST_F(VxTableTest, NewerDwgSavesEraseTheTableAndEveryRecordOthersKeepThem)
{
    addViewports(2);
    updateVxTable(m_pDb.get());
    const WzDbObjectId tableId = m_pDb->impl()->m_vxTableId;
    std::vector<WzDbObjectId> ids;
    for (const WzDbVXTableRecordPtr& p : records()) ids.push_back(p->objectId());
    ASSERT_EQ(ids.size(), 3u);

    struct Case
    {
        int format, version;
        bool erases;
    };
    // The cases share one table, so the erasing one has to come last. They put the limit between
    // versions 23 and 24 for format 0, while format 1 keeps the table even at 27.
    for (const Case& c : {Case{1, 27, false}, Case{0, 23, false}, Case{0, 21, false}, Case{0, 24, true}})
    {
        SCOPED_TRACE(c.version);
        decomposeVxTableForSave(m_pDb.get(), c.format, c.version);
        EXPECT_EQ(tableId.isErased(), c.erases);
        for (const WzDbObjectId& id : ids) EXPECT_EQ(id.isErased(), c.erases);
    }
}

TEST_F(VxTableTest, APaperSpaceBlockWithoutLayoutFailsAndChangesNothing)
{
    addViewports(2);
    {
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        // The id names an existing object of another class, so the failure comes from the cast to
        // a layout and not from opening a null id.
        pBlock->setLayoutId(m_pDb->viewportTableId());
    }
    EXPECT_THROW(updateVxTable(m_pDb.get()), WzError_NotThatKindOfClass);
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
}

TEST_F(VxTableTest, LoadingARecordSwitchesItsViewportOnOrOff)
{
    const WzDbObjectIdArray ids = addViewports(2);
    updateVxTable(m_pDb.get());
    std::vector<WzDbVXTableRecordPtr> r = records();
    ASSERT_EQ(r.size(), 3u);
    const WzDbObjectId first = r[1]->objectId();
    const WzDbObjectId header = r[0]->objectId();
    r.clear();
    // Stands in for reading a record from a drawing: sets the flag in the record, then runs the
    // step that follows a load, which passes the flag on to the viewport.
    auto load = [&](const WzDbObjectId& id, bool on) {
        const auto p = checkedCast<WzDbVXTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
        p->setViewportOn(on);
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->restoreAfterLoad(p.get(), 0, 23);
    };
    // The viewports start switched on, so off comes first to make a visible change.
    load(first, false);
    EXPECT_FALSE(isOn(ids[0]));
    load(first, true);
    EXPECT_TRUE(isOn(ids[0]));
    // The header names no viewport, and a record naming another class
    // switches nothing: both are passed over and the load goes on.
    EXPECT_NO_THROW(load(header, true));
    {
        const auto p = checkedCast<WzDbVXTableRecord>(first.openOrThrow(WzDb::kForWrite).get());
        p->m_id338 = m_pDb->layerZeroId();
    }
    EXPECT_NO_THROW(load(first, false));
    // The record said off, but its id named a layer, so the viewport keeps the state set by the
    // load before.
    EXPECT_TRUE(isOn(ids[0]));
}

TEST_F(VxTableTest, SavePreparationRebuildsTheTableUpTo2000AndDropsItAfter)
{
    addViewports(2, {0});
    // One of the two viewports is off, so the rebuilt records have to carry both states.
    WzDbDatabaseImpl::downgradeToVersion(m_pDb.get(), 0, 23);
    expectTableFollowsLayout();
    const WzDbObjectId tableId = m_pDb->impl()->m_vxTableId;
    WzDbDatabaseImpl::downgradeToVersion(m_pDb.get(), 0, 25);
    EXPECT_TRUE(tableId.isErased());
}
} // namespace vx_table_test
