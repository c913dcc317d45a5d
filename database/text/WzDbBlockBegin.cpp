// Block begin and block end: their filing in DWG, DXF and R12 DXF, where the
// owner block's data travels, and their extents answer.

#include "database/text/WzDbBlockBegin.h"

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbBlockBeginImpl.h"
#include "database/text/WzDbBlockEnd.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbBlockBegin, WzDbEntity, AcDbBlockBegin)
WZ_DB_DEFINE_CREATOR(AcDbBlockBegin, &WzDbBlockBegin::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbBlockEnd, WzDbEntity, AcDbBlockEnd)
WZ_DB_DEFINE_CREATOR(AcDbBlockEnd, &WzDbBlockEnd::pseudoConstructor)

namespace
{
// Block flags of DXF group 70.
constexpr std::uint8_t kAnonymousFlag = 0x01;
constexpr std::uint8_t kAttributesFlag = 0x02;
constexpr std::uint8_t kXrefFlag = 0x04;
constexpr std::uint8_t kOverlayFlag = 0x08;
constexpr std::uint8_t kDependentFlag = 0x10;
constexpr std::uint8_t kResolvedFlag = 0x20;
constexpr std::uint8_t kReferencedFlag = 0x40;
// The unloaded bit of the block state, DXF group 71 bit 0.
constexpr std::uint16_t kUnloadedState = 0x0002;

WzDbBlockTableRecordImpl* blockRecordImpl(const WzDbBlockTableRecord* p)
{
    return static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
}

WzDbBlockTableRecordPtr blockRecordOrThrow(const WzDbObjectPtr& pObject)
{
    if (!pObject) return WzDbBlockTableRecordPtr();
    return checkedCast<WzDbBlockTableRecord>(pObject.get());
}

bool isSpaceBlock(WzDbDatabase* pDb, const WzDbObjectId& id)
{
    return pDb && !id.isNull() && (id == pDb->modelSpaceBlockId() || id == pDb->paperSpaceBlockId());
}

WzDbAuditInfo* filerAudit(const WzDbFiler* pFiler)
{
    const WzDbFilerController* pController = pFiler->controller();
    return pController ? pController->auditInfo() : nullptr;
}

void warnHost(WzDbDatabase* pDb, const WzString& text)
{
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(text);
}

// A problem the reader fixed: to the audit report (found and fixed) while
// recovering, else to the host as the object's description, ": " and the
// text, with " - " and the detail when there is one.
void reportFixed(const WzDbObject* pObject, WzDbDatabase* pDb, const WzDbFiler* pFiler, const WzString& value,
                 const WzString& defaultValue, const WzString& hostDetail)
{
    if (WzDbAuditInfo* pAudit = filerAudit(pFiler))
    {
        pAudit->reportError(pObject, value, WzString(messageText(eInvalid)), defaultValue);
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        return;
    }
    WzString text = describeObject(pObject) + WzString(u": ") + value;
    if (!hostDetail.isEmpty()) text += WzString(u" - ") + hostDetail;
    warnHost(pDb, text);
}

// What a block begin carries of its block.
struct BlockFields
{
    WzString name;
    WzString path;
    WzString description;
    WzGePoint3d base;
    std::int16_t flags = 0;
    std::int16_t second = 0;
    bool hasPath = false;
    bool hasDescription = false;
};

bool finitePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void setPath(WzDbBlockTableRecordImpl* pImpl, const WzString& path, WzDbDatabase* pDb, const WzDbFiler* pFiler)
{
    pImpl->m_xrefPath.setTrackedFileName(path, pDb, pFiler->kind() == WzDbFiler::FileFiler);
}

// The record's load step, when the reading controller asks for it (read as
// from a DXF file of the filer's version).
void runRecordLoadStep(WzDbBlockTableRecord* pBlock, const WzDbFiler* pFiler, int version)
{
    const WzDbFilerController* pController = pFiler->controller();
    if (pController && pController->runsBlockRecordLoadStep())
    {
        // Asked for explicitly, it runs even on a record made in memory; the
        // mark keeps the steps after the read from running it again.
        pBlock->markComposedForLoad();
        blockRecordImpl(pBlock)->restoreAfterLoad(pBlock, 1, version);
    }
}
} // namespace

WzResult noGeomExtents(const WzDbEntity* pEntity)
{
    pEntity->requireReadOpen();
    return eInvalidExtents;
}

// --- block begin -------------------------------------------------------------------------

WzDbBlockBegin::WzDbBlockBegin(WzDbBlockBeginImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzString WzDbBlockBegin::nameForEmpty(WzDbDatabase* pDb, const WzDbFiler* pFiler) const
{
    const WzDbObjectId ownerId = m_pImpl->ownerId();
    const WzDbBlockTableRecordPtr pOwner =
        isSpaceBlock(pDb, ownerId) ? WzDbBlockTableRecordPtr()
                                   : tryCast<WzDbBlockTableRecord>(ownerId.open(WzDb::kForRead, true).get());
    WzString name;
    if (pOwner) name = pOwner->getName();
    if (name.isEmpty())
        name = WzString(messageText(eAuditGeneratedName)) + WzString(u"_") + WzDbObjectId::handleText(m_pImpl->m_id);
    reportFixed(this, pDb, pFiler, WzString(messageText(eRecordNameIsEmpty)), name, name);
    return name;
}

WzSmartPtr<WzDbBlockBegin> WzDbBlockBegin::createObject()
{
    return wzCreateObjectWithImpl<WzDbBlockBegin, WzDbBlockBeginImpl>();
}

WzRxObjectPtr WzDbBlockBegin::pseudoConstructor() { return createObject(); }

WzString WzDbBlockBegin::pendingName() const
{
    requireReadOpen();
    return static_cast<WzDbBlockBeginImpl*>(m_pImpl)->m_pendingName;
}

WzResult WzDbBlockBegin::subGetGeomExtents(WzGeExtents3d&) const { return noGeomExtents(this); }

WzResult WzDbBlockBegin::readDxf(WzDbDxfFiler* pFiler) { return WzDbObject::readDxf(pFiler); }

WzResult WzDbBlockBegin::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk || pFiler->kind() != WzDbFiler::FileFiler) return result;
    const WzString name = pFiler->readString();
    if (name.isEmpty() || name.chars()[0] != u'*') return eOk;
    WzDbFilerController* pController = pFiler->controller();
    if (pController && pController->keepsBlockNamesAside())
    {
        static_cast<WzDbBlockBeginImpl*>(m_pImpl)->m_pendingName = name;
        return eOk;
    }
    const WzDbObjectId ownerId = m_pImpl->ownerId();
    // A load opens the begin while its block record is still being read
    // (open for write), and a record not read yet is not read from inside
    // another read: the record's own name stands then.
    WzDbStub* pStub = ownerId.stub();
    WzDbObject* pOwner = pStub ? pStub->realObject() : nullptr;
    if (!pOwner || WzDbObjectImpl::getImpl(pOwner)->openMode() != WzDb::kNotOpen) return eOk;
    const WzDbBlockTableRecordPtr pBlock = tryCast<WzDbBlockTableRecord>(ownerId.open(WzDb::kForWrite, true).get());
    if (!pBlock) return eOk;
    const WzString current = pBlock->getName();
    if (current.isEmpty() || current.chars()[0] != u'*')
        warnHost(pFiler->database(),
                 describeObject(this) + WzString(u": ") + WzString(messageText(eInvalidBlockTableRecordName)));
    pBlock->setNameFromFile(name, pFiler->fileVersion());
    return eOk;
}

void WzDbBlockBegin::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    if (pFiler->kind() != WzDbFiler::FileFiler) return;
    const WzDbBlockTableRecordPtr pBlock =
        tryCast<WzDbBlockTableRecord>(m_pImpl->ownerId().open(WzDb::kForRead, true).get());
    pFiler->writeString(pBlock ? pBlock->getName() : WzString());
}

void WzDbBlockBegin::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    const WzDbObjectId ownerId = m_pImpl->ownerId();
    const WzDbBlockTableRecordPtr pBlock = blockRecordOrThrow(ownerId.open(WzDb::kForRead, bag));
    pFiler->writeSubclassMarker(WzString(u"AcDbBlockBegin"));
    if (!pBlock) return;
    const WzDbBlockTableRecordImpl* pImpl = blockRecordImpl(pBlock.get());
    const std::uint8_t f = pImpl->flags();
    std::uint8_t out = f & (kAnonymousFlag | kAttributesFlag | kDependentFlag);
    if (f & kXrefFlag) out |= f & (kXrefFlag | kOverlayFlag | kResolvedFlag | kReferencedFlag);
    const WzString name = pBlock->getName();
    pFiler->writeName(2, name);
    pFiler->writeInt16(70, std::int16_t(out));
    if (pImpl->m_blockState & kUnloadedState) pFiler->writeInt16(71, 1);
    pFiler->writePoint3d(10, pImpl->m_origin);
    pFiler->writeName(3, name);
    WzDbDatabase* pDb = m_pImpl->m_pDatabase ? m_pImpl->m_pDatabase : pFiler->database();
    const bool spacePathEmpty = before(pFiler->fileVersion(), WzDwgVersion::R2000) && isSpaceBlock(pDb, ownerId);
    pFiler->writeString(1, spacePathEmpty ? WzString() : pImpl->m_xrefPath.fileName());
    pFiler->writeString(4, pImpl->m_description);
}

WzResult WzDbBlockBegin::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    BlockFields in;
    if (pFiler->atSubclassData(WzString(u"AcDbBlockBegin")))
    {
        while (!pFiler->atEndOfSubclass())
        {
            switch (pFiler->nextGroupCode())
            {
            case 1:
                in.path = pFiler->readStringValue();
                in.hasPath = true;
                break;
            case 2: in.name = pFiler->readStringValue(); break;
            case 3: pFiler->readStringValue(); break;
            case 4:
                in.description = pFiler->readStringValue();
                in.hasDescription = true;
                break;
            case 10:
            {
                const WzGePoint3d p = pFiler->readPoint3d();
                if (finitePoint(p)) in.base = p;
                break;
            }
            case 70: in.flags = pFiler->readInt16(); break;
            case 71: in.second = std::int16_t(pFiler->readInt16() & 1); break;
            default: break;
            }
        }
    }
    WzDbDatabase* pDb = m_pImpl->m_pDatabase ? m_pImpl->m_pDatabase : pFiler->database();
    if (!pDb) throw WzError(eNoDatabase);
    const int version = pFiler->fileVersion();

    // 1. An empty name: the owner block's, else one made up.
    if (in.name.isEmpty()) in.name = nameForEmpty(pDb, pFiler);
    // 2. The block of that name, made when missing.
    const WzSmartPtr<WzDbSymbolTable> pTable =
        checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
    WzDbObjectId blockId = pTable->getAt(in.name);
    if (blockId.isNull())
    {
        const WzDbBlockTableRecordPtr pNew = WzDbBlockTableRecord::createObject();
        pNew->setNameFromFile(in.name, version);
        blockId = pTable->add(pNew.get());
        const WzString value = formatMessageArgs(eBlockTableRecordIsMissing, in.name.chars());
        reportFixed(this, pDb, pFiler, value, WzString(messageText(eCreated)), WzString());
    }
    // 3, 4. The begin belongs to it; it takes the values read.
    if (!m_pImpl->m_id.isNull()) setOwnerId(blockId);
    const WzDbBlockTableRecordPtr pBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
    WzDbBlockTableRecordImpl* pImpl = blockRecordImpl(pBlock.get());
    constexpr std::uint8_t kRead = kAnonymousFlag | kXrefFlag | kOverlayFlag | kDependentFlag;
    pImpl->setFlags(std::uint8_t((pImpl->flags() & ~(kRead | kResolvedFlag)) | (in.flags & kRead)));
    pImpl->m_description = in.description;
    setPath(pImpl, in.path, pDb, pFiler);
    runRecordLoadStep(pBlock.get(), pFiler, version);
    pImpl->m_origin = in.base;
    pImpl->setState(kUnloadedState, in.second != 0);
    pBlock->setNameFromFile(in.name, version);
    return eOk;
}

void WzDbBlockBegin::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    const WzDbObjectId ownerId = m_pImpl->ownerId();
    WzDbDatabase* pDb = m_pImpl->m_pDatabase ? m_pImpl->m_pDatabase : pFiler->database();
    const WzDbBlockTableRecordPtr pBlock = blockRecordOrThrow(ownerId.open(WzDb::kForRead, false));
    const int version = pFiler->fileVersion();
    if (pDb && !ownerId.isNull() && ownerId == pDb->paperSpaceBlockId()) pFiler->writeInt16(67, 1);
    pFiler->writeName(8, layerName());
    if (!pBlock) return;
    const WzDbBlockTableRecordImpl* pImpl = blockRecordImpl(pBlock.get());
    const std::uint8_t f = pImpl->flags();
    std::uint8_t out = f & (kAnonymousFlag | kAttributesFlag);
    if (f & kXrefFlag) out |= f & (kXrefFlag | kResolvedFlag | kReferencedFlag);
    if (since(version, WzDwgVersion::AC1007)) out |= f & kDependentFlag;
    const WzString name = pBlock->getName();
    pFiler->writeName(2, name);
    pFiler->writeInt16(70, std::int16_t(out));
    if (before(version, WzDwgVersion::AC1005))
        pFiler->writePoint2d(10, WzGePoint2d(pImpl->m_origin.x, pImpl->m_origin.y));
    else
        pFiler->writePoint3d(10, pImpl->m_origin);
    if (since(version, WzDwgVersion::AC1007))
    {
        pFiler->writeName(3, name);
        pFiler->writeString(1, isSpaceBlock(pDb, ownerId) ? WzString() : pImpl->m_xrefPath.fileName());
    }
}

WzResult WzDbBlockBegin::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    BlockFields in;
    WzDbEntityImpl* pEntity = static_cast<WzDbEntityImpl*>(m_pImpl);
    WzArray<std::uint8_t> graphics;
    while (!pFiler->atEndOfObject() && !pFiler->atExtendedData())
    {
        const int code = pFiler->nextGroupCode();
        switch (code)
        {
        case 1:
            in.path = pFiler->readStringValue();
            in.hasPath = true;
            break;
        case 2: in.name = pFiler->readStringValue(); break;
        case 3: pFiler->readStringValue(); break;
        case 10:
        {
            const WzGePoint3d p = pFiler->readPoint3d();
            if (finitePoint(p)) in.base = p;
            break;
        }
        case 20:
        case 30:
        {
            const double v = pFiler->readDouble();
            if (std::isfinite(v)) (code == 20 ? in.base.y : in.base.z) = v;
            break;
        }
        case 67: pFiler->readInt16(); break;
        case 70: in.flags = pFiler->readInt16(); break;
        default: pEntity->readDxfGroup(this, pFiler, code, &graphics); break;
        }
    }
    WzDbDatabase* pDb = m_pImpl->m_pDatabase ? m_pImpl->m_pDatabase : pFiler->database();
    if (!pDb) throw WzError(eNoDatabase);
    const int version = pFiler->fileVersion();
    // A block the file leaves unnamed is named as in the newer form: the name
    // setter refuses an empty name, which would cost the whole drawing.
    if (in.name.isEmpty()) in.name = nameForEmpty(pDb, pFiler);
    WzDbObjectId blockId = m_pImpl->ownerId();
    if (blockId.isNull())
    {
        const WzDbBlockTableRecordPtr pNew = WzDbBlockTableRecord::createObject();
        pNew->setNameFromFile(in.name, version);
        try
        {
            const WzSmartPtr<WzDbSymbolTable> pTable =
                checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
            blockId = pTable->add(pNew.get());
        }
        catch (const WzError& e)
        {
            if (e.code() != eDuplicateRecordName) throw;
            reportFixed(this, pDb, pFiler, WzString(messageText(eBlockBeginId)), WzString(messageText(eRemoved)),
                        WzString());
            if (!m_pImpl->m_id.isNull())
                if (const WzResult erased = erase(true); erased != eOk) return erased;
            return eObjectWasErased;
        }
        if (!m_pImpl->m_id.isNull()) setOwnerId(blockId);
    }
    const WzDbBlockTableRecordPtr pBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
    WzDbBlockTableRecordImpl* pImpl = blockRecordImpl(pBlock.get());
    constexpr std::uint8_t kRead =
        kAnonymousFlag | kXrefFlag | kOverlayFlag | kDependentFlag | kResolvedFlag | kReferencedFlag;
    pImpl->setFlags(std::uint8_t((pImpl->flags() & ~kRead) | (in.flags & kRead)));
    setPath(pImpl, in.path, pDb, pFiler);
    runRecordLoadStep(pBlock.get(), pFiler, version);
    pImpl->m_origin = in.base;
    pBlock->setNameFromFile(in.name, version);
    return eOk;
}

// --- block end ---------------------------------------------------------------------------

WzDbBlockEnd::WzDbBlockEnd(WzDbBlockEndImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbBlockEnd> WzDbBlockEnd::createObject()
{
    return wzCreateObjectWithImpl<WzDbBlockEnd, WzDbBlockEndImpl>();
}

WzRxObjectPtr WzDbBlockEnd::pseudoConstructor() { return createObject(); }

WzResult WzDbBlockEnd::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    pFiler->atSubclassData(WzString(u"AcDbBlockEnd"));
    return eOk;
}

void WzDbBlockEnd::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbBlockEnd"));
}

WzResult WzDbBlockEnd::subGetGeomExtents(WzGeExtents3d&) const { return noGeomExtents(this); }
