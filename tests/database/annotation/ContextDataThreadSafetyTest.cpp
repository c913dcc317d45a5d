// Workers of a multithreaded regeneration measure one annotative object at
// once (an insert nested in several blocks): the first to ask for its
// per-scale data reads the storage while the others wait, and every one
// sees the lists filled. Built with ThreadSanitizer this suite shows
// whether a worker fills the set while another reads it.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "PerClassDataFixture.h"
#include "database/WorkerThreadCount.h"
#include "database/objectmodel/WzDbEntityImpl.h"

namespace context_data_threads_test
{
class ContextDataThreadSafetyTest : public per_class_data_test::PerClassDataTest
{
};

TEST_F(ContextDataThreadSafetyTest, WorkersAskingForUnreadDataAtOnceAllSeeItRead)
{
    constexpr int kThreads = 4;
    const WzString collection(kWzAnnotationScalesCollection);
    WzDbObjectId id;
    {
        const WzDbTextPtr p = newText();
        writeAnnotativeXData(p.get(), true);
        addScaleData(p.get(), u"1:1", true);
        addScaleData(p.get(), u"1:2", false);
        ASSERT_EQ(wzContextDataSet(p.get())->writeToExtensionDictionary(p.get()), eOk);
        id = p->objectId();
    }
    const WzDbTextPtr pText = checkedCast<WzDbText>(id.openOrThrow(WzDb::kForRead).get());
    // As it comes from a file: the storage is there, the set not read yet.
    auto* pImpl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pText.get()));
    delete pImpl->m_pContextDataSet;
    pImpl->m_pContextDataSet = new WzDbContextDataSet();
    ASSERT_FALSE(pImpl->m_pContextDataSet->isRead());

    const WorkerThreadCount workers(kThreads - 1);
    std::vector<std::size_t> seen(kThreads, 0);
    runTogether(kThreads,
                [&](int t)
                {
                    const WzDbContextDataSet* pSet = wzContextDataSet(pText.get());
                    const WzDbContextDataList* pList = pSet ? pSet->findCollection(collection) : nullptr;
                    seen[std::size_t(t)] = pList ? pList->size() : 0;
                });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[std::size_t(t)], 2u) << "thread " << t;
    EXPECT_TRUE(pImpl->m_pContextDataSet->isRead());
}
} // namespace context_data_threads_test
