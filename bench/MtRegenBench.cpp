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
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

std::string mrbGroup(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }

std::string mrbNumber(double v)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 8).ptr;
    return std::string(buffer, end);
}

std::string mrbHex(std::uint32_t v)
{
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, 16).ptr;
    return std::string(buffer, end);
}

// A drawing of the 2000 release whose model space holds the entities, with
// one block "PART" of the given contents.
std::string mrbDrawing(const std::string& part, const std::string& entities)
{
    auto record = [](const char* handle, const char* name) {
        return mrbGroup(0, "BLOCK_RECORD") + mrbGroup(5, handle) + mrbGroup(330, "1") +
               mrbGroup(100, "AcDbSymbolTableRecord") + mrbGroup(100, "AcDbBlockTableRecord") + mrbGroup(2, name);
    };
    return mrbGroup(0, "SECTION") + mrbGroup(2, "HEADER") + mrbGroup(9, "$ACADVER") + mrbGroup(1, "AC1015") +
           mrbGroup(9, "$HANDSEED") + mrbGroup(5, "FFFFFF") + mrbGroup(0, "ENDSEC") + mrbGroup(0, "SECTION") +
           mrbGroup(2, "TABLES") + mrbGroup(0, "TABLE") + mrbGroup(2, "BLOCK_RECORD") + mrbGroup(5, "1") +
           mrbGroup(100, "AcDbSymbolTable") + mrbGroup(70, "3") + record("1F", "*Model_Space") +
           record("1B", "*Paper_Space") + record("20", "PART") + mrbGroup(0, "ENDTAB") + mrbGroup(0, "ENDSEC") +
           mrbGroup(0, "SECTION") + mrbGroup(2, "BLOCKS") + mrbGroup(0, "BLOCK") + mrbGroup(5, "21") +
           mrbGroup(330, "20") + mrbGroup(100, "AcDbEntity") + mrbGroup(8, "0") + mrbGroup(100, "AcDbBlockBegin") +
           mrbGroup(2, "PART") + mrbGroup(70, "0") + mrbGroup(10, "0") + mrbGroup(20, "0") + mrbGroup(30, "0") +
           mrbGroup(3, "PART") + mrbGroup(1, "") + part + mrbGroup(0, "ENDBLK") + mrbGroup(5, "22") +
           mrbGroup(330, "20") + mrbGroup(100, "AcDbEntity") + mrbGroup(8, "0") + mrbGroup(100, "AcDbBlockEnd") +
           mrbGroup(0, "ENDSEC") + mrbGroup(0, "SECTION") + mrbGroup(2, "ENTITIES") + entities +
           mrbGroup(0, "ENDSEC") + mrbGroup(0, "EOF");
}

std::string mrbLine(std::uint32_t handle, const char* owner, double x0, double y0, double x1, double y1, int color)
{
    return mrbGroup(0, "LINE") + mrbGroup(5, mrbHex(handle)) + mrbGroup(330, owner) + mrbGroup(100, "AcDbEntity") +
           mrbGroup(8, "0") + mrbGroup(62, std::to_string(color)) + mrbGroup(100, "AcDbLine") +
           mrbGroup(10, mrbNumber(x0)) + mrbGroup(20, mrbNumber(y0)) + mrbGroup(30, "0") +
           mrbGroup(11, mrbNumber(x1)) + mrbGroup(21, mrbNumber(y1)) + mrbGroup(31, "0");
}

std::string mrbCircle(std::uint32_t handle, const char* owner, double x, double y, double r, int color)
{
    return mrbGroup(0, "CIRCLE") + mrbGroup(5, mrbHex(handle)) + mrbGroup(330, owner) + mrbGroup(100, "AcDbEntity") +
           mrbGroup(8, "0") + mrbGroup(62, std::to_string(color)) + mrbGroup(100, "AcDbCircle") +
           mrbGroup(10, mrbNumber(x)) + mrbGroup(20, mrbNumber(y)) + mrbGroup(30, "0") + mrbGroup(40, mrbNumber(r));
}

// 100,000 entities on a 400 x 250 grid, a short line or a circle each.
std::string mrbEntitiesDrawing()
{
    std::string e;
    e.reserve(std::size_t(100000) * 200);
    std::uint32_t handle = 0x100;
    for (int i = 0; i < 100000; ++i)
    {
        const double x = 3.0 * (i % 400), y = 3.0 * (i / 400);
        e += i % 3 == 0 ? mrbCircle(handle++, "1F", x, y, 1.0 + 0.1 * (i % 7), 1 + i % 7)
                        : mrbLine(handle++, "1F", x, y, x + 2.0, y + 1.0 + 0.1 * (i % 5), 1 + i % 7);
    }
    return mrbDrawing("", e);
}

// 10,000 inserts of one block of a few lines and circles on a 100 x 100 grid.
std::string mrbInsertsDrawing()
{
    std::string part;
    std::uint32_t handle = 0x100;
    for (int k = 0; k < 6; ++k)
    {
        part += mrbLine(handle++, "20", 0.2 * k, 0.0, 2.0, 0.3 * k, 1 + k);
        part += mrbCircle(handle++, "20", 1.0, 1.0, 0.2 + 0.1 * k, 2 + k);
    }
    std::string e;
    e.reserve(std::size_t(10000) * 160);
    for (int i = 0; i < 10000; ++i)
        e += mrbGroup(0, "INSERT") + mrbGroup(5, mrbHex(handle++)) + mrbGroup(330, "1F") +
             mrbGroup(100, "AcDbEntity") + mrbGroup(8, "0") + mrbGroup(100, "AcDbBlockReference") +
             mrbGroup(2, "PART") + mrbGroup(10, mrbNumber(3.0 * (i % 100))) + mrbGroup(20, mrbNumber(3.0 * (i / 100))) +
             mrbGroup(30, "0");
    return mrbDrawing(part, e);
}

void mrbConvert(benchmark::State& state, const std::string& drawing, const char* label, bool blocksCache)
{
    const auto workers = std::uint32_t(state.range(0));
    state.SetLabel(std::string(label) + ", " + std::to_string(workers) + (workers == 1 ? " worker" : " workers"));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wzbench-mtregen";
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "drawing.dxf").string();
    {
        std::ofstream out(input, std::ios::binary);
        out << drawing;
    }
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
        const WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(wz::platform::utf8ToUtf16(input));
        if (!pDb)
        {
            state.SkipWithError("the drawing does not load");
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
    state.counters["update_ms"] = update / double(std::max<std::int64_t>(state.iterations(), 1));
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

void BM_MtRegenEntities(benchmark::State& state)
{
    static const std::string drawing = mrbEntitiesDrawing();
    mrbConvert(state, drawing, "100000 lines and circles", false);
}
BENCHMARK(BM_MtRegenEntities)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MtRegenSharedInserts(benchmark::State& state)
{
    static const std::string drawing = mrbInsertsDrawing();
    mrbConvert(state, drawing, "10000 inserts of one block", true);
}
BENCHMARK(BM_MtRegenSharedInserts)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}  // namespace
