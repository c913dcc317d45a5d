// The table's conversion once after a read: older files give 8-bit cell
// texts and override words of their own, and keep what they cannot hold (the
// content, the break data, typed cell values) in the round-trip record
// "ACAD_XREC_ROUNDTRIP" of the table's extension dictionary. The record is
// applied and both copies of the cells end in agreement.

#include <algorithm>
#include <cmath>
#include <string>

#include "database/filing/WzDwgInController.h"
#include "database/filing/WzDwgStream.h"
#include "database/mtext/WzMTextCodePage.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbOwnerIdUpdateFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableCellLook.h"
#include "database/tablevalues/WzDbDataCell.h"
#include "database/tablevalues/WzDbDataTable.h"
#include "database/tablevalues/WzDbTableGeometry.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
const char16_t* const kTableRoundTripKey = u"ACAD_XREC_ROUNDTRIP";
const char16_t* const kTable2008Section = u"ACAD_ROUNDTRIP_2008_TABLE_ENTITY";
const char16_t* const kTablePre2007Section = u"ACAD_ROUNDTRIP_PRE2007_TABLE";
const char16_t* const kTableCellMarker = u"ACAD_ROUNDTRIP_PRE2007_TABLECELL";

// The break fields a 2008 section gives, the table's defaults until then.
struct TableBreakRecord
{
    std::int32_t breakOptions = 0;
    std::int32_t breakFlowDirection = 1;
    WzArray<WzTableBreakHeight> breakHeights;
    double breakSpacing = 0.99;
    WzArray<WzTableBreakRowRange> breakRowRanges;
    WzDbObjectIdArray fragmentTableIds;
    std::int32_t breakReserved1 = 0;
    std::int32_t breakReserved2 = 0;
};

bool isNamed(const WzResBuf* p, std::int32_t code, const char16_t* name)
{
    return p && p->typeCode() == code && p->stringValue() == WzString(name);
}

WzGeVector3d offsetOf(const WzResBuf* p)
{
    double x = 0.0, y = 0.0, z = 0.0;
    p->point3dValue(x, y, z);
    return WzGeVector3d(x, y, z);
}

class TableLoadConversion
{
public:
    TableLoadConversion(WzDbTable* pTable, WzDbTableImpl& t, int format, int version)
        : m_pTable(pTable), m_t(t), m_format(format), m_version(version), m_pDb(pTable->database())
    {
    }

    void run();

private:
    void report(WzResult code) const
    {
        if (WzDbHostAppServices* pServices = m_pDb ? m_pDb->appServices() : nullptr)
            pServices->warning(m_t.m_id.stub(), code);
    }
    // The object of an id, open for write; null when it opens nothing.
    WzDbObjectPtr openForWrite(const WzDbObjectId& id) const
    {
        WzDbObjectPtr p;
        if (id.isNull() || id.openObject(p, WzDb::kForWrite, false) != eOk) return WzDbObjectPtr();
        return p;
    }
    // A DWG loader still reading the drawing reads the record's content
    // copy and geometry object as objects the record owns (DXF reads every
    // object anyway). Ids of another drawing, erased ones and ones already
    // met are left to the loader's own rule.
    void queueWithLoader(const WzDbObjectId& id) const
    {
        if (m_format != 0 || !m_pDb || id.isNull() || id.isErased() || id.database() != m_pDb) return;
        WzDbDatabaseImpl* pImpl = m_pDb->impl();
        if (auto* pLoader = dynamic_cast<WzDwgFileController*>(pImpl->m_pFilerController))
            pLoader->handleReference(id, WzDb::kHardOwnershipRef);
    }
    bool namesObjectsOfTheirClass(const WzResBuf* p) const;
    void eraseRecord(const WzResBuf* pChain);
    const WzResBuf* readBreakRoundTrip(const WzResBuf* p);
    const WzResBuf* readPre2007RoundTrip(const WzResBuf* p, bool& cellsApplied);
    bool applyCellData(const WzDbObjectId& dataTableId);
    void applyBreaks(bool& applied);
    void applyContent(bool applied);
    void takeOwnershipOfContent(const WzDbObjectId& contentCopyId);

    WzDbTable* m_pTable;
    WzDbTableImpl& m_t;
    int m_format;
    int m_version;
    WzDbDatabase* m_pDb;
    WzDbObjectId m_recordId;
    TableBreakRecord m_breaks;
};

// The 2008 section's content (360) and geometry (361) ids name objects of
// those classes owned by the record, or objects the drawing does not hold.
bool TableLoadConversion::namesObjectsOfTheirClass(const WzResBuf* p) const
{
    bool inSection = false;
    for (; p; p = p->next().get())
    {
        if (p->typeCode() == 102)
        {
            inSection = isNamed(p, 102, kTable2008Section);
            continue;
        }
        if (!inSection || (p->typeCode() != 360 && p->typeCode() != 361)) continue;
        WzDbObjectPtr pObject;
        if (p->objectId(m_pDb).openObject(pObject, WzDb::kForRead, false) != eOk) continue;
        const bool fits = p->typeCode() == 360 ? dynamic_cast<const WzDbTableContent*>(pObject.get()) != nullptr
                                               : dynamic_cast<const WzDbTableGeometry*>(pObject.get()) != nullptr;
        // The copies a save makes belong to the record; another owner makes
        // them some other table's.
        if (!fits || !(pObject->ownerId().isNull() || pObject->ownerId() == m_recordId)) return false;
    }
    return true;
}

// The cell data tables and the geometry object the record owns pass to the
// table, as the objects the content copy owned do: an object left owned by
// the erased record would name an owner the drawing no longer holds. The
// content copy is erased once applied.
void TableLoadConversion::eraseRecord(const WzResBuf* pChain)
{
    WzDbObjectIdArray owned;
    for (const WzResBuf* p = pChain; p; p = p->next().get())
    {
        if (p->typeCode() != 360 && p->typeCode() != 361) continue;
        WzDbObjectPtr pObject;
        const WzDbObjectId id = p->objectId(m_pDb);
        if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk) continue;
        const bool kept = p->typeCode() == 360 ? dynamic_cast<const WzDbDataTable*>(pObject.get()) != nullptr
                                               : dynamic_cast<const WzDbTableGeometry*>(pObject.get()) != nullptr;
        if (kept && pObject->ownerId() == m_recordId) owned.append(id);
    }
    OwnerIdUpdateFiler::setOwnerOf(owned, m_t.m_id);
    if (const WzDbObjectPtr pDict = openForWrite(m_pTable->extensionDictionary()))
        if (auto* pExt = dynamic_cast<WzDbDictionary*>(pDict.get())) pExt->removeByKey(WzString(kTableRoundTripKey));
    if (const WzDbObjectPtr pRecord = openForWrite(m_recordId)) pRecord->erase(true);
    m_pTable->dropEmptyExtensionDictionary();
}

// From the section's 102 item up to the next 102 item (answered) or the end.
const WzResBuf* TableLoadConversion::readBreakRoundTrip(const WzResBuf* p)
{
    TableBreakRecord& b = m_breaks;
    std::int32_t count90 = 0;
    p = p->next().get();
    while (p && p->typeCode() != 102)
    {
        switch (p->typeCode())
        {
        case 360:
            m_t.contentObjectId = p->objectId(m_pDb);
            queueWithLoader(m_t.contentObjectId);
            break;
        case 361:
            m_t.tableGeometryId = p->objectId(m_pDb);
            queueWithLoader(m_t.tableGeometryId);
            break;
        case 70:
        {
            const std::int32_t v = p->int16Value();
            m_t.hasBreakData = v == 2 ? 0 : v;
            break;
        }
        case 90:
            if (m_t.hasBreakData == 0 || count90 == 2)
            {
                // Row ranges: offset, first row, last row each; a missing
                // item ends the list with what was read.
                const std::int32_t n = p->int32Value();
                for (std::int32_t i = 0; i < n; ++i)
                {
                    WzTableBreakRowRange range;
                    const WzResBuf* q = p->next().get();
                    if (!q) return nullptr;
                    if (q->typeCode() == 10) range.offset = offsetOf(q);
                    p = q;
                    if (!(q = p->next().get())) return nullptr;
                    if (q->typeCode() == 90) range.firstRow = q->int32Value();
                    p = q;
                    if (!(q = p->next().get())) return nullptr;
                    if (q->typeCode() == 90) range.lastRow = q->int32Value();
                    p = q;
                    b.breakRowRanges.append(range);
                }
            }
            else if (count90 == 0)
                b.breakOptions = p->int32Value();
            else if (count90 == 1)
                b.breakFlowDirection = p->int32Value();
            ++count90;
            break;
        case 40:
        {
            b.breakSpacing = p->doubleValue();
            const WzResBuf* q = p->next().get();
            if (!q) return nullptr;
            if (q->typeCode() == 90) b.breakReserved1 = q->int32Value();
            p = q;
            if (!(q = p->next().get())) return nullptr;
            if (q->typeCode() == 90) b.breakReserved2 = q->int32Value();
            p = q;
            if (!(q = p->next().get())) return nullptr;
            const std::int32_t n = q->typeCode() == 90 ? q->int32Value() : 0;
            p = q;
            for (std::int32_t i = 0; i < n; ++i)
            {
                WzTableBreakHeight height;
                height.flags = 2;
                if (!(q = p->next().get())) return nullptr;
                if (q->typeCode() == 10) height.offset = offsetOf(q);
                p = q;
                if (!(q = p->next().get())) return nullptr;
                if (q->typeCode() == 40) height.height = q->doubleValue();
                p = q;
                if (!(q = p->next().get())) return nullptr;
                if (q->typeCode() == 90) height.flags = std::uint32_t(q->int32Value());
                p = q;
                b.breakHeights.append(height);
            }
            break;
        }
        case 330: b.fragmentTableIds.append(p->objectId(m_pDb)); break;
        default: break;
        }
        p = p->next().get();
    }
    return p;
}

// From the section's 102 item up to a 102 item that is not the cell marker
// (answered), the 360 item of the applied cells, or the end. Files write
// the marker as group 102; it is also taken as group 2.
const WzResBuf* TableLoadConversion::readPre2007RoundTrip(const WzResBuf* p, bool& cellsApplied)
{
    cellsApplied = false;
    std::int32_t dataType = 0, unitType = 0;
    WzString format;
    std::int32_t rows = -1, columns = -1;
    bool first92 = true;
    auto store = [&](std::int32_t key) { m_t.setTableOverride(key, WzTableOverrideValue::ofFormat(dataType, unitType, format)); };
    p = p->next().get();
    while (p && !(p->typeCode() == 102 && p->stringValue() != WzString(kTableCellMarker)))
    {
        const std::int32_t code = p->typeCode();
        if (code == 102 || (code == 2 && p->stringValue() == WzString(kTableCellMarker)))
        {
            p = p->next().get();
            if (!p) return nullptr;
            if (rows == m_t.numRows && columns == m_t.numColumns)
            {
                if (p->typeCode() != 360) return p;
                const WzDbObjectId dataTableId = p->objectId(m_pDb);
                if (!dataTableId.isNull() && applyCellData(dataTableId))
                {
                    cellsApplied = true;
                    return p;
                }
            }
        }
        else
            switch (code)
            {
            case 90:
                if (rows < 0) rows = p->int32Value();
                break;
            case 91:
                if (columns < 0)
                    columns = p->int32Value();
                else
                    format = WzString(), store(25);
                break;
            case 92:
                if (first92)
                    dataType = p->int32Value(), first92 = false;
                else
                    format = WzString(), store(26);
                break;
            case 94:
            case 96: dataType = p->int32Value(); break;
            case 93:
            case 95:
            case 97: unitType = p->int32Value(); break;
            case 1: format = p->stringValue(), store(24); break;
            case 3: format = p->stringValue(), store(26); break;
            case 2: format = p->stringValue(), store(25); break;
            default: break;
            }
        p = p->next().get();
    }
    return p;
}

// The cells take the rows of the cell data table; false (nothing applied)
// for a table of another shape or an object of another class.
bool TableLoadConversion::applyCellData(const WzDbObjectId& dataTableId)
{
    WzDbObjectPtr pObject;
    if (dataTableId.openObject(pObject, WzDb::kForRead, false) != eOk) return false;
    const auto* pData = dynamic_cast<const WzDbDataTable*>(pObject.get());
    if (!pData)
    {
        report(eNotThatKindOfClass);
        return false;
    }
    const std::int64_t cells = std::int64_t(m_t.numRows) * m_t.numColumns;
    if (pData->numColumns() != 4 || std::int64_t(pData->numRows()) != cells) return false;
    if (std::int64_t(m_t.legacyCells.length()) < m_t.numRows) return false;
    std::uint32_t j = 0;
    for (std::int32_t r = 0; r < m_t.numRows; ++r)
    {
        WzArray<WzTableLegacyCell>& row = m_t.legacyCells[std::uint32_t(r)];
        for (std::int32_t c = 0; c < m_t.numColumns; ++c, ++j)
        {
            if (std::uint32_t(c) >= row.length()) continue;
            const WzDbDataCellPtr pSum = pData->getCellAt(j, 0);
            const WzDbDataCellPtr pFlags = pData->getCellAt(j, 1);
            const WzDbDataCellPtr pExtended = pData->getCellAt(j, 2);
            const WzDbDataCellPtr pValueId = pData->getCellAt(j, 3);
            if (!pSum || !pFlags || !pExtended || !pValueId) continue;
            WzDbObjectPtr pValueObject;
            if (pValueId->getObjectId().openObject(pValueObject, WzDb::kForRead, false) != eOk) continue;
            const auto* pValue = dynamic_cast<const WzDbXrecord*>(pValueObject.get());
            if (!pValue)
            {
                report(eNotThatKindOfClass);
                continue;
            }
            const WzResBufPtr pChain = pValue->dataChain();
            row[std::uint32_t(c)].applyRoundTripData(pSum->getDouble(), pFlags->getInteger(), pExtended->getInteger(),
                                                     pChain.get(), m_pDb);
        }
    }
    return true;
}

// Fragment tables of an earlier save are dropped and the break record
// replaces the table's break fields; without fragments the table keeps its
// own.
void TableLoadConversion::applyBreaks(bool& applied)
{
    applied = false;
    if (m_breaks.fragmentTableIds.isEmpty()) return;
    for (const WzDbObjectId& id : m_breaks.fragmentTableIds)
        if (!wzEraseFragmentTable(m_pTable, id)) report(eInvalidInput);
    m_t.breakOptions = m_breaks.breakOptions;
    m_t.breakFlowDirection = m_breaks.breakFlowDirection;
    m_t.breakHeights = m_breaks.breakHeights;
    m_t.breakSpacing = m_breaks.breakSpacing;
    m_t.breakRowRanges = m_breaks.breakRowRanges;
    m_t.fragmentTableIds.clear();
    m_t.breakReserved1 = m_breaks.breakReserved1;
    m_t.breakReserved2 = m_breaks.breakReserved2;
    applied = true;
}

// Objects the content owns name the table again, when they are unowned or
// were owned by the record or the content copy; others keep their owner.
void TableLoadConversion::takeOwnershipOfContent(const WzDbObjectId& contentCopyId)
{
    WzStaticRxObject<OwnerIdUpdateFiler> collect(m_pDb, m_t.m_id, true);
    WzDbLinkedTableDataImpl::of(m_t.content.get())->writeDwgContentData(&collect, true);
    WzDbObjectIdArray taken;
    for (const WzDbObjectId& id : collect.ownedIds())
    {
        WzDbObjectPtr pOwned;
        if (id.openObject(pOwned, WzDb::kForRead, true) != eOk) continue;
        const WzDbObjectId owner = pOwned->ownerId();
        if (owner.isNull() || owner == m_recordId || owner == contentCopyId || owner == m_t.m_id)
            taken.append(id);
        else
            report(eInvalidInput);
    }
    OwnerIdUpdateFiler::setOwnerOf(taken, m_t.m_id);
}

void TableLoadConversion::applyContent(bool applied)
{
    const WzDbObjectId contentId = m_t.contentObjectId;
    const WzDbObjectPtr pObject = openForWrite(contentId);
    m_t.contentObjectId = WzDbObjectId();
    auto* pCopy = dynamic_cast<WzDbTableContent*>(pObject.get());
    if (!pCopy)
    {
        // Another class: the record's content is not applied.
        if (pObject) report(eNotThatKindOfClass);
        m_t.syncAfterLoad(m_pTable, m_format, m_version);
        return;
    }
    bool copy = true;
    if (since(m_version, WzDwgVersion::R2010) && m_format == 0)
    {
        // The newer layout files the content itself: the record's copy wins
        // only for what that layout's older readers could not show.
        copy = applied;
        if (!copy && m_t.content && m_t.content->numRows() == pCopy->numRows() &&
            m_t.content->numColumns() == pCopy->numColumns())
            for (std::int32_t r = 0; r < pCopy->numRows() && !copy; ++r)
                for (std::int32_t c = 0; c < pCopy->numColumns() && !copy; ++c)
                    copy = pCopy->numContents(r, c) >= 2 ||
                           (pCopy->numContents(r, c) == 1 && pCopy->contentType(r, c, 0) == WzCellContent::kField);
    }
    if (copy)
    {
        m_t.content = wzCopyOfTableContent(pCopy, m_pDb);
    }
    bool geometryMatches = false;
    if (!m_t.tableGeometryId.isNull())
    {
        WzDbObjectPtr pGeometryObject;
        if (m_t.tableGeometryId.openObject(pGeometryObject, WzDb::kForRead, false) == eOk)
        {
            if (const auto* pGeometry = dynamic_cast<const WzDbTableGeometry*>(pGeometryObject.get()))
                geometryMatches = pGeometry->numRows() == m_t.numRows && pGeometry->numColumns() == m_t.numColumns;
            else
            {
                report(eNotThatKindOfClass);
                m_t.tableGeometryId = WzDbObjectId();
            }
        }
    }
    if (applied || m_t.numColumns == 0 || m_t.numRows == 0 || (geometryMatches && m_format != 1))
        m_t.updateLegacyCellsFromContent(false);
    else
        m_t.updateContentFromLegacyCells(m_pTable);
    if (m_t.content) takeOwnershipOfContent(contentId);
    // Only the record's own copy goes: one without owner may be another
    // record's too.
    if (pObject->ownerId() == m_recordId) pObject->erase(true);
    if (m_t.content && m_t.content->tableStyleId().isNull())
    {
        if (m_t.tableStyleId.isNull() && m_pDb) m_t.tableStyleId = m_pDb->currentTableStyleId();
        m_t.content->setTableStyleId(m_t.tableStyleId);
    }
}

void TableLoadConversion::run()
{
    const bool listed = m_pDb && m_pDb->impl()->isInRecomposeList(m_t.m_id);
    if (m_t.numRows != 0 && m_t.numColumns != 0)
    {
        if (before(m_version, WzDwgVersion::R2010) || m_format == 1) m_t.rebuildOverrideFlags();
        if (m_format == 0 && before(m_version, WzDwgVersion::AC1021)) m_t.convertLegacyCellTexts(m_pTable);
    }
    WzDbObjectPtr pDictObject;
    const WzDbObjectId dictId = m_pTable->extensionDictionary();
    const WzDbDictionary* pDict = nullptr;
    if (!dictId.isNull() && dictId.openObject(pDictObject, WzDb::kForRead, false) == eOk)
        pDict = dynamic_cast<const WzDbDictionary*>(pDictObject.get());
    // Another table's dictionary (a repeated handle in a damaged file)
    // holds that table's record.
    const bool ownDictionary = pDict && pDict->ownerId() == m_t.m_id;
    m_recordId = pDict ? pDict->getAt(WzString(kTableRoundTripKey)) : WzDbObjectId();
    pDictObject = WzDbObjectPtr();
    WzDbObjectPtr pRecordObject;
    if (!m_recordId.isNull()) m_recordId.openObject(pRecordObject, WzDb::kForRead, false);
    const auto* pRecord = dynamic_cast<const WzDbXrecord*>(pRecordObject.get());
    if (!pRecord)
    {
        m_t.syncAfterLoad(m_pTable, m_format, m_version);
        return;
    }
    if (!ownDictionary || pRecord->ownerId() != dictId)
    {
        // A record another dictionary owns is that owner's: applying it
        // would erase what it holds.
        report(eInvalidInput);
        m_t.syncAfterLoad(m_pTable, m_format, m_version);
        return;
    }
    const WzResBufPtr pChain = pRecord->dataChain();
    pRecordObject = WzDbObjectPtr();
    if (!namesObjectsOfTheirClass(pChain.get()))
    {
        // A record naming objects of other classes or owners is not this
        // table's: none of it is applied (its fragment ids erase nothing).
        report(eNotThatKindOfClass);
        m_t.syncAfterLoad(m_pTable, m_format, m_version);
        return;
    }

    bool seen2008 = false, seenPre2007 = false, walkEnded = false;
    for (const WzResBuf* p = pChain.get(); p;)
    {
        if (isNamed(p, 102, kTable2008Section))
        {
            p = readBreakRoundTrip(p);
            // A table the save listed has everything in this section.
            if (listed)
            {
                eraseRecord(pChain.get());
                walkEnded = true;
                break;
            }
            seen2008 = true;
        }
        if (isNamed(p, 102, kTablePre2007Section))
        {
            bool cellsApplied = false;
            p = readPre2007RoundTrip(p, cellsApplied);
            if (cellsApplied) m_t.rebuildOverrideFlags();
            seenPre2007 = true;
        }
        if (p) p = p->next().get();
    }
    if (!walkEnded && seenPre2007 && !seen2008) eraseRecord(pChain.get());

    bool applied = false;
    applyBreaks(applied);
    if (!m_t.contentObjectId.isNull())
        applyContent(applied);
    else
        m_t.syncAfterLoad(m_pTable, m_format, m_version);
}
} // namespace

double wzTableTextChecksum(const WzString& text, WzDbDatabase* pDb)
{
    const WzCodePageId page = pDb ? WzCodePageId(pDb->getDWGCODEPAGE()) : WzCodePageId(0);
    const std::string bytes = WzDwgStream::eightBitText(text, page);
    return textChecksum(WzAnsiString(bytes.data(), int(bytes.size()), page));
}

WzDbTableContentPtr wzCopyOfTableContent(WzDbTableContent* pFrom, WzDbDatabase* pDb)
{
    WzStaticRxObject<WzDbDwgCopyFilerForClone> filer(pDb);
    WzDbLinkedTableDataImpl::of(pFrom)->writeDwgContentData(&filer, true);
    filer.seek(0, 0);
    const WzDbTableContentPtr pCopy = WzDbTableContent::createObject();
    WzDbLinkedTableDataImpl::of(pCopy.get())->readDwgContentData(&filer, true);
    return pCopy;
}

void WzTableLegacyCell::applyRoundTripData(double checksum, std::int32_t flags, std::int32_t extended,
                                           const WzResBuf* pData, WzDbDatabase* pDb)
{
    if (std::fabs(wzTableTextChecksum(valueText(), pDb) - checksum) <= 1e-10)
    {
        extendedFlags = extended;
        WzValue v;
        if (pData && v.fromResBuf(pData)) value = wzLegacyValueOf(v);
    }
    // The key bits (the low 18) decide; the files' bits above them may differ.
    if ((flags & 0x3FFFF) == (overrideFlags & 0x3FFFF)) overrideFlags = flags;
}

void WzDbTableImpl::convertLegacyCellTexts(const WzDbTable* pTable)
{
    if (!m_pDatabase) return;
    const WzTableCellLook look(pTable, this);
    for (std::int32_t r = 0; r < look.rows(); ++r)
        for (std::int32_t c = 0; c < look.columns(); ++c)
        {
            WzTableLegacyCell& cell = legacyCells[std::uint32_t(r)][std::uint32_t(c)];
            if (cell.cellType != 1 || !cell.contentId.isNull()) continue;
            try
            {
                const WzString decoded = decodeEightBitTextAgain(cell.valueText(), m_pDatabase, look.textStyle(r, c));
                if (!decoded.isEmpty()) cell.value.setString(decoded);
            }
            catch (const WzError&)
            {
                // A cell whose text does not convert keeps it as read.
            }
        }
}

void WzDbTableImpl::ensureTableGeometry()
{
    if (!tableGeometryId.isNull() || !m_pDatabase) return;
    if (!wzDbClassDesc(WzDbClass::AcDbTableGeometry)) throw WzError(eNotInitializedYet);
    const WzSmartPtr<WzDbTableGeometry> pGeometry = WzDbTableGeometry::createObject();
    // The grid of the records held: counts a file claims past its cells
    // size nothing (memory follows the file).
    const std::uint32_t rows = std::min(std::uint32_t(std::max(0, numRows)), legacyCells.length());
    std::uint32_t widest = 0;
    for (std::uint32_t r = 0; r < rows; ++r) widest = std::max(widest, legacyCells[r].length());
    pGeometry->setSize(rows, std::min(std::uint32_t(std::max(0, numColumns)), widest));
    tableGeometryId = m_pDatabase->addObject(pGeometry.get());
}

void WzDbTableImpl::composeTableForLoad(WzDbTable* pTable, int format, int version)
{
    if (loadConverted) return;
    loadConverted = true;
    try
    {
        TableLoadConversion(pTable, *this, format, version).run();
    }
    catch (const WzError& error)
    {
        // What was read and converted so far stays.
        if (m_pDatabase)
            if (WzDbHostAppServices* pServices = m_pDatabase->appServices()) pServices->warning(m_id.stub(), error.code());
    }
}
