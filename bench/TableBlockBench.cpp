// Table block regeneration: resident tables of 20 x 9 up to 1,000 x 20 text
// cells (a title row merged across all columns) regenerated in place;
// the counter entities gives the size of the block made.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchEngine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableLayout.h"

namespace
{
struct TableSet
{
    WzDbDatabasePtr pDb;
    WzSmartPtr<WzDbTable> pTable;
};

TableSet makeTable(int rows, int columns)
{
    wzBenchEngine();
    TableSet set;
    set.pDb = WzDbDatabasePtr(
        static_cast<WzDbDatabase*>(wzCreateDatabase(&wzBenchEngine().services, true, 0).get()));
    set.pDb->createDefaultObjects(0);
    set.pTable = WzDbTable::createObject();
    auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(set.pTable.get()));
    p->tableStyleId = set.pDb->currentTableStyleId();
    p->numRows = rows;
    p->numColumns = columns;
    p->rowHeights.clear();
    p->columnWidths.clear();
    for (int r = 0; r < rows; ++r) p->rowHeights.append(0.36);
    for (int c = 0; c < columns; ++c) p->columnWidths.append(2.5);
    p->resizeLegacyCells(rows, columns);
    p->legacyCells[0][0].mergedWidth = columns;
    p->legacyCells[0][0].value.setString(WzString(u"Title"));
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const std::string text = "cell " + std::to_string(r) + "/" + std::to_string(c);
            p->legacyCells[std::uint32_t(r)][std::uint32_t(c)].value.setString(
                WzString(std::u16string(text.begin(), text.end()).c_str()));
        }
    set.pDb->addObject(set.pTable.get(), set.pDb->modelSpaceBlockId());
    return set;
}

void regenerate(benchmark::State& state, int rows, int columns)
{
    TableSet set = makeTable(rows, columns);
    for (auto _ : state) benchmark::DoNotOptimize(set.pTable->recomputeTableBlock(true));
    std::int64_t entities = 0;
    WzDbObjectPtr pObject;
    if (set.pTable->blockTableRecord().openObject(pObject, WzDb::kForRead, false) == eOk)
        if (const auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get()))
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) ++entities;
    state.counters["entities"] = double(entities);
    state.SetItemsProcessed(state.iterations());
}

void BM_TableRegenerate20x9(benchmark::State& state) { regenerate(state, 20, 9); }
void BM_TableRegenerate200x20(benchmark::State& state) { regenerate(state, 200, 20); }
// Twice the rows should take about twice as long.
void BM_TableRegenerate500x20(benchmark::State& state) { regenerate(state, 500, 20); }
void BM_TableRegenerate1000x20(benchmark::State& state) { regenerate(state, 1000, 20); }
// The grid line pieces of a rows x 20 table as the block generation makes
// them (a top and a left piece per cell, a right piece per row, the bottom
// pieces), joined into the table's lines.
void joinGrid(benchmark::State& state, int rows)
{
    const int columns = 20;
    std::vector<WzTableGridLine> pieces;
    for (int r = 0; r < rows; ++r)
    {
        const double y = -0.36 * r;
        for (int c = 0; c < columns; ++c)
        {
            WzTableGridLine top, left;
            top.start = WzGePoint3d(2.5 * c, y, 0.0);
            top.end = WzGePoint3d(2.5 * (c + 1), y, 0.0);
            left.start = top.start;
            left.end = WzGePoint3d(2.5 * c, y - 0.36, 0.0);
            pieces.push_back(top);
            pieces.push_back(left);
        }
        WzTableGridLine right;
        right.start = WzGePoint3d(2.5 * columns, y, 0.0);
        right.end = WzGePoint3d(2.5 * columns, y - 0.36, 0.0);
        pieces.push_back(right);
    }
    for (int c = 0; c < columns; ++c)
    {
        WzTableGridLine bottom;
        bottom.start = WzGePoint3d(2.5 * c, -0.36 * rows, 0.0);
        bottom.end = WzGePoint3d(2.5 * (c + 1), -0.36 * rows, 0.0);
        pieces.push_back(bottom);
    }
    std::size_t joined = 0;
    for (auto _ : state)
    {
        std::vector<WzTableGridLine> lines = pieces;
        wzJoinCollinearTableLines(lines);
        joined = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["pieces"] = double(pieces.size());
    state.counters["lines"] = double(joined);
}

void BM_TableLineJoin500x20(benchmark::State& state) { joinGrid(state, 500); }
void BM_TableLineJoin1000x20(benchmark::State& state) { joinGrid(state, 1000); }
} // namespace

BENCHMARK(BM_TableLineJoin500x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableLineJoin1000x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRegenerate20x9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRegenerate200x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRegenerate500x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRegenerate1000x20)->Unit(benchmark::kMillisecond);
