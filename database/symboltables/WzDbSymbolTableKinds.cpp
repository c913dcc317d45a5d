// The table kinds that change a few operations of the base table (layer,
// text style, registered application, dimension style, UCS, view, viewport)
// and the small record kinds filed here (registered application, UCS, the
// text style's shape-file rule).

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableKinds.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/versions/WzDwgVersion.h"

const char16_t* WzDbRegAppTableImpl::tableName() const { return u"APPID"; }
const char16_t* WzDbUCSTableImpl::tableName() const { return u"UCS"; }
const char16_t* WzDbTextStyleTableImpl::tableName() const { return u"STYLE"; }
const char16_t* WzDbViewportTableImpl::tableName() const { return u"VPORT"; }
const char16_t* WzDbViewTableImpl::tableName() const { return u"VIEW"; }

namespace
{
bool kindIsA(const WzRxClass* pClass, const WzRxClass* pBase)
{
    return pClass && pBase && pClass->isDerivedFrom(pBase);
}

// A style id list of a DXF file holds at most this many ids (group 71).
constexpr std::int32_t kMaxDimStyleIds = 255;

// Counts the finding as found either way, but as fixed only when fix is true. Callers report
// before they repair, so the fixed count is raised just ahead of the change itself.
void reportTableFinding(WzAuditInfo* pAudit, const WzDbObject* pTable, const WzString& value,
                        const WzString& validation, const WzString& defaultText, bool fix)
{
    pAudit->reportError(pTable, value, validation, defaultText);
    pAudit->errorsFound(1);
    if (fix) pAudit->errorsFixed(1);
}

// The default record named at entry 0: created (reported with createdMessage)
// when missing, moved to entry 0 (reported with movedMessage) when elsewhere.
// Without a report both fixes happen silently.
template <class MakeRecord>
void ensureDefaultRecord(WzDbSymbolTable* pTable, WzAuditInfo* pAudit, const WzString& name,
                         std::uint32_t createdMessage, std::uint32_t movedMessage, MakeRecord makeRecord)
{
    // With no audit the call always repairs. With one, the audit decides: a check-only run reports
    // what it finds and leaves the table unchanged.
    const bool fix = pAudit ? pAudit->fixErrors() : true;
    auto* pImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    if (pTable->getAt(name, true).isNull())
    {
        if (pAudit)
            reportTableFinding(pAudit, pTable, WzString(messageText(createdMessage)), WzString(messageText(eInvalid)),
                               WzString(messageText(eCreated)), fix);
        if (fix)
        {
            // The table may be open for read only, so it is upgraded just before the first change.
            // A check-only audit therefore never takes the table for write.
            if (!pTable->isWriteEnabled()) pTable->upgradeOpen();
            const WzSmartPtr<WzDbSymbolTableRecord> pRecord = makeRecord();
            pRecord->setName(name);
            pTable->add(pRecord.get());
        }
    }
    // Looked up again because the block above may have just added the record. The id is still null
    // when the record is missing and nothing may be fixed, and the call then ends with only the
    // first finding. A record created in a table that already has others can land after entry 0;
    // the same call then also reports it as misplaced and moves it.
    const WzDbObjectId id = pTable->getAt(name, true);
    if (id.isNull() || (pImpl->m_recordIds.length() > 0 && pImpl->m_recordIds[0] == id)) return;
    if (pAudit)
        reportTableFinding(pAudit, pTable, formatMessageArgs(movedMessage, int(pImpl->entryOf(id))),
                           formatMessageArgs(eNotInteger, 0), formatMessageArgs(eSetToInteger, 0), fix);
    if (!fix) return;
    // Needed a second time: when the record already existed but stood at the wrong entry, the
    // upgrade above never ran.
    if (!pTable->isWriteEnabled()) pTable->upgradeOpen();
    pTable->moveToFront(id);
}
} // namespace

// Accepts the record class itself and classes derived from it. A null class is refused, because
// kindIsA tests both pointers first. The UCS and text style checks below work the same way.
bool WzDbRegAppTableImpl::isValidRecordClass(const WzRxClass* pClass) const
{
    return kindIsA(pClass, WzDbRegAppTableRecord::desc());
}
bool WzDbUCSTableImpl::isValidRecordClass(const WzRxClass* pClass) const
{
    return kindIsA(pClass, WzDbUCSTableRecord::desc());
}
bool WzDbTextStyleTableImpl::isValidRecordClass(const WzRxClass* pClass) const
{
    return kindIsA(pClass, WzDbTextStyleTableRecord::desc());
}

// --- layer table ---------------------------------------------------------------------------

void WzDbLayerTableImpl::audit(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    // The general table audit runs first, so the check for layer 0 works on the entries it leaves
    // behind.
    WzDbSymbolTableImpl::audit(pObject, pAudit);
    // Without an audit no layer is created or moved here. This differs from ensureAcadApplication,
    // which passes a null audit on and so repairs silently.
    if (!pAudit) return;
    ensureDefaultRecord(
        static_cast<WzDbSymbolTable*>(pObject), pAudit, WzString(u"0"), eLayer0Missing, eLayer0HasInvalidIndex,
        [&]
        {
            // Runs only when layer 0 is missing and may be fixed. The name is not set here, since
            // ensureDefaultRecord sets it before adding the record.
            WzDbLayerTableRecordPtr pLayer = WzDbLayerTableRecord::createObject();
            // The new layer's plot style name is the default entry of the
            // database's plot style names (made when missing).
            if (WzDbDatabase* pDb = pObject->database())
            {
                // If the opened object is not a dictionary with a default entry, the cast gives
                // null and the new layer keeps the plot style name id it was created with.
                const WzDbObjectPtr pNames = pDb->plotStyleNameDictionaryId(true).open(WzDb::kForRead);
                if (const auto* pDefaults = dynamic_cast<const WzDbDictionaryWithDefault*>(pNames.get()))
                    pLayer->setPlotStyleNameId(pDefaults->defaultId());
            }
            return WzSmartPtr<WzDbSymbolTableRecord>(pLayer);
        });
}

// --- registered application table ----------------------------------------------------------

void ensureAcadApplication(WzDbSymbolTable* pRegApps, WzAuditInfo* pAudit)
{
    if (!pRegApps) return;
    pRegApps->requireReadOpen();
    // Same path as layer 0: a missing ACAD record is created and one found elsewhere is moved to
    // entry 0. A null audit is allowed and makes both repairs silent.
    // WzDbRegAppTableRecord::subErase guards the database's ACAD record from the other side by
    // refusing to erase it.
    ensureDefaultRecord(pRegApps, pAudit, WzString(u"ACAD"), eRegAppACADMissing, eRegAppACADHasInvalidIndex, [] {
        return checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbRegAppTableRecord().get());
    });
}

// --- text style table ----------------------------------------------------------------------

bool WzDbTextStyleTableImpl::needsUniqueName(const WzDbSymbolTableRecord* pRecord) const
{
    // A null record is answered with the general rule, that names must be unique. A record of
    // another class throws, because the cast below is valid only for text style records.
    if (!pRecord) return true;
    if (!hasProtocol<WzDbTextStyleTableRecord>(pRecord))
        throw WzError_NotThatKindOfClass(pRecord->dynamicClass(), WzDbTextStyleTableRecord::desc());
    return !static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord))->isShapeFile();
}

// Shape-file records take their own path past the base table's add, in keeping with
// needsUniqueName, which exempts them from unique names. Other text styles go through the base add
// unchanged.
WzDbObjectId WzDbTextStyleTableImpl::addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord)
{
    if (!hasProtocol<WzDbTextStyleTableRecord>(pRecord))
        throw WzError_NotThatKindOfClass(pRecord->dynamicClass(), WzDbTextStyleTableRecord::desc());
    // Write access is required before the two paths part, so a shape-file record meets the same
    // check as an ordinary style.
    pTable->requireWriteOpen(true, true);
    auto* pStyle = static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
    if (!pStyle->isShapeFile()) return WzDbSymbolTableImpl::addRecord(pTable, pRecord);
    WzDbDatabase* pDb = pTable->database();
    if (!pDb) throw WzError(eNoDatabase);
    // A record that already has an id keeps it and only gets this table as its owner. One without
    // an id is added to the database, which gives it an id with the table as owner. Adding it
    // again in the first case would give one object two ids.
    WzDbObjectId id = pRecord->objectId();
    if (!id.isNull())
        pRecord->setOwnerId(pTable->objectId());
    else
        id = pDb->addObject(pRecord, pTable->objectId());
    m_recordIds.append(id);
    return id;
}

// --- dimension style table -----------------------------------------------------------------

WzDbObjectId WzDbDimStyleTableImpl::addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord)
{
    // Checked before the base add, so a record of the wrong kind throws while both the record ids
    // and the style ids are still untouched.
    if (!hasProtocol<WzDbDimStyleTableRecord>(pRecord))
        throw WzError_NotThatKindOfClass(pRecord->dynamicClass(), WzDbDimStyleTableRecord::desc());
    // The base add comes first because it supplies the id. If it throws, nothing is appended to
    // m_styleIds.
    const WzDbObjectId id = WzDbSymbolTableImpl::addRecord(pTable, pRecord);
    m_styleIds.append(id);
    return id;
}

namespace
{
// Undo and page records carry the style id list after the empty one a file
// has: the list is not written to files, and a record would lose it.
bool holdsStyleIds(const WzDbDwgFiler* pFiler)
{
    return carriesHeldState(pFiler->kind());
}
} // namespace

WzResult WzDbDimStyleTableImpl::readDwgKindFields(WzDbSymbolTable*, WzDbDwgFiler* pFiler)
{
    // Versions before R2000 have no style id list in the stream, so nothing is read and m_styleIds
    // stays as it was. The writer makes the matching test; the two must agree or the reads that
    // follow would be out of step.
    if (before(pFiler->fileVersion(), WzDwgVersion::R2000)) return eOk;
    // An 8-bit count bounds the list; it grows as ids are read.
    const std::uint8_t count = pFiler->readUInt8();
    // Ids are gathered in a local list and assigned at the end, so a read that throws leaves the
    // table's old list in place.
    WzDbObjectIdArray ids;
    for (std::uint32_t i = 0; i < count; ++i) ids.append(pFiler->readHardPointerId());
    if (holdsStyleIds(pFiler))
    {
        // The second list has a 32-bit count, so it can exceed the 255 ids an 8-bit count allows.
        // For three held ids the writer gives a byte 0, then the count 3, then the ids: the first
        // loop reads none and this one reads all three.
        const std::int32_t held = pFiler->readInt32();
        if (held < 0) throw WzError_DwgObjectImproperlyRead();
        for (std::int32_t i = 0; i < held; ++i) ids.append(pFiler->readHardPointerId());
    }
    m_styleIds = ids;
    return eOk;
}

void WzDbDimStyleTableImpl::writeDwgKindFields(const WzDbSymbolTable*, WzDbDwgFiler* pFiler) const
{
    if (!since(pFiler->fileVersion(), WzDwgVersion::R2000)) return;
    // The zero byte is written for files as well as for held state, because the reader expects a
    // count from R2000 on in both cases.
    pFiler->writeUInt8(0);
    if (!holdsStyleIds(pFiler)) return;
    pFiler->writeInt32(std::int32_t(m_styleIds.length()));
    for (std::uint32_t i = 0; i < m_styleIds.length(); ++i) pFiler->writeHardPointerId(m_styleIds[i]);
}

void WzDbDimStyleTableImpl::readDxfKindFields(WzDbSymbolTable*, WzDbDxfFiler* pFiler)
{
    // Without the subclass marker the data belongs to something else, and the current list is
    // kept.
    if (!pFiler->atSubclassData(WzString(u"AcDbDimStyleTable"))) return;
    // Group 71 announces the length; the list grows only with the 340s read,
    // so a hostile count sizes nothing.
    std::int32_t announced = 0;
    std::uint32_t next = 0;
    WzDbObjectIdArray ids;
    while (!pFiler->atEndOfFile() && !pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 71)
        {
            const std::int32_t value = pFiler->readInt16();
            // A count of 300 becomes 255 and one of -4 becomes 0. The loop after it only shortens:
            // if three 340 groups came before a 71 of 2, the third id is dropped, while a 71 that
            // comes before the ids removes nothing.
            announced = value < 0 ? 0 : std::min(value, kMaxDimStyleIds);
            while (ids.length() > std::uint32_t(announced)) ids.removeLast();
        }
        else if (code == 340)
        {
            const WzDbObjectId id = pFiler->readObjectId();
            if (next < ids.length())
                ids[next] = id;
            else
                ids.append(id);
            ++next;
        }
    }
    // Reached only after the whole section is read. A section with no 340 group leaves the list
    // empty.
    m_styleIds = ids;
}

void WzDbDimStyleTableImpl::writeDxfKindFields(const WzDbSymbolTable*, WzDbDxfFiler* pFiler) const
{
    // Only the marker is written, with no 71 or 340 groups, so reading this output back gives an
    // empty style id list.
    if (since(pFiler->fileVersion(), WzDwgVersion::R2000)) pFiler->writeString(100, WzString(u"AcDbDimStyleTable"));
}

// --- text style record's shape-file rule -------------------------------------------------

int WzDbTextStyleTableRecordImpl::firstInvalidCharacter(const WzString& name, bool anonymousAllowed) const
{
    // For a shape file -1 reports no invalid character, whatever the name holds. Other styles
    // follow the base rule.
    return isShapeFile() ? -1 : WzDbSymbolTableRecordImpl::firstInvalidCharacter(name, anonymousAllowed);
}

// --- registered application record ---------------------------------------------------------

namespace
{
// The rows of WzDbRegAppTableRecord.fields.def and of
// WzDbUCSTableRecord.fields.def as visits.
#define WZ_ROWS RegAppFieldRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbRegAppTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"
// WZ_ROWS and WZ_ROWS_TABLE get new values here, which the preprocessor accepts only if the
// include above has undefined them. Each pair of defines must therefore stay directly before its
// own include.
#define WZ_ROWS UcsFieldRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbUCSTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

void WzDbRegAppTableRecordImpl::readDwgKindFields(WzDbObject*, WzDbDwgFiler* pFiler)
{
    // Reading and writing go through the same row type, so a field added to the row table changes
    // both directions together.
    wzfields::readDwgRows(pFiler, *this, RegAppFieldRows{});
}

void WzDbRegAppTableRecordImpl::writeDwgKindFields(const WzDbObject*, WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, *this, RegAppFieldRows{});
}

// --- UCS record ------------------------------------------------------------------------------

void WzDbUCSTableRecordImpl::OrthographicOrigins::readDwg(WzDbDwgFiler* pFiler, WzDbUCSTableRecordImpl& record)
{
    // The stream holds a 16-bit count, then for each entry a 16-bit type and a point, in the order
    // writeDwg gives them. A zero or negative count reads no entries.
    const std::int16_t count = pFiler->readInt16();
    // Entries are appended as they are read; the count reserves nothing.
    for (std::int16_t i = 0; i < count; ++i)
    {
        OrthographicOrigin entry;
        entry.m_type = pFiler->readInt16();
        const WzGePoint3d origin = pFiler->readPoint3d();
        wzfields::toTriple(entry.m_origin, origin.x, origin.y, origin.z);
        record.m_orthographicOrigins.append(entry);
    }
}

void WzDbUCSTableRecordImpl::OrthographicOrigins::writeDwg(WzDbDwgFiler* pFiler, const WzDbUCSTableRecordImpl& record)
{
    pFiler->writeInt16(std::int16_t(record.m_orthographicOrigins.length()));
    for (const OrthographicOrigin& entry : record.m_orthographicOrigins)
    {
        pFiler->writeInt16(entry.m_type);
        pFiler->writePoint3d(wzfields::pointOfTriple(entry.m_origin));
    }
}

void WzDbUCSTableRecordImpl::OrthographicOrigins::writeDxf(WzDbDxfFiler* pFiler, const WzDbUCSTableRecordImpl& record)
{
    const int version = pFiler->fileVersion();
    // For AC1013 and AC1014, unless the filer wants default values, groups 79 and 146 are left out
    // when zero. Other versions write both every time. An elevation of 0.0 is thus absent from a
    // plain AC1014 file but present in a later one.
    const bool onlyNonZero = (version == WzDwgVersion::AC1013 || version == WzDwgVersion::AC1014) && !pFiler->wantsDefaultValues();
    if (!onlyNonZero || record.m_orthographicType != 0) pFiler->writeInt16(79, record.m_orthographicType);
    if (!onlyNonZero || record.m_elevation != 0.0) pFiler->writeDouble(146, record.m_elevation);
    // The base UCS id depends only on the type being non-zero, not on the version or on the wish
    // for default values.
    if (record.m_orthographicType != 0) pFiler->writeObjectId(346, record.m_baseUcsId);
    for (const OrthographicOrigin& entry : record.m_orthographicOrigins)
    {
        // The type must come before its origin: readDxfKindGroup starts an entry at 71 and gives a
        // following 13 to the last entry started.
        pFiler->writeInt16(71, entry.m_type);
        pFiler->writePoint3d(13, wzfields::pointOfTriple(entry.m_origin));
    }
}

void WzDbUCSTableRecordImpl::readDwgKindFields(WzDbObject*, WzDbDwgFiler* pFiler)
{
    // OrthographicOrigins::readDwg appends, so without this reset reading into a record that
    // already has entries would keep the old ones in front of the new.
    m_orthographicOrigins.setLogicalLength(0);
    wzfields::readDwgRows(pFiler, *this, UcsFieldRows{});
}

void WzDbUCSTableRecordImpl::writeDwgKindFields(const WzDbObject*, WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, *this, UcsFieldRows{});
}

// A DXF read gives the orthographic origins whole.
void WzDbUCSTableRecordImpl::startDxfKindGroups(WzDbObject*, WzDbDxfFiler*) { m_orthographicOrigins.setLogicalLength(0); }

void WzDbUCSTableRecordImpl::readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode)
{
    // The row table has first claim on each group. Only groups it does not take reach the switch,
    // which handles the repeating pairs of type and origin.
    if (wzfields::readDxfGroupRows(pFiler, groupCode, *this, UcsFieldRows{})) return;
    switch (groupCode)
    {
    case 71:
    {
        OrthographicOrigin entry;
        entry.m_type = pFiler->readInt16();
        // The entry is stored at once with its initial origin and keeps that if no 13 follows
        // before the next 71.
        m_orthographicOrigins.append(entry);
        break;
    }
    case 13:
    {
        // The point is read before the list is checked, so a stray origin's value is consumed and
        // the filer can go on to the next group.
        const WzGePoint3d origin = pFiler->readPoint3d();
        if (m_orthographicOrigins.isEmpty())
        {
            // A stray origin before any type: reported and skipped, the
            // record keeps loading.
            if (WzDbFilerController* pController = pFiler->controller(); pController && pController->auditInfo())
            {
                WzDbAuditInfo* pAudit = pController->auditInfo();
                pAudit->reportError(pRecord, WzString(messageText(std::uint32_t(eBadDxfSequence))),
                                    WzString(messageText(eInvalid)), WzString(messageText(eIgnored)));
                // Counted as fixed without asking the audit, because skipping the group is itself
                // the remedy. With no controller or no audit info, the group is skipped without a
                // report.
                pAudit->errorsFound(1);
                pAudit->errorsFixed(1);
            }
            break;
        }
        // The origin goes to the latest entry. For the groups 71, 13, 71, 13 each point lands with
        // the type just before it; a second 13 in a row would overwrite the first.
        wzfields::toTriple(m_orthographicOrigins[m_orthographicOrigins.length() - 1].m_origin, origin.x, origin.y,
                           origin.z);
        break;
    }
    default: break;
    }
}

void WzDbUCSTableRecordImpl::writeDxfKindFields(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, *this, UcsFieldRows{});
}

void WzDbUCSTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    // R12 DXF has the origin and the axes.
    static constexpr const char* kR12Order[] = {"m_origin", "m_xAxis", "m_yAxis"};
    // The ranks are computed at compile time from the row table's DXF places and the three names
    // above. Those strings must match the field names in the row table.
    static constexpr auto kRanks = wzfields::r12Ranks(UcsFieldRows::kDxfPlaces, UcsFieldRows::kDxfRank, kR12Order);
    wzfields::writeR12DxfTable(pFiler, *this, UcsFieldRows{}, kRanks);
}

// --- registered application and UCS records -------------------------------------------------

WZ_DB_DEFINE_MEMBERS(WzDbRegAppTableRecord, WzDbSymbolTableRecord, AcDbRegAppTableRecord)
WZ_DB_DEFINE_MEMBERS(WzDbUCSTableRecord, WzDbSymbolTableRecord, AcDbUCSTableRecord)

WzDbRegAppTableRecord::WzDbRegAppTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept
    : WzDbSymbolTableRecord(pImpl)
{
}

// Refuses to erase the record that the database holds as its ACAD application and leaves the
// record unchanged. Other records go on to the base class, as does undoing an erase, which is not
// checked here.
WzResult WzDbRegAppTableRecord::subErase(bool erasing)
{
    if (erasing)
    {
        const WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(this);
        WzDbDatabase* pDb = pImpl->m_pDatabase;
        // The null id test matters: a record without an id would otherwise match a database whose
        // own ACAD id is null.
        if (pDb && !pImpl->m_id.isNull() && pImpl->m_id == pDb->acadRegAppId()) return eObjectCantBeErased;
    }
    return WzDbSymbolTableRecord::subErase(erasing);
}

WzDbUCSTableRecord::WzDbUCSTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept : WzDbSymbolTableRecord(pImpl) {}

namespace
{
// The getters below reach the data through this helper, so the record is checked to be open for
// read before a field is touched.
const WzDbUCSTableRecordImpl* ucsImplOf(const WzDbUCSTableRecord* pRecord)
{
    return static_cast<const WzDbUCSTableRecordImpl*>(pRecord->requireReadOpen());
}

} // namespace

WzGePoint3d WzDbUCSTableRecord::origin() const { return wzfields::pointOfTriple(ucsImplOf(this)->m_origin); }
WzGeVector3d WzDbUCSTableRecord::xAxis() const { return wzfields::vectorOfTriple(ucsImplOf(this)->m_xAxis); }
WzGeVector3d WzDbUCSTableRecord::yAxis() const { return wzfields::vectorOfTriple(ucsImplOf(this)->m_yAxis); }

// Searches the entries in stored order, so the first one wins if a type occurs twice. A type with
// no entry gets the record's own origin: with a single entry of type 1 at (0, 0, 5), asking for 1
// gives that point and asking for 2 gives m_origin. The result does not tell the caller which case
// applied.
WzGePoint3d WzDbUCSTableRecord::originForOrthographicType(int type) const
{
    const WzDbUCSTableRecordImpl* pImpl = ucsImplOf(this);
    for (std::uint32_t i = 0; i < pImpl->m_orthographicOrigins.length(); ++i)
        if (pImpl->m_orthographicOrigins[i].m_type == type) return wzfields::pointOfTriple(pImpl->m_orthographicOrigins[i].m_origin);
    return wzfields::pointOfTriple(pImpl->m_origin);
}
