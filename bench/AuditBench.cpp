// The database audit with fixing on, as the converter runs it before a
// conversion: the largest test drawing (its read measured beside it, for the
// ratio of audit to load time), a made-up drawing of 100,000 lines in model
// space, 100,000 references to one block (listed already, or the block's
// list emptied so that the audit lists every one again), and the block
// reference cycle check over a chain of 100,000 nested blocks.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "database/audit/WzDbAuditController.h"
#include "database/audit/WzDbAuditFiler.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/curves/WzDbLine.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// Times the audit on drawings read from disk and on databases built in memory. auditDrawingBytes
// finds a drawing relative to this source file and returns an empty vector when it cannot be
// opened, which its callers test before parsing. AuditEngine turns bytes into a database or makes
// a fresh one, and auditFixing runs the whole audit on it and publishes the counts. Since fixing
// may change the database, each benchmark decides what to restore between passes: a new read, an
// emptied reference list, or nothing.
std::vector<std::uint8_t> auditDrawingBytes(const std::string& name)
{
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
    std::ifstream in(root / ".." / "shared" / "testdata" / "drawings" / name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reading and making drawings with the program's engine.
class AuditEngine
{
public:
    WzDbDatabasePtr read(std::vector<std::uint8_t>& file)
    {
        WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
        WzRxObjectPtr pObject = services().readFileFromStream(pStream.get());
        // The result takes its own reference before pObject gives up its one on return. The cast
        // is unchecked.
        return WzDbDatabasePtr(static_cast<WzDbDatabase*>(pObject.get()));
    }
    WzDbDatabasePtr fresh()
    {
        // The temporary that createDatabase returns lives to the end of this statement, long
        // enough for pDb to take its own reference.
        WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(services().createDatabase(true).get()));
        pDb->createDefaultObjects(0);
        return pDb;
    }

private:
    // Static because the class has no state: every AuditEngine works with the one engine of the
    // program.
    static HvHostAppServices& services() { return wzBenchEngine().services; }
};

void auditFixing(WzDbDatabase* pDb, benchmark::State& state)
{
    // A new report for each call, so the counts are of one audit and not a running total. The
    // counters are overwritten each time and show the last pass.
    WzDbAuditInfo report;
    report.setFixErrors(true);
    auditDatabaseWithController(pDb, &report);
    state.counters["objects"] = double(report.auditedObjectCount());
    state.counters["errors"] = double(report.errorCount());
}

void readLargestDrawing(benchmark::State& state)
{
    std::vector<std::uint8_t> file = auditDrawingBytes("2018/Dynblocks.dwg");
    if (file.empty())
    {
        state.SkipWithError("drawing not found");
        return;
    }
    AuditEngine engine;
    // The database is a temporary that dies within the statement, so the time covers letting it go
    // as well as reading it.
    for (auto _ : state) benchmark::DoNotOptimize(engine.read(file).get());
}

void auditLargestDrawing(benchmark::State& state)
{
    std::vector<std::uint8_t> file = auditDrawingBytes("2018/Dynblocks.dwg");
    if (file.empty())
    {
        state.SkipWithError("drawing not found");
        return;
    }
    AuditEngine engine;
    for (auto _ : state)
    {
        // Each pass audits a newly read drawing, because an audit that fixes would leave the next
        // one less to do. The read is kept out of the time.
        state.PauseTiming();
        WzDbDatabasePtr pDb = engine.read(file);
        state.ResumeTiming();
        auditFixing(pDb.get(), state);
        state.PauseTiming();
        // Dropped by hand while the clock is stopped; left to the end of the loop body, it would
        // be released after timing resumes and be counted.
        pDb.release();
        state.ResumeTiming();
    }
}

void auditManyEntities(benchmark::State& state)
{
    AuditEngine engine;
    WzDbDatabasePtr pDb = engine.fresh();
    {
        // The block around this ends the write access to model space before the first audit.
        auto pModel = checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        for (int i = 0; i < 100000; ++i)
        {
            WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            pLine->setStartPoint(WzGePoint3d(i, 0.5 * i, 0.0));
            pLine->setEndPoint(WzGePoint3d(i + 1.0, -0.25 * i, 2.0));
            pModel->appendEntity(pLine.get());
        }
    }
    // All passes audit the same database, so later ones meet whatever the first has already fixed.
    for (auto _ : state) auditFixing(pDb.get(), state);
}

// Model space holding state.range(0) references to one block of a line.
WzDbDatabasePtr manyReferencesToOneBlock(AuditEngine& engine, int references, WzDbObjectId& blockId)
{
    WzDbDatabasePtr pDb = engine.fresh();
    {
        auto pTable = checkedCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"Stud"));
        // The block enters the table before it gets its line, and so has its id and database by
        // then. The id also goes back to the caller through blockId.
        blockId = pTable->add(pBlock.get());
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(1.0, 2.0, 0.0));
        pBlock->appendEntity(pLine.get());
    }
    auto pModel = checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    for (int i = 0; i < references; ++i)
    {
        WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
        pReference->setBlockTableRecord(blockId);
        pReference->setPosition(WzGePoint3d(3.0 * i, 0.5 * i, 0.0));
        const WzDbObjectId id = pModel->appendEntity(pReference.get());
        // Lets go of the new reference before its id is entered in the block's list;
        // updateBlockReference works from the two ids alone.
        pReference.release();
        WzDbBlockTableRecord::updateBlockReference(blockId, id);
    }
    return pDb;
}

void auditManyReferencesToOneBlock(benchmark::State& state)
{
    AuditEngine engine;
    WzDbObjectId blockId;
    WzDbDatabasePtr pDb = manyReferencesToOneBlock(engine, int(state.range(0)), blockId);
    // The second argument chooses the case: 0 leaves the block's list as built, 1 empties it
    // before each audit.
    const bool emptied = state.range(1) != 0;
    for (auto _ : state)
    {
        if (emptied)
        {
            // Emptied again in every pass, since the audit before has refilled the list, and
            // outside the time, so only the relisting is measured.
            state.PauseTiming();
            checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get())
                ->setBlockReferenceIds(WzDbObjectIdArray());
            state.ResumeTiming();
        }
        auditFixing(pDb.get(), state);
    }
    // Read after the last audit, so in the emptied case it shows how many references the audit put
    // back.
    state.counters["listed"] = double(
        checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get())->blockReferenceIds().length());
}

void cycleCheckOfANestedChain(benchmark::State& state)
{
    AuditEngine engine;
    WzDbDatabasePtr pDb = engine.fresh();
    const int blocks = int(state.range(0));
    std::vector<WzDbObjectId> ids;
    {
        auto pTable = checkedCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        for (int i = 0; i < blocks; ++i)
        {
            WzSmartPtr<WzDbBlockTableRecord> p = WzDbBlockTableRecord::createObject();
            p->setName(WzString(u"N") + WzString(std::to_string(i).c_str()));
            ids.push_back(pTable->add(p.get()));
        }
    }
    // Block i holds a reference to block i + 1; the first is in model space.
    auto insert = [&](const WzDbObjectId& container, const WzDbObjectId& inserted) {
        // Appends a reference to one block inside another and enters it in the inserted block's
        // list, so that the nesting is recorded from both sides.
        WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
        pReference->setBlockTableRecord(inserted);
        const WzDbObjectId id = checkedCast<WzDbBlockTableRecord>(container.openOrThrow(WzDb::kForWrite).get())
                                    ->appendEntity(pReference.get());
        pReference.release();
        WzDbBlockTableRecord::updateBlockReference(inserted, id);
    };
    // Makes blocks - 1 links and leaves the last block empty, so the chain is open and has no
    // cycle. With three blocks: N0 holds N1, N1 holds N2, and model space holds N0. At least one
    // block is needed, as ids[0] is used below.
    for (int i = 0; i + 1 < blocks; ++i) insert(ids[std::size_t(i)], ids[std::size_t(i + 1)]);
    insert(pDb->modelSpaceBlockId(), ids[0]);
    for (auto _ : state)
    {
        WzDbAuditInfo report;
        report.setFixErrors(true);
        // Only the cycle check runs here, not the whole audit, with a new report for each pass.
        auditBlockReferenceCycles(pDb.get(), &report);
        benchmark::DoNotOptimize(report.errorCount());
    }
}
} // namespace

BENCHMARK(readLargestDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(auditLargestDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(auditManyEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(auditManyReferencesToOneBlock)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(cycleCheckOfANestedChain)->Arg(100000)->Unit(benchmark::kMillisecond);
