// The tables of the test drawings: each loads as a table entity, the older
// layouts' cells and overrides read from DWG equal those of the DXF twin,
// the values of 2000/TS1 are those its listing gives, and every table draws
// the primitives of an INSERT of its stored block.

#include "fileio/DwgLoadFixture.h"
#include "../blockref/BlockRefFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <utility>
#include <vector>

#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzResBuf.h"
#include "geometry/base/WzGeExtents3d.h"

namespace table_drawings_test
{
const WzDbTableImpl* rec(const WzDbTable* p) { return static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(p)); }

WzSmartPtr<WzDbTable> tableAt(WzDbDatabase* pDb, std::uint64_t handle)
{
    WzDbObjectPtr pObject;
    const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(handle));
    if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk) return WzSmartPtr<WzDbTable>();
    return WzSmartPtr<WzDbTable>(dynamic_cast<WzDbTable*>(pObject.get()));
}

// What a draw of the drawable gives, nested drawables drawn into the same log.
struct DrawnCounts
{
    int lines = 0, texts = 0, other = 0;
    std::vector<WzGePoint3d> points;
};

DrawnCounts drawnBy(WzGiDrawable* pDrawable, WzDbDatabase* pDb)
{
    blockref_test::LogWorldDraw wd;
    wd.ctx.pDb = pDb;
    wd.geometry_.pRecurseInto = &wd;
    pDrawable->worldDraw(&wd);
    DrawnCounts out;
    for (const auto& prim : wd.geometry_.prims)
    {
        if (prim.kind == "polyline" && prim.points.size() == 2)
            ++out.lines;
        else if (prim.kind == "text")
            ++out.texts;
        else
            ++out.other;
        out.points.insert(out.points.end(), prim.points.begin(), prim.points.end());
    }
    return out;
}

// An INSERT of the table's block at the table's placement.
DrawnCounts drawnAsInsert(const WzDbTable* pTable, WzDbDatabase* pDb)
{
    const WzDbBlockReferencePtr pInsert = WzDbBlockReference::createObject();
    pInsert->setBlockTableRecord(pTable->blockTableRecord());
    pInsert->setNormal(pTable->normal());
    pInsert->setPosition(pTable->position());
    pInsert->setScaleFactors(pTable->scaleFactors());
    pInsert->setRotation(pTable->rotation());
    return drawnBy(pInsert.get(), pDb);
}

// The DXF of version code 25 and older files the cell override word in 16
// bits (group 177): the bits above 0x3FFFF stay in DWG only.
void expectSameCells(const WzDbTableImpl& a, const WzDbTableImpl& b, bool wideOverrideWord)
{
    const std::int32_t overrideMask = wideOverrideWord ? -1 : 0x3FFFF;
    EXPECT_EQ(a.numRows, b.numRows);
    EXPECT_EQ(a.numColumns, b.numColumns);
    EXPECT_EQ(a.tableOverrideFlags, b.tableOverrideFlags);
    EXPECT_EQ(a.borderColorOverrideFlags, b.borderColorOverrideFlags);
    EXPECT_EQ(a.borderLineweightOverrideFlags, b.borderLineweightOverrideFlags);
    EXPECT_EQ(a.borderVisibilityOverrideFlags, b.borderVisibilityOverrideFlags);
    ASSERT_EQ(a.tableOverrides.length(), b.tableOverrides.length());
    for (const WzTableOverride& o : a.tableOverrides)
    {
        const WzTableOverride* twin = wzFindTableOverride(b.tableOverrides, o.key);
        ASSERT_NE(twin, nullptr) << o.key;
        EXPECT_EQ(twin->value.kind, o.value.kind) << o.key;
    }
    ASSERT_EQ(a.rowHeights.length(), b.rowHeights.length());
    for (std::uint32_t i = 0; i < a.rowHeights.length(); ++i) EXPECT_NEAR(a.rowHeights[i], b.rowHeights[i], 1e-9);
    ASSERT_EQ(a.columnWidths.length(), b.columnWidths.length());
    for (std::uint32_t i = 0; i < a.columnWidths.length(); ++i)
        EXPECT_NEAR(a.columnWidths[i], b.columnWidths[i], 1e-9);
    ASSERT_EQ(a.legacyCells.length(), b.legacyCells.length());
    for (std::uint32_t r = 0; r < a.legacyCells.length(); ++r)
    {
        ASSERT_EQ(a.legacyCells[r].length(), b.legacyCells[r].length());
        for (std::uint32_t c = 0; c < a.legacyCells[r].length(); ++c)
        {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            const WzTableLegacyCell& x = a.legacyCells[r][c];
            const WzTableLegacyCell& y = b.legacyCells[r][c];
            EXPECT_EQ(x.cellType, y.cellType);
            EXPECT_EQ(x.edgeFlags, y.edgeFlags);
            EXPECT_EQ(x.isMerged, y.isMerged);
            EXPECT_EQ(x.mergedWidth, y.mergedWidth);
            EXPECT_EQ(x.mergedHeight, y.mergedHeight);
            EXPECT_EQ(x.overrideFlags & overrideMask, y.overrideFlags & overrideMask);
            EXPECT_EQ(x.overrides.length(), y.overrides.length());
            EXPECT_EQ(wztest::narrow(x.valueText()), wztest::narrow(y.valueText()));
        }
    }
}

class TableDrawingsTest : public DwgLoadFixture
{
};

// 2000/TS1: handle 236 in DWG and DXF, against the values its listing gives.
TEST_F(TableDrawingsTest, Ts1HoldsWhatItsListingGives)
{
    const std::string base = testdata() + "/drawings/2000/TS1";
    const WzDbDatabasePtr pDwg = sharedRead(base + ".dwg");
    const WzDbDatabasePtr pDxf = sharedRead(base + ".dxf");
    const WzSmartPtr<WzDbTable> pTable = tableAt(pDwg.get(), 0x236);
    const WzSmartPtr<WzDbTable> pTwin = tableAt(pDxf.get(), 0x236);
    ASSERT_TRUE(pTable);
    ASSERT_TRUE(pTwin);
    for (const WzDbTable* p : {pTable.get(), pTwin.get()})
    {
        EXPECT_EQ(p->numRows(), 3);
        EXPECT_EQ(p->numColumns(), 5);
        EXPECT_NEAR(p->width(), 12.5, 1e-9);
        EXPECT_NEAR(p->height(), 1.17333, 1e-5);
        EXPECT_NEAR(p->rowHeight(0), 0.45333, 1e-5);
        EXPECT_NEAR(p->rowHeight(1), 0.36, 1e-9);
        EXPECT_NEAR(p->rowHeight(2), 0.36, 1e-9);
        EXPECT_TRUE(p->horizontalDirection().isEqualTo(WzGeVector3d(1.0, 0.0, 0.0)));
        EXPECT_NEAR(p->position().x, 24.0239, 1e-4);
        EXPECT_NEAR(p->position().y, -4.93614, 1e-5);
        EXPECT_EQ(p->position().z, 0.0);
        EXPECT_NEAR(p->horzCellMargin(), 0.06, 1e-12);
        EXPECT_NEAR(p->vertCellMargin(), 0.06, 1e-12);
        EXPECT_EQ(p->flowDirection(), 0);
        EXPECT_EQ(rec(p)->breakFlowDirection, 1);
        EXPECT_EQ(rec(p)->breakSpacing, 0.99);
        const WzDbObjectPtr pStyle = p->tableStyle().open(WzDb::kForRead);
        ASSERT_TRUE(pStyle);
        EXPECT_EQ(wztest::narrow(pStyle->dynamicClass()->className()), "AcDbTableStyle");
        EXPECT_EQ(wztest::narrow(rec(p)->legacyCells[0][0].valueText()), "some text");
        EXPECT_EQ(rec(p)->legacyCells[0][0].mergedWidth, 5);
        EXPECT_EQ(wztest::narrow(rec(p)->legacyCells[1][0].valueText()), "some texst");
        // The table enters the drawing's extents with its grid.
        WzGeExtents3d e;
        ASSERT_EQ(p->getGeomExtents(e), eOk);
        EXPECT_NEAR(e.maxPoint().x - e.minPoint().x, 12.5, 1e-9);
        EXPECT_NEAR(e.maxPoint().y, p->position().y, 1e-9);
    }
    expectSameCells(*rec(pTable.get()), *rec(pTwin.get()), false);
    EXPECT_EQ(rec(pTable.get())->tableValueFlags, rec(pTwin.get())->tableValueFlags);
    // A later save of the drawing as DXF holds the same cells.
    {
        const WzDbDatabasePtr pLater = sharedRead(testdata() + "/drawings/2018/TS1.dxf");
        const WzSmartPtr<WzDbTable> pLaterTwin = tableAt(pLater.get(), 0x236);
        ASSERT_TRUE(pLaterTwin);
        SCOPED_TRACE("2018/TS1.dxf");
        expectSameCells(*rec(pTable.get()), *rec(pLaterTwin.get()), false);
        EXPECT_EQ(rec(pTable.get())->tableValueFlags, rec(pLaterTwin.get())->tableValueFlags);
    }
    EXPECT_EQ(pTable->tableStyle().handleRef(), pTwin->tableStyle().handleRef());
    const DrawnCounts drawn = drawnBy(pTable.get(), pDwg.get());
    EXPECT_EQ(drawn.lines, 11);
    EXPECT_EQ(drawn.texts, 2);
    const DrawnCounts asInsert = drawnAsInsert(pTable.get(), pDwg.get());
    EXPECT_EQ(asInsert.lines, drawn.lines);
    EXPECT_EQ(asInsert.texts, drawn.texts);
    ASSERT_EQ(asInsert.points.size(), drawn.points.size());
    for (std::size_t i = 0; i < drawn.points.size(); ++i) EXPECT_TRUE(drawn.points[i].isEqualTo(asInsert.points[i]));
}

// The table content a DXF table's "ACAD_XREC_ROUNDTRIP" record names (the
// handle after "ACAD_ROUNDTRIP_2008_TABLE_ENTITY"); null when there is none.
WzDbTableContentPtr roundTripContentOf(const WzDbTable* pTable, WzDbDatabase* pDb)
{
    WzDbObjectPtr pObject;
    const WzDbObjectId dictId = pTable->extensionDictionary();
    if (dictId.isNull() || dictId.openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbTableContentPtr();
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pObject.get());
    const WzDbObjectId recordId = pDict ? pDict->getAt(WzString(u"ACAD_XREC_ROUNDTRIP")) : WzDbObjectId();
    if (recordId.isNull() || recordId.openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbTableContentPtr();
    const WzSmartPtr<WzDbXrecord> pRecord = tryCast<WzDbXrecord>(pObject.get());
    bool named = false;
    for (WzResBufPtr p = pRecord ? pRecord->dataChain() : WzResBufPtr(); p; p = p->next())
    {
        if (p->typeCode() == 102 || (p->typeCode() >= 1 && p->typeCode() <= 9))
            named = p->stringValue() == WzString(u"ACAD_ROUNDTRIP_2008_TABLE_ENTITY");
        else if (named && p->typeCode() == 360)
        {
            if (p->objectId(pDb).openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbTableContentPtr();
            return tryCast<WzDbTableContent>(pObject.get());
        }
    }
    return WzDbTableContentPtr();
}

// A cell content's value as text; a value flagged as holding nothing, of
// any data type, reads as the empty text.
std::string contentText(const WzValue& v)
{
    if (v.valueFlags() & WzValue::kFlagNoContent) return "";
    switch (v.dataType())
    {
    case WzValue::kDataString: return wztest::narrow(v.stringValue());
    case WzValue::kDataDouble: return std::to_string(v.doubleValue());
    case WzValue::kDataLong: return std::to_string(v.longValue());
    default: return "type " + std::to_string(v.dataType());
    }
}

// The contents of a cell that show something: type and text each. The
// embedded content of the 2018 save keeps empty value contents in cells
// where the round-trip record has none, so empty ones are left out.
std::vector<std::string> shownContents(const WzDbTableContent* p, std::int32_t row, std::int32_t column)
{
    std::vector<std::string> out;
    for (std::int32_t k = 0; k < p->numContents(row, column); ++k)
    {
        const std::int32_t type = p->contentType(row, column, k);
        const std::string text = type == WzCellContent::kValue ? contentText(p->value(row, column, k)) : "";
        if (type != WzCellContent::kValue || !text.empty()) out.push_back(std::to_string(type) + " " + text);
    }
    return out;
}

// The grid, sizes, merged ranges and cell texts of two contents agree.
void expectSameContent(const WzDbTableContent* pA, const WzDbTableContent* pB)
{
    const WzDbLinkedTableDataImpl* a = WzDbLinkedTableDataImpl::of(pA);
    const WzDbLinkedTableDataImpl* b = WzDbLinkedTableDataImpl::of(pB);
    ASSERT_EQ(pA->numRows(), pB->numRows());
    ASSERT_EQ(pA->numColumns(), pB->numColumns());
    ASSERT_EQ(a->m_mergedRanges.length(), b->m_mergedRanges.length());
    for (std::uint32_t i = 0; i < a->m_mergedRanges.length(); ++i)
    {
        EXPECT_EQ(a->m_mergedRanges[i].m_minRow, b->m_mergedRanges[i].m_minRow);
        EXPECT_EQ(a->m_mergedRanges[i].m_maxColumn, b->m_mergedRanges[i].m_maxColumn);
    }
    for (std::int32_t column = 0; column < pA->numColumns(); ++column)
        EXPECT_NEAR(pA->columnWidth(column), pB->columnWidth(column), 1e-9);
    int texts = 0;
    for (std::int32_t row = 0; row < pA->numRows(); ++row)
    {
        EXPECT_NEAR(pA->rowHeight(row), pB->rowHeight(row), 1e-9);
        for (std::int32_t column = 0; column < pA->numColumns(); ++column)
        {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            const std::vector<std::string> shown = shownContents(pA, row, column);
            EXPECT_EQ(shown, shownContents(pB, row, column));
            texts += int(shown.size());
        }
    }
    EXPECT_GT(texts, 0);
}

// A table read from DXF keeps its cells inline; loading gives it a content,
// so the cell interface edits it, and the edit reaches the inline records
// on close while the other cells keep their texts and merges.
TEST_F(TableDrawingsTest, ADxfTableIsEditedThroughItsCells)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/TS1.dxf");
    ASSERT_TRUE(pDb);
    WzSmartPtr<WzDbTable> pRead = tableAt(pDb.get(), 0x236);
    ASSERT_TRUE(pRead);
    const WzDbObjectId id = pRead->objectId();
    const WzArray<WzArray<WzTableLegacyCell>> before = rec(pRead.get())->legacyCells;
    ASSERT_EQ(before.length(), 3u);
    pRead = WzSmartPtr<WzDbTable>();
    {
        WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
        auto* pTable = static_cast<WzDbTable*>(pObject.get());
        EXPECT_EQ(pTable->cellType(2, 1), 1);
        pTable->setTextString(2, 1, WzString(u"edited"));
        WzCmColor red;
        red.setColorIndex(1);
        pTable->setBackgroundColor(2, 1, red);
        pTable->setContentColor(2, 1, red);
        pTable->setGridColor(2, 1, 1u, red);
    }
    WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    const WzDbTableImpl* p = rec(static_cast<const WzDbTable*>(pObject.get()));
    ASSERT_EQ(p->legacyCells.length(), before.length());
    for (std::uint32_t r = 0; r < before.length(); ++r)
        for (std::uint32_t c = 0; c < before[r].length(); ++c)
        {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            const WzTableLegacyCell& cell = p->legacyCells[r][c];
            EXPECT_EQ(wztest::narrow(cell.valueText()),
                      r == 2 && c == 1 ? std::string("edited") : wztest::narrow(before[r][c].valueText()));
            // Colours come back as overrides only where they were set.
            const bool edited = r == 2 && c == 1;
            EXPECT_EQ(cell.hasOverride(132), edited || before[r][c].hasOverride(132));
            EXPECT_EQ(cell.hasOverride(133), edited || before[r][c].hasOverride(133));
            EXPECT_EQ(cell.hasOverride(131), before[r][c].hasOverride(131) || edited);
            if (edited)
            {
                // The style leaves data rows unfilled: the fill is switched on.
                EXPECT_FALSE(cell.override_(131)->value.b);
                EXPECT_EQ(cell.override_(132)->value.color.colorIndex(), 1);
                // The top edge is the cell's own now.
                ASSERT_TRUE(cell.hasOverride(136));
                EXPECT_EQ(cell.override_(136)->value.color.colorIndex(), 1);
                EXPECT_NE(cell.edgeFlags & 1, 0);
                EXPECT_NE(cell.overrideFlags & (1 << 6), 0);
            }
            else
            {
                // The cell above shares the edited top edge: the content's
                // grid cascade gives its bottom edge the same colour.
                const bool above = r == 1 && c == 1;
                if (above)
                {
                    ASSERT_TRUE(cell.hasOverride(138));
                    EXPECT_EQ(cell.override_(138)->value.color.colorIndex(), 1);
                }
                for (std::int32_t key = 136; key <= 147; ++key)
                {
                    if (!(above && key == 138))
                    {
                        EXPECT_EQ(cell.hasOverride(key), before[r][c].hasOverride(key)) << key;
                    }
                }
            }
            EXPECT_EQ(cell.isMerged, before[r][c].isMerged);
            EXPECT_EQ(cell.mergedWidth, before[r][c].mergedWidth);
        }
}

// Table 4F2 of the examples: every release loads it as a table that draws
// its stored block; the older layouts equal their DXF twin's cells.
TEST_F(TableDrawingsTest, ExampleTablesMatchTheirTwinsAndDrawTheirBlock)
{
    for (const char* year : {"2000", "2004", "2007", "2010", "2013", "2018"})
    {
        SCOPED_TRACE(year);
        const std::string base = testdata() + "/drawings/example_" + year;
        const WzDbDatabasePtr pDwg = sharedRead(base + ".dwg");
        const WzDbDatabasePtr pDxf = sharedRead(base + ".dxf");
        const WzSmartPtr<WzDbTable> pTable = tableAt(pDwg.get(), 0x4F2);
        const WzSmartPtr<WzDbTable> pTwin = tableAt(pDxf.get(), 0x4F2);
        ASSERT_TRUE(pTable);
        ASSERT_TRUE(pTwin);
        EXPECT_EQ(pTable->blockTableRecord().handleRef(), pTwin->blockTableRecord().handleRef());
        EXPECT_TRUE(pTable->position().isEqualTo(pTwin->position(), WzGeTolerance(1e-9, 1e-9)));
        EXPECT_EQ(pTwin->numRows(), 20);
        EXPECT_EQ(pTwin->numColumns(), 9);
        const bool older = std::string(year) < "2010";
        // The newer layout's records come from its content on loading and
        // must equal what the DXF twin files as inline records.
        expectSameCells(*rec(pTable.get()), *rec(pTwin.get()), !older || std::string(year) == "2007");
        // The DXF twin (and an older layout's DWG) build their content from
        // the inline records on loading: it shows what the DWG's content
        // shows, and each text cell carries the checksum of its text.
        ASSERT_TRUE(rec(pTwin.get())->content);
        expectSameContent(rec(pTwin.get())->content.get(), rec(pTable.get())->content.get());
        const WzTableLegacyCell& first = rec(pTwin.get())->legacyCells[0][0];
        EXPECT_EQ(rec(pTwin.get())->content->customDataValue(0, 0, WzString(u"ACAD_ROUNDTRIP_2008_CELL_CHECKSUM")).doubleValue(),
                  textChecksumWide(first.valueText()));
        if (!older)
        {
            // The newer layout embeds the content the twin keeps in its
            // round-trip record, and the table record reads to its end. The
            // twin's load applied that record's copy to its own content and
            // dropped the record.
            ASSERT_TRUE(rec(pTable.get())->content);
            EXPECT_FALSE(roundTripContentOf(pTwin.get(), pDxf.get()));
            const WzDbTableContentPtr pTwinContent = rec(pTwin.get())->content;
            ASSERT_TRUE(pTwinContent);
            EXPECT_EQ(pTwinContent->numRows(), 20);
            EXPECT_EQ(pTwinContent->numColumns(), 9);
            expectSameContent(rec(pTable.get())->content.get(), pTwinContent.get());
            for (const auto& [name, count] : summarizeDrawing(pDwg.get()).m_incompleteByClass)
                EXPECT_NE(name, "ACAD_TABLE") << count;
            // Loading rebuilt the inline records from the content.
            EXPECT_EQ(pTable->numRows(), 20);
            EXPECT_EQ(pTable->numColumns(), 9);
            EXPECT_NEAR(pTable->width(), 9 * 63.5, 1e-6);
        }
        const DrawnCounts drawn = drawnBy(pTable.get(), pDwg.get());
        EXPECT_EQ(drawn.lines, 32);
        EXPECT_EQ(drawn.texts, 7);
        const DrawnCounts twinDrawn = drawnBy(pTwin.get(), pDxf.get());
        EXPECT_EQ(twinDrawn.lines, drawn.lines);
        EXPECT_EQ(twinDrawn.texts, drawn.texts);
        WzGeExtents3d e, twinExtents;
        ASSERT_EQ(pTable->getGeomExtents(e), eOk);
        ASSERT_EQ(pTwin->getGeomExtents(twinExtents), eOk);
        // The grid of the DXF twin lies within the block's extents of the DWG.
        EXPECT_NEAR(twinExtents.maxPoint().x - twinExtents.minPoint().x, 9 * 63.5, 1e-6);
    }
    // The 2000 binary DXF holds the same table.
    const WzDbDatabasePtr pBinary = sharedRead(testdata() + "/drawings/example_2000.dxfb");
    const WzDbDatabasePtr pAscii = sharedRead(testdata() + "/drawings/example_2000.dxf");
    const WzSmartPtr<WzDbTable> pFromBinary = tableAt(pBinary.get(), 0x4F2);
    ASSERT_TRUE(pFromBinary);
    expectSameCells(*rec(pFromBinary.get()), *rec(tableAt(pAscii.get(), 0x4F2).get()), true);
}

// A cell of TS1's table given the drawing's own block, fitted: the close
// step regenerates the stored block, which now holds one reference to that
// block inside the cell's margins, and the older record follows.
TEST_F(TableDrawingsTest, ABlockGivenToACellOfADrawingShowsInsideTheCell)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/TS1.dxf");
    ASSERT_TRUE(pDb);
    const WzDbObjectId block = pDb->getObjectId(false, WzDbHandle(0x157));
    ASSERT_FALSE(block.isNull());
    WzDbObjectId id;
    {
        const WzSmartPtr<WzDbTable> pRead = tableAt(pDb.get(), 0x236);
        ASSERT_TRUE(pRead);
        id = pRead->objectId();
    }
    {
        WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbTable*>(pObject.get())->setBlockTableRecordId(2, 1, block, true);
    }
    WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    const auto* pTable = static_cast<const WzDbTable*>(pObject.get());
    const WzTableLegacyCell& cell = rec(pTable)->legacyCells[2][1];
    EXPECT_EQ(cell.cellType, 2);
    EXPECT_EQ(cell.contentId, block);
    EXPECT_TRUE(cell.isAutoFit);
    WzArray<WzGePoint3d> inner;
    inner.setLogicalLength(4);
    pTable->getCellExtents(2, 1, false, inner);
    WzGeExtents3d room;
    for (const WzGePoint3d& q : inner) room.addPoint(q);
    // The rows and columns kept their sizes.
    EXPECT_NEAR(pTable->rowHeight(2), 0.36, 1e-9);
    EXPECT_NEAR(pTable->columnWidth(1), 2.5, 1e-9);
    int shown = 0;
    WzDbObjectPtr pBlockObject = pTable->blockTableRecord().openOrThrow(WzDb::kForRead);
    const auto* pBlock = static_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity = it->objectId().openOrThrow(WzDb::kForRead);
        const auto* pReference = dynamic_cast<const WzDbBlockReference*>(pEntity.get());
        if (!pReference || pReference->blockTableRecord() != block) continue;
        ++shown;
        WzGeExtents3d box;
        ASSERT_EQ(pReference->getGeomExtents(box), eOk);
        box.transformBy(pTable->blockTransform());
        for (const WzGePoint3d& q : {box.minPoint(), box.maxPoint()})
        {
            EXPECT_GE(q.x, room.minPoint().x - 1e-6);
            EXPECT_LE(q.x, room.maxPoint().x + 1e-6);
            EXPECT_GE(q.y, room.minPoint().y - 1e-6);
            EXPECT_LE(q.y, room.maxPoint().y + 1e-6);
        }
        // Fitted: it touches the margins across or along.
        EXPECT_TRUE(std::fabs(box.maxPoint().x - box.minPoint().x - (room.maxPoint().x - room.minPoint().x)) < 1e-6 ||
                    std::fabs(box.maxPoint().y - box.minPoint().y - (room.maxPoint().y - room.minPoint().y)) < 1e-6);
    }
    EXPECT_EQ(shown, 1);
}

// The step after the load opens only the tables the readers noted: a drawing
// without tables costs it nothing, and none is left noted for a later read.
TEST_F(TableDrawingsTest, TheStepAfterTheLoadOpensOnlyTables)
{
    struct Case
    {
        const char* drawing;
        std::uint32_t tables;
    };
    const Case cases[] = {
        {"sample_2000.dxf", 0}, {"2018/Line.dwg", 0}, {"2000/TS1.dxf", 1}, {"2000/TS1.dwg", 1}, {"example_2018.dwg", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drawing);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + c.drawing);
        ASSERT_TRUE(pDb);
        EXPECT_EQ(pDb->impl()->m_loadCounts.m_tablesSynced, c.tables);
        EXPECT_TRUE(pDb->impl()->m_tablesToSync.isEmpty());
    }
}
} // namespace table_drawings_test
namespace table_drawings_test
{
// The override word of a cell follows the keys it holds: key q is bit
// q - 130, a stale bit of a key it no longer holds goes, and the bits
// above the keys (the files' own) stay.
TEST(TableLegacyCellTest, OverrideWordFollowsTheHeldKeys)
{
    struct Case
    {
        std::vector<std::int32_t> keys;
        std::int32_t before;
        std::int32_t expected;
    };
    for (const Case& c : {Case{{}, 0x3FFFF, 0}, Case{{130}, 0, 0x1}, Case{{135, 134}, 0x40000, 0x40030},
                          Case{{147, 136}, 0x20, 0x20040}, Case{{129, 148}, 0x40001, 0x40000}})
    {
        WzTableLegacyCell cell;
        cell.overrideFlags = c.before;
        for (std::int32_t key : c.keys) cell.setOverride(key, WzTableOverrideValue::ofInt16(1));
        cell.rebuildOverrideFlags();
        EXPECT_EQ(cell.overrideFlags, c.expected) << c.keys.size() << " " << c.before;
    }
}

// The table's flag words follow its override keys by range; a cell's word
// takes its own keys and, for an edge it shares, the keys its neighbour
// holds for the opposite edge; the files' bits above the keys stay.
TEST(TableLegacyCellTest, OverrideWordsFollowTableKeysAndSharedEdges)
{
    WzDbTableImpl table;
    for (std::int32_t key : {1, 26, 42, 75, 101, 200}) table.setTableOverride(key, WzTableOverrideValue::ofBool(true));
    table.resizeLegacyCells(2, 2);
    WzTableLegacyCell& left = table.legacyCells[0][0];
    WzTableLegacyCell& right = table.legacyCells[0][1];
    WzTableLegacyCell& below = table.legacyCells[1][1];
    left.setOverride(137, WzTableOverrideValue::ofInt16(1));      // right colour, stored for the shared edge
    right.edgeFlags = right.virtualEdgeFlags = 8;                 // its left edge lives on the left cell
    right.setOverride(135, WzTableOverrideValue::ofDouble(0.5));
    right.overrideFlags = 0x40000 | 0x3FFFF;                      // a stale word over the file's own bit
    below.edgeFlags = 1;                                          // an own edge, not shared: no bit from above
    below.setOverride(144, WzTableOverrideValue::ofBool(false));
    table.rebuildOverrideFlags();
    EXPECT_EQ(table.tableOverrideFlags, (1 << 0) | (1 << 25));
    EXPECT_EQ(table.borderColorOverrideFlags, 1 << 2);
    EXPECT_EQ(table.borderLineweightOverrideFlags, 1 << 5);
    EXPECT_EQ(table.borderVisibilityOverrideFlags, 1 << 1);
    EXPECT_EQ(left.overrideFlags, 1 << 7);
    EXPECT_EQ(right.overrideFlags, 0x40000 | (1 << 5) | (1 << 9));
    EXPECT_EQ(below.overrideFlags, 1 << 14);
}

// TS1.dxf with cells of its table (by index, row by row over its 5
// columns) turned into block cells whose older records hold the given
// groups after their own (CRLF as the file).
std::string ts1WithBlockCells(const std::vector<std::pair<int, std::string>>& cells)
{
    std::string text = wztest::readTestFileString(std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf");
    const std::size_t table = text.find("ACAD_TABLE\r\n  5\r\n236\r\n");
    EXPECT_NE(table, std::string::npos);
    // From the last cell back, so that earlier cells keep their place.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
    {
        std::size_t at = table;
        for (int cell = 0; cell <= it->first; ++cell) at = text.find("\r\n171\r\n", at + 1);
        const std::size_t type = at + 7;
        EXPECT_EQ(text.substr(type, 8), "     1\r\n");
        text[type + 5] = '2';
        const std::size_t rotation = text.find("\r\n145\r\n", type);
        const std::size_t after = text.find("\r\n", rotation + 7) + 2;
        std::string crlf;
        for (char ch : it->second) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        text.insert(after, crlf);
    }
    return text;
}

// Older block cells a damaged DXF may hold: blocks of no use to a cell (model
// space, the table's own block, the table, a layer, a handle of nothing), and
// the drawing's block at extreme scales and turns with attribute values
// naming anything, more of them claimed than given. The load ends with the
// table's stored block, model space and the drawing's block as they were,
// and regenerations end with finite sizes.
TEST_F(TableDrawingsTest, HostileOlderBlockCellsLoadBounded)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wz-table-blockcell-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Cells of the last row, (2, 0) .. (2, 4).
    const std::vector<std::pair<int, std::string>> unusable = {
        {10, "340\n1F\n144\n2.0\n"}, {11, "340\n237\n"}, {12, "340\n236\n174\n1\n"}, {13, "340\n10\n174\n1\n"},
        {14, "340\nFFFFF\n174\n1\n"}};
    const std::vector<std::pair<int, std::string>> extreme = {
        {11, "340\n157\n144\n-3.0\n145\n1e300\n"},
        {12, "340\n157\n144\n1e300\n174\n1\n"},
        {13, "340\n157\n144\n1e300\n"},
        {14, "340\n157\n179\n 32000\n331\n236\n300\nx\n331\n1F\n300\ny\n331\nFFFFF\n300\nz\n331\n157\n300\nw\n"}};
    for (const bool shows : {false, true})
    {
        SCOPED_TRACE(shows);
        const auto& cells = shows ? extreme : unusable;
        const std::filesystem::path path = folder / "hostile.dxf";
        {
            std::ofstream out(path, std::ios::binary);
            out << ts1WithBlockCells(cells);
        }
        const WzDbDatabasePtr pDb = read(path.string());
        ASSERT_TRUE(pDb);
        const auto entitiesOf = [&](std::uint64_t handle) {
            std::vector<std::uint64_t> out;
            WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(handle)).openOrThrow(WzDb::kForRead);
            const auto* pBlock = static_cast<const WzDbBlockTableRecord*>(pObject.get());
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
                out.push_back(it->objectId().handleRef().value());
            return out;
        };
        const std::vector<std::uint64_t> model = entitiesOf(0x1F), some = entitiesOf(0x157);
        // The stored block as read: 11 lines and 2 texts.
        EXPECT_EQ(entitiesOf(0x237).size(), 13u);
        const WzSmartPtr<WzDbTable> pRead = tableAt(pDb.get(), 0x236);
        ASSERT_TRUE(pRead);
        EXPECT_EQ(pRead->blockTableRecord(), pDb->getObjectId(false, WzDbHandle(0x237)));
        for (const auto& cell : cells)
        {
            const std::int32_t r = cell.first / 5, c = cell.first % 5;
            EXPECT_EQ(pRead->cellType(r, c), 2) << cell.first;
            if (shows)
            {
                EXPECT_EQ(pRead->blockTableRecordId(r, c).handleRef().value(), 0x157u) << cell.first;
            }
            EXPECT_TRUE(std::isfinite(pRead->blockScale(r, c))) << cell.first;
        }
        const WzDbObjectId id = pRead->objectId();
        // Regenerations end, with a clear error at worst for a block that
        // does not open, and leave the blocks the cells name as they were.
        for (int pass = 0; pass < 2; ++pass)
        {
            WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
            auto* pTable = static_cast<WzDbTable*>(pObject.get());
            try
            {
                EXPECT_EQ(pTable->recomputeTableBlock(true), eOk);
            }
            catch (const WzError& e)
            {
                EXPECT_FALSE(shows) << int(e.code());
            }
            WzGeExtents3d box;
            pTable->getGeomExtents(box);
            EXPECT_TRUE(std::isfinite(box.maxPoint().x - box.minPoint().x) &&
                        std::isfinite(box.maxPoint().y - box.minPoint().y));
            for (std::int32_t r = 0; r < pTable->numRows(); ++r) EXPECT_TRUE(std::isfinite(pTable->rowHeight(r)));
            for (std::int32_t c = 0; c < pTable->numColumns(); ++c) EXPECT_TRUE(std::isfinite(pTable->columnWidth(c)));
        }
        EXPECT_EQ(entitiesOf(0x1F), model);
        EXPECT_EQ(entitiesOf(0x157), some);
    }
    std::filesystem::remove_all(folder);
}
} // namespace table_drawings_test
