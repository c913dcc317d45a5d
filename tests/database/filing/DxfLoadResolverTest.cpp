// The queue of DXF load resolvers: last in, first out; a resolver that throws
// is counted and the rest still run; a failed load releases what is queued
// without running it; without a DXF loader a resolver runs at once.

#include <gtest/gtest.h>

#include <vector>

#include "database/filing/DxfLoadResolver.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "runtime/errors/WzError.h"

namespace dxf_resolver_test
{
// A controller with a resolver queue, as the DXF loader has.
class QueueController : public WzDbFilerController
{
public:
    DxfLoadResolverChain* dxfResolverChain() override { return &m_chain; }
    DxfLoadResolverChain m_chain;
};

class NoQueueController : public WzDbFilerController
{
};

struct Log
{
    std::vector<int> resolved;
    int released = 0;
};

class RecordingResolver : public DxfLoadResolver
{
public:
    RecordingResolver(Log* pLog, int id, bool bThrows = false) : m_pLog(pLog), m_id(id), m_bThrows(bThrows) {}
    ~RecordingResolver() override { ++m_pLog->released; }
    void resolve() override
    {
        m_pLog->resolved.push_back(m_id);
        if (m_bThrows) throw WzError(eInvalidInput);
    }

private:
    Log* m_pLog;
    int m_id;
    bool m_bThrows;
};

DxfLoadResolverPtr newResolver(Log* pLog, int id, bool bThrows = false)
{
    return WzRxObjectImpl<RecordingResolver, DxfLoadResolver>::createObject(pLog, id, bThrows);
}

TEST(DxfLoadResolverTest, QueuedResolversRunLastInFirstOut)
{
    Log log;
    WzStaticRxObject<QueueController> loader;
    WzStaticRxObject<WzDxfGroupFiler> filer;
    filer.setController(&loader);
    for (int id = 1; id <= 3; ++id) applyDxfLoadResolver(newResolver(&log, id, id == 2), &filer);
    EXPECT_TRUE(log.resolved.empty());
    EXPECT_EQ(log.released, 0);
    // The second throws: it is counted, the first still runs.
    EXPECT_EQ(loader.m_chain.runAll(), 1);
    EXPECT_EQ(log.resolved, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(log.released, 3);
    EXPECT_TRUE(loader.m_chain.isEmpty());
}

TEST(DxfLoadResolverTest, WithoutALoaderAResolverRunsAtOnce)
{
    Log log;
    WzStaticRxObject<NoQueueController> controller;
    WzStaticRxObject<WzDxfGroupFiler> filer;
    filer.setController(&controller);
    applyDxfLoadResolver(newResolver(&log, 7), &filer);
    EXPECT_EQ(log.resolved, (std::vector<int>{7}));
    applyDxfLoadResolver(newResolver(&log, 8), nullptr);
    EXPECT_EQ(log.resolved, (std::vector<int>{7, 8}));
}

TEST(DxfLoadResolverTest, AFailedLoadReleasesTheQueueWithoutRunningIt)
{
    Log log;
    {
        WzStaticRxObject<QueueController> loader;
        WzStaticRxObject<WzDxfGroupFiler> filer;
        filer.setController(&loader);
        // Far more resolvers than stack frames a recursive release could take.
        for (int id = 0; id < 1000000; ++id) applyDxfLoadResolver(newResolver(&log, id), &filer);
    }
    EXPECT_TRUE(log.resolved.empty());
    EXPECT_EQ(log.released, 1000000);
}

} // namespace dxf_resolver_test
