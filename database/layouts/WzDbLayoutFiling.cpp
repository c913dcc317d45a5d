// Layouts through the DWG and DXF filers, their audit and the conversions
// after loading an older file.

#include <algorithm>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbLayoutPreview.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbLayoutImpl* layoutFiled(const WzDbLayout* p)
{
    return static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(p));
}

bool isModelBlock(const WzDbObjectId& blockId)
{
    WzDbDatabase* pDb = blockId.database();
    return pDb && !blockId.isNull() && blockId == pDb->modelSpaceBlockId();
}

// The model layout's last active viewport names the "*Active" record of the
// viewport table; making it so is best effort.
void makeActiveViewportRecord(WzDbDatabase* pDb, const WzDbObjectId& id, int version)
{
    if (!pDb || id.isNull() || before(version, WzDwgVersion::R2007)) return;
    try
    {
        const WzDbObjectPtr pObject = pDb->viewportTableId().open(WzDb::kForWrite);
        if (auto* pTable = dynamic_cast<WzDbViewportTable*>(pObject.get())) pTable->makeActive(id);
    }
    catch (const WzError&)
    {
    }
}

// Ids of a viewport list as read: an erased or null id is kept only by undo.
void readLayoutIdList(WzDbDwgFiler* pFiler, WzDbObjectIdArray& list)
{
    list.setLogicalLength(0);
    const std::int32_t count = pFiler->readInt32();
    if (count < 0) throw WzError(eObjectImproperlyRead);
    const bool undo = pFiler->kind() == WzDbFiler::UndoFiler;
    // The list grows as ids are read, never sized from the count alone.
    for (std::int32_t i = 0; i < count; ++i)
    {
        const WzDbObjectId id = pFiler->readSoftPointerId();
        if (undo || (!id.isNull() && !id.isErased())) list.append(id);
    }
}

void writeLayoutIdList(WzDbDwgFiler* pFiler, const WzDbObjectIdArray& list)
{
    pFiler->writeInt32(std::int32_t(list.length()));
    for (const WzDbObjectId& id : list) pFiler->writeSoftPointerId(id);
}
// The whole content of a stream as bytes (streams of the data store hold
// what their section held, so they fit in 32 bits).
WzArray<std::uint8_t> layoutStreamBytes(WzStreamBuf* pStream)
{
    WzArray<std::uint8_t> bytes;
    const std::uint64_t size = pStream->size();
    if (size == 0 || size > 0xFFFFFFFFu) return bytes;
    bytes.setLogicalLength(std::uint32_t(size));
    pStream->rewind();
    pStream->readBytes(bytes.asArrayPtr(), std::uint32_t(size));
    return bytes;
}
} // namespace

const WzRxClass* WzDbLayout::filedStateClass() const
{
    return filedThrough(WzDbPlotSettings::filedStateClass(), WzDbPlotSettings::desc(), WzDbLayout::desc());
}

WzResult WzDbLayout::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbPlotSettings::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbLayoutImpl* p = layoutFiled(this);
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    const int version = pFiler->fileVersion();
    p->m_listB.setLogicalLength(0);
    p->m_name = pFiler->readString();
    p->m_blockRecordId = pFiler->readSoftPointerId();
    p->m_tabOrder = pFiler->readInt32();
    p->m_layoutFlags = pFiler->readInt16();
    WzDbObjectId lastActive;
    if (file)
    {
        lastActive = pFiler->readSoftPointerId();
        if (!lastActive.isNull() && isModelBlock(p->m_blockRecordId))
        {
            makeActiveViewportRecord(p->m_blockRecordId.database(), lastActive, version);
            lastActive = WzDbObjectId();
        }
    }
    p->m_insertionBase = pFiler->readPoint3d();
    p->m_limitsMin = pFiler->readPoint2d();
    p->m_limitsMax = pFiler->readPoint2d();
    p->m_ucsOrigin = pFiler->readPoint3d();
    p->m_ucsXAxis = pFiler->readVector3d();
    p->m_ucsYAxis = pFiler->readVector3d();
    p->m_elevation = pFiler->readDouble();
    p->m_orthographicUcsType = pFiler->readInt16();
    p->m_extentsMin = pFiler->readPoint3d();
    p->m_extentsMax = pFiler->readPoint3d();
    p->m_baseUcsId = pFiler->readHardPointerId();
    p->m_namedUcsId = pFiler->readHardPointerId();
    if (before(version, WzDwgVersion::R2004))
    {
        // The lists of older files are rebuilt on the next refresh.
        p->m_listA.setLogicalLength(0);
        p->m_listB.append(lastActive);
        return eOk;
    }
    readLayoutIdList(pFiler, p->m_listA);
    if (!file)
    {
        readLayoutIdList(pFiler, p->m_listB);
        return eOk;
    }
    p->m_listB = p->m_listA;
    const bool lastValid = !lastActive.isNull() && !lastActive.isErased();
    if (!p->m_listB.isEmpty())
    {
        if (lastValid && p->m_listB[0] != lastActive)
        {
            const int at = p->m_listB.find(lastActive);
            if (at > 0)
            {
                p->m_listB.removeAt(std::uint32_t(at));
                p->m_listB.insertAt(0, lastActive);
            }
        }
    }
    else if (lastValid)
        p->m_listB.append(lastActive);
    else if (!isModelBlock(p->m_blockRecordId))
        rebuildViewportLists();
    return eOk;
}

void WzDbLayout::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    if (pFiler->kind() != WzDbFiler::IdTranslationFiler) refreshViewportLists();
    WzDbPlotSettings::writeDwgFields(pFiler);
    const WzDbLayoutImpl* p = layoutFiled(this);
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    pFiler->writeString(p->m_name);
    if (pFiler->kind() == WzDbFiler::PurgeFiler)
        pFiler->writeHardPointerId(p->m_blockRecordId);
    else
        pFiler->writeSoftPointerId(p->m_blockRecordId);
    pFiler->writeInt32(p->m_tabOrder);
    pFiler->writeInt16(p->m_layoutFlags);
    if (file)
    {
        const WzDbObjectIteratorPtr it = viewportsByActivity();
        pFiler->writeSoftPointerId(it->done() ? WzDbObjectId() : it->objectId());
    }
    pFiler->writePoint3d(p->m_insertionBase);
    pFiler->writePoint2d(p->m_limitsMin);
    pFiler->writePoint2d(p->m_limitsMax);
    pFiler->writePoint3d(p->m_ucsOrigin);
    pFiler->writeVector3d(p->m_ucsXAxis);
    pFiler->writeVector3d(p->m_ucsYAxis);
    pFiler->writeDouble(p->m_elevation);
    pFiler->writeInt16(std::int16_t(p->m_orthographicUcsType));
    pFiler->writePoint3d(p->m_extentsMin);
    pFiler->writePoint3d(p->m_extentsMax);
    pFiler->writeHardPointerId(p->m_baseUcsId);
    pFiler->writeHardPointerId(p->m_namedUcsId);
    if (before(pFiler->fileVersion(), WzDwgVersion::R2004)) return;
    if (file)
    {
        writeLayoutIdList(pFiler, viewportIds());
        return;
    }
    writeLayoutIdList(pFiler, p->m_listA);
    writeLayoutIdList(pFiler, p->m_listB);
}

WzResult WzDbLayout::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbPlotSettings::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbLayout"))) return eOk;
    WzDbLayoutImpl* p = layoutFiled(this);
    p->resetLists();
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 1: p->m_name = pFiler->readStringValue(); break;
        case 10: p->m_limitsMin = pFiler->readPoint2d(); break;
        case 11: p->m_limitsMax = pFiler->readPoint2d(); break;
        case 12: p->m_insertionBase = pFiler->readPoint3d(); break;
        case 13: p->m_ucsOrigin = pFiler->readPoint3d(); break;
        case 14: p->m_extentsMin = pFiler->readPoint3d(); break;
        case 15: p->m_extentsMax = pFiler->readPoint3d(); break;
        case 16: p->m_ucsXAxis = pFiler->readVector3d(); break;
        case 17: p->m_ucsYAxis = pFiler->readVector3d(); break;
        case 70: p->m_layoutFlags = pFiler->readInt16(); break;
        case 71: p->m_tabOrder = pFiler->readInt16(); break;
        case 72: p->m_paperUnits = pFiler->readInt16(); break;
        case 76: p->m_orthographicUcsType = pFiler->readInt16(); break;
        case 146: p->m_elevation = pFiler->readDouble(); break;
        case 330: p->m_blockRecordId = pFiler->readObjectId(); break;
        case 331:
        {
            WzDbObjectId id = pFiler->readObjectId();
            if (isModelBlock(p->m_blockRecordId))
            {
                makeActiveViewportRecord(p->m_blockRecordId.database(), id, pFiler->fileVersion());
                id = WzDbObjectId();
            }
            p->m_listB.setLogicalLength(0);
            p->m_listB.append(id);
            break;
        }
        case 345: p->m_namedUcsId = pFiler->readObjectId(); break;
        case 346: p->m_baseUcsId = pFiler->readObjectId(); break;
        default: break;
        }
    }
    if (pFiler->kind() == WzDbFiler::FileFiler) rebuildViewportLists();
    return eOk;
}

void WzDbLayout::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbPlotSettings::writeDxfFields(pFiler);
    const WzDbLayoutImpl* p = layoutFiled(this);
    pFiler->writeSubclassMarker(WzString(u"AcDbLayout"));
    pFiler->writeString(1, p->m_name);
    pFiler->writeInt16(70, p->m_layoutFlags);
    pFiler->writeInt16(71, std::int16_t(p->m_tabOrder));
    pFiler->writePoint2d(10, p->m_limitsMin);
    pFiler->writePoint2d(11, p->m_limitsMax);
    pFiler->writePoint3d(12, p->m_insertionBase);
    pFiler->writePoint3d(14, p->m_extentsMin);
    pFiler->writePoint3d(15, p->m_extentsMax);
    pFiler->writeDouble(146, p->m_elevation);
    pFiler->writePoint3d(13, p->m_ucsOrigin);
    pFiler->writeVector3d(16, p->m_ucsXAxis);
    pFiler->writeVector3d(17, p->m_ucsYAxis);
    pFiler->writeInt16(76, std::int16_t(p->m_orthographicUcsType));
    pFiler->writeObjectId(330, p->m_blockRecordId);
    pFiler->writeObjectIdIfNotNull(331, currentViewportId());
    pFiler->writeObjectIdIfNotNull(345, p->m_namedUcsId);
    pFiler->writeObjectIdIfNotNull(346, p->m_baseUcsId);
}

// --- audit -------------------------------------------------------------------------------

void WzDbLayoutImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbPlotSettingsImpl::audit(pObject, pAuditInfo);
    auto* pLayout = static_cast<WzDbLayout*>(pObject);
    const bool fix = pAuditInfo->fixErrors();
    std::int32_t errors = 0;
    if (!m_listA.isEmpty() && !m_listA[0].isNull())
    {
        const WzDbObjectId first = m_listA[0];
        bool found = false;
        const WzDbObjectPtr pFirst = first.open(WzDb::kForRead, true);
        if (dynamic_cast<WzDbViewport*>(pFirst.get()))
        {
            const WzDbObjectPtr pBlockObject = m_blockRecordId.open(WzDb::kForRead);
            if (auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get()))
                for (WzDbObjectIteratorPtr it = pBlock->newIterator(true, false); !it->done() && !found; it->step(true, false))
                    found = it->objectId() == first;
        }
        if (!found)
        {
            ++errors;
            pAuditInfo->reportError(pObject,
                                    formatMessageArgs(eOverallViewportId, WzDbObjectId::handleText(first).chars()),
                                    formatMessage(eInvalid), formatMessage(eUpdated));
            if (fix)
            {
                pLayout->upgradeOpen();
                pLayout->resetViewportLists();
            }
        }
    }
    const bool model = isModelBlock(m_blockRecordId);
    if (model != ((m_plotFlags & kModelType) != 0))
    {
        ++errors;
        pAuditInfo->reportError(pObject, formatMessage(eLayoutHasInvalidModelTypeFlag), formatMessage(eInvalid),
                                      formatMessage(model ? eSetToTrue : eSetToFalse));
        if (fix)
        {
            pLayout->upgradeOpen();
            pLayout->setModelType(model);
        }
    }
    if (errors == 0) return;
    pAuditInfo->errorsFound(errors);
    if (fix) pAuditInfo->errorsFixed(errors);
}

// --- after loading ---------------------------------------------------------------------

void WzDbLayoutImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    const WzDbObjectPtr pBlockObject = m_blockRecordId.open(WzDb::kForWrite);
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get());
    if (!pBlock) return;
    WzDbPlotSettingsImpl::restoreAfterLoad(pObject, format, version);
    auto* pLayout = static_cast<WzDbLayout*>(pObject);
    // The self reference older files keep on the block goes.
    const WzDbObjectId blockDictId = pBlock->extensionDictionary();
    if (!blockDictId.isNull())
        if (const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(blockDictId.open(WzDb::kForWrite).get()))
        {
            const WzDbObjectId selfRef = pDict->getAt(WzString(u"ACAD_LAYOUTSELFREF"));
            if (!selfRef.isNull())
            {
                if (const WzDbObjectPtr pSelf = selfRef.open(WzDb::kForWrite)) pSelf->erase(true);
                pDict->removeByKey(WzString(u"ACAD_LAYOUTSELFREF"));
                pBlock->dropEmptyExtensionDictionary();
            }
        }
    WzDbDatabase* pDb = m_pDatabase;
    if (format == 0 && before(version, WzDwgVersion::R2004) && pDb && m_blockRecordId == pDb->paperSpaceBlockId())
        pLayout->buildViewportListsFromHeaders();
    if (before(version, WzDwgVersion::R2000)) pBlock->setLayoutId(pObject->objectId());
    // Files of 2013 and later keep the thumbnail in their data storage under
    // the layout's handle; it is handed over once.
    if (since(version, WzDwgVersion::R2013) && pDb)
        if (const WzStreamBufPtr pPng =
                pDb->impl()->m_dataStore.getData(WzDs::kThumbnailData, pObject->objectId().handleRef().value()))
            if (pPng->size() > 0) m_previewPng = layoutStreamBytes(pPng.get());
    // The thumbnail older files keep as an xrecord of 310 chunks.
    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (dictId.isNull()) return;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForWrite).get());
    if (!pDict) return;
    const WzDbObjectId thumbId = pDict->getAt(WzString(u"ADSK_XREC_LAYOUTTHUMBNAIL"));
    if (thumbId.isNull()) return;
    const WzDbObjectPtr pThumb = thumbId.open(WzDb::kForWrite);
    if (auto* pXrec = dynamic_cast<WzDbXrecord*>(pThumb.get()); pXrec && before(version, WzDwgVersion::R2013))
    {
        m_previewBitmap.setLogicalLength(0);
        WzResult status = eOk;
        const WzResBufPtr chain = pXrec->dataChain(&status);
        for (const WzResBuf* pItem = chain.get(); pItem; pItem = pItem->next().get())
            if (pItem->typeCode() == 310)
            {
                m_previewBitmap.append(pItem->binaryChunkValue());
            }
        // The PNG form is made when it is asked for or saved: converting a
        // drawing to an image never needs the preview.
    }
    if (pThumb) pThumb->erase(true);
    pDict->removeByKey(WzString(u"ADSK_XREC_LAYOUTTHUMBNAIL"));
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    pObject->dropEmptyExtensionDictionary();
}

// --- before saving for an older version ------------------------------------------------

void WzDbLayoutImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    (void)format;
    WzDbDatabase* pDb = m_pDatabase;
    const bool resident = pDb && !pObject->objectId().isNull();
    // R14 and older find a layout block's layout through this reference.
    if (before(version, WzDwgVersion::R2000) && resident)
        if (const WzDbObjectPtr pBlock = m_blockRecordId.open(WzDb::kForWrite))
            if (const WzDbXrecordPtr pSelf = getOrCreateXrecord(pBlock.get(), WzString(u"ACAD_LAYOUTSELFREF"), true, 1))
            {
                WzResBufPtr pRef = WzResBuf::newBuffer(340);
                pRef->setObjectId(m_blockRecordId);
                pSelf->setDataChain(pRef.get());
            }
    // The form the target keeps is made from the other one when missing.
    if (before(version, WzDwgVersion::R2013) && resident && m_previewBitmap.isEmpty() && !m_previewPng.isEmpty())
        convertPreviewPngToBitmap(m_previewBitmap, m_previewPng);
    else if (since(version, WzDwgVersion::R2013) && pDb && m_previewPng.isEmpty() && !m_previewBitmap.isEmpty())
        convertPreviewBitmapToPng(m_previewBitmap, m_previewPng);
    if (before(version, WzDwgVersion::R2013) && resident && !m_previewBitmap.isEmpty())
    {
        WzResBufPtr head, tail;
        const std::uint32_t total = m_previewBitmap.length();
        for (std::uint32_t at = 0; at < total; at += 127)
        {
            const std::uint32_t count = std::min<std::uint32_t>(127, total - at);
            WzArray<std::uint8_t> chunk;
            chunk.setLogicalLength(count);
            std::copy_n(m_previewBitmap.asArrayPtr() + at, count, chunk.asArrayPtr());
            WzResBufPtr pChunk = WzResBuf::newBuffer(310);
            pChunk->setBinaryChunkValue(chunk);
            if (tail)
                tail->setNextBuffer(pChunk.get());
            else
                head = pChunk;
            tail = pChunk;
        }
        if (const WzDbXrecordPtr pThumb =
                getOrCreateXrecord(pObject, WzString(u"ADSK_XREC_LAYOUTTHUMBNAIL"), true, 1))
            pThumb->setDataChain(head.get());
    }
    else if (since(version, WzDwgVersion::R2013) && pDb && !m_previewPng.isEmpty())
    {
        const std::uint64_t handle = pObject->objectId().handleRef().value();
        WzDsDataStore& store = pDb->impl()->m_dataStore;
        if (!store.hasData(WzDs::kThumbnailData, handle))
            store.putBytes(WzDs::kThumbnailData, handle, m_previewPng.asArrayPtr(), m_previewPng.length());
    }
    WzDbPlotSettingsImpl::decomposeForSave(pObject, version);
}

// --- cloning ---------------------------------------------------------------------------

void WzDbLayout::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner);
    if (!pDict)
    {
        WzDbPlotSettings::appendToOwner(pair, pOwner, mapping);
        return;
    }
    WzDbObjectPtr pSource = pair.m_key.open(WzDb::kForRead, true);
    if (const auto* pSourceLayout = dynamic_cast<const WzDbLayout*>(pSource.get()))
    {
        WzDbIdPair block;
        block.m_key = pSourceLayout->blockTableRecordId();
        // A clone without its block must not claim the source's.
        if (block.m_key.isNull() || !mapping.lookup(block) || !block.m_bCloned)
            setBlockTableRecordId(WzDbObjectId());
    }
    pSource = nullptr;
    addLayoutToDictionary(this, pDict);
}
