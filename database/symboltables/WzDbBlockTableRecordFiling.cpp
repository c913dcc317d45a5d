// Block table records through DWG and DXF filers of every kind and version,
// the conversions after loading older files, and the record's audit.

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/text/WzDbBlockBegin.h"
#include "database/text/WzDbBlockEnd.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
using BlockImpl = WzDbBlockTableRecordImpl;

bool isSpaceNameAnyCase(const WzString& name)
{
    return name.compareNoCase(WzString(u"*Model_Space")) == 0 || name.compareNoCase(WzString(u"*Paper_Space")) == 0;
}

bool endsWithDigit(const WzString& name)
{
    const int n = name.getLength();
    return n > 0 && name.chars()[n - 1] >= u'0' && name.chars()[n - 1] <= u'9';
}

// Preview bytes: the size is checked against what the stream still holds
// before anything is read; streams that cannot tell are read in pieces.
void readPreviewBytes(WzDbDwgFiler* pFiler, std::int32_t size, WzArray<std::uint8_t>& out)
{
    out.setLogicalLength(0);
    if (size < 0) throw WzError(eObjectImproperlyRead);
    if (std::uint64_t(size) * 8 > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    std::uint8_t chunk[4096];
    for (std::uint32_t left = std::uint32_t(size); left > 0;)
    {
        const std::uint32_t n = left < sizeof chunk ? left : std::uint32_t(sizeof chunk);
        pFiler->readBytes(chunk, n);
        for (std::uint32_t i = 0; i < n; ++i) out.append(chunk[i]);
        left -= n;
    }
}

// Whether an item holds a 16-bit integer (damaged data may hold anything).
bool holdsInt16(const WzResBuf* p)
{
    const int kind = p ? dxfValueTypeOfGroupCode(p->typeCode()) : 0;
    return kind == 4 || kind == 5 || kind == 6;
}

void reportBlockProblem(WzAuditInfo* pAudit, const WzDbObject* pRecord, const WzString& value, std::uint32_t validation,
                        std::uint32_t defaultMessage)
{
    pAudit->reportError(pRecord, value, WzString(messageText(validation)), WzString(messageText(defaultMessage)));
    pAudit->errorsFound(1);
}
} // namespace

// --- DWG -------------------------------------------------------------------------------------

WzString WzDbBlockTableRecordImpl::nameForDwg() const { return m_storedName; }

void WzDbBlockTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    const WzDbFiler::Kind kind = pFiler->kind();
    const int version = pFiler->fileVersion();
    switch (kind)
    {
    case WzDbFiler::FileFiler:
        setState(kResolveSuppressed | kNameNotNumbered, false);
        setFlag(kResolved, false);
        break;
    case WzDbFiler::IdTranslationFiler:
    case WzDbFiler::DeepCloneFiler:
    case WzDbFiler::WblockCloneFiler:
        break;
    default:
        m_name = pFiler->readString();
        m_bNumberPending = false;
        break;
    }
    setFlag(kAnonymous, pFiler->readBool());
    setFlag(kHasAttributeDefinitions, pFiler->readBool());
    setFlag(kExternalReference, pFiler->readBool());
    setFlag(kOverlay, pFiler->readBool());
    if (since(version, WzDwgVersion::R2000)) setState(kUnloaded, pFiler->readBool());
    m_blockBeginId = pFiler->readHardOwnershipId();

    if (!isXref())
        readDwgIds(pFiler);
    else
    {
        // Copies say in the flag byte whether the drawing's address follows.
        const bool addressFollows = (m_flags & kResolved) != 0;
        if (kind == WzDbFiler::UndoFiler)
            setFlag(kResolved, (m_flags & kResolved) && m_pXrefDatabase);
        else
        {
            setFlag(kResolved, false);
            setState(kResolveSuppressed, false);
        }
        switch (kind)
        {
        case WzDbFiler::FileFiler:
            setFlag(kStatusRead, false);
            clearList();
            break;
        case WzDbFiler::UndoFiler:
        case WzDbFiler::IdTranslationFiler:
        case WzDbFiler::DeepCloneFiler:
        case WzDbFiler::WblockCloneFiler:
            clearList();
            break;
        case WzDbFiler::CopyFiler:
        case WzDbFiler::PageFiler:
            // The attachment travels only inside the process, as the address
            // of a drawing another record holds; an address no record holds
            // any longer attaches nothing.
            m_blockState = std::uint16_t(pFiler->readInt16());
            if (addressFollows) setFlag(kResolved, m_pXrefDatabase.holdHeldAt(pFiler->readAddress()));
            break;
        default:
            break;
        }
    }
    setState(kDrawing, false);
    m_blockEndId = pFiler->readHardOwnershipId();
    const WzGePoint3d origin = pFiler->readPoint3d();
    if (std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z)) m_origin = origin;
    m_xrefPath.setTrackedFileName(pFiler->readString(), pFiler->database(), kind == WzDbFiler::FileFiler);
    if (since(version, WzDwgVersion::R2000))
    {
        m_blockRefIds.setLogicalLength(0);
        m_nestedXrefIds.setLogicalLength(0);
        const WzDbDatabase* pDb = pFiler->database();
        for (std::uint8_t tag = pFiler->readUInt8(); tag != 0; tag = pFiler->readUInt8())
        {
            if (tag != 1 && tag != 2) continue;
            const WzDbObjectId id = pFiler->readSoftPointerId();
            if (tag == 2)
                m_nestedXrefIds.append(id);
            else if (kind == WzDbFiler::UndoFiler)
                m_blockRefIds.append(id);
            else if (kind != WzDbFiler::FileFiler || (pDb && pDb->isPartiallyLoaded()))
            {
                if (!id.isNull() && !id.isErased()) m_blockRefIds.append(id);
            }
        }
        m_layoutId = pFiler->readHardPointerId();
        m_description = pFiler->readString();
        const std::int32_t previewSize = pFiler->readInt32();
        readPreviewBytes(pFiler, previewSize, m_previewData);
    }
    if (since(version, WzDwgVersion::R2007))
    {
        m_insertUnits = pFiler->readInt16();
        m_bExplodable = pFiler->readBool();
        m_blockScaling = pFiler->readUInt8();
    }
    WzDbDatabase* pDb = m_pDatabase ? m_pDatabase : pFiler->database();
    if (kind == WzDbFiler::UndoFiler && pDb && !pDb->isReadingFile()) setState(kEntitiesChanged, true);
    if (kind != WzDbFiler::FileFiler) return;

    auto* pBlock = static_cast<WzDbBlockTableRecord*>(pRecord);
    if (m_storedName.getLength() > 2 && m_storedName.chars()[0] == u'*' && endsWithDigit(m_name))
        pBlock->setNameFromFile(m_name, version);
    else if ((m_flags & kAnonymous) && isSpaceNameAnyCase(m_name))
        setFlag(kAnonymous, false);
    // A block begin that names another owner is given back to this record.
    WzDbFilerController* pController = pFiler->controller();
    if (!pController || m_blockBeginId.isNull() || m_id.isNull()) return;
    const WzDbObjectPtr pBegin = m_blockBeginId.open(WzDb::kForRead, true);
    const WzDbObjectId beginOwner = pBegin ? pBegin->ownerId() : WzDbObjectId();
    if (beginOwner.isNull() || beginOwner == m_id) return;
    const WzString value = formatMessageArgs(eBlockBeginOwnerIdIsInvalid, WzDbObjectId::handleText(beginOwner).chars());
    if (WzDbAuditInfo* pAudit = pController->auditInfo())
    {
        pAudit->reportError(pRecord, value, WzString(messageText(eInvalid)), WzString(messageText(eRepaired)));
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
    }
    else if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(describeObject(pRecord) + WzString(u": ") + value);
    WzDbObjectImpl::getImpl(pBegin.get())->setOwnerIdRaw(m_id);
}

void WzDbBlockTableRecordImpl::writeDwgKindFields(const WzDbObject*, WzDbDwgFiler* pFiler) const
{
    auto* pSelf = const_cast<WzDbBlockTableRecordImpl*>(this);
    const WzDbFiler::Kind kind = pFiler->kind();
    const int version = pFiler->fileVersion();
    if (kind != WzDbFiler::FileFiler && kind != WzDbFiler::IdTranslationFiler && kind != WzDbFiler::DeepCloneFiler &&
        kind != WzDbFiler::WblockCloneFiler)
        pFiler->writeString(m_name);
    pFiler->writeBool((m_flags & kAnonymous) != 0);
    pFiler->writeBool((m_flags & kHasAttributeDefinitions) != 0);
    pFiler->writeBool((m_flags & kExternalReference) != 0);
    pFiler->writeBool((m_flags & kOverlay) != 0);
    if (since(version, WzDwgVersion::R2000)) pFiler->writeBool(stateSet(kUnloaded));
    pFiler->writeHardOwnershipId(m_blockBeginId);
    if (!isXref() && kind == WzDbFiler::WblockCloneFiler && !m_layoutId.isNull())
    {
        // A layout's block brings its entities along only when whole objects
        // are cloned by wblock; otherwise the layout clones them itself.
        const auto* pClone = dynamic_cast<const WzDbDeepCloneFiler*>(pFiler);
        if (!pClone) throw WzError(eNotThatKindOfClass);
        if (pClone->idMapping().cloneContext() == WzDbIdMapping::kDcWblkObjects)
            pSelf->writeDwgIds(pFiler);
        else
            pFiler->writeInt32(0);
    }
    else if (!isXref())
        pSelf->writeDwgIds(pFiler);
    else if (kind == WzDbFiler::CopyFiler || kind == WzDbFiler::PageFiler)
    {
        pFiler->writeInt16(std::int16_t(m_blockState));
        if (m_flags & kResolved) pFiler->writeAddress(reinterpret_cast<std::uintptr_t>(m_pXrefDatabase.get()));
    }
    else if ((kind == WzDbFiler::IdFiler || kind == WzDbFiler::PurgeFiler) && m_pXrefDatabase)
    {
        const WzDbObjectPtr pModel = m_pXrefDatabase->modelSpaceBlockId().open(WzDb::kForRead, false);
        if (!pModel) {}
        else if (auto* pModelBlock = tryCast<WzDbBlockTableRecord>(pModel.get()).get())
            static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pModelBlock))->writeDwgIds(pFiler);
        else
            throw WzError_NotThatKindOfClass(pModel->dynamicClass(), WzDbBlockTableRecord::desc());
    }
    pFiler->writeHardOwnershipId(m_blockEndId);
    pFiler->writePoint3d(m_origin);
    pFiler->writeString(m_xrefPath.fileName());
    if (since(version, WzDwgVersion::R2000))
    {
        const bool undo = kind == WzDbFiler::UndoFiler;
        for (std::uint32_t i = 0; i < m_blockRefIds.length(); ++i)
        {
            if (!undo && (m_blockRefIds[i].isNull() || m_blockRefIds[i].isErased())) continue;
            pFiler->writeUInt8(1);
            pFiler->writeSoftPointerId(m_blockRefIds[i]);
        }
        for (std::uint32_t i = 0; i < m_nestedXrefIds.length(); ++i)
        {
            if (m_nestedXrefIds[i].isNull() || m_nestedXrefIds[i].isErased()) continue;
            pFiler->writeUInt8(2);
            pFiler->writeSoftPointerId(m_nestedXrefIds[i]);
            pFiler->addReference(m_nestedXrefIds[i], WzDb::kHardPointerRef);
        }
        pFiler->writeUInt8(0);
        pFiler->writeHardPointerId(m_layoutId);
        pFiler->writeString(m_description);
        pFiler->writeInt32(std::int32_t(m_previewData.length()));
        if (!m_previewData.isEmpty()) pFiler->writeBytes(m_previewData.asArrayPtr(), m_previewData.length());
    }
    if (since(version, WzDwgVersion::R2007))
    {
        pFiler->writeInt16(m_insertUnits);
        pFiler->writeBool(m_bExplodable);
        pFiler->writeUInt8(m_blockScaling);
    }
}

// --- DXF -------------------------------------------------------------------------------------

void WzDbBlockTableRecordImpl::startDxfKindGroups(WzDbObject*, WzDbDxfFiler*)
{
    m_previewData.setLogicalLength(0);
    m_blockRefIds.setLogicalLength(0);
    m_nestedXrefIds.setLogicalLength(0);
}

void WzDbBlockTableRecordImpl::readDxfKindGroup(WzDbObject*, WzDbDxfFiler* pFiler, int groupCode)
{
    switch (groupCode)
    {
    case 340:
        m_layoutId = pFiler->readObjectId();
        break;
    case 310:
    {
        const WzArray<std::uint8_t> chunk = pFiler->readBinaryChunk();
        for (std::uint32_t i = 0; i < chunk.length(); ++i) m_previewData.append(chunk[i]);
        break;
    }
    case 332:
        m_nestedXrefIds.append(pFiler->readObjectId());
        break;
    case 70:
        m_insertUnits = pFiler->readInt16();
        break;
    case 280:
        m_bExplodable = pFiler->readInt8() != 0;
        break;
    case 281:
        m_blockScaling = std::uint8_t(pFiler->readInt8());
        break;
    default:
        // 331 (the references, rebuilt from the references themselves), the
        // "{BLKREFS" brackets and unknown groups are passed over.
        break;
    }
}

void WzDbBlockTableRecordImpl::writeDxfKindFields(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    const int version = pFiler->fileVersion();
    if (before(version, WzDwgVersion::R2000)) return;
    if (pFiler->kind() == WzDbFiler::BagFiler) pFiler->writeObjectId(360, m_blockBeginId);
    pFiler->writeObjectId(340, m_layoutId);
    if (!m_previewData.isEmpty()) pFiler->writeBinaryChunk(310, m_previewData.asArrayPtr(), m_previewData.length());
    if (!m_blockRefIds.isEmpty())
    {
        pFiler->writeString(102, WzString(u"{BLKREFS"));
        for (std::uint32_t i = 0; i < m_blockRefIds.length(); ++i) pFiler->writeObjectId(331, m_blockRefIds[i]);
        for (std::uint32_t i = 0; i < m_nestedXrefIds.length(); ++i) pFiler->writeObjectId(332, m_nestedXrefIds[i]);
        pFiler->writeString(102, WzString(u"}"));
    }
    if (since(version, WzDwgVersion::R2007))
    {
        pFiler->writeInt16(70, m_insertUnits);
        pFiler->writeInt8(280, m_bExplodable ? 1 : 0);
        pFiler->writeInt8(281, std::int8_t(m_blockScaling));
    }
}

// --- after loading ---------------------------------------------------------------------------

void WzDbBlockTableRecordImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    auto* pBlock = static_cast<WzDbBlockTableRecord*>(pObject);
    if (m_pDatabase && !m_id.isNull())
    {
        pBlock->openBlockBegin(WzDb::kForRead);
        pBlock->openBlockEnd(WzDb::kForRead);
    }
    if (before(version, WzDwgVersion::R13))
    {
        if (m_name.compareNoCase(WzString(u"$MODEL_SPACE")) == 0)
            assignName(WzString(u"*Model_Space"));
        else if (m_name.compareNoCase(WzString(u"$PAPER_SPACE")) == 0)
            assignName(WzString(u"*Paper_Space"));
        else
        {
            WzString name = m_name, full;
            if (!normalizeBlockName(name, full, 33)) assignName(WzString(u"*U"));
        }
    }
    const WzDbObjectPtr pDictObject =
        m_extDictId.isNull() ? WzDbObjectPtr() : m_extDictId.open(WzDb::kForWrite, false);
    WzDbDictionary* pDict = tryCast<WzDbDictionary>(pDictObject.get()).get();
    if (pDict && before(version, WzDwgVersion::R2000))
    {
        bool removed = false;
        for (const char16_t* key : {u"ACAD_BLKREFS", u"ACAD_UNLOAD"})
        {
            const WzString k(key);
            if (k == u"ACAD_UNLOAD" && !(m_flags & kExternalReference)) continue;
            const WzDbObjectId entry = pDict->getAt(k);
            if (entry.isNull()) continue;
            if (k == u"ACAD_UNLOAD") setState(kUnloaded, true);
            if (const WzDbObjectPtr pEntry = entry.open(WzDb::kForWrite, false)) pEntry->erase(true);
            pDict->removeByKey(k);
            removed = true;
        }
        if (removed && pDict->numEntries() == 0) pDict->erase(true);
    }
    if (pDict && !pDict->isErased() && before(version, WzDwgVersion::R2007))
    {
        // Scaling and explodability kept by older files in an xrecord.
        const WzDbObjectPtr pDataObject = pDict->getAt(WzString(u"AcDbBlockTableRecordData")).open(WzDb::kForWrite);
        if (WzDbDictionary* pData = tryCast<WzDbDictionary>(pDataObject.get()).get())
        {
            const WzDbObjectPtr pEditObject = pData->getAt(WzString(u"Edit")).open(WzDb::kForWrite);
            if (WzDbXrecord* pEdit = tryCast<WzDbXrecord>(pEditObject.get()).get())
            {
                const WzResBufPtr pChain = pEdit->dataChain();
                const WzResBuf* pSecond = pChain ? pChain->next() : nullptr;
                const WzResBuf* pThird = pSecond ? pSecond->next() : nullptr;
                if (holdsInt16(pSecond)) m_blockScaling = std::uint8_t(pSecond->int16Value());
                if (holdsInt16(pThird)) m_bExplodable = pThird->int16Value() != 0;
                pEdit->erase(true);
                pData->removeByKey(WzString(u"Edit"));
            }
        }
    }
    if (before(version, WzDwgVersion::R2007))
    {
        // These files keep the insertion units in the record's extended
        // data, whether or not it has an extension dictionary.
        m_insertUnits = 0;
        const WzResBufPtr pAcad = pObject->xData(WzString(u"ACAD"));
        for (const WzResBuf* p = pAcad.get(); p; p = p->next())
        {
            if (p->typeCode() != 1000 || p->stringValue() != WzString(u"DesignCenter Data")) continue;
            const WzResBuf* a = p->next();
            const WzResBuf* b = a ? a->next() : nullptr;
            const WzResBuf* c = b ? b->next() : nullptr;
            if (a && b && c && a->typeCode() == 1002 && b->typeCode() == 1070 && c->typeCode() == 1070)
                m_insertUnits = c->int16Value();
            break;
        }
    }
    WzDbSymbolTableRecordImpl::restoreAfterLoad(pObject, format, version);
    // While a loader still holds the drawing the entities convert later, as
    // a whole, and so they do when loading runs on several threads.
    if (m_pDatabase && !m_pDatabase->impl()->m_pFilerController && m_pDatabase->multiThreadedMode() != 2)
        pBlock->composeEntitiesForLoad(format, version);
    if (!m_extDictId.isNull()) pObject->dropEmptyExtensionDictionary();
    if (!m_layoutId.isNull())
    {
        const WzDbObjectPtr pLayout = m_layoutId.open(WzDb::kForRead, false);
        if (!pLayout || !pLayout->dynamicClass() || !wzDbClassDesc(WzDbClass::AcDbLayout) ||
            !pLayout->dynamicClass()->isDerivedFrom(wzDbClassDesc(WzDbClass::AcDbLayout)))
            m_layoutId = WzDbObjectId();
    }
}

// --- audit -----------------------------------------------------------------------------------

void WzDbBlockTableRecordImpl::audit(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    WzDbSymbolTableRecordImpl::audit(pObject, pAudit);
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    auto* pBlock = static_cast<WzDbBlockTableRecord*>(pObject);
    auto openForFix = [&] {
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        pObject->requireWriteOpen(true, true);
    };
    // Block begin and end: present, of their class, live and owned here.
    for (const bool begin : {true, false})
    {
        WzDbObjectId& slot = begin ? m_blockBeginId : m_blockEndId;
        const WzDbClass::Id row = begin ? WzDbClass::AcDbBlockBegin : WzDbClass::AcDbBlockEnd;
        const WzDbObjectPtr pBoundary = slot.isNull() ? WzDbObjectPtr() : slot.open(WzDb::kForRead, true);
        const WzRxClass* pRow = wzDbClassDesc(row);
        const bool right = pBoundary && pRow && pBoundary->dynamicClass()->isDerivedFrom(pRow);
        auto remake = [&](std::uint32_t message, const WzString& value)
        {
            reportBlockProblem(pAudit, pObject, value.isEmpty() ? WzString(messageText(message)) : value, eInvalid,
                               eCreated);
            if (!fix) return;
            openForFix();
            slot = WzDbObjectId();
            if (begin)
                pBlock->openBlockBegin(WzDb::kForRead);
            else
                pBlock->openBlockEnd(WzDb::kForRead);
            pAudit->errorsFixed(1);
        };
        if (!right)
        {
            remake(begin ? eBlockBeginId : eBlockEndId, WzString());
            continue;
        }
        if (slot.isErased())
        {
            reportBlockProblem(pAudit, pObject,
                               WzString(messageText(begin ? eBlockBeginIdIsErased : eBlockEndIdIsErased)), eInvalid,
                               eUnErased);
            if (fix)
            {
                slot.openOrThrow(WzDb::kForWrite, true)->erase(false);
                pAudit->errorsFixed(1);
            }
        }
        const WzDbObjectId owner = pBoundary->ownerId();
        if (!owner.isNull() && owner != m_id)
            remake(eOk, formatMessageArgs(begin ? eBlockBeginOwnerIdIsInvalid : eBlockEndOwnerIdIsInvalid,
                                          WzDbObjectId::handleText(owner).chars()));
    }
    auditIds(pAudit, pObject);
    // The attribute-definition flag follows the entities.
    if (m_layoutId.isNull())
    {
        bool hasDefinitions = false;
        const WzDbObjectIteratorPtr pIterator = newIterator(true, true);
        for (; !pIterator->done() && !hasDefinitions; pIterator->step(true, true))
        {
            const WzDbObjectPtr pEntity = pIterator->entity(WzDb::kForRead, false);
            hasDefinitions = pEntity && hasProtocol<WzDbAttributeDefinition>(pEntity.get());
        }
        if (hasDefinitions != ((m_flags & kHasAttributeDefinitions) != 0))
        {
            reportBlockProblem(
                pAudit, pObject,
                WzString(messageText(hasDefinitions ? eAttributeDefinitionsFlagFalse : eAttributeDefinitionsFlagTrue)),
                eDisparity, hasDefinitions ? eSetToTrue : eSetToFalse);
            if (fix)
            {
                openForFix();
                setFlag(kHasAttributeDefinitions, hasDefinitions);
                pAudit->errorsFixed(1);
            }
        }
    }
    // A draw-order entry that is not a draw-order table.
    if (!m_extDictId.isNull() && !m_extDictId.isErased())
    {
        const WzDbObjectPtr pDictObject = m_extDictId.open(WzDb::kForRead, false);
        if (WzDbDictionary* pDict = tryCast<WzDbDictionary>(pDictObject.get()).get())
        {
            const WzDbObjectId entry = pDict->getAt(WzString(u"ACAD_SORTENTS"));
            const WzDbObjectPtr pEntry = entry.isNull() ? WzDbObjectPtr() : entry.open(WzDb::kForRead, true);
            if (!entry.isNull() && !(pEntry && hasProtocol<WzDbSortentsTable>(pEntry.get())))
            {
                reportBlockProblem(pAudit, pObject,
                                   formatMessageArgs(eNotSortentsTableObject, WzDbObjectId::handleText(entry).chars()),
                                   eInvalid, eRemoved);
                if (fix)
                {
                    pDict->upgradeOpen();
                    pDict->removeByKey(WzString(u"ACAD_SORTENTS"));
                    pAudit->errorsFixed(1);
                }
            }
        }
    }
    // The anonymous flag follows the full name.
    const bool expected = !(m_name.compareNoCase(WzString(u"*Model_Space")) == 0 ||
                            m_name.left(12).compareNoCase(WzString(u"*Paper_Space")) == 0) &&
                          m_name.getLength() >= 2 && m_name.chars()[0] == u'*';
    if (expected != ((m_flags & kAnonymous) != 0))
    {
        reportBlockProblem(pAudit, pObject,
                           formatMessageArgs(eRecordName, u"<Invalid Anonymous Flag>", m_name.chars()), eInvalid,
                           expected ? eSetToTrue : eSetToFalse);
        if (fix)
        {
            openForFix();
            setFlag(kAnonymous, expected);
            pAudit->errorsFixed(1);
        }
    }
}

void WzDbBlockTableRecordImpl::auditName(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    WzDbSymbolTableRecordImpl::auditName(pObject, pAudit);
    // The stored name: numbers belong to the full name alone.
    const WzString& name = m_storedName;
    if (!pAudit || name.getLength() < 2 || name.chars()[0] != u'*') return;
    WzString newName;
    const char16_t second = name.chars()[1];
    if (second == u'M' || second == u'm')
    {
        if (name.compareNoCase(WzString(u"*Model_Space")) != 0) newName = WzString(u"*N");
    }
    else if (second == u'P' || second == u'p')
    {
        if (name.compareNoCase(WzString(u"*Paper_Space")) != 0) newName = WzString(u"*N");
    }
    else if (name.getLength() >= 3 && name.chars()[2] != u'|')
        newName = name.left(2);
    if (newName.isEmpty()) return;
    pAudit->reportError(pObject, WzString(messageText(eCharactersInRecordName)), WzString(messageText(eInvalid)),
                        newName);
    pAudit->errorsFound(1);
    if (!pAudit->fixErrors()) return;
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    pObject->requireWriteOpen(true, true);
    assignName(newName);
    pAudit->errorsFixed(1);
}
