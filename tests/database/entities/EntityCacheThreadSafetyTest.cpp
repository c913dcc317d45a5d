// Workers of a multithreaded regeneration draw one entity open for read at
// once: the material mapping an entity caches in its record (its flag byte
// and its rarely set data, which every worker reads) is not filled by them;
// each gets the one mapping read for the run, kept until the database leaves
// the mode. Nor do they keep the material an entity without one of its own
// takes from the database. Built with ThreadSanitizer this suite shows whether a worker
// writes what the others read.

#include "database/CommonDataFixture.h"

#include <vector>

#include "database/WorkerThreadCount.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "gi/WzMaterialMapping.h"

namespace entity_cache_threads_test
{
class EntityCacheThreadSafetyTest : public common_data_test::CommonDataTest
{
};

TEST_F(EntityCacheThreadSafetyTest, WorkersReadingOneMappingAtOnceLeaveTheEntityAsItWas)
{
    constexpr int kThreads = 4;
    WzMaterialMapping mapping;
    mapping.m_projection = 2;
    mapping.m_uTiling = 1;
    mapping.m_vTiling = 2;
    mapping.m_transform.setCoordSystem(WzGePoint3d(1, -2, 0.5), WzGeVector3d(0, 2, 0), WzGeVector3d(-2, 0, 0),
                                       WzGeVector3d(0, 0, 2));
    // Entities whose record has no rarely set data yet, and whose mapping
    // is read from the xdata alone: the first read makes the record.
    std::vector<WzDbObjectId> ids;
    for (int i = 0; i < 3; ++i)
    {
        WzDbEntityPtr p = newEntity(m_otherOwner);
        ASSERT_EQ(p->setMaterialMapping(&mapping), eOk);
        WzDbEntityImpl* pImpl = implOf(p.get());
        pImpl->m_pRare.reset();
        pImpl->setModified(true);
        ids.push_back(p->objectId());
    }
    const WorkerThreadCount workers(kThreads - 1);
    m_pDb->setMultiThreadedMode(WzDbDatabase::kMTRendering);
    std::vector<WzDbEntityPtr> shared;
    for (const WzDbObjectId& id : ids) shared.push_back(checkedCast<WzDbEntity>(id.openOrThrow(WzDb::kForRead).get()));

    std::vector<std::vector<const WzMaterialMapping*>> seen(kThreads);
    runTogether(kThreads,
                [&](int t)
                {
                    for (const WzDbEntityPtr& p : shared) seen[std::size_t(t)].push_back(p->materialMapping());
                });
    for (std::size_t e = 0; e < shared.size(); ++e)
    {
        const WzMaterialMapping* pFirst = seen[0][e];
        ASSERT_NE(pFirst, nullptr);
        EXPECT_TRUE(*pFirst == mapping);
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[std::size_t(t)][e], pFirst) << "entity " << e;
        EXPECT_EQ(implOf(shared[e].get())->m_entityFlags & WzDbEntityImpl::kMaterialMappingCached, 0);
    }
    m_pDb->setMultiThreadedMode(WzDbDatabase::kSingleThreaded);
    // One thread again: the entity keeps its own.
    for (const WzDbEntityPtr& p : shared)
    {
        const WzMaterialMapping* pOwn = p->materialMapping();
        ASSERT_NE(pOwn, nullptr);
        EXPECT_TRUE(*pOwn == mapping);
        EXPECT_NE(implOf(p.get())->m_entityFlags & WzDbEntityImpl::kMaterialMappingCached, 0);
    }
}

TEST_F(EntityCacheThreadSafetyTest, WorkersReadingTheDefaultMaterialAtOnceKeepNone)
{
    constexpr int kThreads = 4;
    // The database's by-layer material: an object of its own stands in for it.
    WzDbDatabaseImpl::getImpl(m_pDb.get())->m_materialByLayerId = m_otherOwner;
    const WzDbObjectId byLayer = m_pDb->byLayerMaterialId();
    ASSERT_EQ(byLayer, m_otherOwner);
    std::vector<WzDbEntityPtr> shared;
    for (int i = 0; i < 3; ++i)
    {
        WzDbEntityPtr p = newEntity(m_otherOwner);
        ASSERT_EQ(p->materialId(), byLayer);
        // None of its own: the next read asks the database.
        implOf(p.get())->m_materialId = WzDbObjectId();
        shared.push_back(p);
    }
    std::vector<std::vector<WzDbObjectId>> seen(kThreads);
    {
        const WorkerThreadCount workers(kThreads - 1);
        runTogether(kThreads,
                    [&](int t)
                    {
                        for (const WzDbEntityPtr& p : shared) seen[std::size_t(t)].push_back(p->materialId());
                    });
    }
    for (std::size_t e = 0; e < shared.size(); ++e)
    {
        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[std::size_t(t)][e], byLayer) << "entity " << e;
        EXPECT_TRUE(implOf(shared[e].get())->m_materialId.isNull()) << "entity " << e;
    }
    // One thread again: the entity keeps it.
    for (const WzDbEntityPtr& p : shared)
    {
        EXPECT_EQ(p->materialId(), byLayer);
        EXPECT_EQ(implOf(p.get())->m_materialId, byLayer);
    }
    WzDbDatabaseImpl::getImpl(m_pDb.get())->m_materialByLayerId = WzDbObjectId();
}
}  // namespace entity_cache_threads_test
