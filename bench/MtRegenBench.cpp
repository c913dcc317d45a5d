// Multithreaded regeneration's distribution of work: a container list of
// 100,000 entity nodes (one in twenty serial) updated by 1, 2 and 4
// workers of the test thread pool. Each node's update is a fixed amount of
// arithmetic standing in for recording an entity; 1 worker walks the list
// on the calling thread as a regeneration without a pool does.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/mt/WzGsMtQueue.h"
#include "graphics/gs/mt/WzGsMtScheduler.h"
#include "graphics/gs/mt/WzGsMtThreadRun.h"
#include "gs/support/GsTestThreadPool.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
constexpr std::uint32_t kMrbNodes = 100000;

struct MrbList
{
    MrbList()
    {
        for (std::uint32_t i = 0; i < kMrbNodes; ++i)
        {
            nodes.push_back(WzRxObjectImpl<WzGsEntityNode>::createObject(nullptr, nullptr, false));
            if (i % 20 == 7)
            {
                nodes.back()->setFlagBits(WzGsEntityNode::kNotEntity, true);
                ++serial;
            }
        }
        for (std::uint32_t i = 0; i + 1 < kMrbNodes; ++i) nodes[i]->setNextEntity(0, nodes[i + 1].get());
    }
    std::vector<WzSmartPtr<WzGsEntityNode>> nodes;
    std::uint32_t serial = 0;
};

double mrbUpdateWork(const WzGsEntityNode* pNode)
{
    double v = double(reinterpret_cast<std::uintptr_t>(pNode) & 0xFFFF);
    for (int i = 0; i < 400; ++i) v = std::sqrt(v + 1.0) * 1.0001;
    return v;
}

struct MrbRun
{
    WzGsMtScheduler* pScheduler = nullptr;
    std::atomic<std::uint32_t> updated{0};
    std::atomic<double> sink{0};
};

void mrbUpdate(void* pData, std::uint32_t, WzGsMtScheduler::Unit& unit)
{
    auto* r = static_cast<MrbRun*>(pData);
    if (!unit.pNode) return;
    benchmark::DoNotOptimize(mrbUpdateWork(unit.pNode));
    r->updated.fetch_add(1, std::memory_order_relaxed);
}

void mrbBody(void* pData, std::uint32_t w)
{
    auto* r = static_cast<MrbRun*>(pData);
    r->pScheduler->work(w, &mrbUpdate, r);
}

void BM_MtRegenDistribution(benchmark::State& state)
{
    static const MrbList list;
    const auto workers = std::uint32_t(state.range(0));
    static WzRxModule* const pModule = wzCreateStaticModule<gstest::GsTestThreadPool>(WzString(u"BenchThreadPool"));
    auto* pool = static_cast<gstest::GsTestThreadPool*>(pModule);
    std::uint32_t updated = 0;
    for (auto _ : state)
    {
        if (workers <= 1)
        {
            updated = 0;
            for (const auto& p : list.nodes)
            {
                benchmark::DoNotOptimize(mrbUpdateWork(p.get()));
                ++updated;
            }
            continue;
        }
        WzGsMtScheduler scheduler(*pool, workers);
        const bool serialQueued = scheduler.queueSingleThreadNodes(nullptr, list.nodes.front().get());
        std::vector<WzGsMtQueuePtr> queues = scheduler.workerQueues();
        mtDistributeList(queues, nullptr, list.nodes.front().get(), kMrbNodes, list.serial, serialQueued);
        MrbRun run;
        run.pScheduler = &scheduler;
        WzGsMtThreadRun threads(*pool);
        threads.startThreads(workers);
        threads.dispatch(&mrbBody, &run);
        updated = run.updated.load();
    }
    if (updated != kMrbNodes) state.SkipWithError("not every node was updated");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kMrbNodes);
}
BENCHMARK(BM_MtRegenDistribution)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
