/*
 * Implements what the kinds of symbol table record have in common: the name, the dependency on an
 * external reference, their audits, and the filing to DWG and DXF. Public methods check the open
 * mode and then work on the implementation object, which holds the name, the flag byte and the id
 * of the reference's block. A dependent record is named after its block, as in "plan|wall", so
 * flag, block id and name prefix have to agree; the audits restore that. A change of name goes
 * through the owning table, because the table keeps an index in name order. Reading and writing
 * share one set of field rows, which pass values through a RecordFiling.
 */
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/symboltables/WzDbSymbolNameChars.h"

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/objects/WzRxObject.h"

WZ_DB_DEFINE_MEMBERS(WzDbSymbolTableRecord, WzDbObject, AcDbSymbolTableRecord)

// --- the duplicate-name error ----------------------------------------------------------

namespace
{
// Carries the id of the record that already has the name, so that code catching a plain WzError
// can still get at it through holderOf.
class DuplicateRecordNameContext : public WzErrorContext
{
public:
    explicit DuplicateRecordNameContext(const WzDbObjectId& id) : m_holderId(id) {}
    WzString description() const override { return formatMessage(std::uint32_t(eDuplicateRecordName)); }
    WzResult code() const override { return eDuplicateRecordName; }
    WzDbObjectId m_holderId;
};

WzDbSymbolTableRecordImpl* recordImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

WzString withArg(const char16_t* pattern, const WzString& arg)
{
    WzString text;
    text.format(pattern, arg.chars());
    return text;
}

// For "plan|wall" this is 4, and left(4) gives the prefix "plan". A negative result means no bar;
// 0 means a bar with no prefix before it, which most callers treat apart.
int barIndex(const WzString& name) { return name.find(u'|'); }

// One audit finding on the record: reported, counted found and (when fixing) fixed.
void reportRecordFinding(WzAuditInfo* pAudit, const WzDbObject* pRecord, const WzString& value,
                         const WzString& defaultText)
{
    pAudit->reportError(pRecord, value, WzString(messageText(eInvalid)), defaultText);
    pAudit->errorsFound(1);
    // The finding is counted as fixed before anything has changed, so a caller must carry out the
    // fix whenever fixErrors() is true.
    if (pAudit->fixErrors()) pAudit->errorsFixed(1);
}

// The record opened for write for an audit fix (read access upgraded first).
void openRecordForFix(WzDbObject* pRecord)
{
    if (!pRecord->isWriteEnabled()) pRecord->upgradeOpen();
    pRecord->requireWriteOpen(true, true);
}
} // namespace

WzError_DuplicateRecordName::WzError_DuplicateRecordName(const WzDbObjectId& holderId)
    : WzError(ContextTag{}, new WzRxObjectImpl<DuplicateRecordNameContext>(holderId))
{
}

WzDbObjectId WzError_DuplicateRecordName::holderOf(const WzError& error)
{
    // An error with another context, or with none, gives the null id, so a null result also tells
    // the caller that this was not a duplicate name.
    const auto* pContext = dynamic_cast<const DuplicateRecordNameContext*>(error.context());
    return pContext ? pContext->m_holderId : WzDbObjectId();
}

// --- implementation record -----------------------------------------------------------------

void WzDbSymbolTableRecordImpl::getName(WzString& name, int) const { name = m_name; }

WzString WzDbSymbolTableRecordImpl::nameCopy() const
{
    WzString name;
    getName(name, 0);
    return name;
}

// Keeps id and flag in step: a null id makes the record independent, another id makes it
// dependent. The resolved bit is left alone.
void WzDbSymbolTableRecordImpl::setXrefBlock(const WzDbObjectId& id) noexcept
{
    m_xrefBlockId = id;
    if (id.isNull())
        m_flags = std::uint8_t(m_flags & ~kXrefDependent);
    else
        m_flags = std::uint8_t(m_flags | kXrefDependent);
}

void WzDbSymbolTableRecordImpl::markOwnerIndexUnsorted() const
{
    // Read access is enough because the flag is set directly on the table's implementation object.
    // pOwner has to stay in scope, since pTable is a plain pointer that does not hold the table.
    // An owner that is no symbol table is passed over.
    const WzDbObjectPtr pOwner = ownerId().open(WzDb::kForRead);
    if (WzDbSymbolTable* pTable = tryCast<WzDbSymbolTable>(pOwner.get()).get())
        static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable))->m_bSorted = false;
}

bool WzDbSymbolTableRecordImpl::isDiscardable() const
{
    // The question has a side effect: the owner's index counts as unsorted afterwards, even if the
    // record is then kept.
    markOwnerIndexUnsorted();
    return true;
}

// The hooks down to xrefCloneFixup do nothing here. The filing code below calls its hooks without
// asking whether a kind has fields of its own, so a kind with none needs no code for them.
void WzDbSymbolTableRecordImpl::startDxfKindGroups(WzDbObject*, WzDbDxfFiler*) {}
void WzDbSymbolTableRecordImpl::readDxfKindGroup(WzDbObject*, WzDbDxfFiler*, int) {}
void WzDbSymbolTableRecordImpl::endDxfKindGroups(WzDbObject*, WzDbDxfFiler*) {}
void WzDbSymbolTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject*, WzDbDxfFiler*) const {}
void WzDbSymbolTableRecordImpl::readDwgKindFields(WzDbObject*, WzDbDwgFiler*) {}
void WzDbSymbolTableRecordImpl::writeDwgKindFields(const WzDbObject*, WzDbDwgFiler*) const {}
void WzDbSymbolTableRecordImpl::writeDxfKindFields(const WzDbObject*, WzDbDxfFiler*) const {}
void WzDbSymbolTableRecordImpl::xrefCloneFixup(WzDbObject*, const WzDbIdPair&, const WzDbIdMapping&) {}

// Gives the position of the first character that may not stand there, or -1 for an acceptable
// name. An empty name also gives -1, so callers that need a name must test for that themselves.
// "*U" gives 0 when anonymous names are not allowed and -1 when they are, provided U is an allowed
// unit; "*" alone gives 0 in both cases.
int WzDbSymbolTableRecordImpl::firstInvalidCharacter(const WzString& name, bool anonymousAllowed) const
{
    const int length = name.getLength();
    if (length > 65534) throw WzError(eInvalidInput);
    if (length == 0) return -1;
    const char16_t* p = name.chars();
    int start = 0;
    if (p[0] == u'*')
    {
        if (!anonymousAllowed || length == 1) return 0;
        start = 1;
    }
    for (int i = start; i < length; ++i)
    {
        const char16_t ch = p[i];
        if (ch == u' ' || ch == u'|')
        {
            // Spaces and bars are accepted inside a name but not at its ends: "a|b" passes this
            // test, "a|" gives 1 and " a" gives 0.
            if (i == 0 || i == length - 1) return i;
            continue;
        }
        if (!isAllowedSymbolNameUnit(ch)) return i;
    }
    return -1;
}

// Changes the name together with the owning table's index. Only a record with an id, a database
// and an owning table gets the checks for empty and duplicate names; in the other cases the name
// is simply assigned.
void WzDbSymbolTableRecordImpl::rename(WzDbObject* pRecord, const WzString& name)
{
    if (name == m_name) return;
    WzDbDatabase* pDb = m_pDatabase;
    // While undo is replayed the name is put back without the table being asked, so a name that
    // clashes for the moment does not stop the replay here.
    if (m_id.isNull() || !pDb || (pDb->impl()->m_stateFlags & WzDbDatabaseImpl::kUndoReplaying))
    {
        assignName(name);
        return;
    }
    if (name.isEmpty()) throw WzError(eEmptyRecordName);
    const WzDbObjectId ownerId = pRecord->ownerId();
    const WzDbObjectPtr pOwner = ownerId.open(WzDb::kForRead);
    WzDbSymbolTable* pTable = tryCast<WzDbSymbolTable>(pOwner.get()).get();
    if (!pTable)
    {
        assignName(name);
        return;
    }
    // The table itself changes, as its index is ordered by name, so the read access has to become
    // write access before renameEntry.
    pOwner->upgradeOpen();
    pTable->requireWriteOpen(true, true);
    auto* pTableImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    WzDbObjectId holder;
    const WzResult result = pTableImpl->renameEntry(m_name, name, m_id, &holder);
    // Nothing is assigned here on success: renameEntry is given both names and is relied on to set
    // the new one.
    if (result == eOk) return;
    // The table does not list this record under its old name, so there is no entry to move and
    // only the record itself takes the name.
    if (result == eKeyNotFound)
    {
        assignName(name);
        return;
    }
    if (result == eDuplicateRecordName) throw WzError_DuplicateRecordName(holder);
    throw WzError(result);
}

WzString WzDbSymbolTableRecordImpl::generatedName() const { return generatedName(m_id); }

// Joins the message text, an underscore and the handle. Since a handle belongs to one object of a
// database, two records repaired in the same audit get different names.
WzString WzDbSymbolTableRecordImpl::generatedName(const WzDbObjectId& id)
{
    WzString text(messageText(eAuditGeneratedName));
    text += u'_';
    text += WzDbObjectId::handleText(id);
    return text;
}

void WzDbSymbolTableRecordImpl::dropDependencyWithoutBar() noexcept
{
    // Only a name with no bar at all loses the dependency; one that begins with a bar keeps its
    // flags. The block id is not touched.
    if ((m_flags & kXrefDependent) && barIndex(m_name) < 0)
        m_flags = std::uint8_t(m_flags & ~(kXrefDependent | kDependencyResolved));
}

void WzDbSymbolTableRecordImpl::bindToXrefBlockByName(const WzDbObjectId& blockTableId)
{
    const int bar = barIndex(m_name);
    // Needs at least one character before the bar, as an empty prefix names no block.
    if (bar <= 0) return;
    const WzDbObjectPtr pTable = blockTableId.open(WzDb::kForRead);
    // For "plan|wall" the block "plan" is looked up. If the table has no such block the id is
    // null, and setXrefBlock then clears the dependency flag. If the table does not open, the
    // record stays as it was.
    if (WzDbSymbolTable* pBlocks = tryCast<WzDbSymbolTable>(pTable.get()).get())
        setXrefBlock(pBlocks->getAt(m_name.left(bar), false));
}

void WzDbSymbolTableRecordImpl::auditName(WzDbObject* pRecord, WzAuditInfo* pAudit)
{
    if (!pAudit || skipsNameAudit()) return;
    WzString value;
    // Worked out before the name is examined, because both an empty and a faulty name need it.
    WzString fixedName = generatedName();
    if (m_name.isEmpty())
        value = WzString(messageText(eRecordNameIsEmpty));
    else
    {
        // Anonymous names are not allowed in this test, so a name starting with "*" is a finding
        // unless skipsNameAudit() has already ended the audit for this record.
        const int k = firstInvalidCharacter(m_name, false);
        if (k < 0) return;
        value = WzString(messageText(eCharactersInRecordName));
        const int bar = barIndex(m_name);
        // Keeps a good prefix. With the bar at 4 and the bad character at 7, "plan|" stays and
        // only the rest is replaced. If the bad character stands before the bar or is the bar
        // itself, the whole name is replaced.
        if (bar > 0 && bar < k) fixedName = m_name.left(bar + 1) + fixedName;
    }
    reportRecordFinding(pAudit, pRecord, value, fixedName);
    if (!pAudit->fixErrors()) return;
    openRecordForFix(pRecord);
    assignName(fixedName);
}

// Works in two stages. The first makes the dependency flag and the block id agree with each other
// and with the block found under the name's prefix; the second makes the name fit the outcome. The
// first stage changes flags and id but not the name, so bar and prefix stay valid throughout.
void WzDbSymbolTableRecordImpl::auditXrefDependency(WzDbObject* pRecord, WzAuditInfo* pAudit)
{
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    const int bar = barIndex(m_name);
    const WzString prefix = bar >= 1 ? m_name.left(bar) : WzString();
    // The block record under the prefix in the database's block table.
    auto blockUnderPrefix = [&]() -> WzDbObjectId {
        if (bar < 1 || !m_pDatabase) return WzDbObjectId();
        const WzDbObjectPtr pTable = m_pDatabase->blockTableId().open(WzDb::kForRead);
        WzDbSymbolTable* pBlocks = tryCast<WzDbSymbolTable>(pTable.get()).get();
        return pBlocks ? pBlocks->getAt(prefix, false) : WzDbObjectId();
    };
    // Set once a block is established for a dependent record; the second stage takes the prefix of
    // a missing bar from it.
    WzDbObjectId knownBlock;
    // Follows the fixes, not the findings. In a run that only reports, it keeps the stored state,
    // so an independent "plan|wall" whose id names block "plan" is reported here and again for its
    // bar below; a fixing run reports it once.
    bool dependent = isXrefDependent();
    if (!dependent)
    {
        const WzDbObjectPtr pObject = m_xrefBlockId.open(WzDb::kForRead);
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
        // The id and the prefix point to the same block, so only the flag is missing and it is
        // set.
        if (pBlock && bar >= 1 && pBlock->getName() == prefix)
        {
            reportRecordFinding(
                pAudit, pRecord,
                withArg(messageText(eNotXrefDependentButNameHasVerticalBar), describeObject(pBlock.get())),
                WzString(messageText(eSetToTrue)));
            if (fix)
            {
                openRecordForFix(pRecord);
                m_flags = std::uint8_t(m_flags | kXrefDependent);
                dependent = true;
                knownBlock = m_xrefBlockId;
            }
        }
        else if (!m_xrefBlockId.isNull())
        {
            // The id disagrees with the name. With "plan|wall" and an id that leads to block
            // "site", a fix clears the id, and the second stage then replaces the name because of
            // its bar.
            reportRecordFinding(
                pAudit, pRecord,
                withArg(messageText(eNotXrefDependentButXRefBlockIdNotNull), WzDbObjectId::handleText(m_xrefBlockId)),
                WzString(messageText(eSetToNull)));
            if (fix)
            {
                openRecordForFix(pRecord);
                m_xrefBlockId = WzDbObjectId();
            }
        }
        else if (bar >= 1)
        {
            // Neither flag nor id speaks for a dependency, only the name. The record is therefore
            // made dependent only if the block under the prefix is an external reference or an
            // overlay.
            const WzDbObjectId blockId = blockUnderPrefix();
            const WzDbObjectPtr pFound = blockId.open(WzDb::kForRead);
            const WzSmartPtr<WzDbBlockTableRecord> pXref = tryCast<WzDbBlockTableRecord>(pFound.get());
            if (pXref && (pXref->isFromExternalReference() || pXref->isFromOverlayReference()))
            {
                reportRecordFinding(
                    pAudit, pRecord,
                    withArg(messageText(eNotXrefDependentButNameHasVerticalBar), describeObject(pXref.get())),
                    WzString(messageText(eSetToTrue)));
                if (fix)
                {
                    openRecordForFix(pRecord);
                    // The resolved bit is cleared first and then taken from the block, so that an
                    // old value can't survive.
                    m_flags = std::uint8_t((m_flags | kXrefDependent) & ~kDependencyResolved);
                    if (pXref->isResolved()) m_flags = std::uint8_t(m_flags | kDependencyResolved);
                    m_xrefBlockId = blockId;
                    dependent = true;
                    knownBlock = blockId;
                }
            }
        }
    }
    else
    {
        const WzDbObjectPtr pObject = m_xrefBlockId.open(WzDb::kForRead);
        WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
        WzDbObjectId blockId = m_xrefBlockId;
        // Tells an id that opens nothing from one that opens an object of another class. The
        // prefix is tried in both cases, but only a lost id counts for the finding that stores the
        // block anew.
        const bool lost = !pObject;
        if (!pBlock)
        {
            blockId = blockUnderPrefix();
            const WzDbObjectPtr pFound = blockId.open(WzDb::kForRead);
            pBlock = tryCast<WzDbBlockTableRecord>(pFound.get());
        }
        // A block can carry the dependency only if it is a reference or an overlay and also names
        // the file it comes from.
        const bool usable = pBlock && (pBlock->isFromExternalReference() || pBlock->isFromOverlayReference()) &&
                            !pBlock->pathName().isEmpty();
        if (usable && lost && bar >= 1)
        {
            reportRecordFinding(pAudit, pRecord,
                                withArg(messageText(eXrefDependentButXRefBlockId), prefix),
                                WzString(messageText(eCreated)));
            if (fix)
            {
                openRecordForFix(pRecord);
                m_xrefBlockId = blockId;
            }
            knownBlock = blockId;
        }
        else if (!usable)
        {
            reportRecordFinding(
                pAudit, pRecord,
                withArg(messageText(eXrefDependentButXrefBlockRecord), WzDbObjectId::handleText(m_xrefBlockId)),
                WzString(messageText(eRemovedDependence)));
            if (fix)
            {
                openRecordForFix(pRecord);
                // With no usable block the record becomes independent: both bits and the id go
                // together. Setting dependent to false lets the second stage replace a name such
                // as "plan|wall", whose prefix no longer means anything.
                m_flags = std::uint8_t(m_flags & ~(kXrefDependent | kDependencyResolved));
                m_xrefBlockId = WzDbObjectId();
                dependent = false;
            }
        }
        else
            knownBlock = blockId;
    }
    // A dependent record without a bar gets its block's name in front: "wall" from block "plan"
    // becomes "plan|wall".
    if (dependent && !knownBlock.isNull() && !m_name.isEmpty() && bar < 0)
    {
        const WzString fixedName = symbolRecordName(knownBlock) + WzString(u"|") + m_name;
        reportRecordFinding(pAudit, pRecord,
                            withArg(messageText(eXrefDependentButNameHasNoVerticalBar), m_name),
                            fixedName);
        if (fix)
        {
            openRecordForFix(pRecord);
            assignName(fixedName);
        }
    }
    else if (!dependent && bar > 0)
    {
        // An independent record may not keep a prefix. A bar at position 0 does not come here;
        // auditName finds it as an invalid first character.
        const WzString fixedName = generatedName();
        reportRecordFinding(pAudit, pRecord, WzString(messageText(eNonXrefDependentRecordHasVerticalBar)),
                            fixedName);
        if (fix)
        {
            openRecordForFix(pRecord);
            assignName(fixedName);
        }
    }
}

// --- interface -----------------------------------------------------------------------------

WzDbSymbolTableRecord::WzDbSymbolTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzString WzDbSymbolTableRecord::getName() const
{
    return static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen())->nameCopy();
}

void WzDbSymbolTableRecord::setName(const WzString& name)
{
    requireWriteOpen(true, true);
    WzDbSymbolTableRecordImpl* pImpl = recordImplOf(this);
    // Names starting with "*" are refused here. An empty name passes this test and is refused in
    // rename, once the record has an id, a database and an owning table.
    if (pImpl->firstInvalidCharacter(name, false) >= 0) throw WzError(eInvalidSymbolTableName);
    pImpl->rename(this, name);
}

bool WzDbSymbolTableRecord::isXrefDependent() const
{
    return static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen())->isXrefDependent();
}

bool WzDbSymbolTableRecord::isDependencyResolved() const
{
    return (static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen())->flags() &
            WzDbSymbolTableRecordImpl::kDependencyResolved) != 0;
}

WzDbObjectId WzDbSymbolTableRecord::xrefBlockId() const
{
    return static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen())->m_xrefBlockId;
}

void WzDbSymbolTableRecord::bindToXrefBlock(const WzDbObjectId& blockId)
{
    requireWriteOpen(true, true);
    recordImplOf(this)->setXrefBlock(blockId);
}

// Erasing needs nothing beyond the base class. Bringing a record back needs a check, since another
// record may have taken its name in the meantime.
WzResult WzDbSymbolTableRecord::subErase(bool erasing)
{
    const WzResult result = WzDbObject::subErase(erasing);
    if (result != eOk || erasing) return result;
    WzDbSymbolTableRecordImpl* pImpl = recordImplOf(this);
    const WzDbObjectPtr pOwner = pImpl->ownerId().open(WzDb::kForRead);
    WzDbSymbolTable* pTable = tryCast<WzDbSymbolTable>(pOwner.get()).get();
    if (!pTable) return eOk;
    auto* pTableImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    if (!pTableImpl->needsUniqueName(this)) return eOk;
    const WzDbObjectId holder = pTable->getAt(pImpl->m_name, false);
    // Finding the record itself under its name is no clash; only another holder is. The error is
    // returned, not thrown as in rename.
    return !holder.isNull() && holder != pImpl->m_id ? eDuplicateRecordName : eOk;
}

void WzDbSymbolTableRecord::subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary)
{
    WzDbObject::subSwapIdWith(otherId, swapXData, swapExtensionDictionary);
    // After the swap an id listed by the table can stand for a record with another name, so the
    // index order no longer holds for certain.
    recordImplOf(this)->markOwnerIndexUnsorted();
}

const WzRxClass* WzDbSymbolTableRecord::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// What the record's rows file: the record, the object (whose kind files its
// own fields), and the form of the DXF groups (R12 has 70 for every kind and
// no name check).
struct RecordFiling
{
    RecordFiling(const WzDbSymbolTableRecord& record, WzDbSymbolTableRecordImpl& data)
        : object(record), impl(data), blockRecord(hasProtocol<WzDbBlockTableRecord>(&record))
    {
    }
    const WzDbSymbolTableRecord& object;
    WzDbSymbolTableRecordImpl& impl;
    // Block records carry no flag byte in DXF: their 70 is the insertion
    // units.
    bool blockRecord;
    bool r12 = false;
    // Null while writing. The read functions set it before they visit the rows, because the kind's
    // read hooks and the erase of a dependent record need the object itself.
    WzDbSymbolTableRecord* pReading = nullptr;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
    // What the reads take before storing it: the name and the file's flags.
    WzString name;
    // One slot for two layouts: RecordDependencyWord tests 0x100 in it, RecordDependencyBit tests
    // bit 0.
    std::int16_t flagWord = 0;
    bool referenced = false;
    bool dependent = false;
};

struct RecordKindClaimsGroup
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, RecordFiling& r)
    {
        // Lets a kind take a group for itself, even a code that a common row would otherwise
        // understand. False leaves the group to the other rows.
        if (!r.impl.takesDxfGroup(code)) return false;
        r.impl.readDxfKindGroup(r.pReading, pFiler, code);
        return true;
    }
};

struct RecordName
{
    template <class F> static void after(F*, RecordFiling& r) { r.impl.assignName(r.name); }
    static WzString written(WzDbDwgFiler*, const RecordFiling& r) { return r.impl.nameForDwg(); }
    static WzString written(WzDbDxfFiler*, const RecordFiling& r)
    {
        WzString name = r.impl.nameForFiling();
        // An empty name stops a DXF write unless the kind permits it. R12 output lets it through,
        // and the DWG form above makes no such test.
        if (!r.r12 && name.isEmpty() && !r.impl.mayFileEmptyName()) throw WzError(eInvalidSymbolTableName);
        return name;
    }
};

// The flags of a file from 2007 on: only the dependency bit.
struct RecordDependencyWord
{
    using Impl = WzDbSymbolTableRecordImpl;
    template <class F> static void after(F*, RecordFiling& r)
    {
        const bool dependent = (r.flagWord & 0x100) != 0;
        // Replaces just the dependency bit, so a resolved bit already set survives: a word of
        // 0x100 sets the dependency and 0 clears it.
        r.impl.m_flags = std::uint8_t((r.impl.m_flags & ~Impl::kXrefDependent) | (dependent ? Impl::kXrefDependent : 0));
    }
    static std::int16_t written(WzDbDwgFiler*, const RecordFiling& r) { return r.impl.isXrefDependent() ? 0x100 : 0; }
};

// The flags of an older file: referenced (always written set), resolved
// (bit 0 of a 16-bit value) and dependent, stored together after the last.
struct RecordReferencedBit : wzfields::StoredAsRead
{
    static bool written(WzDbDwgFiler*, const RecordFiling&) { return true; }
};
struct RecordResolvedWord : wzfields::StoredAsRead
{
    static std::int16_t written(WzDbDwgFiler*, const RecordFiling& r)
    {
        return (r.impl.m_flags & WzDbSymbolTableRecordImpl::kDependencyResolved) ? 1 : 0;
    }
};
struct RecordDependencyBit
{
    using Impl = WzDbSymbolTableRecordImpl;
    template <class F> static void after(F*, RecordFiling& r)
    {
        // The three bits are cleared first, so a value the file gives as unset also unsets its
        // bit. With referenced true, a word of 1 and dependent false, the result has the
        // referenced and resolved bits but not the dependency.
        std::uint8_t flags =
            std::uint8_t(r.impl.m_flags & ~(Impl::kXrefDependent | Impl::kDependencyResolved | Impl::kReferenced));
        if (r.referenced) flags |= Impl::kReferenced;
        if (r.flagWord & 1) flags |= Impl::kDependencyResolved;
        if (r.dependent) flags |= Impl::kXrefDependent;
        r.impl.m_flags = flags;
    }
    static bool written(WzDbDwgFiler*, const RecordFiling& r) { return r.impl.isXrefDependent(); }
};

// DXF 70: the flag byte (block records' 70 is their insertion units, but in
// R12).
struct RecordFlagsDxf
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, RecordFiling& r)
    {
        // False for a block record outside R12 leaves group 70 to the kind, which reads it as the
        // insertion units.
        if (code != 70 || (r.blockRecord && !r.r12)) return false;
        r.impl.m_flags = std::uint8_t(pFiler->readInt16() & 0xFF);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const RecordFiling& r)
    {
        if (!r.blockRecord) writeR12(pFiler, r);
    }
    static void writeR12(WzDbDxfFiler* pFiler, const RecordFiling& r)
    {
        // The mask holds back bit 0x40: flags of 0x50 are written as 0x10.
        pFiler->writeInt16(70, std::int16_t(r.impl.recordFlags() & 0xBF));
    }
};

// The block of the external drawing a dependent record comes from.
struct RecordXrefBlock : wzfields::StoredAsRead
{
    static WzDbObjectId written(WzDbDwgFiler*, const RecordFiling& r)
    {
        // An independent record files a null id even if one is still stored, so a leftover id does
        // not reach the file.
        return r.impl.isXrefDependent() ? r.impl.m_xrefBlockId : WzDbObjectId();
    }
};

// The kind's own fields; in DXF every group no row took.
struct RecordKindFields
{
    static void readDwg(WzDbDwgFiler* pFiler, RecordFiling& r) { r.impl.readDwgKindFields(r.pReading, pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const RecordFiling& r) { r.impl.writeDwgKindFields(&r.object, pFiler); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, RecordFiling& r)
    {
        r.impl.readDxfKindGroup(r.pReading, pFiler, code);
        // Claims the group whether or not the kind had a use for it, so an unknown group does not
        // stop the read.
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const RecordFiling& r) { r.impl.writeDxfKindFields(&r.object, pFiler); }
    static void writeR12(WzDbDxfFiler* pFiler, const RecordFiling& r) { r.impl.writeDxfKindFieldsR12(&r.object, pFiler); }
};

// A dependent record of a file: without its block and without a bar in its
// name it is not dependent; otherwise, unless the drawing keeps dependent
// records (VISRETAIN), it is erased.
struct DependentRecordCheck
{
    using Impl = WzDbSymbolTableRecordImpl;
    // Depends on the name, the flags and the block id, so it has to run after the rows that read
    // them.
    static WzResult readDwg(WzDbDwgFiler* pFiler, RecordFiling& r)
    {
        Impl* pImpl = &r.impl;
        // Filers of other kinds, which do not read a file, leave a dependent record just as it was
        // filed.
        if (pFiler->kind() != WzDbFiler::FileFiler || !pImpl->isXrefDependent()) return eOk;
        // A dependency that comes from a file counts as unresolved until the bit is set again.
        pImpl->m_flags = std::uint8_t(pImpl->m_flags & ~Impl::kDependencyResolved);
        const int bar = barIndex(pImpl->m_name);
        // With a null block id "wall" becomes an ordinary record and is kept, while "plan|wall"
        // stays dependent and goes on to the VISRETAIN test.
        if (pImpl->m_xrefBlockId.isNull() && bar <= 0)
        {
            pImpl->m_flags = std::uint8_t(pImpl->m_flags & ~Impl::kXrefDependent);
            return eOk;
        }
        // A record that has no database yet is judged by the filer's. If neither has one, the
        // record is kept.
        WzDbDatabase* pDb = pImpl->m_pDatabase ? pImpl->m_pDatabase : pFiler->database();
        if (pDb && !pDb->impl()->m_VISRETAIN)
        {
            r.pReading->erase(true);
            // Not eOk, so that the caller learns that the record it was reading is gone.
            return eObjectWasErased;
        }
        return eOk;
    }
};

// The rows of WzDbSymbolTableRecord.fields.def as one visit.
#define WZ_ROWS RecordFieldRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbSymbolTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The groups of a full or R12 DXF read: the kind hears of every group after
// it was taken.
void readRecordGroup(WzDbDxfFiler* pFiler, int code, RecordFiling& filing)
{
    wzfields::readDxfGroupRows(pFiler, code, filing, RecordFieldRows{});
    filing.impl.noteDxfGroup(code);
}
} // namespace

void WzDbSymbolTableRecord::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen());
    WzDbObject::writeDwgFields(pFiler);
    const RecordFiling filing(*this, *pImpl);
    wzfields::writeDwgTable(pFiler, filing, RecordFieldRows{});
}

WzResult WzDbSymbolTableRecord::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    // The base class reads first, as it also writes first; the rows would otherwise start at the
    // wrong place in the stream.
    const WzResult base = WzDbObject::readDwgFields(pFiler);
    if (base != eOk) return base;
    RecordFiling filing(*this, *recordImplOf(this));
    filing.pReading = this;
    // The result can be the eObjectWasErased of DependentRecordCheck, so a caller must not take
    // the record for resident without looking at it.
    return wzfields::readDwgRows(pFiler, filing, RecordFieldRows{});
}

void WzDbSymbolTableRecord::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen());
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeString(100, WzString(u"AcDbSymbolTableRecord"));
    // The second marker names the record's actual class, and the fields follow under it.
    // readDxfFields looks for the two in the same order.
    pFiler->writeString(100, dynamicClass()->className());
    const RecordFiling filing(*this, *pImpl);
    wzfields::writeDxfTable(pFiler, filing, RecordFieldRows{});
}

void WzDbSymbolTableRecord::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen());
    RecordFiling filing(*this, *pImpl);
    // Lets an empty name through and gives block records the flag byte in group 70, which the
    // newer form leaves out.
    filing.r12 = true;
    wzfields::writeR12DxfTable(pFiler, filing, RecordFieldRows{});
}

WzResult WzDbSymbolTableRecord::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDxfFields(pFiler);
    if (base != eOk) return base;
    if (pFiler->atSubclassData(WzString(u"AcDbSymbolTableRecord"))) pFiler->skipToEndOfSubclass();
    // Without the marker of the record's own class nothing more is read and the result is still
    // eOk; the fields keep the values they had, and the kind's start and end hooks are not called.
    if (!pFiler->atSubclassData(dynamicClass()->className())) return eOk;
    RecordFiling filing(*this, *recordImplOf(this));
    filing.pReading = this;
    filing.impl.startDxfKindGroups(this, pFiler);
    while (!pFiler->atEndOfFile() && !pFiler->isAtEndOfData()) readRecordGroup(pFiler, pFiler->nextGroupCode(), filing);
    filing.impl.endDxfKindGroups(this, pFiler);
    return eOk;
}

WzResult WzDbSymbolTableRecord::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    RecordFiling filing(*this, *recordImplOf(this));
    filing.pReading = this;
    filing.r12 = true;
    filing.impl.startDxfKindGroups(this, pFiler);
    while (!pFiler->atEndOfFile())
    {
        const int code = pFiler->nextGroupCode();
        // Code 0 begins the next object and 1001 the extended data. Neither belongs to these
        // fields, so the group is pushed back for whoever reads on.
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        readRecordGroup(pFiler, code, filing);
    }
    // Runs after the last group, also when the record had none, so a kind can complete here what
    // it gathered since the start hook.
    filing.impl.endDxfKindGroups(this, pFiler);
    return eOk;
}

// --- helpers -------------------------------------------------------------------------------

WzString symbolRecordName(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead, true);
    const WzSmartPtr<WzDbSymbolTableRecord> pRecord = tryCast<WzDbSymbolTableRecord>(pObject.get());
    // An empty result can mean a record without a name as well as an id that leads to no symbol
    // table record; callers can't tell the two apart.
    return pRecord ? pRecord->getName() : WzString();
}
