// The cell interface of the table: merging checked against the ranges at a
// new range's corners, the span queries and merge groups, and the cell
// formats and contents it forwards to the content (the fill switch, text
// rotation in quarter turns, text escapes, cell types). Edits through it
// reach the inline records and the block on close.

#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "database/mtext/WzDbMText.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"

namespace table_cells_test
{
using wztest::thrownCode;

// The constness of the table is dropped: even from a const WzDbTable* the caller gets a writable
// impl. The tests use that to fill the content and the inline records directly, past the checks of
// the table's own methods. The static_cast is unchecked, so the argument must really be a table.
WzDbTableImpl* implOf(const WzDbTable* pTable)
{
    return static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
}

// The argument order is first row, last row, first column, last column, both ends inclusive.
// mergeCells and the outputs of isMergedCell use the same order, so values can be passed across
// unchanged.
WzCellRange range(std::int32_t minRow, std::int32_t maxRow, std::int32_t minColumn, std::int32_t maxColumn)
{
    WzCellRange r;
    r.m_minRow = minRow;
    r.m_maxRow = maxRow;
    r.m_minColumn = minColumn;
    r.m_maxColumn = maxColumn;
    return r;
}

// Rows come before the slash and columns after it: rows 2 to 4 in columns 1 to 2 read "2-4/1-2".
// The expected strings in the tests are written in this form.
std::string text(const WzCellRange& r)
{
    return std::to_string(r.m_minRow) + "-" + std::to_string(r.m_maxRow) + "/" + std::to_string(r.m_minColumn) +
           "-" + std::to_string(r.m_maxColumn);
}

// The table style the content's cell style names are looked up in.
WzDbObjectId g_styleId;

// A table outside any database whose content has rows x columns cells.
WzDbTablePtr tableWithContent(std::int32_t rows, std::int32_t columns)
{
    // The row and column counts are held in three places: the content, the entity's own fields and
    // the inline records. All three are set here to agree. g_styleId has to be set first, which
    // the fixture's SetUp does before each test body runs.
    WzDbTablePtr pTable = WzDbTable::createObject();
    WzDbTableContentPtr pContent = WzDbTableContent::createObject();
    pContent->setSize(rows, columns);
    pContent->setTableStyleId(g_styleId);
    WzDbTableImpl* p = implOf(pTable.get());
    p->tableStyleId = g_styleId;
    p->content = pContent;
    p->numRows = rows;
    p->numColumns = columns;
    p->resizeLegacyCells(rows, columns);
    return pTable;
}

// Every range a cell of the content lies in, in the order a walk over
// the cells first meets them.
std::string rangesOf(const WzDbTable* pTable)
{
    // mergeRange gives one range per cell, so with overlapping ranges an entry shows up if at
    // least one cell answers with it. The walk goes row by row, which fixes the order of the
    // ranges in the expected strings.
    const WzDbTableContent* pContent = implOf(pTable)->content.get();
    std::vector<std::string> seen;
    for (std::int32_t r = 0; r < pContent->numRows(); ++r)
        for (std::int32_t c = 0; c < pContent->numColumns(); ++c)
            if (pContent->isMerged(r, c))
            {
                const std::string t = text(pContent->mergeRange(r, c));
                // A range is met once for each cell in it, so repeats are dropped by comparing the
                // text form.
                if (std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
            }
    std::string all;
    for (const std::string& t : seen) all += (all.empty() ? "" : " ") + t;
    return all;
}

class TableCellsTest : public DwgLoadFixture
{
protected:
    // The base set-up has to come first because newDrawing() belongs to the fixture. The style id
    // is then kept in a global so that the free function tableWithContent can reach it.
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
        g_styleId = m_pDb->currentTableStyleId();
    }
    void TearDown() override
    {
        // The global outlives the test, so the id is cleared before the database it was taken from
        // is let go.
        g_styleId = WzDbObjectId();
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbDatabasePtr m_pDb;
};

TEST_F(TableCellsTest, MergingAcceptsOnlyRangesThatFitTheRangesAtTheirCorners)
{
    // Two cases start from a range over rows 0-3 of column 0. Merging 0-1/0-1 has its last corner
    // (1, 1) outside that range, so the old range is replaced although it reached down to row 3.
    // Merging 0-1/0-0 has both corners inside it, so nothing changes. In the last case a single
    // cell is accepted with eOk, yet no range is stored for it.
    const struct
    {
        // These ranges are stored through the content and not through mergeCells, so a set-up may
        // hold a range that mergeCells would not store, such as the single cell 1-1/1-1.
        std::vector<WzCellRange> before;
        WzCellRange merged;
        WzResult error;
        // The ranges in the order rangesOf meets them. In "0-2/0-2 1-1/1-1" cell (1, 1) lies in
        // both ranges and has to answer with the smaller, older one, or that range would not be
        // listed.
        const char* after;
    } cases[] = {
        {{}, range(0, 1, 0, 2), eOk, "0-1/0-2"},
        {{range(0, 1, 0, 2)}, range(0, 1, 0, 2), eOk, "0-1/0-2"},
        // Grows from the range's own top-left corner.
        {{range(0, 1, 0, 2)}, range(0, 2, 0, 2), eOk, "0-2/0-2"},
        // The range holding (1, 1) starts at (0, 0).
        {{range(0, 1, 0, 2)}, range(1, 2, 1, 3), eInvalidInput, "0-1/0-2"},
        // Both corners inside one range: nothing.
        {{range(0, 1, 0, 2)}, range(0, 1, 1, 2), eOk, "0-1/0-2"},
        {{range(0, 3, 0, 0)}, range(0, 1, 0, 1), eOk, "0-1/0-1"},
        {{range(0, 3, 0, 0)}, range(0, 1, 0, 0), eOk, "0-3/0-0"},
        // Only the bottom-right corner merged, in a range ending there.
        {{range(2, 3, 2, 3)}, range(0, 3, 0, 3), eOk, "0-3/0-3"},
        {{range(2, 3, 2, 4)}, range(0, 3, 0, 3), eInvalidInput, "2-3/2-4"},
        // Two ranges at the corners, both inside: one range replaces them.
        {{range(0, 0, 0, 1), range(2, 3, 2, 3)}, range(0, 3, 0, 3), eOk, "0-3/0-3"},
        {{range(0, 0, 0, 1), range(2, 3, 2, 4)}, range(0, 3, 0, 3), eInvalidInput, "0-0/0-1 2-3/2-4"},
        // A range away from both corners is left beside the new one.
        {{range(1, 1, 1, 1)}, range(0, 2, 0, 2), eOk, "0-2/0-2 1-1/1-1"},
        // Refused before anything: reversed, past the grid, negative.
        {{}, range(2, 1, 0, 0), eInvalidInput, ""},
        {{}, range(0, 5, 0, 0), eInvalidInput, ""},
        {{}, range(0, 0, 0, 5), eInvalidInput, ""},
        {{}, range(-1, 1, 0, 0), eInvalidInput, ""},
        {{}, range(1, 1, 2, 2), eOk, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(text(c.merged));
        const WzDbTablePtr pTable = tableWithContent(5, 5);
        for (const WzCellRange& r : c.before) implOf(pTable.get())->content->merge(r);
        // thrownCode answers eOk when the call throws nothing, so one comparison serves accepted
        // and refused cases alike.
        EXPECT_EQ(thrownCode([&] {
                      pTable->mergeCells(c.merged.m_minRow, c.merged.m_maxRow, c.merged.m_minColumn,
                                         c.merged.m_maxColumn);
                  }),
                  c.error);
        // This is checked after refusals too: a refused merge has to leave the earlier ranges
        // exactly as they were.
        EXPECT_EQ(rangesOf(pTable.get()), c.after);
    }
}

// The call names rows 3 to 0 and columns 2 to 0, which is the rectangle 0-3/0-2. Range 2-2/1-3
// meets it in columns 1 and 2, and 3-5/2-2 meets it at (3, 2), so both go whole. Range 4-5/3-3
// lies below and to the right of it and stays. mergeCells, by contrast, refuses reversed corners.
TEST_F(TableCellsTest, UnmergingRemovesEveryRangeTheRectangleMeets)
{
    const WzDbTablePtr pTable = tableWithContent(6, 4);
    WzDbTableContent* pContent = implOf(pTable.get())->content.get();
    for (const WzCellRange& r : {range(0, 1, 0, 1), range(2, 2, 1, 3), range(3, 5, 2, 2), range(4, 5, 3, 3)})
        pContent->merge(r);
    // Corners in either order; the range reaching in from row 3 goes too.
    pTable->unmergeCells(3, 0, 2, 0);
    EXPECT_EQ(rangesOf(pTable.get()), "4-5/3-3");
    // The table has six rows, so row 6 is the first one past the end. Neither this refusal nor the
    // one for the negative column may remove a range.
    EXPECT_EQ(thrownCode([&] { pTable->unmergeCells(0, 6, 0, 0); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { pTable->unmergeCells(0, 0, -1, 0); }), eInvalidInput);
    EXPECT_EQ(rangesOf(pTable.get()), "4-5/3-3");
}

TEST_F(TableCellsTest, SpansCoverAndMergeGroups)
{
    const WzDbTablePtr pTable = tableWithContent(8, 4);
    WzDbTableContent* pContent = implOf(pTable.get())->content.get();
    pContent->merge(range(2, 4, 1, 2));
    // The cell a range starts in answers the full span, 4 - 2 + 1 = 3 rows. A covered cell answers
    // 0 and a cell in no range answers 1, so a span of 0 is how covered cells can be told from
    // plain ones.
    EXPECT_EQ(pTable->mergedHeight(2, 1), 3);
    EXPECT_EQ(pTable->mergedHeight(3, 1), 0);
    EXPECT_EQ(pTable->mergedWidth(2, 1), 2);
    EXPECT_EQ(pTable->mergedWidth(0, 0), 1);
    // The starting cell (2, 1) is part of the range but does not count as covered, while
    // isMergedCell is true for start and covered cells alike.
    EXPECT_TRUE(pTable->isCoveredByMerge(2, 2));
    EXPECT_FALSE(pTable->isCoveredByMerge(2, 1));
    EXPECT_EQ(lastRowOfMergeGroup(pTable.get(), 2), 4);
    EXPECT_EQ(lastRowOfMergeGroup(pTable.get(), 0), 0);
    // -7 is no possible row or column, so it shows whether an output was written.
    std::int32_t a = -7, b = -7, c = -7, d = -7;
    EXPECT_TRUE(pTable->isMergedCell(3, 2, &a, &b, &c, &d));
    EXPECT_EQ(text(range(a, b, c, d)), "2-4/1-2");
    // The four outputs are optional and can be left out.
    EXPECT_TRUE(pTable->isMergedCell(4, 1));
    a = -7;
    // When the cell is in no range the outputs are left untouched, so a caller must look at the
    // result before using them.
    EXPECT_FALSE(pTable->isMergedCell(5, 1, &a));
    EXPECT_EQ(a, -7);
    // A range starting inside the group carries it further down; a group
    // is asked from the row its range starts in.
    pContent->merge(range(4, 6, 3, 3));
    // From row 2 the first range reaches row 4, and the range starting there reaches row 6. Row 3
    // has covered cells (height 0) and plain cells (height 1) but no range starting in it, so its
    // group is the row itself.
    EXPECT_EQ(lastRowOfMergeGroup(pTable.get(), 2), 6);
    EXPECT_EQ(lastRowOfMergeGroup(pTable.get(), 3), 3);
}

// The rows kept together by the recursive rule, written out as given.
std::int32_t groupByRecursion(const WzDbTable* pTable, std::int32_t row)
{
    std::int32_t s = 0;
    for (std::int32_t k = 0; k < pTable->numColumns(); ++k) s = std::max(s, pTable->mergedHeight(row, k));
    if (s == 1) return row;
    std::int32_t last = row;
    for (std::int32_t i = row + 1; i <= row + s - 1; ++i) last = std::max(last, groupByRecursion(pTable, i));
    return last;
}

TEST_F(TableCellsTest, MergeGroupsAgreeWithTheRecursiveRuleAndStayFastOnChains)
{
    // The seed is fixed, so a failing round can be run again and gives the same table.
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round)
    {
        // Small grids of 2 to 10 rows and 1 to 4 columns make the zero to four ranges stored below
        // likely to overlap or chain.
        const std::int32_t rows = 2 + std::int32_t(random() % 9);
        const std::int32_t columns = 1 + std::int32_t(random() % 4);
        const WzDbTablePtr pTable = tableWithContent(rows, columns);
        WzDbTableContent* pContent = implOf(pTable.get())->content.get();
        // Ranges stored as the content keeps them, overlaps included.
        for (int n = std::int32_t(random() % 5); n > 0; --n)
        {
            const std::int32_t r = std::int32_t(random() % std::uint32_t(rows));
            const std::int32_t c = std::int32_t(random() % std::uint32_t(columns));
            // Spans of up to three rows and two columns are cut at the last row and column, since
            // the content refuses ranges that leave the grid.
            pContent->merge(range(r, std::min(rows - 1, r + std::int32_t(random() % 3)), c,
                                  std::min(columns - 1, c + std::int32_t(random() % 2))));
        }
        for (std::int32_t r = 0; r < rows; ++r)
            ASSERT_EQ(lastRowOfMergeGroup(pTable.get(), r), groupByRecursion(pTable.get(), r))
                << "round " << round << " row " << r;
    }
    // 60 rows of ranges each starting inside the last: the recursion is
    // exponential there, one pass is not.
    const WzDbTablePtr pChain = tableWithContent(61, 2);
    WzDbTableContent* pContent = implOf(pChain.get())->content.get();
    // Range r covers rows r and r + 1 in column r % 2. Neighbouring ranges share a row but sit in
    // different columns, so they chain without overlapping: 0-1/0-0, 1-2/1-1, 2-3/0-0 and so on.
    // The last one, r = 59, ends in row 60, which is the expected answer.
    for (std::int32_t r = 0; r < 60; ++r) pContent->merge(range(r, r + 1, r % 2, r % 2));
    EXPECT_EQ(lastRowOfMergeGroup(pChain.get(), 0), 60);
    // An inline range claiming rows far past the grid ends the walk at the
    // grid's end (the content refuses such ranges itself).
    WzDbTablePtr pHuge = WzDbTable::createObject();
    implOf(pHuge.get())->numRows = 3;
    implOf(pHuge.get())->numColumns = 1;
    implOf(pHuge.get())->resizeLegacyCells(3, 1);
    // No content is attached, so the span is answered from this inline record, and the number
    // comes back as stored.
    implOf(pHuge.get())->legacyCells[0][0].mergedHeight = INT32_MAX;
    EXPECT_EQ(pHuge->mergedHeight(0, 0), INT32_MAX);
    // The result is row + height - 1 = 0 + INT32_MAX - 1. It is not cut to the three rows of the
    // grid, so a caller that uses it as a row index has to bound it.
    EXPECT_EQ(lastRowOfMergeGroup(pHuge.get(), 0), INT32_MAX - 1);
}

TEST_F(TableCellsTest, InlineCellsAnswerSpansButRefuseEdits)
{
    WzDbTablePtr pTable = WzDbTable::createObject();
    WzDbTableImpl* p = implOf(pTable.get());
    p->numRows = 4;
    p->numColumns = 3;
    p->resizeLegacyCells(4, 3);
    // One record describes a range over rows 1-2 and columns 0-2. The cells under it are not
    // marked as merged.
    p->legacyCells[1][0].mergedHeight = 2;
    p->legacyCells[1][0].mergedWidth = 3;
    EXPECT_EQ(pTable->mergedHeight(1, 0), 2);
    EXPECT_EQ(pTable->mergedWidth(1, 0), 3);
    // (2, 2) counts as covered because the range from (1, 0) reaches it, even though its own
    // record carries no mark.
    EXPECT_TRUE(pTable->isCoveredByMerge(2, 2));
    EXPECT_EQ(lastRowOfMergeGroup(pTable.get(), 1), 2);
    // The rectangle fits the 4 x 3 grid, so the error comes from the table having no content and
    // not from the arguments. Reading the cell type is refused in the same way as the edits.
    EXPECT_EQ(thrownCode([&] { pTable->mergeCells(0, 1, 0, 1); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { pTable->unmergeCells(0, 1, 0, 1); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { pTable->setTextString(0, 0, WzString(u"x")); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { (void)pTable->cellType(0, 0); }), eNotApplicable);
    EXPECT_EQ(p->legacyCells[1][0].mergedHeight, 2);
}

WzCmColor byIndex(std::uint16_t index)
{
    WzCmColor c;
    c.setColorIndex(index);
    return c;
}

TEST_F(TableCellsTest, SwitchingAFillBackOnKeepsItsColourInIndexForm)
{
    WzCmColor trueColour;
    trueColour.setRGB(250, 2, 3);
    WzCmColor none;
    none.setColorMethod(WzCmEntityColor::kNone);
    // Fill is what is set before the switch; method and index are what is read back after it. The
    // true colour 250, 2, 3 returns as index 1, so the exact RGB value is lost by switching on a
    // fill that was already on. A fill of no colour returns as by block.
    const struct
    {
        WzCmColor fill;
        std::uint8_t method;
        std::uint16_t index;
    } cases[] = {
        {byIndex(3), WzCmEntityColor::kByACI, 3},
        {byIndex(256), WzCmEntityColor::kByLayer, 256},
        {byIndex(0), WzCmEntityColor::kByBlock, 0},
        {trueColour, WzCmEntityColor::kByACI, 1},
        {none, WzCmEntityColor::kByBlock, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.index));
        const WzDbTablePtr pTable = tableWithContent(2, 2);
        pTable->setBackgroundColor(1, 1, c.fill);
        // Passing false means "has a fill", so this call switches the fill on, here for a cell
        // that may already have one.
        pTable->setBackgroundColorNone(1, 1, false);
        EXPECT_FALSE(pTable->isBackgroundColorNone(1, 1));
        EXPECT_EQ(pTable->backgroundColor(1, 1).colorMethod(), c.method);
        EXPECT_EQ(pTable->backgroundColor(1, 1).colorIndex(), c.index);
        pTable->setBackgroundColorNone(1, 1, true);
        EXPECT_TRUE(pTable->isBackgroundColorNone(1, 1));
    }
    // An index fill switched off and on again comes back by block.
    const WzDbTablePtr pTable = tableWithContent(2, 2);
    // Switching off discards the colour and does not just hide it: index 3 is gone after the
    // second call, and the third has nothing to return to but by block.
    pTable->setBackgroundColor(0, 1, byIndex(3));
    pTable->setBackgroundColorNone(0, 1, true);
    pTable->setBackgroundColorNone(0, 1, false);
    EXPECT_EQ(pTable->backgroundColor(0, 1).colorMethod(), WzCmEntityColor::kByBlock);
    EXPECT_EQ(thrownCode([&] { pTable->setBackgroundColorNone(2, 0, true); }), eInvalidInput);
}

TEST_F(TableCellsTest, TextRotationInQuarterTurns)
{
    const double pi = 3.141592653589793;
    // A result of 0 does not mean the text is level, because an angle that is no quarter turn also
    // gives 0, as 1.0 does. The match has a small tolerance: pi / 2 + 5e-11 still counts as one
    // turn, pi / 2 + 1e-9 no longer does. -pi gives 2, but -pi / 2 gives 0 and not 3.
    const struct
    {
        double angle;
        std::int32_t turns;
    } cases[] = {
        {0.0, 0}, {pi / 2, 1}, {pi, 2}, {-pi, 2}, {4.71238898038469, 3}, {-pi / 2, 0}, {pi / 2 + 1e-9, 0},
        {pi / 2 + 5e-11, 1}, {1.0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        const WzDbTablePtr pTable = tableWithContent(1, 1);
        // The cell's own rotation, as a file sets it.
        WzLinkedTableCell* pCell = WzDbLinkedTableDataImpl::of(implOf(pTable.get())->content.get())->cellAt(0, 0);
        // The angle and its override flag are written straight into the cell's record, so both
        // have to be set by hand here.
        pCell->formatForWrite().m_rotation = c.angle;
        pCell->formatForWrite().m_overrideFlags |= 0x4;
        EXPECT_EQ(pTable->textRotation(0, 0), c.turns);
        // rotation() hands back the angle itself, also for the angles that textRotation reports as
        // 0.
        EXPECT_NEAR(pTable->rotation(0, 0, 0), c.angle, 1e-15);
    }
}

TEST_F(TableCellsTest, CellTypesAndTexts)
{
    const WzDbTablePtr pTable = tableWithContent(2, 2);
    // An empty cell and a cell with a single text both answer type 1, so numContents is needed to
    // tell them apart. With a second content the type becomes 3.
    EXPECT_EQ(pTable->cellType(0, 0), 1);
    EXPECT_EQ(pTable->numContents(0, 0), 0);
    // The escape becomes its character; one of two digits stays as typed.
    pTable->setTextString(0, 0, WzString(u"A\\U+00B1B \\U+00"));
    EXPECT_EQ(pTable->numContents(0, 0), 1);
    EXPECT_EQ(pTable->value(0, 0, 0).stringValue(), WzString(u"A\u00B1B \\U+00"));
    // Lower-case escapes alone are kept.
    pTable->setTextString(0, 1, WzString(u"\\u+00B1"));
    EXPECT_EQ(pTable->value(0, 1, 0).stringValue(), WzString(u"\\u+00B1"));
    // With an upper-case one present, both kinds are decoded.
    pTable->setTextString(1, 0, WzString(u"\\u+00B1\\U+00B1"));
    EXPECT_EQ(pTable->value(1, 0, 0).stringValue(), WzString(u"\u00B1\u00B1"));
    EXPECT_EQ(pTable->cellType(0, 0), 1);
    WzDbTableContent* pContent = implOf(pTable.get())->content.get();
    // This adds a second content behind the text, which is why the count is 2 further down.
    pContent->createContent(0, 0, -1);
    EXPECT_EQ(pTable->cellType(0, 0), 3);
    // A locked cell keeps its contents.
    pContent->setCellState(0, 0, 0x1);
    EXPECT_EQ(thrownCode([&] { pTable->deleteCellContent(0, 0); }), eIsWriteProtected);
    EXPECT_EQ(pTable->numContents(0, 0), 2);
    EXPECT_FALSE(pTable->isContentEditable(0, 0));
    EXPECT_EQ(pTable->cellState(0, 0), 0x1);
    // The lock is taken off through the content, after which the same delete call goes through.
    pContent->setCellState(0, 0, 0);
    pTable->deleteCellContent(0, 0);
    EXPECT_EQ(pTable->cellType(0, 0), 1);
    EXPECT_EQ(thrownCode([&] { pTable->setTextString(2, 0, WzString(u"x")); }), eInvalidInput);
}

TEST_F(TableCellsTest, CellEditsReachTheInlineRecordsAndTheBlockOnClose)
{
    WzDbDatabase* const pDb = m_pDb.get();
    WzDbObjectId tableId;
    {
        // The inner scope matters: the table has to be closed, by its pointer going away, before
        // it can be opened again by id.
        const WzDbTablePtr pTable = tableWithContent(2, 2);
        WzDbTableImpl* p = implOf(pTable.get());
        p->tableStyleId = pDb->currentTableStyleId();
        p->content->setTableStyleId(p->tableStyleId);
        for (std::int32_t r = 0; r < 2; ++r)
        {
            // Column -1 addresses the row as a whole, so this names the style of the row and not
            // of one cell.
            p->content->setCellStyle(r, -1, WzString(u"_DATA"));
            p->content->setRowHeight(r, 0.5);
        }
        for (std::int32_t c = 0; c < 2; ++c) p->content->setColumnWidth(c, 3.0);
        tableId = pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    }
    {
        // The edits are carried over when the object closes, so the write access has to end with
        // this scope before anything is checked.
        WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForWrite);
        auto* pTable = static_cast<WzDbTable*>(pObject.get());
        pTable->setTextString(1, 1, WzString(u"edited"));
        pTable->mergeCells(0, 0, 0, 1);
    }
    WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForRead);
    const auto* pTable = static_cast<const WzDbTable*>(pObject.get());
    const WzDbTableImpl* p = implOf(pTable);
    // The outer index of the inline records is the row, so the length is the number of rows.
    ASSERT_EQ(p->legacyCells.length(), 2u);
    EXPECT_EQ(p->legacyCells[1][1].valueText(), WzString(u"edited"));
    EXPECT_EQ(p->legacyCells[0][0].mergedWidth, 2);
    // The flag has to be down again after the close, once the records have caught up with the
    // content.
    EXPECT_FALSE(p->legacyCellsBehindContent);
    ASSERT_FALSE(pTable->blockTableRecord().isNull());
    bool seen = false;
    WzDbObjectPtr pBlockObject = pTable->blockTableRecord().openOrThrow(WzDb::kForRead);
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pBlockObject.get());
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity = it->objectId().openOrThrow(WzDb::kForRead);
        // The block may hold entities of other kinds, which the cast skips. The text is compared
        // as a whole, so it must be in the block without added format codes.
        if (const auto* pText = dynamic_cast<const WzDbMText*>(pEntity.get()))
            seen = seen || pText->contents() == WzString(u"edited");
    }
    EXPECT_TRUE(seen);
}

TEST_F(TableCellsTest, EdgeMasksAddressGridLinesAndOverridesListTheirKeys)
{
    WzCmColor red;
    red.setRGB(255, 0, 0);
    const WzDbTablePtr pTable = tableWithContent(3, 3);
    // The right edge is grid line 32; a full mask writes all four outer lines.
    pTable->setGridColor(1, 1, kCellEdgeRight, red);
    EXPECT_EQ(pTable->gridColor(1, 1, 32u), red);
    EXPECT_NE(pTable->gridColor(1, 1, 16u), red);
    pTable->setGridLineWeight(0, 0, WzCellEdgeMask(15), 50);
    for (std::uint32_t line : {1u, 4u, 8u, 32u}) EXPECT_EQ(pTable->gridLineWeight(0, 0, line), 50) << line;
    EXPECT_EQ(pTable->gridLineWeight(0, 0, kCellEdgeBottom), 50);
    EXPECT_EQ(pTable->gridLineWeight(0, 0, 2u), -2);
    EXPECT_EQ(pTable->gridOverrideFlags(0, 0, 4u), 0x2u);
    EXPECT_EQ(pTable->gridOverrideFlags(0, 0, 2u), 0u);
    EXPECT_EQ(pTable->gridOverrideFlags(1, 1, 32u), 0x8u);
    // A text height and a hidden left edge: 135, then 147.
    pTable->setTextHeight(2, 2, 0.4);
    pTable->setGridVisibility(2, 2, kCellEdgeLeft, 1);
    EXPECT_EQ(pTable->gridVisibility(2, 2, kCellEdgeLeft), 1);
    WzArray<std::uint32_t> keys;
    EXPECT_TRUE(pTable->getCellOverrides(2, 2, keys));
    ASSERT_EQ(keys.length(), 2u);
    EXPECT_EQ(keys[0], 135u);
    EXPECT_EQ(keys[1], 147u);
    // Keys are appended to the array and the array is not emptied first, so a second call gives 2
    // + 2 = 4. A caller reusing an array has to reset its length.
    EXPECT_TRUE(pTable->getCellOverrides(2, 2, keys));
    EXPECT_EQ(keys.length(), 4u);
    // Fill, then per edge colour before lineweight.
    keys.setLogicalLength(0);
    pTable->setBackgroundColor(1, 1, red);
    pTable->setGridLineWeight(1, 1, kCellEdgeRight, 30);
    EXPECT_TRUE(pTable->getCellOverrides(1, 1, keys));
    // Two edits precede this call but three keys are expected: the right edge colour set on this
    // cell at the start of the test counts as well.
    ASSERT_EQ(keys.length(), 3u);
    EXPECT_EQ(keys[0], 132u);
    EXPECT_EQ(keys[1], 137u);
    EXPECT_EQ(keys[2], 141u);
    keys.setLogicalLength(0);
    // The cell to the left had its right edge lineweight set, and that line borders this cell. It
    // is still not listed as an override here.
    EXPECT_FALSE(pTable->getCellOverrides(0, 1, keys));
    EXPECT_EQ(thrownCode([&] { pTable->getCellOverrides(3, 0, keys); }), eInvalidInput);
}

TEST_F(TableCellsTest, ChangingTheStyleMovesTheTableBetweenTheStylesReactors)
{
    WzDbDatabase* const pDb = m_pDb.get();
    const WzDbObjectId first = pDb->currentTableStyleId();
    const WzDbObjectId second = pDb->addObject(WzDbTableStyle::createObject().get());
    // Opens the style for reading at each call, so the answer reflects its reactor list at that
    // moment.
    const auto lists = [](const WzDbObjectId& styleId, const WzDbObjectId& tableId) {
        WzDbObjectPtr pStyle = styleId.openOrThrow(WzDb::kForRead);
        return pStyle->persistentReactors().contains(tableId);
    };
    // Outside a database: only the content's style changes.
    {
        const WzDbTablePtr pTable = tableWithContent(2, 2);
        EXPECT_EQ(pTable->setTableStyle(second), eOk);
        EXPECT_EQ(implOf(pTable.get())->content->tableStyleId(), second);
        EXPECT_EQ(pTable->tableStyle(), second);
        EXPECT_FALSE(lists(second, pTable->objectId()));
        EXPECT_EQ(thrownCode([&] { pTable->setTableStyle(WzDbObjectId()); }), eInvalidInput);
    }
    WzDbObjectId tableId;
    {
        const WzDbTablePtr pTable = tableWithContent(2, 2);
        implOf(pTable.get())->tableStyleId = first;
        implOf(pTable.get())->content->setTableStyleId(first);
        tableId = pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
    }
    // The table registered itself with its style by being added and closed; without this the check
    // that it leaves the list later would prove nothing.
    ASSERT_TRUE(lists(first, tableId));
    {
        WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForWrite);
        auto* pTable = static_cast<WzDbTable*>(pObject.get());
        EXPECT_EQ(pTable->setTableStyle(second), eOk);
        // A layer is no table style: refused before either list changes.
        EXPECT_EQ(thrownCode([&] { pTable->setTableStyle(pDb->layerZeroId()); }), eNotThatKindOfClass);
        EXPECT_EQ(pTable->tableStyle(), second);
    }
    EXPECT_FALSE(lists(first, tableId));
    EXPECT_TRUE(lists(second, tableId));
}

TEST_F(TableCellsTest, ANewTableGetsItsRowStylesAndItsTitleMergedOnItsFirstClose)
{
    WzDbDatabase* const pDb = m_pDb.get();
    for (const bool textInRowZero : {false, true})
    {
        SCOPED_TRACE(textInRowZero);
        WzDbObjectId tableId;
        {
            const WzDbTablePtr pTable = tableWithContent(3, 4);
            WzDbTableImpl* p = implOf(pTable.get());
            p->tableStyleId = pDb->currentTableStyleId();
            p->content->setTableStyleId(p->tableStyleId);
            for (std::int32_t r = 0; r < 3; ++r) p->content->setRowHeight(r, 0.5);
            for (std::int32_t c = 0; c < 4; ++c) p->content->setColumnWidth(c, 2.0);
            // The text sits in column 2 and not in the first cell: text there is enough to keep
            // row 0 from being merged, and the width stays 1 instead of 4. The row styles are
            // assigned in both rounds.
            if (textInRowZero) p->content->setValue(0, 2, 0, WzValue(WzString(u"x")));
            tableId = pDb->addObject(pTable.get(), pDb->modelSpaceBlockId());
        }
        WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForRead);
        const auto* pTable = static_cast<const WzDbTable*>(pObject.get());
        EXPECT_EQ(pTable->cellStyle(0, -1), WzString(u"_TITLE"));
        EXPECT_EQ(pTable->cellStyle(1, -1), WzString(u"_HEADER"));
        EXPECT_EQ(pTable->cellStyle(2, -1), WzString(u"_DATA"));
        EXPECT_EQ(pTable->mergedWidth(0, 0), textInRowZero ? 1 : 4);
        // The inline records followed the content, and the block them.
        EXPECT_EQ(implOf(pTable)->legacyCells[0][0].mergedWidth, textInRowZero ? 1 : 4);
        EXPECT_FALSE(pTable->blockTableRecord().isNull());
    }
}

// %g writes 10.0 as "10" and keeps six significant digits, so the strings stay short and tiny
// rounding differences do not show.
std::string columnWidths(const WzDbTable* pTable)
{
    std::string all;
    for (std::int32_t c = 0; c < pTable->numColumns(); ++c)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s%g", c ? " " : "", pTable->columnWidth(std::uint32_t(c)));
        all += buffer;
    }
    return all;
}

TEST_F(TableCellsTest, SizesAreDistributedInsertedAndCheckedThroughTheContent)
{
    const WzDbTablePtr pTable = tableWithContent(2, 3);
    WzDbTableContent* pContent = implOf(pTable.get())->content.get();
    for (std::int32_t c = 0; c < 3; ++c) pContent->setColumnWidth(c, 1.0 + c);
    // The widths 1, 2 and 3 add up to 6, so each is scaled by 30 / 6 = 5. When they add up to 0
    // there is no proportion to keep, and the total is shared equally, as the next step shows.
    pTable->setWidth(30.0);
    EXPECT_EQ(columnWidths(pTable.get()), "5 10 15");
    EXPECT_DOUBLE_EQ(pTable->width(), 30.0);
    for (std::int32_t c = 0; c < 3; ++c) pContent->setColumnWidth(c, 0.0);
    pTable->setWidth(30.0);
    EXPECT_EQ(columnWidths(pTable.get()), "10 10 10");
    EXPECT_EQ(thrownCode([&] { pTable->setColumnWidth(0.0); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { pTable->setWidth(-1.0); }), eInvalidInput);
    // A column index past the end gives eInvalidIndex, whereas a width that is not positive gives
    // eInvalidInput.
    EXPECT_EQ(thrownCode([&] { pTable->setColumnWidth(3, 4.0); }), eInvalidIndex);
    EXPECT_EQ(columnWidths(pTable.get()), "10 10 10");
    // Inserted columns take the width; the entity's counts stay as set.
    pTable->insertColumns(1, 2.5, 2);
    EXPECT_EQ(columnWidths(pTable.get()), "10 2.5 2.5 10 10");
    // Position 7 is past the five columns, and the new column is added at the end instead of being
    // refused.
    pTable->insertColumns(7, 2.5, 1);
    EXPECT_EQ(columnWidths(pTable.get()), "10 2.5 2.5 10 10 2.5");
    EXPECT_EQ(implOf(pTable.get())->numColumns, 3);
    // A width of 1e-12 is positive but is turned down like zero. A count of zero rows is an error
    // too, not an empty insertion.
    EXPECT_EQ(thrownCode([&] { pTable->insertColumns(0, 1e-12, 1); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { pTable->insertRows(0, 0.5, 0); }), eInvalidInput);
    pTable->insertRows(0, 0.75, 2);
    EXPECT_EQ(pTable->numRows(), 4);
    // The two inserted rows give 2 * 0.75 = 1.5; the original two never had a height set and add
    // nothing. Scaling to 6.0 multiplies by 4, so row 1 becomes 3.0, where equal shares would have
    // been 1.5.
    EXPECT_DOUBLE_EQ(pTable->height(), 1.5);
    pTable->setHeight(6.0);
    EXPECT_DOUBLE_EQ(pTable->rowHeight(1), 3.0);
    pTable->deleteRows(0, 2);
    EXPECT_EQ(pTable->numRows(), 2);
    EXPECT_EQ(thrownCode([&] { pTable->setNumRows(0); }), eInvalidInput);
    pTable->setNumRows(5);
    // setNumRows brings the entity's own counts up to date. The column count also moves from the
    // stale 3 to the content's 6, which is 3 + 2 + 1 after the insertions.
    EXPECT_EQ(implOf(pTable.get())->numRows, 5);
    EXPECT_EQ(implOf(pTable.get())->numColumns, 6);
    // The older layouts keep their grid inline, without content.
    WzDbTablePtr pInline = WzDbTable::createObject();
    EXPECT_EQ(thrownCode([&] { pInline->setWidth(3.0); }), eNotApplicable);
}

TEST_F(TableCellsTest, SuppressingTitleAndHeaderRenamesTheFirstRows)
{
    // Suppressing a title moves the header up into row 0, so T, H, D becomes H, D, D; restoring it
    // pushes the header down again. Restoring a title over plain data rows makes no header, hence
    // TD. A lone title row is left alone when the header is suppressed. The number of rows stays
    // the same.
    const struct
    {
        std::vector<const char16_t*> rows;
        int op;  // 0 suppress title, 1 restore title, 2 suppress header, 3 restore header
        const char* after;
    } cases[] = {
        {{u"_TITLE", u"_HEADER", u"_DATA"}, 0, "HDD"},
        {{u"_HEADER", u"_DATA", u"_DATA"}, 1, "THD"},
        {{u"_TITLE"}, 0, "D"},
        {{u"_TITLE"}, 2, "T"},
        {{u"_DATA", u"_DATA"}, 3, "HD"},
        {{u"_DATA", u"_DATA"}, 1, "TD"},
        {{u"_HEADER", u"_DATA"}, 1, "TH"},
        {{u"_TITLE", u"_HEADER", u"_DATA"}, 2, "TDD"},
        {{u"_TITLE", u"_DATA", u"_DATA"}, 3, "THD"},
        {{u"_TITLE", u"_HEADER"}, 1, "TH"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.after);
        const WzDbTablePtr pTable = tableWithContent(std::int32_t(c.rows.size()), 1);
        WzDbTableContent* pContent = implOf(pTable.get())->content.get();
        for (std::size_t r = 0; r < c.rows.size(); ++r) pContent->setCellStyle(std::int32_t(r), -1, WzString(c.rows[r]));
        // An even op passes true to suppress and an odd one passes false to restore.
        if (c.op < 2)
            pTable->suppressTitleRow(c.op == 0);
        else
            pTable->suppressHeaderRow(c.op == 2);
        std::string after;
        // The second character of the style name tells the styles apart: T, H or D after the
        // underscore.
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            after += char(pContent->cellStyle(std::int32_t(r), -1).chars()[1]);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(TableCellsTest, InlineRecordsFindTheRangeAroundACoveredCell)
{
    WzDbTablePtr pTable = WzDbTable::createObject();
    WzDbTableImpl* p = implOf(pTable.get());
    p->resizeLegacyCells(4, 3);
    // Rows 1-2, columns 1-2 from (1, 1); rows 2-3 in column 0 from (2, 0).
    p->legacyCells[1][1].mergedHeight = 2;
    p->legacyCells[1][1].mergedWidth = 2;
    // The covered cells carry the mark and the cell a range starts in does not. (1, 1) and (2, 0)
    // hold their spans instead.
    for (auto [r, c] : {std::pair{1, 2}, {2, 1}, {2, 2}, {3, 0}}) p->legacyCells[r][c].isMerged = true;
    p->legacyCells[2][0].mergedHeight = 2;
    std::int32_t a = -7, b = -7, c = -7, d = -7;
    // The walk from (2, 1) passes (2, 0), whose range misses column 1.
    EXPECT_TRUE(p->legacyMergeRange(2, 1, &a, &b, &c, &d));
    EXPECT_EQ(text(range(a, b, c, d)), "1-2/1-2");
    a = b = c = d = -7;
    EXPECT_TRUE(p->legacyMergeRange(1, 1, &a, &b, &c, &d));
    EXPECT_EQ(text(range(a, b, c, d)), "1-2/1-2");
    // Outputs can be null one by one. The range 2-3/0-0 gives first row 2 and last column 0.
    EXPECT_TRUE(p->legacyMergeRange(3, 0, &a, nullptr, nullptr, &d));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(d, 0);
    a = -7;
    EXPECT_FALSE(p->legacyMergeRange(0, 0, &a, &b, &c, &d));
    EXPECT_EQ(a, -7);
    // The limits are those of the inline records, which have four rows, so row 4 is refused even
    // with no outputs asked for.
    EXPECT_EQ(thrownCode([&] { p->legacyMergeRange(4, 0, nullptr, nullptr, nullptr, nullptr); }), eInvalidInput);
    // A covered mark with no range reaching it answers no range.
    p->legacyCells[0][2].isMerged = true;
    EXPECT_FALSE(p->legacyMergeRange(0, 2, &a, &b, &c, &d));

    // Removing one override keeps the order of the rest.
    WzTableLegacyCell& cell = p->legacyCells[0][0];
    for (std::int32_t key : {130, 135, 136}) cell.setOverride(key, WzTableOverrideValue::ofInt16(std::int16_t(key)));
    cell.removeOverride(135);
    // Key 140 was never set, and removing it does nothing.
    cell.removeOverride(140);
    ASSERT_EQ(cell.overrides.length(), 2u);
    EXPECT_EQ(cell.overrides[0].key, 130);
    EXPECT_EQ(cell.overrides[1].key, 136);
    EXPECT_TRUE(cell.hasOverride(136));
    EXPECT_FALSE(cell.hasOverride(135));
}

} // namespace table_cells_test
