#include "database/curves/WzEntitySeqEndContainer.h"

#include "database/audit/WzAuditInfo.h"
#include "database/blockref/WzDbSequenceEnd.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

void WzEntitySeqEndContainer::ensureSequenceEnd(const WzDbEntity* pOwnerEntity)
{
    const WzDbObjectImpl* pOwner = ownerImpl();
    if (!m_sequenceEndId.isNull() || !pOwner || pOwner->m_id.isNull() || !pOwner->m_pDatabase) return;
    WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbSequenceEnd);
    const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
    const WzSmartPtr<WzDbEntity> pEnd = pMade ? tryCast<WzDbEntity>(pMade.get()) : WzSmartPtr<WzDbEntity>();
    if (!pEnd) throw WzError(eNotInitializedYet);
    if (pOwnerEntity)
        pEnd->copyPropertiesFrom(pOwnerEntity, false);
    else
    {
        const WzDbObjectPtr pOwnerObject = pOwner->m_id.open(WzDb::kForRead, true);
        if (pOwnerObject)
        {
            const WzSmartPtr<WzDbEntity> pOwnerEntity = checkedCast<WzDbEntity>(pOwnerObject.get());
            pEnd->copyPropertiesFrom(pOwnerEntity.get(), false);
        }
    }
    m_sequenceEndId = pOwner->m_pDatabase->addObject(pEnd.get(), pOwner->m_id);
}

WzDbObjectId WzEntitySeqEndContainer::nextSubentityId(const WzDbObjectId& id)
{
    if (!id.isNull() && id == m_sequenceEndId) return WzDbObjectId();
    const WzDbObjectId next = WzEntityContainer::nextSubentityId(id);
    return next.isNull() ? m_sequenceEndId : next;
}

WzSmartPtr<WzDbSequenceEnd> WzEntitySeqEndContainer::openSequenceEnd(int openMode)
{
    if (m_sequenceEndId.isNull()) return WzSmartPtr<WzDbSequenceEnd>();
    const WzDbObjectPtr pObject = m_sequenceEndId.open(openMode, false);
    if (!pObject) return WzSmartPtr<WzDbSequenceEnd>();
    return checkedCast<WzDbSequenceEnd>(pObject.get());
}

void WzEntitySeqEndContainer::auditSequence(WzAuditInfo* pAuditInfo, const WzDbEntity* pOwnerEntity)
{
    const WzDbObjectImpl* pOwner = ownerImpl();
    auditIds(pAuditInfo, pOwnerEntity);
    if (!pAuditInfo || (!needsSequenceEnd() && m_sequenceEndId.isNull())) return;
    bool valid = false;
    if (!m_sequenceEndId.isNull())
    {
        const WzDbObjectPtr pEnd = m_sequenceEndId.open(WzDb::kForRead, false);
        valid = pEnd && hasProtocol<WzDbSequenceEnd>(pEnd.get());
    }
    if (valid) return;
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(pOwnerEntity, formatMessageArgs(eEntryObject, u"SEQEND"), WzString(messageText(eInvalid)),
                            WzString(messageText(eCreated)));
    if (!pAuditInfo->fixErrors() || !pOwner || pOwner->m_id.isNull()) return;
    m_sequenceEndId = WzDbObjectId();
    ensureSequenceEnd(pOwnerEntity);
    pAuditInfo->errorsFixed(1);
}

namespace
{
// What the list's table files: the list, and its SEQEND id (the list's
// own member, handed over by the list).
struct SeqEndFiling
{
    WzEntitySeqEndContainer& self;
    WzDbObjectId& sequenceEnd;
    const WzDbObjectImpl* filedObject() const noexcept { return self.ownerImpl(); }
};

struct OwnedEntitiesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, SeqEndFiling& r) { r.self.readDwgIds(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const SeqEndFiling& r) { r.self.writeDwgIds(pFiler); }
    static void writeDxf(WzDbDxfFiler* pFiler, const SeqEndFiling& r) { r.self.writeSubentitiesDxf(pFiler); }
};
// A copy filer's SEQEND belongs to the original.
struct SequenceEndKeptStep
{
    static void after(WzDbDwgFiler* pFiler, SeqEndFiling& r)
    {
        if (pFiler->kind() == WzDbFiler::CopyFiler) r.sequenceEnd = WzDbObjectId();
    }
};
struct SequenceEndRecordStep
{
    static void writeDxf(WzDbDxfFiler* pFiler, const SeqEndFiling& r)
    {
        if (pFiler->kind() != WzDbFiler::FileFiler) return;
        if (const WzSmartPtr<WzDbSequenceEnd> pEnd = r.self.openSequenceEnd(WzDb::kForRead)) pEnd->writeDxf(pFiler);
    }
};

#define WZ_ROWS SeqEndRows
#define WZ_ROWS_TABLE "database/curves/WzEntitySeqEndContainer.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// Nothing is put back when a read fails: the owner's read gives up whole.
void WzEntitySeqEndContainer::readDwgFields(WzDbDwgFiler* pFiler)
{
    SeqEndFiling filing{*this, m_sequenceEndId};
    wzfields::readDwgRows(pFiler, filing, SeqEndRows{});
}

void WzEntitySeqEndContainer::writeDwgFields(WzDbDwgFiler* pFiler)
{
    wzfields::writeDwgTable(pFiler, SeqEndFiling{*this, m_sequenceEndId}, SeqEndRows{});
}

void WzEntitySeqEndContainer::writeSequenceDxf(WzDbDxfFiler* pFiler)
{
    wzfields::writeDxfTable(pFiler, SeqEndFiling{*this, m_sequenceEndId}, SeqEndRows{});
}
