// A view that makes the root node of a database drawable asks the
// drawable's database for a long transaction; while there is one, the
// drawable's graphics model carries its long-transaction flag.

#include <gtest/gtest.h>

#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "gs/support/GsVectorView.h"
#include "render/views/WzDbDatabasePE.h"
#include "tests/render/cache/ShownModelSpace.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
// The database's own answers, with a long transaction when one is set.
class LtrDatabasePE : public WzDbDatabasePE
{
public:
    // The argument is ignored and the field is returned as it stands, so a default-constructed id
    // is the answer until a test assigns one.
    WzDbObjectId currentLongTransaction(const WzRxObject*) const override { return transaction; }
    WzDbObjectId transaction;
};

// The helper builds a complete device, view and model on each call, so two calls in one test share
// nothing but the protocol extension registered on the database class.
class LongTransactionModelTest : public VectorViewsTest<LayoutHelperTest>
{
protected:
    // The model's flag word after a frame of a view showing model space.
    std::uint32_t modelFlagsAfterAFrame()
    {
        const WzDbDatabasePtr db = readDrawing("drawings/2000/Line.dwg");
        // All ones marks a failed setup, since a function that returns a value cannot use ASSERT.
        // Its low bit is set: a caller expecting that bit clear fails by itself (0xFFFFFFFF & 1 is
        // 1), while one expecting it set must rule this value out first.
        if (!db) return 0xFFFFFFFFu;
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        const WzGsDevicePtr device = newDevice(context.get());
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
        if (!pDevice) return 0xFFFFFFFFu;
        const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
        const WzSmartPtr<gstest::GsVectorView> view(dynamic_cast<gstest::GsVectorView*>(p.get()));
        if (!view) return 0xFFFFFFFFu;
        device->addView(view.get());
        device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        const WzSmartPtr<WzGsModel> m = pDevice->createModel();
        auto* pModel = dynamic_cast<WzGsBaseModel*>(m.get());
        const WzDbObjectPtr pMs = db->modelSpaceBlockId().open(WzDb::kForRead);
        view->addDrawable(pMs.get(), m.get());
        // The flags are read after this update and before the drawables are erased, while the view
        // still shows the block through the model.
        device->update();
        const std::uint32_t flags = pModel->modelFlags();
        view->eraseAllDrawables();
        device->eraseView(view.get());
        return flags;
    }
};

TEST_F(LongTransactionModelTest, AModelFollowsItsDrawablesDatabaseInALongTransaction)
{
    // The databases of this system keep no long transactions.
    EXPECT_EQ(modelFlagsAfterAFrame() & 0x1u, 0u);
    WzRxClass* pProtocol = protocolClass(kGsPeDatabase);
    ASSERT_NE(pProtocol, nullptr);
    LtrDatabasePE pe;
    // The call hands back the extension it replaces. Holding it in a smart pointer keeps it alive
    // until it is put back.
    const WzRxObjectPtr pPrevious = WzDbDatabase::desc()->addProtocolExtension(pProtocol, &pe);
    ASSERT_TRUE(pPrevious);
    struct Restore
    {
        WzRxClass* pProtocol;
        WzRxObject* pPrevious;
        // Runs on each way out of the test, including a failed ASSERT. As restore is declared
        // after pe and pPrevious, it is destroyed before them, so the class stops referring to the
        // stack object pe while that still exists.
        ~Restore() { WzDbDatabase::desc()->addProtocolExtension(pProtocol, pPrevious); }
    } restore{pProtocol, pPrevious.get()};
    // The replacement is installed but its id is still null. A clear flag here shows that the id,
    // not the exchange of extensions, is what sets the flag below.
    EXPECT_EQ(modelFlagsAfterAFrame() & 0x1u, 0u);
    // Any id stands for a transaction in progress.
    WzDbStub stub(nullptr, WzDbHandle(0x77));
    pe.transaction = WzDbObjectId(&stub);
    const std::uint32_t flags = modelFlagsAfterAFrame();
    // The failure value has its low bit set and would satisfy the next check.
    ASSERT_NE(flags, 0xFFFFFFFFu);
    EXPECT_EQ(flags & 0x1u, 0x1u);
}
}  // namespace layouttest

namespace layouttest
{
// No open-drawable function is set on this model, so it cannot reach the block through its id when
// it goes. The block's own node pointer is then inspected for a leftover.
TEST_F(LongTransactionModelTest, AModelThatCannotOpenDrawablesLeavesNoNodeInTheBlockItDrew)
{
    const WzDbDatabasePtr db = readDrawing("drawings/2000/Line.dwg");
    ASSERT_TRUE(db);
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    const WzGsDevicePtr device = newDevice(context.get());
    auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
    ASSERT_NE(pDevice, nullptr);
    const WzSmartPtr<WzGsView> view = device->createView(nullptr, false);
    device->addView(view.get());
    device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
    WzSmartPtr<WzGsModel> model = pDevice->createModel();
    {
        const WzDbObjectPtr pMs = db->modelSpaceBlockId().open(WzDb::kForRead);
        dynamic_cast<WzGsViewImpl*>(view.get())->addDrawable(pMs.get(), model.get());
        device->update();
        // A node must be attached at this point, or finding none at the end would prove nothing.
        ASSERT_NE(pMs->gsNode(), nullptr);
    }
    // The view lets go of the block, then the model (without an
    // open-drawable function) deletes its nodes.
    dynamic_cast<WzGsViewImpl*>(view.get())->eraseAllDrawables();
    // Comes after the view has dropped its drawables and while the database is still alive, so
    // that the block can be opened again and examined.
    model = nullptr;
    const WzDbObjectPtr pMs = db->modelSpaceBlockId().open(WzDb::kForRead);
    EXPECT_EQ(pMs->gsNode(), nullptr);
    device->eraseView(view.get());
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// Returns the id of the new line. The block is open for write only until the return, so no caller
// may rely on it staying open.
WzDbObjectId ltcAppendLine(WzDbDatabase* pDb, const WzGePoint3d& a, const WzGePoint3d& b)
{
    WzDbObjectPtr pBlock = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setStartPoint(a);
    pLine->setEndPoint(b);
    return static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(pLine.get());
}
}  // namespace

// A block edited in place: model space of a real drawing with two more lines,
// one a member of the transaction's work set and one removed from it.
class LongTransactionCacheTest : public LongTransactionModelTest
{
protected:
    void SetUp() override
    {
        LongTransactionModelTest::SetUp();
        m_db = readDrawing("drawings/2000/Line.dwg");
        ASSERT_TRUE(m_db);
        {
            // The block is released at the end of this scope, before ltcAppendLine opens it for
            // write. The first entity is taken before anything is appended, so it is the drawing's
            // own.
            WzDbObjectPtr pMs = m_db->modelSpaceBlockId().openOrThrow();
            const WzDbObjectIteratorPtr it = static_cast<WzDbBlockTableRecord*>(pMs.get())->newIterator();
            ASSERT_FALSE(it->done());
            m_original = it->objectId();
        }
        m_member = ltcAppendLine(m_db.get(), {-3.5, 1.25, 0}, {7.75, -2.5, 0});
        m_removed = ltcAppendLine(m_db.get(), {2, 9, 0}, {-6, -4, 0});
        const WzSmartPtr<WzDbLongTransaction> p = WzDbLongTransaction::createObject();
        auto* pImpl = static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->m_destinationBlock = m_db->modelSpaceBlockId();
        pImpl->m_workSet[m_member] = WzDbLongTransactionImpl::kPrimary;
        // A removed entity keeps its entry in the work set with kRemoved added to kPrimary. Being
        // listed is therefore not enough to be marked; the flags decide.
        pImpl->m_workSet[m_removed] = WzDbLongTransactionImpl::kPrimary | WzDbLongTransactionImpl::kRemoved;
        // Adding the object does not make it the current transaction. Each test calls
        // setLongTransactionId when it wants that, before or after the model space is shown.
        m_transaction = m_db->addObject(p.get());
    }
    void TearDown() override
    {
        // What is shown goes first, then the context, then the database they were built from, and
        // the base fixture last.
        m_shown.release();
        m_context = nullptr;
        m_db = nullptr;
        LongTransactionModelTest::TearDown();
    }
    // The context is kept in a member because the device made from it stays in use after this
    // returns.
    WzGsContainerNode* show(bool modelInTransaction)
    {
        m_context = newContext(m_db.get());
        return m_shown.show(newDevice(m_context.get()), m_db.get(), modelInTransaction);
    }
    std::uint32_t entityFlags(const WzDbObjectId& id) const
    {
        const WzDbObjectPtr p = id.openOrThrow();
        const auto* pNode = dynamic_cast<const WzGsEntityNode*>(p->gsNode());
        // Also all ones when the entity has no node, or a node of another type.
        return pNode ? pNode->flags() : 0xFFFFFFFFu;
    }
    bool inWorkSet(const WzDbObjectId& id) const
    {
        // An entity without an entity node gives all ones and so counts as marked here. An
        // expectation of false thus also proves that the node exists.
        return (entityFlags(id) & WzGsEntityNode::kInWorkSet) != 0;
    }
    // Calls one of the model's notification methods directly, without changing the object itself.
    // The second argument is the model space for its entities, and null for objects such as the
    // transaction or the draw order table.
    void notify(void (WzGsBaseModel::*fn)(WzGiDrawable*, WzGiDrawable*), const WzDbObjectId& id, bool inModelSpace)
    {
        const WzDbObjectPtr p = id.openOrThrow();
        (m_shown.model.get()->*fn)(p.get(), inModelSpace ? m_shown.modelSpace.get() : nullptr);
    }

    WzDbDatabasePtr m_db;
    WzDbObjectId m_original, m_member, m_removed, m_transaction;
    WzGiContextForDbDatabasePtr m_context;
    ShownModelSpace m_shown;
};

TEST_F(LongTransactionCacheTest, AContainerMadeDuringTheTransactionMarksTheWorkSet)
{
    // Set before show, so the transaction is already current when the container is made.
    m_db->setLongTransactionId(m_transaction);
    WzGsContainerNode* pContainer = show(true);
    ASSERT_NE(pContainer, nullptr);
    EXPECT_TRUE(pContainer->flags() & WzGsContainerNode::kInLongTransaction);
    EXPECT_TRUE(inWorkSet(m_member));
    EXPECT_FALSE(inWorkSet(m_removed));
    EXPECT_FALSE(inWorkSet(m_original));
    EXPECT_NE(entityFlags(m_original), 0xFFFFFFFFu);

    // A member coming back from erasure is marked again as it rejoins.
    {
        // The mark is cleared by hand so that the last expectation can be met only if the erase
        // and unerase notifications set it again.
        const WzDbObjectPtr p = m_member.openOrThrow();
        auto* pNode = dynamic_cast<WzGsEntityNode*>(p->gsNode());
        ASSERT_NE(pNode, nullptr);
        pNode->setFlagBits(WzGsEntityNode::kInWorkSet, false);
    }
    notify(&WzGsBaseModel::onErased, m_member, true);
    notify(&WzGsBaseModel::onUnerased, m_member, true);
    EXPECT_TRUE(inWorkSet(m_member));
}

TEST_F(LongTransactionCacheTest, AContainerOutsideTheTransactionMarksNothing)
{
    // A transaction of another block, and a model not told of it.
    m_db->setLongTransactionId(m_transaction);
    {
        // The work set still lists the model space line; only the destination block changes. What
        // is tested is that the container compares its block with the destination before marking.
        const WzDbObjectPtr p = m_transaction.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_destinationBlock =
            m_db->paperSpaceBlockId();
    }
    WzGsContainerNode* pContainer = show(true);
    ASSERT_NE(pContainer, nullptr);
    EXPECT_FALSE(pContainer->flags() & WzGsContainerNode::kInLongTransaction);
    EXPECT_FALSE(inWorkSet(m_member));
}

TEST_F(LongTransactionCacheTest, TheModelFollowsTheTransactionFromStartToEnd)
{
    WzGsContainerNode* pContainer = show(false);
    ASSERT_NE(pContainer, nullptr);
    EXPECT_FALSE(pContainer->flags() & WzGsContainerNode::kInLongTransaction);
    EXPECT_FALSE(m_shown.model->modelFlags() & 0x1);

    // Started: the edited block's container and the model know.
    m_db->setLongTransactionId(m_transaction);
    // The id is set first, because the notification only announces the transaction object.
    notify(&WzGsBaseModel::onAdded, m_transaction, false);
    EXPECT_TRUE(pContainer->flags() & WzGsContainerNode::kInLongTransaction);
    EXPECT_TRUE(m_shown.model->modelFlags() & 0x1);
    // The start reaches the container and the model but no entity. Work set marks wait for the
    // modified notification.
    EXPECT_FALSE(inWorkSet(m_member));

    // Changed: the work set's nodes are marked; one leaving it is unmarked.
    notify(&WzGsBaseModel::onModified, m_transaction, false);
    EXPECT_TRUE(inWorkSet(m_member));
    EXPECT_FALSE(inWorkSet(m_removed));
    EXPECT_FALSE(inWorkSet(m_original));
    {
        const WzDbObjectPtr p = m_transaction.openOrThrow(WzDb::kForWrite);
        auto* pImpl = static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // The two lines swap roles: the member goes from kPrimary to kPrimary with kRemoved, while
        // the other is overwritten with plain kPrimary, which drops its kRemoved bit.
        pImpl->m_workSet[m_member] |= WzDbLongTransactionImpl::kRemoved;
        pImpl->m_workSet[m_removed] = WzDbLongTransactionImpl::kPrimary;
    }
    notify(&WzGsBaseModel::onModified, m_transaction, false);
    EXPECT_FALSE(inWorkSet(m_member));
    EXPECT_TRUE(inWorkSet(m_removed));

    // Ended: every mark goes, with the container's and the model's.
    notify(&WzGsBaseModel::onErased, m_transaction, false);
    EXPECT_FALSE(pContainer->flags() & WzGsContainerNode::kInLongTransaction);
    EXPECT_FALSE(m_shown.model->modelFlags() & 0x1);
    EXPECT_FALSE(inWorkSet(m_removed));
    EXPECT_FALSE(inWorkSet(m_member));
}

TEST_F(LongTransactionCacheTest, AChangedDrawOrderRegeneratesItsBlock)
{
    WzGsContainerNode* pContainer = show(false);
    ASSERT_NE(pContainer, nullptr);
    ASSERT_TRUE(pContainer->flags() & WzGsContainerNode::kAllValid);
    // Cleared so that finding it set later can only come from the notification.
    pContainer->setFlagBits(WzGsNode::kChanged, false);
    WzDbObjectId tableId;
    {
        const WzDbObjectPtr pMs = m_db->modelSpaceBlockId().openOrThrow();
        const WzSmartPtr<WzDbSortentsTable> pTable =
            static_cast<WzDbBlockTableRecord*>(pMs.get())->sortentsTable(true);
        ASSERT_TRUE(pTable);
        tableId = pTable->objectId();
    }
    // The model is given the table and no parent, so it has to find the container of the affected
    // block from the table.
    notify(&WzGsBaseModel::onModified, tableId, false);
    EXPECT_TRUE(pContainer->flags() & WzGsNode::kChanged);
    EXPECT_FALSE(pContainer->flags() & WzGsContainerNode::kAllValid);
    // The next frame lists the block again.
    m_shown.device->update();
    EXPECT_TRUE(pContainer->flags() & WzGsContainerNode::kAllValid);
}
}  // namespace layouttest
