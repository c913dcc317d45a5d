// A reference that takes over the identity of one inserting another block
// (a block refill does this) is listed by the block it inserts, and the old
// block lists it no more.

#include "fileio/DwgLoadFixture.h"

#include "database/blockref/WzDbBlockReference.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace blockref_hand_over_test
{
// Inserts block A through a reference, passes that reference's id to a new one and counts how
// often each block involved lists the id. addBlock supplies the two blocks, and timesListed counts
// matches instead of stopping at the first, so a double entry fails the test as a missing one
// does.
class BlockReferenceHandOverTest : public DwgLoadFixture
{
};

WzDbObjectId addBlock(WzDbDatabase* pDb, const char16_t* name)
{
    const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(name));
    WzDbObjectPtr pObject = pDb->blockTableId().open(WzDb::kForWrite);
    return checkedCast<WzDbBlockTable>(pObject.get())->add(pBlock.get());
}

// How often the block lists the reference.
int timesListed(const WzDbObjectId& blockId, const WzDbObjectId& referenceId)
{
    WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
    int n = 0;
    for (const WzDbObjectId& id : checkedCast<WzDbBlockTableRecord>(pObject.get())->blockReferenceIds())
        if (id == referenceId) ++n;
    return n;
}

TEST_F(BlockReferenceHandOverTest, TheTakerIsListedByTheBlockItInserts)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId a = addBlock(pDb.get(), u"A");
    const WzDbObjectId b = addBlock(pDb.get(), u"B");
    // Each pass appends a fresh reference to A, so the passes share the blocks but not the id
    // under test.
    for (const WzDbObjectId& target : {b, a})
    {
        SCOPED_TRACE(target == a ? "same block" : "another block");
        WzDbObjectId id;
        {
            WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
            const WzSmartPtr<WzDbBlockReference> pOld = WzDbBlockReference::createObject();
            pOld->setBlockTableRecord(a);
            id = checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pOld.get());
        }
        // Without this starting count, the 0 expected of A later could pass merely because A had
        // never listed the id.
        ASSERT_EQ(timesListed(a, id), 1);
        {
            WzDbObjectPtr pOld = id.open(WzDb::kForWrite);
            const WzSmartPtr<WzDbBlockReference> pNew = WzDbBlockReference::createObject();
            // The new reference is never appended to a block here; it names its target first and
            // gets the id only through the transfer.
            pNew->setBlockTableRecord(target);
            pOld->transferIdentityTo(pNew.get());
        }
        EXPECT_EQ(timesListed(target, id), 1);
        // When the target is A itself, the count of 1 above is the whole expectation.
        if (target != a)
        {
            EXPECT_EQ(timesListed(a, id), 0);
        }
    }
}
} // namespace blockref_hand_over_test
