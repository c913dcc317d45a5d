// Picking cells of a 3 x 4 table broken into two fragments: the cell and
// fragment under a ray, borders and tolerances, grid-line picks, windows,
// the selected range and stepping between cells.

#include "../SysVarsFixture.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "database/curves/WzDbLine.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "geometry/base/WzGeMatrix3d.h"

namespace table_picking_test
{
class TablePickingTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pTable = WzDbTable::createObject();
        WzDbTableImpl* p = impl();
        p->m_position = WzGePoint3d(10.0, 5.0, 0.0);
        p->numRows = 3;
        p->numColumns = 4;
        p->rowHeights = WzArray<double>();
        p->columnWidths = WzArray<double>();
        for (double h : {2.0, 3.0, 4.0}) p->rowHeights.append(h);
        for (double w : {5.0, 6.0, 7.0, 8.0}) p->columnWidths.append(w);
        p->breakRowRanges = WzArray<WzTableBreakRowRange>();
        p->resizeLegacyCells(3, 4);
        // Cell (0, 0) spans two columns.
        p->legacyCells[0][0].mergedWidth = 2;
        p->legacyCells[0][1].isMerged = true;
        // Rows 0-1 in place, row 2 thirty units along the direction.
        p->breakOptions = 1;
        WzTableBreakRowRange first, second;
        first.firstRow = 0, first.lastRow = 1;
        second.firstRow = 2, second.lastRow = 2;
        second.offset = WzGeVector3d(30.0, 0.0, 0.0);
        p->breakRowRanges.append(first);
        p->breakRowRanges.append(second);
    }
    WzDbTableImpl* impl() { return static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(m_pTable.get())); }
    // A world point from table coordinates: rows run down from the position.
    static WzGePoint3d at(double x, double y) { return WzGePoint3d(10.0 + x, 5.0 - y, 7.0); }

    WzSmartPtr<WzDbTable> m_pTable;
    const WzGeVector3d m_view{0.0, 0.0, -1.0};
};

TEST_F(TablePickingTest, HitTestFindsCellsAndFragments)
{
    const struct
    {
        double x, y, tol;
        bool hit;
        std::int32_t row, column, fragment;
    } cases[] = {
        {2, 1, 0, true, 0, 0, 0},      {12, 2.5, 0, true, 1, 2, 0},   {31, 1, 0, true, 2, 0, 1},
        {28, 1, 0.5, false, -1, -1, -1}, {3, 2, 0.1, true, 0, 0, 0},  {-0.05, 1, 0.1, true, 0, 0, 0},
        {-0.05, 1, 0, false, -1, -1, -1}, {26.05, 4, 0.1, true, 1, 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x * 1000 + c.y);
        std::int32_t row = 9, column = 9, fragment = 9;
        EXPECT_EQ(impl()->hitTestCell(m_pTable.get(), at(c.x, c.y), m_view, c.tol, c.tol, row, column, fragment), c.hit);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(fragment, c.fragment);
    }
    // The second fragment's point is kept relative to that fragment.
    std::int32_t row = 0, column = 0, fragment = 0;
    ASSERT_TRUE(impl()->hitTestCell(m_pTable.get(), at(31, 1.5), m_view, 0, 0, row, column, fragment));
    EXPECT_NEAR(impl()->lastHitPoint.x, 1.0, 1e-12);
    EXPECT_NEAR(impl()->lastHitPoint.y, 1.5, 1e-12);
    // A ray along the plane never meets it: the outputs stay.
    row = column = fragment = 7;
    EXPECT_FALSE(impl()->hitTestCell(m_pTable.get(), at(2, 1), WzGeVector3d(1, 0, 0), 0, 0, row, column, fragment));
    EXPECT_EQ(row, 7);
    // Covered cells answer their merged range's top-left cell.
    ASSERT_TRUE(m_pTable->hitTest(at(7, 1), m_view, 0, 0, row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
}

TEST_F(TablePickingTest, DetailedHitsTellGridLines)
{
    std::int32_t row = 0, column = 0, index = 5, kind = 0;
    EXPECT_TRUE(m_pTable->hitTestDetailed(at(12, 2.05), m_view, 0.2, 0.2, row, column, index, kind));
    EXPECT_EQ(kind, 8);
    EXPECT_EQ(row, -1);
    EXPECT_TRUE(m_pTable->hitTestDetailed(at(12, 2.05), m_view, 0, 0, row, column, index, kind));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(m_pTable->hitTestDetailed(at(-5, 1), m_view, 0, 0, row, column, index, kind));
    EXPECT_EQ(kind, 0);
}

TEST_F(TablePickingTest, SelectionAndNavigation)
{
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(m_pTable->getSubSelection(a, b, c, d), eSubSelectionSetEmpty);
    EXPECT_EQ(a + b + c + d, -4);
    EXPECT_FALSE(m_pTable->hasSubSelection());
    WzCellRange range;
    range.m_minRow = 1, range.m_minColumn = 2, range.m_maxRow = 2, range.m_maxColumn = 3;
    EXPECT_EQ(m_pTable->setSubSelection(range), eOk);
    m_pTable->getSubSelection(a, b, c, d);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(d, 3);
    // Out of the grid: refused, nothing changed. A corner in a merged range widens.
    EXPECT_EQ(m_pTable->setSubSelection(0, 0, 0, 4), eInvalidInput);
    m_pTable->getSubSelection(a, b, c, d);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(m_pTable->setSubSelection(0, 0, 1, 1), eOk);
    m_pTable->getSubSelection(a, b, c, d);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 1);
    WzArray<WzDbObjectIdArray> paths;
    EXPECT_TRUE(m_pTable->appendSubSelectionPath(paths));
    EXPECT_EQ(paths.length(), 1u);
    m_pTable->clearSubSelection();
    EXPECT_FALSE(m_pTable->hasSubSelection());

    std::int32_t row = 2, column = 3;
    EXPECT_EQ(m_pTable->navigateCell(0, row, column), eInvalidInput);
    EXPECT_EQ(row, 2);
    row = 2, column = 0;
    EXPECT_EQ(m_pTable->navigateCell(3, row, column), eOk);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    row = 1, column = 3;
    EXPECT_EQ(m_pTable->navigateCell(0, row, column), eOk);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 0);
    row = -1;
    EXPECT_EQ(m_pTable->navigateCell(4, row, column), eInvalidInput);

    // A window whose second corner lies above and left of the table.
    std::int32_t minRow = 9, maxRow = 9, minColumn = 9, maxColumn = 9;
    EXPECT_EQ(m_pTable->selectCellRange(at(12, 2.5), at(-10, -5), m_view, 0, 0, minRow, maxRow, minColumn, maxColumn),
              eOk);
    EXPECT_EQ(minRow, 0);
    EXPECT_EQ(maxRow, 1);
    EXPECT_EQ(minColumn, 0);
    EXPECT_EQ(maxColumn, 2);
    EXPECT_EQ(m_pTable->selectCellRange(at(-9, -9), at(1, 1), m_view, 0, 0, minRow, maxRow, minColumn, maxColumn),
              eOutOfRange);
    // Missing the table: 436, or cell (0, 0) when outside picks are allowed.
    EXPECT_EQ(m_pTable->selectCellAt(at(-9, -9), m_view, 0, 0, false, row, column), eSubSelectionSetEmpty);
    paths = WzArray<WzDbObjectIdArray>();
    EXPECT_EQ(m_pTable->selectCellAt(at(-9, -9), m_view, 0, 0, true, row, column, &paths), eOk);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(paths.length(), 1u);
}

TEST_F(TablePickingTest, OddRaysAndDegenerateTables)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Rays that meet no point of the plane miss, whatever they carry.
    const struct
    {
        WzGePoint3d point;
        WzGeVector3d view;
    } rays[] = {
        {at(2, 1), WzGeVector3d(0, 0, 0)},     {at(2, 1), WzGeVector3d(nan, 0, -1)},
        {WzGePoint3d(nan, 0, 0), m_view},      {WzGePoint3d(inf, 0, 7), m_view},
        {at(2, 1), WzGeVector3d(0, 0, inf)},
    };
    for (const auto& ray : rays)
    {
        std::int32_t row = 0, column = 0, fragment = 0;
        EXPECT_FALSE(impl()->hitTestCell(m_pTable.get(), ray.point, ray.view, 0, 0, row, column, fragment));
        EXPECT_FALSE(m_pTable->hitTest(ray.point, ray.view, 0, 0, row, column));
    }

    // A direction along the normal: the table lies along the plane's own X
    // axis, as it is drawn, instead of collapsing onto one line.
    WzDbTableImpl* p = impl();
    p->breakOptions = 0;
    p->m_normal = WzGeVector3d(1, 0, 0);
    p->horizontalDirection = WzGeVector3d(1, 0, 0);
    WzGeVector3d planeX = WzGeVector3d::kXAxis;
    planeX.transformBy(WzGeMatrix3d::planeToWorld(p->m_normal));
    const WzGeVector3d planeY = p->m_normal.crossProduct(planeX);
    const WzGeVector3d view = -p->m_normal;
    for (const auto& [x, y, column, row] : {std::tuple{7.0, 1.0, 1, 0}, std::tuple{20.0, 6.0, 3, 2}})
    {
        const WzGePoint3d pick = p->m_position + planeX * x - planeY * y + p->m_normal * 3.0;
        std::int32_t r = -1, c = -1, f = 0;
        ASSERT_TRUE(p->hitTestCell(m_pTable.get(), pick, view, 0, 0, r, c, f));
        EXPECT_EQ(r, row);
        EXPECT_EQ(c, column);
    }
}

TEST_F(TablePickingTest, RowCountsBeyondTheSizedRows)
{
    // A read row count far beyond the stored heights: rows past them have
    // no height, so picks are answered from the sized rows alone.
    WzDbTableImpl* p = impl();
    p->numRows = std::numeric_limits<std::int32_t>::max();
    p->numColumns = std::numeric_limits<std::int32_t>::max();
    p->breakRowRanges[1].lastRow = std::numeric_limits<std::int32_t>::max();
    p->breakRowRanges[0].firstRow = std::numeric_limits<std::int32_t>::min();
    std::int32_t row = 0, column = 0, fragment = 0;
    ASSERT_TRUE(p->hitTestCell(m_pTable.get(), at(12, 2.5), m_view, 0, 0, row, column, fragment));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(fragment, 0);
    EXPECT_FALSE(p->hitTestCell(m_pTable.get(), at(2, 50), m_view, 0, 0, row, column, fragment));
    ASSERT_TRUE(p->hitTestCell(m_pTable.get(), at(50, 1), m_view, 0, 0, row, column, fragment));
    EXPECT_EQ(column, 3);
    ASSERT_TRUE(p->hitTestCell(m_pTable.get(), at(31, 1), m_view, 0, 0, row, column, fragment));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(fragment, 1);
    p->breakOptions = 0;
    EXPECT_FALSE(p->hitTestCell(m_pTable.get(), at(2, 9.5), m_view, 0.1, 0.1, row, column, fragment));
    EXPECT_FALSE(p->hitTestCell(m_pTable.get(), at(30, 1), m_view, 0.1, 0.1, row, column, fragment));
    ASSERT_TRUE(p->hitTestCell(m_pTable.get(), at(25.9, 8.9), m_view, 0.1, 0.1, row, column, fragment));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 3);
}
TEST_F(TablePickingTest, DetailedPicksReportTheContentUnderThePoint)
{
    // A block of one unit square, three times in a cell: stacked, side by
    // side, and fitted by the layout (scaled automatically); two flowing and
    // two side by side. Spacing between contents is the default margin 0.06.
    m_pDb->createDefaultObjects(0);
    WzDbObjectId blockId;
    {
        const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        blockId = addSymbolRecord(m_pDb->blockTableId(), pBlock.get(), WzString(u"UNIT"));
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(0.0, 0.0, 0.0));
        pLine->setEndPoint(WzGePoint3d(1.0, 1.0, 0.0));
        pBlock->appendEntity(pLine.get());
    }
    WzDbTableImpl* p = impl();
    p->content = WzDbTableContent::createObject();
    p->content->setSize(3, 4);
    WzDbTableContent* c = p->content.get();
    // n unit blocks in a cell, fitted by the layout when they scale
    // automatically (whatever their stored scale).
    const auto fill = [&](std::int32_t row, std::int32_t column, std::int32_t layout, double scale,
                          bool autoScale = false, std::int32_t n = 3) {
        for (std::int32_t i = 0; i < n; ++i)
        {
            const std::int32_t k = c->createContent(row, column, -1);
            c->setBlockTableRecordId(row, column, k, blockId);
            c->setScale(row, column, scale, k);
            c->setContentOption(row, column, autoScale, k);
        }
        c->setLayoutCode(row, column, layout);
    };
    fill(1, 2, 4, 1.0);        // x 11..18, y 2..5
    fill(1, 1, 2, 1.0);        // x 5..11
    fill(1, 3, 4, 1.0, true);  // fitted: each (3 - 2 x 0.06 - 2 x 0.06) / 3 = 0.92 high
    fill(2, 0, 4, 1.0);        // the second fragment's first row
    // Turned by 45 degrees: each stands sqrt 2 high.
    fill(2, 1, 4, 1.0);
    for (std::int32_t i = 0; i < 3; ++i) c->setRotation(2, 1, M_PI / 4.0, i);
    // Two flowing at a stored scale of 2 but fitted: each takes the free
    // width (7 - 0.06 - 0.12) / 2 = 3.41, from 11 and from 14.47.
    fill(0, 2, 1, 2.0, true, 2);
    // Two side by side: 18 to 19, then from 19.06.
    fill(0, 3, 2, 1.0, false, 2);
    const struct
    {
        double x, y;
        std::int32_t row, column, content;
    } cases[] = {
        {12, 2.5, 1, 2, 0}, {12, 3.03, 1, 2, 1}, {12, 3.5, 1, 2, 1}, {12, 4.5, 1, 2, 2}, {12, 4.99, 1, 2, 2},
        {5.5, 3, 1, 1, 0},  {6.5, 3, 1, 1, 1},   {7.5, 3, 1, 1, 2},  {10.5, 3, 1, 1, 2},
        {20, 2.5, 1, 3, 0}, {20, 2.95, 1, 3, 1}, {20, 4.5, 1, 3, 2},
        // Rows above counted from the fragment's first row.
        {31, 0.5, 2, 0, 0}, {31, 1.5, 2, 0, 1}, {31, 3.9, 2, 0, 2},
        // A cell of one content or none.
        {2, 3, 1, 0, 0},
        // Turned contents: 0 to 1.414, 1.474 to 2.888, then the third.
        {36, 1.3, 2, 1, 0}, {36, 1.45, 2, 1, 1}, {36, 2.8, 2, 1, 1}, {36, 2.95, 2, 1, 2},
        // Flowing fitted blocks, two side by side.
        {13.5, 1, 0, 2, 0}, {14.4, 1, 0, 2, 0}, {14.5, 1, 0, 2, 1}, {17.5, 1, 0, 2, 1},
        {18.5, 1, 0, 3, 0}, {19.03, 1, 0, 3, 1}, {19.5, 1, 0, 3, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x * 1000 + c.y);
        std::int32_t row = 9, column = 9, content = 9, kind = 9;
        ASSERT_TRUE(m_pTable->hitTestDetailed(at(c.x, c.y), m_view, 0, 0, row, column, content, kind));
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(content, c.content);
    }
}
} // namespace table_picking_test
