// Drawings full of tables spend their load in table contents: a 1,000 x 20
// content, each cell holding one text value with its content format, read
// from its DWG record (2018 layout) and from its DXF blocks held in memory.
// The counter time_per_cell is the read time of one cell.

#include <benchmark/benchmark.h>

#include "BenchEngine.h"

#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"

namespace
{
// Both benchmarks fill a source object through tcbFill, write it out once before timing, and then
// read that output repeatedly, each pass into a fresh WzDbLinkedTableDataImpl. The DWG path goes
// through TcbStream over a byte array; the DXF path uses one WzDxfGroupFiler that keeps the groups
// and is rewound. TcbSetup supplies the drawing that the DXF filer is given.
constexpr int kTcbRows = 1000;
constexpr int kTcbColumns = 20;

class TcbStream : public WzDwgStream
{
public:
    Kind kind() const override { return CopyFiler; }
    // Writer and reader both report code 33, so the two sides agree on the layout. pMaint may be
    // null; otherwise it receives 0.
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return 33;
    }
};

// References in DXF groups resolve through a drawing.
struct TcbSetup
{
    TcbSetup()
    {
        const WzRxObjectPtr p = wzBenchEngine().services.createDatabase(true, 0);
        db = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }
    WzDbDatabasePtr db;
};

void tcbFill(WzDbLinkedTableDataImpl& d)
{
    // Arrays get their length before they are indexed: the rows here, then the cells inside each
    // row.
    d.m_columns.setLogicalLength(kTcbColumns);
    d.m_rows.setLogicalLength(kTcbRows);
    for (int r = 0; r < kTcbRows; ++r)
    {
        WzLinkedTableRow& row = d.m_rows[std::uint32_t(r)];
        row.m_cells.setLogicalLength(kTcbColumns);
        for (int c = 0; c < kTcbColumns; ++c)
        {
            WzCellContent content;
            content.m_value.setString(WzString(u"Cell text 12.50"));
            content.formatForWrite().m_textHeight = 0.25;
            row.m_cells[std::uint32_t(c)].m_contents.append(content);
        }
    }
}

void BM_TableContentDwgRead(benchmark::State& state)
{
    // Static, so the drawing is created once even though the library may call this function
    // several times to settle the iteration count.
    static TcbSetup setup;
    WzDbLinkedTableDataImpl source;
    tcbFill(source);
    WzUInt8Array bytes;
    {
        TcbStream w;
        w.openWrite(bytes);
        source.writeDwgContentData(&w, true);
        w.closeWrite();
    }
    for (auto _ : state)
    {
        WzDbLinkedTableDataImpl back;
        TcbStream r;
        r.openRead(bytes);
        back.readDwgContentData(&r, true);
        benchmark::DoNotOptimize(back.m_rows.length());
    }
    // The rate of 20,000 cells per iteration is inverted into seconds per cell: a pass of 40 ms
    // shows as 2 microseconds.
    state.counters["time_per_cell"] = benchmark::Counter(double(kTcbRows * kTcbColumns), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TableContentDwgRead)->Unit(benchmark::kMillisecond);

void BM_TableContentDxfRead(benchmark::State& state)
{
    static TcbSetup setup;
    WzDbLinkedTableDataImpl source;
    tcbFill(source);
    WzDxfGroupFiler filer;
    filer.setFileVersion(33);
    filer.setDatabase(setup.db.get());
    source.writeDxfData(&filer);
    for (auto _ : state)
    {
        // Reading moves the filer through its groups, so each pass has to go back to the first
        // one.
        filer.rewind();
        WzDbLinkedTableDataImpl back;
        back.readDxfData(&filer);
        benchmark::DoNotOptimize(back.m_rows.length());
    }
    state.counters["time_per_cell"] = benchmark::Counter(double(kTcbRows * kTcbColumns), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TableContentDxfRead)->Unit(benchmark::kMillisecond);
} // namespace
