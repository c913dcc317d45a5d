// Layouts through the DWG and DXF filers, their audit and the conversions
// after loading an older file.

#include <algorithm>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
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

// What the layout's rows file: the record's members, and the last active
// viewport a file's read holds until the viewport lists are read.
struct LayoutFiling
{
    LayoutFiling(WzDbLayoutImpl& record, const WzDbLayout* pObject, const WzDbFiler* pFiler)
        : self(record), pLayout(pObject), file(pFiler->kind() == WzDbFiler::FileFiler)
    {
    }
    WzDbLayoutImpl& self;
    const WzDbLayout* pLayout;
    bool file;
    WzDbObjectId lastActive;
    // Nothing refuses the layout's numbers: they are taken as they come.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// The block record: a soft pointer, hard for the purge filer (DXF 330 is a
// row).
struct LayoutBlockRecordStep
{
    static void readDwg(WzDbDwgFiler* pFiler, LayoutFiling& r) { r.self.m_blockRecordId = pFiler->readSoftPointerId(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const LayoutFiling& r)
    {
        if (pFiler->kind() == WzDbFiler::PurgeFiler)
            pFiler->writeHardPointerId(r.self.m_blockRecordId);
        else
            pFiler->writeSoftPointerId(r.self.m_blockRecordId);
    }
};
// The last active viewport (files only in DWG; DXF 331). The model layout's
// names the "*Active" viewport record instead of being kept.
struct LayoutLastActiveStep
{
    static void readDwg(WzDbDwgFiler* pFiler, LayoutFiling& r)
    {
        r.lastActive = pFiler->readSoftPointerId();
        if (!r.lastActive.isNull() && isModelBlock(r.self.m_blockRecordId))
        {
            makeActiveViewportRecord(r.self.m_blockRecordId.database(), r.lastActive, pFiler->fileVersion());
            r.lastActive = WzDbObjectId();
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const LayoutFiling& r)
    {
        const WzDbObjectIteratorPtr it = r.pLayout->viewportsByActivity();
        pFiler->writeSoftPointerId(it->done() ? WzDbObjectId() : it->objectId());
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, LayoutFiling& r)
    {
        if (code != 331) return false;
        WzDbObjectId id = pFiler->readObjectId();
        if (isModelBlock(r.self.m_blockRecordId))
        {
            makeActiveViewportRecord(r.self.m_blockRecordId.database(), id, pFiler->fileVersion());
            id = WzDbObjectId();
        }
        r.self.m_listB.setLogicalLength(0);
        r.self.m_listB.append(id);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const LayoutFiling& r)
    {
        pFiler->writeObjectIdIfNotNull(331, r.pLayout->currentViewportId());
    }
};
// The viewport lists of 2004-on records: a file holds list A only (list B
// follows it, the last active viewport first), other filers both. Older
// records' lists are rebuilt on the next refresh.
struct LayoutViewportListsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, LayoutFiling& r)
    {
        WzDbLayoutImpl* p = &r.self;
        if (before(pFiler->fileVersion(), WzDwgVersion::R2004))
        {
            p->m_listA.setLogicalLength(0);
            p->m_listB.append(r.lastActive);
            return;
        }
        readLayoutIdList(pFiler, p->m_listA);
        if (!r.file)
        {
            readLayoutIdList(pFiler, p->m_listB);
            return;
        }
        p->m_listB = p->m_listA;
        const WzDbObjectId& lastActive = r.lastActive;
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
            r.pLayout->rebuildViewportLists();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const LayoutFiling& r)
    {
        if (before(pFiler->fileVersion(), WzDwgVersion::R2004)) return;
        if (r.file)
        {
            writeLayoutIdList(pFiler, r.pLayout->viewportIds());
            return;
        }
        writeLayoutIdList(pFiler, r.self.m_listA);
        writeLayoutIdList(pFiler, r.self.m_listB);
    }
};

// The rows of WzDbLayout.fields.def as visits.
#define WZ_ROWS LayoutFieldRows
#define WZ_ROWS_TABLE "database/layouts/WzDbLayout.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The filing (WzDbFiledClass.h): a DWG write brings the viewport lists in
// step first (not for an id translation); a read starts from an empty list
// B and leaves what it set when it fails.
struct LayoutFiledClass
{
    using Impl = WzDbLayoutImpl;
    using Rows = LayoutFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    static LayoutFiling filed(WzDbLayoutImpl* p, const WzDbLayout* pSelf, const WzDbFiler* pFiler)
    {
        return LayoutFiling{*p, pSelf, pFiler};
    }
    static void startDwg(WzDbLayoutImpl& r) { r.m_listB.setLogicalLength(0); }
    // DXF: the lists start empty, groups no row takes are passed over, and
    // a file's layout rebuilds its viewport lists from what it read.
    static constexpr const char16_t* kMarker = u"AcDbLayout";
    static constexpr bool kDxfReadsToSubclassEnd = true;
    static void startDxf(WzDbLayoutImpl& r) { r.resetLists(); }
    static void finishDxfFiled(const LayoutFiling& r)
    {
        if (r.file) r.pLayout->rebuildViewportLists();
    }
    static void beforeDwgWrite(const WzDbLayout* pSelf, WzDbDwgFiler* pFiler)
    {
        if (pFiler->kind() != WzDbFiler::IdTranslationFiler) pSelf->refreshViewportLists();
    }
};
} // namespace

const WzRxClass* WzDbLayout::filedStateClass() const
{
    return filedThrough(WzDbPlotSettings::filedStateClass(), WzDbPlotSettings::desc(), WzDbLayout::desc());
}

WZ_FILED_DWG(WzDbLayout, WzDbPlotSettings, LayoutFiledClass)

WZ_FILED_OBJECT_DXF(WzDbLayout, WzDbPlotSettings, LayoutFiledClass)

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
