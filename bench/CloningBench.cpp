// Cloning and purge over a drawing of 100,000 lines: deep clone of every
// line into a new block of the same drawing, wblock clone of every line into
// a new drawing, purge of the drawing's layers (with every object walked),
// binding the named records of an external drawing into a host, and a host
// resolving an external DXF of 100,000 lines from its folder (read and bind).
// Items are entities; peak_rss_mb is the process's peak resident size so far.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchEngine.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/xrefs/WzDbXrefBinder.h"

namespace
{
// Times whole-drawing operations on the database. A helper builds one in-memory drawing before the
// timed loop, and the clone, purge and bind benchmarks use that same source on each pass. The
// clone and bind benchmarks make their destination inside the loop, so creating it is part of the
// measured time. The external DXF benchmark writes two files to a temporary folder instead and
// reads them through the engine's services. All of them end in one shared report, which counts
// kCloneEntities items per pass.
constexpr int kCloneEntities = 100000;

WzDbDatabasePtr newCloneBenchDrawing()
{
    // The smart pointer takes its own reference from the raw address, so the drawing outlives the
    // temporary that createDatabase returns.
    WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(wzBenchEngine().services.createDatabase(true).get()));
    pDb->createDefaultObjects(0);
    return pDb;
}

// Names the record before adding it, so the table receives it under its final name, and returns
// the id the table gives it. Callers pass a raw pointer whose owner has to live until the call
// returns; a temporary in the argument list does.
WzDbObjectId addCloneBenchRecord(WzDbDatabase* pDb, const WzDbObjectId& table, WzDbSymbolTableRecord* pRecord,
                                 const char16_t* name)
{
    pRecord->setName(WzString(name));
    (void)pDb;
    return checkedCast<WzDbSymbolTable>(table.openOrThrow(WzDb::kForWrite).get())->add(pRecord);
}

// A drawing whose model space holds the lines, on a hundred layers.
struct CloneBenchDrawing
{
    explicit CloneBenchDrawing(int count)
    {
        m_pDb = newCloneBenchDrawing();
        // The layers come first because the lines below pick theirs by index from this array.
        for (int i = 0; i < 100; ++i)
        {
            WzString name;
            name.format(u"L%d", i);
            m_layers.append(addCloneBenchRecord(m_pDb.get(), m_pDb->layerTableId(),
                                                WzDbLayerTableRecord::createObject().get(), name.chars()));
        }
        // Keeps model space open for the whole loop; pBlock is a bare pointer that relies on this
        // one.
        const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pBlock = checkedCast<WzDbBlockTableRecord>(pSpace.get()).get();
        for (int i = 0; i < count; ++i)
        {
            WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
            p->setStartPoint(WzGePoint3d(i, 0, 0));
            p->setEndPoint(WzGePoint3d(i, 1, 0));
            m_lines.append(pBlock->appendEntity(p.get()));
            p->setLayer(m_layers[std::uint32_t(i) % m_layers.length()]);
        }
    }
    WzDbDatabasePtr m_pDb;
    WzDbObjectIdArray m_layers;
    WzDbObjectIdArray m_lines;
};

void reportCloneBench(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, so 524288 becomes 512. The peak never falls during a
    // process, so a benchmark run later shows at least the figure of the ones before it.
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kCloneEntities);
}

void BM_DeepCloneIntoBlock(benchmark::State& state)
{
    CloneBenchDrawing drawing(kCloneEntities);
    for (auto _ : state)
    {
        WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"*U"));
        // Each pass adds one more block to the same drawing, so the drawing grows during the run
        // and later passes work on a larger one.
        const WzDbObjectId block =
            checkedCast<WzDbSymbolTable>(drawing.m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())
                ->add(pBlock.get());
        // Lets go of the new block before its id is handed to the clone call, so the loop itself
        // no longer holds it open for writing.
        pBlock = nullptr;
        WzDbIdMappingImpl mapping;
        drawing.m_pDb->deepCloneObjects(drawing.m_lines, block, mapping);
        benchmark::DoNotOptimize(mapping.size());
    }
    reportCloneBench(state);
}
// The fixed count limits how far the shared drawing grows: three passes ask for 300,000 clones
// beside the source lines.
BENCHMARK(BM_DeepCloneIntoBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WblockCloneIntoNewDrawing(benchmark::State& state)
{
    CloneBenchDrawing drawing(kCloneEntities);
    for (auto _ : state)
    {
        // A new drawing per pass keeps the clones of one pass out of the next. It is destroyed at
        // the end of the pass, inside the timed loop.
        const WzDbDatabasePtr pDest = newCloneBenchDrawing();
        WzDbIdMappingImpl mapping;
        drawing.m_pDb->wblockCloneObjects(drawing.m_lines, pDest->modelSpaceBlockId(), mapping, 1);
        benchmark::DoNotOptimize(mapping.size());
    }
    reportCloneBench(state);
}
BENCHMARK(BM_WblockCloneIntoNewDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PurgeLayers(benchmark::State& state)
{
    CloneBenchDrawing drawing(kCloneEntities);
    for (auto _ : state)
    {
        // Starts each pass from all hundred layer ids, whatever the previous call left in its own
        // copy. Each of these layers carries 1,000 lines.
        WzDbObjectIdArray ids = drawing.m_layers;
        drawing.m_pDb->purge(ids);
        benchmark::DoNotOptimize(ids.length());
    }
    reportCloneBench(state);
}
BENCHMARK(BM_PurgeLayers)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BindXrefRecords(benchmark::State& state)
{
    CloneBenchDrawing external(kCloneEntities);
    for (auto _ : state)
    {
        const WzDbDatabasePtr pHost = newCloneBenchDrawing();
        WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"a"));
        const WzDbObjectId block =
            checkedCast<WzDbSymbolTable>(pHost->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(pBlock.get());
        // The block must know its external drawing before the bind, which gets nothing but the
        // block's id.
        pBlock->setXrefDatabase(external.m_pDb.get());
        pBlock = nullptr;
        benchmark::DoNotOptimize(wzBindXrefRecords(block));
        // Takes the external drawing off the block before the host is destroyed at the end of the
        // pass, because the same external drawing serves the next host.
        checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(nullptr);
    }
    reportCloneBench(state);
}
BENCHMARK(BM_BindXrefRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
// A folder with host.dxf, whose block A is attached to a.dxf: the lines on
// a hundred layers.
struct XrefBenchFolder
{
    XrefBenchFolder()
    {
        // The process id keeps the folders of two runs at the same time apart.
        m_folder = std::filesystem::temp_directory_path() / ("wz-xref-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // Both streams are locals, so they are flushed and closed when the constructor returns,
        // before a benchmark reads the files.
        std::ofstream ext(m_folder / "a.dxf", std::ios::binary);
        ext << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n"
               "0\nTABLE\n2\nLAYER\n70\n100\n";
        // The remainder keeps the colour within 1 to 255; with a hundred layers, L0 gets 1 and L99
        // gets 100.
        for (int i = 0; i < 100; ++i) ext << "0\nLAYER\n2\nL" << i << "\n70\n0\n62\n" << (i % 255 + 1) << "\n6\nCONTINUOUS\n";
        ext << "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < kCloneEntities; ++i)
            ext << "0\nLINE\n8\nL" << (i % 100) << "\n10\n" << i << "\n20\n0\n11\n" << i << "\n21\n1\n";
        ext << "0\nENDSEC\n0\nEOF\n";
        std::ofstream host(m_folder / "host.dxf", std::ios::binary);
        // Flag 4 in group 70 marks block A as an external reference, and group 1 holds its path.
        // The path is a bare file name, so it has to be found from the host's own folder.
        host << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
                "0\nBLOCK\n8\n0\n2\nA\n70\n4\n10\n0\n20\n0\n30\n0\n3\nA\n1\na.dxf\n0\nENDBLK\n8\n0\n"
                "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n30\n0\n"
                "0\nENDSEC\n0\nEOF\n";
    }
    ~XrefBenchFolder()
    {
        // With an error_code argument, a failed removal is reported there and does not throw out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path m_folder;
};

void BM_ResolveExternalDxf(benchmark::State& state)
{
    const XrefBenchFolder folder;
    const std::string host = (folder.m_folder / "host.dxf").string();
    for (auto _ : state)
    {
        const WzRxObjectPtr pRead =
            wzBenchEngine().services.readFile(WzString(std::u16string(host.begin(), host.end()).c_str()));
        // The cast gives null both for a failed read and for an object of another type, so one
        // test covers both.
        auto* pHost = dynamic_cast<WzDbDatabase*>(pRead.get());
        if (!pHost)
        {
            state.SkipWithError("the host does not read");
            break;
        }
        const WzDbObjectId block =
            checkedCast<WzDbSymbolTable>(pHost->blockTableId().openOrThrow().get())->getAt(WzString(u"A"));
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = checkedCast<WzDbBlockTableRecord>(block.openOrThrow().get());
        // Called for its effect on the block: the result is dropped, and the status read next has
        // to be 1 for the run to count.
        pBlock->needsXrefResolve();
        if (pBlock->xrefStatus() != 1) state.SkipWithError("the external drawing is not bound");
    }
    reportCloneBench(state);
}
BENCHMARK(BM_ResolveExternalDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
