// Table data records and operations: the defaults of a new object, the
// addresses of formatAt, merged ranges, the merge arithmetic of inserting
// and deleting rows and columns (in 64 bits at the bounds), data links and
// the copy options.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <limits>
#include <vector>

#include "database/scene/WzDbTableStyle.h"
#include "database/tablevalues/tabledata/WzDbDataLink.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzDbTableTemplate.h"

namespace table_data_test
{
using wztest::thrownCode;

// Takes the corners in the order min row, min column, max row, max column, and both ends belong to
// the range: tdRange(0, 1, 0, 2) covers two cells of row 0.
WzCellRange tdRange(std::int32_t r0, std::int32_t c0, std::int32_t r1, std::int32_t c1)
{
    WzCellRange r;
    r.m_minRow = r0;
    r.m_minColumn = c0;
    r.m_maxRow = r1;
    r.m_maxColumn = c1;
    return r;
}

// Reads the stored list itself, because mergeRange answers nothing for a range that reaches past
// the grid. The result is a copy, so later operations on the table do not change it.
std::vector<WzCellRange> tdRanges(const WzDbObject* p)
{
    const WzArray<WzCellRange>& a = WzDbLinkedTableDataImpl::of(p)->m_mergedRanges;
    return std::vector<WzCellRange>(a.begin(), a.end());
}

// Writes the ranges in stored order, so one string comparison checks the bounds, the number and
// the order of them. No ranges give an empty text.
std::string tdShow(const std::vector<WzCellRange>& ranges)
{
    std::string s;
    for (const WzCellRange& r : ranges)
        s += "(" + std::to_string(r.m_minRow) + "," + std::to_string(r.m_minColumn) + "-" + std::to_string(r.m_maxRow) +
             "," + std::to_string(r.m_maxColumn) + ")";
    return s;
}

class TableDataTest : public DwgLoadFixture
{
protected:
    // The grid belongs to no database. A test that needs an object id, as the one for data links
    // does, has to add it to a drawing first.
    WzDbTableContentPtr grid(std::int32_t rows, std::int32_t columns)
    {
        WzDbTableContentPtr p = WzDbTableContent::createObject();
        p->setSize(rows, columns);
        return p;
    }
};

TEST_F(TableDataTest, NewObjectsHoldOneCellOfDefaults)
{
    // The four classes are held through their common base, so the same checks run on each of them.
    for (const WzDbLinkedTableDataPtr& p :
         {WzDbLinkedTableDataPtr(WzDbLinkedTableData::createObject()),
          WzDbLinkedTableDataPtr(WzDbFormattedTableData::createObject()),
          WzDbLinkedTableDataPtr(WzDbTableContent::createObject()),
          WzDbLinkedTableDataPtr(WzDbTableTemplate::createObject())})
    {
        WzDbLinkedTableDataImpl* pImpl = WzDbLinkedTableDataImpl::of(p.get());
        EXPECT_EQ(p->numRows(), 1);
        EXPECT_EQ(p->numColumns(), 1);
        EXPECT_EQ(pImpl->m_columns[0].m_width, 1.0);
        EXPECT_EQ(pImpl->m_rows[0].m_height, 0.0);
        EXPECT_TRUE(pImpl->m_rows[0].m_cells[0].m_contents.isEmpty());
        EXPECT_TRUE(pImpl->m_tableStyleId.isNull());
        EXPECT_TRUE(pImpl->m_mergedRanges.isEmpty());
        // The kind of the table's own format depends on the class: 4 for objects that are
        // formatted table data, 1 for plain linked data.
        const bool formatted = hasProtocol<WzDbFormattedTableData>(p.get());
        EXPECT_EQ(pImpl->m_tableFormat.m_kind, formatted ? 4u : 1u);
    }
    // A content made on its own is already of the value type, 1, yet its value is not valid until
    // one is set.
    const WzCellContent content;
    EXPECT_EQ(content.m_contentType, 1);
    EXPECT_EQ(content.m_hasContentFormat, 1);
    EXPECT_FALSE(content.m_value.isValid());
}

TEST_F(TableDataTest, FormatAtAnswersTheRecordOfEachAddress)
{
    WzDbTableContentPtr p = grid(3, 2);
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
    // Two contents, so that index 1 has a record of its own and index 5 in the table below lies
    // past the end.
    d->cellAt(1, 1)->m_contents.setLogicalLength(2);
    WzLinkedTableCell* cell = d->cellAt(1, 1);
    // The cells' own records: made theirs by the writable access.
    const WzTableFormat* cellFormat = &cell->formatForWrite();
    const WzTableFormat* contentFormat = &cell->m_contents[1].formatForWrite();
    // A -1 leaves that part of the address open: row alone, column alone, or neither for the whole
    // table. The expected values are addresses into the grid, so the contents are sized and the
    // formats made the cell's own before the table is built.
    struct Case
    {
        std::int32_t row, column, content;
        const WzTableFormat* expected;
    } cases[] = {
        {-1, -1, -1, &d->m_tableFormat},
        {2, -1, -1, &d->m_rows[2].m_format},
        {3, -1, -1, nullptr},
        {-1, 1, -1, &d->m_columns[1].m_format},
        {-1, 2, -1, nullptr},
        {1, 1, -1, cellFormat},
        {1, 1, 1, contentFormat},
        // A content index past the contents gives the cell's format.
        {1, 1, 5, cellFormat},
        {1, 2, -1, nullptr},
        {3, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + "," + std::to_string(c.content));
        EXPECT_EQ(d->formatAt(c.row, c.column, c.content), c.expected);
        // Writable access answers the same address as reading only because cell (1, 1) and its
        // content already own their formats. On a cell that still shares its format, it would
        // first give the cell a record of its own.
        EXPECT_EQ(d->formatForWriteAt(c.row, c.column, c.content), c.expected);
    }
    // An index past the end gives null, but one below the -1 that means none throws, for reading
    // and for writing alike.
    EXPECT_EQ(thrownCode([&] { d->formatAt(-2, 0, -1); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { d->formatForWriteAt(-2, 0, -1); }), eInvalidIndex);
    const WzGridFormat* pOwnLine = d->gridFormatForWriteAt(0, 0, 8);
    EXPECT_EQ(pOwnLine, d->cellAt(0, 0)->format().findGridFormat(8));
    EXPECT_EQ(d->gridFormatAt(0, 0, 8), d->cellAt(0, 0)->format().findGridFormat(8));
    EXPECT_EQ(d->gridFormatAt(0, 0, 3), nullptr);
}

// Cells and contents share their formats with the default and with the
// records they were copied from; reading leaves them shared, and writing
// one changes that one alone.
TEST_F(TableDataTest, CellFormatsStaySharedUntilWritten)
{
    WzDbTableContentPtr p = grid(3, 2);
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
    // Taken from a new format rather than written as a number, so the checks hold whatever the
    // default height is.
    const double defaultHeight = WzContentFormat().m_textHeight;
    EXPECT_TRUE(d->cellAt(0, 0)->m_sharedFormat.sharesWith(d->cellAt(2, 1)->m_sharedFormat));
    // The first write gives cell (0, 0) its own record; the second changes that same record. Cell
    // (2, 1) goes on reading the default.
    p->setTextHeight(0, 0, 0.4);
    p->setRotation(0, 0, 0.75);
    EXPECT_FALSE(d->cellAt(0, 0)->m_sharedFormat.sharesWith(d->cellAt(2, 1)->m_sharedFormat));
    EXPECT_EQ(d->cellAt(2, 1)->format().m_textHeight, defaultHeight);
    // Copies of the written cell and of its content.
    d->cellAt(0, 0)->m_contents.setLogicalLength(1);
    // Alignment is set on the content and height and rotation on the cell, so the checks below can
    // tell which of the two records a write has reached.
    d->cellAt(0, 0)->m_contents[0].formatForWrite().m_alignment = 7;
    *d->cellAt(1, 0) = *d->cellAt(0, 0);
    *d->cellAt(1, 1) = *d->cellAt(0, 0);
    // Compares both the cell's format and that of its first content with those of cell (0, 0).
    // Cell (r, c) must hold at least one content, as index 0 is read without a check.
    const auto shared = [&](std::int32_t r, std::int32_t c) {
        return d->cellAt(r, c)->m_sharedFormat.sharesWith(d->cellAt(0, 0)->m_sharedFormat) &&
               d->cellAt(r, c)->m_contents[0].m_sharedFormat.sharesWith(d->cellAt(0, 0)->m_contents[0].m_sharedFormat);
    };
    EXPECT_TRUE(shared(1, 0));
    EXPECT_EQ(p->textHeight(1, 0), 0.4);
    EXPECT_EQ(p->rotation(1, 1), 0.75);
    EXPECT_EQ(d->formatAt(1, 0, 0)->m_alignment, 7u);
    EXPECT_EQ(d->formatAt(1, 1, 0)->m_alignment, 7u);
    // Asked again after the reads above: had one of them gone through a writable access, cell (1,
    // 0) would have a copy of its own by now.
    EXPECT_TRUE(shared(1, 0));
    EXPECT_TRUE(shared(1, 1));
    // Written through the cell's (its own format, not its content's) and
    // the record's access.
    p->setTextHeight(1, 0, -1, 0.7);
    // Detaches only the content of (1, 1). The cell's own format stays shared with (0, 0), which
    // is why its height is still 0.4 below.
    d->formatForWriteAt(1, 1, 0)->m_alignment = 3;
    // Without a content index the cell's own format is meant, so the height is found on cell (2,
    // 0) itself.
    d->formatForWriteAt(2, 0)->m_textHeight = 0.9;
    EXPECT_EQ(p->textHeight(1, 0), 0.7);
    EXPECT_EQ(p->textHeight(0, 0), 0.4);
    EXPECT_EQ(p->textHeight(1, 1), 0.4);
    EXPECT_EQ(d->formatAt(1, 1, 0)->m_alignment, 3u);
    EXPECT_EQ(d->formatAt(0, 0, 0)->m_alignment, 7u);
    EXPECT_EQ(d->formatAt(1, 0, 0)->m_alignment, 7u);
    EXPECT_EQ(d->cellAt(2, 0)->format().m_textHeight, 0.9);
    EXPECT_EQ(d->cellAt(2, 1)->format().m_textHeight, defaultHeight);
    // Cells never written still point at the default record, so a write that reached it would show
    // in them and in each new format.
    EXPECT_EQ(WzSharedTableFormat().get().m_textHeight, defaultHeight);
    EXPECT_FALSE(d->cellAt(1, 0)->m_sharedFormat.sharesWith(d->cellAt(0, 0)->m_sharedFormat));
    EXPECT_FALSE(d->cellAt(1, 1)->m_contents[0].m_sharedFormat.sharesWith(d->cellAt(0, 0)->m_contents[0].m_sharedFormat));

    // Formats alike in every field come to be shared; numbers count to the
    // bit (-0 is filed apart from 0), a NaN is alike to itself.
    struct Alike
    {
        double first, second;
        // The third pair differs only in the last bit of the number, so nothing like a tolerance
        // may be used in the comparison. The NaN pair rules out a plain ==, under which a NaN
        // differs from itself.
        bool shared;
    } alike[] = {{0.5, 0.5, true}, {-0.0, 0.0, false}, {0.5, std::nextafter(0.5, 1.0), false},
                 {std::nan(""), std::nan(""), true}};
    for (const Alike& a : alike)
    {
        WzCellStyle first, second;
        first.m_rotation = a.first;
        second.m_rotation = a.second;
        // Each format starts with a record of its own, so any sharing seen below comes from
        // shareIfAlike.
        WzSharedTableFormat kept(first), read(second);
        read.shareIfAlike(kept);
        EXPECT_EQ(read.sharesWith(kept), a.shared) << a.first << " " << a.second;
        // Shows that a refused format keeps its own number. In the pair -0 and 0, read must still
        // hold the positive zero; had it taken the record of kept, the sign bit would be set.
        EXPECT_EQ(std::signbit(read.get().m_rotation), std::signbit(a.second));
    }
    // Each of these differs from a default style in a single place: the name, a grid format, the
    // format text or a color name. From here to the end of the test, grid is a style and hides the
    // fixture's grid().
    WzCellStyle named, grid, pastNull, colorPastNull;
    named.m_name = WzString(u"other");
    grid.m_gridFormats[5].m_doubleLineSpacing = 0.5;
    // Texts that differ only past a null are filed apart.
    const char16_t nullFirst[] = {0, u'x'};
    // The length is passed because the text begins with a null; a reader that stops there would
    // see no text at all and lose the x.
    pastNull.m_formatString = WzString(nullFirst, 2);
    colorPastNull.m_gridFormats[2].m_color.setRawNames(WzString(nullFirst, 2), WzString());
    for (const WzCellStyle& f : {named, grid, pastNull, colorPastNull})
    {
        // Here kept holds the default format and read the differing one, and sharing is tried in
        // both directions.
        WzSharedTableFormat kept, read(f);
        read.shareIfAlike(kept);
        EXPECT_FALSE(read.sharesWith(kept));
        // Nor does the default take a format that differs.
        kept.shareIfAlike(read);
        EXPECT_TRUE(kept.sharesWith(WzSharedTableFormat()));
    }
}

TEST_F(TableDataTest, MergedRangeLookupsAndRemoval)
{
    WzDbTableContentPtr p = grid(5, 4);
    // Rows 0 to 9 in a grid of 5: merge stores the range as given, without refusing or cutting it.
    // It also stays ahead of the second range, which would fit.
    p->merge(tdRange(0, 0, 9, 1));
    p->merge(tdRange(0, 0, 1, 1));
    // The first containing range reaches past the grid: no range at all.
    EXPECT_TRUE(p->mergeRange(0, 0).isEmpty());
    // isMerged asks only whether some range contains the cell, so it can be true where mergeRange
    // answers an empty range.
    EXPECT_TRUE(p->isMerged(0, 0));

    WzDbTableContentPtr q = grid(5, 4);
    for (const WzCellRange& r : {tdRange(0, 0, 1, 3), tdRange(0, 0, 1, 0), tdRange(0, 1, 1, 1), tdRange(0, 0, 1, 1)})
        q->merge(r);
    // Drops the ranges that contain the given one, here the wider (0,0-1,3) and the equal
    // (0,0-1,1). The two narrower ones lie inside it without containing it, and stay in their
    // order.
    q->unmerge(tdRange(0, 0, 1, 1));
    EXPECT_EQ(tdShow(tdRanges(q.get())), "(0,0-1,0)(0,1-1,1)");
    EXPECT_EQ(tdShow({q->mergeRange(1, 1)}), "(0,1-1,1)");

    WzCustomDataItemArray items;
    // The keys differ only in case, and the second is looked up, so a comparison that ignored case
    // would answer 0 instead of 1. A key that is not there gives -1.
    items.setLogicalLength(2);
    items[0].m_key = WzString(u"Key");
    items[1].m_key = WzString(u"key");
    EXPECT_EQ(findCustomDataItem(items, WzString(u"key")), 1);
    EXPECT_EQ(findCustomDataItem(items, WzString(u"KEY")), -1);
}

// Inserting and deleting rows or columns moves, widens, shrinks or drops the
// ranges so that they cover the same cells.
TEST_F(TableDataTest, MergeArithmeticOfInsertingAndDeleting)
{
    // One row per operation: rows chooses rows or columns, insert chooses inserting or deleting,
    // and before and after give the single merged range on both sides of it.
    struct Case
    {
        const char* what;
        bool rows;
        bool insert;
        std::int32_t index, count;
        WzCellRange before;
        // An insert at or before the start moves both bounds: 1-2 with 2 at 1 gives 3-4. One just
        // behind the start moves only the end: 1-2 with 2 at 2 gives 1-4. A delete keeps what
        // survives and closes the gap: of rows 3-7 without 2-4, rows 5-7 are left and become 2-4.
        const char* after;
    } cases[] = {
        {"columns 1-2, insert 2 at 2: widened", false, true, 2, 2, tdRange(0, 1, 0, 2), "(0,1-0,4)"},
        {"columns 1-2, insert 2 at 1: moved", false, true, 1, 2, tdRange(0, 1, 0, 2), "(0,3-0,4)"},
        {"columns 1-2, insert at 3: unchanged", false, true, 3, 2, tdRange(0, 1, 0, 2), "(0,1-0,2)"},
        {"columns 0-3, insert at 2: only a range from index-1 widens", false, true, 2, 1, tdRange(0, 0, 0, 3),
         "(0,0-0,3)"},
        {"rows 2-3, insert 1 at 3: widened", true, true, 3, 1, tdRange(2, 0, 3, 1), "(2,0-4,1)"},
        {"rows 2-3, insert 3 at 0: moved", true, true, 0, 3, tdRange(2, 0, 3, 1), "(5,0-6,1)"},
        {"columns 1-4, delete 1-2: shrunk", false, false, 1, 2, tdRange(0, 1, 0, 4), "(0,1-0,2)"},
        {"column 2-2, delete 2: removed", false, false, 2, 1, tdRange(0, 2, 0, 2), ""},
        {"columns 4-5, delete 1-2: moved", false, false, 1, 2, tdRange(1, 4, 2, 5), "(1,2-2,3)"},
        {"rows 0-1, delete 3: unchanged", true, false, 3, 2, tdRange(0, 0, 1, 1), "(0,0-1,1)"},
        {"rows 3-5, delete 2-4: what is left", true, false, 2, 3, tdRange(3, 0, 5, 0), "(2,0-2,0)"},
        {"rows 3-7, delete 2-4: starts at 2", true, false, 2, 3, tdRange(3, 0, 7, 0), "(2,0-4,0)"},
        {"rows 1-3, delete 2-4: keeps its start", true, false, 2, 3, tdRange(1, 0, 3, 0), "(1,0-1,0)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new grid for each case, as the operations change its size. With 8 rows and 7 columns,
        // all the ranges and deletions in the table lie inside it.
        WzDbTableContentPtr p = grid(8, 7);
        p->merge(c.before);
        if (c.rows && c.insert)
        {
            // The answer is the index of the first new row, which differs from the argument only
            // when -1 asks for appending.
            EXPECT_EQ(p->insertRows(c.index, c.count), c.index);
        }
        if (!c.rows && c.insert)
        {
            EXPECT_EQ(p->insertColumns(c.index, c.count), c.index);
        }
        if (c.rows && !c.insert) p->deleteRows(c.index, c.count);
        if (!c.rows && !c.insert) p->deleteColumns(c.index, c.count);
        EXPECT_EQ(tdShow(tdRanges(p.get())), c.after);
    }
}

TEST_F(TableDataTest, ShapeOperationsAtTheirBounds)
{
    WzDbTableContentPtr p = grid(2, 3);
    // -1 appends: the three columns are 0 to 2, so the first new one is 3. An index equal to the
    // count, as 5 below, is accepted too and does the same.
    EXPECT_EQ(p->insertColumns(-1, 2), 3);
    EXPECT_EQ(p->numColumns(), 5);
    EXPECT_EQ(p->insertColumns(5, 1), 5);
    EXPECT_EQ(WzDbLinkedTableDataImpl::of(p.get())->m_columns.length(), 6u);
    EXPECT_EQ(WzDbLinkedTableDataImpl::of(p.get())->m_columns[5].m_width, 1.0);
    // At least one column has to remain, so deleting all six is refused and changes nothing.
    EXPECT_EQ(thrownCode([&] { p->deleteColumns(0, 6); }), eInvalidInput);
    // A count that runs past the end is cut: columns 1 to 5 go and column 0 stays.
    p->deleteColumns(1, 100);
    EXPECT_EQ(p->numColumns(), 1);
    EXPECT_EQ(thrownCode([&] { p->insertRows(0, 0); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->setSize(-1, 2); }), eInvalidInput);
    // Neither refused call above has touched the grid, which still has its two rows.
    EXPECT_EQ(p->numRows(), 2);

    // Growing keeps the ranges, shrinking drops them all.
    p->setSize(4, 4);
    p->merge(tdRange(0, 0, 1, 1));
    p->setSize(5, 5);
    EXPECT_EQ(tdRanges(p.get()).size(), 1u);
    // One column fewer is enough to drop the ranges, even though (0,0-1,1) would still fit into
    // the smaller grid.
    p->setSize(5, 4);
    EXPECT_TRUE(tdRanges(p.get()).empty());
    // Rows and columns that came by growing carry the format kinds of their place, 2 for a row and
    // 3 for a column.
    EXPECT_EQ(WzDbLinkedTableDataImpl::of(p.get())->m_rows[4].m_format.m_kind, 2u);
    EXPECT_EQ(WzDbLinkedTableDataImpl::of(p.get())->m_columns[3].m_format.m_kind, 3u);
}

// A range read from a file may reach past the grid up to the 32-bit bounds:
// inserting leaves it as read (it answers no lookup), and deleting moves it
// in 64 bits without wrapping.
TEST_F(TableDataTest, RangesAtThe32BitBoundsNeitherWrapNorMove)
{
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    WzDbTableContentPtr p = grid(3, 3);
    p->merge(tdRange(0, 1, 0, top - 1));
    p->merge(tdRange(1, 1, 1, 2));
    // Moving the first range by 5 would put its end at 2147483651, above the largest 32-bit value
    // of 2147483647, so it keeps both bounds. The second lies inside the grid and moves from 1-2
    // to 6-7.
    EXPECT_EQ(p->insertColumns(1, 5), 1);
    EXPECT_EQ(tdShow(tdRanges(p.get())), "(0,1-0,2147483646)(1,6-1,7)");
    WzDbTableContentPtr q = grid(3, 3);
    q->merge(tdRange(0, top - 1, 0, top));
    // Both bounds lie behind the deleted column and go down by one. The column after the end of
    // this range would be 2147483648, which 32 bits cannot hold, hence the 64-bit arithmetic.
    q->deleteColumns(1, 1);
    EXPECT_EQ(tdShow(tdRanges(q.get())), "(0,2147483645-0,2147483646)");
}

TEST_F(TableDataTest, DataLinksAnchorCoverAndClear)
{
    // A link is set by object id, so the link object and the table both have to be in a drawing.
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbObjectId linkId;
    {
        WzDbDataLinkPtr pLink = WzDbDataLink::createObject();
        linkId = pDb->addObject(pLink.get());
    }
    WzDbTableContentPtr p = grid(4, 4);
    pDb->addObject(p.get());

    // The three refusals have different causes: a null id, the id of an object that is no data
    // link (the table itself), and a row outside the grid. Only the wrong class has a code of its
    // own.
    EXPECT_EQ(thrownCode([&] { p->setDataLink(0, 0, WzDbObjectId()); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->setDataLink(0, 0, p->objectId()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { p->setDataLink(9, 0, linkId); }), eInvalidInput);
    p->setDataLink(1, 1, linkId);
    EXPECT_TRUE(p->isLinked(1, 1));
    // The counts stay 0 until set: the anchor covers nothing yet.
    EXPECT_TRUE(p->dataLinkId(1, 1).isNull());
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
    // The range is counted from the anchor: 2 rows and 3 columns from (1, 1) reach to (2, 3).
    d->cellAt(1, 1)->m_linkedRowCount = 2;
    d->cellAt(1, 1)->m_linkedColumnCount = 3;
    // The covered cells are marked as well, as setting the counts by hand does not do it. The bit
    // 0x100 has no part in linking and is there to show that removal leaves it alone.
    for (std::int32_t r = 1; r <= 2; ++r)
        for (std::int32_t c = 1; c <= 3; ++c) d->cellAt(r, c)->m_state |= WzLinkedTableCell::kInLinkedRange | 0x100;
    EXPECT_EQ(p->dataLinkId(2, 3), linkId);
    EXPECT_EQ(tdShow({p->dataLinkRange(2, 2)}), "(1,1-2,3)");
    EXPECT_TRUE(p->dataLinkRange(0, 0).isEmpty());
    d->cellAt(2, 2)->m_state |= WzLinkedTableCell::kContentLocked;
    p->removeDataLinks();
    EXPECT_FALSE(p->isLinked(2, 2));
    // 0x1 goes with 0x4; other bits stay.
    EXPECT_EQ(d->cellAt(2, 2)->m_state, 0x100);
    // With the link gone there is nothing to remove at the anchor, and asking for it is an error
    // rather than a call without effect.
    EXPECT_EQ(thrownCode([&] { p->removeDataLink(1, 1); }), eInvalidInput);
}

TEST_F(TableDataTest, CopyOptions)
{
    // Builds a source in which each copied property differs from that of a new grid: three
    // contents in cell (0, 0), a cell style, a row height, a column width and a merged range.
    // Whatever an option leaves out then shows as the target's default.
    const auto source = [this] {
        WzDbTableContentPtr s = grid(2, 2);
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(s.get());
        WzCellContent value, block, field;
        value.m_value.setString(WzString(u"v"));
        block.m_contentType = WzCellContent::kBlock;
        field.m_contentType = WzCellContent::kField;  // no field object
        for (const WzCellContent& c : {value, block, field}) d->cellAt(0, 0)->m_contents.append(c);
        d->cellAt(0, 0)->m_cellStyleId = 7;
        d->rowAt(1)->m_height = 2.5;
        d->columnAt(1)->m_width = 4.5;
        s->merge(tdRange(0, 0, 0, 1));
        return s;
    };
    const WzDbTableContentPtr s = source();
    struct Case
    {
        // The target has 2 columns throughout and differs only in rows. With one row against the
        // source's two, a copy without 0x1 changes nothing, while with it the target grows to 2
        // rows.
        std::uint32_t options;
        std::int32_t targetRows;
        std::int32_t rowsAfter, contentsAfter;
        // The row height of 2.5 and the column width of 4.5 arrive only in the last case. In the
        // others, row 1 and column 1 have the 0.0 and 1.0 of a new grid.
        double heightAfter, widthAfter;
        std::int32_t styleAfter;
        std::size_t rangesAfter;
    } cases[] = {
        {0x0, 1, 1, 0, 0.0, 1.0, 0, 0},          // too small: nothing copied, no error
        {0x1, 1, 2, 3, 0.0, 1.0, 7, 1},          // resized to fit
        {0x1 | 0x4 | 0x20, 1, 2, 1, 0.0, 1.0, 7, 1},  // only the field content
        {0x1 | 0x8, 1, 2, 2, 0.0, 1.0, 7, 1},    // a field without object goes with 0x8
        {0x1 | 0x2 | 0x400 | 0x10000, 1, 2, 0, 0.0, 1.0, 0, 0},
        {0x1 | 0x1000000 | 0x2000000, 1, 2, 3, 2.5, 4.5, 7, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        WzDbTableContentPtr t = grid(c.targetRows, 2);
        t->copyFrom(s.get(), c.options);
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(t.get());
        EXPECT_EQ(t->numRows(), c.rowsAfter);
        EXPECT_EQ(std::int32_t(d->cellAt(0, 0)->m_contents.length()), c.contentsAfter);
        EXPECT_EQ(d->cellAt(0, 0)->m_cellStyleId, c.styleAfter);
        // When nothing was copied the target has only row 0, so there is no row 1 to ask for.
        if (c.rowsAfter > 1)
        {
            EXPECT_EQ(t->rowHeight(1), c.heightAfter);
        }
        EXPECT_EQ(t->columnWidth(1), c.widthAfter);
        EXPECT_EQ(tdRanges(t.get()).size(), c.rangesAfter);
    }
    // Copying a range twice appends its merged ranges twice; a source range
    // outside the source grid is refused.
    WzDbTableContentPtr t = grid(2, 2);
    // Options of 0 are enough here, because the target already has the size of the source.
    t->copyFrom(s.get(), 0, tdRange(0, 0, 1, 1), 0, 0);
    t->copyFrom(s.get(), 0, tdRange(0, 0, 1, 1), 0, 0);
    EXPECT_EQ(tdShow(tdRanges(t.get())), "(0,0-0,1)(0,0-0,1)");
    // The first range ends at row 2, one past the last row of the source; the second runs
    // backwards from row 1 to row 0. Resizing the target with 0x1 helps neither.
    EXPECT_EQ(thrownCode([&] { t->copyFrom(s.get(), 0x1, tdRange(0, 0, 2, 1), 0, 0); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { t->copyFrom(s.get(), 0x1, tdRange(1, 0, 0, 1), 0, 0); }), eInvalidInput);
}

TEST_F(TableDataTest, RowHeightsColumnWidthsAndCellStylesWithoutAStyle)
{
    WzDbTableContentPtr p = grid(2, 2);
    // Outside the grid, reading answers 0.0 while writing throws.
    EXPECT_EQ(p->rowHeight(-1), 0.0);
    EXPECT_EQ(p->columnWidth(-1), 0.0);
    EXPECT_EQ(p->columnWidth(2), 0.0);
    EXPECT_EQ(thrownCode([&] { p->setRowHeight(-1, 1.0); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { p->setColumnWidth(2, 1.0); }), eInvalidIndex);
    p->setRowHeight(1, 0.75);
    EXPECT_EQ(p->rowHeight(1), 0.75);
    // The four addresses stand for the table, a row, a column and a cell. Without a table style
    // there are no style names to choose from, so reading gives an empty name and setting one is
    // refused.
    for (const auto& at : {std::pair{-1, -1}, std::pair{0, -1}, std::pair{-1, 0}, std::pair{1, 1}})
    {
        EXPECT_TRUE(p->cellStyle(at.first, at.second).isEmpty());
        EXPECT_EQ(thrownCode([&] { p->setCellStyle(at.first, at.second, WzString(u"_DATA")); }), eNotApplicable);
    }
}
// The cascade of a cell's properties: content, cell, the cell's own style,
// the row, the row's style, the default; never the column.
TEST_F(TableDataTest, PropertyCascadesWithAndWithoutATableStyle)
{
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbObjectId styleId;
    {
        WzSmartPtr<WzDbTableStyle> pStyle = WzDbTableStyle::createObject();
        styleId = pDb->addObject(pStyle.get());
    }
    // Both passes build the same grid, and only the second gives it the table style. Values that
    // come from a style differ between them; those set on a cell, row or column do not.
    for (const bool styled : {false, true})
    {
        SCOPED_TRACE(styled ? "with a table style" : "without");
        WzDbTableContentPtr p = grid(3, 2);
        if (styled) p->setTableStyleId(styleId);
        WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
        // Row 0 takes the title style, cell (1, 1) its own header style,
        // column 1 a height that cells never take.
        d->rowAt(0)->m_cellStyleId = 1;
        d->cellAt(1, 1)->m_cellStyleId = 2;
        // A format's value counts only when its flag is set, here 0x80 for the text height. Column
        // 1 gets a height of 7.0 that would stand out in any cell that took it.
        d->columnAt(1)->m_format.m_propertyFlags = 0x80;
        d->columnAt(1)->m_format.m_textHeight = 7.0;
        d->rowAt(2)->m_format.m_overrideFlags = 0x80;
        d->rowAt(2)->m_format.m_textHeight = 0.5;
        d->cellAt(2, 0)->m_contents.setLogicalLength(1);
        d->cellAt(2, 0)->m_contents[0].formatForWrite().m_propertyFlags = 0x80;
        d->cellAt(2, 0)->m_contents[0].formatForWrite().m_textHeight = 0.9;

        const double title = styled ? 0.25 : 0.18;
        // Read from a new style by name, so the expected height follows the style's own default.
        const double header = styled ? WzDbTableStyle::createObject()->cellTextHeight(WzString(u"_HEADER")) : 0.18;
        EXPECT_EQ(p->textHeight(0, 1), title);    // the row's style, not the column
        EXPECT_EQ(p->textHeight(1, 1), header);   // the cell's own style
        EXPECT_EQ(p->textHeight(1, 0), 0.18);     // row 1 has no style
        EXPECT_EQ(p->textHeight(2, 1), 0.5);      // the row's own format
        EXPECT_EQ(p->textHeight(2, 0, 0), 0.9);   // the content's format
        // A content index of -1 skips the contents, so the 0.9 is not seen. The cell sets no
        // height of its own, and the search goes on to the override of row 2.
        EXPECT_EQ(p->textHeight(2, 0, -1), 0.5);  // the cell, then its row
        EXPECT_EQ(p->textHeight(-1, 1), 7.0);     // the column itself
        EXPECT_EQ(p->textHeight(-1, 0), 0.18);
        EXPECT_EQ(p->textHeight(0, -1), title);
        // Outside the grid the text height throws, while the text style answers a null id.
        EXPECT_EQ(thrownCode([&] { p->textHeight(3, 0); }), eInvalidInput);
        EXPECT_TRUE(p->textStyle(3, 0).isNull());
        EXPECT_EQ(p->rotation(1, 1), 0.0);
        EXPECT_EQ(p->contentColor(1, 0).colorMethod(), WzCmEntityColor::kByBlock);
        // _DATA aligns 2; a row's alignment counts for its cells only as an override.
        d->rowAt(1)->m_cellStyleId = 3;
        EXPECT_EQ(p->alignment(1, 0), styled ? 2u : 1u);
        // As a plain property the alignment 5 is the answer for the row itself, but its cells
        // still get theirs from the row's style or the default. Only the same flag among the
        // overrides, set below, passes it on to them.
        d->rowAt(1)->m_format.m_propertyFlags = 0x10;
        d->rowAt(1)->m_format.m_alignment = 5;
        EXPECT_EQ(p->alignment(1, -1), 5u);
        EXPECT_EQ(p->alignment(1, 0), styled ? 2u : 1u);
        d->rowAt(1)->m_format.m_overrideFlags = 0x10;
        EXPECT_EQ(p->alignment(1, 0), 5u);
        EXPECT_EQ(p->alignment(-1, 0), 1u);
        EXPECT_TRUE(p->isFormatEditable(1, 1));
        d->cellAt(1, 1)->m_state = WzLinkedTableCell::kFormatReadOnly;
        EXPECT_FALSE(p->isFormatEditable(1, 1));
        // A cell outside the grid counts as not editable, without an error.
        EXPECT_FALSE(p->isFormatEditable(5, 1));
        if (styled)
        {
            // Neither the cell nor its column has a style, so the name comes from row 0, whose
            // style id is 1. The column asked on its own has none to give.
            EXPECT_EQ(p->cellStyle(0, 1), WzString(u"_TITLE"));
            EXPECT_EQ(p->cellStyle(-1, 1), WzString());
            // An unknown name is not an error: a row falls back to _DATA, and a column is left
            // with style id 0.
            p->setCellStyle(0, -1, WzString(u"no such style"));
            EXPECT_EQ(p->cellStyle(0, -1), WzString(u"_DATA"));
            p->setCellStyle(-1, 1, WzString(u"no such style"));
            EXPECT_EQ(d->columnAt(1)->m_cellStyleId, 0);
            EXPECT_EQ(thrownCode([&] { p->setCellStyle(-1, -1, WzString(u"_DATA")); }), eInvalidInput);
            EXPECT_EQ(thrownCode([&] { p->setCellStyle(7, 0, WzString(u"_DATA")); }), eInvalidInput);
        }
    }
}
TEST_F(TableDataTest, CellStatesNotesCustomDataAndContents)
{
    WzDbTableContentPtr p = grid(2, 3);
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(p.get());
    // The linked-range bit keeps its value whatever the state set.
    d->cellAt(1, 1)->m_state = WzLinkedTableCell::kInLinkedRange;
    // The old 0x4 is joined to the new 0x12, which makes 0x16. Setting 0x4 alone afterwards clears
    // the other bits, so the rest of the state is replaced, not added to.
    p->setCellState(1, 1, 0x12);
    EXPECT_EQ(p->cellState(1, 1), 0x16);
    p->setCellState(1, 1, WzLinkedTableCell::kInLinkedRange);
    EXPECT_EQ(p->cellState(1, 1), 0x4);
    EXPECT_EQ(p->cellState(5, 5), 0);
    EXPECT_EQ(thrownCode([&] { p->setNote(-1, 0, WzString(u"x")); }), eInvalidInput);
    p->setNote(0, 2, WzString(u"remark"));
    EXPECT_EQ(p->note(0, 2), WzString(u"remark"));

    // Custom data by address: column, row, cell; nothing at (-1, -1).
    struct Target
    {
        std::int32_t row, column;
        bool exists;
    } targets[] = {{-1, 2, true}, {1, -1, true}, {1, 2, true}, {-1, -1, false}, {2, -1, false}, {-1, 3, false}};
    // Counts up for each target, giving 11, 12 and 13, so no two of them hold the same number.
    std::int32_t n = 10;
    for (const Target& t : targets)
    {
        SCOPED_TRACE(std::to_string(t.row) + "," + std::to_string(t.column));
        if (!t.exists)
        {
            EXPECT_EQ(thrownCode([&] { p->setCustomData(t.row, t.column, 1); }), eInvalidInput);
            // For an address that does not exist, reading the number answers 0, while reading a
            // value by key throws.
            EXPECT_EQ(p->customData(t.row, t.column), 0);
            EXPECT_EQ(thrownCode([&] { p->customDataValue(t.row, t.column, WzString(u"k")); }), eInvalidInput);
            p->setCustomDataValue(t.row, t.column, WzString(u"k"), WzValue(1.0));  // ignored
            continue;
        }
        p->setCustomData(t.row, t.column, ++n);
        EXPECT_EQ(p->customData(t.row, t.column), n);
        p->setCustomDataValue(t.row, t.column, WzString(u"Key"), WzValue(std::int32_t(n)));
        // The second value under the same key replaces the first. Keys are compared with their
        // case, so the lookup of "key" below finds nothing and gives an invalid value.
        p->setCustomDataValue(t.row, t.column, WzString(u"Key"), WzValue(std::int32_t(n + 100)));
        EXPECT_EQ(p->customDataValue(t.row, t.column, WzString(u"Key")).longValue(), n + 100);
        EXPECT_FALSE(p->customDataValue(t.row, t.column, WzString(u"key")).isValid());
    }
    // One item after two writes: the value was replaced in place, and the items of row 1 and cell
    // (1, 2) are not kept on the column.
    EXPECT_EQ(d->columnAt(2)->m_customDataItems.length(), 1u);

    // Contents: an empty cell counts as one value content; setters make it.
    EXPECT_EQ(p->contentType(0, 0, 0), 1);
    EXPECT_EQ(p->contentType(0, 0, 1), 0);
    EXPECT_EQ(p->contentType(9, 0, 0), 0);
    // In an empty cell the index does not matter: 7 still makes the first content, which is then
    // found at 0. Once there are contents, an index past them throws, as 3 does below.
    p->setValue(0, 0, 7, WzValue(WzString(u"first")));
    EXPECT_EQ(p->numContents(0, 0), 1);
    EXPECT_EQ(p->value(0, 0, 0).stringValue(), WzString(u"first"));
    // Creating at 0 puts the new content in front and moves "first" to index 1; -1 then appends at
    // 2. The cell now has three contents.
    EXPECT_EQ(p->createContent(0, 0, 0), 0);
    EXPECT_EQ(p->createContent(0, 0, -1), 2);
    EXPECT_EQ(p->value(0, 0, 1).stringValue(), WzString(u"first"));
    EXPECT_EQ(thrownCode([&] { p->setValue(0, 0, 3, WzValue(1.0)); }), eInvalidInput);
    // A field content with its field keeps its type; a block becomes a value.
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbObjectId fieldId;
    {
        WzDbDataLinkPtr pSomeObject = WzDbDataLink::createObject();
        // A data link stands in for the field, as what counts here is that the content names an
        // existing object.
        fieldId = pDb->addObject(pSomeObject.get());
    }
    d->cellAt(0, 0)->m_contents[0].m_contentType = WzCellContent::kField;
    d->cellAt(0, 0)->m_contents[0].m_objectId = fieldId;
    d->cellAt(0, 0)->m_contents[2].m_contentType = WzCellContent::kBlock;
    p->setValue(0, 0, 0, WzValue(std::int32_t(4)));
    p->setValue(0, 0, 2, WzValue(2.5));
    EXPECT_EQ(p->contentType(0, 0, 0), 2);
    EXPECT_EQ(p->value(0, 0, 0).longValue(), 4);
    EXPECT_EQ(p->contentType(0, 0, 2), 1);
    EXPECT_EQ(p->value(0, 0, 2).doubleValue(), 2.5);
    // An index past the contents is ignored, so only the second call removes one, and two of the
    // three are left.
    p->deleteContent(0, 0, 9);
    p->deleteContent(0, 0, 1);
    EXPECT_EQ(p->numContents(0, 0), 2);
    p->setCellState(0, 0, WzLinkedTableCell::kContentReadOnly);
    EXPECT_FALSE(p->isContentEditable(0, 0));
    EXPECT_EQ(thrownCode([&] { p->deleteContents(0, 0); }), eIsWriteProtected);
    EXPECT_EQ(thrownCode([&] { p->setValue(0, 0, 0, WzValue(1.0)); }), eIsWriteProtected);
    // Outside the grid, deleting reports write protection, since such a cell is not editable,
    // while counting the contents reports invalid input.
    EXPECT_EQ(thrownCode([&] { p->deleteContent(4, 0, 0); }), eIsWriteProtected);
    EXPECT_EQ(thrownCode([&] { p->numContents(4, 0); }), eInvalidInput);
    // The read-only bit has to go first, or deleting the contents would be refused as above.
    p->setCellState(0, 0, 0);
    p->deleteContents(0, 0);
    EXPECT_EQ(p->numContents(0, 0), 0);
}
} // namespace table_data_test
