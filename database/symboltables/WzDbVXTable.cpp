// The viewport-entity header table of DWG files up to release 2000: one
// record per paper-space viewport entity, saying whether the viewport is on
// and chaining the records in the layout's viewport order.

#include "database/fileio/WzDbFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzError.h"

namespace
{
WzDbVXTableRecord* vxOf(WzDbObject* pRecord)
{
    return static_cast<WzDbVXTableRecord*>(pRecord);
}

// A record that cannot switch its viewport is reported and left alone.
void reportVxSkipped(const WzDbObject* pRecord, WzResult code)
{
    WzDbDatabase* pDb = pRecord->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(pRecord, code);
}
} // namespace

bool WzDbVXTableRecord::isViewportOn() const
{
    requireReadOpen();
    return (static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(this))->m_flags & 0x01) != 0;
}

void WzDbVXTableRecord::setViewportOn(bool on)
{
    requireWriteOpen();
    std::uint8_t& flags = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(this))->m_flags;
    flags = std::uint8_t(on ? (flags | 0x01) : (flags & ~0x01));
}

void WzDbVXTableRecordImpl::rename(WzDbObject*, const WzString& name)
{
    // Records share the empty name: stored as given, no re-keying.
    assignName(name);
}

void WzDbVXTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    m_flags = std::uint8_t(pFiler->readBool() ? (m_flags | 0x01) : (m_flags & ~0x01));
    vxOf(pRecord)->m_id338 = pFiler->readSoftPointerId();
    vxOf(pRecord)->m_id348 = pFiler->readHardPointerId();
}

void WzDbVXTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    const auto* pVx = static_cast<const WzDbVXTableRecord*>(pRecord);
    pFiler->writeBool((m_flags & 0x01) != 0);
    pFiler->writeSoftPointerId(pVx->m_id338);
    pFiler->writeHardPointerId(pVx->m_id348);
}

void WzDbVXTableRecordImpl::writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    const auto* pVx = static_cast<const WzDbVXTableRecord*>(pRecord);
    pFiler->writeBool(290, (m_flags & 0x01) != 0);
    pFiler->writeObjectId(338, pVx->m_id338);
    pFiler->writeObjectId(348, pVx->m_id348);
}

void WzDbVXTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    WzDbSymbolTableRecordImpl::restoreAfterLoad(pRecord, format, version);
    if (format != 0) return;
    // A record naming no viewport, or an object of another class, cannot
    // switch anything: it is reported and skipped, the load goes on.
    const WzDbObjectId viewportId = vxOf(pRecord)->m_id338;
    if (viewportId.isNull())
    {
        reportVxSkipped(pRecord, eNullObjectId);
        return;
    }
    const WzDbObjectPtr pViewport = viewportId.open(WzDb::kForRead);
    const WzRxClass* pViewportClass = wzDbClassDesc(WzDbClass::AcDbViewport);
    if (!pViewport || !pViewportClass || !pViewport->dynamicClass()->isDerivedFrom(pViewportClass))
    {
        reportVxSkipped(pRecord, eNotThatKindOfClass);
        return;
    }
    // The viewport entity's on and off switch comes with its class.
}

WzDbObjectId WzDbVXTableImpl::addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord)
{
    pTable->requireWriteOpen();
    if (m_recordIds.length() == 1)
    {
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord))->assignName(WzString(u"1"));
        return WzDbSymbolTableImpl::addRecord(pTable, pRecord);
    }
    WzDbObjectId id = pRecord->objectId();
    if (id.isNull())
    {
        WzDbDatabase* pDb = pTable->database();
        if (!pDb) throw WzError(eNoDatabase);
        id = pDb->addObject(pRecord, pTable->objectId());
    }
    else
        pRecord->setOwnerId(pTable->objectId());
    const bool wasEmpty = m_recordIds.isEmpty();
    m_sortedIndex.append(m_recordIds.length());
    m_recordIds.append(id);
    m_bSorted = wasEmpty;
    return id;
}
