// Block begin and block end: their filing in DWG, DXF and R12 DXF, where the
// owner block's data travels, and their extents answer.

#include "database/text/WzDbBlockBegin.h"

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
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

// --- the field table -----------------------------------------------------------------------------

namespace
{
// What the table's rows and steps file. A read gathers what the groups give
// of the block, applied once they are read; a write takes the owner block.
struct BlockBeginFiled
{
    // The base is kept only when finite; nothing else is a number.
    static constexpr bool kChecksItsNumbers = true;

    BlockBeginFiled(const WzDbBlockBegin* pObject, bool bR12)
        : pBegin(const_cast<WzDbBlockBegin*>(pObject)),
          p(static_cast<WzDbBlockBeginImpl*>(WzDbObjectImpl::getImpl(pObject))), r12(bR12)
    {
    }
    const WzDbObjectImpl* filedObject() const noexcept { return p; }

    WzDbBlockBegin* pBegin;
    WzDbBlockBeginImpl* p;
    bool r12;
    // Read.
    WzString dwgName;
    WzString name;
    WzString nameAgain;
    WzString path;
    WzString description;
    WzGePoint3d base;
    std::int16_t flags = 0;
    std::int16_t second = 0;
    // Written: the owner block (none writes no block groups) and its name.
    WzDbBlockTableRecordPtr pBlock;
    const WzDbBlockTableRecordImpl* pBlockImpl = nullptr;
    WzString blockName;
    WzDbDatabase* pDb = nullptr;

    void setBlock(WzDbBlockTableRecordPtr pOwner)
    {
        pBlock = std::move(pOwner);
        if (!pBlock) return;
        pBlockImpl = blockRecordImpl(pBlock.get());
        blockName = pBlock->getName();
    }
};

// The file filer carries the block name: one starting with '*' renames an
// owner whose name starts with '*' (or is kept aside while the reading
// controller asks for it).
struct BlockBeginDwgName
{
    static void after(WzDbDxfFiler*, BlockBeginFiled&) {}
    static void after(WzDbDwgFiler* pFiler, BlockBeginFiled& r)
    {
        const WzString& name = r.dwgName;
        if (name.isEmpty() || name.chars()[0] != u'*') return;
        WzDbFilerController* pController = pFiler->controller();
        if (pController && pController->keepsBlockNamesAside())
        {
            r.p->m_pendingName = name;
            return;
        }
        const WzDbObjectId ownerId = r.p->ownerId();
        // A load opens the begin while its block record is still being read
        // (open for write), and a record not read yet is not read from inside
        // another read: the record's own name stands then.
        WzDbStub* pStub = ownerId.stub();
        WzDbObject* pOwner = pStub ? pStub->realObject() : nullptr;
        if (!pOwner || WzDbObjectImpl::getImpl(pOwner)->openMode() != WzDb::kNotOpen) return;
        const WzDbBlockTableRecordPtr pBlock =
            tryCast<WzDbBlockTableRecord>(ownerId.open(WzDb::kForWrite, true).get());
        if (!pBlock) return;
        const WzString current = pBlock->getName();
        if (current.isEmpty() || current.chars()[0] != u'*')
            warnHost(pFiler->database(),
                     describeObject(r.pBegin) + WzString(u": ") + WzString(messageText(eInvalidBlockTableRecordName)));
        pBlock->setNameFromFile(name, pFiler->fileVersion());
    }
    static WzString written(WzDbDwgFiler*, const BlockBeginFiled& r)
    {
        const WzDbBlockTableRecordPtr pBlock =
            tryCast<WzDbBlockTableRecord>(r.p->ownerId().open(WzDb::kForRead, true).get());
        return pBlock ? pBlock->getName() : WzString();
    }
};

// R12 only: a paper-space block's 67 and the layer, which the R12 form
// writes before the block groups; a read passes 67 over.
struct BlockBeginR12Space
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, BlockBeginFiled& r)
    {
        if (!r.r12 || code != 67) return false;
        pFiler->readInt16();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const BlockBeginFiled& r)
    {
        if (!r.r12) return;
        const WzDbObjectId ownerId = r.p->ownerId();
        if (r.pDb && !ownerId.isNull() && ownerId == r.pDb->paperSpaceBlockId()) pFiler->writeInt16(67, 1);
        pFiler->writeName(8, r.pBegin->layerName());
    }
};

struct BlockBeginName : wzfields::StoredAsRead
{
    static WzString written(WzDbDxfFiler*, const BlockBeginFiled& r) { return r.blockName; }
};

// The block's flags that a file carries: the external-reference bits only
// for a reference; R12 has no overlay bit and the dependent bit from AC1007.
struct BlockBeginFlags : wzfields::StoredAsRead
{
    static std::int16_t written(WzDbDxfFiler* pFiler, const BlockBeginFiled& r)
    {
        if (!r.pBlockImpl) return 0;
        const std::uint8_t f = r.pBlockImpl->flags();
        std::uint8_t out;
        if (r.r12)
        {
            out = f & (kAnonymousFlag | kAttributesFlag);
            if (f & kXrefFlag) out |= f & (kXrefFlag | kResolvedFlag | kReferencedFlag);
            if (since(pFiler->fileVersion(), WzDwgVersion::AC1007)) out |= f & kDependentFlag;
        }
        else
        {
            out = f & (kAnonymousFlag | kAttributesFlag | kDependentFlag);
            if (f & kXrefFlag) out |= f & (kXrefFlag | kOverlayFlag | kResolvedFlag | kReferencedFlag);
        }
        return std::int16_t(out);
    }
};

// Not in R12: 71 bit 0 is the unloaded state, written only when set.
struct BlockBeginUnloaded
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, BlockBeginFiled& r)
    {
        if (r.r12 || code != 71) return false;
        r.second = std::int16_t(pFiler->readInt16() & 1);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const BlockBeginFiled& r)
    {
        if (!r.r12 && r.pBlockImpl && (r.pBlockImpl->m_blockState & kUnloadedState)) pFiler->writeInt16(71, 1);
    }
};

// Kept only when finite; R12 also by coordinate (20, 30), and written 2D
// before AC1005.
struct BlockBeginBase
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, BlockBeginFiled& r)
    {
        if (code == 10)
        {
            const WzGePoint3d p = pFiler->readPoint3d();
            if (finitePoint(p)) r.base = p;
            return true;
        }
        if (!r.r12 || (code != 20 && code != 30)) return false;
        const double v = pFiler->readDouble();
        if (std::isfinite(v)) (code == 20 ? r.base.y : r.base.z) = v;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const BlockBeginFiled& r)
    {
        if (!r.pBlockImpl) return;
        const WzGePoint3d& origin = r.pBlockImpl->m_origin;
        if (r.r12 && before(pFiler->fileVersion(), WzDwgVersion::AC1005))
            pFiler->writePoint2d(10, WzGePoint2d(origin.x, origin.y));
        else
            pFiler->writePoint3d(10, origin);
    }
};

// The name again: read over; R12 writes it from AC1007 on.
struct BlockBeginNameAgain : wzfields::StoredAsRead
{
    static WzString written(WzDbDxfFiler*, const BlockBeginFiled& r) { return r.blockName; }
};

// The external-reference path, empty for the spaces (in the full form only
// before 2000); R12 writes it from AC1007 on.
struct BlockBeginPath : wzfields::StoredAsRead
{
    static WzString written(WzDbDxfFiler* pFiler, const BlockBeginFiled& r)
    {
        if (!r.pBlockImpl) return WzString();
        const bool spacePathEmpty =
            (r.r12 || before(pFiler->fileVersion(), WzDwgVersion::R2000)) && isSpaceBlock(r.pDb, r.p->ownerId());
        return spacePathEmpty ? WzString() : r.pBlockImpl->m_xrefPath.fileName();
    }
};

// Not in R12.
struct BlockBeginDescription
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, BlockBeginFiled& r)
    {
        if (r.r12 || code != 4) return false;
        r.description = pFiler->readStringValue();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const BlockBeginFiled& r)
    {
        if (!r.r12 && r.pBlockImpl) pFiler->writeString(4, r.pBlockImpl->m_description);
    }
};

#define WZ_ROWS BlockBeginFieldRows
#define WZ_ROWS_TABLE "database/text/WzDbBlockBegin.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzResult WzDbBlockBegin::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    BlockBeginFiled filed(this, false);
    return wzfields::readDwgRows(pFiler, filed, BlockBeginFieldRows{});
}

void WzDbBlockBegin::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, BlockBeginFiled(this, false), BlockBeginFieldRows{});
}

void WzDbBlockBegin::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    BlockBeginFiled filed(this, false);
    filed.setBlock(blockRecordOrThrow(m_pImpl->ownerId().open(WzDb::kForRead, bag)));
    filed.pDb = m_pImpl->m_pDatabase ? m_pImpl->m_pDatabase : pFiler->database();
    pFiler->writeSubclassMarker(WzString(u"AcDbBlockBegin"));
    wzfields::writeDxfTable(pFiler, filed, BlockBeginFieldRows{});
}

// Groups no row takes are read over.
WzResult WzDbBlockBegin::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    BlockBeginFiled in(this, false);
    if (pFiler->atSubclassData(WzString(u"AcDbBlockBegin")))
        while (!pFiler->atEndOfSubclass())
            wzfields::readDxfGroupRows(pFiler, pFiler->nextGroupCode(), in, BlockBeginFieldRows{});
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
    BlockBeginFiled filed(this, true);
    filed.pDb = m_pImpl->m_pDatabase ? m_pImpl->m_pDatabase : pFiler->database();
    filed.setBlock(blockRecordOrThrow(m_pImpl->ownerId().open(WzDb::kForRead, false)));
    wzfields::writeDxfTable(pFiler, filed, BlockBeginFieldRows{});
}

// Groups no row takes go to the entity's own handler.
WzResult WzDbBlockBegin::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    BlockBeginFiled in(this, true);
    WzDbEntityImpl* pEntity = static_cast<WzDbEntityImpl*>(m_pImpl);
    WzArray<std::uint8_t> graphics;
    while (!pFiler->atEndOfObject() && !pFiler->atExtendedData())
    {
        const int code = pFiler->nextGroupCode();
        if (!wzfields::readDxfGroupRows(pFiler, code, in, BlockBeginFieldRows{}))
            pEntity->readDxfGroup(this, pFiler, code, &graphics);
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
