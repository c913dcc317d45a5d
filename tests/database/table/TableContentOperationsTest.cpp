// The table's operations on what its cells hold (kinds, fields, blocks with
// their scale, rotation, auto-scale flag and attribute texts) and on its
// table-wide margins and flow, which reach both the content and the older
// records, and the listing and clearing of the older records' overrides.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "database/fields/WzDbField.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"

namespace table_content_operations_test
{
using wztest::thrownCode;

// Takes a const table yet hands back a changeable implementation, so a test can set fields and
// older records behind the public calls. The cast is unchecked, so the argument must be a real
// table; the result is a raw pointer, good only while the table lives.
WzDbTableImpl* implOf(const WzDbTable* pTable)
{
    return static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable));
}

// A copy into a standard vector lets a whole key list be compared at once, so the order of the
// keys counts as well as their values.
std::vector<std::uint32_t> keysOf(const WzArray<std::uint32_t>& keys)
{
    return std::vector<std::uint32_t>(keys.begin(), keys.end());
}

// Each test gets a new drawing of its own. The tables built here are not added to it; it supplies
// the style, block and linetype ids they refer to.
class TableContentOperationsTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }
    void TearDown() override
    {
        // The drawing is released before the base class tears down, the reverse of the order in
        // SetUp.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    // A table outside any database whose content has rows x columns cells
    // and the drawing's table style.
    WzDbTablePtr tableWithContent(std::int32_t rows, std::int32_t columns)
    {
        WzDbTablePtr pTable = WzDbTable::createObject();
        WzDbTableContentPtr pContent = WzDbTableContent::createObject();
        pContent->setSize(rows, columns);
        pContent->setTableStyleId(m_pDb->currentTableStyleId());
        WzDbTableImpl* p = implOf(pTable.get());
        // The style id is kept in two places, the content and the table's own record, and both
        // must name the same style.
        p->tableStyleId = m_pDb->currentTableStyleId();
        p->content = pContent;
        // Assigning the content field directly does not set these counts. Content, counts and
        // older cell grid must all agree on rows x columns, and the tests index legacyCells on
        // that basis.
        p->numRows = rows;
        p->numColumns = columns;
        p->resizeLegacyCells(rows, columns);
        return pTable;
    }
    WzDbDatabasePtr m_pDb;
};

TEST_F(TableContentOperationsTest, CellKindsFieldsAndBlocks)
{
    // Every cell but one gets filled below: (0, 0), (1, 0) and (1, 1) hold blocks, (0, 1) and (1,
    // 2) hold text. Cell (0, 2) must stay empty for the locked-cell check at the end.
    const WzDbTablePtr pTable = tableWithContent(2, 3);
    // An empty cell takes a kind; a filled one keeps its own.
    pTable->setCellType(0, 0, 2);
    EXPECT_EQ(pTable->cellType(0, 0), 2);
    EXPECT_EQ(pTable->numContents(0, 0), 1);
    EXPECT_TRUE(pTable->blockTableRecordId(0, 0).isNull());
    // Asking a filled cell for another kind is ignored without an error, unlike the row outside
    // the table below, which throws.
    pTable->setCellType(0, 0, 1);
    EXPECT_EQ(pTable->cellType(0, 0), 2);
    pTable->setCellType(0, 1, 1);
    EXPECT_EQ(pTable->cellType(0, 1), 1);
    EXPECT_EQ(pTable->numContents(0, 1), 1);
    EXPECT_TRUE(pTable->textString(0, 1).isEmpty());
    EXPECT_EQ(thrownCode([&] { pTable->setCellType(5, 0, 1); }), eInvalidInput);

    // A field on content 0 only; an empty cell has none to take it.
    const WzDbFieldPtr pField = WzDbField::createObject();
    const WzDbObjectId fieldId = m_pDb->addObject(pField.get());
    EXPECT_EQ(thrownCode([&] { pTable->setFieldId(1, 2, fieldId); }), eInvalidInput);
    // Setting a text creates content 0, which the field then attaches to; the cell still reports
    // kind 1 afterwards.
    pTable->setTextString(1, 2, WzString(u"cached"));
    pTable->setFieldId(1, 2, fieldId);
    EXPECT_EQ(pTable->fieldId(1, 2), fieldId);
    EXPECT_EQ(pTable->fieldId(1, 2, 0), fieldId);
    EXPECT_EQ(pTable->cellType(1, 2), 1);

    // A block cell made from an empty cell, with its auto-scale flag, scale,
    // rotation and attribute texts.
    const WzDbObjectId block = m_pDb->modelSpaceBlockId();
    for (const bool autoScale : {true, false})
    {
        SCOPED_TRACE(autoScale);
        // Each pass needs an empty cell, so true uses column 0 and false uses column 1.
        const std::int32_t column = autoScale ? 0 : 1;
        pTable->setBlockTableRecordId(1, column, block, autoScale);
        EXPECT_EQ(pTable->cellType(1, column), 2);
        EXPECT_EQ(pTable->numContents(1, column), 1);
        EXPECT_EQ(pTable->blockTableRecordId(1, column), block);
        EXPECT_EQ(pTable->blockTableRecordId(1, column, 0), block);
        EXPECT_EQ(pTable->isAutoScale(1, column), autoScale);
        EXPECT_EQ(pTable->isAutoScale(1, column, 0), autoScale);
    }
    pTable->setAutoScale(1, 1, true);
    EXPECT_TRUE(pTable->isAutoScale(1, 1));
    // A new block content starts at scale 1.0, even in this cell, which was made with auto-scale
    // on.
    EXPECT_EQ(pTable->blockScale(1, 0), 1.0);
    pTable->setBlockScale(1, 0, 2.5);
    EXPECT_EQ(pTable->blockScale(1, 0), 2.5);
    EXPECT_EQ(pTable->scale(1, 0, 0), 2.5);
    pTable->setBlockRotation(1, 0, 0.75);
    EXPECT_EQ(pTable->blockRotation(1, 0), 0.75);
    EXPECT_EQ(thrownCode([&] { pTable->setBlockRotation(1, 0, std::nan("")); }), eInvalidInput);
    const WzDbObjectId definition = fieldId;  // any id stands for a definition
    pTable->setBlockAttributeValue(1, 0, definition, WzString(u"attribute"));
    WzString got;
    // The two overloads differ in argument order: this one takes the definition third and fills an
    // output text, while the one below takes the content index third and returns the text.
    pTable->blockAttributeValue(1, 0, definition, got);
    EXPECT_EQ(got, WzString(u"attribute"));
    EXPECT_EQ(pTable->blockAttributeValue(1, 0, 0, definition), WzString(u"attribute"));
    // Attribute texts belong to block contents.
    EXPECT_EQ(thrownCode([&] { pTable->setBlockAttributeValue(1, 2, definition, WzString(u"x")); }),
              eNotApplicable);
    // A locked cell is refused before anything changes.
    implOf(pTable.get())->content->setCellState(0, 2, 0x10);
    EXPECT_EQ(thrownCode([&] { pTable->setBlockScale(0, 2, 3.0); }), eIsWriteProtected);
    // The cell was empty before the refused call, so a count of 0 shows that no block content was
    // created on the way to the error.
    EXPECT_EQ(pTable->numContents(0, 2), 0);
}

TEST_F(TableContentOperationsTest, QuarterTurnsPerCellFormatsAndGridLines)
{
    const WzDbTablePtr pTable = tableWithContent(2, 2);
    // Only 1 to 3 turns give an angle. Other counts give 0 and are not wrapped: 7 is not taken as
    // 7 - 4 = 3 turns, and -1 is not taken as 3.
    const struct
    {
        std::int32_t turns;
        double angle;
    } cases[] = {{1, 1.5707963267948966}, {2, 3.141592653589793}, {3, 4.71238898038469}, {0, 0.0}, {7, 0.0},
                 {-1, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.turns);
        pTable->setTextRotation(0, 1, c.turns);
        // Cell (0, 1) is never given a value, so the angle is read with content index -1, not from
        // a content. The comparison is exact, so the angles above must be the very doubles the
        // setter stores.
        EXPECT_EQ(pTable->rotation(0, 1, -1), c.angle);
        EXPECT_EQ(pTable->textRotation(0, 1), c.turns >= 1 && c.turns <= 3 ? c.turns : 0);
    }
    EXPECT_EQ(pTable->contentLayout(0, 0), 1);
    // A cell outside the table gives the default layout here and does not throw.
    EXPECT_EQ(pTable->contentLayout(9, 9), 1);
    WzDbTableContent* pContent = implOf(pTable.get())->content.get();
    pContent->setLayoutCode(1, 1, 3);
    EXPECT_EQ(pTable->contentLayout(1, 1), 3);
    // Column -1 addresses the whole of row 1, so cell (1, 0) picks up 0.3 while row 0 keeps its
    // own margin.
    pContent->setMargin(1, -1, 4, 0.3);
    EXPECT_EQ(pTable->cellMargin(1, 0, 4), 0.3);
    EXPECT_EQ(pTable->cellMargin(0, 0, 4), pContent->margin(0, 0, 4));
    // The margin is asked for one edge bit at a time; 3 combines 1 and 2 and is refused.
    EXPECT_EQ(thrownCode([&] { (void)pTable->cellMargin(0, 0, 3); }), eInvalidInput);
    // The edges are bits: 1 is the top and 4 the bottom, so this call sets two lines of the cell.
    // Edge 8 is left out and still reads 1 below.
    pContent->setGridLineStyle(0, 0, 1 | 4, 2);
    pContent->setGridDoubleLineSpacing(0, 0, 4, 0.2);
    pContent->setGridLinetype(0, 0, 4, m_pDb->byLayerLinetypeId());
    EXPECT_EQ(pTable->gridLineStyle(0, 0, 4), 2u);
    EXPECT_EQ(pTable->gridLineStyle(1, 0, 1), 2u);  // the line of the cell above
    EXPECT_EQ(pTable->gridLineStyle(0, 0, 8), 1u);
    EXPECT_EQ(pTable->gridDoubleLineSpacing(0, 0, 4), 0.2);
    EXPECT_EQ(pTable->gridLinetype(0, 0, 4), m_pDb->byLayerLinetypeId());
    // A table that keeps its cells inline has no content to ask.
    const WzDbTablePtr pInline = WzDbTable::createObject();
    EXPECT_EQ(thrownCode([&] { (void)pInline->gridLineStyle(0, 0, 1); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { pInline->setTextRotation(0, 0, 1); }), eNotApplicable);
}

// Margins and flow reach the content's table format and the older records,
// which keep an override only where the value differs from the style's.
TEST_F(TableContentOperationsTest, MarginsAndFlowReachTheContentAndTheOlderRecords)
{
    const WzDbTablePtr pTable = tableWithContent(3, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    WzDbTableContent* pContent = p->content.get();
    WzSmartPtr<WzDbTableStyle> pStyle = WzSmartPtr<WzDbTableStyle>(
        dynamic_cast<WzDbTableStyle*>(m_pDb->currentTableStyleId().openOrThrow(WzDb::kForRead).get()));
    const double styleH = pStyle->horizontalMargin();
    const double styleV = pStyle->verticalMargin();
    const std::int32_t styleFlow = pStyle->flowDirection();
    // The style is let go before the table is changed; the values needed from it are already
    // copied.
    pStyle = nullptr;

    // The new values are offsets from the style's, so they differ from it whatever the style holds
    // and must show up as overrides. The horizontal margin covers edges 2 and 8, the vertical one
    // edges 1 and 4.
    pTable->setHorzCellMargin(styleH + 0.1);
    EXPECT_EQ(pContent->margin(-1, -1, 2), styleH + 0.1);
    EXPECT_EQ(pContent->margin(-1, -1, 8), styleH + 0.1);
    EXPECT_EQ(pContent->margin(1, 1, 8), styleH + 0.1);  // cells take the table's
    EXPECT_EQ(pTable->horzCellMargin(), styleH + 0.1);
    pTable->setVertCellMargin(styleV + 0.2);
    EXPECT_EQ(pContent->margin(-1, -1, 1), styleV + 0.2);
    EXPECT_EQ(pContent->margin(-1, -1, 4), styleV + 0.2);
    EXPECT_EQ(pTable->vertCellMargin(), styleV + 0.2);
    pTable->setFlowDirection(1 - styleFlow);
    // The flow is 0 or 1 and the flag is set for 1. With a style flow of 0 the table now has 1 and
    // the flag is true; with 1 it has 0 and the flag is false.
    EXPECT_EQ(pContent->tableFlag(), styleFlow == 0);
    EXPECT_EQ(pTable->flowDirection(), 1 - styleFlow);

    WzArray<std::uint32_t> keys;
    EXPECT_TRUE(pTable->getTableOverrides(keys));
    EXPECT_EQ(keysOf(keys), (std::vector<std::uint32_t>{4, 5, 3}));
    // Back to the style's values: the older records keep no override.
    pTable->setHorzCellMargin(styleH);
    pTable->setFlowDirection(styleFlow);
    EXPECT_EQ(pTable->horzCellMargin(), styleH);
    EXPECT_EQ(pTable->flowDirection(), styleFlow);
    EXPECT_TRUE(pTable->getTableOverrides(keys));
    // Only the vertical margin still differs from the style, so its key 5 remains. The array held
    // three keys before the call, so the listing replaces what it is given and does not append.
    EXPECT_EQ(keysOf(keys), (std::vector<std::uint32_t>{5}));
    // Bad values change nothing.
    EXPECT_EQ(thrownCode([&] { pTable->setFlowDirection(2); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { pTable->setVertCellMargin(std::numeric_limits<double>::infinity()); }),
              eInvalidInput);
    EXPECT_EQ(pTable->flowDirection(), styleFlow);
    EXPECT_EQ(pTable->vertCellMargin(), styleV + 0.2);
    // The older records' setter is called directly, which shows that it checks the range itself.
    EXPECT_EQ(thrownCode([&] { p->setLegacyHorzCellMargin(-0.1); }), eInvalidInput);

    // Without a table style the content lists no overrides.
    pContent->setTableStyleId(WzDbObjectId());
    EXPECT_TRUE(pTable->getTableOverrides(keys));
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(TableContentOperationsTest, ClearingOverridesTakesTheTableOrTheCellRecords)
{
    const WzDbTablePtr pTable = tableWithContent(2, 2);
    WzDbTableImpl* p = implOf(pTable.get());
    // Puts a nonzero value in every part the two checks below look at: the table's override list
    // and four flag words, and the same kinds of record in cell (1, 1).
    const auto fill = [&] {
        p->setTableOverride(4, WzTableOverrideValue::ofDouble(0.5));
        p->setTableOverride(40, WzTableOverrideValue::ofBool(true));
        p->tableOverrideFlags = 0x8;
        p->borderColorOverrideFlags = 0x1;
        p->borderLineweightOverrideFlags = 0x2;
        p->borderVisibilityOverrideFlags = 0x4;
        WzTableLegacyCell& cell = p->legacyCells[1][1];
        cell.setOverride(135, WzTableOverrideValue::ofDouble(0.4));
        cell.edgeFlags = 5;
        cell.virtualEdgeFlags = 3;
        cell.overrideFlags = 0x20;
    };
    // True only when the list and all four words are empty, so one word left behind fails the
    // options that clear the table.
    const auto tableCleared = [&] {
        return p->tableOverrides.isEmpty() && p->tableOverrideFlags == 0 && p->borderColorOverrideFlags == 0 &&
               p->borderLineweightOverrideFlags == 0 && p->borderVisibilityOverrideFlags == 0;
    };
    const auto cellCleared = [&] {
        const WzTableLegacyCell& cell = p->legacyCells[1][1];
        return cell.overrides.isEmpty() && cell.edgeFlags == 0 && cell.virtualEdgeFlags == 0 && cell.overrideFlags == 0;
    };
    // Options 0 and 1 clear the table's records, 2 clears the cells' records, and neither kind
    // reaches the other. Values outside 0 to 2 change nothing and raise no error.
    const struct
    {
        std::int32_t option;
        bool table, cells;
    } cases[] = {{0, true, false}, {1, true, false}, {2, false, true}, {3, false, false}, {-1, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.option);
        // Refilling before each option keeps the cases independent. Without it, option 1 would
        // leave the table's records empty, and option 2, which expects them still present, would
        // fail.
        fill();
        pTable->clearTableOverrides(c.option);
        EXPECT_EQ(tableCleared(), c.table);
        EXPECT_EQ(cellCleared(), c.cells);
    }
}
} // namespace table_content_operations_test
