// The drawing context bound to a database of 100,000 entities, as drawing
// asks it once per drawable: the drawing-wide settings (ten queries) and
// opening a drawable by id. Items are queries and opened drawables; the
// counter "allocs/item" is the heap allocations per item at steady state.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngine.h"
#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "runtime/streams/WzFileStreams.h"

// Heap allocations of this program so far (counted by its operator new).
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
constexpr int kContextEntities = 100000;

// The engine as the component starts it, one drawing of plain entities in
// model space, and a context bound to it.
struct ContextBenchSetup
{
    ContextBenchSetup()
    {
        const WzRxObjectPtr p = engine.services.createDatabase(true, 0);
        db = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
        db->createDefaultObjects(0);
        {
            WzDbObjectPtr pObject = db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            auto* pBlock = static_cast<WzDbBlockTableRecord*>(pObject.get());
            ids.reserve(kContextEntities);
            for (int i = 0; i < kContextEntities; ++i)
            {
                WzDbEntityPtr pEntity(new WzDbEntity(), kWzAttach);
                ids.push_back(pBlock->appendEntity(pEntity.get()));
            }
        }
        context.setDatabase(db.get(), true);
    }

    WzBenchEngine& engine = wzBenchEngine();
    WzDbDatabasePtr db;
    std::vector<WzDbObjectId> ids;
    WzStaticRxObject<WzGiContextForDbDatabase> context;
};

ContextBenchSetup& contextBench()
{
    static ContextBenchSetup s_setup;
    return s_setup;
}

void BM_ContextSettingsQueries(benchmark::State& state)
{
    ContextBenchSetup& s = contextBench();
    const WzGiContext& gi = s.context;
    std::uint64_t sum = 0;
    const std::uint64_t before = wzBenchHeapAllocations();
    for (auto _ : state)
    {
        sum += gi.numberOfIsolines();
        sum += gi.fillMode();
        sum += static_cast<std::uint64_t>(gi.commonLinetypeScale());
        sum += gi.textQuality();
        sum += static_cast<std::uint64_t>(gi.defaultLineweight());
        sum += static_cast<std::uint64_t>(gi.fadingIntensityPercentage(0));
        sum += gi.plotStyleMode();
        sum += gi.silhouetteFlags();
        sum += gi.textFillMode();
        sum += gi.quickTextMode();
        benchmark::DoNotOptimize(sum);
    }
    const std::uint64_t items = static_cast<std::uint64_t>(state.iterations()) * 10;
    state.SetItemsProcessed(static_cast<std::int64_t>(items));
    state.counters["allocs/item"] =
        static_cast<double>(wzBenchHeapAllocations() - before) / static_cast<double>(items ? items : 1);
}
BENCHMARK(BM_ContextSettingsQueries);

void BM_ContextOpenDrawableById(benchmark::State& state)
{
    ContextBenchSetup& s = contextBench();
    WzGiContext& gi = s.context;
    std::size_t i = 0;
    // One pass first, so that steady state is measured.
    for (const WzDbObjectId& id : s.ids) benchmark::DoNotOptimize(gi.openDrawable(id));
    const std::uint64_t before = wzBenchHeapAllocations();
    for (auto _ : state)
    {
        WzGiDrawablePtr p = gi.openDrawable(s.ids[i]);
        benchmark::DoNotOptimize(p.get());
        if (++i == s.ids.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs/item"] = static_cast<double>(wzBenchHeapAllocations() - before) /
                                    static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BM_ContextOpenDrawableById);
} // namespace
