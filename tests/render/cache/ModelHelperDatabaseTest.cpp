// What a graphics model's helper asks of the databases it shows: the
// databases of external references it watches, told once each when they go
// away, and the multithreaded mode of a database.

#include <gtest/gtest.h>

#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "render/views/WzDbDatabasePE.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// The database's own answers, counting the unload reactors added and removed
// and the reactors handed in.
class HdCountingPE : public WzDbDatabasePE
{
public:
    WzSmartPtr<WzDbDatabaseReactor> addDatabaseUnloadReactor(WzRxObject* pDb, WzDbDatabaseReactor* pReactor,
                                                             DatabaseUnloadReactor* pNotifier) const override
    {
        handedIn.push_back(pReactor);
        WzSmartPtr<WzDbDatabaseReactor> p = WzDbDatabasePE::addDatabaseUnloadReactor(pDb, pReactor, pNotifier);
        returned.push_back(p.get());
        return p;
    }
    void removeDatabaseUnloadReactor(WzRxObject* pDb, WzDbDatabaseReactor* pReactor) const override
    {
        removed.push_back(pReactor);
        WzDbDatabasePE::removeDatabaseUnloadReactor(pDb, pReactor);
    }
    mutable std::vector<WzDbDatabaseReactor*> handedIn, returned, removed;
};

// A node that files itself in the model's block list, counting destroys.
class HdBlockNode : public WzGsNode
{
public:
    HdBlockNode(WzGsModel* pModel, WzGiDrawable* pDrawable, int& destroys)
        : WzGsNode(pModel, pDrawable), m_destroys(destroys)
    {
        attachToDrawable(pDrawable);
    }
    ~HdBlockNode() override { detachIfAttached(); }
    NodeType nodeType() const override { return kBlockNode; }
    void destroy() override { ++m_destroys; }

private:
    int& m_destroys;
};

class ModelHelperDatabaseTest : public LayoutHelperTest
{
protected:
    void SetUp() override
    {
        LayoutHelperTest::SetUp();
        m_pProtocol = protocolClass(kGsPeDatabase);
        ASSERT_NE(m_pProtocol, nullptr);
        m_previous = WzDbDatabase::desc()->addProtocolExtension(m_pProtocol, &pe);
        ASSERT_TRUE(m_previous);
        device = newDevice(nullptr);
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(device.get());
        ASSERT_NE(pDevice, nullptr);
        const WzSmartPtr<WzGsModel> m = pDevice->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        ASSERT_TRUE(model);
    }
    void TearDown() override
    {
        model = nullptr;
        device = nullptr;
        if (m_pProtocol) WzDbDatabase::desc()->addProtocolExtension(m_pProtocol, m_previous.get());
        m_previous = nullptr;
        LayoutHelperTest::TearDown();
    }
    std::vector<const WzDbDatabase*> watched() const { return model->helper().watchedDatabases(); }

    HdCountingPE pe;
    WzGsDevicePtr device;
    WzGsBaseModelPtr model;

private:
    WzRxClass* m_pProtocol = nullptr;
    WzRxObjectPtr m_previous;
};

TEST_F(ModelHelperDatabaseTest, WatchingTwiceAttachesOnceAndASecondDatabaseSharesTheRegistration)
{
    WzDbDatabasePtr first = newDatabase(), second = newDatabase();
    ASSERT_TRUE(first && second);
    model->helper().watchDatabase(nullptr);
    EXPECT_TRUE(watched().empty());
    EXPECT_TRUE(pe.handedIn.empty());
    model->helper().watchDatabase(first.get());
    model->helper().watchDatabase(first.get());
    ASSERT_EQ(pe.handedIn.size(), 1u);
    EXPECT_EQ(pe.handedIn[0], nullptr);
    ASSERT_NE(pe.returned[0], nullptr);
    model->helper().watchDatabase(second.get());
    ASSERT_EQ(pe.handedIn.size(), 2u);
    EXPECT_EQ(pe.handedIn[1], pe.returned[0]);
    EXPECT_EQ(pe.returned[1], pe.returned[0]);
    EXPECT_EQ(watched(), (std::vector<const WzDbDatabase*>{first.get(), second.get()}));
    // The model goes first: its registration leaves both databases, which
    // then go away without telling anyone.
    model = nullptr;
    EXPECT_EQ(pe.removed, (std::vector<WzDbDatabaseReactor*>{pe.returned[0], pe.returned[0]}));
    first = nullptr;
    second = nullptr;
}

TEST_F(ModelHelperDatabaseTest, ADatabaseGoingAwayMarksItsBlockNodesAndLeavesTheWatchList)
{
    WzDbDatabasePtr first = newDatabase(), second = newDatabase();
    ASSERT_TRUE(first && second);
    int firstDestroys = 0, secondDestroys = 0;
    HdBlockNode* pFirst = nullptr;
    HdBlockNode* pSecond = nullptr;
    {
        const WzDbObjectPtr firstMs = first->modelSpaceBlockId().open(WzDb::kForRead);
        const WzDbObjectPtr secondMs = second->modelSpaceBlockId().open(WzDb::kForRead);
        ASSERT_TRUE(firstMs && secondMs);
        pFirst = new HdBlockNode(model.get(), firstMs.get(), firstDestroys);
        pSecond = new HdBlockNode(model.get(), secondMs.get(), secondDestroys);
    }
    ASSERT_EQ(model->firstNode(WzGsNode::kBlockNode), pSecond);
    EXPECT_EQ(pFirst->flags() & WzGsNode::kDatabaseUnloaded, 0u);
    model->helper().watchDatabase(second.get());
    model->helper().watchDatabase(first.get());
    first = nullptr;
    // Marked once and destroyed once; the other database's node untouched.
    EXPECT_NE(pFirst->flags() & WzGsNode::kDatabaseUnloaded, 0u);
    EXPECT_EQ(firstDestroys, 1);
    EXPECT_EQ(pSecond->flags() & WzGsNode::kDatabaseUnloaded, 0u);
    EXPECT_EQ(secondDestroys, 0);
    EXPECT_EQ(watched(), (std::vector<const WzDbDatabase*>{second.get()}));
    // A block of a database that is not watched is marked by the model all
    // the same; marking twice destroys once.
    model->markBlocksOfUnloadedDatabase(second.get());
    model->markBlocksOfUnloadedDatabase(second.get());
    model->markBlocksOfUnloadedDatabase(nullptr);
    EXPECT_NE(pSecond->flags() & WzGsNode::kDatabaseUnloaded, 0u);
    EXPECT_EQ(secondDestroys, 1);
    EXPECT_EQ(firstDestroys, 1);
}

TEST_F(ModelHelperDatabaseTest, MultithreadedModeReachesTheDatabase)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    WzGsModelHelper& helper = model->helper();
    ASSERT_EQ(db->multiThreadedMode(), 0);
    helper.setDatabaseMultithreaded(true, db.get(), 3);
    EXPECT_EQ(db->multiThreadedMode(), 1);
    EXPECT_EQ(helper.threadCount(), 3u);
    EXPECT_NE(helper.flags() & WzGsModelHelper::kDatabaseMultithreaded, 0u);
    // Already on: nothing changes, not even the count.
    helper.setDatabaseMultithreaded(true, db.get(), 7);
    EXPECT_EQ(helper.threadCount(), 3u);
    helper.setDatabaseMultithreaded(false, db.get(), 5);
    EXPECT_EQ(db->multiThreadedMode(), 0);
    EXPECT_EQ(helper.threadCount(), 0u);
    EXPECT_EQ(helper.flags() & WzGsModelHelper::kDatabaseMultithreaded, 0u);
    // On with no worker: the database stays single-threaded; without a
    // database only the helper's state follows.
    helper.setDatabaseMultithreaded(true, db.get(), 0);
    EXPECT_EQ(db->multiThreadedMode(), 0);
    helper.setDatabaseMultithreaded(false, nullptr, 0);
    helper.setDatabaseMultithreaded(true, nullptr, 2);
    EXPECT_EQ(helper.threadCount(), 2u);
    EXPECT_EQ(db->multiThreadedMode(), 0);
}
}  // namespace
}  // namespace layouttest
