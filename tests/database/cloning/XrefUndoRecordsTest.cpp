// The undo records of external-reference binding: the id-mapping record
// written and read back, and the block record's state record with the
// external drawings it retains, each only under the recording rule.

#include "database/audit/NewDatabaseFixture.h"

#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/sysvars/WzDbXrefUndoRecords.h"

namespace xref_undo_records_test
{
using wztest::thrownCode;

// The fixture's own m_pDb plays the host drawing. The helpers fill it and build further drawings,
// so a test can hold ids of two databases side by side.
class XrefUndoRecordsTest : public NewDatabaseFixture
{
protected:
    WzDbObjectId addBlock(const char16_t* name)
    {
        WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())
            ->add(pBlock.get());
    }
    // Takes the database as a parameter because the mapping test needs layers on both sides: keys
    // in the origin drawing, values in the host.
    WzDbObjectId addLayer(WzDbDatabase* pDb, const char16_t* name)
    {
        WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForWrite).get())
            ->add(pLayer.get());
    }
    WzDbDatabasePtr newDrawing()
    {
        WzDbDatabasePtr p(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        p->createDefaultObjects(0);
        return p;
    }
    // The filer's position serves as a measure of how much has been recorded. Passing false and
    // answering -1 keeps "no filer" apart from a filer that stands at 0.
    std::int64_t undoBytes() const
    {
        const WzDbDwgFiler* pFiler = m_pDb->undoFiler(false);
        return pFiler ? pFiler->tell() : -1;
    }
};

TEST_F(XrefUndoRecordsTest, AnEmptyMappingRecordIsItsHeadAndTheEnd)
{
    WzStaticRxObject<WzDbDwgCopyFilerForClone> filer(m_pDb.get());
    WzDbIdMappingImpl mapping;
    mapping.setCloneContext(WzDbIdMapping::kDcXrefBind);
    mapping.setDuplicateRecordMode(2);
    wzWriteIdMappingUndoRecord(mapping, &filer);
    // The position after writing is the record's length. The reads below must end exactly there,
    // which proves that nothing follows the closing handle.
    const std::int64_t length = filer.tell();
    filer.seek(0, 0);
    EXPECT_EQ(filer.readInt32(), WzDbIdMapping::kDcXrefBind);
    EXPECT_EQ(filer.readInt32(), 2);
    // No block was set, so its name is an empty string. With no pairs, the handle 0 that ends the
    // list comes directly after the head.
    EXPECT_TRUE(filer.readString().isEmpty());
    EXPECT_EQ(filer.readHandle(), 0u);
    EXPECT_EQ(filer.tell(), length);
}

TEST_F(XrefUndoRecordsTest, AMappingRecordReadsBackPairByPair)
{
    const WzDbDatabasePtr pOrigin = newDrawing();
    const WzDbObjectId walls = addLayer(pOrigin.get(), u"WALLS");
    const WzDbObjectId doors = addLayer(pOrigin.get(), u"DOORS");
    const WzDbObjectId gone = addLayer(pOrigin.get(), u"GONE");
    const WzDbObjectId block = addBlock(u"XREF_A");
    const WzDbObjectId hostWalls = addLayer(m_pDb.get(), u"A|WALLS");

    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(pOrigin.get());
    mapping.setDestinationDatabase(m_pDb.get());
    mapping.setCloneContext(WzDbIdMapping::kDcXrefBind);
    mapping.setXrefBlockId(block);
    struct Written
    {
        WzDbObjectId key;
        WzDbObjectId value;
        bool cloned, primary, ownerXlated;
    };
    // The rows cover a cloned value, a value that already existed (layer zero) and a null value.
    // Cloned and primary differ only in the third row, so that row is the one that would reveal
    // the two flags being swapped.
    const Written written[] = {{walls, hostWalls, true, true, true},
                               {doors, m_pDb->layerZeroId(), false, false, true},
                               {gone, WzDbObjectId(), false, true, false}};
    for (const Written& w : written)
    {
        WzDbIdPair pair;
        pair.m_key = w.key;
        pair.m_value = w.value;
        pair.m_bCloned = w.cloned;
        pair.m_bPrimary = w.primary;
        pair.m_bOwnerXlated = w.ownerXlated;
        mapping.assign(pair);
    }
    WzStaticRxObject<WzDbDwgCopyFilerForClone> filer(m_pDb.get());
    wzWriteIdMappingUndoRecord(mapping, &filer);
    filer.seek(0, 0);
    // The head holds two integers, a name and then handles, but no database. The caller therefore
    // has to supply both drawings: the host first, then the origin the keys belong to.
    const std::unique_ptr<WzDbIdMappingImpl> pRead = wzReadIdMappingUndoRecord(&filer, m_pDb.get(), pOrigin.get());
    ASSERT_TRUE(pRead);
    EXPECT_EQ(pRead->cloneContext(), WzDbIdMapping::kDcXrefBind);
    EXPECT_EQ(pRead->xrefBlockId(), block);
    EXPECT_EQ(pRead->sourceDatabase(), pOrigin.get());
    EXPECT_EQ(pRead->destinationDatabase(), m_pDb.get());
    ASSERT_EQ(pRead->size(), 3u);
    for (const Written& w : written)
    {
        // Only the key is set before the lookup, so the values compared afterwards come from the
        // mapping that was read and not from the table above.
        WzDbIdPair pair;
        pair.m_key = w.key;
        ASSERT_TRUE(pRead->lookup(pair));
        EXPECT_EQ(pair.m_value, w.value);
        EXPECT_EQ(pair.m_bCloned, w.cloned);
        EXPECT_EQ(pair.m_bPrimary, w.primary);
        // Owner translation belongs to a running clone: it is not restored.
        EXPECT_FALSE(pair.m_bOwnerXlated);
    }

    // A block name the host does not hold is no block; a record cut short
    // fails on its data, not past it.
    WzStaticRxObject<WzDbDwgCopyFilerForClone> cut(m_pDb.get());
    cut.writeInt32(4);
    cut.writeInt32(1);
    cut.writeString(WzString(u"NO_SUCH_BLOCK"));
    // A key that is not 0 opens a pair, but the record stops here without the value and flags that
    // belong to it. The reader has to fail on that gap; any code other than eOk is accepted.
    cut.writeHandle(walls.ownHandle().value());
    cut.seek(0, 0);
    EXPECT_NE(thrownCode([&] { wzReadIdMappingUndoRecord(&cut, m_pDb.get(), pOrigin.get()); }), eOk);
}

TEST_F(XrefUndoRecordsTest, StateRecordsAreWrittenOnlyWhileUndoRecordsAndRetainTheDrawingOnce)
{
    const WzDbObjectId blockId = addBlock(u"XREF_A");
    WzDbDatabasePtr pXref = newDrawing();
    WzDbDatabase* pXrefRaw = pXref.get();
    // Opens the block for one step and drops the pointer when the lambda returns, so no step runs
    // while an earlier one still holds the block open for writing.
    const auto withBlock = [&](auto&& f) {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock =
            checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
        f(pBlock.get());
    };

    // Undo off: nothing written, nothing retained.
    withBlock([&](WzDbBlockTableRecord* p) {
        p->setXrefDatabase(pXrefRaw);
        wzRecordXrefStateUndo(p);
    });
    EXPECT_EQ(wzRetainedXrefDatabaseCount(m_pDb.get()), 0u);

    // Recording needs these steps in this order: lift the suspension, have the undo filer created,
    // then start a record for the state data to go into.
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    m_pDb->startUndoRecord();
    // Measured after startUndoRecord, so that whatever starting the record writes is not taken for
    // state data.
    const std::int64_t before = undoBytes();
    withBlock([&](WzDbBlockTableRecord* p) { wzRecordXrefStateUndo(p); });
    const std::int64_t once = undoBytes();
    EXPECT_GT(once, before);
    // Recording the same drawing again writes a second state record, so the byte count grows once
    // more, while the retained count stays at 1.
    withBlock([&](WzDbBlockTableRecord* p) { wzRecordXrefStateUndo(p); });
    EXPECT_GT(undoBytes(), once);
    EXPECT_EQ(wzRetainedXrefDatabaseCount(m_pDb.get()), 1u);

    // A block without external drawing writes its head only and retains none.
    const WzDbObjectId plain = addBlock(u"PLAIN");
    // Taken after addBlock, since undo is already on and adding the block must not count towards
    // the growth checked below.
    const std::int64_t start = undoBytes();
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock =
            checkedCast<WzDbBlockTableRecord>(plain.openOrThrow(WzDb::kForWrite).get());
        wzRecordXrefStateUndo(pBlock.get());
    }
    EXPECT_GT(undoBytes(), start);
    EXPECT_EQ(wzRetainedXrefDatabaseCount(m_pDb.get()), 1u);

    // The mapping an external drawing was bound with names its block.
    auto pMapping = std::make_shared<WzDbIdMappingImpl>();
    pMapping->setXrefBlockId(blockId);
    wzSetXrefIdMapping(pXrefRaw, pMapping);
    EXPECT_EQ(wzXrefIdMapping(pXrefRaw), pMapping);
    // Setting the mapping also carries its block id over to the drawing's m_xrefBlockId. Setting a
    // null mapping clears that id again, as the next lines check.
    EXPECT_EQ(pXrefRaw->impl()->m_xrefBlockId, blockId);
    wzSetXrefIdMapping(pXrefRaw, nullptr);
    EXPECT_TRUE(pXrefRaw->impl()->m_xrefBlockId.isNull());
    // Detaches the drawing while pXref still holds it, so the block is not left pointing at a
    // drawing whose local owner is gone.
    withBlock([&](WzDbBlockTableRecord* p) { p->setXrefDatabase(nullptr); });
}

} // namespace xref_undo_records_test

namespace xref_undo_records_test
{
// Undoing a state record gives the block its external drawing, flags and
// state back (the drawing found through the host's retained list); redo
// brings the state the undo replaced.
TEST_F(XrefUndoRecordsTest, StateRecordsReplayTheDrawingTheyName)
{
    const WzDbObjectId blockId = addBlock(u"XREF_B");
    WzDbDatabasePtr pFirst = newDrawing(), pSecond = newDrawing();
    const auto withBlock = [&](auto&& f) {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock =
            checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
        f(pBlock.get());
    };
    auto attached = [&] {
        return checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get())->xrefDatabase();
    };
    // Attached before recording is switched on, so the first drawing is the starting state and not
    // a step that undo could take back.
    withBlock([&](WzDbBlockTableRecord* p) { p->setXrefDatabase(pFirst.get()); });
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));

    // Two passes: from the first drawing to the second, then from the second to none. The cast
    // gives both list elements one type; a bare nullptr would keep the loop's list from being
    // deduced.
    for (WzDbDatabase* pNext : {pSecond.get(), static_cast<WzDbDatabase*>(nullptr)})
    {
        WzDbDatabase* pBefore = attached();
        m_pDb->startUndoRecord();
        withBlock([&](WzDbBlockTableRecord* p) {
            // The state is recorded before the change, because the record must hold what undo
            // brings back. Recorded afterwards, it would name pNext and undo would change nothing.
            wzRecordXrefStateUndo(p);
            p->setXrefDatabase(pNext);
        });
        ASSERT_EQ(attached(), pNext);
        m_pDb->undo();
        EXPECT_EQ(attached(), pBefore);
        // Redo also sets up the next pass, which starts from the state this one ended in and reads
        // it as its own pBefore.
        m_pDb->redo();
        EXPECT_EQ(attached(), pNext);
    }
    // Both drawings stay retained while records may name them.
    EXPECT_EQ(wzRetainedXrefDatabaseCount(m_pDb.get()), 2u);
}
} // namespace xref_undo_records_test
