// Multithreaded regeneration's distribution of work: a container list of
// 100,000 entity nodes (one in twenty serial) updated by 1, 2 and 4
// workers of the test thread pool. Each node's update is a fixed amount of
// arithmetic standing in for recording an entity; 1 worker walks the list
// on the calling thread as a regeneration without a pool does.
// Real containers too: a generated drawing of 100,000 lines and circles, and
// one of 10,000 inserts of one block (block references on nodes of their
// own), converted through the node cache with display lists while 1, 2 and
// 4 workers regenerate the model space; update_ms is the views' update.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchGeneratedDrawings.h"
#include "converter/CConverter.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/mt/WzGsMtQueue.h"
#include "graphics/gs/mt/WzGsMtScheduler.h"
#include "graphics/gs/mt/WzGsMtThreadRun.h"
#include "gs/support/GsTestThreadPool.h"
#include "platform/WzFileSystem.h"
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
            // Takes 7, 27, 47 and so on up to 99,987, which makes 5,000 serial nodes spread evenly
            // along the list.
            if (i % 20 == 7)
            {
                nodes.back()->setFlagBits(WzGsEntityNode::kNotEntity, true);
                ++serial;
            }
        }
        // Stops one short of the end, so the last node gets no successor. The vector's smart
        // pointers keep the linked nodes alive.
        for (std::uint32_t i = 0; i + 1 < kMrbNodes; ++i) nodes[i]->setNextEntity(0, nodes[i + 1].get());
    }
    std::vector<WzSmartPtr<WzGsEntityNode>> nodes;
    std::uint32_t serial = 0;
};

// Each root needs the one before it, so the 400 steps run in sequence. The node is not read: its
// address merely supplies a starting value from 0 to 65,535.
double mrbUpdateWork(const WzGsEntityNode* pNode)
{
    double v = double(reinterpret_cast<std::uintptr_t>(pNode) & 0xFFFF);
    for (int i = 0; i < 400; ++i) v = std::sqrt(v + 1.0) * 1.0001;
    return v;
}

// Shared by the workers of one iteration, hence the atomic count; pScheduler has to be set before
// the threads are dispatched.
struct MrbRun
{
    WzGsMtScheduler* pScheduler = nullptr;
    std::atomic<std::uint32_t> updated{0};
    std::atomic<double> sink{0};
};

void mrbUpdate(void* pData, std::uint32_t, WzGsMtScheduler::Unit& unit)
{
    auto* r = static_cast<MrbRun*>(pData);
    // A unit may carry no node; it is passed over without being counted, so the final total
    // compares with the number of nodes.
    if (!unit.pNode) return;
    benchmark::DoNotOptimize(mrbUpdateWork(unit.pNode));
    // Relaxed order is enough: the total alone matters, and no other data is handed over through
    // it.
    r->updated.fetch_add(1, std::memory_order_relaxed);
}

void mrbBody(void* pData, std::uint32_t w)
{
    auto* r = static_cast<MrbRun*>(pData);
    r->pScheduler->work(w, &mrbUpdate, r);
}

void BM_MtRegenDistribution(benchmark::State& state)
{
    // Built on the first call, outside the timed loop, and shared by the runs with 1, 2 and 4
    // workers.
    static const MrbList list;
    const auto workers = std::uint32_t(state.range(0));
    static WzRxModule* const pModule = wzCreateStaticModule<gstest::GsTestThreadPool>(WzString(u"BenchThreadPool"));
    auto* pool = static_cast<gstest::GsTestThreadPool*>(pModule);
    std::uint32_t updated = 0;
    for (auto _ : state)
    {
        // The baseline: no scheduler, queues or atomic count, just the same work on each node in
        // turn.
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
        // Comes before the distribution, which needs to be told whether the serial nodes are
        // already queued.
        const bool serialQueued = scheduler.queueSingleThreadNodes(nullptr, list.nodes.front().get());
        std::vector<WzGsMtQueuePtr> queues = scheduler.workerQueues();
        mtDistributeList(queues, nullptr, list.nodes.front().get(), kMrbNodes, list.serial, serialQueued);
        MrbRun run;
        run.pScheduler = &scheduler;
        // Declared after the scheduler, the queues and the run, and so destroyed before them: what
        // the workers point to outlives the thread run.
        WzGsMtThreadRun threads(*pool);
        threads.startThreads(workers);
        threads.dispatch(&mrbBody, &run);
        updated = run.updated.load();
    }
    // Checks the last iteration's count: one node missed gives 99,999 and one updated twice
    // 100,001, and either marks the run as failed.
    if (updated != kMrbNodes) state.SkipWithError("not every node was updated");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kMrbNodes);
}
// Wall time, because the default CPU time covers the calling thread and would leave out the work
// done by the pool.
BENCHMARK(BM_MtRegenDistribution)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void mrbConvert(benchmark::State& state, const std::string& drawing, const char* label, bool blocksCache)
{
    const auto workers = std::uint32_t(state.range(0));
    state.SetLabel(std::string(label) + ", " + std::to_string(workers) + (workers == 1 ? " worker" : " workers"));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wzbench-mtregen";
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "drawing.dxf").string();
    {
        // The inner block closes the file before the converter opens it; otherwise the end of the
        // drawing could still sit in the stream's buffer.
        std::ofstream out(input, std::ios::binary);
        out << drawing;
    }
    // Declared before the converter, so the pool is there when the converter is created and is
    // still there when it is destroyed.
    const gstest::TestThreadPoolScope pool(workers);
    const IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    c->put_Width(800);
    c->put_Height(600);
    c->put_ImageFormat(3);
    converter.context().setDrawStraightThrough(false);
    converter.context().setRecordsDisplayLists(true);
    converter.context().setBlocksCache(blocksCache);
    converter.context().setRegenThreads(workers);
    const std::u16string output = wz::platform::utf8ToUtf16((folder / "image").string());
    double update = 0;
    for (auto _ : state)
    {
        // Read afresh in each iteration, so no database is rendered twice. The benchmark's own
        // time therefore includes reading, rendering and saving, and the update is summed
        // separately.
        const WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(wz::platform::utf8ToUtf16(input));
        if (!pDb)
        {
            state.SkipWithError("the drawing does not load");
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
        std::u16string error;
        if (converter.context().renderAndSave(pDb.get(), output, error) != 0)
        {
            state.SkipWithError("the conversion failed");
            break;
        }
        update += converter.context().lastTimings().update;
    }
    // An average per iteration: updates of 120, 100 and 110 give 110. The lower bound of 1
    // prevents a division by zero.
    state.counters["update_ms"] = update / double(std::max<std::int64_t>(state.iterations(), 1));
    // With an error code the removal reports failure instead of throwing, so a file still in use
    // cannot end the benchmark run.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

void BM_MtRegenEntities(benchmark::State& state)
{
    // Generated once and kept for the three worker counts, so they convert the same text.
    static const std::string drawing = benchEntitiesDrawing();
    mrbConvert(state, drawing, "100000 lines and circles", false);
}
BENCHMARK(BM_MtRegenEntities)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MtRegenSharedInserts(benchmark::State& state)
{
    static const std::string drawing = benchInsertsDrawing();
    // Unlike the run over lines and circles, this one turns the blocks cache on, as its inserts
    // all name one block.
    mrbConvert(state, drawing, "10000 inserts of one block", true);
}
BENCHMARK(BM_MtRegenSharedInserts)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}  // namespace
