#include "database/layouts/WzDbLayoutUpdater.h"

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
WzStaticRxObject<WzDbLayoutUpdater> g_layoutUpdater;

// The layout of the model-space or paper-space block, open for write (erased
// allowed); null when the database has no such layout: the header setter
// that notified has stored its value and must not fail for it.
WzDbLayoutPtr spaceLayout(const WzDbDatabase* pConstDb, bool modelSpace)
{
    auto* pDb = const_cast<WzDbDatabase*>(pConstDb);
    if (!pDb) return WzDbLayoutPtr();
    const WzDbObjectId blockId = modelSpace ? pDb->modelSpaceBlockId() : pDb->paperSpaceBlockId();
    try
    {
        const WzDbObjectPtr pBlockObject = blockId.open(WzDb::kForRead, true);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get());
        if (!pBlock) return WzDbLayoutPtr();
        const WzDbObjectId layoutId = pBlock->getLayoutId();
        if (layoutId.isNull()) return WzDbLayoutPtr();
        const WzDbObjectPtr pObject = layoutId.open(WzDb::kForWrite, true);
        if (!pObject) return WzDbLayoutPtr();
        return checkedCast<WzDbLayout>(pObject.get());
    }
    catch (const WzError&)
    {
        return WzDbLayoutPtr();
    }
}

// The copy goes straight into the record: no undo, no modified mark.
template <class F>
void copyIntoLayout(const WzDbDatabase* pDb, bool modelSpace, F&& store)
{
    const WzDbLayoutPtr pLayout = spaceLayout(pDb, modelSpace);
    if (pLayout) store(static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pLayout.get())), pLayout.get());
}

void setLayoutFlag(WzDbLayoutImpl* p, std::int16_t bit, bool on)
{
    p->m_layoutFlags = std::int16_t(on ? (p->m_layoutFlags | bit) : (p->m_layoutFlags & ~bit));
}
} // namespace

WzDbLayoutUpdater* WzDbLayoutUpdater::instance() { return &g_layoutUpdater; }

void WzDbLayoutUpdater::attachTo(WzDbDatabase* pDb)
{
    if (!pDb) return;
    if (pDb->impl()->m_reactors.contains(instance())) return;
    pDb->addReactor(instance());
}

void WzDbLayoutUpdater::changed_INSBASE(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, true, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_insertionBase = pDb->getINSBASE(); });
}
void WzDbLayoutUpdater::changed_EXTMIN(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, true, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_extentsMin = pDb->getEXTMIN(); });
}
void WzDbLayoutUpdater::changed_EXTMAX(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, true, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_extentsMax = pDb->getEXTMAX(); });
}
void WzDbLayoutUpdater::changed_LIMMIN(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, true, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_limitsMin = pDb->getLIMMIN(); });
}
void WzDbLayoutUpdater::changed_LIMMAX(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, true, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_limitsMax = pDb->getLIMMAX(); });
}
void WzDbLayoutUpdater::changed_LIMCHECK(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, true, [&](WzDbLayoutImpl* p, WzDbLayout*) {
        setLayoutFlag(p, WzDbLayoutImpl::kLimCheck, pDb->getLIMCHECK() != 0);
    });
}
void WzDbLayoutUpdater::changed_PINSBASE(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, false, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_insertionBase = pDb->getPINSBASE(); });
}
void WzDbLayoutUpdater::changed_PLIMCHECK(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, false, [&](WzDbLayoutImpl* p, WzDbLayout*) {
        setLayoutFlag(p, WzDbLayoutImpl::kLimCheck, pDb->getPLIMCHECK() != 0);
    });
}
void WzDbLayoutUpdater::changed_PEXTMIN(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, false, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_extentsMin = pDb->getPEXTMIN(); });
}
void WzDbLayoutUpdater::changed_PEXTMAX(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, false, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_extentsMax = pDb->getPEXTMAX(); });
}
void WzDbLayoutUpdater::changed_PLIMMIN(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, false, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_limitsMin = pDb->getPLIMMIN(); });
}
void WzDbLayoutUpdater::changed_PLIMMAX(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, false, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_limitsMax = pDb->getPLIMMAX(); });
}
void WzDbLayoutUpdater::changed_PUCSNAME(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, false, [&](WzDbLayoutImpl* p, WzDbLayout*) { p->m_namedUcsId = pDb->getPUCSNAME(); });
}
void WzDbLayoutUpdater::changed_PSLTSCALE(const WzDbDatabase* pDb)
{
    copyIntoLayout(pDb, false, [&](WzDbLayoutImpl* p, WzDbLayout* pLayout) {
        pLayout->refreshViewportLists();
        setLayoutFlag(p, WzDbLayoutImpl::kPsLtScale, pDb->getPSLTSCALE() != 0);
    });
}

// --- after loading ---------------------------------------------------------------------

namespace
{
void restoreObjectAfterLoad(const WzDbObjectId& id, int format, int version)
{
    try
    {
        const WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
        if (pObject) pObject->composeForLoad(format, version);
    }
    catch (const WzError&)
    {
        // One object's conversion never stops the others.
    }
}

WzDbObjectIdArray dictionaryEntries(const WzDbObjectId& dictId)
{
    WzDbObjectIdArray ids;
    const WzDbObjectPtr pObject = dictId.open(WzDb::kForRead);
    if (auto* pDict = dynamic_cast<WzDbDictionary*>(pObject.get()))
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next()) ids.append(it->objectId());
    return ids;
}

void blockViewportIds(const WzDbObjectId& blockId, WzDbObjectIdArray& ids)
{
    const WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectId id = it->objectId();
        if (ids.contains(id)) continue;
        try
        {
            const WzDbObjectPtr pEntity = id.open(WzDb::kForRead);
            if (wzCachedDynamicCast<WzDbViewport>(pEntity.get())) ids.append(id);
        }
        catch (const WzError&)
        {
        }
    }
}
} // namespace

void restoreLayoutsAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb) return;
    const int format = pDb->sourceFileType() == 1 ? 1 : 0;
    const int version = pDb->version();
    for (const WzDbObjectId& id : dictionaryEntries(pDb->plotSettingsDictionaryId(false)))
        restoreObjectAfterLoad(id, format, version);
    WzDbObjectIdArray blocks, viewports;
    for (const WzDbObjectId& id : dictionaryEntries(pDb->layoutDictionaryId(false)))
    {
        restoreObjectAfterLoad(id, format, version);
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        if (auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get())) blocks.append(pLayout->blockTableRecordId());
    }
    if (!blocks.contains(pDb->paperSpaceBlockId())) blocks.append(pDb->paperSpaceBlockId());
    for (const WzDbObjectId& blockId : blocks)
    {
        try
        {
            blockViewportIds(blockId, viewports);
        }
        catch (const WzError&)
        {
        }
    }
    for (const WzDbObjectId& id : viewports) restoreObjectAfterLoad(id, format, version);
    WzDbLayoutUpdater::attachTo(pDb);
}
