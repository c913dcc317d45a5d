#include "database/ObjectModelFixture.h"

#include "database/objectmodel/WzDbIdHelpers.h"

namespace id_helpers_test
{
using IdHelpers = ObjectModelTest;

TEST_F(IdHelpers, ErasedOwnerAnywhereUpTheChainCounts)
{
    EXPECT_TRUE(isIdOrOwnerErased(WzDbObjectId()));

    TestObjectPtr pBlock(new TestObject(), kWzAttach);
    pBlock->testImpl()->m_bDiscardable = false;
    const WzDbObjectId blockId = m_pDb->addObject(pBlock.get());
    pBlock.release();
    const WzDbObjectId entityId = addClosed(blockId);
    const WzDbObjectId childId = addClosed(entityId);

    EXPECT_FALSE(isIdOrOwnerErased(blockId));
    EXPECT_FALSE(isIdOrOwnerErased(childId));

    {
        WzDbObjectPtr p = blockId.open(WzDb::kForWrite);
        ASSERT_EQ(p->erase(true), eOk);
    }
    EXPECT_TRUE(isIdOrOwnerErased(blockId));
    EXPECT_TRUE(isIdOrOwnerErased(entityId));
    EXPECT_TRUE(isIdOrOwnerErased(childId));
}

// Owner links can be looped in a damaged file; the walk must end.
TEST_F(IdHelpers, OwnerLoopEnds)
{
    const WzDbObjectId a = addClosed();
    const WzDbObjectId b = addClosed(a);
    {
        WzDbObjectPtr p = a.open(WzDb::kForWrite);
        p->setOwnerId(b);
    }
    EXPECT_FALSE(isIdOrOwnerErased(a));
    EXPECT_FALSE(isIdOrOwnerErased(b));
}

TEST_F(IdHelpers, EndUndoSuppressionLowersTheCount)
{
    TestObjectPtr p(new TestObject(), kWzAttach);
    p->suspendUndoRecording(true);
    p->suspendUndoRecording(true);
    endUndoSuppression(WzDbObjectPtr(p.get()));
    EXPECT_EQ(p->suspendUndoRecording(true), 1);
    endUndoSuppression(WzDbObjectPtr());
}

// Removing one of two attachments keeps the other directly in the stub.
TEST(StubAttachments, RemovingOneOfTwoKeepsTheOtherDirectly)
{
    WzDbStub stub(nullptr, WzDbHandle(5));
    int first = 1;
    int second = 2;
    stub.setExtension(WzDbStub::kExtKindFirst, &first);
    stub.setExtension(WzDbStub::kExtKindRedirection, &second);
    EXPECT_FALSE(stub.isSet(WzDbStub::kDirectExtension));
    stub.setExtension(WzDbStub::kExtKindFirst, nullptr);
    EXPECT_TRUE(stub.isSet(WzDbStub::kDirectExtension));
    EXPECT_FALSE(stub.isSet(WzDbStub::kExtKindFirst));
    EXPECT_EQ(stub.extension(WzDbStub::kExtKindRedirection), &second);
    stub.setExtension(WzDbStub::kExtKindRedirection, nullptr);
    EXPECT_EQ(stub.extension(WzDbStub::kExtKindRedirection), nullptr);
}
} // namespace id_helpers_test
