// Undo recording and replay: 100,000 lines changed inside one transaction,
// then aborted; 10,000 header-variable sets in one undo step, then undone.
// undo_bytes is what the undo filer held before the replay, bytes_per_record
// that over the records written; peak_rss_mb is the process's peak resident
// size so far.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "bench/BenchEngine.h"
#include "database/curves/WzDbLine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/undo/WzDbUndoFiler.h"

namespace
{
constexpr int kUndoBenchLines = 100000;
constexpr int kUndoBenchSets = 10000;

WzDbDatabasePtr newUndoBenchDrawing()
{
    WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(wzBenchEngine().services.createDatabase(true).get()));
    pDb->createDefaultObjects(0);
    return pDb;
}

// Bytes and records both describe a single iteration, while items is multiplied by the iteration
// count. On Linux ru_maxrss is in kilobytes, so 204800 is reported as 200 MB. The peak belongs to
// the process, so benchmarks run earlier can raise it.
void reportUndoBench(benchmark::State& state, double bytes, double records, int items)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["undo_bytes"] = bytes;
    state.counters["bytes_per_record"] = records > 0 ? bytes / records : 0.0;
    state.SetItemsProcessed(std::int64_t(state.iterations()) * items);
}

// The lines are created before any transaction starts, so the transaction covers only the changes
// to them. The inner scope also releases the block opened for write before the first iteration.
void BM_AbortTransactionOfChangedLines(benchmark::State& state)
{
    const WzDbDatabasePtr pDb = newUndoBenchDrawing();
    WzDbObjectIdArray lines;
    {
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pBlock = checkedCast<WzDbBlockTableRecord>(pSpace.get()).get();
        for (int i = 0; i < kUndoBenchLines; ++i)
        {
            WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
            p->setStartPoint(WzGePoint3d(i, 0, 0));
            p->setEndPoint(WzGePoint3d(i, 1, 0));
            lines.append(pBlock->appendEntity(p.get()));
        }
    }
    double bytes = 0;
    for (auto _ : state)
    {
        pDb->startTransaction();
        for (std::uint32_t i = 0; i < lines.length(); ++i)
        {
            const WzDbObjectPtr p = lines[i].openOrThrow(WzDb::kForWrite);
            // Moves the start point from (i, 0, 0) to (i, 2.5, 1). The abort rolls this back,
            // which gives the next iteration the same change to make.
            static_cast<WzDbLine*>(p.get())->setStartPoint(WzGePoint3d(double(i), 2.5, 1.0));
        }
        // The size must be read before abortTransaction, which consumes what was recorded. The
        // line pointers have gone out of scope by then.
        bytes = double(static_cast<WzDbUndoFiler*>(pDb->undoFiler(false))->size());
        pDb->abortTransaction();
    }
    // Per line: its enrolment record and its whole state.
    reportUndoBench(state, bytes, 2.0 * kUndoBenchLines, kUndoBenchLines);
}
BENCHMARK(BM_AbortTransactionOfChangedLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoOfVariableSets(benchmark::State& state)
{
    const WzDbDatabasePtr pDb = newUndoBenchDrawing();
    double bytes = 0;
    for (auto _ : state)
    {
        pDb->startUndoRecord();
        // The values run from 1.0 to 10000.0, so each set differs from the one before it and none
        // repeats the current value within the loop.
        for (int i = 0; i < kUndoBenchSets; ++i) pDb->setLTSCALE(1.0 + i);
        bytes = double(static_cast<WzDbUndoFiler*>(pDb->undoFiler(false))->size());
        pDb->undo();
    }
    // Counts one record per set, so bytes_per_record is the filer's size divided by 10,000.
    reportUndoBench(state, bytes, kUndoBenchSets, kUndoBenchSets);
}
BENCHMARK(BM_UndoOfVariableSets)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
