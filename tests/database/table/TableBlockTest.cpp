// The generated block of a table: fitting, fragments, cell corners and the
// line join on hand-made inputs, and the regeneration of the stored blocks
// of real drawings.

#include "fileio/DwgLoadFixture.h"
#include "../blockref/BlockRefFixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbEvalWatcherPE.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "geometry/base/WzGeExtents3d.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzMTextFragment.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/scene/WzDbTableStyleImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableCellLook.h"
#include "database/table/WzTableLayout.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"

namespace table_block_test
{
WzArray<double> doubles(std::initializer_list<double> v)
{
    WzArray<double> out;
    for (double d : v) out.append(d);
    return out;
}

WzTableContentGrid contentGrid(std::size_t rows, std::size_t columns) { return WzTableContentGrid(rows, std::vector<WzCellContentLayout>(columns)); }
WzTableSpanGrid spanGrid(std::size_t rows, std::size_t columns) { return WzTableSpanGrid(rows, std::vector<WzTableCellSpan>(columns)); }

TEST(TableLayoutTest, FittingGrowsRowsAndColumnsToTheirContents)
{
    {
        // A text needing 7.5 in a row of 5: the row becomes 7.5.
        auto grid = contentGrid(1, 1);
        grid[0][0].height = 7.5;
        WzArray<double> rows = doubles({5.0}), columns = doubles({2.0});
        EXPECT_TRUE(wzFitTableRowsAndColumns(grid, spanGrid(1, 1), rows, columns));
        EXPECT_DOUBLE_EQ(rows[0], 7.5);
        EXPECT_DOUBLE_EQ(columns[0], 2.0);
        // A second fit of the same contents changes nothing.
        EXPECT_FALSE(wzFitTableRowsAndColumns(grid, spanGrid(1, 1), rows, columns));
    }
    {
        // A merged cell over rows of 3 and 4 needing 11: both grow by 2; the
        // covered cell's own needs count for nothing.
        auto grid = contentGrid(2, 2);
        auto spans = spanGrid(2, 2);
        grid[0][0].height = 11.0;
        grid[0][0].width = 1.0;
        spans[0][0] = WzTableCellSpan{2, 1, false};
        spans[1][0] = WzTableCellSpan{1, 1, true};
        grid[1][0].height = 100.0;
        grid[1][0].width = 100.0;
        // Non-finite and shrinking needs are ignored.
        grid[0][1].height = std::nan("");
        grid[1][1].width = 0.5;
        WzArray<double> rows = doubles({3.0, 4.0}), columns = doubles({2.0, 2.0});
        EXPECT_TRUE(wzFitTableRowsAndColumns(grid, spans, rows, columns));
        EXPECT_DOUBLE_EQ(rows[0], 5.0);
        EXPECT_DOUBLE_EQ(rows[1], 6.0);
        EXPECT_DOUBLE_EQ(columns[0], 2.0);
        EXPECT_DOUBLE_EQ(columns[1], 2.0);
    }
    {
        // A merge running past the last column spreads over what exists.
        auto grid = contentGrid(1, 2);
        auto spans = spanGrid(1, 2);
        grid[0][1].width = 9.0;
        spans[0][1] = WzTableCellSpan{1, 3, false};
        WzArray<double> rows = doubles({1.0}), columns = doubles({1.0, 3.0});
        EXPECT_TRUE(wzFitTableRowsAndColumns(grid, spans, rows, columns));
        EXPECT_DOUBLE_EQ(columns[0], 1.0);
        EXPECT_DOUBLE_EQ(columns[1], 3.0 + 6.0 / 3.0);
    }
}

struct BreakCase
{
    const char* name;
    int rows;
    int topLabels;
    int breakOptions;
    int flow;
    double breakHeight;
    std::vector<std::pair<int, int>> expected;
};

TEST(TableLayoutTest, FragmentsFollowTheBreakHeight)
{
    const std::vector<BreakCase> cases = {
        {"no labels", 6, 0, 0x1, 1, 10.0, {{0, 1}, {2, 3}, {4, 5}}},
        // A repeated title of 2 keeps one row more before the first break.
        {"title", 7, 1, 0x3, 1, 10.0, {{1, 3}, {4, 5}, {6, 6}}},
        {"height zero", 3, 0, 0x1, 1, 0.0, {{0, 0}, {1, 1}, {2, 2}}},
        {"off", 3, 0, 0x0, 1, 10.0, {}},
    };
    for (const BreakCase& bc : cases)
    {
        SCOPED_TRACE(bc.name);
        WzTableBreakInput in;
        for (int r = 0; r < bc.rows; ++r) in.rowHeights.append(r < bc.topLabels ? 2.0 : 4.0);
        in.breakOptions = bc.breakOptions;
        in.breakFlowDirection = bc.flow;
        in.totalWidth = 20.0;
        in.breakSpacing = 0.99;
        in.topLabelRows = bc.topLabels;
        in.breakHeights.append(WzTableBreakHeight{WzGeVector3d(), bc.breakHeight, 0});
        const WzArray<WzTableBreakRowRange> out = wzComputeTableBreakRowRanges(in);
        ASSERT_EQ(out.length(), bc.expected.size());
        for (std::uint32_t i = 0; i < out.length(); ++i)
        {
            EXPECT_EQ(out[i].firstRow, bc.expected[i].first) << i;
            EXPECT_EQ(out[i].lastRow, bc.expected[i].second) << i;
            // Flow 1: each fragment lies one width and one spacing further.
            EXPECT_NEAR(out[i].offset.x, i * 20.99, 1e-12) << i;
        }
    }
}

TEST(TableLayoutTest, FragmentsKeepMergeGroupsAndTakeStoredOffsets)
{
    WzTableBreakInput in;
    for (int r = 0; r < 8; ++r) in.rowHeights.append(4.0);
    in.breakOptions = 0x1 | 0x8;
    in.breakFlowDirection = 2;
    in.breakSpacing = 0.99;
    in.y = WzGeVector3d(0.0, -1.0, 0.0);
    in.breakHeights.append(WzTableBreakHeight{WzGeVector3d(), 14.0, 0});
    in.breakHeights.append(WzTableBreakHeight{WzGeVector3d(100.0, 50.0, 0.0), 0.0, 0x1});
    // Rows 3..5 are one merge group: it moves whole into the next fragment.
    in.mergeGroupLastRow = {0, 1, 2, 5, 5, 5, 6, 7};
    const WzArray<WzTableBreakRowRange> out = wzComputeTableBreakRowRanges(in);
    ASSERT_EQ(out.length(), 3u);
    EXPECT_EQ(out[0].firstRow, 0);
    EXPECT_EQ(out[0].lastRow, 2);
    EXPECT_EQ(out[1].firstRow, 3);
    EXPECT_EQ(out[1].lastRow, 5);
    EXPECT_TRUE(out[1].offset.isEqualTo(WzGeVector3d(100.0, 50.0, 0.0)));
    EXPECT_EQ(out[2].firstRow, 6);
    EXPECT_EQ(out[2].lastRow, 7);
    // No stored offset for the third: along Y by the spacing and the height
    // of the fragment just closed (rows 3..5, 12).
    EXPECT_NEAR(out[2].offset.x, 100.0, 1e-12);
    EXPECT_NEAR(out[2].offset.y, 50.0 - (0.99 + 12.0), 1e-12);
}

TEST(TableLayoutTest, CellCornersFollowFlowMergesAndFragments)
{
    const WzArray<double> rows = doubles({5.0, 5.0, 5.0, 5.0});
    const WzArray<double> columns = doubles({10.0, 10.0, 10.0});
    WzGePoint3d c[4];
    wzTableCellCorners(rows, columns, {}, 0, 2, 1, WzTableCellSpan{}, c);
    const WzGePoint3d down[4] = {{10, -10, 0}, {20, -10, 0}, {10, -15, 0}, {20, -15, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(c[i].isEqualTo(down[i])) << i;
    wzTableCellCorners(rows, columns, {}, 1, 2, 1, WzTableCellSpan{2, 2, false}, c);
    const WzGePoint3d up[4] = {{10, 20, 0}, {30, 20, 0}, {10, 10, 0}, {30, 10, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(c[i].isEqualTo(up[i])) << i;
    WzArray<WzTableBreakRowRange> fragments;
    fragments.append(WzTableBreakRowRange{WzGeVector3d(), 0, 1});
    fragments.append(WzTableBreakRowRange{WzGeVector3d(40.0, 0.0, 0.0), 2, 3});
    wzTableCellCorners(rows, columns, fragments, 0, 3, 0, WzTableCellSpan{}, c);
    EXPECT_TRUE(c[0].isEqualTo(WzGePoint3d(40.0, -5.0, 0.0)));
    EXPECT_TRUE(c[3].isEqualTo(WzGePoint3d(50.0, -10.0, 0.0)));
    // A covered cell has no size.
    wzTableCellCorners(rows, columns, {}, 0, 1, 1, WzTableCellSpan{1, 1, true}, c);
    EXPECT_TRUE(c[0].isEqualTo(c[3]));
}

// The pieces of a uniform rows x columns grid of unit cells, as the row
// walk makes them (top and left per cell, right per row, bottom last).
std::vector<WzTableGridLine> gridPieces(int rows, int columns)
{
    std::vector<WzTableGridLine> out;
    const auto add = [&](WzGePoint3d a, WzGePoint3d b) {
        WzTableGridLine l;
        l.start = a;
        l.end = b;
        out.push_back(l);
    };
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            add(WzGePoint3d(c, -r, 0), WzGePoint3d(c + 1, -r, 0));
            add(WzGePoint3d(c, -r, 0), WzGePoint3d(c, -r - 1, 0));
        }
        add(WzGePoint3d(columns, -r, 0), WzGePoint3d(columns, -r - 1, 0));
    }
    for (int c = 0; c < columns; ++c) add(WzGePoint3d(c, -rows, 0), WzGePoint3d(c + 1, -rows, 0));
    return out;
}

std::vector<std::pair<WzGePoint3d, WzGePoint3d>> sortedEnds(const std::vector<WzTableGridLine>& lines)
{
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> out;
    for (const WzTableGridLine& l : lines) out.emplace_back(l.start, l.end);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.x, a.first.y, a.second.x, a.second.y) <
               std::tie(b.first.x, b.first.y, b.second.x, b.second.y);
    });
    return out;
}

TEST(TableLayoutTest, JoinMakesOneLinePerBorderWhateverTheOrder)
{
    std::vector<WzTableGridLine> lines = gridPieces(3, 3);
    wzJoinCollinearTableLines(lines);
    ASSERT_EQ(lines.size(), 8u);
    const auto inOrder = sortedEnds(lines);
    for (const auto& e : inOrder)
    {
        const double length = e.first.distanceTo(e.second);
        EXPECT_NEAR(length, 3.0, 1e-12);
    }
    // The survivors keep their order: the first is row 0's top.
    EXPECT_TRUE(lines[0].start.isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(lines[0].end.isEqualTo(WzGePoint3d(3, 0, 0)));
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round)
    {
        std::vector<WzTableGridLine> shuffled = gridPieces(3, 3);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        wzJoinCollinearTableLines(shuffled);
        ASSERT_EQ(shuffled.size(), 8u) << round;
        const auto got = sortedEnds(shuffled);
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_TRUE(got[i].first.isEqualTo(inOrder[i].first)) << round;
            EXPECT_TRUE(got[i].second.isEqualTo(inOrder[i].second)) << round;
        }
    }
}

TEST(TableLayoutTest, JoinKeepsPiecesOfOtherLooksAndDirectionsApart)
{
    std::vector<WzTableGridLine> lines = gridPieces(1, 3);
    // The middle top piece is hidden: the top border stays three lines.
    lines[2].hidden = true;
    // A piece turning back at an end, and one meeting at an angle, stay.
    WzTableGridLine back;
    back.start = WzGePoint3d(3, -1, 0);
    back.end = WzGePoint3d(2.5, -1, 0);
    WzTableGridLine angled;
    angled.start = WzGePoint3d(3, 0, 0);
    angled.end = WzGePoint3d(4, 1, 0);
    lines.push_back(back);
    lines.push_back(angled);
    // Points a hair apart (within the tolerance) still join.
    WzTableGridLine next;
    next.start = WzGePoint3d(3.0 + 1e-11, -1.0, 0.0);
    next.end = WzGePoint3d(5, -1, 0);
    lines.push_back(next);
    wzJoinCollinearTableLines(lines);
    int top = 0;
    bool bottomReachesFive = false;
    for (const WzTableGridLine& l : lines)
    {
        if (std::fabs(l.start.y) < 1e-12 && std::fabs(l.end.y) < 1e-12) ++top;
        if (std::fabs(l.start.y + 1.0) < 1e-12 && std::fabs(l.start.x) < 1e-12)
            bottomReachesFive = l.end.isEqualTo(WzGePoint3d(5, -1, 0));
    }
    EXPECT_EQ(top, 3);
    EXPECT_TRUE(bottomReachesFive);
    // Four verticals, three top pieces, the bottom (joined with the
    // hair-apart piece), the backward piece and the angled one.
    EXPECT_EQ(lines.size(), 10u);
}

// Ends a hair apart on either side of a round coordinate, and of one half a
// millionth off it (where the join's lookup grid has a cell side), join
// along each axis, in either order; ends farther apart than the tolerance
// do not.
TEST(TableLayoutTest, JoinFindsEndsAcrossTheLookupCells)
{
    struct Case
    {
        int axis;
        double at, gap;
        bool joins;
    } cases[] = {
        {0, 2.0, 6e-11, true},  {1, 2.0, 6e-11, true},   {2, 2.0, 6e-11, true},  {0, -2.0, 6e-11, true},
        {1, -3.5, 6e-11, true}, {2, 0.0, 6e-11, true},   {1, 1e5, 6e-11, true},  {0, 2.0, 3e-10, false},
        {1, -2.0, 3e-10, false}, {2, 0.0, 3e-10, false},
        // The corner lies at 0.7 + at, -1.3 + at, at: each axis's own case
        // puts its coordinate on a cell side.
        {0, 1.2999995, 6e-11, true}, {1, 3.2999995, 6e-11, true}, {2, 1.9999995, 6e-11, true},
        {2, -2.0000005, 6e-11, true}, {1, 3.2999995, 3e-10, false}, {2, 1.9999995, 3e-10, false},
    };
    for (const Case& c : cases)
        for (const bool reversed : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.axis) + " " + std::to_string(c.at) + " " + std::to_string(c.gap) +
                         (reversed ? " reversed" : ""));
            const WzGePoint3d corner(0.7 + c.at, -1.3 + c.at, c.at);
            WzGeVector3d hair;
            (c.axis == 0 ? hair.x : c.axis == 1 ? hair.y : hair.z) = c.gap / 2.0;
            WzTableGridLine first, second;
            first.start = corner - WzGeVector3d(1.0, 0.0, 0.0);
            first.end = corner - hair;
            second.start = corner + hair;
            second.end = corner + WzGeVector3d(1.0, 0.0, 0.0);
            // Pieces far away on the same grid, to fill the lookup's cells.
            std::vector<WzTableGridLine> lines = gridPieces(4, 4);
            lines.insert(lines.begin() + 3, reversed ? second : first);
            lines.push_back(reversed ? first : second);
            wzJoinCollinearTableLines(lines);
            const auto reaches = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
                return std::count_if(lines.begin(), lines.end(), [&](const WzTableGridLine& l) {
                    return l.start.isEqualTo(a) && l.end.isEqualTo(b);
                });
            };
            EXPECT_EQ(lines.size(), 10u + (c.joins ? 1u : 2u));
            EXPECT_EQ(reaches(first.start, second.end), c.joins ? 1 : 0);
        }
}

// --- real drawings ------------------------------------------------------------------------------

struct BlockShape
{
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> lines;
    std::vector<WzGePoint3d> texts;
    std::vector<WzDbHandle> handles;
    int zeroLengthLines = 0;
    int other = 0;
};

BlockShape shapeOfBlock(const WzDbObjectId& blockId)
{
    BlockShape out;
    WzDbObjectPtr pObject;
    if (blockId.openObject(pObject, WzDb::kForRead, false) != eOk) return out;
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
    if (!pBlock) return out;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity;
        if (it->objectId().openObject(pEntity, WzDb::kForRead, false) != eOk) continue;
        out.handles.push_back(it->objectId().handleRef());
        if (const auto* pLine = dynamic_cast<const WzDbLine*>(pEntity.get()))
        {
            WzGePoint3d a = pLine->startPoint(), b = pLine->endPoint();
            if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
            if (a.isEqualTo(b))
                ++out.zeroLengthLines;
            else
                out.lines.emplace_back(a, b);
        }
        else if (const auto* pText = dynamic_cast<const WzDbMText*>(pEntity.get()))
            out.texts.push_back(pText->location());
        else
            ++out.other;
    }
    std::sort(out.lines.begin(), out.lines.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.x, a.first.y, a.second.x, a.second.y) <
               std::tie(b.first.x, b.first.y, b.second.x, b.second.y);
    });
    return out;
}

class TableBlockDrawingsTest : public DwgLoadFixture
{
};

WzSmartPtr<WzDbTable> firstTableOf(WzDbDatabase* pDb, int mode)
{
    for (std::uint64_t h = 1; h < 0x4000; ++h)
    {
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(h));
        WzDbObjectPtr pObject;
        if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk) continue;
        if (!dynamic_cast<WzDbTable*>(pObject.get())) continue;
        pObject = nullptr;
        if (id.openObject(pObject, mode, false) != eOk) return WzSmartPtr<WzDbTable>();
        return WzSmartPtr<WzDbTable>(dynamic_cast<WzDbTable*>(pObject.get()));
    }
    return WzSmartPtr<WzDbTable>();
}

// A drawing whose stored table block the forced regeneration reproduces.
struct StoredTableBlockCase
{
    const char* file;
    std::size_t lines;
    std::size_t texts;
    // The stored blocks hold a line of no length at the table's origin,
    // which draws nothing; the regeneration makes none.
    int zeroLength;
};

// One drawing per test: each reads only its own file, so no single test
// runs long under a sanitizer.
class TableBlockRegenerationTest : public DwgLoadFixture, public ::testing::WithParamInterface<StoredTableBlockCase>
{
};

TEST_P(TableBlockRegenerationTest, ReproducesTheStoredBlock)
{
    const StoredTableBlockCase& c = GetParam();
    SCOPED_TRACE(c.file);
    const WzDbDatabasePtr pDb = read(testdata() + c.file);
    ASSERT_TRUE(pDb);
    WzSmartPtr<WzDbTable> pTable = firstTableOf(pDb.get(), WzDb::kForWrite);
    ASSERT_TRUE(pTable);
    const WzDbObjectId blockId = pTable->blockTableRecord();
    const BlockShape before = shapeOfBlock(blockId);
    ASSERT_EQ(before.lines.size(), c.lines);
    ASSERT_EQ(before.texts.size(), c.texts);
    ASSERT_EQ(before.zeroLengthLines, c.zeroLength);
    const std::string name(c.file);
    if (name >= "/drawings/example_2010" && name.find(".dwg") != std::string::npos &&
        name.find("_r1") == std::string::npos)
    {
        auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
        ASSERT_TRUE(p->content);
        p->updateLegacyCellsFromContent(false);
        EXPECT_EQ(p->numRows, 20);
        EXPECT_EQ(p->numColumns, 9);
        // Title merged across the nine columns, rows as the content's.
        EXPECT_EQ(p->legacyCells[0][0].mergedWidth, 9);
        EXPECT_TRUE(p->legacyCells[0][1].isMerged);
        EXPECT_NEAR(p->rowHeights[3], p->content->rowHeight(3), 1e-12);
        EXPECT_FALSE(p->legacyCells[1][0].valueText().isEmpty());
    }
    const std::int32_t rowsBefore = pTable->numRows();
    const double heightBefore = pTable->height();
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    EXPECT_EQ(pTable->blockTableRecord(), blockId);
    EXPECT_EQ(pTable->numRows(), rowsBefore);
    // The stored sizes fit their contents already.
    EXPECT_NEAR(pTable->height(), heightBefore, 1e-9);
    const BlockShape after = shapeOfBlock(blockId);
    ASSERT_EQ(after.lines.size(), before.lines.size());
    for (std::size_t i = 0; i < after.lines.size(); ++i)
    {
        EXPECT_TRUE(after.lines[i].first.isEqualTo(before.lines[i].first, WzGeTolerance(1e-6, 1e-6))) << i;
        EXPECT_TRUE(after.lines[i].second.isEqualTo(before.lines[i].second, WzGeTolerance(1e-6, 1e-6))) << i;
    }
    ASSERT_EQ(after.texts.size(), before.texts.size());
    for (const WzGePoint3d& t : after.texts)
    {
        double nearest = 1e300;
        for (const WzGePoint3d& s : before.texts) nearest = std::min(nearest, t.distanceTo(s));
        EXPECT_LT(nearest, 1e-3) << t.x << "," << t.y;
    }
    EXPECT_EQ(after.zeroLengthLines, 0);
    EXPECT_EQ(after.other, before.other);
    // The refill hands the block's handles on in order; only the
    // surplus at the end goes.
    ASSERT_EQ(after.handles.size(), before.handles.size() - std::size_t(c.zeroLength));
    for (std::size_t i = 0; i < after.handles.size(); ++i) EXPECT_EQ(after.handles[i], before.handles[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, TableBlockRegenerationTest,
    ::testing::Values(StoredTableBlockCase{"/drawings/2000/TS1.dwg", 10, 2, 1},
                      StoredTableBlockCase{"/drawings/2000/TS1.dxf", 10, 2, 1},
                      StoredTableBlockCase{"/drawings/2018/TS1.dxf", 10, 2, 1},
                      StoredTableBlockCase{"/drawings/example_2000.dwg", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2004.dwg", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2007.dwg", 31, 7, 1},
                      // The newer layout keeps its cells in the content only:
                      // the records rebuilt from it regenerate the same block.
                      StoredTableBlockCase{"/drawings/example_2010.dwg", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2013.dwg", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2018.dwg", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_r13.dwg", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_r14.dwg", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2000.dxf", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2004.dxf", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2007.dxf", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2010.dxf", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2013.dxf", 31, 7, 1},
                      StoredTableBlockCase{"/drawings/example_2018.dxf", 31, 7, 1}),
    [](const ::testing::TestParamInfo<StoredTableBlockCase>& info) {
        std::string name = info.param.file + std::string("/drawings/").size();
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The release 12 copy of the example holds the table exploded into the
// block "*U30": its lines are the regenerated table's in world coordinates.
// Its texts are single-line texts placed at their base lines, which the
// format makes differ from the multiline texts' insertion points; they are
// counted only.
TEST_F(TableBlockDrawingsTest, RegenerationMatchesTheExplodedTableOfTheRelease12Copy)
{
    const WzDbDatabasePtr pExploded = read(testdata() + "/drawings/example_r12.dxf");
    ASSERT_TRUE(pExploded);
    WzDbObjectPtr pObject = pExploded->blockTableId().open(WzDb::kForRead);
    const WzDbObjectId explodedId = checkedCast<WzDbBlockTable>(pObject.get())->getAt(WzString(u"*U30"));
    ASSERT_FALSE(explodedId.isNull());
    const BlockShape exploded = shapeOfBlock(explodedId);
    ASSERT_EQ(exploded.lines.size(), 31u);
    EXPECT_EQ(exploded.zeroLengthLines, 1);

    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    WzSmartPtr<WzDbTable> pTable = firstTableOf(pDb.get(), WzDb::kForWrite);
    ASSERT_TRUE(pTable);
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    const WzGeMatrix3d toWorld = pTable->blockTransform();
    const BlockShape regenerated = shapeOfBlock(pTable->blockTableRecord());
    ASSERT_EQ(regenerated.lines.size(), exploded.lines.size());
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> world;
    for (const auto& l : regenerated.lines)
    {
        WzGePoint3d a = WzGePoint3d(l.first).transformBy(toWorld), b = WzGePoint3d(l.second).transformBy(toWorld);
        if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
        world.emplace_back(a, b);
    }
    std::sort(world.begin(), world.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.x, a.first.y, a.second.x, a.second.y) <
               std::tie(b.first.x, b.first.y, b.second.x, b.second.y);
    });
    for (std::size_t i = 0; i < world.size(); ++i)
    {
        EXPECT_TRUE(world[i].first.isEqualTo(exploded.lines[i].first, WzGeTolerance(1e-6, 1e-6))) << i;
        EXPECT_TRUE(world[i].second.isEqualTo(exploded.lines[i].second, WzGeTolerance(1e-6, 1e-6))) << i;
    }
    EXPECT_EQ(regenerated.texts.size(), 7u);
    EXPECT_EQ(exploded.other, 7);
}

WzDbTableImpl* implOf(WzDbTable* p) { return static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(p)); }

// A rows x columns table of empty cells with rows of 0.5 and columns of 3,
// on the drawing's table style.
WzSmartPtr<WzDbTable> emptyTable(WzDbDatabase* pDb, int rows, int columns)
{
    WzSmartPtr<WzDbTable> pTable = WzDbTable::createObject();
    WzDbTableImpl* p = implOf(pTable.get());
    p->tableStyleId = pDb ? pDb->currentTableStyleId() : WzDbObjectId();
    p->numRows = rows;
    p->numColumns = columns;
    p->rowHeights.clear();
    p->columnWidths.clear();
    for (int r = 0; r < rows; ++r) p->rowHeights.append(0.5);
    for (int c = 0; c < columns; ++c) p->columnWidths.append(3.0);
    p->resizeLegacyCells(rows, columns);
    return pTable;
}

// The empty table with text cells "r/c" and a title merged across the
// first row.
WzSmartPtr<WzDbTable> handMadeTable(WzDbDatabase* pDb, int rows, int columns)
{
    WzSmartPtr<WzDbTable> pTable = emptyTable(pDb, rows, columns);
    WzDbTableImpl* p = implOf(pTable.get());
    p->legacyCells[0][0].mergedWidth = columns;
    p->legacyCells[0][0].value.setString(WzString(u"Title"));
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const std::string text = std::to_string(r) + "/" + std::to_string(c);
            p->legacyCells[std::uint32_t(r)][std::uint32_t(c)].value.setString(
                WzString(std::u16string(text.begin(), text.end()).c_str()));
        }
    return pTable;
}

std::size_t blockCount(WzDbDatabase* pDb)
{
    std::size_t n = 0;
    WzDbObjectPtr pObject = pDb->blockTableId().open(WzDb::kForRead);
    const auto pTable = checkedCast<WzDbBlockTable>(pObject.get());
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step()) ++n;
    return n;
}

class TableBlockTest : public DwgLoadFixture
{
};

TEST_F(TableBlockTest, ANewTableGetsABlockThatLaterRegenerationsRefill)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const std::size_t blocksBefore = blockCount(pDb.get());
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 4, 3);
    pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    const WzDbObjectId blockId = pTable->blockTableRecord();
    ASSERT_FALSE(blockId.isNull());
    EXPECT_EQ(blockCount(pDb.get()), blocksBefore + 1);
    const BlockShape first = shapeOfBlock(blockId);
    // The title merged across: 5 horizontal borders, 2 outer verticals and
    // 2 inner ones below the title; one text per cell.
    EXPECT_EQ(first.lines.size(), 9u);
    EXPECT_EQ(first.texts.size(), 1u + 3u * 3u);
    // The outer border spans the sizes, rows running down from the origin.
    EXPECT_TRUE(first.lines.front().first.isEqualTo(WzGePoint3d(0.0, -2.0, 0.0)));
    EXPECT_TRUE(first.lines.front().second.isEqualTo(WzGePoint3d(0.0, 0.0, 0.0)));
    // Regenerating again changes no id and adds no block.
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    EXPECT_EQ(pTable->blockTableRecord(), blockId);
    EXPECT_EQ(blockCount(pDb.get()), blocksBefore + 1);
    const BlockShape second = shapeOfBlock(blockId);
    EXPECT_EQ(second.handles, first.handles);
    // Fewer rows: the block ends with exactly the new entities, the first
    // of them wearing the old handles; more rows append new handles.
    implOf(pTable.get())->numRows = 2;
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    const BlockShape fewer = shapeOfBlock(blockId);
    EXPECT_EQ(fewer.texts.size(), 1u + 3u);
    ASSERT_LT(fewer.handles.size(), first.handles.size());
    for (std::size_t i = 0; i < fewer.handles.size(); ++i) EXPECT_EQ(fewer.handles[i], first.handles[i]) << i;
    implOf(pTable.get())->numRows = 4;
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    const BlockShape more = shapeOfBlock(blockId);
    ASSERT_EQ(more.handles.size(), first.handles.size());
    for (std::size_t i = 0; i < fewer.handles.size(); ++i) EXPECT_EQ(more.handles[i], fewer.handles[i]) << i;
    // Without a forced run an unmodified table is left as it is.
    EXPECT_EQ(pTable->recomputeTableBlock(false), eOk);
    EXPECT_EQ(shapeOfBlock(blockId).handles, more.handles);
}

// Calls f(id, entity) for each entity of the table's block in block order,
// the entity open for read.
template <class F>
void forEachEntityOfTableBlock(const WzDbTable* pTable, F&& f)
{
    WzDbObjectPtr pObject;
    ASSERT_EQ(pTable->blockTableRecord().openObject(pObject, WzDb::kForRead, false), eOk);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
    ASSERT_TRUE(pBlock);
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity;
        ASSERT_EQ(it->objectId().openObject(pEntity, WzDb::kForRead, false), eOk);
        f(it->objectId(), pEntity.get());
    }
}

// The grid of a table wider than the block's batch of pieces is joined in
// batches as the rows come: the block holds what one join of every piece
// makes, one line per border in the order the first pieces came (row 0's
// top, the verticals left to right, then the lower borders).
TEST_F(TableBlockTest, AGridJoinedInBatchesIsTheGridOfOneJoin)
{
    const WzDbDatabasePtr pDb = newDrawing();
    // Rows of 2,101 pieces: the second row ends the first batch.
    constexpr int kRows = 2, kColumns = 1050;
    const WzSmartPtr<WzDbTable> pTable = emptyTable(pDb.get(), kRows, kColumns);
    pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> lines;
    forEachEntityOfTableBlock(pTable.get(), [&](const WzDbObjectId&, const WzDbObject* pEntity) {
        if (const auto* pLine = dynamic_cast<const WzDbLine*>(pEntity))
            lines.emplace_back(pLine->startPoint(), pLine->endPoint());
    });
    ASSERT_EQ(lines.size(), std::size_t(kRows + 1 + kColumns + 1));
    const double width = 3.0 * kColumns, height = 0.5 * kRows;
    const auto isLine = [&](std::size_t i, const WzGePoint3d& a, const WzGePoint3d& b) {
        return lines[i].first.isEqualTo(a) && lines[i].second.isEqualTo(b);
    };
    EXPECT_TRUE(isLine(0, WzGePoint3d(0, 0, 0), WzGePoint3d(width, 0, 0)));
    for (int c = 0; c <= kColumns; ++c)
        ASSERT_TRUE(isLine(std::size_t(1 + c), WzGePoint3d(3.0 * c, 0, 0), WzGePoint3d(3.0 * c, -height, 0))) << c;
    for (int r = 1; r <= kRows; ++r)
        EXPECT_TRUE(isLine(std::size_t(kColumns + 1 + r), WzGePoint3d(0, -0.5 * r, 0), WzGePoint3d(width, -0.5 * r, 0)))
            << r;
}

// A cell's text costs what its content needs: measured, placed and drawn
// into the block it holds no column or background record, and reads their
// defaults; a text given a fill gets one, which its copy carries.
TEST_F(TableBlockTest, CellTextsHoldNoColumnOrBackgroundRecords)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 3, 2);
    pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    WzDbObjectId firstText;
    std::size_t texts = 0;
    forEachEntityOfTableBlock(pTable.get(), [&](const WzDbObjectId& id, const WzDbObject* pEntity) {
        const auto* pText = dynamic_cast<const WzDbMText*>(pEntity);
        if (!pText) return;
        ++texts;
        if (firstText.isNull()) firstText = id;
        EXPECT_GT(pText->actualHeight(), 0.0);
        EXPECT_EQ(pText->columnType(), 0);
        EXPECT_FALSE(pText->backgroundFillOn());
        EXPECT_EQ(pText->backgroundScaleFactor(), 1.5);
        auto* p = static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pText));
        EXPECT_EQ(p->columnsIfAny(), nullptr);
        EXPECT_EQ(p->backgroundIfAny(), nullptr);
    });
    EXPECT_EQ(texts, 1u + 2u * 2u);
    ASSERT_FALSE(firstText.isNull());
    WzDbObjectPtr pObject;
    ASSERT_EQ(firstText.openObject(pObject, WzDb::kForWrite, false), eOk);
    const WzSmartPtr<WzDbMText> pFilled = WzDbMText::tryCast(pObject.get());
    ASSERT_TRUE(pFilled);
    pFilled->setBackgroundFill(true);
    pFilled->setBackgroundScaleFactor(2.0);
    const WzSmartPtr<WzDbMText> pCopy = WzDbMText::tryCast(pFilled->cloneObject().get());
    ASSERT_TRUE(pCopy);
    EXPECT_TRUE(pCopy->backgroundFillOn());
    EXPECT_EQ(pCopy->backgroundScaleFactor(), 2.0);
    EXPECT_EQ(pCopy->backgroundFlags(), pFilled->backgroundFlags());
    // Copying files the columns' defaults without making them.
    EXPECT_EQ(static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pCopy.get()))->columnsIfAny(), nullptr);
    EXPECT_EQ(static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pFilled.get()))->columnsIfAny(), nullptr);
}

bool styleListsTable(const WzDbObjectId& styleId, const WzDbObjectId& tableId)
{
    WzDbObjectPtr pStyle;
    if (styleId.openObject(pStyle, WzDb::kForRead, false) != eOk) return false;
    const WzDbObjectIdArray reactors = pStyle->persistentReactors();
    for (const WzDbObjectId& id : reactors)
        if (id == tableId) return true;
    return false;
}

std::vector<std::pair<WzGePoint3d, std::u16string>> textFragmentsOf(const WzDbMText* pText)
{
    std::vector<std::pair<WzGePoint3d, std::u16string>> out;
    pText->explodeFragments(
        [](WzMTextFragment* pFragment, void* pContext) -> std::int32_t {
            static_cast<std::vector<std::pair<WzGePoint3d, std::u16string>>*>(pContext)->emplace_back(
                pFragment->location,
                std::u16string(pFragment->text.chars(), std::size_t(pFragment->text.getLength())));
            return 1;
        },
        &out);
    return out;
}

// Rows too low for their text and a column too narrow grow to fit, and the
// cells are measured again: each text of the block lies exactly where a
// text of its own properties laid out at its place lies, and the texts of
// the column that grew wrap at its new width.
TEST_F(TableBlockTest, TextsOfAFittedTableLieWhereTheirOwnLayoutPutsThem)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 4, 3);
    WzDbTableImpl* p = implOf(pTable.get());
    for (std::uint32_t r = 0; r < 4; ++r) p->rowHeights[r] = 0.05;
    p->columnWidths[1] = 0.1;
    p->legacyCells[2][0].value.setString(WzString(u"several words that wrap in the cell"));
    pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    ASSERT_GT(p->columnWidths[1], 0.1);
    const double middleStart = p->columnWidths[0], middleEnd = middleStart + p->columnWidths[1];

    WzDbObjectPtr pObject = pTable->blockTableRecord().open(WzDb::kForRead);
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
    int texts = 0, middle = 0;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
        const auto* pText = dynamic_cast<const WzDbMText*>(pEntity.get());
        if (!pText) continue;
        ++texts;
        SCOPED_TRACE(wztest::narrow(pText->contents()));
        const WzGePoint3d at = pText->location();
        if (at.x > middleStart && at.x < middleEnd && pText->contents() != WzString(u"Title"))
        {
            ++middle;
            EXPECT_GT(pText->width(), 0.0) << "measured again at the grown width";
        }
        const WzSmartPtr<WzDbMText> pFresh = WzDbMText::createObject();
        pFresh->applyDatabaseDefaults(pDb.get());
        pFresh->setTextStyle(pText->textStyle());
        pFresh->setTextHeight(pText->textHeight());
        pFresh->setAttachment(pText->attachment());
        pFresh->setWidth(pText->width());
        pFresh->setContents(pText->contents());
        pFresh->setLocation(at);
        pFresh->setDirection(pText->direction());
        EXPECT_EQ(pFresh->actualHeight(), pText->actualHeight());
        const auto got = textFragmentsOf(pText), want = textFragmentsOf(pFresh.get());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].second, want[i].second) << i;
            EXPECT_EQ(got[i].first.x, want[i].first.x) << i;
            EXPECT_EQ(got[i].first.y, want[i].first.y) << i;
        }
    }
    EXPECT_EQ(texts, 1 + 3 * 3);
    EXPECT_EQ(middle, 3);
}

TEST_F(TableBlockTest, ClosingATableMakesItsBlockAndKeepsItsStyleInformed)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const std::size_t blocksBefore = blockCount(pDb.get());
    WzDbObjectId tableId;
    {
        const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 3, 2);
        tableId = pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
        WzDbObjectImpl::getImpl(pTable.get())->setFlags(WzDbObjectImpl::kGraphicsChanged);
    }
    ASSERT_FALSE(tableId.isNull());
    WzDbObjectId blockId, styleId;
    BlockShape made;
    {
        WzDbObjectPtr pObject;
        ASSERT_EQ(tableId.openObject(pObject, WzDb::kForRead, false), eOk);
        const auto* pTable = dynamic_cast<WzDbTable*>(pObject.get());
        ASSERT_TRUE(pTable);
        blockId = pTable->blockTableRecord();
        styleId = pTable->tableStyle();
    }
    // The close made the block: title merged across, two rows of two.
    ASSERT_FALSE(blockId.isNull());
    EXPECT_EQ(blockCount(pDb.get()), blocksBefore + 1);
    made = shapeOfBlock(blockId);
    EXPECT_EQ(made.texts.size(), 1u + 2u * 2u);
    EXPECT_TRUE(styleListsTable(styleId, tableId));

    // An open for write that changes nothing leaves the block as it is; one
    // whose graphics changed regenerates it in place.
    {
        WzDbObjectPtr pObject;
        ASSERT_EQ(tableId.openObject(pObject, WzDb::kForWrite, false), eOk);
    }
    EXPECT_EQ(shapeOfBlock(blockId).handles, made.handles);
    {
        WzDbObjectPtr pObject;
        ASSERT_EQ(tableId.openObject(pObject, WzDb::kForWrite, false), eOk);
        implOf(static_cast<WzDbTable*>(pObject.get()))->numRows = 2;
        WzDbObjectImpl::getImpl(pObject.get())->setFlags(WzDbObjectImpl::kGraphicsChanged);
    }
    const BlockShape fewer = shapeOfBlock(blockId);
    EXPECT_EQ(fewer.texts.size(), 1u + 2u);
    ASSERT_LT(fewer.handles.size(), made.handles.size());
    for (std::size_t i = 0; i < fewer.handles.size(); ++i) EXPECT_EQ(fewer.handles[i], made.handles[i]) << i;
    EXPECT_EQ(blockCount(pDb.get()), blocksBefore + 1);

    // Erasing takes the table off its style's list.
    {
        WzDbObjectPtr pObject;
        ASSERT_EQ(tableId.openObject(pObject, WzDb::kForWrite, false), eOk);
        ASSERT_EQ(pObject->erase(true), eOk);
    }
    EXPECT_FALSE(styleListsTable(styleId, tableId));
}

TEST_F(TableBlockTest, DirectionAndFlowTurnAndFlipTheBlock)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 3, 2);
    pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    ASSERT_EQ(pTable->setHorizontalDirection(WzGeVector3d(0.0, 2.0, 0.0)), eOk);
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    // Columns run along +Y; rows flowing down run along X x Z = +X.
    WzDbObjectPtr pObject = pTable->blockTableRecord().open(WzDb::kForRead);
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
    int texts = 0;
    WzGeExtents3d box;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
        if (const auto* pText = dynamic_cast<const WzDbMText*>(pEntity.get()))
        {
            ++texts;
            EXPECT_TRUE(pText->direction().isEqualTo(WzGeVector3d(0.0, 1.0, 0.0)));
        }
        if (const auto* pLine = dynamic_cast<const WzDbLine*>(pEntity.get()))
        {
            box.addPoint(pLine->startPoint());
            box.addPoint(pLine->endPoint());
        }
    }
    EXPECT_EQ(texts, 1 + 2 * 2);
    EXPECT_TRUE(box.minPoint().isEqualTo(WzGePoint3d(0.0, 0.0, 0.0)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(WzGePoint3d(1.5, 6.0, 0.0)));
    pObject = nullptr;
    // Rows flowing up (table override 3) lie above the first row's top.
    ASSERT_EQ(pTable->setHorizontalDirection(WzGeVector3d(1.0, 0.0, 0.0)), eOk);
    implOf(pTable.get())->setTableOverride(3, WzTableOverrideValue::ofInt16(1));
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    const BlockShape up = shapeOfBlock(pTable->blockTableRecord());
    double minY = 1e300, maxY = -1e300;
    for (const auto& l : up.lines)
    {
        minY = std::min({minY, l.first.y, l.second.y});
        maxY = std::max({maxY, l.first.y, l.second.y});
    }
    EXPECT_NEAR(minY, 0.0, 1e-12);
    EXPECT_NEAR(maxY, 1.5, 1e-12);
    EXPECT_EQ(implOf(pTable.get())->tableValueFlags, 6);
}

// Double edges draw two lines half the spacing to either side, and the
// pieces that meet them end at the corners: a 2 x 2 table whose first cell
// has a double top and left edge, spacing 0.2 along its row.
TEST_F(TableBlockTest, DoubleEdgesDrawTwoLinesThatMeetAtTheCorners)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 2, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    p->legacyCells[0][0].mergedWidth = 1;
    p->content = WzDbTableContent::createObject();
    p->content->setSize(2, 2);
    p->content->setTableStyleId(p->tableStyleId);
    p->content->setGridDoubleLineSpacing(0, -1, 63, 0.2);
    p->content->setGridLineStyle(0, 0, 1 | 8, 2);
    pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    const BlockShape shape = shapeOfBlock(pTable->blockTableRecord());
    const std::vector<std::pair<WzGePoint3d, WzGePoint3d>> expected = {
        // The left edge's two lines, each meeting a line of the top edge.
        {WzGePoint3d(-0.1, -0.5, 0), WzGePoint3d(-0.1, 0.1, 0)},
        {WzGePoint3d(0.1, -0.5, 0), WzGePoint3d(0.1, -0.1, 0)},
        {WzGePoint3d(-0.1, 0.1, 0), WzGePoint3d(3, 0.1, 0)},
        {WzGePoint3d(0.1, -0.1, 0), WzGePoint3d(3, -0.1, 0)},
        // Single pieces: the border below the first row starts at the inner
        // line, the one between the columns at the lower top line.
        {WzGePoint3d(0.1, -0.5, 0), WzGePoint3d(6, -0.5, 0)},
        {WzGePoint3d(3, -1, 0), WzGePoint3d(3, -0.1, 0)},
        {WzGePoint3d(3, 0, 0), WzGePoint3d(6, 0, 0)},
        {WzGePoint3d(0, -1, 0), WzGePoint3d(0, -0.5, 0)},
        {WzGePoint3d(0, -1, 0), WzGePoint3d(6, -1, 0)},
        {WzGePoint3d(6, -1, 0), WzGePoint3d(6, 0, 0)},
    };
    ASSERT_EQ(shape.lines.size(), expected.size());
    for (const auto& want : expected)
    {
        const bool found = std::any_of(shape.lines.begin(), shape.lines.end(), [&](const auto& got) {
            return got.first.isEqualTo(want.first) && got.second.isEqualTo(want.second);
        });
        EXPECT_TRUE(found) << want.first.x << "," << want.first.y << " - " << want.second.x << "," << want.second.y;
    }
}

// A cell style of the table style can make an edge double too: the data
// rows' bottom border of spacing 0.2 is drawn twice, and the verticals above
// it end at its inner line.
TEST_F(TableBlockTest, ACellStyleOfTheTableStyleDrawsDoubleEdges)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 2, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    p->legacyCells[0][0].mergedWidth = 1;
    {
        WzDbObjectPtr pStyle = p->tableStyleId.openOrThrow(WzDb::kForWrite);
        auto* pStyleImpl = static_cast<WzDbTableStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
        const int at = pStyleImpl->indexOfCellStyle(WzString(u"_DATA"));
        ASSERT_GE(at, 0);
        WzGridFormat& bottom = pStyleImpl->m_cellStyles[std::uint32_t(at)].m_gridFormats[gridKindIndex(4)];
        bottom.m_lineStyle = 2;
        bottom.m_doubleLineSpacing = 0.2;
    }
    p->content = WzDbTableContent::createObject();
    p->content->setSize(2, 2);
    p->content->setTableStyleId(p->tableStyleId);
    p->content->setCellStyle(1, -1, WzString(u"_DATA"));
    pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    const BlockShape shape = shapeOfBlock(pTable->blockTableRecord());
    const auto has = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
        return std::any_of(shape.lines.begin(), shape.lines.end(),
                           [&](const auto& got) { return got.first.isEqualTo(a) && got.second.isEqualTo(b); });
    };
    EXPECT_TRUE(has(WzGePoint3d(0, -0.9, 0), WzGePoint3d(6, -0.9, 0)));
    EXPECT_TRUE(has(WzGePoint3d(0, -1.1, 0), WzGePoint3d(6, -1.1, 0)));
    EXPECT_FALSE(has(WzGePoint3d(0, -1, 0), WzGePoint3d(6, -1, 0)));
    // Each vertical of the data row ends there, joined with the title row's
    // piece above where their looks agree.
    for (const double x : {0.0, 3.0, 6.0})
        EXPECT_TRUE(has(WzGePoint3d(x, -0.9, 0), WzGePoint3d(x, 0, 0)) ||
                    has(WzGePoint3d(x, -0.9, 0), WzGePoint3d(x, -0.5, 0)))
            << x;
}

TEST_F(TableBlockTest, ABlockTheTableDoesNotOwnAloneIsNeverRefilled)
{
    const WzDbDatabasePtr pDb = newDrawing();
    // A line in model space, and a damaged table that names model space as
    // its block (it lives there itself).
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setEndPoint(WzGePoint3d(1.0, 2.0, 0.0));
    pDb->addObject(pLine.get(), pDb->modelSpaceBlockId());
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 2, 2);
    pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    implOf(pTable.get())->m_blockRecordId = pDb->modelSpaceBlockId();
    const std::size_t modelBefore = modelEntities(pDb.get()).size();
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    EXPECT_NE(pTable->blockTableRecord(), pDb->modelSpaceBlockId());
    EXPECT_EQ(modelEntities(pDb.get()).size(), modelBefore);
    EXPECT_FALSE(pLine->isErased());
    EXPECT_TRUE(pLine->endPoint().isEqualTo(WzGePoint3d(1.0, 2.0, 0.0)));
    EXPECT_EQ(shapeOfBlock(pTable->blockTableRecord()).texts.size(), 3u);
}

TEST_F(TableBlockTest, TablesWithoutAStyleOrADatabase)
{
    const WzDbDatabasePtr pDb = newDrawing();
    {
        // A new table without style makes nothing; a dangling style is 5.
        const WzSmartPtr<WzDbTable> pTable = handMadeTable(nullptr, 2, 2);
        EXPECT_EQ(pTable->recomputeTableBlock(true), eOk);
        EXPECT_TRUE(pTable->blockTableRecord().isNull());
    }
    {
        // Outside any database the table draws what its cells generate.
        const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 3, 2);
        pTable->setPosition(WzGePoint3d(10.0, 20.0, 0.0));
        blockref_test::LogWorldDraw wd;
        wd.ctx.pDb = pDb.get();
        wd.geometry_.pRecurseInto = &wd;
        EXPECT_TRUE(pTable->worldDraw(&wd));
        int texts = 0;
        double minX = 1e300, maxY = -1e300;
        for (const auto& prim : wd.geometry_.prims)
        {
            if (prim.kind == "text") ++texts;
            // The grid lines are recorded in world coordinates.
            if (prim.kind != "polyline") continue;
            for (const WzGePoint3d& q : prim.points)
            {
                minX = std::min(minX, q.x);
                maxY = std::max(maxY, q.y);
            }
        }
        EXPECT_EQ(texts, 1 + 2 * 2);
        EXPECT_NEAR(minX, 10.0, 1e-9);
        EXPECT_NEAR(maxY, 20.0, 1e-9);
        EXPECT_TRUE(pTable->blockTableRecord().isNull());
    }
}

TEST_F(TableBlockTest, AColumnCountPastTheStoredCellsSizesNoGrid)
{
    // A file may claim far more columns than the cells it stores (a DXF
    // keeps only the cells it read): the table draws the cells it has, and
    // cell queries past them are refused, without a grid of the claim.
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 3, 2);
    implOf(pTable.get())->numColumns = 1000000000;
    blockref_test::LogWorldDraw wd;
    wd.ctx.pDb = pDb.get();
    wd.geometry_.pRecurseInto = &wd;
    EXPECT_TRUE(pTable->worldDraw(&wd));
    int texts = 0;
    for (const auto& prim : wd.geometry_.prims) texts += prim.kind == "text";
    EXPECT_EQ(texts, 1 + 2 * 2);
    WzArray<WzGePoint3d> points;
    points.setLogicalLength(4);
    EXPECT_THROW(pTable->getCellExtents(0, 2, true, points), WzError);
    EXPECT_NO_THROW(pTable->getCellExtents(2, 1, true, points));
    EXPECT_NEAR(points[1].x - points[0].x, 3.0, 1e-9);
    // The minimum width counts every claimed column, the ones past the
    // cells at an empty cell's room each, without a pass per column.
    const double stored = pTable->minimumColumnWidth(0) + pTable->minimumColumnWidth(1);
    EXPECT_NEAR(pTable->minimumTableWidth(), stored + (1e9 - 2.0) * pTable->minimumColumnWidth(2), 1e-3);
    implOf(pTable.get())->numRows = 2000000000;
    EXPECT_TRUE(std::isfinite(pTable->minimumTableHeight()));
}

TEST_F(TableBlockTest, CellQueriesAndMinimumSizesOfTs1)
{
    const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2000/TS1.dwg");
    const WzSmartPtr<WzDbTable> pTable = firstTableOf(pDb.get(), WzDb::kForRead);
    ASSERT_TRUE(pTable);
    EXPECT_NEAR(pTable->minimumTableWidth(), 1.85, 1e-9);
    EXPECT_NEAR(pTable->minimumTableHeight(), 1.17333, 1e-5);
    // One past the last column or row: one character of the table's text.
    EXPECT_GT(pTable->minimumColumnWidth(5), 0.12);
    WzArray<WzGePoint3d> corners;
    corners.setLogicalLength(4);
    pTable->getCellExtents(2, 1, true, corners);
    const WzGePoint3d origin = pTable->position();
    EXPECT_TRUE(corners[0].isEqualTo(origin + WzGeVector3d(2.5, -0.813333, 0.0), WzGeTolerance(1e-5, 1e-5)));
    EXPECT_TRUE(corners[3].isEqualTo(origin + WzGeVector3d(5.0, -1.173333, 0.0), WzGeTolerance(1e-5, 1e-5)));
    pTable->getCellExtents(2, 1, false, corners);
    EXPECT_TRUE(corners[0].isEqualTo(origin + WzGeVector3d(2.56, -0.873333, 0.0), WzGeTolerance(1e-5, 1e-5)));
    // The title cell spans all five columns; its text is centred.
    pTable->getCellExtents(0, 0, true, corners);
    EXPECT_NEAR(corners[1].x - corners[0].x, 12.5, 1e-9);
    const WzGePoint3d at = pTable->getCellAttachmentPoint(0, 0);
    EXPECT_NEAR(at.x - origin.x, 6.25, 1e-9);
    EXPECT_NEAR(at.y - origin.y, -0.453333 / 2.0, 1e-6);
    EXPECT_THROW(pTable->getCellExtents(3, 0, true, corners), WzError);
    WzArray<WzGePoint3d> tooShort;
    tooShort.setLogicalLength(3);
    EXPECT_THROW(pTable->getCellExtents(0, 0, true, tooShort), WzError);
}
// The audit checks the table style: a null id, an erased style and an id
// of another class are each one error, fixed by the drawing's current style;
// a valid style is no error. The table's block is never touched by it.
TEST_F(TableBlockTest, AuditReplacesATableStyleThatIsNoneByTheCurrentOne)
{
    enum Style { kValid, kNull, kErased, kOtherClass };
    for (const Style style : {kValid, kNull, kErased, kOtherClass})
        for (const bool fix : {false, true})
        {
            SCOPED_TRACE(std::to_string(int(style)) + (fix ? " fix" : " report"));
            const WzDbDatabasePtr pDb = newDrawing();
            const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            const WzDbObjectId lineId = pDb->addObject(pLine.get(), pDb->modelSpaceBlockId());
            const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 2, 2);
            pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
            // A damaged table may name model space as its block.
            implOf(pTable.get())->m_blockRecordId = pDb->modelSpaceBlockId();
            const std::size_t modelBefore = modelEntities(pDb.get()).size();
            if (style == kNull) implOf(pTable.get())->tableStyleId = WzDbObjectId();
            if (style == kOtherClass) implOf(pTable.get())->tableStyleId = lineId;
            if (style == kErased)
            {
                const WzSmartPtr<WzDbTableStyle> pStyle = WzDbTableStyle::createObject();
                const WzDbObjectId erasedId = pDb->addObject(pStyle.get(), pDb->tableStyleDictionaryId(true));
                ASSERT_EQ(pStyle->erase(true), eOk);
                implOf(pTable.get())->tableStyleId = erasedId;
            }
            const std::string handle = "(" + wztest::narrow(implOf(pTable.get())->tableStyleId.handleRef().toHexString()) + ")";
            WzAuditInfo audit;
            audit.setFixErrors(fix);
            pTable->audit(&audit);
            const bool bad = style != kValid;
            EXPECT_EQ(audit.errorCount(), bad ? 1 : 0);
            EXPECT_EQ(audit.fixCount(), bad && fix ? 1 : 0);
            bool seen = false;
            for (const WzAuditReportLine& line : audit.reportLines())
                if (line.value == WzString((u"TableStyle (" + std::u16string(handle.begin(), handle.end()) + u")").c_str()))
                {
                    seen = true;
                    EXPECT_EQ(line.validation, WzString(u"Invalid"));
                    EXPECT_EQ(line.defaultValue, WzString(u"Set to Default"));
                }
            EXPECT_EQ(seen, bad);
            if (bad && fix)
            {
                EXPECT_EQ(pTable->tableStyle(), pDb->currentTableStyleId());
            }
            else if (style == kOtherClass)
            {
                EXPECT_EQ(pTable->tableStyle(), lineId);
            }
            EXPECT_EQ(modelEntities(pDb.get()).size(), modelBefore);
            EXPECT_FALSE(pLine->isErased());
        }
    // Outside a database there is nothing to audit against.
    const WzSmartPtr<WzDbTable> pLoose = handMadeTable(nullptr, 1, 1);
    WzAuditInfo audit;
    try
    {
        pLoose->audit(&audit);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& error)
    {
        EXPECT_EQ(error.code(), eNoDatabase);
    }
}

// A copy of a table notes whether its block was cloned with it: the close
// step gives a copy whose block stayed behind a block of its own.
TEST_F(TableBlockTest, ACloneNotesWhetherItsBlockCameAlong)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 2, 2);
    const WzDbObjectId tableId = pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
    const WzDbObjectId blockId = pTable->blockTableRecord();
    ASSERT_FALSE(blockId.isNull());
    for (const bool blockCloned : {true, false})
    {
        SCOPED_TRACE(blockCloned);
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(pDb.get());
        mapping.setCloneContext(WzDbIdMapping::kDcCopy);
        if (blockCloned)
        {
            WzDbIdPair block;
            block.m_key = blockId;
            block.m_value = pDb->modelSpaceBlockId();
            block.m_bCloned = true;
            mapping.assign(block);
        }
        WzDbObjectPtr pClone = tableId.openOrThrow()->deepClone(mapping, nullptr, true);
        ASSERT_TRUE(pClone);
        auto* pCopy = dynamic_cast<WzDbTable*>(pClone.get());
        ASSERT_TRUE(pCopy);
        implOf(pCopy)->stateFlags = blockCloned ? 0 : 0x4;
        WzDbIdPair pair;
        pair.m_key = tableId;
        ASSERT_TRUE(mapping.lookup(pair));
        pCopy->appendToOwner(pair, pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get(), mapping);
        EXPECT_EQ((implOf(pCopy)->stateFlags & 0x4) != 0, blockCloned);
    }
}

// The table hears of its style's changes through its watcher: the table is
// marked modified, and its close regenerates the block from the cells.
TEST_F(TableBlockTest, AStyleChangeMarksTheTableForRegeneration)
{
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbObjectId tableId, blockId;
    {
        const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 2, 2);
        tableId = pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
        ASSERT_EQ(pTable->recomputeTableBlock(true), eOk);
        blockId = pTable->blockTableRecord();
    }
    {
        WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForWrite);
        auto* pTable = dynamic_cast<WzDbTable*>(pObject.get());
        ASSERT_TRUE(pTable);
        WzRxObjectPtr pExt(pTable->queryProtocol(WzDbEvalWatcherPE::desc()), kWzAttach);
        auto* pWatcher = dynamic_cast<WzDbEvalWatcherPE*>(pExt.get());
        ASSERT_TRUE(pWatcher);
        // A cell edited behind the table's back: only the notification makes
        // the close see it.
        implOf(pTable)->legacyCells[1][0].value.setString(WzString(u"changed"));
        EXPECT_FALSE(pTable->isModified());
        WzDbObjectPtr pStyle = pTable->tableStyle().openOrThrow(WzDb::kForRead);
        forwardToEvalWatcher(pTable, pStyle.get());
        EXPECT_TRUE(pTable->isModified());
        pWatcher->modified(nullptr, pStyle.get());
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        try
        {
            pWatcher->modified(pLine.get(), pStyle.get());
            ADD_FAILURE() << "a line is no table";
        }
        catch (const WzError& error)
        {
            EXPECT_EQ(error.code(), eNotThatKindOfClass);
        }
    }
    bool seen = false;
    WzDbObjectPtr pBlockObject = blockId.openOrThrow(WzDb::kForRead);
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pBlockObject.get());
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity = it->objectId().openOrThrow(WzDb::kForRead);
        if (const auto* pText = dynamic_cast<const WzDbMText*>(pEntity.get()))
            seen = seen || pText->contents() == WzString(u"changed");
    }
    EXPECT_TRUE(seen);
}

TEST_F(TableBlockTest, TextStylesByNameAndLinePropertiesOfGridLines)
{
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbObjectId tableId;
    {
        WzDbObjectPtr pObject = pDb->textStyleTableId().openOrThrow(WzDb::kForWrite);
        const auto pTable = checkedCast<WzDbSymbolTable>(pObject.get());
        const auto newStyle = [](const char16_t* name) {
            WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
            WzDbTextStyleTableRecordPtr p = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
            p->setName(WzString(name));
            return p;
        };
        const WzDbTextStyleTableRecordPtr pFont = newStyle(u"Cells");
        const WzDbTextStyleTableRecordPtr pShapes = newStyle(u"Shapes");
        pShapes->setIsShapeFile(true);
        tableId = pTable->add(pFont.get());
        pTable->add(pShapes.get());
    }
    EXPECT_EQ(textStyleIdByName(WzString(u"Cells"), pDb.get()), tableId);
    EXPECT_TRUE(textStyleIdByName(WzString(u"Shapes"), pDb.get()).isNull());
    EXPECT_TRUE(textStyleIdByName(WzString(u"Absent"), pDb.get()).isNull());
    EXPECT_TRUE(textStyleIdByName(WzString(u"Cells"), nullptr).isNull());

    const WzSmartPtr<WzDbLine> a = WzDbLine::createObject();
    const WzSmartPtr<WzDbLine> b = WzDbLine::createObject();
    WzCmColor green;
    green.setColorIndex(3);
    WzCmColor cyan;
    cyan.setColorIndex(4);
    a->setColor(green);
    b->setColor(cyan);
    a->setLineWeight(30);
    b->setLineWeight(30);
    // Only the colour differs (names take part through the colour's own
    // comparison, which the entity answers with its colour-book colour).
    EXPECT_FALSE(sameLineProperties(a.get(), b.get()));
    b->setColor(green);
    EXPECT_TRUE(sameLineProperties(a.get(), b.get()));
    b->setLinetype(pDb->byBlockLinetypeId());
    EXPECT_FALSE(sameLineProperties(a.get(), b.get()));
    b->setLinetype(a->linetypeId());
    b->setLineWeight(50);
    EXPECT_FALSE(sameLineProperties(a.get(), b.get()));
}

// The look answers each row from its own row type's style values, however
// the questions about rows of different types interleave; the row types
// follow the suppressed title, and a cell's override still wins.
TEST_F(TableBlockTest, TheCellLookTakesEachRowTypesStyleValues)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 5, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    WzCmColor red, blue, green;
    red.setColorIndex(1);
    blue.setColorIndex(5);
    green.setColorIndex(3);
    {
        WzDbObjectPtr pObject = p->tableStyleId.openOrThrow(WzDb::kForWrite);
        auto* pStyle = dynamic_cast<WzDbTableStyle*>(pObject.get());
        ASSERT_TRUE(pStyle);
        pStyle->setTextHeight(0.5, WzDbTableStyle::kTitleRow);
        pStyle->setTextHeight(0.3, WzDbTableStyle::kHeaderRow);
        pStyle->setTextHeight(0.2, WzDbTableStyle::kDataRow);
        pStyle->setAlignment(2, WzDbTableStyle::kTitleRow);
        pStyle->setAlignment(5, WzDbTableStyle::kHeaderRow);
        pStyle->setAlignment(9, WzDbTableStyle::kDataRow);
        pStyle->setColor(green, WzDbTableStyle::kHeaderRow);
        pStyle->setGridColor(red, 2, WzDbTableStyle::kDataRow);
        pStyle->setGridColor(blue, 2, WzDbTableStyle::kHeaderRow);
        pStyle->setGridLineWeight(50, 32, WzDbTableStyle::kTitleRow);
    }
    struct Row
    {
        std::int32_t row;
        double textHeight;
        std::int32_t alignment;
    };
    const auto check = [](const WzTableCellLook& look, const std::vector<Row>& rows) {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.row);
            EXPECT_DOUBLE_EQ(look.textHeight(row.row, 1), row.textHeight);
            EXPECT_EQ(look.alignment(row.row, 1), row.alignment);
        }
    };
    {
        const WzTableCellLook look(pTable.get(), p);
        // Data, title, header, data again: each answer its own row type's.
        check(look, {{3, 0.2, 9}, {0, 0.5, 2}, {1, 0.3, 5}, {4, 0.2, 9}, {2, 0.2, 9}, {0, 0.5, 2}});
        EXPECT_TRUE(look.contentColor(1, 0) == green);
        EXPECT_FALSE(look.contentColor(2, 0) == green);
        EXPECT_TRUE(look.edgeLook(3, 0, 2).color == red);
        EXPECT_TRUE(look.edgeLook(1, 0, 2).color == blue);
        EXPECT_EQ(look.edgeLook(0, 1, 32).lineWeight, 50);
        EXPECT_NE(look.edgeLook(2, 1, 32).lineWeight, 50);
    }
    // A data cell's own height wins over its row type's.
    p->legacyCells[4][1].setOverride(135, WzTableOverrideValue::ofDouble(0.7));
    // The table's own override suppresses the title: row 0 is the header.
    wzSetTableOverride(p->tableOverrides, 1, WzTableOverrideValue::ofBool(true));
    const WzTableCellLook look(pTable.get(), p);
    check(look, {{0, 0.3, 5}, {1, 0.2, 9}, {4, 0.7, 9}, {3, 0.2, 9}});
    EXPECT_TRUE(look.edgeLook(0, 0, 2).color == blue);
    EXPECT_TRUE(look.edgeLook(1, 0, 2).color == red);
}

TEST_F(TableBlockTest, ABrokenTableExtendsOverEachFragment)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzSmartPtr<WzDbTable> pTable = handMadeTable(pDb.get(), 4, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    p->m_position = WzGePoint3d(10.0, 20.0, 0.0);
    p->breakOptions = 0x1;
    p->breakFlowDirection = 1;
    p->breakSpacing = 0.5;
    WzTableBreakHeight limit;
    limit.height = 1.0;
    p->breakHeights.append(limit);
    // Rows of 0.5 under a limit of 1: rows 0-1, then rows 2-3 one table
    // width and the spacing to the right; rows run down from the position.
    WzGeExtents3d extents;
    ASSERT_EQ(pTable->getGeomExtents(extents), eOk);
    EXPECT_TRUE(extents.minPoint().isEqualTo(WzGePoint3d(10.0, 19.0, 0.0))) << extents.minPoint().x;
    EXPECT_TRUE(extents.maxPoint().isEqualTo(WzGePoint3d(10.0 + 6.0 + 0.5 + 6.0, 20.0, 0.0))) << extents.maxPoint().x;
    // The query lays the fragments out without keeping them.
    EXPECT_EQ(p->breakRowRanges.length(), 0u);
    // Repeating the title and header: one body row fits beside them, and
    // each fragment is taller by their heights.
    p->breakOptions = 0x3;
    WzGeExtents3d labelled;
    ASSERT_EQ(pTable->getGeomExtents(labelled), eOk);
    EXPECT_NEAR(labelled.minPoint().y, 20.0 - 1.0 - 0.5, 1e-9);
    // Breaking on but no cells to lay out: the extents stay as given.
    implOf(pTable.get())->legacyCells.clear();
    WzGeExtents3d none;
    ASSERT_EQ(pTable->getGeomExtents(none), eOk);
    EXPECT_FALSE(none.isValidExtents());
}

} // namespace table_block_test
