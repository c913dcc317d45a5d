// The sun of a viewport entity or of a viewport record: given when missing,
// so that every view that may be lit has one, and owned by its viewport.

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbSun.h"
#include "database/symboltables/WzDbAbstractViewTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// The layout a block record links to, open for read; null without one.
WzDbLayoutPtr layoutOfBlock(const WzDbObjectId& blockId)
{
    const WzDbObjectPtr pBlock = blockId.open(WzDb::kForRead);
    const auto* pRecord = dynamic_cast<const WzDbBlockTableRecord*>(pBlock.get());
    if (!pRecord) return WzDbLayoutPtr();
    const WzDbObjectPtr pLayout = pRecord->getLayoutId().open(WzDb::kForRead);
    return WzDbLayoutPtr(dynamic_cast<WzDbLayout*>(pLayout.get()));
}

// The sun a viewport without one takes: a floating viewport copies the sun
// of model space's current viewport record; the overall viewport, or a
// floating one without such a sun, gets a default sun.
WzDbSunPtr sunForViewport(WzDbDatabase* pDb, const WzDbViewport* pViewport)
{
    const WzDbSunPtr pSun = WzDbSun::createObject();
    const WzDbLayoutPtr pPaper = layoutOfBlock(pDb->paperSpaceBlockId());
    if (pPaper && pPaper->overallViewportId() == pViewport->objectId()) return pSun;
    const WzDbLayoutPtr pModel = layoutOfBlock(pDb->modelSpaceBlockId());
    const WzDbObjectId activeId = pModel ? pModel->currentViewportId() : WzDbObjectId();
    const WzDbObjectPtr pActive = activeId.isNull() ? WzDbObjectPtr() : activeId.open(WzDb::kForRead);
    const auto* pRecord = dynamic_cast<const WzDbAbstractViewTableRecord*>(pActive.get());
    const WzDbObjectId sourceId = pRecord ? pRecord->sunId() : WzDbObjectId();
    const WzDbObjectPtr pSource = sourceId.isNull() ? WzDbObjectPtr() : sourceId.open(WzDb::kForRead);
    if (dynamic_cast<const WzDbSun*>(pSource.get())) pSun->copyContentsFrom(pSource.get());
    return pSun;
}
} // namespace

void WzDbViewport::setSun(WzDbSun* pSun)
{
    WzDbDatabase* pDb = database();
    if (!pDb) throw WzError(eNoDatabase);
    if (!pSun) throw WzError(eNullObjectPointer);
    // A sun that is some view's already cannot join again: the viewport
    // would lose its own sun for none.
    if (!pSun->objectId().isNull()) throw WzError(eAlreadyInDatabase);
    requireWriteOpen();
    const WzDbObjectId id = pDb->addObject(pSun, objectId());
    static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(this))->m_sunId = id;
}

void ensureViewportSun(WzDbViewport* pViewport)
{
    WzDbDatabase* pDb = pViewport ? pViewport->database() : nullptr;
    if (!pDb || pDb->isUndoing() || pDb->suppressesDependentUpdates()) return;
    if (!pViewport->sunId().isNull()) return;
    const bool upgraded = !pViewport->isWriteEnabled();
    if (upgraded && pViewport->upgradeOpen() != eOk) return;
    pViewport->setSun(sunForViewport(pDb, pViewport).get());
    // Closing the write access tells the viewport's readers it changed.
    if (upgraded) pViewport->downgradeOpen();
}

void WzDbLayout::ensureCurrentViewportSun() const
{
    const WzDbObjectId current = currentViewportId();
    const WzDbObjectPtr pCurrent = current.isNull() ? WzDbObjectPtr() : current.open(WzDb::kForRead);
    if (auto* pViewport = dynamic_cast<WzDbViewport*>(pCurrent.get()))
        ensureViewportSun(pViewport);
    else if (pCurrent)
        ensureViewportSun(pCurrent.get());
}
