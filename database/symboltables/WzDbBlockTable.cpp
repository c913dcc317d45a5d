/*
 * Keeps model space and paper space in two ids of their own, outside the list of entries that
 * holds the other blocks. Lookup, adding, iteration and audit therefore treat the spaces first and
 * leave the rest to the base symbol table. A block has a stored name and an effective name, and
 * the effective one may end in the number of its entry, so code that moves a block to another
 * entry has to rename it. Code that renames blocks in bulk clears m_bSorted, because the order by
 * name no longer holds.
 */
#include "database/symboltables/WzDbBlockTable.h"

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/versions/WzDwgVersion.h"

WZ_DB_DEFINE_MEMBERS(WzDbBlockTable, WzDbSymbolTable, AcDbBlockTable)
WZ_DB_DEFINE_CREATOR(AcDbBlockTable, &WzDbBlockTable::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbBlockTableIterator, WzDbSymbolTableIterator, WzDbBlockTableIterator)

void reportTableReadProblem(WzDbFiler* pFiler, const WzDbObject* pRecord, const WzString& message,
                            const WzString& defaultText);

namespace
{
const WzString kModelSpace(u"*Model_Space");
const WzString kPaperSpace(u"*Paper_Space");
// The spellings expected in files before R13; readDxf and the audit choose between these and the
// two above by file version.
const WzString kModelSpaceR12(u"$MODEL_SPACE");
const WzString kPaperSpaceR12(u"$PAPER_SPACE");
// The referenced mark of an id, set by the loaders on blocks that are used.
constexpr std::uint32_t kReferencedMark = 0x40;

WzDbBlockTableImpl* blocksImplOf(const WzDbObject* pTable)
{
    return static_cast<WzDbBlockTableImpl*>(WzDbObjectImpl::getImpl(pTable));
}

WzDbBlockTableRecordImpl* blockImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

bool sameNoCase(const WzString& a, const WzString& b) { return a.compareNoCase(b) == 0; }

// The effective name of a space block; the space id must name a block record.
WzString spaceName(const WzDbObjectId& id)
{
    // Erased blocks open too, so a space whose block is erased still has a name; an id that opens
    // nothing gives an empty one.
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead, true);
    if (!pObject) return WzString();
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
    if (!pBlock) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbBlockTableRecord::desc());
    return pBlock->getName();
}

// "*U" with entry 12 gives "*U12".
WzString numbered(const WzString& stored, std::uint32_t entry)
{
    WzString name;
    name.format(u"%ls%u", stored.chars(), entry);
    return name;
}
} // namespace

// --- block table ---------------------------------------------------------------------------

WzDbBlockTable::WzDbBlockTable(WzDbBlockTableImpl* pImpl) noexcept : WzDbSymbolTable(pImpl) {}

WzSmartPtr<WzDbBlockTable> WzDbBlockTable::createObject()
{
    return wzCreateObjectWithImpl<WzDbBlockTable, WzDbBlockTableImpl>();
}

WzRxObjectPtr WzDbBlockTable::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// The spaces are matched by the effective names of their blocks, so a space that carries another
// name is found under that one. A match is returned even when its block is erased, whatever
// getErased says.
WzDbObjectId WzDbBlockTable::getAt(const WzString& name, bool getErased) const
{
    const auto* pImpl = static_cast<WzDbBlockTableImpl*>(requireReadOpen());
    if (!pImpl->m_modelSpaceId.isNull() && sameNoCase(spaceName(pImpl->m_modelSpaceId), name))
        return pImpl->m_modelSpaceId;
    if (!pImpl->m_paperSpaceId.isNull() && sameNoCase(spaceName(pImpl->m_paperSpaceId), name))
        return pImpl->m_paperSpaceId;
    return WzDbSymbolTable::getAt(name, getErased);
}

// Unlike the overload that returns an id, this one matches the spaces by their reserved names, not
// by the names their blocks carry. An unset space gives a null pointer, while an object of another
// class throws.
WzSmartPtr<WzDbSymbolTableRecord> WzDbBlockTable::getAt(const WzString& name, int openMode, bool getErased) const
{
    const auto* pImpl = static_cast<WzDbBlockTableImpl*>(requireReadOpen());
    WzDbObjectId id;
    if (sameNoCase(name, kModelSpace))
        id = pImpl->m_modelSpaceId;
    else if (sameNoCase(name, kPaperSpace))
        id = pImpl->m_paperSpaceId;
    else
        id = WzDbSymbolTable::getAt(name, getErased);
    const WzDbObjectPtr pObject = id.isNull() ? WzDbObjectPtr() : id.open(openMode, getErased);
    if (!pObject) return WzSmartPtr<WzDbSymbolTableRecord>();
    WzSmartPtr<WzDbSymbolTableRecord> pRecord = tryCast<WzDbSymbolTableRecord>(pObject.get());
    if (!pRecord) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbSymbolTableRecord::desc());
    return pRecord;
}

bool WzDbBlockTable::has(const WzString& name) const
{
    requireReadOpen();
    // Upper-case copies compared exactly: the reserved names count even while
    // their space is not set.
    WzString upper(name);
    upper.makeUpper();
    // makeUpper changes the string it is called on, so the shared constants are copied first.
    WzString model(kModelSpace), paper(kPaperSpace);
    if (upper == model.makeUpper() || upper == paper.makeUpper()) return true;
    return WzDbSymbolTable::has(name);
}

bool WzDbBlockTable::has(const WzDbObjectId& id) const
{
    const auto* pImpl = static_cast<WzDbBlockTableImpl*>(requireReadOpen());
    // Must come before the comparison below: an unset space is a null id as well and would equal a
    // null argument.
    if (id.isNull()) return false;
    if (id == pImpl->m_modelSpaceId || id == pImpl->m_paperSpaceId) return true;
    return WzDbSymbolTable::has(id);
}

WzDbSymbolTableIteratorPtr WzDbBlockTable::newIterator(bool atBeginning, bool skipErased) const
{
    const auto* pImpl = static_cast<WzDbBlockTableImpl*>(requireReadOpen());
    WzDbSymbolTableIteratorPtr pIterator =
        WzRxObjectImpl<WzDbBlockTableIterator, WzDbSymbolTableIterator>::createObject(
            new WzDbBlockTableIteratorImpl(pImpl));
    // start sets the phase and the position, so it has to run before the iterator is handed out.
    pIterator->start(atBeginning, skipErased);
    return pIterator;
}

// A name beginning with '*' may make the block a space, mark it anonymous or give it a number;
// other names go straight to the base table. A space returns early and does not become an entry.
WzDbObjectId WzDbBlockTable::add(WzDbSymbolTableRecord* pRecord)
{
    requireWriteOpen(false, false);
    if (!pRecord) throw WzError(eInvalidInput);
    if (!hasProtocol<WzDbBlockTableRecord>(pRecord))
        throw WzError_NotThatKindOfClass(pRecord->dynamicClass(), WzDbBlockTableRecord::desc());
    WzDbBlockTableImpl* pImpl = blocksImplOf(this);
    WzDbBlockTableRecordImpl* pBlock = blockImplOf(pRecord);
    const WzString stored = pBlock->m_storedName;
    if (!stored.isEmpty() && stored.chars()[0] == u'*')
    {
        const WzDbObjectId ownId = pRecord->objectId();
        std::uint32_t position = 0;
        // A block that is an entry already is refused here before its flags or name are touched.
        if (!ownId.isNull() && pImpl->findId(ownId, &position)) throw WzError_DuplicateRecordName(ownId);
        const int length = stored.getLength();
        WzDbObjectId* pSpace = nullptr;
        // True for "*U" and for names such as "*U|A", whose third character is a bar. "*D12" is
        // neither, so it is not marked and goes on to the space tests.
        if (length == 2 || (length > 2 && stored.chars()[2] == u'|'))
            pBlock->m_flags = std::uint8_t(pBlock->m_flags | WzDbBlockTableRecordImpl::kAnonymous);
        else if (sameNoCase(pBlock->m_name, kModelSpace) && pImpl->m_modelSpaceId.isNull())
            pSpace = &pImpl->m_modelSpaceId;
        else if (sameNoCase(pBlock->m_name, kPaperSpace) && pImpl->m_paperSpaceId.isNull())
            pSpace = &pImpl->m_paperSpaceId;
        // Set when the block carries a reserved name and that space is still free. With the space
        // taken, the block goes on and becomes an ordinary entry.
        if (pSpace)
        {
            WzDbDatabase* pDb = database();
            if (!pDb) throw WzError(eNoDatabase);
            // A block that has an id is already in a database and just gets this table as owner;
            // one without is added to the database, which gives it an id.
            WzDbObjectId id = ownId;
            if (!id.isNull())
                pRecord->setOwnerId(objectId());
            else
                id = pDb->addObject(pRecord, objectId());
            requireWriteOpen(true, true);
            *pSpace = id;
            // The database keeps its own copy of the model space id, and the two must agree; paper
            // space has no such copy here.
            if (pSpace == &pImpl->m_modelSpaceId) pDb->impl()->m_modelSpaceId = id;
            return id;
        }
        if (pBlock->m_bNumberPending)
        {
            // The number is the count of entries before the add: in a table with 7 entries, "*U"
            // becomes "*U7". The pending mark is cleared so that the name is not numbered again.
            pBlock->m_name = numbered(pBlock->m_storedName, pImpl->m_recordIds.length());
            pBlock->m_bNumberPending = false;
        }
    }
    return WzDbSymbolTable::add(pRecord);
}

// Hands out the table's own id, not a copy. Assigning through it does not update the database's
// copy of the model space id, which add does.
WzDbObjectId& WzDbBlockTable::modelSpaceIdRef()
{
    requireReadOpen();
    return blocksImplOf(this)->m_modelSpaceId;
}

WzDbObjectId& WzDbBlockTable::paperSpaceIdRef()
{
    requireReadOpen();
    return blocksImplOf(this)->m_paperSpaceId;
}

// Exchanges two blocks: the new paper space leaves its entry and the old one takes that entry, so
// the other entries keep their positions and their numbered names. If no paper space was set, the
// entry is left null.
void WzDbBlockTable::setPaperSpace(const WzDbObjectId& blockId)
{
    WzDbBlockTableImpl* pImpl = static_cast<WzDbBlockTableImpl*>(requireReadOpen());
    const std::int64_t entry = pImpl->entryOf(blockId);
    if (entry < 0) throw WzError(eInvalidDrawing);
    // Both blocks are opened and their classes checked before the first id is written, so a throw
    // up to that point leaves the exchange undone.
    const WzDbObjectPtr pNew = blockId.openOrThrow(WzDb::kForWrite, true);
    if (!hasProtocol<WzDbBlockTableRecord>(pNew.get()))
        throw WzError_NotThatKindOfClass(pNew->dynamicClass(), WzDbBlockTableRecord::desc());
    WzDbObjectPtr pOld;
    if (!pImpl->m_paperSpaceId.isNull())
    {
        pOld = pImpl->m_paperSpaceId.openOrThrow(WzDb::kForWrite, true);
        if (!hasProtocol<WzDbBlockTableRecord>(pOld.get()))
            throw WzError_NotThatKindOfClass(pOld->dynamicClass(), WzDbBlockTableRecord::desc());
    }
    if (!isWriteEnabled()) upgradeOpen();
    requireWriteOpen(true, true);
    pImpl->m_recordIds[std::uint32_t(entry)] = pImpl->m_paperSpaceId;
    pImpl->m_paperSpaceId = blockId;
    WzDbBlockTableRecordImpl* pNewImpl = blockImplOf(pNew.get());
    // The space carries the bare stored name, the displaced block a numbered one. With stored
    // names "*Paper_Space" and entry 4, the new space becomes "*Paper_Space" and the old one
    // "*Paper_Space4".
    pNewImpl->m_name = pNewImpl->m_storedName;
    if (pOld)
    {
        WzDbBlockTableRecordImpl* pOldImpl = blockImplOf(pOld.get());
        pOldImpl->m_name = numbered(pOldImpl->m_storedName, std::uint32_t(entry));
    }
}

// Brings the effective names back in line with the positions of the entries. The two spaces are
// not entries and are not touched.
void WzDbBlockTable::renumberAnonymousBlocks(bool eraseUnreferenced)
{
    WzDbBlockTableImpl* pImpl = static_cast<WzDbBlockTableImpl*>(requireReadOpen());
    for (std::uint32_t entry = 0; entry < pImpl->m_recordIds.length(); ++entry)
    {
        const WzDbObjectId id = pImpl->m_recordIds[entry];
        // Erased blocks are opened as well, so they are renamed along with the others; entries
        // that open nothing are passed over.
        const WzDbObjectPtr pObject = id.open(WzDb::kForWrite, true);
        if (!pObject || !hasProtocol<WzDbBlockTableRecord>(pObject.get())) continue;
        WzDbBlockTableRecordImpl* pBlock = blockImplOf(pObject.get());
        pBlock->recomputeName(entry);
        // Erases an anonymous block when its stub has neither the referenced mark nor the
        // dimension block mark. The marks must therefore be set before this is called with true,
        // or blocks in use would go too.
        if (eraseUnreferenced && (pBlock->m_flags & WzDbBlockTableRecordImpl::kAnonymous) && !id.isErased() &&
            !(id.stub() && id.stub()->isSet(kReferencedMark | WzDbStub::kDimensionBlockMark)))
            pObject->erase(true);
    }
    // The names have just changed, so an order by name made earlier no longer holds.
    pImpl->m_bSorted = false;
}

namespace
{
// The rows of WzDbBlockTable.fields.def as one visit.
#define WZ_ROWS BlockTableFieldRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbBlockTable.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The table's DWG part after the symbol table's (WzDbFiledClass.h): a read
// that fails leaves what it set.
struct BlockTableFiledClass
{
    using Impl = WzDbBlockTableImpl;
    using Rows = BlockTableFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbBlockTable, WzDbSymbolTable, BlockTableFiledClass)

WzResult WzDbBlockTable::readDxf(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    // Calls the reader of WzDbObject, not that of the symbol table: the records are read in the
    // loop below, where the spaces need their own path.
    const WzResult base = WzDbObject::readDxf(pFiler);
    if (base != eOk) return base;
    WzDbBlockTableImpl* pImpl = blocksImplOf(this);
    const bool r12 = before(pFiler->fileVersion(), WzDwgVersion::R13);
    const WzString& model = r12 ? kModelSpaceR12 : kModelSpace;
    const WzString& paper = r12 ? kPaperSpaceR12 : kPaperSpace;
    WzDbFilerController* pController = pFiler->controller();
    while (!pFiler->atEndOfFile())
    {
        // Every record and the end of the table start with group 0; anything else means the reader
        // has lost its place, so it stops.
        if (pFiler->nextGroupCode() != 0) throw WzError(eBadDxfSequence);
        if (pFiler->readStringValue() == WzString(u"ENDTAB")) return eOk;
        // The string was read to test for ENDTAB. Otherwise it is the type of the next record and
        // goes back, so that readNextObject sees the record from its start.
        pFiler->pushBackGroup();
        WzDbObjectPtr pObject =
            pController ? pController->readNextObject(pFiler) : WzDbFilerController::passOverObject(pFiler);
        if (!pObject) continue;
        WzDbBlockTableRecord* pBlock = tryCast<WzDbBlockTableRecord>(pObject.get()).get();
        if (!pBlock) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbBlockTableRecord::desc());
        // A block that was there before this read, or that the table lists already, possibly as a
        // space, is not added again.
        if (!pBlock->isNewlyCreated() || has(pBlock->objectId())) continue;
        WzDbBlockTableRecordImpl* pBlockImpl = blockImplOf(pBlock);
        // A copy, because adding may change the effective name; it is compared with the block's
        // name afterwards.
        WzString name = pBlockImpl->m_name;
        if (name.isEmpty())
        {
            // The name is filled in before the tests below, so a nameless block still passes the
            // duplicate check and is added.
            name.format(u"%ls_%d", messageText(eAuditGeneratedName), 0);
            pBlockImpl->assignName(name);
            reportTableReadProblem(pFiler, pBlock, WzString(messageText(eRecordNameIsEmpty)), name);
        }
        if (sameNoCase(name, model) || sameNoCase(name, paper))
            add(pBlock);
        else
        {
            // The first block read under a name keeps it; a later one is reported as ignored and
            // stays out of the table.
            if (WzSmartPtr<WzDbSymbolTableRecord> pExisting = getAt(name, WzDb::kForWrite, false))
            {
                reportTableReadProblem(pFiler, pBlock, formatMessageArgs(eDuplicateRecordName2, name.chars()),
                                       WzString(messageText(eIgnored)));
                continue;
            }
            // Goes past this class's own add, so names with '*' are neither marked anonymous nor
            // numbered while reading.
            WzDbSymbolTable::add(pBlock);
        }
        // Names read from a file stay as they are in the file.
        if (pBlockImpl->m_name != name)
        {
            pBlockImpl->assignName(name);
            // The block was listed under another name a moment ago, so the order by name has to be
            // made again.
            pImpl->m_bSorted = false;
        }
    }
    return eOk;
}

// --- block table iterator ------------------------------------------------------------------

WzDbBlockTableIteratorImpl::WzDbBlockTableIteratorImpl(const WzDbBlockTableImpl* pTable) noexcept
    : WzDbSymbolTableIteratorImpl(pTable), m_pBlocks(pTable)
{
}

// The phases are 0 for model space, 1 for paper space, 2 for the entries and 3 for past the front.
// Starting at the beginning visits the spaces first; starting at the end begins with the last
// entry and reaches the spaces last.
void WzDbBlockTableIteratorImpl::start(bool atBeginning, bool skipErased)
{
    m_phase = atBeginning ? 0 : 2;
    WzDbSymbolTableIteratorImpl::start(atBeginning, skipErased);
}

bool WzDbBlockTableIteratorImpl::done() const
{
    return m_phase == 3 || (m_phase == 2 && WzDbSymbolTableIteratorImpl::done());
}

// The space ids are returned as stored, without a look at whether they are null or erased. Phase 3
// would answer model space too, so done has to be asked first.
WzDbObjectId WzDbBlockTableIteratorImpl::getRecordId() const
{
    if (m_phase == 2) return WzDbSymbolTableIteratorImpl::getRecordId();
    return m_phase == 1 ? m_pBlocks->m_paperSpaceId : m_pBlocks->m_modelSpaceId;
}

// With entries A and B, forward gives model space, paper space, A, B; backward gives B, A, paper
// space, model space. After phase 3 neither direction changes the phase, so a finished iterator
// stays finished.
void WzDbBlockTableIteratorImpl::step(bool forward, bool skipErased)
{
    if (forward)
    {
        if (m_phase == 0)
            m_phase = 1;
        else if (m_phase == 1)
        {
            m_phase = 2;
            // The entries start over when paper space is left, wherever the base iterator stood
            // before, for instance after stepping back out of the entries.
            WzDbSymbolTableIteratorImpl::start(true, skipErased);
        }
        else
            WzDbSymbolTableIteratorImpl::step(true, skipErased);
        return;
    }
    if (m_phase == 1)
        m_phase = 0;
    else if (m_phase == 0)
        m_phase = 3;
    else if (m_phase == 2)
    {
        WzDbSymbolTableIteratorImpl::step(false, skipErased);
        // Running off the front of the entries is not the end: paper space comes next.
        if (WzDbSymbolTableIteratorImpl::done()) m_phase = 1;
    }
}

// The spaces are tested first because they are not entries, and the base search covers entries
// alone.
bool WzDbBlockTableIteratorImpl::seek(const WzDbObjectId& id)
{
    if (id == m_pBlocks->m_modelSpaceId)
    {
        m_phase = 0;
        return true;
    }
    if (id == m_pBlocks->m_paperSpaceId)
    {
        m_phase = 1;
        return true;
    }
    m_phase = 2;
    return WzDbSymbolTableIteratorImpl::seek(id);
}

// --- block table audit -----------------------------------------------------------------------

namespace
{
// Counts the error as fixed at once when fixing is on, so the caller must carry out the repair
// right after this call.
void reportOnBlockTable(WzAuditInfo* pAudit, const WzDbObject* pTable, const WzString& value,
                        const WzString& defaultText)
{
    pAudit->reportError(pTable, value, WzString(messageText(eInvalid)), defaultText);
    pAudit->errorsFound(1);
    if (pAudit->fixErrors()) pAudit->errorsFixed(1);
}
} // namespace

void WzDbBlockTableImpl::audit(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    // The base audit runs even without an audit object; the checks below need one to report to.
    WzDbSymbolTableImpl::audit(pObject, pAudit);
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    for (std::uint32_t entry = 0; entry < m_recordIds.length(); ++entry)
    {
        const WzDbObjectId id = m_recordIds[entry];
        if (id.isErased()) continue;
        const WzDbObjectPtr pRecord = id.open(WzDb::kForRead);
        // Doubles as the verdict: a value left empty means that the entry is sound. An entry
        // naming one of the spaces is a duplicate, since spaces are kept outside the entries.
        WzString value;
        if (!pRecord || !hasProtocol<WzDbBlockTableRecord>(pRecord.get()))
            value = formatMessageArgs(eEntryObject,
                                      (pRecord ? describeObject(pRecord.get()) : WzDbObjectId::handleText(id)).chars());
        else if (id == m_modelSpaceId)
            value = formatMessageArgs(eDuplicateEntryInBlockRecordTable, kModelSpace.chars());
        else if (id == m_paperSpaceId)
            value = formatMessageArgs(eDuplicateEntryInBlockRecordTable, kPaperSpace.chars());
        if (!value.isEmpty())
        {
            reportOnBlockTable(pAudit, pObject, value, WzString(messageText(eRemoved)));
            if (fix) clearEntry(entry);
            continue;
        }
        // Without fixing, a sound entry is left exactly as it is.
        if (!fix) continue;
        const WzDbObjectPtr pBlock = id.open(WzDb::kForWrite);
        if (!pBlock) continue;
        WzDbBlockTableRecordImpl* pBlockImpl = blockImplOf(pBlock.get());
        pBlockImpl->recomputeName(entry);
        // Empties the list of references; shortening it also drops its lookup index, so contains
        // cannot answer from old ids.
        pBlockImpl->m_blockRefIds.setLogicalLength(0);
    }
    // A table without a database counts as not R12, so the names with '*' are expected.
    const bool r12 = m_pDatabase && before(m_pDatabase->impl()->m_loadedFileVersion, WzDwgVersion::R13);
    struct Space
    {
        // A reference to the table's own id, so that clearing it below changes the table and not a
        // copy.
        WzDbObjectId& id;
        const WzString& reserved;
        // The name accepted without a report. In a drawing loaded from R12, "$MODEL_SPACE" passes;
        // in later ones it is an error.
        const WzString& expected;
    };
    const Space spaces[] = {{m_modelSpaceId, kModelSpace, r12 ? kModelSpaceR12 : kModelSpace},
                            {m_paperSpaceId, kPaperSpace, r12 ? kPaperSpaceR12 : kPaperSpace}};
    for (const Space& space : spaces)
    {
        if (space.id.isNull()) continue;
        const WzDbObjectPtr pObject2 = space.id.open(WzDb::kForRead);
        if (!pObject2 || !hasProtocol<WzDbBlockTableRecord>(pObject2.get()))
        {
            // No block behind the space (gone, or another class): one bad
            // record, reported; fixing makes a new block of the reserved
            // name the space, and leaves what the id named alone.
            reportOnBlockTable(pAudit, pObject, formatMessageArgs(eRecordName, space.reserved.chars(), u""),
                               WzString(messageText(eCreated)));
            if (!fix) continue;
            if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
            // add gives a block the space only while that id is null; without this line the new
            // block would become an ordinary entry.
            space.id.setNull();
            const WzSmartPtr<WzDbBlockTableRecord> pNew = WzDbBlockTableRecord::createObject();
            pNew->setName(space.reserved);
            // Goes through add so that the new block gets its id and owner and, for model space,
            // the database's copy of the id is updated as well.
            static_cast<WzDbBlockTable*>(pObject)->add(pNew.get());
            continue;
        }
        WzDbBlockTableRecordImpl* pBlockImpl = blockImplOf(pObject2.get());
        if (fix)
        {
            pObject2->upgradeOpen();
            // The spaces were not covered by the loop over the entries, so their reference lists
            // are emptied here, before the name check can skip the rest.
            pBlockImpl->m_blockRefIds.setLogicalLength(0);
        }
        if (sameNoCase(pBlockImpl->m_name, space.expected)) continue;
        reportOnBlockTable(pAudit, pObject,
                           formatMessageArgs(eRecordName, space.reserved.chars(), pBlockImpl->m_name.chars()),
                           WzString(messageText(eRepaired)));
        if (!fix) continue;
        if (!pObject2->isWriteEnabled()) pObject2->upgradeOpen();
        pObject2->requireWriteOpen(true, true);
        pBlockImpl->assignName(space.reserved);
    }
}
