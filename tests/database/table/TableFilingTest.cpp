// The table entity on hand-made tables: a new table's data, the override key
// helpers, its coordinate system and extents, DWG round trips per release
// and filer kind, DXF override routing and long texts, and hostile records.

#include "../CommonDataFixture.h"
#include "../annotation/PerClassDataFixture.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"

namespace table_filing_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

constexpr double kTableNaN = std::numeric_limits<double>::quiet_NaN();

WzString asciiText(const std::string& s)
{
    std::u16string out(s.begin(), s.end());
    return WzString(out.c_str(), int(out.size()));
}

WzDbTableImpl* tableRec(const WzDbTable* p) { return static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(p)); }

class TableFilingTest : public PerClassDataTest
{
protected:
    // An anonymous "*T" block of the drawing (made on first use): DXF names
    // the block a table inserts.
    WzDbObjectId tableBlock()
    {
        if (!m_tableBlockId.isNull()) return m_tableBlockId;
        const WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"*T"));
        m_tableBlockId = checkedCast<WzDbBlockTable>(pTable.get())->add(pBlock.get());
        return m_tableBlockId;
    }
    WzDbObjectId m_tableBlockId;

    // A table of rows x columns with texts "r.c", a merge over the first row's
    // first two cells, a cell with overrides and owned edges, and table-level
    // and border overrides.
    WzSmartPtr<WzDbTable> sampleTable(std::int32_t rows = 3, std::int32_t columns = 4)
    {
        WzSmartPtr<WzDbTable> p = resident<WzDbTable>();
        WzDbTableImpl* r = tableRec(p.get());
        r->numRows = rows;
        r->numColumns = columns;
        r->columnWidths.clear();
        r->rowHeights.clear();
        for (std::int32_t c = 0; c < columns; ++c) r->columnWidths.append(1.5 + c);
        for (std::int32_t i = 0; i < rows; ++i) r->rowHeights.append(0.75 + 0.25 * i);
        r->resizeLegacyCells(rows, columns);
        r->m_blockRecordId = tableBlock();
        for (std::int32_t i = 0; i < rows; ++i)
            for (std::int32_t c = 0; c < columns; ++c)
                r->legacyCells[i][c].value.setString(asciiText(std::to_string(i) + "." + std::to_string(c)));
        WzTableLegacyCell& first = r->legacyCells[0][0];
        first.mergedWidth = 2;
        first.isMerged = true;
        r->legacyCells[0][1].isMerged = true;
        if (rows > 1 && columns > 1)
        {
            WzTableLegacyCell& styled = r->legacyCells[1][1];
            styled.edgeFlags = 0x5;       // owns its top and bottom edges
            styled.overrideFlags = 0x1 | 0x20 | 0x40 | 0x80 | 0x4000;
            styled.setOverride(130, WzTableOverrideValue::ofInt16(5));
            styled.setOverride(135, WzTableOverrideValue::ofDouble(0.3125));
            WzCmColor red;
            red.setColorIndex(1);
            styled.setOverride(136, WzTableOverrideValue::ofColor(red));
            styled.setOverride(137, WzTableOverrideValue::ofColor(red));
            styled.setOverride(144, WzTableOverrideValue::ofBool(false));
        }
        r->tableOverrideFlags = 0x1 | 0x2 | 0x4 | 0x8;
        r->setTableOverride(1, WzTableOverrideValue::ofBool(true));
        r->setTableOverride(2, WzTableOverrideValue::ofBool(true));
        r->setTableOverride(3, WzTableOverrideValue::ofInt16(1));
        r->setTableOverride(4, WzTableOverrideValue::ofDouble(0.125));
        r->borderLineweightOverrideFlags = 1 << 13;
        r->setTableOverride(83, WzTableOverrideValue::ofInt16(35));
        r->borderVisibilityOverrideFlags = 1 << 2;
        r->setTableOverride(102, WzTableOverrideValue::ofBool(false));
        r->tableValueFlags = std::int32_t(0xFFFF8006);
        r->horizontalDirection = WzGeVector3d(0.6, 0.8, 0.0);
        return p;
    }

    // A table read back from what it wrote through a filer of the kind.
    WzSmartPtr<WzDbTable> dwgBack(const WzDbTable* p, int version, WzDbFiler::Kind kind, WzResult expected = eOk)
    {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        const std::int64_t written = w.tell();
        w.closeWrite();
        common_data_test::KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        const WzSmartPtr<WzDbTable> pBack = resident<WzDbTable>();
        EXPECT_EQ(pBack->readDwgFields(&r), expected);
        if (expected == eOk)
        {
            EXPECT_EQ(r.tell(), written);
        }
        return pBack;
    }
};

TEST_F(TableFilingTest, NewTableHoldsItsDefaults)
{
    const WzSmartPtr<WzDbTable> p = WzDbTable::createObject();
    const WzDbTableImpl& r = *tableRec(p.get());
    EXPECT_EQ(r.legacyCells.length(), 1u);
    ASSERT_EQ(r.legacyCells[0].length(), 1u);
    EXPECT_EQ(r.legacyCells[0][0].cellType, 1);
    EXPECT_EQ(r.legacyCells[0][0].mergedWidth, 1);
    EXPECT_EQ(r.legacyCells[0][0].blockScale, 1.0);
    EXPECT_EQ(r.columnWidths.length(), 1u);
    EXPECT_EQ(r.rowHeights.length(), 1u);
    EXPECT_TRUE(r.tableStyleId.isNull());
    EXPECT_TRUE(r.horizontalDirection.isEqualTo(WzGeVector3d(1.0, 0.0, 0.0)));
    EXPECT_EQ(r.breakSpacing, 0.99);
    EXPECT_EQ(r.breakFlowDirection, 1);
    EXPECT_EQ(r.reservedShort, 38);
    EXPECT_TRUE(r.reservedFlag);
    for (std::int32_t s : r.subSelection) EXPECT_EQ(s, -1);
    EXPECT_EQ(r.stateFlags, 0x2);
    EXPECT_EQ(p->dynamicClass(), WzDbTable::desc());
    EXPECT_TRUE(WzDbTable::desc()->isDerivedFrom(WzDbBlockReference::desc()));
    EXPECT_EQ(wztest::narrow(WzDbTable::desc()->dxfClassName()), "ACAD_TABLE");
    int maintenance = -1;
    EXPECT_EQ(WzDbTable::desc()->dwgVersion(&maintenance), 25);
    EXPECT_EQ(WzDbTable::desc()->proxyFlags(), 0x401u);
}

TEST_F(TableFilingTest, OverrideKeysFollowTheLowestBit)
{
    struct Case
    {
        std::int32_t (*f)(std::int32_t) noexcept;
        std::int32_t in, out;
    };
    const Case cases[] = {
        {lowestOverrideBitKey, 0x800000, 24}, {lowestOverrideBitKey, 0, 0},
        {lowestOverrideBitKey, 0x6, 2},       {lowestOverrideBitKey, 0x4000000, 0},
        {lowestOverrideBitKey, std::int32_t(0x82000000), 26},
        {lowestBorderBitKey, 8, 43},          {lowestBorderBitKey, 0, 0},
        {lowestBorderBitKey, 0x20000, 57},    {lowestBorderBitKey, 0x40000, 0},
        {gridLineIndex, 6, 0},                {gridLineIndex, 2, 1},
        {gridLineIndex, 32, 5},               {gridLineIndex, 1, 0},
        {gridLineIndex, 64, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.f(c.in), c.out);
    }
    // A key stored again replaces its value.
    WzArray<WzTableOverride> list;
    wzSetTableOverride(list, 7, WzTableOverrideValue::ofInt16(1));
    wzSetTableOverride(list, 7, WzTableOverrideValue::ofInt16(2));
    ASSERT_EQ(list.length(), 1u);
    EXPECT_EQ(wzFindTableOverride(list, 7)->value.i16, 2);
    EXPECT_EQ(wzFindTableOverride(list, 8), nullptr);
}

TEST_F(TableFilingTest, DirectionIsStoredNormalisedAndFramesTheTable)
{
    const WzSmartPtr<WzDbTable> p = resident<WzDbTable>();
    EXPECT_EQ(p->setHorizontalDirection(WzGeVector3d(0.0, 3.0, 0.0)), eOk);
    EXPECT_TRUE(p->horizontalDirection().isEqualTo(WzGeVector3d(0.0, 1.0, 0.0)));
    EXPECT_EQ(p->setHorizontalDirection(WzGeVector3d(1e-12, 0.0, 0.0)), eInvalidInput);
    EXPECT_EQ(p->setHorizontalDirection(WzGeVector3d(kTableNaN, 0.0, 0.0)), eInvalidInput);
    EXPECT_TRUE(p->horizontalDirection().isEqualTo(WzGeVector3d(0.0, 1.0, 0.0)));

    // A tilted plane and a direction in it: the transform takes the origin
    // to the position, X to the direction and Z to the normal, whichever
    // way the rows run.
    const WzGeVector3d n = WzGeVector3d(0.0, -0.6, 0.8);
    const WzGeVector3d d = WzGeVector3d(0.28, 0.768, 0.576);  // unit, n . d = 0
    WzDbTableImpl* r = tableRec(p.get());
    r->m_normal = n;
    r->m_position = WzGePoint3d(4.0, -2.0, 7.5);
    r->horizontalDirection = d;
    for (std::int32_t flow : {0, 1})
    {
        SCOPED_TRACE(flow);
        const WzGeMatrix3d m = r->tableTransform(flow);
        const auto moved = [&m](WzGeVector3d v) { return v.transformBy(m); };
        WzGePoint3d origin = WzGePoint3d::kOrigin;
        EXPECT_TRUE(origin.transformBy(m).isEqualTo(r->m_position));
        EXPECT_TRUE(moved(WzGeVector3d::kXAxis).isEqualTo(d, WzGeTolerance(1e-9, 1e-9)));
        EXPECT_TRUE(moved(WzGeVector3d::kZAxis).isEqualTo(n, WzGeTolerance(1e-9, 1e-9)));
        EXPECT_TRUE(moved(WzGeVector3d::kYAxis).isEqualTo(n.crossProduct(d), WzGeTolerance(1e-9, 1e-9)));
    }
}

TEST_F(TableFilingTest, ExtentsSpanTheGridAlongTheFlow)
{
    const WzSmartPtr<WzDbTable> p = sampleTable(2, 3);
    WzDbTableImpl* r = tableRec(p.get());
    r->m_position = WzGePoint3d(10.0, 20.0, 0.0);
    // Widths 1.5 + 2.5 + 3.5 = 7.5 along (0.6, 0.8), heights 0.75 + 1.0.
    for (std::int32_t flow : {0, 1})
    {
        SCOPED_TRACE(flow);
        r->setTableOverride(3, WzTableOverrideValue::ofInt16(std::int16_t(flow)));
        WzGeExtents3d e;
        ASSERT_EQ(p->getGeomExtents(e), eOk);
        const WzGeVector3d d(0.6, 0.8, 0.0);
        const WzGeVector3d v = flow == 1 ? WzGeVector3d(-0.8, 0.6, 0.0) : WzGeVector3d(0.8, -0.6, 0.0);
        WzGeExtents3d expected;
        for (const WzGePoint3d& q : {r->m_position, r->m_position + d * 7.5, r->m_position + d * 7.5 + v * 1.75,
                                     r->m_position + v * 1.75})
            expected.addPoint(q);
        EXPECT_TRUE(e.minPoint().isEqualTo(expected.minPoint()));
        EXPECT_TRUE(e.maxPoint().isEqualTo(expected.maxPoint()));
        EXPECT_EQ(p->flowDirection(), flow);
    }
    EXPECT_DOUBLE_EQ(p->width(), 7.5);
    EXPECT_DOUBLE_EQ(p->height(), 1.75);
    EXPECT_EQ(thrownCode([&] { (void)p->columnWidth(3); }), eInvalidIndex);
}

// Every release code and filer kind: the older layout's cells and
// overrides, the newer layout's kept fields and its break forms.
TEST_F(TableFilingTest, DwgRoundTripsPerReleaseAndKind)
{
    const WzSmartPtr<WzDbTable> p = sampleTable();
    WzDbTableImpl* a = tableRec(p.get());
    a->reservedFlag = false;
    a->reservedInt2 = 77;
    a->reservedByte = 9;
    a->reservedShort = 40;
    WzTableBreakRowRange range;
    range.offset = WzGeVector3d(0.0, -5.0, 0.0);
    range.firstRow = 1;
    range.lastRow = 2;
    a->breakRowRanges.append(range);
    a->breakRowRanges.append(range);
    for (std::int32_t breakData : {0, 5})
    {
        a->hasBreakData = breakData;
        for (int version : {23, 25, 27, 29, 31, 33})
            for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
            {
                const bool newer = version >= 28;
                // A file of the newer layout carries the content in place of
                // the inline cells (NewerLayoutFilesEmbedTheTableContent).
                if (newer && kind == WzDbFiler::FileFiler) continue;
                SCOPED_TRACE(std::to_string(version) + " kind " + std::to_string(kind) + " breaks " +
                             std::to_string(breakData));
                const WzSmartPtr<WzDbTable> pBack = dwgBack(p.get(), version, kind);
                const WzDbTableImpl& b = *tableRec(pBack.get());
                EXPECT_EQ(b.numRows, 3);
                EXPECT_EQ(b.numColumns, 4);
                EXPECT_EQ(b.tableValueFlags, std::int32_t(0xFFFF8006));
                EXPECT_LT(b.tableValueFlags, 0);
                EXPECT_TRUE(b.horizontalDirection.isEqualTo(a->horizontalDirection));
                ASSERT_EQ(b.legacyCells.length(), 3u);
                ASSERT_EQ(b.legacyCells[2].length(), 4u);
                EXPECT_EQ(wztest::narrow(b.legacyCells[2][3].valueText()), "2.3");
                EXPECT_EQ(b.legacyCells[0][0].mergedWidth, 2);
                EXPECT_TRUE(b.legacyCells[0][1].isMerged);
                const WzTableLegacyCell& s = b.legacyCells[1][1];
                EXPECT_EQ(s.overrideFlags, a->legacyCells[1][1].overrideFlags);
                ASSERT_NE(s.override_(135), nullptr);
                EXPECT_EQ(s.override_(135)->value.d, 0.3125);
                ASSERT_NE(s.override_(136), nullptr);
                EXPECT_EQ(s.override_(136)->value.color.colorIndex(), 1);
                // The right edge is not the cell's: its colour is not filed.
                EXPECT_EQ(s.override_(137), nullptr);
                ASSERT_NE(s.override_(144), nullptr);
                EXPECT_FALSE(s.override_(144)->value.b);
                EXPECT_EQ(b.tableOverrideFlags, a->tableOverrideFlags);
                for (std::int32_t key : {1, 2, 3, 4, 83, 102})
                {
                    SCOPED_TRACE(key);
                    ASSERT_NE(wzFindTableOverride(b.tableOverrides, key), nullptr);
                    EXPECT_TRUE(wzFindTableOverride(b.tableOverrides, key)->value ==
                                wzFindTableOverride(a->tableOverrides, key)->value);
                }
                // Undo gives the table back its state bits (a new table's
                // style not applied yet); other reads clear that bit.
                EXPECT_EQ(b.stateFlags & 0x2, kind == WzDbFiler::UndoFiler ? a->stateFlags & 0x2 : 0);
                if (!newer)
                {
                    EXPECT_EQ(b.reservedShort, 38);
                    EXPECT_TRUE(b.breakRowRanges.isEmpty());
                    continue;
                }
                EXPECT_EQ(b.reservedByte, 9);
                EXPECT_EQ(b.reservedShort, 40);
                // Code 29 files the flag, code 31 on the 32-bit value.
                EXPECT_EQ(b.reservedFlag, version < 30 ? false : true);
                EXPECT_EQ(b.reservedInt2, version < 30 ? 0 : 77);
                EXPECT_EQ(b.hasBreakData, breakData ? 1 : 0);
                if (breakData == 0)
                {
                    ASSERT_EQ(b.breakRowRanges.length(), 1u);
                    EXPECT_TRUE(b.breakRowRanges[0].offset.isZeroLength());
                    EXPECT_EQ(b.breakRowRanges[0].firstRow, 0);
                    EXPECT_EQ(b.breakRowRanges[0].lastRow, 2);
                }
                else
                {
                    ASSERT_EQ(b.breakRowRanges.length(), 2u);
                    EXPECT_TRUE(b.breakRowRanges[1].offset.isEqualTo(range.offset));
                    EXPECT_EQ(b.breakRowRanges[1].lastRow, 2);
                }
            }
    }
}

// Files of the newer layout embed the table's content, and copies and undo
// records carry it: its grid, sizes, texts, numbers and merged ranges come
// back at every such version code, and a table that never held one files an
// empty content of one cell.
TEST_F(TableFilingTest, NewerLayoutFilesEmbedTheTableContent)
{
    const WzSmartPtr<WzDbTable> p = sampleTable();
    WzDbTableImpl* a = tableRec(p.get());
    a->content = WzDbTableContent::createObject();
    WzDbTableContent* pContent = a->content.get();
    pContent->setSize(3, 5);
    for (std::int32_t row = 0; row < 3; ++row)
    {
        pContent->setRowHeight(row, 0.5 + 0.125 * row);
        for (std::int32_t column = 0; column < 5; ++column)
        {
            if (row == 2 && column == 4) continue; // left without contents
            const WzValue v = (row + column) % 2 ? WzValue(double(row) - 0.25 * column)
                                                 : WzValue(asciiText("c" + std::to_string(row) + std::to_string(column)));
            pContent->setValue(row, column, 0, v);
        }
    }
    for (std::int32_t column = 0; column < 5; ++column) pContent->setColumnWidth(column, 2.0 + column);
    WzCellRange merged;
    merged.m_minRow = 1;
    merged.m_minColumn = 1;
    merged.m_maxRow = 2;
    merged.m_maxColumn = 3;
    WzDbLinkedTableDataImpl::of(pContent)->addMergedRange(merged);
    for (int version : {29, 31, 33})
    {
        for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
        {
            SCOPED_TRACE(std::to_string(version) + " kind " + std::to_string(kind));
            const WzSmartPtr<WzDbTable> pBack = dwgBack(p.get(), version, kind);
            const WzDbTableImpl& b = *tableRec(pBack.get());
            ASSERT_TRUE(b.content);
            const WzDbTableContent* pGot = b.content.get();
            ASSERT_EQ(pGot->numRows(), 3);
            ASSERT_EQ(pGot->numColumns(), 5);
            for (std::int32_t row = 0; row < 3; ++row)
            {
                EXPECT_EQ(pGot->rowHeight(row), 0.5 + 0.125 * row);
                for (std::int32_t column = 0; column < 5; ++column)
                {
                    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
                    EXPECT_EQ(pGot->numContents(row, column), pContent->numContents(row, column));
                    if (pContent->numContents(row, column) == 0) continue;
                    const WzValue want = pContent->value(row, column, 0);
                    const WzValue got = pGot->value(row, column, 0);
                    ASSERT_EQ(got.dataType(), want.dataType());
                    if (want.dataType() == WzValue::kDataString)
                    {
                        EXPECT_EQ(got.stringValue(), want.stringValue());
                    }
                    else
                        EXPECT_EQ(got.doubleValue(), want.doubleValue());
                }
            }
            for (std::int32_t column = 0; column < 5; ++column) EXPECT_EQ(pGot->columnWidth(column), 2.0 + column);
            const WzDbLinkedTableDataImpl* g = WzDbLinkedTableDataImpl::of(pGot);
            ASSERT_EQ(g->m_mergedRanges.length(), 1u);
            EXPECT_EQ(g->m_mergedRanges[0].m_maxRow, 2);
            EXPECT_EQ(g->m_mergedRanges[0].m_maxColumn, 3);
            // The fields after the content still line up.
            EXPECT_EQ(b.reservedShort, a->reservedShort);
            EXPECT_TRUE(b.horizontalDirection.isEqualTo(a->horizontalDirection));
            EXPECT_EQ(b.breakRowRanges.length(), 1u);
        }
    }
    const WzSmartPtr<WzDbTable> pPlain = sampleTable();
    const WzSmartPtr<WzDbTable> pPlainBack = dwgBack(pPlain.get(), 33, WzDbFiler::FileFiler);
    ASSERT_TRUE(tableRec(pPlainBack.get())->content);
    EXPECT_EQ(tableRec(pPlainBack.get())->content->numRows(), 1);
    EXPECT_EQ(tableRec(pPlainBack.get())->content->numColumns(), 1);
}

// The typed value of the version 26 and later cells: a string, a number,
// and a value flagged as empty.
TEST_F(TableFilingTest, TypedCellValuesRoundTrip)
{
    const WzSmartPtr<WzDbTable> p = sampleTable(1, 3);
    WzDbTableImpl* a = tableRec(p.get());
    a->legacyCells[0][0].value.setString(WzString(u"caf\u00e9 \u4e2d"));
    WzTableLegacyValue number;
    number.dataType = 2;
    number.doubleValue = -2.5e-7;
    number.formattedText = WzString(u"-0.00");
    a->legacyCells[0][1].value = number;
    WzTableLegacyValue empty;
    empty.valueFlags = 1;
    empty.dataType = 1;
    empty.format = WzString(u"%lu2");
    a->legacyCells[0][2].value = empty;
    a->legacyCells[0][2].extendedFlags = 0x40;
    for (int version : {27, 33})
    {
        SCOPED_TRACE(version);
        const WzSmartPtr<WzDbTable> pBack = dwgBack(p.get(), version, WzDbFiler::CopyFiler);
        const WzDbTableImpl& b = *tableRec(pBack.get());
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(b.legacyCells[0][c].value == a->legacyCells[0][c].value) << c;
        EXPECT_EQ(b.legacyCells[0][2].extendedFlags, 0x40);
    }
    // Version 25 files only the text.
    const WzSmartPtr<WzDbTable> pOld = dwgBack(p.get(), 25, WzDbFiler::FileFiler);
    EXPECT_EQ(tableRec(pOld.get())->legacyCells[0][0].value.dataType, 4);
    EXPECT_EQ(wztest::narrow(tableRec(pOld.get())->legacyCells[0][1].valueText()), "-0.00");
}

TEST_F(TableFilingTest, DxfRoundTripKeepsCellsAndOverrides)
{
    const WzSmartPtr<WzDbTable> p = sampleTable();
    WzDbTableImpl* a = tableRec(p.get());
    // A 600-character single-byte text goes as 3 (250), 3 (250), 1 (100).
    const std::string longText(600, 'x');
    a->legacyCells[2][0].value.setString(asciiText(longText));
    for (int version : {23, 27})
    {
        SCOPED_TRACE(version);
        WzDxfGroupFiler f;
        f.setFileVersion(version);
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        f.rewind();
        const WzSmartPtr<WzDbTable> pBack = resident<WzDbTable>();
        ASSERT_EQ(pBack->readDxfFields(&f), eOk);
        const WzDbTableImpl& b = *tableRec(pBack.get());
        ASSERT_EQ(b.legacyCells.length(), 3u);
        EXPECT_EQ(wztest::narrow(b.legacyCells[2][0].valueText()), longText);
        EXPECT_EQ(wztest::narrow(b.legacyCells[1][3].valueText()), "1.3");
        EXPECT_EQ(b.rowHeights.length(), 3u);
        EXPECT_EQ(b.columnWidths[3], 4.5);
        const WzTableLegacyCell& s = b.legacyCells[1][1];
        EXPECT_EQ(s.override_(130)->value.i16, 5);
        EXPECT_EQ(s.override_(136)->value.color.colorIndex(), 1);
        EXPECT_FALSE(s.override_(144)->value.b);
        EXPECT_EQ(s.override_(137), nullptr);
        for (std::int32_t key : {1, 2, 3, 4, 83, 102})
        {
            SCOPED_TRACE(key);
            ASSERT_NE(wzFindTableOverride(b.tableOverrides, key), nullptr);
            EXPECT_TRUE(wzFindTableOverride(b.tableOverrides, key)->value ==
                        wzFindTableOverride(a->tableOverrides, key)->value);
        }
        if (version == 23)
        {
            std::vector<std::pair<int, std::size_t>> pieces;
            for (const WzResBufPtr& g : f.groups())
                if ((g->typeCode() == 1 || g->typeCode() == 3) && g->stringValue().getLength() > 3)
                    pieces.emplace_back(g->typeCode(), std::size_t(g->stringValue().getLength()));
            EXPECT_EQ(pieces, (std::vector<std::pair<int, std::size_t>>{{3, 250}, {3, 250}, {1, 100}}));
        }
    }
}

// Hand-made DXF groups after a blank table's block reference groups.
class TableDxfHostileTest : public TableFilingTest
{
protected:
    template <class Body>
    WzSmartPtr<WzDbTable> readGroups(Body body)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(23);
        const WzSmartPtr<WzDbTable> pBlank = WzDbTable::createObject();
        tableRec(pBlank.get())->m_blockRecordId = tableBlock();
        pBlank->WzDbBlockReference::writeDxfFields(&f);
        f.writeSubclassMarker(WzString(u"AcDbTable"));
        body(f);
        f.rewind();
        const WzSmartPtr<WzDbTable> p = resident<WzDbTable>();
        EXPECT_EQ(p->readDxfFields(&f), eOk);
        return p;
    }
    static void cell(WzDxfGroupFiler& f, const char16_t* text)
    {
        f.writeInt16(171, 1);
        f.writeInt16(175, 1);
        f.writeString(1, WzString(text));
    }
};

// Override values go to the first key still pending in the flag words:
// table bits first for 64 and 63, then border bits; edge groups to the first
// row group with a pending bit.
TEST_F(TableDxfHostileTest, OverrideGroupsFollowThePendingBits)
{
    const WzSmartPtr<WzDbTable> p = readGroups([](WzDxfGroupFiler& f) {
        f.writeInt32(93, 0x20 | 0x80);          // content colour: title, data
        f.writeInt32(94, 0x1 | 0x8 | 0x1000);   // border colours
        f.writeInt32(95, (1 << 7) | (1 << 14)); // lineweights: header inside h., data bottom
        f.writeInt32(96, 1 << 5);               // visibility: title right
        for (std::int16_t index : {3, 4, 5, 6}) f.writeInt16(64, index);
        f.writeInt16(63, 7);
        f.writeInt16(275, 50);
        f.writeInt16(276, 60);
        f.writeInt8(289, 1);
        f.writeInt8(284, 1);  // nothing pending for it
    });
    const WzDbTableImpl& r = *tableRec(p.get());
    const auto colorOf = [&r](std::int32_t key) {
        const WzTableOverride* o = wzFindTableOverride(r.tableOverrides, key);
        return o ? int(o->value.color.colorIndex()) : -1;
    };
    EXPECT_EQ(colorOf(8), 3);   // data rows first
    EXPECT_EQ(colorOf(6), 4);   // then title
    EXPECT_EQ(colorOf(40), 5);  // then the border bits of 64
    EXPECT_EQ(colorOf(52), 6);
    EXPECT_EQ(colorOf(43), 7);  // 63: no table bit pending, border bit 0x8
    const auto int16Of = [&r](std::int32_t key) {
        const WzTableOverride* o = wzFindTableOverride(r.tableOverrides, key);
        return o ? int(o->value.i16) : -1;
    };
    EXPECT_EQ(int16Of(77), 50);  // header group, k = 1
    EXPECT_EQ(int16Of(84), 60);  // data group, k = 2
    const WzTableOverride* hidden = wzFindTableOverride(r.tableOverrides, 105);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->value.b);
    EXPECT_EQ(wzFindTableOverride(r.tableOverrides, 100), nullptr);
    EXPECT_EQ(r.tableOverrideFlags, 0xA0);
    EXPECT_EQ(r.borderColorOverrideFlags, 0x1009);
}

TEST_F(TableDxfHostileTest, GridsTheCellsCannotFillStayBounded)
{
    struct Case
    {
        const char* what;
        bool sizesFirst;
        std::int32_t rows, columns;
        std::uint32_t rowsKept, cellsInFirstRow;
    };
    const Case cases[] = {
        {"huge grid, three cells", true, 100000, 100000, 1, 3},
        {"cells before the sizes", false, 2, 2, 1, 1},
        {"more cells than the grid", true, 1, 2, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDbTable> p = readGroups([&](WzDxfGroupFiler& f) {
            if (c.sizesFirst)
            {
                f.writeInt32(91, c.rows);
                f.writeInt32(92, c.columns);
            }
            cell(f, u"a");
            cell(f, u"b");
            cell(f, u"c");
            if (!c.sizesFirst)
            {
                f.writeInt32(91, c.rows);
                f.writeInt32(92, c.columns);
            }
        });
        const WzDbTableImpl& r = *tableRec(p.get());
        EXPECT_EQ(r.legacyCells.length(), c.rowsKept);
        ASSERT_FALSE(r.legacyCells.isEmpty());
        EXPECT_EQ(r.legacyCells[0].length(), c.cellsInFirstRow);
        if (c.sizesFirst)
        {
            EXPECT_EQ(wztest::narrow(r.legacyCells[0][0].valueText()), "a");
        }
    }
}

// Cells fill the grid row by row in file order; a last row the cells do not
// fill ends in default cells, and a cell past the grid is not kept.
TEST_F(TableDxfHostileTest, CellsFillTheirRowsInFileOrder)
{
    const WzSmartPtr<WzDbTable> p = readGroups([&](WzDxfGroupFiler& f) {
        f.writeInt32(91, 3);
        f.writeInt32(92, 2);
        for (const char16_t* text : {u"a", u"b", u"c", u"d", u"e"}) cell(f, text);
    });
    const WzDbTableImpl& r = *tableRec(p.get());
    ASSERT_EQ(r.legacyCells.length(), 3u);
    const char* expected[3][2] = {{"a", "b"}, {"c", "d"}, {"e", ""}};
    for (std::uint32_t row = 0; row < 3; ++row)
    {
        ASSERT_EQ(r.legacyCells[row].length(), 2u);
        for (std::uint32_t column = 0; column < 2; ++column)
            EXPECT_EQ(wztest::narrow(r.legacyCells[row][column].valueText()), expected[row][column])
                << row << "," << column;
    }
    // Rows of four hold no spare room, the first (grown cell by cell) too.
    const WzSmartPtr<WzDbTable> pWide = readGroups([&](WzDxfGroupFiler& f) {
        f.writeInt32(91, 2);
        f.writeInt32(92, 4);
        for (const char16_t* text : {u"a", u"b", u"c", u"d", u"e", u"f"}) cell(f, text);
    });
    const WzDbTableImpl& wide = *tableRec(pWide.get());
    ASSERT_EQ(wide.legacyCells.length(), 2u);
    for (std::uint32_t row = 0; row < 2; ++row)
    {
        EXPECT_EQ(wide.legacyCells[row].length(), 4u) << row;
        EXPECT_EQ(wide.legacyCells[row].physicalLength(), 4u) << row;
    }
    EXPECT_EQ(wztest::narrow(wide.legacyCells[1][1].valueText()), "f");
    EXPECT_EQ(wztest::narrow(wide.legacyCells[1][3].valueText()), "");
    const WzSmartPtr<WzDbTable> pOver = readGroups([&](WzDxfGroupFiler& f) {
        f.writeInt32(91, 1);
        f.writeInt32(92, 2);
        for (const char16_t* text : {u"a", u"b", u"c"}) cell(f, text);
    });
    const WzDbTableImpl& over = *tableRec(pOver.get());
    ASSERT_EQ(over.legacyCells.length(), 1u);
    ASSERT_EQ(over.legacyCells[0].length(), 2u);
    EXPECT_EQ(wztest::narrow(over.legacyCells[0][1].valueText()), "b");
}

// The DWG record files one row per height and one column per width: a DXF
// table whose 141 or 142 groups are fewer or more than its cells' rows and
// columns reads with as many sizes as the cells (a missing one 0, a spare
// one dropped), so that a DWG write after it keeps every row and column of
// cells and adds none.
TEST_F(TableDxfHostileTest, RowHeightsAndColumnWidthsFollowTheCellsRead)
{
    struct Case
    {
        const char* what;
        std::int32_t rows, columns;
        std::vector<double> heights, widths;
        std::vector<double> heightsKept, widthsKept;
    };
    const Case cases[] = {
        {"a row height missing", 3, 2, {0.5, 0.75}, {2.0, 3.0}, {0.5, 0.75, 0.0}, {2.0, 3.0}},
        {"no row height", 2, 2, {}, {2.0, 3.0}, {0.0, 0.0}, {2.0, 3.0}},
        {"a column width missing", 2, 3, {0.5, 0.75}, {2.0}, {0.5, 0.75}, {2.0, 0.0, 0.0}},
        {"a spare row height", 2, 1, {0.5, 0.75, 1.25}, {2.0}, {0.5, 0.75}, {2.0}},
        {"as many as the cells", 2, 2, {0.5, 0.75}, {2.0, 3.0}, {0.5, 0.75}, {2.0, 3.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDbTable> p = readGroups([&](WzDxfGroupFiler& f) {
            f.writeInt32(91, c.rows);
            f.writeInt32(92, c.columns);
            for (double h : c.heights) f.writeDouble(141, h);
            for (double w : c.widths) f.writeDouble(142, w);
            for (std::int32_t i = 0; i < c.rows * c.columns; ++i)
                cell(f, asciiText(std::to_string(i / c.columns) + "." + std::to_string(i % c.columns)).chars());
        });
        const WzDbTableImpl& r = *tableRec(p.get());
        EXPECT_EQ(std::vector<double>(r.rowHeights.begin(), r.rowHeights.end()), c.heightsKept);
        EXPECT_EQ(std::vector<double>(r.columnWidths.begin(), r.columnWidths.end()), c.widthsKept);
        for (const int version : {23, 27})
        {
            SCOPED_TRACE(version);
            const WzSmartPtr<WzDbTable> pBack = dwgBack(p.get(), version, WzDbFiler::FileFiler);
            const WzDbTableImpl& b = *tableRec(pBack.get());
            EXPECT_EQ(b.numRows, c.rows);
            EXPECT_EQ(b.numColumns, c.columns);
            ASSERT_EQ(b.legacyCells.length(), std::uint32_t(c.rows));
            const std::int32_t last = c.rows - 1;
            ASSERT_EQ(b.legacyCells[last].length(), std::uint32_t(c.columns));
            EXPECT_EQ(wztest::narrow(b.legacyCells[last][c.columns - 1].valueText()),
                      std::to_string(last) + "." + std::to_string(c.columns - 1));
        }
    }
}

// Sizes read without cells (none given, or a cell with no grid counts
// before it) follow the grid the table holds, a new table's single cell,
// once the cells a DWG write files for them (one per height and width)
// outnumber them: fifty heights and forty widths without cells had it write
// two thousand cells (a megabyte of such groups, a billion cells).
TEST_F(TableDxfHostileTest, SizesReadWithoutCellsFollowTheGridHeld)
{
    for (const bool uncounted : {false, true})
    {
        SCOPED_TRACE(uncounted ? "a cell without counts" : "counts and no cell");
        const WzSmartPtr<WzDbTable> p = readGroups([&](WzDxfGroupFiler& f) {
            if (!uncounted)
            {
                f.writeInt32(91, 1000000);
                f.writeInt32(92, 1000000);
            }
            for (int i = 0; i < 50; ++i) f.writeDouble(141, 0.5 + i);
            for (int i = 0; i < 40; ++i) f.writeDouble(142, 2.0 + i);
            if (uncounted) cell(f, u"uncounted");
        });
        const WzDbTableImpl& r = *tableRec(p.get());
        ASSERT_EQ(r.legacyCells.length(), 1u);
        ASSERT_EQ(r.legacyCells[0].length(), 1u);
        EXPECT_EQ(std::vector<double>(r.rowHeights.begin(), r.rowHeights.end()), std::vector<double>{0.5});
        EXPECT_EQ(std::vector<double>(r.columnWidths.begin(), r.columnWidths.end()), std::vector<double>{2.0});
        const WzSmartPtr<WzDbTable> pBack = dwgBack(p.get(), 27, WzDbFiler::FileFiler);
        const WzDbTableImpl& b = *tableRec(pBack.get());
        EXPECT_EQ(b.numRows, 1);
        EXPECT_EQ(b.numColumns, 1);
    }
}

TEST_F(TableDxfHostileTest, NotFiniteNumbersTakeTheirDefaults)
{
    const WzSmartPtr<WzDbTable> p = readGroups([](WzDxfGroupFiler& f) {
        f.writeVector3d(11, WzGeVector3d(kTableNaN, 0.0, 0.0));
        f.writeInt32(91, 1);
        f.writeInt32(92, 2);
        f.writeDouble(141, kTableNaN);
        f.writeDouble(142, std::numeric_limits<double>::infinity());
        f.writeDouble(142, 2.0);
    });
    const WzDbTableImpl& r = *tableRec(p.get());
    EXPECT_TRUE(r.horizontalDirection.isEqualTo(WzGeVector3d::kXAxis));
    ASSERT_EQ(r.rowHeights.length(), 1u);
    EXPECT_EQ(r.rowHeights[0], 0.0);
    EXPECT_EQ(r.columnWidths[0], 0.0);
    EXPECT_EQ(r.columnWidths[1], 2.0);
    WzGeExtents3d e;
    // Zero height: measured as a block reference would be (no block: none).
    EXPECT_NE(p->getGeomExtents(e), eOk);
}

// DWG records built by hand after the block reference's fields.
class TableDwgHostileTest : public TableFilingTest
{
protected:
    template <class Body>
    WzResult readBuilt(WzDbTable* pInto, int version, Body body, WzDbFiler::Kind kind = WzDbFiler::UndoFiler)
    {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        const WzSmartPtr<WzDbTable> pBlank = WzDbTable::createObject();
        pBlank->WzDbBlockReference::writeDwgFields(&w);
        body(w);
        w.closeWrite();
        common_data_test::KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        try
        {
            return pInto->readDwgFields(&r);
        }
        catch (const WzError& e)
        {
            return e.code();
        }
    }
};

TEST_F(TableDwgHostileTest, CountsBeyondTheRecordFailWith83)
{
    struct Case
    {
        const char* what;
        std::int32_t columns, rows;
    };
    const Case cases[] = {
        {"2^31 - 1 rows", 1, 0x7FFFFFFF},
        {"negative columns", -1, 1},
        {"grid past the record", 40000, 40000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDbTable> p = resident<WzDbTable>();
        const WzResult result = readBuilt(p.get(), 25, [&](common_data_test::KindDwgFiler& w) {
            w.writeInt16(22);
            w.writeHardPointerId(WzDbObjectId());
            w.writeVector3d(WzGeVector3d(1.0, 0.0, 0.0));
            w.writeInt32(c.columns);
            w.writeInt32(c.rows);
            for (int i = 0; i < 4; ++i) w.writeDouble(1.0);
        });
        EXPECT_EQ(result, eObjectImproperlyRead);
        EXPECT_LE(tableRec(p.get())->legacyCells.length(), 1u);
    }
    // The newer layout's break counts are checked the same way.
    const WzSmartPtr<WzDbTable> p = resident<WzDbTable>();
    const WzResult result = readBuilt(p.get(), 33, [&](common_data_test::KindDwgFiler& w) {
        // The older rows a non-file filer carries, then the newer ones (an
        // empty content among them) up to the break heights' count.
        w.writeInt16(0);
        w.writeHardPointerId(WzDbObjectId());
        w.writeVector3d(WzGeVector3d(1.0, 0.0, 0.0));
        w.writeInt32(0);
        w.writeInt32(0);
        for (int block = 0; block < 4; ++block) w.writeBool(false);
        w.writeUInt8(0);
        w.writeSoftPointerId(WzDbObjectId());
        w.writeInt32(0);
        w.writeInt32(0);
        const WzDbTableContentPtr pEmpty = WzDbTableContent::createObject();
        WzDbLinkedTableDataImpl::of(pEmpty.get())->writeDwgContentData(&w, true);
        w.writeInt16(41);
        w.writeVector3d(WzGeVector3d(1.0, 0.0, 0.0));
        w.writeInt32(1);
        w.writeInt32(1);
        w.writeInt32(1);
        w.writeDouble(0.5);
        w.writeInt32(0);
        w.writeInt32(0);
        w.writeInt32(0x7FFFFFFF);
    });
    EXPECT_EQ(result, eObjectImproperlyRead);
    // The read got past the content to the break heights.
    EXPECT_EQ(tableRec(p.get())->reservedShort, 41);
    EXPECT_TRUE(tableRec(p.get())->breakHeights.isEmpty());
}

// The embedded content of a newer-layout file: counts its data cannot hold
// and a record that ends inside the content fail with 83, sizing nothing.
TEST_F(TableDwgHostileTest, EmbeddedContentPastTheRecordFailsWith83)
{
    struct Case
    {
        const char* what;
        int version;
        std::int32_t columns; // 0: the record ends before the column count
    };
    const Case cases[] = {
        {"2^31 - 1 columns", 33, 0x7FFFFFFF},
        {"negative columns", 31, -5},
        {"record ends in the content", 29, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDbTable> p = resident<WzDbTable>();
        const WzResult result = readBuilt(
            p.get(), c.version,
            [&](common_data_test::KindDwgFiler& w) {
                w.writeUInt8(0);
                w.writeSoftPointerId(WzDbObjectId());
                w.writeInt32(0);
                if (c.version < 30)
                    w.writeBool(true);
                else
                    w.writeInt32(0);
                w.writeString(WzString(u"name"));
                w.writeString(WzString(u"description"));
                if (c.columns != 0) w.writeInt32(c.columns);
            },
            WzDbFiler::FileFiler);
        EXPECT_EQ(result, eObjectImproperlyRead);
        const WzDbTableImpl* r = tableRec(p.get());
        if (r->content)
        {
            EXPECT_LE(WzDbLinkedTableDataImpl::of(r->content.get())->m_columns.length(), 1u);
        }
    }
}

TEST_F(TableDwgHostileTest, NotFiniteSizesTakeTheirDefaults)
{
    const WzSmartPtr<WzDbTable> p = resident<WzDbTable>();
    // Sizes that are not finite come from files: read as a file record.
    const WzResult result = readBuilt(
        p.get(), 25,
        [&](common_data_test::KindDwgFiler& w) {
            w.writeInt16(22);
            w.writeHardPointerId(WzDbObjectId());
            w.writeVector3d(WzGeVector3d(0.0, 0.0, 0.0));
            w.writeInt32(2);
            w.writeInt32(1);
            w.writeDouble(kTableNaN);
            w.writeDouble(3.0);
            w.writeDouble(-std::numeric_limits<double>::infinity());
            const WzTableLegacyCell cell;
            cell.writeDwg(&w);
            cell.writeDwg(&w);
            for (int block = 0; block < 4; ++block) w.writeBool(false);
        },
        WzDbFiler::FileFiler);
    EXPECT_EQ(result, eOk);
    const WzDbTableImpl& r = *tableRec(p.get());
    EXPECT_TRUE(r.horizontalDirection.isEqualTo(WzGeVector3d::kXAxis))
        << r.horizontalDirection.x << " " << r.horizontalDirection.y << " " << r.horizontalDirection.z;
    EXPECT_EQ(r.columnWidths[0], 0.0);
    EXPECT_EQ(r.columnWidths[1], 3.0);
    EXPECT_EQ(r.rowHeights[0], 0.0);
    EXPECT_EQ(r.legacyCells.length(), 1u);
    EXPECT_EQ(r.legacyCells[0].length(), 2u);
}
// A table record cut short at any byte, in the older layouts (inline cells
// with overrides and typed values) and the newer (embedded content), is
// refused, never taken as read.
TEST_F(TableDwgHostileTest, RecordsCutShortAreRefused)
{
    const WzSmartPtr<WzDbTable> p = sampleTable(2, 2);
    WzDbTableImpl* a = tableRec(p.get());
    a->legacyCells[0][1].value.dataType = 2;
    a->legacyCells[0][1].value.doubleValue = 0.5;
    a->content = WzDbTableContent::createObject();
    a->content->setSize(1, 2);
    a->content->setValue(0, 0, 0, WzValue(asciiText("v")));
    a->content->setValue(0, 1, 0, WzValue(2.5));
    for (int version : {21, 23, 25, 27, 33})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        for (std::uint32_t cut = 0; cut < bytes.length(); ++cut)
        {
            WzUInt8Array part;
            for (std::uint32_t i = 0; i < cut; ++i) part.append(bytes[i]);
            common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
            r.openRead(part);
            const WzSmartPtr<WzDbTable> pBack = resident<WzDbTable>();
            WzResult result = eOk;
            const WzResult thrown = thrownCode([&] { result = pBack->readDwgFields(&r); });
            EXPECT_TRUE(thrown != eOk || result != eOk) << "cut at " << cut << " of " << bytes.length();
        }
    }
}
} // namespace table_filing_test

namespace table_filing_test
{
// The grid's corners as the table's extents give them, before and after a
// matrix: the extents after are those of the corners taken by the matrix,
// and the sizes take the matrix's scale.
TEST_F(TableFilingTest, TransformsCarryTheGridAndScaleItsSizes)
{
    struct Case
    {
        const char* what;
        WzGeMatrix3d m;
        double scale;
        bool mirrors = false;
    };
    const WzGePoint3d about(3.0, -1.0, 0.0);
    WzGeMatrix3d mirror;
    mirror.setToMirroring(WzGePlane(about, WzGeVector3d(1.0, 0.0, 0.0)));
    WzGeMatrix3d doubling;
    doubling.setToScaling(2.0, about);
    const Case cases[] = {
        {"translation", WzGeMatrix3d::translation(WzGeVector3d(5.0, -7.0, 0.0)), 1.0},
        {"quarter turn", WzGeMatrix3d::rotation(std::numbers::pi / 2.0, WzGeVector3d::kZAxis, about), 1.0},
        {"odd turn", WzGeMatrix3d::rotation(0.3, WzGeVector3d::kZAxis, about), 1.0},
        {"scaling by 2", doubling, 2.0},
        {"mirror", mirror, 1.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzDbTable> p = sampleTable(2, 3);
        WzDbTableImpl* r = tableRec(p.get());
        r->m_position = WzGePoint3d(10.0, 20.0, 0.0);
        r->horizontalDirection = WzGeVector3d(0.6, 0.8, 0.0);
        r->legacyCells[1][2].cellType = 2;
        r->legacyCells[1][2].blockScale = 0.5;
        r->breakOptions = 1;
        WzTableBreakHeight height;
        height.offset = WzGeVector3d(1.0, 0.0, 0.0);
        height.height = 4.0;
        r->breakHeights.append(height);
        // Rows downward: the corners along d and across -v.
        const WzGeVector3d d = r->horizontalDirection, v(0.8, -0.6, 0.0);
        r->setTableOverride(3, WzTableOverrideValue::ofInt16(0));
        std::vector<WzGePoint3d> corners = {r->m_position, r->m_position + d * 7.5, r->m_position + d * 7.5 + v * 1.75,
                                            r->m_position + v * 1.75};
        WzGeExtents3d expected;
        if (!c.mirrors)
            for (WzGePoint3d& q : corners) expected.addPoint(q.transformBy(c.m));
        else
        {
            // A mirror keeps the grid readable: it starts at the mirrored
            // position and runs along the mirrored direction, its rows still
            // downward from there (the normal being the mirrored one).
            WzGePoint3d at = r->m_position;
            at.transformBy(c.m);
            WzGeVector3d along = d, normal = WzGeVector3d::kZAxis;
            along.transformBy(c.m);
            normal.transformBy(c.m);
            const WzGeVector3d down = along.crossProduct(normal);
            for (const WzGePoint3d& q : {at, at + along * 7.5, at + along * 7.5 + down * 1.75, at + down * 1.75})
                expected.addPoint(q);
        }
        ASSERT_EQ(p->transformBy(c.m), eOk);
        WzGeExtents3d e;
        ASSERT_EQ(p->getGeomExtents(e), eOk);
        EXPECT_TRUE(e.minPoint().isEqualTo(expected.minPoint(), WzGeTolerance(1e-9, 1e-9)))
            << e.minPoint().x << "," << e.minPoint().y << " vs " << expected.minPoint().x << "," << expected.minPoint().y;
        EXPECT_TRUE(e.maxPoint().isEqualTo(expected.maxPoint(), WzGeTolerance(1e-9, 1e-9)));
        EXPECT_NEAR(p->horizontalDirection().length(), 1.0, 1e-12);
        EXPECT_NEAR(p->width(), 7.5 * c.scale, 1e-12);
        EXPECT_NEAR(p->height(), 1.75 * c.scale, 1e-12);
        EXPECT_NEAR(r->legacyCells[1][1].override_(135)->value.d, 0.3125 * c.scale, 1e-12);
        EXPECT_NEAR(wzFindTableOverride(r->tableOverrides, 4)->value.d, 0.125 * c.scale, 1e-12);
        EXPECT_NEAR(r->legacyCells[1][2].blockScale, 0.5 * c.scale, 1e-12);
        EXPECT_NEAR(r->breakSpacing, 0.99 * c.scale, 1e-12);
        EXPECT_NEAR(r->breakHeights[0].height, 4.0 * c.scale, 1e-12);
    }
    // A matrix that scales one axis only changes nothing.
    const WzSmartPtr<WzDbTable> p = sampleTable(2, 3);
    WzGeMatrix3d stretch;
    stretch.setToScaling(WzGeScale3d(2.0, 1.0, 1.0));
    EXPECT_EQ(p->transformBy(stretch), eCannotTransformByNonUniformScaling);
    EXPECT_DOUBLE_EQ(p->width(), 7.5);
    EXPECT_TRUE(p->horizontalDirection().isEqualTo(WzGeVector3d(0.6, 0.8, 0.0)));
}
} // namespace table_filing_test

namespace table_filing_test
{
class StreamDxfController : public WzDbFilerController
{
};

// One inline cell through the filer: DWG streams are written and read back,
// DXF filers give the cell's groups to its reader from its 171 on, as the
// table's reader does.
void fileCellThrough(WzDbDatabase* pDb, int form, WzDbFiler::Kind kind, int version, const WzTableLegacyCell& from,
                     WzTableLegacyCell& to)
{
    if (form == 0)
    {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(kind, version, pDb);
        w.openWrite(bytes);
        from.writeDwg(&w);
        w.closeWrite();
        common_data_test::KindDwgFiler r(kind, version, pDb);
        r.openRead(bytes);
        to.readDwg(&r);
        EXPECT_LT(r.bitsLeft(), 8u);
        return;
    }
    const auto readCell = [&](WzDbDxfFiler* pFiler) {
        ASSERT_EQ(pFiler->nextGroupCode(), 171);
        const std::int16_t type = pFiler->readInt16();
        to.readDxf(pFiler, type, pDb);
        EXPECT_TRUE(pFiler->atEndOfSubclass());
    };
    if (form == 1)
    {
        WzDxfGroupFiler f;
        f.setDatabase(pDb);
        f.setKind(kind);
        f.setFileVersion(version);
        from.writeDxf(&f, pDb);
        f.rewind();
        readCell(&f);
        return;
    }
    const auto stream = [](const std::string& text) {
        WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        if (!text.empty()) s->writeBytes(text.data(), std::uint32_t(text.size()));
        s->rewind();
        return s;
    };
    const auto run = [&](auto* pWriter, auto* pReader) {
        WzStaticRxObject<StreamDxfController> out;
        out.setStream(stream("").get());
        out.setVersion(version, 0);
        out.setDatabase(pDb);
        pWriter->setController(&out);
        from.writeDxf(pWriter, pDb);
        pWriter->writeInt16(0, 0);
        WzStreamBuf* s = out.stream();
        std::string text(std::size_t(s->size()), '\0');
        s->rewind();
        if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
        WzStaticRxObject<StreamDxfController> in;
        in.setStream(stream(text + (form == 2 ? "0\nEOF\n" : "")).get());
        in.setVersion(version, 0);
        in.setDatabase(pDb);
        pReader->setController(&in);
        readCell(pReader);
    };
    if (form == 2)
    {
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> w, r;
        run(&w, &r);
    }
    else
    {
        WzStaticRxObject<WzDbBinaryDxfFilerImpl> w, r;
        run(&w, &r);
    }
}

std::string cellIdText(const WzDbObjectId& id)
{
    return id.isNull() ? std::string("null") : std::to_string(id.handleRef().value());
}

// Every field of a cell as text; the overrides in key order.
std::string legacyCellState(const WzTableLegacyCell& c)
{
    char text[256];
    std::snprintf(text, sizeof text, "type %d edges %d virtual %d merged %d fit %d spans %d,%d rot %.17g scale %.17g "
                  "word %x ext %x content %s",
                  c.cellType, c.edgeFlags, c.virtualEdgeFlags, c.isMerged, c.isAutoFit, c.mergedWidth,
                  c.mergedHeight, c.rotation, c.blockScale, unsigned(c.overrideFlags), unsigned(c.extendedFlags),
                  cellIdText(c.contentId).c_str());
    std::string s = text;
    const WzTableLegacyValue& v = c.value;
    std::snprintf(text, sizeof text, " value %d,%d,%d,%d,%.17g,", v.valueFlags, v.dataType, v.unitType, v.longValue,
                  v.doubleValue);
    s += text + wztest::narrow(v.text) + "," + wztest::narrow(v.format) + "," + wztest::narrow(v.formattedText) +
         "," + cellIdText(v.id);
    for (const WzTableAttributeValue& a : c.attributeValues)
        s += " attr " + cellIdText(a.attributeDefinitionId) + "/" + std::to_string(a.index) + "/" +
             wztest::narrow(a.text);
    for (std::int32_t key = 130; key <= 147; ++key)
        if (const WzTableOverride* o = c.override_(key))
        {
            const WzTableOverrideValue& x = o->value;
            s += " " + std::to_string(key) + "=" + std::to_string(x.kind) + ":" + std::to_string(x.b) + "," +
                 std::to_string(x.i16) + "," + std::to_string(x.d) + "," + std::to_string(x.color.colorIndex()) +
                 "," + cellIdText(x.id);
        }
    return s;
}

// A text cell (its text in a typed value, every cell override set, every
// edge its own) and a block cell with attribute values, through DWG streams
// of every release and kind and DXF group, ASCII and binary filers: field by
// field, what each carries comes back.
TEST_F(TableFilingTest, LegacyCellFieldsThroughEveryFilerKind)
{
    const WzDbObjectId style = m_pDb->standardTextStyleId();
    const WzDbObjectId block = tableBlock();
    WzCmColor red, blue, green;
    red.setColorIndex(1), blue.setColorIndex(5), green.setColorIndex(3);

    WzTableLegacyCell text;
    text.edgeFlags = 0xF;
    text.isAutoFit = true;
    text.mergedWidth = 3;
    text.mergedHeight = 2;
    text.rotation = 0.5;
    text.overrideFlags = 0x3FFFF | 0x400000;
    text.extendedFlags = 0x40;
    text.value.setString(WzString(u"cell text"));
    text.value.format = WzString(u"%bl2");
    text.value.formattedText = WzString(u"shown");
    text.value.unitType = 2;
    text.setOverride(130, WzTableOverrideValue::ofInt16(5));
    text.setOverride(131, WzTableOverrideValue::ofBool(true));
    text.setOverride(132, WzTableOverrideValue::ofColor(red));
    text.setOverride(133, WzTableOverrideValue::ofColor(blue));
    text.setOverride(134, WzTableOverrideValue::ofId(style));
    text.setOverride(135, WzTableOverrideValue::ofDouble(0.3125));
    for (std::int32_t e = 0; e < 4; ++e)
    {
        text.setOverride(136 + e, WzTableOverrideValue::ofColor(e % 2 ? green : red));
        text.setOverride(140 + e, WzTableOverrideValue::ofInt16(std::int16_t(30 + e)));
        text.setOverride(144 + e, WzTableOverrideValue::ofBool(e % 2 == 0));
    }

    WzTableLegacyCell blockCell;
    blockCell.cellType = 2;
    blockCell.edgeFlags = 0x1;
    blockCell.virtualEdgeFlags = 0x2;
    blockCell.isMerged = true;
    blockCell.rotation = -1.25;
    blockCell.contentId = block;
    blockCell.blockScale = 2.5;
    blockCell.overrideFlags = 0x1 | 0x40 | 0x80;
    blockCell.setOverride(130, WzTableOverrideValue::ofInt16(9));
    blockCell.setOverride(136, WzTableOverrideValue::ofColor(blue));
    blockCell.setOverride(137, WzTableOverrideValue::ofColor(green));
    blockCell.value.dataType = 2;
    blockCell.value.doubleValue = -2.5e-7;
    for (std::int16_t i : {5, 9})
    {
        WzTableAttributeValue a;
        a.attributeDefinitionId = i == 5 ? block : style;
        a.index = i;
        a.text = WzString(i == 5 ? u"first" : u"second");
        blockCell.attributeValues.append(a);
    }

    struct Case
    {
        const char* name;
        int form;  // 0 DWG stream, 1 DXF groups, 2 ASCII DXF, 3 binary DXF
        WzDbFiler::Kind kind;
        int version;
    };
    const Case cases[] = {
        {"R14 file stream", 0, WzDbFiler::FileFiler, 21},   {"2000 file stream", 0, WzDbFiler::FileFiler, 23},
        {"2004 file stream", 0, WzDbFiler::FileFiler, 25},  {"2007 file stream", 0, WzDbFiler::FileFiler, 27},
        {"copy-kind stream", 0, WzDbFiler::CopyFiler, 33},  {"undo-kind stream", 0, WzDbFiler::UndoFiler, 33},
        {"page-kind stream", 0, WzDbFiler::PageFiler, 23},  {"id-kind stream", 0, WzDbFiler::IdFiler, 33},
        {"2000 DXF groups", 1, WzDbFiler::FileFiler, 23},   {"2007 DXF groups", 1, WzDbFiler::FileFiler, 27},
        {"bag groups", 1, WzDbFiler::BagFiler, 33},         {"2000 ASCII DXF", 2, WzDbFiler::FileFiler, 23},
        {"2018 ASCII DXF", 2, WzDbFiler::FileFiler, 33},    {"2018 binary DXF", 3, WzDbFiler::FileFiler, 33},
    };
    // What the case's filer carries of a cell.
    const auto carried = [](WzTableLegacyCell c, const Case& k) {
        const bool typed = k.version >= 27;
        if (!typed)
        {
            // Only a text cell's text, as a string value; no extended flags.
            const WzString shown = c.valueText();
            c.value = WzTableLegacyValue();
            if (c.cellType == 1 && c.contentId.isNull()) c.value.setString(shown);
            c.extendedFlags = 0;
        }
        if (k.form != 0)
        {
            // DXF before typed values files the word as 16 bits; an
            // attribute's index is its place.
            if (!typed) c.overrideFlags = std::uint16_t(c.overrideFlags);
            for (std::uint32_t i = 0; i < c.attributeValues.length(); ++i)
                c.attributeValues[i].index = std::int16_t(i);
        }
        else if (!typed)
            c.overrideFlags &= 0x3FFFF;
        // The cell's own edge groups only: the others are not filed.
        const std::int32_t mask = (c.virtualEdgeFlags | ~c.edgeFlags) & 0xF;
        for (std::int32_t e = 0; e < 4; ++e)
            if (mask & (1 << e))
                for (std::int32_t key : {136 + e, 140 + e, 144 + e}) c.removeOverride(key);
        return c;
    };
    for (const WzTableLegacyCell* pFrom : {&text, &blockCell})
    {
        SCOPED_TRACE(pFrom->cellType);
        ASSERT_NE(legacyCellState(*pFrom), legacyCellState(WzTableLegacyCell())) << "fields left at defaults";
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.name);
            WzTableLegacyCell to;
            ASSERT_EQ(thrownCode([&] { fileCellThrough(m_pDb.get(), k.form, k.kind, k.version, *pFrom, to); }), eOk);
            EXPECT_EQ(legacyCellState(to), legacyCellState(carried(*pFrom, k)));
        }
    }
}
// The 16-bit override word of DXF before typed values comes back as the 16
// bits filed: a right-edge visibility override (0x8000) must not spread into
// the bottom and left edges' bits, which a later DWG save would file as
// hidden borders.
TEST_F(TableFilingTest, SixteenBitOverrideWordIsNotSignExtended)
{
    WzTableLegacyCell cell;
    cell.edgeFlags = 0xF;
    cell.overrideFlags = 0x8000 | 0x1;
    cell.setOverride(130, WzTableOverrideValue::ofInt16(4));
    cell.setOverride(145, WzTableOverrideValue::ofBool(true));
    for (int form : {1, 2, 3})
    {
        SCOPED_TRACE(form);
        WzTableLegacyCell fromDxf;
        ASSERT_EQ(thrownCode([&] { fileCellThrough(m_pDb.get(), form, WzDbFiler::FileFiler, 23, cell, fromDxf); }),
                  eOk);
        EXPECT_EQ(fromDxf.overrideFlags, 0x8001);
        // A DWG save of what was read keeps the other edges without overrides.
        WzTableLegacyCell fromDwg;
        ASSERT_EQ(thrownCode([&] { fileCellThrough(m_pDb.get(), 0, WzDbFiler::FileFiler, 23, fromDxf, fromDwg); }),
                  eOk);
        EXPECT_EQ(fromDwg.overrideFlags, 0x8001);
        EXPECT_EQ(fromDwg.override_(146), nullptr);
        EXPECT_EQ(fromDwg.override_(147), nullptr);
        ASSERT_NE(fromDwg.override_(145), nullptr);
        EXPECT_TRUE(fromDwg.override_(145)->value.b);
    }
}
// Long texts of an older DXF text cell go in pieces; texts of characters
// beyond one byte in the code page, and of pairs of surrogates that straddle
// a piece's end, come back whole.
TEST_F(TableFilingTest, LongCellTextsOfWideCharactersComeBackWhole)
{
    std::u16string wide(600, u'\u4E2D');
    std::u16string pairs = std::u16string(249, u'a');
    for (int i = 0; i < 200; ++i) pairs += u"\U0001F600";
    std::u16string mixed;
    for (int i = 0; i < 300; ++i) mixed += i % 3 ? u"\u00E9" : u"\U00010348";
    for (const std::u16string* pText : {&wide, &pairs, &mixed})
    {
        WzTableLegacyCell cell;
        cell.value.setString(WzString(pText->data(), int(pText->size())));
        for (int form : {1, 2, 3})
            for (int version : {21, 23, 25})
            {
                SCOPED_TRACE(std::to_string(form) + " at " + std::to_string(version));
                WzTableLegacyCell back;
                ASSERT_EQ(thrownCode([&] { fileCellThrough(m_pDb.get(), form, WzDbFiler::FileFiler, version, cell, back); }),
                          eOk);
                EXPECT_TRUE(back.value.text == cell.value.text)
                    << back.value.text.getLength() << " of " << cell.value.text.getLength();
            }
    }
}
} // namespace table_filing_test
