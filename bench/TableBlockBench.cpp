// Table block regeneration: resident tables of 20 x 9 up to 1,000 x 20 text
// cells (a title row merged across all columns) regenerated in place;
// the counter entities gives the size of the block made. The rich tables
// hold two texts in every cell, 200 merged ranges of 2 x 2 cells and a
// double outer border.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchEngine.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableLayout.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"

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

void countBlock(benchmark::State& state, const TableSet& set)
{
    std::int64_t entities = 0, references = 0;
    WzDbObjectPtr pObject;
    if (set.pTable->blockTableRecord().openObject(pObject, WzDb::kForRead, false) == eOk)
        if (const auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get()))
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            {
                ++entities;
                WzDbObjectPtr pEntity;
                if (it->objectId().openObject(pEntity, WzDb::kForRead, false) == eOk &&
                    dynamic_cast<WzDbBlockReference*>(pEntity.get()))
                    ++references;
            }
    state.counters["entities"] = double(entities);
    // Cells of several contents show one reference each.
    state.counters["references"] = double(references);
    state.SetItemsProcessed(state.iterations());
}

void regenerate(benchmark::State& state, int rows, int columns)
{
    TableSet set = makeTable(rows, columns);
    for (auto _ : state) benchmark::DoNotOptimize(set.pTable->recomputeTableBlock(true));
    countBlock(state, set);
}

// A table of rows x columns whose content gives every cell two texts, with
// 200 merged ranges of 2 x 2 cells (rows 1 to 400) and a double outer border.
TableSet makeRichTable(int rows, int columns)
{
    wzBenchEngine();
    TableSet set;
    set.pDb = WzDbDatabasePtr(
        static_cast<WzDbDatabase*>(wzCreateDatabase(&wzBenchEngine().services, true, 0).get()));
    set.pDb->createDefaultObjects(0);
    set.pTable = WzDbTable::createObject();
    auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(set.pTable.get()));
    const WzDbTableContentPtr pContent = WzDbTableContent::createObject();
    pContent->setSize(rows, columns);
    pContent->setTableStyleId(set.pDb->currentTableStyleId());
    for (int r = 0; r < rows; ++r)
    {
        pContent->setRowHeight(r, 0.72);
        for (int c = 0; c < columns; ++c)
            for (int k = 0; k < 2; ++k)
            {
                const std::int32_t i = pContent->createContent(r, c, -1);
                const std::string text = (k ? "note " : "cell ") + std::to_string(r) + "/" + std::to_string(c);
                pContent->setValue(r, c, i, WzValue(WzString(std::u16string(text.begin(), text.end()).c_str())));
            }
    }
    for (int c = 0; c < columns; ++c) pContent->setColumnWidth(c, 2.5);
    // Outer edges: top 1, bottom 4, left 8, right 32.
    for (int c = 0; c < columns; ++c)
    {
        pContent->setGridLineStyle(0, c, 1, 2);
        pContent->setGridLineStyle(rows - 1, c, 4, 2);
    }
    for (int r = 0; r < rows; ++r)
    {
        pContent->setGridLineStyle(r, 0, 8, 2);
        pContent->setGridLineStyle(r, columns - 1, 32, 2);
    }
    p->content = pContent;
    p->tableStyleId = set.pDb->currentTableStyleId();
    p->updateLegacyCellsFromContent(false);
    set.pDb->addObject(set.pTable.get(), set.pDb->modelSpaceBlockId());
    for (int k = 0; k < 200; ++k)
    {
        const int r = 1 + 2 * k, c = (k % 4) * 5;
        set.pTable->mergeCells(r, r + 1, c, c + 1);
    }
    // As the table's close does before it regenerates.
    p->updateLegacyCellsFromContent(false);
    return set;
}

void regenerateRich(benchmark::State& state, int rows)
{
    TableSet set = makeRichTable(rows, 20);
    for (auto _ : state) benchmark::DoNotOptimize(set.pTable->recomputeTableBlock(true));
    countBlock(state, set);
}

void BM_TableRegenerate20x9(benchmark::State& state) { regenerate(state, 20, 9); }
void BM_TableRegenerate200x20(benchmark::State& state) { regenerate(state, 200, 20); }
// Twice the rows should take about twice as long.
void BM_TableRegenerate500x20(benchmark::State& state) { regenerate(state, 500, 20); }
void BM_TableRegenerate1000x20(benchmark::State& state) { regenerate(state, 1000, 20); }
// Two texts per cell, merged ranges and double borders; 1,000 rows should
// take at most about twice as long as 500.
void BM_TableRegenerateRich500x20(benchmark::State& state) { regenerateRich(state, 500); }
void BM_TableRegenerateRich1000x20(benchmark::State& state) { regenerateRich(state, 1000); }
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
BENCHMARK(BM_TableRegenerateRich500x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRegenerateRich1000x20)->Unit(benchmark::kMillisecond);
