#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/symboltables/WzDbSymbolNameChars.h"

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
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

int barIndex(const WzString& name) { return name.find(u'|'); }

// One audit finding on the record: reported, counted found and (when fixing) fixed.
void reportRecordFinding(WzAuditInfo* pAudit, const WzDbObject* pRecord, const WzString& value,
                         const WzString& defaultText)
{
    pAudit->reportError(pRecord, value, WzString(messageText(eInvalid)), defaultText);
    pAudit->errorsFound(1);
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
    const WzDbObjectPtr pOwner = ownerId().open(WzDb::kForRead);
    if (WzDbSymbolTable* pTable = tryCast<WzDbSymbolTable>(pOwner.get()).get())
        static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable))->m_bSorted = false;
}

bool WzDbSymbolTableRecordImpl::isDiscardable() const
{
    markOwnerIndexUnsorted();
    return true;
}

void WzDbSymbolTableRecordImpl::startDxfKindGroups(WzDbObject*, WzDbDxfFiler*) {}
void WzDbSymbolTableRecordImpl::readDxfKindGroup(WzDbObject*, WzDbDxfFiler*, int) {}
void WzDbSymbolTableRecordImpl::endDxfKindGroups(WzDbObject*, WzDbDxfFiler*) {}
void WzDbSymbolTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject*, WzDbDxfFiler*) const {}
void WzDbSymbolTableRecordImpl::readDwgKindFields(WzDbObject*, WzDbDwgFiler*) {}
void WzDbSymbolTableRecordImpl::writeDwgKindFields(const WzDbObject*, WzDbDwgFiler*) const {}
void WzDbSymbolTableRecordImpl::writeDxfKindFields(const WzDbObject*, WzDbDxfFiler*) const {}
void WzDbSymbolTableRecordImpl::xrefCloneFixup(WzDbObject*, const WzDbIdPair&, const WzDbIdMapping&) {}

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
            if (i == 0 || i == length - 1) return i;
            continue;
        }
        if (!isAllowedSymbolNameUnit(ch)) return i;
    }
    return -1;
}

void WzDbSymbolTableRecordImpl::rename(WzDbObject* pRecord, const WzString& name)
{
    if (name == m_name) return;
    WzDbDatabase* pDb = m_pDatabase;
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
    pOwner->upgradeOpen();
    pTable->requireWriteOpen(true, true);
    auto* pTableImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    WzDbObjectId holder;
    const WzResult result = pTableImpl->renameEntry(m_name, name, m_id, &holder);
    if (result == eOk) return;
    if (result == eKeyNotFound)
    {
        assignName(name);
        return;
    }
    if (result == eDuplicateRecordName) throw WzError_DuplicateRecordName(holder);
    throw WzError(result);
}

WzString WzDbSymbolTableRecordImpl::generatedName() const { return generatedName(m_id); }

WzString WzDbSymbolTableRecordImpl::generatedName(const WzDbObjectId& id)
{
    WzString text(messageText(eAuditGeneratedName));
    text += u'_';
    text += WzDbObjectId::handleText(id);
    return text;
}

void WzDbSymbolTableRecordImpl::dropDependencyWithoutBar() noexcept
{
    if ((m_flags & kXrefDependent) && barIndex(m_name) < 0)
        m_flags = std::uint8_t(m_flags & ~(kXrefDependent | kDependencyResolved));
}

void WzDbSymbolTableRecordImpl::bindToXrefBlockByName(const WzDbObjectId& blockTableId)
{
    const int bar = barIndex(m_name);
    if (bar <= 0) return;
    const WzDbObjectPtr pTable = blockTableId.open(WzDb::kForRead);
    if (WzDbSymbolTable* pBlocks = tryCast<WzDbSymbolTable>(pTable.get()).get())
        setXrefBlock(pBlocks->getAt(m_name.left(bar), false));
}

void WzDbSymbolTableRecordImpl::auditName(WzDbObject* pRecord, WzAuditInfo* pAudit)
{
    if (!pAudit || skipsNameAudit()) return;
    WzString value;
    WzString fixedName = generatedName();
    if (m_name.isEmpty())
        value = WzString(messageText(eRecordNameIsEmpty));
    else
    {
        const int k = firstInvalidCharacter(m_name, false);
        if (k < 0) return;
        value = WzString(messageText(eCharactersInRecordName));
        const int bar = barIndex(m_name);
        if (bar > 0 && bar < k) fixedName = m_name.left(bar + 1) + fixedName;
    }
    reportRecordFinding(pAudit, pRecord, value, fixedName);
    if (!pAudit->fixErrors()) return;
    openRecordForFix(pRecord);
    assignName(fixedName);
}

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
    WzDbObjectId knownBlock;
    bool dependent = isXrefDependent();
    if (!dependent)
    {
        const WzDbObjectPtr pObject = m_xrefBlockId.open(WzDb::kForRead);
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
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
        const bool lost = !pObject;
        if (!pBlock)
        {
            blockId = blockUnderPrefix();
            const WzDbObjectPtr pFound = blockId.open(WzDb::kForRead);
            pBlock = tryCast<WzDbBlockTableRecord>(pFound.get());
        }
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
                m_flags = std::uint8_t(m_flags & ~(kXrefDependent | kDependencyResolved));
                m_xrefBlockId = WzDbObjectId();
                dependent = false;
            }
        }
        else
            knownBlock = blockId;
    }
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
    return !holder.isNull() && holder != pImpl->m_id ? eDuplicateRecordName : eOk;
}

void WzDbSymbolTableRecord::subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary)
{
    WzDbObject::subSwapIdWith(otherId, swapXData, swapExtensionDictionary);
    recordImplOf(this)->markOwnerIndexUnsorted();
}

const WzRxClass* WzDbSymbolTableRecord::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

void WzDbSymbolTableRecord::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen());
    WzDbObject::writeDwgFields(pFiler);
    pFiler->writeString(pImpl->nameForDwg());
    if (pFiler->kind() != WzDbFiler::FileFiler)
        pFiler->writeUInt8(pImpl->m_flags);
    else if (since(pFiler->fileVersion(), WzDwgVersion::R2007))
        pFiler->writeInt16(pImpl->isXrefDependent() ? 0x100 : 0);
    else
    {
        pFiler->writeBool(true);
        pFiler->writeInt16((pImpl->m_flags & WzDbSymbolTableRecordImpl::kDependencyResolved) ? 1 : 0);
        pFiler->writeBool(pImpl->isXrefDependent());
    }
    pFiler->writeHardPointerId(pImpl->isXrefDependent() ? pImpl->m_xrefBlockId : WzDbObjectId());
    pImpl->writeDwgKindFields(this, pFiler);
}

WzResult WzDbSymbolTableRecord::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDwgFields(pFiler);
    if (base != eOk) return base;
    WzDbSymbolTableRecordImpl* pImpl = recordImplOf(this);
    pImpl->assignName(pFiler->readString());
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    using Impl = WzDbSymbolTableRecordImpl;
    if (!file)
        pImpl->m_flags = pFiler->readUInt8();
    else if (since(pFiler->fileVersion(), WzDwgVersion::R2007))
    {
        const bool dependent = (pFiler->readInt16() & 0x100) != 0;
        pImpl->m_flags = std::uint8_t((pImpl->m_flags & ~Impl::kXrefDependent) | (dependent ? Impl::kXrefDependent : 0));
    }
    else
    {
        const bool referenced = pFiler->readBool();
        const bool resolved = (pFiler->readInt16() & 1) != 0;
        const bool dependent = pFiler->readBool();
        std::uint8_t flags = std::uint8_t(pImpl->m_flags & ~(Impl::kXrefDependent | Impl::kDependencyResolved |
                                                            Impl::kReferenced));
        if (referenced) flags |= Impl::kReferenced;
        if (resolved) flags |= Impl::kDependencyResolved;
        if (dependent) flags |= Impl::kXrefDependent;
        pImpl->m_flags = flags;
    }
    pImpl->m_xrefBlockId = pFiler->readHardPointerId();
    pImpl->readDwgKindFields(this, pFiler);
    if (!file || !pImpl->isXrefDependent()) return eOk;
    pImpl->m_flags = std::uint8_t(pImpl->m_flags & ~Impl::kDependencyResolved);
    const int bar = barIndex(pImpl->m_name);
    if (pImpl->m_xrefBlockId.isNull() && bar <= 0)
    {
        pImpl->m_flags = std::uint8_t(pImpl->m_flags & ~Impl::kXrefDependent);
        return eOk;
    }
    WzDbDatabase* pDb = pImpl->m_pDatabase ? pImpl->m_pDatabase : pFiler->database();
    if (pDb && !pDb->impl()->m_VISRETAIN)
    {
        erase(true);
        return eObjectWasErased;
    }
    return eOk;
}

void WzDbSymbolTableRecord::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen());
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeString(100, WzString(u"AcDbSymbolTableRecord"));
    pFiler->writeString(100, dynamicClass()->className());
    const WzString name = pImpl->nameForFiling();
    if (name.isEmpty() && !pImpl->mayFileEmptyName()) throw WzError(eInvalidSymbolTableName);
    pFiler->writeString(2, name);
    if (!hasProtocol<WzDbBlockTableRecord>(this)) pFiler->writeInt16(70, std::int16_t(pImpl->recordFlags() & 0xBF));
    pImpl->writeDxfKindFields(this, pFiler);
}

void WzDbSymbolTableRecord::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    const auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen());
    pFiler->writeString(2, pImpl->nameForFiling());
    pFiler->writeInt16(70, std::int16_t(pImpl->recordFlags() & 0xBF));
    pImpl->writeDxfKindFieldsR12(this, pFiler);
}

WzResult WzDbSymbolTableRecord::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDxfFields(pFiler);
    if (base != eOk) return base;
    if (pFiler->atSubclassData(WzString(u"AcDbSymbolTableRecord"))) pFiler->skipToEndOfSubclass();
    if (!pFiler->atSubclassData(dynamicClass()->className())) return eOk;
    WzDbSymbolTableRecordImpl* pImpl = recordImplOf(this);
    // Block records carry no flag byte in DXF: their 70 is the insertion units.
    const bool blockRecord = hasProtocol<WzDbBlockTableRecord>(this);
    pImpl->startDxfKindGroups(this, pFiler);
    while (!pFiler->atEndOfFile() && !pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (pImpl->takesDxfGroup(code))
            pImpl->readDxfKindGroup(this, pFiler, code);
        else if (code == 2)
            pImpl->assignName(pFiler->readStringValue());
        else if (code == 70 && !blockRecord)
            pImpl->m_flags = std::uint8_t(pFiler->readInt16() & 0xFF);
        else
            pImpl->readDxfKindGroup(this, pFiler, code);
        pImpl->noteDxfGroup(code);
    }
    pImpl->endDxfKindGroups(this, pFiler);
    return eOk;
}

WzResult WzDbSymbolTableRecord::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbSymbolTableRecordImpl* pImpl = recordImplOf(this);
    pImpl->startDxfKindGroups(this, pFiler);
    while (!pFiler->atEndOfFile())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        if (pImpl->takesDxfGroup(code))
            pImpl->readDxfKindGroup(this, pFiler, code);
        else if (code == 2)
            pImpl->assignName(pFiler->readStringValue());
        else if (code == 70)
            pImpl->m_flags = std::uint8_t(pFiler->readInt16() & 0xFF);
        else
            pImpl->readDxfKindGroup(this, pFiler, code);
        pImpl->noteDxfGroup(code);
    }
    pImpl->endDxfKindGroups(this, pFiler);
    return eOk;
}

// --- helpers -------------------------------------------------------------------------------

WzString symbolRecordName(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead, true);
    const WzSmartPtr<WzDbSymbolTableRecord> pRecord = tryCast<WzDbSymbolTableRecord>(pObject.get());
    return pRecord ? pRecord->getName() : WzString();
}
