// The table before a save for an older release or DXF: the oldest releases
// get a block reference of the table's block in its place; the others get
// the inline cell records rebuilt from the content and, with the host's
// SAVEROUNDTRIP on, what they cannot hold in the round-trip record: a copy
// of the content with the break data, and for files before 2007 the typed
// value, flags and text checksum of every cell.

#include <algorithm>

#include "database/blockref/WzDbBlockReference.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableCellLook.h"
#include "database/table/WzTableLayout.h"
#include "database/tablevalues/WzDbDataCell.h"
#include "database/tablevalues/WzDbDataTable.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// Items appended one by one to a chain.
class TableChain
{
public:
    // The first item becomes the head; each later one is linked behind the tail, so an append does
    // not walk the chain.
    void add(const WzResBufPtr& p) { m_pTail = m_pTail ? m_pTail->setNextBuffer(p.get()).get() : (m_pHead = p).get(); }
    void addInt(std::int32_t code, std::int32_t v) { add(WzResBuf::newInt32Buffer(code, v)); }
    void addText(std::int32_t code, const WzString& v) { add(WzResBuf::newStringBuffer(code, v)); }
    void addPoint(std::int32_t code, const WzGeVector3d& v) { add(WzResBuf::newPointBuffer(code, v.x, v.y, v.z)); }
    void addId(std::int32_t code, const WzDbObjectId& id)
    {
        const WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setObjectId(id);
        add(p);
    }
    const WzResBufPtr& head() const { return m_pHead; }

private:
    WzResBufPtr m_pHead;
    // Holds no reference of its own: it points into the chain that m_pHead keeps alive.
    WzResBuf* m_pTail = nullptr;
};

// The table becomes a block reference of its block: the reference reads the
// object, entity and reference data the table files before its own fields.
void replaceTableByBlockReference(WzDbTable* pTable)
{
    const WzDbBlockReferencePtr pReference = WzDbBlockReference::createObject();
    WzStaticRxObject<WzDbDwgCopyFilerForClone> filer(pTable->database());
    // Written before the identity moves, while the table still is the object its database knows.
    pTable->writeDwgFields(&filer);
    // Without the rewind the reference would start reading behind the last field the table wrote.
    filer.seek(0, 0);
    pTable->transferIdentityTo(pReference.get(), true, true);
    const WzResult status = pReference->readDwgFields(&filer);
    if (status != eOk) throw WzError(status);
}

// The group codes repeat: 90 stands for options, counts and row numbers, 40 for the spacing and
// the heights. Only the order of the items tells them apart, so an item added, dropped or moved
// here changes the meaning of those behind it.
void writeBreakSection(TableChain& chain, const WzDbTableImpl& t)
{
    // 1 announces the full break data, 2 the short form of a table without break options.
    chain.add(WzResBuf::newInt16Buffer(70, std::int16_t(t.breakOptions != 0 ? 1 : 2)));
    if (t.breakOptions == 0)
    {
        // The short form has the shape of one row range over the whole table: 5 rows give 1, the
        // zero offset, 0 and 4. The row count of the content is preferred to numRows.
        chain.addInt(90, 1);
        chain.addPoint(10, WzGeVector3d());
        chain.addInt(90, 0);
        chain.addInt(90, (t.content ? t.content->numRows() : t.numRows) - 1);
        return;
    }
    chain.addInt(90, t.breakOptions);
    chain.addInt(90, t.breakFlowDirection);
    chain.add(WzResBuf::newDoubleBuffer(40, t.breakSpacing));
    chain.addInt(90, t.breakReserved1);
    chain.addInt(90, t.breakReserved2);
    // Each list is led by its length, so an empty one is written as a single 0.
    chain.addInt(90, std::int32_t(t.breakHeights.length()));
    for (const WzTableBreakHeight& h : t.breakHeights)
    {
        chain.addPoint(10, h.offset);
        chain.add(WzResBuf::newDoubleBuffer(40, h.height));
        chain.addInt(90, std::int32_t(h.flags));
    }
    chain.addInt(90, std::int32_t(t.breakRowRanges.length()));
    for (const WzTableBreakRowRange& range : t.breakRowRanges)
    {
        chain.addPoint(10, range.offset);
        chain.addInt(90, range.firstRow);
        chain.addInt(90, range.lastRow);
    }
    // splitFragmentsIntoTables fills these ids, so the split has to run before this section is
    // written.
    chain.addInt(90, std::int32_t(t.fragmentTableIds.length()));
    for (const WzDbObjectId& id : t.fragmentTableIds) chain.addId(330, id);
}

// The object of an id open for write, its own save conversion run.
void decomposeKeptObject(const WzDbObjectId& id, const WzDbObjectId& ownerId, int format, int version)
{
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
    WzDbObjectId replacementId;
    bool exchangeXData = true;
    static_cast<void>(pObject->decomposeForSave(format, version, replacementId, exchangeXData));
    pObject->setOwnerId(ownerId);
}
} // namespace

// Range 0 stays with this table; each later range that holds rows becomes a table of its own in
// the same block, with the repeated label rows around it. breakRowRanges must be computed
// beforehand. The ids of the new tables are kept for the break section and for their removal at
// the next split.
void WzDbTableImpl::splitFragmentsIntoTables(WzDbTable* pTable)
{
    // The fragments of an earlier save give way to the new ones.
    for (const WzDbObjectId& id : fragmentTableIds) static_cast<void>(wzEraseFragmentTable(pTable, id));
    // Emptied ahead of the early returns, so a call that makes no pieces leaves no ids of erased
    // tables behind.
    fragmentTableIds.clear();
    if (!content || breakRowRanges.length() < 2) return;
    const std::int32_t rows = content->numRows();
    const std::int32_t columns = content->numColumns();
    if (rows <= 0 || columns <= 0) return;
    const WzTableCellLook look(pTable, this);
    std::int32_t top = 0, bottom = 0;
    // The row types are 2 for the title, 4 for the header and 1 for other rows; together with the
    // break options they give the number of label rows to repeat above and below.
    wzTableRepeatedLabelRows(look.rowTypes(), breakOptions, top, bottom);
    top = std::clamp(top, 0, rows);
    // Both label groups together must fit the table: with 5 rows, top 4 and bottom 3, the bottom
    // count becomes 1.
    bottom = std::clamp(bottom, 0, rows - top);
    const WzDbObjectPtr pOwner = pTable->ownerId().openOrThrow(WzDb::kForWrite);
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pOwner.get());
    if (!pBlock) throw WzError(eNotThatKindOfClass);
    const WzDbObjectId styleId = content->tableStyleId();
    // Fragment offsets lie in the plane of the table's normal.
    const WzGeMatrix3d toWorld = WzGeMatrix3d::planeToWorld(m_normal);
    for (std::uint32_t f = 1; f < breakRowRanges.length(); ++f)
    {
        const std::int32_t first = std::max(0, breakRowRanges[f].firstRow);
        const std::int32_t last = std::min(rows - 1, breakRowRanges[f].lastRow);
        // A range beyond the content comes out reversed and makes no piece: with 10 rows, 12 to 15
        // is clamped to 12 and 9.
        if (last < first) continue;
        const WzDbTablePtr pPiece = WzDbTable::createObject();
        WzDbTableImpl* q = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pPiece.get()));
        pPiece->copyPropertiesFrom(pTable);
        static_cast<void>(pPiece->setHorizontalDirection(horizontalDirection));
        pPiece->setNormal(m_normal);
        pBlock->appendEntity(pPiece.get());
        q->tableStyleId = styleId;
        WzGeVector3d offset = breakRowRanges[f].offset;
        offset.transformBy(toWorld);
        // The offset counts from this table's own position, not from the previous fragment.
        pPiece->setPosition(m_position + offset);
        q->content = WzDbTableContent::createObject();
        q->content->setTableStyleId(styleId);
        // With 2 label rows on top, none below and the range 10 to 19, the piece has 12 rows:
        // labels in rows 0 and 1, the range from row 2 on.
        const std::int32_t pieceRows = top + bottom + (last - first + 1);
        pPiece->setSize(pieceRows, columns);
        // Label rows above and below the fragment's own rows.
        constexpr std::uint32_t kCopyOptions = 0xB020000;
        // Without top labels the source range would end at row -1, hence the test.
        if (top > 0) q->content->copyFrom(content.get(), kCopyOptions, WzCellRange{0, 0, top - 1, columns - 1}, 0, 0);
        q->content->copyFrom(content.get(), kCopyOptions, WzCellRange{first, 0, last, columns - 1}, top, 0);
        if (bottom > 0)
            q->content->copyFrom(content.get(), kCopyOptions, WzCellRange{rows - bottom, 0, rows - 1, columns - 1},
                                 top + (last - first + 1), 0);
        // Not new: its close keeps the block it is given here.
        q->clearFlags(WzDbObjectImpl::kNewlyCreated);
        // The cell look used for the block generation reads legacyCells, so they are filled from
        // the new content before the block is built.
        q->updateLegacyCellsFromContent(false);
        static_cast<void>(pPiece->recomputeTableBlock(true));
        fragmentTableIds.append(pPiece->objectId());
    }
}

void WzDbTableImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    WzDbBlockReferenceImpl::decomposeForSave(pObject, format, version);
    auto* pTable = static_cast<WzDbTable*>(pObject);
    WzDbDatabase* pDb = pObject->database();
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    // Without a database or host services the round trip counts as on; the missing database is
    // caught further down, before anything is added to it.
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    // For example, R13 with the round trip on keeps its table in format 0 but gets the block
    // reference in format 1.
    if (before(version, WzDwgVersion::R13) || (format == 1 && before(version, WzDwgVersion::R2000)) ||
        (!roundTrip && before(version, WzDwgVersion::R2004)))
    {
        replaceTableByBlockReference(pTable);
        return;
    }
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    // Refreshed first, because it decides on the fragments here and later helps decide whether the
    // content record is written.
    hasBreakData = (breakOptions & 0x1) != 0 ? 1 : 0;
    if (hasBreakData == 1)
    {
        computeBreakRowRanges(pTable);
        if (breakRowRanges.length() > 1) splitFragmentsIntoTables(pTable);
    }
    // The data table at the end is filled from these inline cells, so they have to be current by
    // then.
    updateLegacyCellsFromContent(true);
    // R2000, for example, stops here in format 1 and goes on to the records in format 0.
    if ((format != 0 && before(version, WzDwgVersion::R2004)) || !roundTrip || !pDb) return;

    const WzString key(u"ACAD_XREC_ROUNDTRIP");
    if (before(version, WzDwgVersion::R2010) || hasBreakData == 1 || format == 1)
    {
        // The save conversion is run on a copy, so the table's own content stays out of it. A
        // table without content gets an empty object, so that the 360 item still has something to
        // name.
        const WzDbTableContentPtr pCopy = content ? wzCopyOfTableContent(content.get(), pDb) : WzDbTableContent::createObject();
        contentObjectId = pDb->addObject(pCopy.get());
        tableGeometryId = WzDbObjectId();
        ensureTableGeometry();
        // Fetched before the two conversions, since its id becomes the owner of both objects.
        const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pObject, key, 1);
        decomposeKeptObject(contentObjectId, pRecord->objectId(), format, version);
        decomposeKeptObject(tableGeometryId, pRecord->objectId(), format, version);
        pDb->impl()->addToRecomposeList(m_id);
        TableChain chain;
        chain.addText(102, WzString(u"ACAD_ROUNDTRIP_2008_TABLE_ENTITY"));
        chain.addId(360, contentObjectId);
        writeBreakSection(chain, *this);
        chain.addId(361, tableGeometryId);
        // This sets the whole chain of the record, so the cell section below has to be appended
        // afterwards.
        pRecord->setDataChain(chain.head().get());
    }
    if (since(version, WzDwgVersion::R2007)) return;

    // Files before 2007 keep no typed values: each cell's value, flags and
    // the checksum of its text go to a data table.
    const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pObject, key, 1);
    TableChain chain;
    chain.addText(102, WzString(u"ACAD_ROUNDTRIP_PRE2007_TABLE"));
    chain.addInt(90, numRows);
    chain.addInt(91, numColumns);
    for (std::int32_t k = 0; k < 3; ++k)
    {
        // Each k has its own flag bit, key and codes: k = 1 tests 0x1000000, looks up key 25 and
        // writes 94, 95 and text code 2. An override left out is therefore recognised by its
        // missing codes.
        if ((tableOverrideFlags & (0x800000 << k)) == 0) continue;
        const WzTableOverride* o = wzFindTableOverride(tableOverrides, 24 + k);
        if (!o) continue;
        chain.addInt(92 + 2 * k, o->value.dataType);
        chain.addInt(93 + 2 * k, o->value.unitType);
        chain.addText(1 + k, o->value.format);
    }
    // Written as group 102, as files hold it; the reader takes 102 and 2.
    chain.addText(102, WzString(u"ACAD_ROUNDTRIP_PRE2007_TABLECELL"));
    const WzSmartPtr<WzDbDataTable> pData = WzDbDataTable::createObject();
    // The column types have to match the four cells set per row below: text checksum, override
    // flags, extended flags and the id of the value record.
    pData->appendColumn(WzDbDataCell::kDouble, WzString());
    pData->appendColumn(WzDbDataCell::kInteger, WzString());
    pData->appendColumn(WzDbDataCell::kInteger, WzString());
    pData->appendColumn(WzDbDataCell::kHardOwnerId, WzString());
    // Added while still empty, because its id is needed for the chain and as the owner of the
    // value records.
    const WzDbObjectId dataId = pDb->addObject(pData.get(), pRecord->objectId());
    chain.addId(360, dataId);
    WzResult status = eOk;
    const WzResBufPtr pOld = pRecord->dataChain(&status);
    if (pOld)
    {
        // Versions before 2007 are also before 2010, so the content section was written above; the
        // new chain is hung behind it to keep both.
        WzResBuf::lastInChain(pOld.get())->setNextBuffer(chain.head().get());
        pRecord->setDataChain(pOld.get());
    }
    else
        pRecord->setDataChain(chain.head().get());
    // The 64-bit comparison makes a negative count give no rows instead of a huge unsigned one. No
    // cell index is stored, so the order counts: with 3 full columns, cell (2, 1) is data row 7.
    for (std::uint32_t r = 0; r < legacyCells.length() && std::int64_t(r) < numRows; ++r)
        for (std::uint32_t c = 0; c < legacyCells[r].length() && std::int64_t(c) < numColumns; ++c)
        {
            const WzTableLegacyCell& cell = legacyCells[r][c];
            // A typed value can take several items, so it goes to a record of its own, owned by
            // the data table, and the row holds just its id.
            const WzSmartPtr<WzDbXrecord> pValue = WzDbXrecord::createObject();
            WzResBufPtr pItems;
            static_cast<void>(wzContentValueOf(cell.value).toResBuf(pItems));
            pValue->setDataChain(pItems.get());
            const WzDbObjectId valueId = pDb->addObject(pValue.get(), dataId);
            WzArray<WzDbDataCellPtr> row;
            for (std::int32_t k = 0; k < 4; ++k) row.append(WzDbDataCell::createInstance());
            row[0]->set(wzTableTextChecksum(cell.valueText(), pDb));
            row[1]->set(std::int32_t(cell.overrideFlags));
            row[2]->set(std::int32_t(cell.extendedFlags));
            row[3]->set(valueId, WzDbDataCell::kHardOwnerId);
            pData->appendRow(row);
        }
}
