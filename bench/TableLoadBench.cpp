// Loading tables: the DWG (version code 25, the inline-cell layout; version
// code 31, the embedded content of a file) and DXF reads of one table of
// 1,000 rows by 20 columns whose cells hold short texts. Reported per cell
// (items_per_second gives cells per second).

#include <benchmark/benchmark.h>

#include <string>

#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Each benchmark builds a source table in memory, writes it once outside the timed loop and then
// reads the result repeatedly into one target table. TableBenchStream carries the DWG bytes and
// tells the table which version, filer kind and drawing apply; the DXF benchmark uses a
// WzDxfGroupFiler instead. All three take their drawing from tableSetup(), which also registers
// the classes on first use. benchContentTable() extends the grid of benchTable(), so the layouts
// are compared on the same texts.
constexpr int kTableBenchRows = 1000;
constexpr int kTableBenchColumns = 20;

class TableBenchStream : public WzDwgStream
{
public:
    // The kind defaults to CopyFiler, which the inline-cell benchmark uses; the content benchmark
    // passes FileFiler explicitly. A writer and its reader must be given the same version and
    // kind, or the bytes would be read by other rules than they were written by.
    TableBenchStream(int version, WzDbDatabase* pDb, Kind kind = CopyFiler)
        : m_version(version), m_pDb(pDb), m_kind(kind)
    {
    }
    Kind kind() const override { return m_kind; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }

private:
    int m_version;
    // Not owned: the drawing must outlive the stream, which holds here because the static setup
    // keeps it.
    WzDbDatabase* m_pDb;
    Kind m_kind;
};

struct TableBenchSetup
{
    TableBenchSetup()
    {
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        // Base classes stand ahead of the classes derived from them, such as AcDbEntity before
        // AcDbBlockReference and AcDbTable.
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbBlockReference, WzDbClass::AcDbTable,
                             WzDbClass::AcDbLinkedData, WzDbClass::AcDbLinkedTableData,
                             WzDbClass::AcDbFormattedTableData, WzDbClass::AcDbTableContent})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        m_pDb = WzDbDatabase::createObject();
    }
    WzDbDatabasePtr m_pDb;
};

TableBenchSetup& tableSetup()
{
    // Built on the first call and kept until the program ends, so the benchmarks share one drawing
    // and its set-up is not repeated.
    static TableBenchSetup s;
    return s;
}

WzSmartPtr<WzDbTable> benchTable()
{
    WzSmartPtr<WzDbTable> p = WzDbTable::createObject();
    auto* r = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(p.get()));
    r->numRows = kTableBenchRows;
    r->numColumns = kTableBenchColumns;
    r->columnWidths.clear();
    r->rowHeights.clear();
    for (int c = 0; c < kTableBenchColumns; ++c) r->columnWidths.append(2.5);
    for (int i = 0; i < kTableBenchRows; ++i) r->rowHeights.append(0.36);
    // The cell grid has to have its full size before the loop below indexes into it.
    r->resizeLegacyCells(kTableBenchRows, kTableBenchColumns);
    for (int i = 0; i < kTableBenchRows; ++i)
        for (int c = 0; c < kTableBenchColumns; ++c)
        {
            // The letter depends on the column alone: column 0 holds "cell A" and column 19 "cell
            // T", the same in every row.
            const std::u16string text = u"cell " + std::u16string(1, char16_t(u'A' + c % 26));
            r->legacyCells[std::uint32_t(i)][std::uint32_t(c)].value.setString(WzString(text.c_str(), int(text.size())));
        }
    return p;
}

// The same grid as the content of the newer layout.
WzSmartPtr<WzDbTable> benchContentTable()
{
    WzSmartPtr<WzDbTable> p = benchTable();
    auto* r = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(p.get()));
    r->content = WzDbTableContent::createObject();
    r->content->setSize(kTableBenchRows, kTableBenchColumns);
    // Texts are copied from the legacy cells that benchTable() filled, which stay in place beside
    // the content.
    for (int i = 0; i < kTableBenchRows; ++i)
        for (int c = 0; c < kTableBenchColumns; ++c)
            r->content->setValue(i, c, 0, WzValue(r->legacyCells[std::uint32_t(i)][std::uint32_t(c)].value.text));
    return p;
}

// One factor is widened first, so the product and the item totals built from it are 64-bit: 20,000
// cells per pass, 200,000 after ten.
constexpr std::int64_t kTableBenchCells = std::int64_t(kTableBenchRows) * kTableBenchColumns;

void BM_TableDwgReadInlineCells(benchmark::State& state)
{
    WzDbDatabase* pDb = tableSetup().m_pDb.get();
    const WzSmartPtr<WzDbTable> pSource = benchTable();
    WzUInt8Array bytes;
    {
        TableBenchStream w(25, pDb);
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
    }
    // Created once, so the loop times reading and not object creation; from the second pass on,
    // the read goes into a table that was already filled.
    const WzSmartPtr<WzDbTable> pTarget = WzDbTable::createObject();
    for (auto _ : state)
    {
        // A new stream per pass starts again at the first byte of the array.
        TableBenchStream r(25, pDb);
        r.openRead(bytes);
        benchmark::DoNotOptimize(pTarget->readDwgFields(&r));
    }
    state.SetItemsProcessed(state.iterations() * kTableBenchCells);
}

void BM_TableDwgReadContent(benchmark::State& state)
{
    WzDbDatabase* pDb = tableSetup().m_pDb.get();
    const WzSmartPtr<WzDbTable> pSource = benchContentTable();
    WzUInt8Array bytes;
    {
        TableBenchStream w(31, pDb, WzDbFiler::FileFiler);
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
    }
    const WzSmartPtr<WzDbTable> pTarget = WzDbTable::createObject();
    {
        TableBenchStream r(31, pDb, WzDbFiler::FileFiler);
        r.openRead(bytes);
        // One untimed read checks that the record succeeds and is consumed to its last bit. If it
        // fails, the benchmark reports an error and returns before the loop, so no time is given
        // for a partial read.
        if (pTarget->readDwgFields(&r) != eOk || r.bitsLeft() != 0)
        {
            state.SkipWithError("the table does not read back");
            return;
        }
    }
    for (auto _ : state)
    {
        TableBenchStream r(31, pDb, WzDbFiler::FileFiler);
        r.openRead(bytes);
        benchmark::DoNotOptimize(pTarget->readDwgFields(&r));
    }
    state.SetItemsProcessed(state.iterations() * kTableBenchCells);
}

void BM_TableDxfReadInlineCells(benchmark::State& state)
{
    WzDbDatabase* pDb = tableSetup().m_pDb.get();
    const WzSmartPtr<WzDbTable> pSource = benchTable();
    WzDxfGroupFiler f;
    f.setDatabase(pDb);
    f.setFileVersion(23);
    // Written without a block name (a copy filer allows it), read as a file:
    // the owner and block name groups are dropped, the table and its block
    // being in no drawing.
    f.setKind(WzDbFiler::CopyFiler);
    pSource->writeDxfFields(&f);
    // Runs from the back because removeAt shifts later groups down: after removing index 6 the
    // next one visited is 5, which has not moved. The test comes before the decrement, so the
    // unsigned index is never used below 0 and an empty list ends at once. Every group with code
    // 330 or 2 goes, wherever it stands.
    for (std::uint32_t i = f.groups().length(); i-- > 0;)
        if (f.groups()[i]->typeCode() == 330 || f.groups()[i]->typeCode() == 2) f.groups().removeAt(i);
    // Switched only after the writing, which needed the copy kind.
    f.setKind(WzDbFiler::FileFiler);
    const WzSmartPtr<WzDbTable> pTarget = WzDbTable::createObject();
    for (auto _ : state)
    {
        // The filer is shared by all passes, so each must start again from the first group.
        f.rewind();
        benchmark::DoNotOptimize(pTarget->readDxfFields(&f));
    }
    state.SetItemsProcessed(state.iterations() * kTableBenchCells);
}
} // namespace

BENCHMARK(BM_TableDwgReadInlineCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableDwgReadContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableDxfReadInlineCells)->Unit(benchmark::kMillisecond);
