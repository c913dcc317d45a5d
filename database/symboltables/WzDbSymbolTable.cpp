/*
 * Keeps a table's records reachable by entry and by name, and moves them through DWG and DXF.
 * m_recordIds holds the entries in order and m_sortedIndex holds positions into it arranged by
 * name, so a lookup goes from name to index to entry to id. The field methods bundle table and
 * implementation in a TableFiling and let the rows of WzDbSymbolTable.fields.def work on it. A DXF
 * load reads records one at a time and sends them through add, so duplicate and empty names
 * surface as errors that addReadRecord settles.
 */
#include "database/symboltables/WzDbSymbolTable.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzFlatFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"

WZ_DB_DEFINE_MEMBERS(WzDbSymbolTable, WzDbObject, AcDbSymbolTable)
WZ_DB_DEFINE_MEMBERS(WzDbSymbolTableIterator, WzRxObject, WzDbSymbolTableIterator)
WZ_DB_DEFINE_MEMBERS(WzDbLayerTable, WzDbSymbolTable, AcDbLayerTable)
WZ_DB_DEFINE_CREATOR(AcDbLayerTable, &WzDbLayerTable::pseudoConstructor)

namespace
{
// Makes no check of the open state, unlike requireReadOpen; a caller that needs the check makes it
// first, as moveToFront does with requireWriteOpen.
WzDbSymbolTableImpl* tableImplOf(const WzDbSymbolTable* pTable)
{
    return static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable));
}

// Records a file keeps: those of the table's database, and unless VISRETAIN
// is set, only those that do not depend on an external reference.
bool keptInFile(const WzDbSymbolTableRecord* pRecord, const WzDbDatabase* pDb)
{
    // getRecord gives null for an entry that does not open, so null is tested first. A record of
    // another database is left out even when VISRETAIN is set.
    if (!pRecord || pRecord->database() != pDb) return false;
    const bool visRetain = pDb && pDb->impl()->m_VISRETAIN;
    return visRetain || !pRecord->isXrefDependent();
}

// Null both for a filer without a controller and for a controller without an audit;
// reportTableReadProblem then turns to the host.
WzDbAuditInfo* filerAuditOf(const WzDbFiler* pFiler)
{
    const WzDbFilerController* pController = pFiler->controller();
    return pController ? pController->auditInfo() : nullptr;
}
} // namespace

// --- reporting of DXF read problems ------------------------------------------------------

// A problem of a record met while its table is read: one error on the audit
// report of a recovering load, else the host's warning.
void reportTableReadProblem(WzDbFiler* pFiler, const WzDbObject* pRecord, const WzString& message,
                            const WzString& defaultText)
{
    if (WzDbAuditInfo* pAudit = filerAuditOf(pFiler))
    {
        // With an audit present the host gets no warning. Found and fixed rise together because
        // the caller has already chosen the remedy that defaultText names, such as ignoring the
        // record.
        pAudit->reportError(pRecord, message, WzString(messageText(eInvalid)), defaultText);
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        return;
    }
    // Without a database or host services the problem goes unreported and the read continues.
    WzDbDatabase* pDb = pFiler->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(describeObject(pRecord) + u": " + message + u" - " + defaultText);
}

// --- table ---------------------------------------------------------------------------------

WzDbSymbolTable::WzDbSymbolTable(WzDbSymbolTableImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzString WzDbSymbolTable::tableName() const
{
    return WzString(static_cast<WzDbSymbolTableImpl*>(requireReadOpen())->tableName());
}

void WzDbSymbolTable::markIndexUnsorted(WzDbSymbolTable* pTable)
{
    // A null table leaves nothing to release. The flag is set before the release, since the table
    // must not be touched once the reference is given up.
    if (!pTable) return;
    tableImplOf(pTable)->m_bSorted = false;
    pTable->releaseReference();
}

WzDbObjectId WzDbSymbolTable::getAt(const WzString& name, bool getErased) const
{
    auto* pImpl = static_cast<WzDbSymbolTableImpl*>(requireReadOpen());
    if (!getErased) return pImpl->liveRecordOfName(name);
    // findName answers with a position in m_sortedIndex, not with an entry, hence the two steps:
    // for position 2 and m_sortedIndex[2] = 5 the answer is m_recordIds[5].
    std::uint32_t position = 0;
    if (!pImpl->findName(name, &position, getErased)) return WzDbObjectId();
    return pImpl->m_recordIds[pImpl->m_sortedIndex[position]];
}

WzSmartPtr<WzDbSymbolTableRecord> WzDbSymbolTable::getAt(const WzString& name, int openMode, bool getErased) const
{
    // The qualified call stays with this class's lookup even when a derived table overrides getAt,
    // so a table that keeps records outside the entries needs its own override of this overload
    // too. getErased serves twice: it admits an erased record to the search and lets open accept
    // it.
    const WzDbObjectId id = WzDbSymbolTable::getAt(name, getErased);
    const WzDbObjectPtr pObject = id.isNull() ? WzDbObjectPtr() : id.open(openMode, getErased);
    return tryCast<WzDbSymbolTableRecord>(pObject.get());
}

bool WzDbSymbolTable::has(const WzDbObjectId& id) const
{
    // The entries, not the name index: shape-file text styles have no index
    // element and are still the table's records.
    const auto* pImpl = static_cast<WzDbSymbolTableImpl*>(requireReadOpen());
    return !id.isNull() && pImpl->m_recordIds.contains(id);
}

bool WzDbSymbolTable::has(const WzString& name) const
{
    // Bound to this class's getAt as well. An erased record does not count, which agrees with
    // addRecord, where the name of an erased record is free to be used again.
    return !WzDbSymbolTable::getAt(name, false).isNull();
}

WzDbSymbolTableIteratorPtr WzDbSymbolTable::newIterator(bool atBeginning, bool skipErased) const
{
    const auto* pImpl = static_cast<WzDbSymbolTableImpl*>(requireReadOpen());
    WzDbSymbolTableIteratorPtr pIterator = WzRxObjectImpl<WzDbSymbolTableIterator>::createObject(
        new WzDbSymbolTableIteratorImpl(pImpl));
    pIterator->start(atBeginning, skipErased);
    return pIterator;
}

WzDbObjectId WzDbSymbolTable::add(WzDbSymbolTableRecord* pRecord)
{
    if (!pRecord) throw WzError(eInvalidInput);
    return tableImplOf(this)->addRecord(this, pRecord);
}

WzDbObjectId WzDbSymbolTableImpl::addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord)
{
    WzDbDatabase* pDb = pTable->database();
    if (!pDb) throw WzError(eNoDatabase);
    if (!isValidRecordClass(pRecord->dynamicClass())) throw WzError(eNotThatKindOfClass);
    // The name is read and tested before the table is asked for write access, so a nameless record
    // fails without the table being touched.
    const WzString name = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord))->nameCopy();
    if (name.isEmpty()) throw WzError(eEmptyRecordName);
    pTable->requireWriteOpen(true, true);
    // When a live record holds the name, position leads to it and its id travels in the exception,
    // where addReadRecord picks it up. Otherwise position is the name's place in the sorted index
    // and is handed to insertEntry, so nothing that reorders the index may come between the two
    // calls.
    std::uint32_t position = 0;
    if (findName(name, &position, false)) throw WzError_DuplicateRecordName(m_recordIds[m_sortedIndex[position]]);
    // A record that already has an id keeps it and only gets this table as owner; a new one
    // receives its id from the database together with its owner.
    WzDbObjectId id = pRecord->objectId();
    if (!id.isNull())
        pRecord->setOwnerId(pTable->objectId());
    else
        id = pDb->addObject(pRecord, pTable->objectId());
    insertEntry(id, position);
    return id;
}

// Defaults for a kind with no fields besides its records. TableKindFields calls them through the
// implementation object, so a kind with fields of its own overrides them.
WzResult WzDbSymbolTableImpl::readDwgKindFields(WzDbSymbolTable*, WzDbDwgFiler*) { return eOk; }
void WzDbSymbolTableImpl::writeDwgKindFields(const WzDbSymbolTable*, WzDbDwgFiler*) const {}
void WzDbSymbolTableImpl::readDxfKindFields(WzDbSymbolTable*, WzDbDxfFiler*) {}
void WzDbSymbolTableImpl::writeDxfKindFields(const WzDbSymbolTable*, WzDbDxfFiler*) const {}

WzDbObjectId WzDbSymbolTable::idAt(std::int16_t entry) const
{
    return static_cast<WzDbSymbolTableImpl*>(requireReadOpen())->idAt(entry);
}

WzString WzDbSymbolTable::nameAt(std::int16_t entry) const
{
    return static_cast<WzDbSymbolTableImpl*>(requireReadOpen())->nameAt(entry);
}

std::int16_t WzDbSymbolTable::indexOfId(const WzDbObjectId& id) const
{
    return static_cast<WzDbSymbolTableImpl*>(requireReadOpen())->indexOfId(id);
}

std::int16_t WzDbSymbolTable::indexOfName(const WzString& name) const
{
    return static_cast<WzDbSymbolTableImpl*>(requireReadOpen())->indexOfName(name);
}

void WzDbSymbolTable::moveToFront(const WzDbObjectId& id)
{
    requireWriteOpen(true, true);
    tableImplOf(this)->moveToFront(id);
}

std::uint32_t WzDbSymbolTable::entryCount() const
{
    return static_cast<WzDbSymbolTableImpl*>(requireReadOpen())->m_recordIds.length();
}

const WzRxClass* WzDbSymbolTable::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

// --- DWG and DXF -----------------------------------------------------------------------------

namespace
{
// What the table's rows file: the table, the object (whose kind and records
// decide what a file keeps), and the number of records a DWG read found.
struct TableFiling
{
    // Starts out fit for a write: pReading stays null until readDwgFields sets it, and r12 stays
    // false until writeDxfFieldsR12 does. TableRecords::readDwg loops up to count, so the count
    // has to be read before the records.
    TableFiling(const WzDbSymbolTable& table, WzDbSymbolTableImpl& data) : object(table), impl(data) {}
    const WzDbSymbolTable& object;
    WzDbSymbolTableImpl& impl;
    std::int32_t count = 0;
    WzDbSymbolTable* pReading = nullptr;
    // The R12 DXF write.
    bool r12 = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The count is only a bound: the lists grow as references are read, so a
// lying count costs nothing before the filer runs out of bytes.
struct TableRecordCountThen
{
    static void after(WzDbDwgFiler*, TableFiling& r)
    {
        // Zero is valid and gives an empty table; a negative count is refused instead of being
        // taken for zero.
        if (r.count < 0) throw WzError_DwgObjectImproperlyRead();
    }
    // Null entries count too, because writeDwg writes a reference for each entry, null or not. If
    // the two disagreed, a reader would stop early or take later data for ids.
    static std::int32_t written(WzDbDwgFiler*, const TableFiling& r)
    {
        return std::int32_t(r.impl.m_recordIds.length());
    }
    // A file counts the records it keeps, an R12 table those of its sorted
    // index.
    static std::int32_t written(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        // Tested ahead of the filer kind, so an R12 file does not go through the walk below.
        if (r.r12) return std::int32_t(r.impl.m_sortedIndex.length());
        if (pFiler->kind() != WzDbFiler::FileFiler) return std::int32_t(r.impl.m_recordIds.length());
        std::int32_t count = 0;
        // The same walk and the same test as in writeDxf, so the number matches the records that
        // follow; a change to one must be made to the other. Of three records with one xref
        // dependent, 2 are counted with VISRETAIN off and 3 with it on.
        for (WzDbSymbolTableIteratorPtr pIt = r.object.newIterator(true, true); !pIt->done(); pIt->step(true, true))
        {
            const WzSmartPtr<WzDbSymbolTableRecord> pRecord = pIt->getRecord(WzDb::kForRead, false);
            if (keptInFile(pRecord.get(), r.object.database())) ++count;
        }
        return count;
    }
};

// The records as soft owners. A file leaves out (as null) what it does not
// keep: records of other drawings and, unless VISRETAIN keeps them, those of
// external drawings; a file read drops the nulls at the end.
struct TableRecords
{
    // Rebuilds both lists from nothing. A null id keeps its entry, so positions match those in the
    // file, but gets no index element because it has no name. The ids A, null, B, null give four
    // entries and the index 0, 2; a file read then trims the last null and leaves three entries.
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        WzDbSymbolTableImpl* pImpl = &r.impl;
        pImpl->m_recordIds.setLogicalLength(0);
        pImpl->m_sortedIndex.setLogicalLength(0);
        pImpl->m_bSorted = true;
        for (std::int32_t i = 0; i < r.count; ++i)
        {
            const WzDbObjectId id = pFiler->readSoftOwnershipId();
            const std::uint32_t entry = pImpl->m_recordIds.append(id);
            if (id.isNull()) continue;
            pImpl->m_sortedIndex.append(entry);
            // A lone element at entry 0 is in order by itself. An id at a later entry is appended
            // without looking at its name, so the flag drops and the index must be sorted before
            // it can be searched.
            pImpl->m_bSorted = entry == 0;
        }
        if (pFiler->kind() == WzDbFiler::FileFiler)
        {
            // Only nulls at the end may go. Removing one from the middle would shift the entries
            // behind it away from the positions stored in m_sortedIndex.
            while (pImpl->m_recordIds.length() > 0 && pImpl->m_recordIds[pImpl->m_recordIds.length() - 1].isNull())
                pImpl->m_recordIds.removeLast();
        }
    }
    // A record that is left out still writes a null, so the number of references equals the count
    // and later entries keep their positions. With VISRETAIN off, own layer A, dependent layer X
    // and own layer B go out as A, null, B.
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        const WzDbSymbolTable* pTable = &r.object;
        const WzDbObjectIdArray& ids = r.impl.m_recordIds;
        const bool file = pFiler->kind() == WzDbFiler::FileFiler;
        WzDbDatabase* pDb = pTable->database();
        const bool visRetain = pDb && pDb->impl()->m_VISRETAIN;
        // Under VISRETAIN the ids of layers and text styles are written without opening the
        // records. Other kinds still pass through the tests below.
        const bool keepAll =
            visRetain && (hasProtocol<WzDbLayerTable>(pTable) || hasProtocol<WzDbTextStyleTable>(pTable));
        for (std::uint32_t i = 0; i < ids.length(); ++i)
        {
            const WzDbObjectId& id = ids[i];
            // Only a file leaves records out; another kind of filer gets the ids as they stand,
            // nulls included.
            if (!file || keepAll)
            {
                pFiler->writeSoftOwnershipId(id);
                continue;
            }
            // Looks only at the database of the id and does not open the record, so a dependent
            // linetype of this drawing is kept.
            if (visRetain && hasProtocol<WzDbLinetypeTable>(pTable))
            {
                pFiler->writeSoftOwnershipId(id.database() == pDb ? id : WzDbObjectId());
                continue;
            }
            // An id that does not open costs only its own entry. An object that opens but is no
            // symbol table record ends the write with an exception.
            const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
            if (!pObject)
            {
                pFiler->writeSoftOwnershipId(WzDbObjectId());
                continue;
            }
            const WzDbSymbolTableRecord* pRecord = tryCast<WzDbSymbolTableRecord>(pObject.get()).get();
            if (!pRecord) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbSymbolTableRecord::desc());
            // VISRETAIN has no say here, as the kinds that heed it were dealt with above; a
            // dependent record of another kind, such as a block, is written as null either way.
            const bool keep = pRecord->database() == pDb && !pRecord->isXrefDependent();
            pFiler->writeSoftOwnershipId(keep ? id : WzDbObjectId());
        }
    }
};

// The kind's own fields; a DWG read answers what they answer.
struct TableKindFields
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, TableFiling& r) { return r.impl.readDwgKindFields(r.pReading, pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r) { r.impl.writeDwgKindFields(&r.object, pFiler); }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r) { r.impl.writeDxfKindFields(&r.object, pFiler); }
    // An R12 table has none.
    static void writeR12(WzDbDxfFiler*, const TableFiling&) {}
};

// The rows of WzDbSymbolTable.fields.def as one visit.
#define WZ_ROWS TableFieldRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbSymbolTable.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzResult WzDbSymbolTable::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    // The base object's data comes first in the stream, and its failure returns before the record
    // lists are cleared.
    const WzResult base = WzDbObject::readDwgFields(pFiler);
    if (base != eOk) return base;
    TableFiling filing(*this, *tableImplOf(this));
    // TableFiling holds the table as const; the kind's fields need this writable pointer to read
    // into it.
    filing.pReading = this;
    return wzfields::readDwgRows(pFiler, filing, TableFieldRows{});
}

void WzDbSymbolTable::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    auto* pImpl = static_cast<WzDbSymbolTableImpl*>(requireReadOpen());
    WzDbObject::writeDwgFields(pFiler);
    const TableFiling filing(*this, *pImpl);
    wzfields::writeDwgTable(pFiler, filing, TableFieldRows{});
}

// The kind reads its DXF groups itself: a table's groups are not the rows'.
WzResult WzDbSymbolTable::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult base = WzDbObject::readDxfFields(pFiler);
    if (base != eOk) return base;
    // The groups of this subclass are passed over, so no count from the file is used: the entries
    // grow as readDxf adds records.
    if (pFiler->atSubclassData(WzString(u"AcDbSymbolTable"))) pFiler->skipToEndOfSubclass();
    tableImplOf(this)->readDxfKindFields(this, pFiler);
    return eOk;
}

void WzDbSymbolTable::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    auto* pImpl = static_cast<WzDbSymbolTableImpl*>(requireReadOpen());
    // The table name goes ahead of the base object's groups and the subclass marker after them;
    // the rows then follow the marker.
    pFiler->writeString(2, WzString(pImpl->tableName()));
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeString(100, WzString(u"AcDbSymbolTable"));
    const TableFiling filing(*this, *pImpl);
    wzfields::writeDxfTable(pFiler, filing, TableFieldRows{});
}

WzResult WzDbSymbolTable::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    while (!pFiler->atEndOfFile())
    {
        const int code = pFiler->nextGroupCode();
        // Group 0 starts the next object and 1001 starts extended data. Either is pushed back so
        // that the next reader finds it as its first group; the groups before it are dropped.
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
    }
    return eOk;
}

void WzDbSymbolTable::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    auto* pImpl = static_cast<WzDbSymbolTableImpl*>(requireReadOpen());
    pFiler->writeString(2, WzString(pImpl->tableName()));
    TableFiling filing(*this, *pImpl);
    // Makes the count come from m_sortedIndex; without it an R12 file would get the count of the
    // records that keptInFile accepts.
    filing.r12 = true;
    wzfields::writeR12DxfTable(pFiler, filing, TableFieldRows{});
}

void WzDbSymbolTable::addReadRecord(WzDbDxfFiler* pFiler, WzDbSymbolTableRecord* pRecord)
{
    try
    {
        add(pRecord);
    }
    catch (const WzError& error)
    {
        if (error.code() == eDuplicateRecordName)
        {
            // From R13 on the first record of a name stays, and the later one is reported and not
            // entered.
            if (since(pFiler->fileVersion(), WzDwgVersion::R13))
            {
                reportTableReadProblem(pFiler, pRecord,
                                       formatMessageArgs(eDuplicateRecordName2, pRecord->getName().chars()),
                                       WzString(messageText(eIgnored)));
                return;
            }
            // In R12 DXF the later of two records of a name wins.
            const WzDbObjectPtr pExisting =
                WzError_DuplicateRecordName::holderOf(error).openOrThrow(WzDb::kForWrite);
            // The later record's data travels through a DWG stream in memory: written, rewound,
            // then read into the record the table already holds. That record keeps its id and its
            // entry, so references to it still hold. Without the seek the read would begin behind
            // the data.
            WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pFiler->database());
            pRecord->writeDwgFields(&copy);
            copy.seek(0, 0);
            pExisting->readDwgFields(&copy);
            // A duplicate that already entered the database would otherwise live on there outside
            // the table.
            if (pRecord->isDatabaseResident()) pRecord->erase(true);
            return;
        }
        if (error.code() == eEmptyRecordName)
        {
            reportTableReadProblem(pFiler, pRecord, WzString(messageText(eRecordNameIsEmpty)),
                                   WzString(messageText(eIgnored)));
            return;
        }
        // Other errors, such as a record class the table does not take, end the read.
        throw;
    }
}

WzResult WzDbSymbolTable::readDxf(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDxf(pFiler);
    if (base != eOk) return base;
    // A table not yet in a database uses the filer's. With neither, VISRETAIN counts as off and a
    // file's dependent records are dropped.
    WzDbDatabase* pDb = database() ? database() : pFiler->database();
    const bool dropDependent =
        pFiler->kind() == WzDbFiler::FileFiler && !(pDb && pDb->impl()->m_VISRETAIN);
    WzDbFilerController* pController = pFiler->controller();
    while (!pFiler->atEndOfFile())
    {
        // Each turn has to begin at group 0, which holds either ENDTAB or the type of the next
        // record. A type is pushed back because the object reader must see that group itself.
        if (pFiler->nextGroupCode() != 0) throw WzError(eBadDxfSequence);
        if (pFiler->readStringValue() == WzString(u"ENDTAB")) return eOk;
        pFiler->pushBackGroup();
        WzDbObjectPtr pObject;
        if (pController)
            pObject = pController->readNextObject(pFiler);
        else
            pObject = WzDbFilerController::passOverObject(pFiler);
        // An object that yields nothing costs only itself, while one of a foreign class ends the
        // read.
        if (!pObject) continue;
        WzDbSymbolTableRecord* pRecord = tryCast<WzDbSymbolTableRecord>(pObject.get()).get();
        if (!pRecord) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbSymbolTableRecord::desc());
        if (dropDependent && pRecord->isXrefDependent()) continue;
        addReadRecord(pFiler, pRecord);
    }
    // A table that runs out of groups before "ENDTAB" keeps what it read.
    return eOk;
}

void WzDbSymbolTable::writeDxf(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxf(pFiler);
    // A filer that is not a file gets neither the records nor the closing ENDTAB.
    if (pFiler->kind() != WzDbFiler::FileFiler) return;
    for (WzDbSymbolTableIteratorPtr pIt = newIterator(true, true); !pIt->done(); pIt->step(true, true))
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pRecord = pIt->getRecord(WzDb::kForRead, false);
        if (keptInFile(pRecord.get(), database())) pRecord->writeDxf(pFiler);
    }
    pFiler->writeString(0, WzString(u"ENDTAB"));
}

// --- iterator --------------------------------------------------------------------------------

WzDbSymbolTableIterator::WzDbSymbolTableIterator(WzDbSymbolTableIteratorImpl* pImpl) noexcept : m_pImpl(pImpl) {}
// The iterator owns the implementation object that newIterator allocated for it.
WzDbSymbolTableIterator::~WzDbSymbolTableIterator() { delete m_pImpl; }

void WzDbSymbolTableIterator::start(bool atBeginning, bool skipErased) { m_pImpl->start(atBeginning, skipErased); }
bool WzDbSymbolTableIterator::done() const { return m_pImpl->done(); }
WzDbObjectId WzDbSymbolTableIterator::getRecordId() const { return m_pImpl->getRecordId(); }
void WzDbSymbolTableIterator::step(bool forward, bool skipErased) { m_pImpl->step(forward, skipErased); }
bool WzDbSymbolTableIterator::seek(const WzDbObjectId& id) { return m_pImpl->seek(id); }

bool WzDbSymbolTableIterator::seek(const WzDbSymbolTableRecord* pRecord)
{
    return pRecord && m_pImpl->seek(pRecord->objectId());
}

WzSmartPtr<WzDbSymbolTableRecord> WzDbSymbolTableIterator::getRecord(int openMode, bool openErased) const
{
    // A failed open gives null but a wrong class throws, so a null answer never stands for an
    // entry of another type.
    const WzDbObjectPtr pObject = getRecordId().open(openMode, openErased);
    if (!pObject) return WzSmartPtr<WzDbSymbolTableRecord>();
    WzSmartPtr<WzDbSymbolTableRecord> pRecord = tryCast<WzDbSymbolTableRecord>(pObject.get());
    if (!pRecord) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbSymbolTableRecord::desc());
    return pRecord;
}

// --- layer table -------------------------------------------------------------

WzDbLayerTable::WzDbLayerTable(WzDbLayerTableImpl* pImpl) noexcept : WzDbSymbolTable(pImpl) {}

WzSmartPtr<WzDbLayerTable> WzDbLayerTable::createObject()
{
    return wzCreateObjectWithImpl<WzDbLayerTable, WzDbLayerTableImpl>();
}

WzRxObjectPtr WzDbLayerTable::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

