#include <gtest/gtest.h>

#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/objects/WzRxProtocolReactors.h"

namespace protoreactor_test
{
class TestReactorKindA : public WzRxProtocolReactor
{
    WZ_RX_DECLARE_MEMBERS(TestReactorKindA)
};
class TestReactorKindB : public WzRxProtocolReactor
{
    WZ_RX_DECLARE_MEMBERS(TestReactorKindB)
};
WZ_RX_DEFINE_MEMBERS(TestReactorKindA, WzRxProtocolReactor)
WZ_RX_DEFINE_MEMBERS(TestReactorKindB, WzRxProtocolReactor)

class ProtocolReactorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rxInitialize(&m_services));
        TestReactorKindA::rxInit();
        TestReactorKindB::rxInit();
        WzRxObjectPtr p = rxServiceDictionary()->getAt(u"ProtocolReactorManager");
        m_pFactory = WzRxProtocolReactorManagerFactoryPtr(
            static_cast<WzRxProtocolReactorManagerFactory*>(
                p->queryProtocolOrThrow(WzRxProtocolReactorManagerFactory::desc())),
            kWzAttach);
    }
    void TearDown() override
    {
        m_pFactory = nullptr;
        TestReactorKindB::rxUninit();
        TestReactorKindA::rxUninit();
        rxUninitialize();
    }

    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzRxProtocolReactorManagerFactoryPtr m_pFactory;
};

TEST_F(ProtocolReactorTest, OneManagerPerClassAndOneListPerReactorClass)
{
    WzRxProtocolReactorManager* pManager = m_pFactory->createManager(WzStreamBuf::desc());
    ASSERT_TRUE(pManager);
    EXPECT_EQ(m_pFactory->createManager(WzStreamBuf::desc()), pManager);
    // A subclass gets a manager of its own.
    EXPECT_NE(m_pFactory->createManager(WzMemoryStream::desc()), pManager);

    WzRxProtocolReactorList* pA = pManager->reactorList(TestReactorKindA::desc());
    EXPECT_EQ(pManager->reactorList(TestReactorKindA::desc()), pA);
    WzRxProtocolReactorList* pB = pManager->reactorList(TestReactorKindB::desc());
    int n = 0;
    WzRxClass* pLower = TestReactorKindA::desc() < TestReactorKindB::desc() ? TestReactorKindA::desc()
                                                                            : TestReactorKindB::desc();
    WzRxProtocolReactorListIteratorPtr it = pManager->newIterator();
    EXPECT_EQ(it->object()->reactorClass(), pLower);
    for (; !it->done(); it->next()) ++n;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(it->object(), nullptr);
    EXPECT_NE(pA, pB);
}

TEST_F(ProtocolReactorTest, ListsKeepReactorsOfTheirClassOnly)
{
    WzRxProtocolReactorList* pList =
        m_pFactory->createManager(WzStreamBuf::desc())->reactorList(TestReactorKindA::desc());
    WzRxProtocolReactorIteratorPtr it = pList->newIterator();
    EXPECT_TRUE(it->done());
    EXPECT_EQ(it->object(), nullptr);

    WzRxObjectImpl<TestReactorKindA> a;
    WzRxObjectImpl<TestReactorKindB> b;
    EXPECT_FALSE(pList->addReactor(&b));
    EXPECT_TRUE(pList->addReactor(&a));
    EXPECT_TRUE(pList->addReactor(&a));
    int n = 0;
    for (it->start(); !it->done(); it->next())
    {
        EXPECT_EQ(it->object(), &a);
        ++n;
    }
    EXPECT_EQ(n, 2);
    pList->removeReactor(&a);
    it->start();
    EXPECT_FALSE(it->done());
    EXPECT_FALSE(it->next());
    pList->removeReactor(&a);
    EXPECT_EQ(a.referenceCount(), 1u);  // lists hold no references
}
}  // namespace protoreactor_test
