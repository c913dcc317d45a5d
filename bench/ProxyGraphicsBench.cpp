// Replaying proxy graphics: the records of a real drawing's proxies (walls,
// openings, stairs, texts) repeated into one stream of 100,000 records,
// replayed into a draw that keeps nothing; 10,000 primitives of the kinds
// with records of their own recorded, replayed and exploded into entities.
// Records, primitives and entities per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"
#include "database/entities/WzGrDataSaver.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzGrDataDrawer.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"

namespace
{
// Times proxy graphics being replayed, recorded and exploded. One replay uses a stream gathered
// once from a drawing's proxies; the other benchmarks take their primitives from PgScript, either
// recorded into a byte block or drawn straight into an explode collector. Every benchmark starts
// the shared engine before it touches database or drawing objects, and the replays build their
// streams before the timed loop.
constexpr std::uint32_t kPgRecords = 100000;

struct PgStream
{
    // Held along with the bytes, because each replay hands the database to its drawer.
    WzDbDatabasePtr pDb;
    std::vector<std::uint8_t> bytes;
    // Stays 0 when the drawing cannot be read or yields no records; the replay benchmark tests
    // this before it runs.
    std::uint32_t records = 0;
};

// The records of every proxy of the drawing, after one head, repeated.
const PgStream& pgStream()
{
    // The lambda runs on the first call only, and its result lives until the program ends, so
    // callers can keep the reference. An early return is remembered in the same way and is not
    // tried again.
    static const PgStream s_stream = [] {
        PgStream s;
        WzBenchEngine& engine = wzBenchEngine();
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/2013/gh109_1.dwg";
        // Each char becomes one UTF-16 unit, which holds only for ASCII paths.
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
            // Skips the 8-byte head, then steps from record to record. The condition leaves at
            // least 8 bytes to read, so the size field lies inside the data. With n = 40 and
            // records of 20 and 12 bytes, at goes 8, 28, 40 and the loop ends.
            for (std::uint32_t at = 8; at + 8 <= n;)
            {
                // The size is stored low byte first and covers the whole record, including the
                // size field itself.
                const std::uint32_t size = std::uint32_t(q[at]) | std::uint32_t(q[at + 1]) << 8 |
                                           std::uint32_t(q[at + 2]) << 16 | std::uint32_t(q[at + 3]) << 24;
                // A size of 0 would never advance, and one beyond n - at would copy past the end.
                // Either one ends this proxy's walk, but the records already taken from it are
                // kept. The subtraction cannot wrap, since at + 8 <= n holds here.
                if (size < 8 || size > n - at) break;
                records.emplace_back(q + at, q + at + size);
                at += size;
            }
        }
        if (records.empty()) return s;
        // The combined stream gets a single zeroed head of 8 bytes, the same length that the walk
        // above skips in each proxy's data.
        s.bytes.resize(8, 0);
        for (std::uint32_t i = 0; i < kPgRecords; ++i)
        {
            // Cycles through the records in their original order. With 300 of them, number 300 is
            // the first again, and each appears 333 or 334 times.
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
        // Built inside the loop, so the rate includes the drawer's construction.
        GrDataDrawer drawer(s.bytes.data(), std::uint32_t(s.bytes.size()), s.pDb.get());
        drawer.draw(&wd);
        benchmark::DoNotOptimize(drawer.recordsDrawn());
    }
    // Uses the number of records in the stream, not the count the drawer reports.
    state.counters["records/s"] =
        benchmark::Counter(double(s.records) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProxyGraphicsReplay)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
// With five kinds in turn, this makes 2,000 of each.
constexpr std::uint32_t kPgPrimitives = 10000;

// Draws 10,000 primitives of the recorded kinds: polylines, circles, shells,
// styled text and elliptical arcs in turn.
class PgScript : public WzGiDrawable
{
public:
    // Instances live on the stack, so reference counting does nothing and the count is always 1; a
    // release that deleted the object would be wrong here.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        WzGiWorldGeometry& g = pWd->geometry();
        const WzGePoint3d quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        // One face: its vertex count, then four indices into quad. The shell call passes 5, the
        // length of this list, not the number of faces.
        const std::int32_t faces[5] = {4, 0, 1, 2, 3};
        const std::u16string text = u"Room 101";
        WzGiTextStyle style;
        style.setTextSize(2.5);
        const WzGeEllipArc3d ellipse(WzGePoint3d(5, 5, 0), WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 3.0, 1.0,
                                     0.0, 3.0);
        // Polylines, circles and texts move along x with i, while the shells and elliptical arcs
        // are identical each time.
        for (std::uint32_t i = 0; i < kPgPrimitives; ++i)
        {
            const double x = double(i);
            switch (i % 5)
            {
            case 0:
            {
                const WzGePoint3d pts[3] = {{x, 0, 0}, {x + 1, 1, 0}, {x + 2, 0, 0}};
                g.polyline(3, pts, nullptr, -1);
                break;
            }
            case 1: g.circle(WzGePoint3d(x, 0, 0), 1.0, WzGeVector3d::kZAxis); break;
            case 2: g.shell(4, quad, 5, faces, nullptr, nullptr, nullptr); break;
            case 3:
                g.text(WzGePoint3d(x, 0, 0), WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, text.c_str(), -1, false,
                       style);
                break;
            default: g.ellipArc(ellipse, nullptr, 0); break;
            }
        }
        return true;
    }
};

// Leaves in block one complete recording of PgScript, in the form that GrDataDrawer is given for
// replay.
void pgRecord(WzArray<std::uint8_t>& block)
{
    WzStaticRxObject<WzGrDataSaver> saver;
    // Starting from length 0 lets the caller pass the same block in every iteration without it
    // growing; the loop below then lays down the 8-byte zero head.
    block.setLogicalLength(0);
    for (int i = 0; i < 8; ++i) block.append(0);
    saver.prepare(&block, nullptr, 33);
    PgScript script;
    saver.draw(&script);
}

void BM_ProxyGraphicsRecord10k(benchmark::State& state)
{
    wzBenchEngine();
    WzArray<std::uint8_t> block;
    for (auto _ : state)
    {
        pgRecord(block);
        benchmark::DoNotOptimize(block.asArrayPtr());
    }
    state.counters["primitives/s"] =
        benchmark::Counter(double(kPgPrimitives) * double(state.iterations()), benchmark::Counter::kIsRate);
    // Every pass records the same primitives, so the length of the last block stands for all of
    // them.
    state.counters["bytes"] = double(block.length());
}
BENCHMARK(BM_ProxyGraphicsRecord10k)->Unit(benchmark::kMillisecond);

void BM_ProxyGraphicsReplay10k(benchmark::State& state)
{
    wzBenchEngine();
    WzArray<std::uint8_t> block;
    // Recorded once, outside the timing, so the loop measures replay alone.
    pgRecord(block);
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    WzStaticRxObject<WzGiDummyWorldDraw> wd(traits);
    for (auto _ : state)
    {
        // No database is given, unlike in the drawing's replay: these records were made without
        // one.
        GrDataDrawer drawer(block.asArrayPtr(), block.length(), nullptr);
        drawer.draw(&wd);
        benchmark::DoNotOptimize(drawer.recordsDrawn());
    }
    state.counters["primitives/s"] =
        benchmark::Counter(double(kPgPrimitives) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProxyGraphicsReplay10k)->Unit(benchmark::kMillisecond);

// The same primitives exploded into new entities.
void BM_ExplodeByDrawing10k(benchmark::State& state)
{
    wzBenchEngine();
    PgScript script;
    std::size_t made = 0;
    for (auto _ : state)
    {
        auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kPlain, nullptr);
        if (!pCollector)
        {
            // SkipWithError does not leave the loop by itself, so the return has to follow it.
            state.SkipWithError("no explode collectors registered");
            return;
        }
        // Local to the pass, so releasing the new entities is timed together with making them.
        WzArray<WzRxObjectPtr> entities;
        pCollector->explodeEntity(&script, entities);
        // Only the last pass's count is kept. The script draws the same things each time, so
        // multiplying by the iterations gives the total.
        made = entities.length();
    }
    state.counters["entities/s"] =
        benchmark::Counter(double(made) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExplodeByDrawing10k)->Unit(benchmark::kMillisecond);
} // namespace
