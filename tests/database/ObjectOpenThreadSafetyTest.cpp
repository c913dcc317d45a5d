// Opening objects for read from several threads in multi-threaded
// regeneration: the first open of each object runs under its lock and makes it
// shared, later opens take the shared object without a lock. Built with
// ThreadSanitizer this suite shows whether the flags read without the lock are
// published by the threads that write them.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "ObjectModelFixture.h"
#include "database/WorkerThreadCount.h"

namespace openthreads_test
{
constexpr int kThreads = 4;
constexpr int kObjects = 24;
constexpr int kRounds = 40;

class ObjectOpenThreadSafetyTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        for (int i = 0; i < kObjects; ++i)
        {
            TestObjectPtr p(new TestObject(), kWzAttach);
            p->setValue(1000 + i);
            m_ids.push_back(m_pDb->addObject(p.get()));
        }
    }
    void TearDown() override
    {
        m_ids.clear();
        m_pDb.release();
    }

    std::vector<WzDbObjectId> m_ids;
};

TEST_F(ObjectOpenThreadSafetyTest, ReadOpensFromSeveralThreadsShareOneObject)
{
    const WorkerThreadCount workers(kThreads - 1);
    m_pDb->setMultiThreadedMode(WzDbDatabase::kMTRendering);

    std::atomic<int> failures{0};
    std::vector<std::vector<const WzDbObject*>> seen(kThreads, std::vector<const WzDbObject*>(kObjects));
    runTogether(kThreads,
                [&](int t)
                {
                    for (int round = 0; round < kRounds; ++round)
                    {
                        // Each thread walks the objects from another place, so
                        // first opens meet from every side.
                        for (int k = 0; k < kObjects; ++k)
                        {
                            const int i = (k + t * (kObjects / kThreads) + round) % kObjects;
                            WzDbObjectPtr p;
                            if (m_ids[i].openObject(p, WzDb::kForRead) != eOk || !p)
                            {
                                ++failures;
                                continue;
                            }
                            const auto* pObject = static_cast<const TestObject*>(p.get());
                            if (!pObject->isReadEnabled() || pObject->isErased() || pObject->objectId() != m_ids[i] ||
                                pObject->value() != 1000 + i)
                                ++failures;
                            if (!seen[t][i]) seen[t][i] = pObject;
                            else if (seen[t][i] != pObject) ++failures;
                        }
                    }
                });

    EXPECT_EQ(failures.load(), 0);
    for (int i = 0; i < kObjects; ++i)
    {
        SCOPED_TRACE(i);
        WzDbStub* pStub = m_ids[i].stub();
        EXPECT_TRUE(pStub->isSet(WzDbStub::kSharedRead));
        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t][i], pStub->realObject());
        // The stub's reference and the shared one; the threads gave theirs back.
        EXPECT_EQ(pStub->realObject()->referenceCount(), 2u);
    }
    m_pDb->setMultiThreadedMode(WzDbDatabase::kSingleThreaded);
    for (const WzDbObjectId& id : m_ids)
    {
        EXPECT_FALSE(id.stub()->isSet(WzDbStub::kSharedRead));
        EXPECT_EQ(id.stub()->realObject()->referenceCount(), 1u);
    }
}
} // namespace openthreads_test
