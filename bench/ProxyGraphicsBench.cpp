// Replaying proxy graphics: the records of a real drawing's proxies (walls,
// openings, stairs, texts) repeated into one stream of 100,000 records,
// replayed into a draw that keeps nothing. Records per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzGrDataDrawer.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/gi/WzGiDummyDraw.h"

namespace
{
constexpr std::uint32_t kPgRecords = 100000;

struct PgStream
{
    WzDbDatabasePtr pDb;
    std::vector<std::uint8_t> bytes;
    std::uint32_t records = 0;
};

// The records of every proxy of the drawing, after one head, repeated.
const PgStream& pgStream()
{
    static const PgStream s_stream = [] {
        PgStream s;
        WzBenchEngine& engine = wzBenchEngine();
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/2013/gh109_1.dwg";
        const std::u16string wide(path.begin(), path.end());
        WzRxObjectPtr p = engine.services.readFile(WzString(wide.c_str()));
        s.pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
        if (!s.pDb) return s;
        std::vector<std::vector<std::uint8_t>> records;
        WzDbObjectPtr pObject = s.pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); pBlock && !it->done(); it->step())
        {
            WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
            if (!dynamic_cast<WzDbProxyEntity*>(pEntity.get())) continue;
            std::uint32_t n = 0;
            const std::uint8_t* q = static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity.get()))->graphicsData(n);
            for (std::uint32_t at = 8; at + 8 <= n;)
            {
                const std::uint32_t size = std::uint32_t(q[at]) | std::uint32_t(q[at + 1]) << 8 |
                                           std::uint32_t(q[at + 2]) << 16 | std::uint32_t(q[at + 3]) << 24;
                if (size < 8 || size > n - at) break;
                records.emplace_back(q + at, q + at + size);
                at += size;
            }
        }
        if (records.empty()) return s;
        s.bytes.resize(8, 0);
        for (std::uint32_t i = 0; i < kPgRecords; ++i)
        {
            const auto& r = records[i % records.size()];
            s.bytes.insert(s.bytes.end(), r.begin(), r.end());
        }
        s.records = kPgRecords;
        return s;
    }();
    return s_stream;
}

void BM_ProxyGraphicsReplay(benchmark::State& state)
{
    const PgStream& s = pgStream();
    if (!s.records)
    {
        state.SkipWithError("no proxies in the test drawing");
        return;
    }
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> wd(traits);
    for (auto _ : state)
    {
        GrDataDrawer drawer(s.bytes.data(), std::uint32_t(s.bytes.size()), s.pDb.get());
        drawer.draw(&wd);
        benchmark::DoNotOptimize(drawer.recordsDrawn());
    }
    state.counters["records/s"] =
        benchmark::Counter(double(s.records) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProxyGraphicsReplay)->Unit(benchmark::kMillisecond);
} // namespace
